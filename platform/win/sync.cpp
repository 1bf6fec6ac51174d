/*
 * Builds Win32 events, threads and critical sections on the C++ standard library and a few Linux
 * calls. Events and threads are kernel objects behind handles, each with its own mutex and
 * condition variable guarding its changing state, and both wait through WaitUntil. The free
 * functions turn a handle back into its object, set the last error when that fails, and otherwise
 * leave the work to the object. Named events are also found through a process-wide table of weak
 * pointers, which has a mutex of its own.
 */
#include "platform/win/sync.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <string>
#include <thread>

namespace vqwin {
namespace {

// Waits on cv until ready() holds or the timeout passes; the caller holds lock.
template <class Ready>
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD timeoutMs,
               Ready ready) {
  // INFINITE has to be caught here, as wait_for would take it as a finite number of milliseconds.
  // A time-out of 0 only tests ready() and returns.
  if (timeoutMs == INFINITE) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

class Event : public KernelObject {
 public:
  Event(bool manualReset, bool initialState) : m_manual(manualReset), m_signalled(initialState) {}

  void Set() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    if (m_manual) m_cv.notify_all();
    else m_cv.notify_one();
  }
  void Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
  }
  // Lets through the threads already waiting without leaving a signal behind. With three waiters
  // on a manual event, m_releases becomes 3 and the generation goes from 0 to 1; each waiter that
  // entered at 0 uses up one release, while a thread arriving now records 1 and blocks. On an
  // auto-reset event all wake, one takes the single release and the others wait again.
  void Pulse() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_waiters > 0) {
      // The waiters of now (or one of them) pass; later waiters see the event not signalled.
      m_releases = m_manual ? m_waiters : 1;
      ++m_generation;
      m_cv.notify_all();
    }
    m_signalled = false;
  }

  DWORD Wait(DWORD timeoutMs) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Remembered before blocking, so that only a pulse that comes after this point can release
    // this thread.
    const uint64_t generation = m_generation;
    ++m_waiters;
    const bool ok = WaitUntil(m_cv, lock, timeoutMs,
                              [&] { return m_signalled || (m_generation != generation && m_releases > 0); });
    --m_waiters;
    if (!ok) return WAIT_TIMEOUT;
    // A pulse's release is used up before the signal is touched, so a Set that came in between
    // stays available to another waiter. Without a release, an auto-reset event is consumed here,
    // still under the lock, so one Set passes one thread.
    if (m_generation != generation && m_releases > 0) {
      --m_releases;
    } else if (!m_manual) {
      m_signalled = false;
    }
    return WAIT_OBJECT_0;
  }

 private:
  const bool m_manual;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_signalled;
  int m_waiters = 0;
  uint64_t m_generation = 0;  // counts pulses
  int m_releases = 0;         // waiters a pulse still lets through
};

// Named events of this process; an entry lives as long as a handle of the event does.
std::mutex g_namesMutex;
// Callers hold g_namesMutex. The map is never destroyed, so detached threads still running at exit
// can go on using it.
std::map<std::string, std::weak_ptr<Event>>& Names() {
  static auto* names = new std::map<std::string, std::weak_ptr<Event>>;
  return *names;
}

// Linux's setpriority accepts this id and then acts on that one thread, which a pthread handle
// would not allow.
DWORD KernelThreadId() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

// The nice value of a priority, relative to the process's own.
int NiceOf(int priority) {
  int offset = -5;
  if (priority <= THREAD_PRIORITY_IDLE) offset = 19;
  else if (priority <= THREAD_PRIORITY_LOWEST) offset = 10;
  else if (priority == THREAD_PRIORITY_BELOW_NORMAL) offset = 5;
  else if (priority == THREAD_PRIORITY_NORMAL) offset = 0;
  // The sum is clamped to the nice range: a process at 5 with an idle thread gives 24, cut to 19.
  // Priorities above normal use the initial offset of -5.
  const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid())) + offset;
  return nice < -20 ? -20 : (nice > 19 ? 19 : nice);
}

