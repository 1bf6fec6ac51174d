// The USB transport: every exchange with the scan head's controller, through the
// general-purpose driver device "\\.\Ezusb-0" and DeviceIoControl.
//
// Every operation of Transport opens the driver device, performs its requests and closes
// it again; no handle is kept between calls. A UsbSession is one such open, for the
// operations that send several requests under one open (head memory transfers).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "hwlink/hwlink.h"
#include "platform/usb/driver.h"
#include "platform/win/win32.h"

namespace hwl {

// Answers shared by the transport and the commands.
constexpr int kTransferFailed = 0;
constexpr int kTransferOk = 1;
constexpr int kDeviceNotOpened = CNV_LINE_DROPPED;  // the driver device could not be opened

// Vendor requests of the head's controller.
enum VendorRequest : uint8_t {
  kReqRegisterByte = 0xA3,   // OUT 1: value register, index data byte
  kReqI2CSelect = 0xA4,      // IN 1: value device number
  kReqRegisterWord = 0xB1,   // OUT 2: value register, index data word
  kReqMoveMotor = 0xB2,      // IN 2: value target, index 1
  kReqAcquisition = 0xB3,    // IN 1: value 1 arm, 2 status, 3 release
  kReqPositions = 0xB4,      // IN 16: eight position words
  kReqConverter = 0xB5,      // IN 2: value converter channel address
  kReqMemory = 0xB6,         // IN/OUT up to 64: value memory address
  kReqSamples = 0xB7,        // IN 8: four sample words
  kReqLensRecal = 0xB8,      // IN 1: value 0 or 1
  kReqMotorPosition = 0xB9,  // IN 2
  kReqStartSweep = 0xBA,     // IN 2: value start position
  kReqDetector = 0xBB,       // IN 1
  kReqGainMode = 0xBC,       // IN 1: value gain code x 16
  kReqI2CRegister = 0xBD,    // IN 1 read / OUT 1 write (index: the byte to write)
};

// Converter channel addresses (request 0xB5).
constexpr uint16_t kConverterAzimuth = 0xA022;     // channel 0
constexpr uint16_t kConverterDoubletPot = 0xA02B;  // channel 1
constexpr uint16_t kConverterPower = 0xA02D;       // channel 2

// Converter set-up registers.
constexpr uint16_t kRegClipHigh = 0xA020;
constexpr uint16_t kRegClipLow = 0xA021;
constexpr uint16_t kRegDelayPlane0 = 0xA025;
constexpr uint16_t kRegDelayPlane1 = 0xA026;
constexpr uint16_t kRegA02A = 0xA02A;
constexpr uint16_t kRegWidthPlane0 = 0xA028;
constexpr uint16_t kRegWidthPlane1 = 0xA029;

// Isochronous stream parameters.
constexpr uint32_t kIsoPipe = vqusb::kIsoPipe;
constexpr uint32_t kIsoPacketSize = vqusb::kIsoPacketSize;
constexpr uint32_t kIsoPacketCount = vqusb::kIsoPacketCount;
constexpr uint32_t kIsoFramesPerBuffer = vqusb::kIsoFramesPerBuffer;
constexpr uint32_t kIsoBufferCount = vqusb::kIsoBufferCount;
constexpr uint32_t kIsoDescriptorSize = vqusb::kIsoDescriptorSize;
constexpr uint32_t kIsoBufferSize = (kIsoPacketSize + kIsoDescriptorSize) * kIsoPacketCount;  // 13,680
constexpr int kProfileBlocks = 10;       // blocks of a complete profile
constexpr size_t kChannelSamples = 500;  // samples per channel buffer

// Expected device identity.
constexpr uint16_t kVendorId = vqusb::kHeadVendorId;
constexpr uint16_t kProductId = vqusb::kHeadProductId;

// The driver device's name.
constexpr const char* kDriverDeviceName = "\\\\.\\Ezusb-0";

// One open of the driver device; closed by the destructor.
class UsbSession {
 public:
  UsbSession();
  ~UsbSession();
  UsbSession(const UsbSession&) = delete;
  UsbSession& operator=(const UsbSession&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

  // Vendor request device to host: length bytes into data.
  bool VendorIn(uint8_t request, uint16_t value, uint16_t index, void* data, uint16_t length);
  // Vendor request host to device: length bytes from data (they travel in the output buffer).
  bool VendorOut(uint8_t request, uint16_t value, uint16_t index, const void* data, uint16_t length);
  bool GetDeviceDescriptor(uint8_t descriptor[18]);
  bool ResetPipe(uint32_t pipe);
  bool StartIsoStream();
  bool StopIsoStream();
  bool ReadIsoBuffer(void* buffer, uint32_t length, DWORD* returned);

 private:
  HANDLE handle_;
};

class Transport {
 public:
  // True only when the descriptor reads and names vendor 0x0547, product 0x1002.
  bool DeviceCheck();

