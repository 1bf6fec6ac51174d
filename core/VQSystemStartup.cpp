// Hardware start-up of the live data set: the USB device's start-up dialogue, and the
// device without hardware in its place when that fails.
#include "core/VQNullDevice.h"
#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"

int VQSystem::InitHardware() {
  auto* usb = new VQUsbDevice(this);
  AttachDevice(usb);
  LoadSettings();
  const int r = usb->Init();
  if (r == VQDEV_OK) {
    StartDataGrabber();
    return VQDEV_OK;
  }
  if (r == VQDEV_WRITE_FAILED || r == VQDEV_SWITCHED) return r;

  auto* none = new VQNullDevice(this);
  AttachDevice(none);
  LoadSettings();
  none->Init();  // answers 1: no hardware
  AttachDevice(nullptr);
  return VQDEV_NO_DEVICE;
}
