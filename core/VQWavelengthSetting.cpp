/*
 * Tries a wavelength on the data set and, if refused, writes the stored one back into a USB
 * device's state record.
 */
#include "core/VQWavelengthSetting.h"

#include "core/VQDeviceLock.h"
#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"

int ApplyWavelength(VQSystem& system, double nm, int live) {
  VQDeviceLock lock;  // the refusal and the restore in one conversation
  float step = 2.0f;
  const int r = system.SetWavelength(nm, &step, live);
  if (r != VQDEV_OK) {
    double stored = -1.0;
    system.GetWavelength(stored);
    if (auto* usb = dynamic_cast<VQUsbDevice*>(system.GetDevice())) {
      // A stored value still at -1 is no wavelength and is not written.
      if (stored > 0.0) usb->SetStateWavelength(stored);
    }
  }
  return r;
}
