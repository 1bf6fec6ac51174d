// The USB kernel-driver stand-in: the scan head's general-purpose driver device
// "\\.\Ezusb-0", opened with CreateFile and driven with DeviceIoControl.
//
// The driver forwards each control code to a Driver object. The process-wide driver
// is chosen by $VQ_USB: "sim" (the simulated head, scenario from $VQ_SIM_SCENARIO),
// "libusb" (a real head, VID 0x0547 / PID 0x1002; the default) or "none" (no device).
// Tests replace it with SetDriver (a recording wrapper, a scripted simulated head).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/win/win32.h"

namespace vqusb {

// Control codes of the driver's published interface.
constexpr DWORD kIoctlVendorRequest = 0x222059;      // in: 10-byte vendor request block; out: data stage
constexpr DWORD kIoctlGetDeviceDescriptor = 0x222004; // out: 18-byte device descriptor
constexpr DWORD kIoctlResetPipe = 0x222035;          // in: u32 pipe number
constexpr DWORD kIoctlStartIsoStream = 0x222078;     // in: 20-byte isochronous control block
constexpr DWORD kIoctlStopIsoStream = 0x22207C;      // no buffers
constexpr DWORD kIoctlReadIsoBuffer = 0x222082;      // in: 20-byte control block; out: packets + descriptors

// Device names handled by the driver start with this prefix ("\\.\Ezusb-").
constexpr const char* kDeviceNamePrefix = "\\\\.\\Ezusb-";

// What a backend answers. Open is called by CreateFile (false: no device, the open fails),
// Close by CloseHandle; Ioctl gets the raw DeviceIoControl buffers. For a host-to-device
// vendor request the data to send lies in the output buffer.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) = 0;
};

// Registers the driver's device names with CreateFile. Idempotent; the program and the
// tests call it once at start, as installing the driver would.
void Install();

// The process-wide driver; created from $VQ_USB at the first use unless one was set.
std::shared_ptr<Driver> CurrentDriver();
// Replaces the process-wide driver (null: back to the one chosen by $VQ_USB).
void SetDriver(std::shared_ptr<Driver> driver);

}  // namespace vqusb
