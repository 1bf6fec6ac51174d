// The process-wide device lock: one recursive critical section that serialises every call
// into the device-access library, whichever thread makes it. It is created with the first
// USB device (or the first guard, whichever comes first) and never destroyed, so that it
// outlives every device object: a device may be deleted by a thread that holds the lock.
#pragma once

#include "platform/win/sync.h"

class VQDeviceLock {
 public:
  // Enters the device critical section; the destructor leaves it. A thread that holds the
  // section may enter it again.
  VQDeviceLock();
  ~VQDeviceLock();
  VQDeviceLock(const VQDeviceLock&) = delete;
  VQDeviceLock& operator=(const VQDeviceLock&) = delete;

  // The section itself, for the few operations that enter and leave it directly.
  static CRITICAL_SECTION* Section();
};
