// The process-wide device lock: recursive, shared by every thread, outliving the devices.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/VQDeviceLock.h"
#include "core/VQNullDevice.h"
#include "core/VQUsbDevice.h"
#include "tests/core/support_sim.h"

namespace {

using vqtest::DeviceLockFreeForOtherThreads;

TEST(DeviceLockTest, RecursiveAndHeldUntilTheOutermostGuardEnds) {
  EXPECT_TRUE(DeviceLockFreeForOtherThreads());
  {
    VQDeviceLock outer;
    {
      VQDeviceLock inner;  // the same thread enters again
      EXPECT_FALSE(DeviceLockFreeForOtherThreads());
    }
    EXPECT_FALSE(DeviceLockFreeForOtherThreads());
  }
  EXPECT_TRUE(DeviceLockFreeForOtherThreads());
}

TEST(DeviceLockTest, SerialisesThreads) {
  int counter = 0;  // deliberately not atomic: only the lock protects it
  auto work = [&] {
    for (int i = 0; i < 2000; ++i) {
      VQDeviceLock lock;
      ++counter;
    }
  };
  std::thread a(work), b(work), c(work);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(counter, 6000);
}

uint16_t SilentLibrary(uint16_t, char*, void*, int32_t, int32_t) { return 0; }

TEST(DeviceLockTest, OneSectionForTheProcessThatOutlivesEveryDevice) {
  CRITICAL_SECTION* section = VQDeviceLock::Section();
  {
    VQDeviceLock lock;
    // A device deleted by a thread that holds the lock leaves the lock usable.
    VQDevice* device = new VQUsbDevice(nullptr, &SilentLibrary);
    delete device;
    EXPECT_FALSE(DeviceLockFreeForOtherThreads());
  }
  VQUsbDevice second(nullptr, &SilentLibrary);
  EXPECT_EQ(VQDeviceLock::Section(), section);
  EXPECT_TRUE(DeviceLockFreeForOtherThreads());
}

}  // namespace
