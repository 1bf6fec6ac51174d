/*
 * Exercises the Win32-style critical sections, events and threads of platform/win/sync.h, and
 * reads nice values through getpriority to see what a priority change really did. Many checks wait
 * with a zero timeout, which returns the state at once and, on an auto-reset event, also uses up
 * the signal. A second thread comes from std::thread or CreateThread, and it is joined or waited
 * for before the handles and locals it uses go away.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "platform/win/sync.h"

namespace {

TEST(CriticalSection, RecursiveForTheOwnerExclusiveForOthers) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);  // the owner may enter again
  std::atomic<int> otherGot{-1};
  // The attempt needs a thread of its own, because the owner would simply enter again. join() ends
  // before the check, and the initial -1 is neither TRUE nor FALSE, so a result that was never
  // stored cannot pass.
  std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
  EXPECT_EQ(otherGot, FALSE);
  LeaveCriticalSection(&cs);
  std::thread([&] { otherGot = TryEnterCriticalSection(&cs); }).join();
  EXPECT_EQ(otherGot, FALSE) << "still held once";
  LeaveCriticalSection(&cs);
  std::thread([&] {
    otherGot = TryEnterCriticalSection(&cs);
    // Ownership belongs to the thread that entered, so this thread must leave the section itself
    // before it ends.
    if (otherGot) LeaveCriticalSection(&cs);
  }).join();
  EXPECT_EQ(otherGot, TRUE);
  DeleteCriticalSection(&cs);
}

TEST(Events, ManualResetStaysSignalledAutoResetReleasesOneWait) {
  HANDLE manual = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  HANDLE autoEv = CreateEvent(nullptr, FALSE, TRUE, nullptr);
  ASSERT_NE(manual, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ResetEvent(manual));
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

  EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_OBJECT_0);  // initially signalled
  EXPECT_EQ(WaitForSingleObject(autoEv, 0), WAIT_TIMEOUT);   // the wait consumed it
  EXPECT_TRUE(CloseHandle(manual));
  EXPECT_TRUE(CloseHandle(autoEv));
  // The closed handle is used on purpose: the call must fail cleanly and leave its reason in
  // GetLastError.
  EXPECT_FALSE(SetEvent(manual));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Events, SetFromAnotherThreadWakesAnInfiniteWait) {
  HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  // The setter may run before or after the wait begins. Both orders pass, since a manual-reset
  // event stays signalled.
  std::thread setter([&] { SetEvent(ev); });
  EXPECT_EQ(WaitForSingleObject(ev, INFINITE), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(ev);
}

TEST(Events, NamedEventIsSharedAndReportsThatItExisted) {
  HANDLE a = CreateEvent(nullptr, FALSE, FALSE, "EventVQTestSingle");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Asks for manual reset and an initial signal, the opposite of the first call. The existing
  // event wins, so both arguments are ignored.
  HANDLE b = CreateEvent(nullptr, TRUE, TRUE, "EventVQTestSingle");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  ASSERT_NE(a, b);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_TIMEOUT) << "second create must not change the state";
  // The signal set through b is consumed through a, which leaves b unsignalled: two handles, one
  // state.
  SetEvent(b);
  EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_TIMEOUT) << "auto reset, as first created";
  CloseHandle(a);
  CloseHandle(b);
  HANDLE c = CreateEvent(nullptr, FALSE, FALSE, "EventVQTestSingle");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a name whose handles are all closed is free again";
  CloseHandle(c);
}

TEST(Events, PulseReleasesTheWaitersOfNowAndIsLostWithoutWaiters) {
  HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  EXPECT_TRUE(PulseEvent(ev));
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);

  std::atomic<int> released{0};
  std::atomic<int> waiting{0};
  std::thread w1([&] { ++waiting, WaitForSingleObject(ev, INFINITE), ++released; });
  std::thread w2([&] { ++waiting, WaitForSingleObject(ev, INFINITE), ++released; });
  // PulseEvent only sees threads that are inside their wait; pulse until both went through.
  while (released < 2) {
    PulseEvent(ev);
    std::this_thread::yield();
  }
  w1.join();
  w2.join();
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
  CloseHandle(ev);
}

// Hands the parameter back as the exit code, so the 42 given to CreateThread can be read with
// GetExitCodeThread.
DWORD ReturnParam(LPVOID p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }

TEST(Threads, HandleSignalsAtEndAndKeepsTheExitCode) {
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, ReturnParam, reinterpret_cast<LPVOID>(uintptr_t{42}), 0, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(t);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

struct PriorityProbe {
  HANDLE go;
  // Lies outside the nice range of -20 to 19, so it cannot be mistaken for a reading.
  std::atomic<int> nice{-100};
  std::atomic<DWORD> id{0};
};

DWORD ProbePriority(LPVOID p) {
  auto* probe = static_cast<PriorityProbe*>(p);
  // Holds the thread until the test has changed its priority; otherwise it could read its nice
  // value too early.
  WaitForSingleObject(probe->go, INFINITE);
  probe->id = GetCurrentThreadId();
  errno = 0;
  // On Linux, a who of 0 means the calling thread here, not the whole process.
  probe->nice = getpriority(PRIO_PROCESS, 0);
  return 0;
}

TEST(Threads, LowestPriorityLowersTheThreadAlone) {
  PriorityProbe probe;
  probe.go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, ProbePriority, &probe, 0, &id);
  EXPECT_TRUE(SetThreadPriority(t, THREAD_PRIORITY_LOWEST));
  EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_LOWEST);
  const int before = getpriority(PRIO_PROCESS, 0);
  SetEvent(probe.go);
  // The probe lives on this stack and is filled by the thread, so the thread must end before the
  // values are read.
  WaitForSingleObject(t, INFINITE);
  EXPECT_EQ(probe.id.load(), id);
  // Lowest adds ten nice steps, capped at 19: a start of 0 gives 10, a start of 12 gives 19.
  EXPECT_EQ(probe.nice, std::min(before + 10, 19));
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before) << "the calling thread keeps its priority";
  EXPECT_EQ(SetThreadPriority(nullptr, THREAD_PRIORITY_LOWEST), FALSE);
  CloseHandle(t);
  CloseHandle(probe.go);
}

}  // namespace
