/*
 * Talks to the scan head over USB by sending control codes to its driver. A UsbSession holds one
 * driver handle for the length of a scope, and the Transport operations open a session of their
 * own, directly or through RequestIn, so no handle outlives a call. Exchanges of several steps,
 * such as the I2C ones, keep one session throughout. Words travel low byte first. Callers must
 * check the returned code, since several operations leave their outputs untouched on failure.
 */
#include "hwlink/Transport.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/usb/ezusb.h"
#include "platform/win/handles.h"

namespace hwl {
namespace {

// The request blocks in the driver's layout.
void BuildVendorBlock(uint8_t block[vqusb::kVendorRequestBlockSize], uint8_t direction, uint8_t request,
                      uint16_t value, uint16_t index) {
  vqusb::VendorRequest r;
  r.direction = direction;
  r.request = request;
  r.value = value;
  r.index = index;
  vqusb::EncodeVendorRequest(r, block);
}

// Starting the stream and reading from it both send this block, so the two always describe the
// same pipe, packet size and buffer layout.
void BuildIsoBlock(uint8_t block[vqusb::kIsoControlBlockSize]) {
  vqusb::EncodeIsoControl({kIsoPipe, kIsoPacketSize, kIsoPacketCount, kIsoFramesPerBuffer, kIsoBufferCount},
                          block);
}

// Low byte first, whatever the host's own order: the bytes 0x34, 0x12 give 0x1234.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would otherwise
// run into the sign bit of int.
uint32_t DWord(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One device-to-host request under an open of its own: 1, 0 (request failed) or 22 (the
// device could not be opened).
int RequestIn(uint8_t request, uint16_t value, uint16_t index, uint8_t* data, uint16_t length) {
  // The session closes itself on every return path.
  UsbSession usb;
  if (!usb.IsOpen()) return kDeviceNotOpened;
  return usb.VendorIn(request, value, index, data, length) ? kTransferOk : kTransferFailed;
}

// A request answering one byte or one word: 1 with *out, 0 (*out untouched) otherwise.
int ReadByte(uint8_t request, uint16_t value, uint8_t* out) {
  uint8_t data = 0;
  // Both failures of RequestIn, 0 and 22, become 0 here and in ReadWord, so their callers cannot
  // tell an unopened device from a failed request.
  if (RequestIn(request, value, 0, &data, 1) != kTransferOk) return kTransferFailed;
  *out = data;
  return kTransferOk;
}

int ReadWord(uint8_t request, uint16_t value, uint16_t index, uint16_t* out) {
  uint8_t data[2] = {};
  if (RequestIn(request, value, index, data, 2) != kTransferOk) return kTransferFailed;
  *out = Word(data);
  return kTransferOk;
}

}  // namespace

// ---- UsbSession -------------------------------------------------------------------------

UsbSession::UsbSession() {
  char name[64];
  std::strncpy(name, kDriverDeviceName, sizeof name - 1);
  // strncpy adds no terminator when the name fills the space, so the last byte is set by hand.
  name[sizeof name - 1] = '\0';
  // A constructor has no return value to report a failed open, so users ask IsOpen() before the
  // first request.
  handle_ = CreateFile(name, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

UsbSession::~UsbSession() {
  if (IsOpen()) CloseHandle(handle_);
}

// The request block goes in as the input buffer and the device's answer comes back in data. The
// number of bytes returned is not passed on, so callers clear their buffers beforehand.
bool UsbSession::VendorIn(uint8_t request, uint16_t value, uint16_t index, void* data, uint16_t length) {
  uint8_t block[vqusb::kVendorRequestBlockSize];
  BuildVendorBlock(block, vqusb::kDirectionIn, request, value, index);
  // DeviceIoControl needs somewhere to put the count when no OVERLAPPED structure is given, even
  // if nobody reads it.
  DWORD returned = 0;
  return DeviceIoControl(handle_, vqusb::kIoctlVendorRequest, block, vqusb::kVendorRequestBlockSize, data,
                         length, &returned, nullptr) != FALSE;
}

bool UsbSession::VendorOut(uint8_t request, uint16_t value, uint16_t index, const void* data,
                           uint16_t length) {
  uint8_t block[vqusb::kVendorRequestBlockSize];
  BuildVendorBlock(block, vqusb::kDirectionOut, request, value, index);
  // The data stage of a host-to-device request travels in the output buffer.
  uint8_t buffer[64];
  // The local copy is needed because the output buffer is not const. It limits a request to 64
  // bytes; a longer one is refused before anything is sent.
  if (length > sizeof buffer) return false;
  // With length 0 the copy is skipped, so data may be null.
  if (length) std::memcpy(buffer, data, length);
  DWORD returned = 0;
  return DeviceIoControl(handle_, vqusb::kIoctlVendorRequest, block, vqusb::kVendorRequestBlockSize, buffer,
                         length, &returned, nullptr) != FALSE;
}

// The same 18 bytes serve as input and output buffer, so the descriptor overwrites what the caller
// put there.
bool UsbSession::GetDeviceDescriptor(uint8_t descriptor[18]) {
  DWORD returned = 0;
  return DeviceIoControl(handle_, vqusb::kIoctlGetDeviceDescriptor, descriptor, 18, descriptor, 18, &returned,
                         nullptr) != FALSE;
}

bool UsbSession::ResetPipe(uint32_t pipe) {
  // The pipe number is laid out low byte first: pipe 8 becomes 8, 0, 0, 0.
  uint8_t in[4] = {static_cast<uint8_t>(pipe), static_cast<uint8_t>(pipe >> 8),
                   static_cast<uint8_t>(pipe >> 16), static_cast<uint8_t>(pipe >> 24)};
  DWORD returned = 0;
  return DeviceIoControl(handle_, vqusb::kIoctlResetPipe, in, sizeof in, nullptr, 0, &returned, nullptr) !=
         FALSE;
}

bool UsbSession::StartIsoStream() {
  uint8_t block[vqusb::kIsoControlBlockSize];
  BuildIsoBlock(block);
  DWORD returned = 0;
  return DeviceIoControl(handle_, vqusb::kIoctlStartIsoStream, block, sizeof block, nullptr, 0, &returned,
                         nullptr) != FALSE;
}

bool UsbSession::StopIsoStream() {
  DWORD returned = 0;
  return DeviceIoControl(handle_, vqusb::kIoctlStopIsoStream, nullptr, 0, nullptr, 0, &returned, nullptr) !=
         FALSE;
}

// The count is cleared before the call, and on success it tells the caller how much of the buffer
// to parse.
bool UsbSession::ReadIsoBuffer(void* buffer, uint32_t length, DWORD* returned) {
  uint8_t block[vqusb::kIsoControlBlockSize];
  BuildIsoBlock(block);
  *returned = 0;
  return DeviceIoControl(handle_, vqusb::kIoctlReadIsoBuffer, block, sizeof block, buffer, length, returned,
                         nullptr) != FALSE;
}

// ---- Transport operations -------------------------------------------------------------

bool Transport::DeviceCheck() {
  UsbSession usb;
  if (!usb.IsOpen()) return false;
  uint8_t descriptor[18] = {};
  if (!usb.GetDeviceDescriptor(descriptor)) return false;
  // In a USB device descriptor the vendor id sits at bytes 8 and 9 and the product id at bytes 10
  // and 11.
  return Word(descriptor + 8) == kVendorId && Word(descriptor + 10) == kProductId;
}

int Transport::WriteRegisterByte(uint16_t address, uint8_t value) {
  UsbSession usb;
  if (!usb.IsOpen()) return kTransferFailed;
  uint8_t data = value;
  // The value travels twice, in the index field and as the data byte.
  return usb.VendorOut(kReqRegisterByte, address, value, &data, 1) ? kTransferOk : kTransferFailed;
}

int Transport::WriteRegisterWord(uint16_t address, uint16_t value) {
  UsbSession usb;
  if (!usb.IsOpen()) return kTransferFailed;
  // Low byte first: 3000, which is 0x0BB8, is sent as 0xB8, 0x0B.
  uint8_t data[2] = {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
  return usb.VendorOut(kReqRegisterWord, address, value, data, 2) ? kTransferOk : kTransferFailed;
}

int Transport::ReadConverter(int channel, uint16_t* counts) {
  *counts = 0;
  uint16_t address;
  // An unknown channel fails without opening the device, and counts stays 0.
  switch (channel) {
    case 0: address = kConverterAzimuth; break;
    case 1: address = kConverterDoubletPot; break;
    case 2: address = kConverterPower; break;
    default: return kTransferFailed;
  }
  uint8_t data[2] = {};
  const int answer = RequestIn(kReqConverter, address, 0, data, 2);
  // Only the lower 12 bits count, so the result is 0 to 4095: the bytes 0x34, 0xF2 give 0x234, or
  // 564. Unlike ReadWord, this method passes the code 22 on.
  if (answer == kTransferOk) *counts = static_cast<uint16_t>((data[1] * 256 + data[0]) & 0x0FFF);
  return answer;
}

int Transport::I2CRead(uint8_t device, uint8_t reg, uint8_t* value) {
  UsbSession usb;
  if (!usb.IsOpen()) return kTransferFailed;
  uint8_t select = 0;
  // The register request carries no device address, so the device must be selected first. The byte
  // this step answers is not used.
  if (!usb.VendorIn(kReqI2CSelect, device, 0, &select, 1)) return kTransferFailed;
  uint8_t data = 0;
  if (!usb.VendorIn(kReqI2CRegister, reg, 0, &data, 1)) return kTransferFailed;
  *value = data;
  return kTransferOk;
}

int Transport::I2CWrite(uint8_t device, uint8_t reg, uint8_t value) {
  UsbSession usb;
  if (!usb.IsOpen()) return kTransferFailed;
  uint8_t select = 0;
  if (!usb.VendorIn(kReqI2CSelect, device, 0, &select, 1)) return kTransferFailed;
  // The byte to write travels in the index; the data byte is the select step's buffer.
  return usb.VendorOut(kReqI2CRegister, reg, value, &select, 1) ? kTransferOk : kTransferFailed;
}

int Transport::ReadPositions(uint16_t words[8]) {
  uint8_t data[16] = {};
  const int answer = RequestIn(kReqPositions, 0, 0, data, 16);
  // On failure words keeps its old contents.
  if (answer == kTransferOk)
    for (int i = 0; i < 8; ++i) words[i] = Word(data + 2 * i);
  return answer;
}

int Transport::MoveMotor(uint16_t target, uint16_t* reached) {
  *reached = target;
  // ReadWord leaves its output alone on failure, so reached then still holds the target; only the
  // return value tells whether the head answered.
  return ReadWord(kReqMoveMotor, target, 1, reached);
}

int Transport::ReadMotorPosition(uint16_t* position) { return ReadWord(kReqMotorPosition, 0, 0, position); }

int Transport::StartSweep(uint16_t position, uint16_t* answered) {
  return ReadWord(kReqStartSweep, position, 0, answered);
}

int Transport::ReadSamples(uint16_t* first, uint16_t* second, uint16_t* third, uint16_t* fourth) {
  uint8_t data[8] = {};
  // The first two words are swapped on the wire: 10, 20, 30, 40 arrive as first = 20, second = 10,
  // third = 30, fourth = 40.
  const int answer = RequestIn(kReqSamples, 0, 0, data, 8);
  if (answer != kTransferOk) return answer;
  *first = Word(data + 2);
  *second = Word(data + 0);
  *third = Word(data + 4);
  *fourth = Word(data + 6);
  return kTransferOk;
}

int Transport::LensRecalibration(uint16_t value, uint8_t* answer) {
  return ReadByte(kReqLensRecal, value, answer);
}

int Transport::ReadDetectorByte(uint8_t* value) { return ReadByte(kReqDetector, 0, value); }

int Transport::WriteGainMode(uint8_t code) {
  uint8_t unused = 0;
  // The code moves up four bits, so 3 is sent as 48. The setting goes out as a read request, and
  // its answer byte is dropped.
  return ReadByte(kReqGainMode, static_cast<uint16_t>(code * 16), &unused);
}

// Returns the device's answer, or 0 on failure, so a 0 alone does not show that the head replied.
uint8_t Transport::AcquisitionControl(uint16_t value) {
  UsbSession usb;
  if (!usb.IsOpen()) return 0;
  uint8_t data = 0;
  if (!usb.VendorIn(kReqAcquisition, value, 0, &data, 1)) return 0;
  return data;
}

int Transport::StartProfileStream() {
  UsbSession usb;
  if (!usb.IsOpen()) return kTransferFailed;
  // The pipe is reset before the stream starts, and a failed reset prevents the start.
  if (!usb.ResetPipe(kIsoPipe)) return kTransferFailed;
  return usb.StartIsoStream() ? kTransferOk : kTransferFailed;
}

int Transport::StopProfileStream() {
  UsbSession usb;
  if (!usb.IsOpen()) return kTransferFailed;
  return usb.StopIsoStream() ? kTransferOk : kTransferFailed;
}

// Returns how many different blocks arrived, at most 10, so 22 for an unopened device cannot be
// mistaken for a count. A 0 means failure or no usable block.
int Transport::ReadProfileBlocks(uint8_t channelA[kChannelSamples], uint8_t channelB[kChannelSamples]) {
  UsbSession usb;
  if (!usb.IsOpen()) return kDeviceNotOpened;

  // Blocks that never arrive stay zero. If the device does not open, both channels keep their old
  // contents.
  std::memset(channelA, 0, kChannelSamples);
  std::memset(channelB, 0, kChannelSamples);
  std::vector<uint8_t> buffer;
  // This optional hook forces the out-of-memory path; an unset hook is skipped.
  if (failBufferAllocation && failBufferAllocation()) return kTransferFailed;
  try {
    buffer.assign(kIsoBufferSize, 0);
  } catch (const std::bad_alloc&) {
    return kTransferFailed;
  }

  DWORD returned = 0;
  if (!usb.ReadIsoBuffer(buffer.data(), kIsoBufferSize, &returned)) return kTransferFailed;

  // Wait until the head reports its acquisition done (status 0); a failed poll answers 0.
  bool idle = false;
  // The limit keeps a head that stays busy from holding the caller forever; the data already read
  // is then dropped.
  for (uint32_t poll = 0; poll < busyPollLimit; ++poll) {
    uint8_t status = 0;
    if (!usb.VendorIn(kReqAcquisition, 2, 0, &status, 1) || status == 0) {
      idle = true;
      break;
    }
  }
  if (!idle) return kTransferFailed;

  // n packets of 102 bytes, then n descriptors of 12 bytes (offset, length, status).
  if (returned > kIsoBufferSize) returned = kIsoBufferSize;
  // Each packet takes 102 + 12 = 114 bytes, so 1140 returned bytes mean 10 packets, with the
  // descriptors starting at byte 1020.
  const uint32_t n = returned / (kIsoPacketSize + kIsoDescriptorSize);
  const uint8_t* descriptors = buffer.data() + n * kIsoPacketSize;
  // Indexed directly by block id, whose highest accepted value is 11.
  bool seen[12] = {};
  int blocks = 0;
  for (uint32_t p = 0; p < n && blocks < kProfileBlocks; ++p) {
    // A packet whose descriptor reports another length than a full packet is skipped.
    if (DWord(descriptors + p * kIsoDescriptorSize + 4) != kIsoPacketSize) continue;
    const uint8_t* packet = buffer.data() + p * kIsoPacketSize;
    const uint8_t id = packet[1];
    uint8_t* target;
    // Ids 2 to 6 fill channel A and 7 to 11 channel B, 100 samples each: id 4 lands at A + 200, id
    // 9 at B + 200. The id decides the place, so packets may come in any order.
    if (id >= 2 && id <= 6) target = channelA + (id - 2) * 100;
    else if (id >= 7 && id <= 11) target = channelB + (id - 7) * 100;
    else continue;
    std::memcpy(target, packet + 2, 100);
    // A repeated block refreshes its samples but does not make up for a missing one.
    if (!seen[id]) {
      seen[id] = true;
      ++blocks;
    }
  }
  return blocks;
}

}  // namespace hwl
