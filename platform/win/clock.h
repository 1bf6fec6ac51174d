// Time sources. Monotonic time (Sleep, GetTickCount, busy waits) and wall-clock time
// (time stamps in logs and files) can each be replaced in tests: a virtual clock makes
// waits instant and time stamps fixed.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "platform/win/win32.h"

namespace vqwin {

struct MonotonicClock {
  std::function<uint64_t()> nowMs;        // milliseconds since an arbitrary start
  std::function<void(uint32_t)> sleepMs;  // blocks (or advances virtual time) for ms
};

// Installs a replacement; an empty member keeps the real one. ResetMonotonicClock restores both.
void SetMonotonicClock(MonotonicClock clock);
void ResetMonotonicClock();
uint64_t MonotonicMs();
void SleepMs(uint32_t ms);

// Wall clock, as time_t. Null restores the system clock.
void SetWallClock(std::function<time_t()> now);
time_t WallClockNow();

}  // namespace vqwin

// Win32 names over the clocks above. Sleep(0) yields the processor.
void Sleep(DWORD ms);
DWORD GetTickCount();
