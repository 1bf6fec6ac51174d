// A small scripted scan head for the library's tests: answers every request of the
// driver's interface from plain fields. Tests put the recording wrapper in front of it to
// see the requests, count opens and closes and inject failures.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/usb/ezusb.h"
#include "platform/usb/recording.h"

namespace hwltest {

// One packet of an isochronous buffer.
struct IsoPacket {
  uint8_t id = 0;
  uint32_t length = 102;         // descriptor length
  uint8_t fill = 0;              // sample value when samples is empty
  std::vector<uint8_t> samples;  // 100 samples
};

class FakeHead : public vqusb::Driver {
 public:
  FakeHead();

  bool Open() override;
  void Close() override;
  bool Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) override;

  // ---- What the head answers ----
  uint16_t vendorId = 0x0547, productId = 0x1002;
  std::array<uint8_t, 2048> memory{};  // head memory
  bool accessoryPlugged = false;       // 0xB6 then reaches the accessory memory
  std::array<uint8_t, 256> accessory{};
  std::array<uint16_t, 3> converter{};  // raw answer words of channels 0, 1, 2
  std::array<uint16_t, 8> positionWords{};
  std::array<uint16_t, 4> sampleWords{};
  std::vector<uint8_t> detectorBytes{1};  // answers of 0xBB in turn (the last repeats)
  uint8_t recalAnswer = 0;
  uint16_t motor = 0;
  std::array<uint8_t, 256> i2cRegisters{};
  // Isochronous stream: the packets of every read (a complete frame-aligned profile by default).
  std::vector<IsoPacket> isoPackets;
  int32_t isoReturnedOverride = -1;  // >= 0: a short transfer of this many bytes
  bool streaming = false;
  int busyPolls = 0;  // 0xB3(2) answers busy this many times per read (-1: forever)

  // A complete profile: channel A sample s = a(s), channel B sample s = b(s), twelve packets
  // per frame with ids 0..11, ten frames.
  static std::vector<IsoPacket> Profile(const std::function<uint8_t(int)>& a,
                                        const std::function<uint8_t(int)>& b);

 private:
  bool VendorRequest(const uint8_t* block, uint8_t* data, DWORD length);
  size_t detectorReads_ = 0;
  int busyLeft_ = 0;
};

// Installs a fresh FakeHead behind a recording wrapper as the process driver for one
// test, and the previous driver again afterwards.
struct FakeHeadScope {
  std::shared_ptr<FakeHead> head;
  std::shared_ptr<vqusb::RecordingDriver> usb;
  FakeHeadScope();
  ~FakeHeadScope();
};

// Fills head memory with a consistent head, lens and detector (singlet lens "1S100" at
// page 2, silicon detector at page 5, lens slot 0 and detector slot 3 pointing there).
void WriteGoodHeadMemory(std::array<uint8_t, 2048>& memory);

}  // namespace hwltest

#include <gtest/gtest.h>

#include <cstring>

#include "hwlink/Library.h"

namespace hwltest {

// A fresh library object on a scripted head with good head memory. Every test ends with
// as many closes of the driver device as opens.
class LibTest : public ::testing::Test {
 protected:
  LibTest() {
    WriteGoodHeadMemory(scope.head->memory);
    std::memset(msg, '#', sizeof msg);
  }
  void TearDown() override { EXPECT_EQ(scope.usb->Opens(), scope.usb->Closes()) << scope.usb->Log(false); }

  uint16_t Run(uint16_t command, void* record, int32_t arg4 = 0, int32_t arg5 = 1) {
    return lib.Dispatch(command, msg, record, arg4, arg5);
  }
  FakeHead& head() { return *scope.head; }
  vqusb::RecordingDriver& usb() { return *scope.usb; }
  std::vector<std::string> Lines() const { return scope.usb->Lines(false); }
  // The vendor requests of the log, without opens and closes ("IN B6 v=0000 i=0000 len=64").
  std::vector<std::string> Requests() const;

  FakeHeadScope scope;
  hwl::HwLink lib;
  char msg[256];
};

}  // namespace hwltest
