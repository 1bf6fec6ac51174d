// The USB kernel-driver stand-in: the scan head's general-purpose driver device
// "\\.\Ezusb-0", opened with CreateFile and driven with DeviceIoControl.
//
// The driver forwards each control code to a Driver object (platform/usb/driver.h). The
// process-wide driver is chosen by $VQ_USB among the registered backends: "libusb" (a
// real head, VID 0x0547 / PID 0x1002; the default) and "none" (no device) are built in;
// the program and the tests register the simulated head at start, before the first open:
//
//   vqusb::RegisterBackend("sim", &headsim::MakeSimDriverFromEnvironment);
//
// Tests may also replace the driver itself with SetDriver (a recording wrapper, a
// scripted simulated head).
#pragma once

#include <memory>
#include <string>

#include "platform/usb/driver.h"

namespace vqusb {

// Device names handled by the driver start with this prefix ("\\.\Ezusb-").
constexpr const char* kDeviceNamePrefix = "\\\\.\\Ezusb-";

// Registers the driver's device names with CreateFile. Idempotent; the program and the
// tests call it once at start, as installing the driver would. Only device 0 exists;
// a handle keeps the driver that was current when it was opened.
void Install();

// The process-wide driver; created from $VQ_USB at the first use unless one was set.
std::shared_ptr<Driver> CurrentDriver();
// Replaces the process-wide driver (null: back to the one chosen by $VQ_USB).
void SetDriver(std::shared_ptr<Driver> driver);

// A driver of the backend of that name; null for a name no backend has. A backend that
// cannot make its driver gives one without a device.
std::shared_ptr<Driver> MakeDriver(const std::string& name);
// A backend without a device: every open fails.
std::shared_ptr<Driver> MakeNoneDriver();

// Makes a driver for $VQ_USB; null when it cannot (that backend then has no device).
using DriverFactory = std::shared_ptr<Driver> (*)();
// Adds or replaces the backend of that name. A driver already chosen stays until SetDriver(nullptr).
void RegisterBackend(const std::string& name, DriverFactory make);

}  // namespace vqusb
