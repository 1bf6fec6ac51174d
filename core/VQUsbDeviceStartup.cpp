// Start-up and reset of the USB device.
//
// The start-up dialogue with the head (presence test of the driver device, hardware
// initialisation with the operator's prompts, identity check against the settings, slot
// lists, start-up wavelength dialog, settings pushed into the hardware) is not built yet.
// Until it is, both operations answer "no usable device", so the program runs without
// hardware instead of half-initialising the head.
#include "core/VQUsbDevice.h"

int VQUsbDevice::Init() { return VQDEV_NO_DEVICE; }

int VQUsbDevice::Reset() { return VQDEV_NO_DEVICE; }
