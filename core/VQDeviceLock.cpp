#include "core/VQDeviceLock.h"

CRITICAL_SECTION* VQDeviceLock::Section() {
  // Created on first use and deliberately never destroyed: a device may be deleted, and
  // the program may end, while some thread still holds or waits for the section.
  static CRITICAL_SECTION* const section = [] {
    auto* s = new CRITICAL_SECTION;
    InitializeCriticalSection(s);
    return s;
  }();
  return section;
}

VQDeviceLock::VQDeviceLock() { EnterCriticalSection(Section()); }

VQDeviceLock::~VQDeviceLock() { LeaveCriticalSection(Section()); }