  // Converter registers: 1 or 0.
  int WriteRegisterByte(uint16_t address, uint8_t value);
  int WriteRegisterWord(uint16_t address, uint16_t value);

  // Converter channel 0 (azimuth), 1 (doublet pot) or 2 (power): 1 with the 12-bit counts,
  // 0 read failed (also for any other channel), 22 device not opened. On any answer but 1
  // *counts is 0.
  int ReadConverter(int channel, uint16_t* counts);

  // I2C access: select the device (0xA4), then read or write the register (0xBD).
  // 1 or 0; the register step is not sent after a failed select. A failed read leaves *value.
  int I2CRead(uint8_t device, uint8_t reg, uint8_t* value);
  int I2CWrite(uint8_t device, uint8_t reg, uint8_t value);

  // Positions read: 1 with the eight words, 0 read failed, 22 device not opened.
  // words is written only on 1.
  int ReadPositions(uint16_t words[8]);

  // Scan motor move to target (index 1): 1 with *reached the position answered;
  // 0 with *reached := target.
  int MoveMotor(uint16_t target, uint16_t* reached);
  // Motor position: 1 with *position; 0 leaves *position.
  int ReadMotorPosition(uint16_t* position);
  // Start of the scan sweep: 1 with *answered the position answered; 0 leaves it.
  int StartSweep(uint16_t position, uint16_t* answered);
  // Scan sample read: 1 with word 1 to *first, word 0 to *second, word 2 to *third and
  // word 3 to *fourth; 0 (read failed) or 22 (device not opened) leaves all four.
  int ReadSamples(uint16_t* first, uint16_t* second, uint16_t* third, uint16_t* fourth);
  // Lens recalibration with value 0 or 1: 1 with the byte; 0 leaves *answer.
  int LensRecalibration(uint16_t value, uint8_t* answer);
  // Detector byte: 1 with the byte; 0 leaves *value.
  int ReadDetectorByte(uint8_t* value);
  // Gain mode (request value code x 16): 1 or 0.
  int WriteGainMode(uint8_t code);
  // Acquisition control with value 1, 2 or 3: the status byte, 0 also on failure.
  uint8_t AcquisitionControl(uint16_t value);

  // Isochronous profile stream: 1 when the driver accepted it, else 0.
  int StartProfileStream();
  int StopProfileStream();
  // Reads one isochronous buffer into the two channel buffers (500 samples each, cleared
  // first): the number of distinct profile blocks taken (10 = complete), 22 device not
  // opened, 0 failure (buffer, read or busy poll).
  int ReadProfileBlocks(uint8_t channelA[kChannelSamples], uint8_t channelB[kChannelSamples]);

  // Upper bound of the busy polls (0xB3 with value 2) after an isochronous read.
  uint32_t busyPollLimit = 1000;
  // Test hook: answers true to make the allocation of the isochronous buffer fail.
  std::function<bool()> failBufferAllocation;
};

}  // namespace hwl
