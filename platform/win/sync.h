// Critical sections, events and threads in the Win32 manner. Events and threads are
// handle objects: WaitForSingleObject and CloseHandle (handles.h) work on them. Timed
// waits use real time.
#pragma once

#include <mutex>

#include "platform/win/handles.h"
#include "platform/win/win32.h"

// A recursive lock. The mutex lives in the struct, so a section that was never
// initialised (or a static one) is still safe to use.
struct CRITICAL_SECTION {
  std::recursive_mutex mutex;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);

// Events. A named event is shared inside this process: creating an existing name answers
// a new handle of the same event and sets ERROR_ALREADY_EXISTS (the other arguments are
// then ignored). Names do not reach other processes.
HANDLE CreateEvent(void* security, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting now (manual reset: all of them, auto reset: one) and
// leaves the event not signalled; with nobody waiting the pulse is lost.
BOOL PulseEvent(HANDLE event);

// Threads. The handle is signalled when the thread function has returned.
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// Starts fn(param) on a new thread (stack size and flags ignored). *threadId (when given)
// receives the id that GetCurrentThreadId answers inside the thread. Null on failure.
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE fn, LPVOID param, DWORD flags,
                    DWORD* threadId);
// Priorities below normal raise the thread's nice value above the process's (IDLE +19,
// LOWEST +10, BELOW_NORMAL +5); higher ones are kept but need rights the program lacks.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the thread runs, then the thread function's answer.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// The kernel's id of the calling thread (unique among running threads).
DWORD GetCurrentThreadId();
