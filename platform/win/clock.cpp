/*
 * Serves time from the real clocks or from replacements held in g_mono and g_wall, both guarded by
 * g_mutex. Readers copy the replacement under the lock and call it after release, so it may call
 * back into these functions, and a long sleep holds up no other thread. Sleep and GetTickCount
 * take the same path.
 */
#include "platform/win/clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace vqwin {
namespace {

std::mutex g_mutex;
MonotonicClock* g_mono = nullptr;  // null: the real clock
std::function<time_t()>* g_wall = nullptr;

uint64_t RealNowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealSleepMs(uint32_t ms) {
  if (ms == 0) std::this_thread::yield();
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

void SetMonotonicClock(MonotonicClock clock) {
  std::lock_guard<std::mutex> lock(g_mutex);
  delete g_mono;
  g_mono = new MonotonicClock(std::move(clock));
}

void ResetMonotonicClock() {
  std::lock_guard<std::mutex> lock(g_mutex);
  delete g_mono;
  g_mono = nullptr;
}

uint64_t MonotonicMs() {
  std::function<uint64_t()> f;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_mono && g_mono->nowMs) f = g_mono->nowMs;
  }
  return f ? f() : RealNowMs();
}

void SleepMs(uint32_t ms) {
  std::function<void(uint32_t)> f;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_mono && g_mono->sleepMs) f = g_mono->sleepMs;
  }
  if (f) f(ms);
  else RealSleepMs(ms);
}

void SetWallClock(std::function<time_t()> now) {
  std::lock_guard<std::mutex> lock(g_mutex);
  delete g_wall;
  // An empty function is stored as null, so WallClockNow falls through to the system clock.
  g_wall = now ? new std::function<time_t()>(std::move(now)) : nullptr;
}

time_t WallClockNow() {
  std::function<time_t()> f;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_wall) f = *g_wall;
  }
  return f ? f() : std::time(nullptr);
}

}  // namespace vqwin

void Sleep(DWORD ms) { vqwin::SleepMs(ms); }
// Keeps the low 32 bits, so the count wraps to 0 after 4294967296 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(vqwin::MonotonicMs()); }
