// The interface between the USB driver stand-in and its backends: the driver's control
// codes, the scan head's identity, the request blocks with their byte layouts, and the
// Driver that a backend implements. Header-only: the backends (platform/usb) and the
// simulated head (headsim) both build on it and on nothing else of each other.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/win/handles.h"  // GetLastError / SetLastError
#include "platform/win/win32.h"

namespace vqusb {

// Control codes of the driver's published interface.
constexpr DWORD kIoctlVendorRequest = 0x222059;        // in: 10-byte vendor request block; out: data stage
constexpr DWORD kIoctlGetDeviceDescriptor = 0x222004;  // out: 18-byte device descriptor
constexpr DWORD kIoctlResetPipe = 0x222035;            // in: u32 pipe number
constexpr DWORD kIoctlStartIsoStream = 0x222078;       // in: 20-byte isochronous control block
constexpr DWORD kIoctlStopIsoStream = 0x22207C;        // no buffers
constexpr DWORD kIoctlReadIsoBuffer = 0x222082;  // in: 20-byte control block; out: packets + descriptors

// The scan head's USB identity.
constexpr uint16_t kHeadVendorId = 0x0547;
constexpr uint16_t kHeadProductId = 0x1002;
constexpr DWORD kDeviceDescriptorSize = 18;

// What a backend answers. Open is called by CreateFile (false: no device, the open fails),
// Close by CloseHandle; Ioctl gets the raw DeviceIoControl buffers. For a host-to-device
// vendor request the data to send lies in the output buffer.
// A backend that fails a call may set the last error (SetLastError); the handle layer
// sets ERROR_GEN_FAILURE when it did not.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) = 0;
};

// ---- Request blocks (little-endian byte layouts) --------------------------------------

constexpr DWORD kVendorRequestBlockSize = 10;
constexpr uint8_t kDirectionIn = 1;   // device to host
constexpr uint8_t kDirectionOut = 0;  // host to device
constexpr uint8_t kRequestTypeVendor = 2;
constexpr uint8_t kRecipientDevice = 0;

// Bytes 0 direction, 1 request type, 2 recipient, 3 reserved, 4 request code,
// 5 reserved, 6-7 value, 8-9 index.
struct VendorRequest {
  uint8_t direction = kDirectionIn;
  uint8_t requestType = kRequestTypeVendor;
  uint8_t recipient = kRecipientDevice;
  uint8_t request = 0;
  uint16_t value = 0;
  uint16_t index = 0;
};

constexpr DWORD kIsoControlBlockSize = 20;
constexpr DWORD kIsoPacketSize = 102;     // bytes of one profile packet
constexpr DWORD kIsoDescriptorSize = 12;  // offset u32, length u32, status u32
constexpr DWORD kIsoPipe = 2;
// The stream the library asks for: 120 packets a read.
constexpr DWORD kIsoPacketCount = 120;
constexpr DWORD kIsoFramesPerBuffer = 10;
constexpr DWORD kIsoBufferCount = 4;

// Five u32 in this order: pipe, packet size, packet count, frames per buffer, buffer count.
struct IsoControl {
  uint32_t pipe = kIsoPipe;
  uint32_t packetSize = kIsoPacketSize;
  uint32_t packetCount = kIsoPacketCount;
  uint32_t framesPerBuffer = kIsoFramesPerBuffer;
  uint32_t bufferCount = kIsoBufferCount;
};

// Little-endian access to byte buffers.
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Request blocks from and to bytes. Parsing fails when the block is missing or too short.
inline bool ParseVendorRequest(const void* in, DWORD inLen, VendorRequest* out) {
  if (!in || inLen < kVendorRequestBlockSize) return false;
  const uint8_t* b = static_cast<const uint8_t*>(in);
  out->direction = b[0];
  out->requestType = b[1];
  out->recipient = b[2];
  out->request = b[4];
  out->value = GetU16(b + 6);
  out->index = GetU16(b + 8);
  return true;
}

inline void EncodeVendorRequest(const VendorRequest& r, uint8_t block[kVendorRequestBlockSize]) {
  std::memset(block, 0, kVendorRequestBlockSize);
  block[0] = r.direction;
  block[1] = r.requestType;
  block[2] = r.recipient;
  block[4] = r.request;
  PutU16(block + 6, r.value);
  PutU16(block + 8, r.index);
}

inline bool ParseIsoControl(const void* in, DWORD inLen, IsoControl* out) {
  if (!in || inLen < kIsoControlBlockSize) return false;
  const uint8_t* b = static_cast<const uint8_t*>(in);
  out->pipe = GetU32(b);
  out->packetSize = GetU32(b + 4);
  out->packetCount = GetU32(b + 8);
  out->framesPerBuffer = GetU32(b + 12);
  out->bufferCount = GetU32(b + 16);
  return true;
}

inline void EncodeIsoControl(const IsoControl& c, uint8_t block[kIsoControlBlockSize]) {
  PutU32(block, c.pipe);
  PutU32(block + 4, c.packetSize);
  PutU32(block + 8, c.packetCount);
  PutU32(block + 12, c.framesPerBuffer);
  PutU32(block + 16, c.bufferCount);
}

// Sends one vendor request to a driver (data: IN receives, OUT holds the bytes).
inline bool SendVendorRequest(Driver& driver, const VendorRequest& request, void* data, DWORD length,
                              DWORD* returned) {
  uint8_t block[kVendorRequestBlockSize];
  EncodeVendorRequest(request, block);
  DWORD dummy = 0;
  return driver.Ioctl(kIoctlVendorRequest, block, kVendorRequestBlockSize, data, length,
                      returned ? returned : &dummy);
}

}  // namespace vqusb