class Thread : public KernelObject {
 public:
  // Must run on the new thread itself, because the id is read from the caller. A priority set
  // before the id was known was only stored, and is applied here.
  void Started() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tid = KernelThreadId();
    m_cv.notify_all();
    if (m_priority != THREAD_PRIORITY_NORMAL) ApplyPriority();
  }
  void Finished(DWORD code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_exitCode = code;
    m_done = true;
    m_cv.notify_all();
  }
  DWORD WaitForId() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [&] { return m_tid != 0; });
    return m_tid;
  }
  BOOL SetPriority(int priority) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_priority = priority;
    // Before the start there is no id to act on, and after the end the kernel may have given the
    // id to another thread.
    if (m_tid != 0 && !m_done) ApplyPriority();
    return TRUE;
  }
  int Priority() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_priority;
  }
  DWORD ExitCode() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done ? m_exitCode : STILL_ACTIVE;
  }
  DWORD Wait(DWORD timeoutMs) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    return WaitUntil(m_cv, lock, timeoutMs, [&] { return m_done; }) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }

 private:
  // A nice value we may not take (raising priority needs rights) is quietly kept as it is.
  void ApplyPriority() { (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(m_tid), NiceOf(m_priority)); }

  std::mutex m_mutex;
  std::condition_variable m_cv;
  DWORD m_tid = 0;
  int m_priority = THREAD_PRIORITY_NORMAL;
  bool m_done = false;
  DWORD m_exitCode = 0;
};

// Null when the handle's object is of another kind, so a thread handle passed to SetEvent is
// refused.
std::shared_ptr<Event> EventOf(HANDLE handle) {
  return std::dynamic_pointer_cast<Event>(LookupHandle(handle));
}
std::shared_ptr<Thread> ThreadOf(HANDLE handle) {
  return std::dynamic_pointer_cast<Thread>(LookupHandle(handle));
}

}  // namespace
}  // namespace vqwin

void InitializeCriticalSection(CRITICAL_SECTION*) {}
void DeleteCriticalSection(CRITICAL_SECTION*) {}
// The mutex is recursive: a thread may enter again, but must leave once for each time it entered.
void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) { return section->mutex.try_lock() ? TRUE : FALSE; }

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, LPCSTR name) {
  using vqwin::Event;
  if (!name || !*name) {
    SetLastError(ERROR_SUCCESS);
    return vqwin::RegisterHandle(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
  }
  // Held from lookup to insertion, so two threads creating the same name at once end up with one
  // event.
  std::lock_guard<std::mutex> lock(vqwin::g_namesMutex);
  auto& names = vqwin::Names();
  // The lookup inserts an empty entry for a new name; locking that gives null, and the entry is
  // filled below. For a living event, the locked pointer keeps it alive until the new handle is
  // registered.
  if (auto existing = names[name].lock()) {
    HANDLE h = vqwin::RegisterHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  // This strong pointer also keeps the new entry from counting as expired in the sweep below.
  auto event = std::make_shared<Event>(manualReset != FALSE, initialState != FALSE);
  names[name] = event;
  // Drop entries whose events are gone, so the table does not grow with dead names.
  for (auto it = names.begin(); it != names.end();)
    it = it->second.expired() ? names.erase(it) : std::next(it);
  SetLastError(ERROR_SUCCESS);
  return vqwin::RegisterHandle(event);
}

namespace {
template <class F>
BOOL WithEvent(HANDLE handle, F f) {
  // The shared pointer keeps the event alive during the call, even if another thread closes the
  // handle meanwhile.
  auto event = vqwin::EventOf(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  f(*event);
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) {
  return WithEvent(event, [](vqwin::Event& e) { e.Set(); });
}
BOOL ResetEvent(HANDLE event) {
  return WithEvent(event, [](vqwin::Event& e) { e.Reset(); });
}
BOOL PulseEvent(HANDLE event) {
  return WithEvent(event, [](vqwin::Event& e) { e.Pulse(); });
}

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE fn, LPVOID param, DWORD, DWORD* threadId) {
  if (!fn) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto state = std::make_shared<vqwin::Thread>();
  try {
    // The thread holds its own reference to the state, so the caller may close the handle while it
    // runs. Finished stores the exit code and wakes the waiters once fn has returned.
    std::thread([state, fn, param] {
      state->Started();
      state->Finished(fn(param));
    }).detach();
  } catch (const std::system_error&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The id exists only once the new thread has run Started, so a caller that asks for it blocks
  // until then; others return without waiting.
  if (threadId) *threadId = state->WaitForId();
  return vqwin::RegisterHandle(state);
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  auto t = vqwin::ThreadOf(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return t->SetPriority(priority);
}

int GetThreadPriority(HANDLE thread) {
  auto t = vqwin::ThreadOf(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return t->Priority();
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  auto t = vqwin::ThreadOf(thread);
  if (!t || !exitCode) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = t->ExitCode();
  return TRUE;
}

DWORD GetCurrentThreadId() { return vqwin::KernelThreadId(); }
