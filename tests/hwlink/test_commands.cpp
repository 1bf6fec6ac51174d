// The command entry: unknown commands, positions, converter and motor commands, their
// messages, and the open/close balance of every command under injected failures.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"
#include "tests/hwlink/support_fakehead.h"

namespace hwltest {
namespace {

using hwl::VQPositions;
using vqusb::CallMatch;

// Adds an initialisation that empties the log afterwards, so that later request comparisons cover
// the tested commands alone.
class CommandTest : public LibTest {
 protected:
  void InitAndRead() {
    int32_t status = 0;
    // The return value is 0 even on success; the status word tells the outcome. A failed ASSERT
    // leaves just this helper, and the calling test continues.
    ASSERT_EQ(Run(vqxINIT_HARDWARE, &status), 0);
    ASSERT_EQ(status, 1);
    usb().ClearLog();
  }
};

TEST_F(CommandTest, CommandsOutsideTheTableTouchNothing) {
  // The values 0 and 35 lie directly beside the command range 1 to 34, and 0xFFFF is the largest
  // 16-bit command. The filled record and message reveal a write to their first byte.
  for (uint16_t command : {0, 35, 36, 1000, 0xFFFF}) {
    uint8_t record[16];
    std::memset(record, 0x5C, sizeof record);
    std::memset(msg, '#', sizeof msg);
    EXPECT_EQ(Run(command, record), 0) << command;
    EXPECT_EQ(record[0], 0x5C);
    EXPECT_EQ(msg[0], '#');
    EXPECT_EQ(cnvHandler(command, msg, record, 0, 1), 0) << command;
    EXPECT_EQ(record[0], 0x5C);
    EXPECT_EQ(msg[0], '#');
  }
  // The unfiltered log includes opens, so an empty one proves that the device was not even opened.
  EXPECT_TRUE(Lines().empty());
}

TEST_F(CommandTest, DllVersionIsExactlyFiveBytes) {
  char version[8];
  std::memset(version, 'x', sizeof version);
  EXPECT_EQ(Run(vqxGET_DLL_VERSION, version), 0);
  // The text and its terminator take five bytes, so the last three bytes must still hold the x
  // fill. A copy of a rounded-up size would fail here.
  EXPECT_EQ(std::memcmp(version, "3.03\0xxx", 8), 0);
  EXPECT_STREQ(msg, "Copied DLL Version.");
  EXPECT_TRUE(Lines().empty());
}

TEST_F(CommandTest, ProcessInstanceCanBeReplaced) {
  hwl::HwLink::ResetInstance();
  hwl::HwLink& first = hwl::HwLink::Instance();
  // Marks the first object: a new one starts with wavelength 0.0, so reading 1.5 after the reset
  // would mean the old state survived.
  first.wavelength = 1.5;
  hwl::HwLink::ResetInstance();
  EXPECT_EQ(hwl::HwLink::Instance().wavelength, 0.0);
  char version[5];
  EXPECT_EQ(cnvHandler(vqxGET_DLL_VERSION, msg, version, 0, 1), 0);
  EXPECT_STREQ(version, "3.03");
}

TEST_F(CommandTest, PositionsCommandsShareOneImage) {
  InitAndRead();  // head offsets 15000, 15010, 15020, 15030 for floats 5, 4, 6, 7
  // One answer carries eight words. Words 4 to 7 feed floats 4 to 7 less the head offsets, for
  // example 16000 - 15010 = 990 in float 4. Floats 4 and 5 take the first two offsets in swapped
  // order.
  head().positionWords = {1000, 2000, 3000, 4000, 16000, 17000, 18000, 19000};
  VQPositions p;
  EXPECT_EQ(Run(vqxGET_POSITIONS, p.data()), 1);
  EXPECT_STREQ(msg, "Test vqxGET_POSITIONS.");
  EXPECT_EQ(p.Value(4), 16000.0f - 15010);
  EXPECT_EQ(p.Value(5), 17000.0f - 15000);
  EXPECT_EQ(p.Value(6), 18000.0f - 15020);
  EXPECT_EQ(p.Value(7), 19000.0f - 15030);
  EXPECT_EQ(p.Value(0), 0.0f) << "floats 0..3 keep the last scaled values";

  // All eight words change, but the scaled command may refresh floats 0 to 3 alone: 100 counts
  // give 100 × 0.000354 = 0.0354. Floats 4 to 7 must still show the earlier answer.
  head().positionWords = {100, 200, 300, 400, 1, 2, 3, 4};
  EXPECT_EQ(Run(vqxGET_POSITIONS_SCALED, p.data()), 1);
  EXPECT_STREQ(msg, "Test vqxGET_POSITIONS.");
  EXPECT_EQ(p.Value(0), static_cast<float>(100 * 0.000354));
  EXPECT_EQ(p.Value(3), static_cast<float>(400 * 0.000354));
  EXPECT_EQ(p.Value(4), 16000.0f - 15010) << "floats 4..7 keep command 9's values";

  EXPECT_EQ(Run(vqxGET_POSITIONS_COUNTS, p.data()), 1);
  EXPECT_STREQ(msg, "Test vqxGET_POSITIONS_COUNTS.");
  // The counts command stores the raw words without subtracting the head offsets, so word 1 reads
  // as 1.0 and not as 1 - 15010.
  EXPECT_EQ(p.Value(4), 1.0f);
  EXPECT_EQ(p.Value(7), 4.0f);
  EXPECT_EQ(p.Value(1), static_cast<float>(200 * 0.000354));
  // Each of the three commands reads all eight words (16 bytes) once, whichever floats it
  // refreshes.
  EXPECT_EQ(Requests(), std::vector<std::string>(3, "IN B4 v=0000 i=0000 len=16"));
}

TEST_F(CommandTest, LostLineAndFailedReadLeaveRecordAndReadings) {
  InitAndRead();
  head().positionWords = {1, 2, 3, 4, 15005, 15006, 15007, 15008};
  VQPositions p;
  ASSERT_EQ(Run(vqxGET_POSITIONS, p.data()), 1);
  const VQPositions before = p;
  float words[8];
  std::memcpy(words, lib.positionWords, sizeof words);

  // The head now holds values unlike the stored ones, so an update that slipped through a failed
  // command would show in the comparisons.
  head().positionWords = {9, 9, 9, 9, 9, 9, 9, 9};
  usb().FailNth(CallMatch::Request(0xB4), 1);
  for (uint16_t command : {vqxGET_POSITIONS, vqxGET_POSITIONS_SCALED, vqxGET_POSITIONS_COUNTS}) {
    usb().FailNth(CallMatch::Request(0xB4), 1);
    // A request that fails on a present device answers 24, while a vanished device answers 22
    // below. In both cases the 32 bytes of the caller's record stay as they were.
    EXPECT_EQ(Run(command, p.data()), 24) << command;
    EXPECT_EQ(std::memcmp(p.bytes, before.bytes, 32), 0);
  }
  usb().Vanish();
  for (uint16_t command : {vqxGET_POSITIONS, vqxGET_POSITIONS_SCALED, vqxGET_POSITIONS_COUNTS}) {
    EXPECT_EQ(Run(command, p.data()), 22) << command;
    EXPECT_EQ(std::memcmp(p.bytes, before.bytes, 32), 0);
  }
  // The library's own readings are checked as well as the record, since a later positions command
  // would hand out a half-updated image.
  EXPECT_EQ(std::memcmp(words, lib.positionWords, sizeof words), 0);
}

TEST_F(CommandTest, WidthAdjustScalesThePositions) {
  InitAndRead();
  hwl::VQStateRecord s;
  Run(vqxGET_STATE, s.data());
  // The state is read, changed in one field and written back whole, so the other fields keep their
  // values.
  s.Set<double>(hwl::VQStateRecord::kWidthAdjust, 1.0055);
  Run(vqxSET_STATE, s.data());
  head().positionWords = {1000, 0, 0, 0, 0, 0, 0, 0};
  VQPositions p;
  ASSERT_EQ(Run(vqxGET_POSITIONS_SCALED, p.data()), 1);
  // The factor is formed in double before the count multiplies it: 1000 × (0.000354 × 1.0055) is
  // about 0.35595. The comparison is exact, so another order of rounding could break it.
  EXPECT_EQ(p.Value(0), static_cast<float>(1000.0f * (0.000354 * 1.0055)));
}

TEST_F(CommandTest, ConverterCommands) {
  // Power comes from channel 2, wavelength from channel 1 and azimuth from channel 0. The low
  // twelve bits count, so 0xA123 reads as 0x123.
  head().converter = {0xA123, 0x0456, 0x0FFF};
  float value = -1;
  EXPECT_EQ(Run(vqxGET_POWER, &value), 1);
  EXPECT_EQ(value, 4095.0f);
  EXPECT_STREQ(msg, "Test vqxGET_POWER.");
  EXPECT_EQ(Run(vqxGET_WAVELENGTH_COUNTS, &value), 1);
  EXPECT_EQ(value, 0x456);
  EXPECT_STREQ(msg, "Test vqxGET_WAVELENGTH_COUNTS.");
  // This command answers 0 on success too, unlike the two before it, so a caller cannot tell a
  // failed read from its return value.
  EXPECT_EQ(Run(vqxGET_AZIMUTH_COUNTS, &value), 0);
  EXPECT_EQ(value, 0x123);
  EXPECT_STREQ(msg, "Test vqxGET_AZIMUTH_COUNTS.");

  value = -1;
  usb().FailAll(CallMatch::Request(0xB5));
  EXPECT_EQ(Run(vqxGET_POWER, &value), 0);
  EXPECT_EQ(Run(vqxGET_WAVELENGTH_COUNTS, &value), 0);
  EXPECT_EQ(Run(vqxGET_AZIMUTH_COUNTS, &value), 0);
  EXPECT_EQ(value, -1) << "a failed read writes no record";
  usb().Vanish();
  EXPECT_EQ(Run(vqxGET_POWER, &value), 0);
  EXPECT_EQ(value, -1);
}

TEST_F(CommandTest, I2CCommandsTakeDeviceAndRegisterFromTheArguments) {
  uint8_t byte = 0x3C;
  // The fourth argument selects the device and the fifth the register, of which the low byte is
  // used: 0x105 is sent as register 05. The written byte travels in the index field of the
  // request.
  EXPECT_EQ(Run(vqxSET_I2C_DEVICE, &byte, 0x21, 0x105), 1);
  EXPECT_STREQ(msg, "Test vqxSET_I2C_DEVICE.");
  // Cleared so that the 0x3C expected below has to come from the head and not from the earlier
  // write.
  byte = 0;
  EXPECT_EQ(Run(vqxGET_I2C_DEVICE, &byte, 0x21, 0x05), 1);
  EXPECT_STREQ(msg, "Test vqxGET_I2C_DEVICE.");
  EXPECT_EQ(byte, 0x3C);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"IN A4 v=0021 i=0000 len=1", "OUT BD v=0005 i=003C len=1",
                                                  "IN A4 v=0021 i=0000 len=1", "IN BD v=0005 i=0000 len=1"}));
  // The device selection (0xA4) still succeeds; the failing register transfer alone must make the
  // command answer 0 and leave the byte alone.
  usb().FailAll(CallMatch::Request(0xBD));
  byte = 7;
  EXPECT_EQ(Run(vqxGET_I2C_DEVICE, &byte, 0x21, 0x05), 0);
  EXPECT_EQ(byte, 7);
}

TEST_F(CommandTest, MoveMotorKeepsThePositionItReachedOrItsTarget) {
  InitAndRead();
  int32_t position = 1500;
  EXPECT_EQ(Run(vqx_bMoveMotor, &position), 1);
  EXPECT_STREQ(msg, "Test vqx_bMoveMotor.");
  EXPECT_EQ(position, 1500);
  // The target travels in the value field, 1500 being 0x05DC, and the two-byte answer is the
  // position reached.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"IN B2 v=05DC i=0001 len=2"}));
  hwl::VQStateRecord s;
  Run(vqxGET_STATE, s.data());
  EXPECT_EQ(s.Get<int32_t>(hwl::VQStateRecord::kMotorPosition), 1500);

  // Without a device the move answers 0, yet the state takes over the target. Code that reads the
  // stored position must not treat it as proof that the motor moved.
  usb().Vanish();
  position = 700;
  EXPECT_EQ(Run(vqx_bMoveMotor, &position), 0);
  EXPECT_EQ(position, 700);
  Run(vqxGET_STATE, s.data());
  EXPECT_EQ(s.Get<int32_t>(hwl::VQStateRecord::kMotorPosition), 700) << "the target is taken as current";
}

TEST_F(CommandTest, LensRecalibrationAndPinholeSwitch) {
  head().recalAnswer = 0x42;
  uint8_t byte = 0;
  EXPECT_EQ(Run(vqx_bLensRecal, &byte), 1);
  EXPECT_EQ(byte, 0x42);
  EXPECT_STREQ(msg, "Test vqx_bLensRecal.");
  EXPECT_EQ(Requests(), (std::vector<std::string>{"IN B8 v=0000 i=0000 len=1"}));
  usb().FailAll(CallMatch::Request(0xB8));
  byte = 9;
  EXPECT_EQ(Run(vqx_bLensRecal, &byte), 0);
  EXPECT_EQ(byte, 9);

  // Drops the recalibration requests so that the empty log below speaks for the pinhole command,
  // which accepts a null record and does not open the device.
  usb().ClearLog();
  EXPECT_EQ(Run(vqxPINHOLE_SWITCH, nullptr), 1);
  EXPECT_STREQ(msg, "Test vqxPINHOLE_SWITCH.");
  EXPECT_TRUE(Lines().empty());
}

TEST(DetectorPower, ComparesWithOneRetry) {
  // The record byte is both input and output: it brings the expected value and returns 1 for
  // equal, 0 for different or a failed retry, and 0xFF when the first read fails. With answers 4,
  // 5 and expected 5, the first read differs, the second matches, and the result is 1.
  struct Case {
    const char* name;
    std::vector<uint8_t> answers;
    int failFrom;  // 0: none; n: the n-th 0xBB read and later fail
    uint8_t expected;
    uint8_t out;
    size_t reads;
  } cases[] = {
      {"equal", {5}, 0, 5, 1, 1},
      {"equal at the retry", {4, 5}, 0, 5, 1, 2},
      {"different twice", {4, 4}, 0, 5, 0, 2},
      {"retry fails", {4}, 2, 5, 0, 2},
      {"first read fails", {5}, 1, 5, 0xFF, 1},
  };
  for (const Case& c : cases) {
    FakeHeadScope scope;
    scope.head->detectorBytes = c.answers;
    // A failure from read 1 on ends the command without a retry; from read 2 on it hits the retry
    // that the first mismatch caused.
    if (c.failFrom) scope.usb->FailFrom(CallMatch::Request(0xBB), c.failFrom);
    hwl::HwLink lib;
    char msg[256];
    uint8_t byte = c.expected;
    EXPECT_EQ(lib.Dispatch(vqx_bDetector_Power, msg, &byte, 0, 1), 0) << c.name;
    EXPECT_EQ(byte, c.out) << c.name;
    EXPECT_STREQ(msg, "Test vqx_bDetector_Power.");
    // Each read opens and closes the device itself, so the number of opens equals the number of
    // reads, failed ones included.
    EXPECT_EQ(scope.usb->Opens(), static_cast<int>(c.reads)) << c.name;
    EXPECT_EQ(scope.usb->Closes(), static_cast<int>(c.reads)) << c.name;
  }
}

TEST_F(CommandTest, ReadDetectorGoldenTrace) {
  InitAndRead();
  hwl::VQDetectorImage image;
  ASSERT_EQ(Run(vqxREAD_DETECTOR, image.data()), 1);
  std::vector<std::string> expected = {"open"};
  // The first 8 × 64 = 512 bytes of head memory are read in blocks of 64, the value field holding
  // the byte address.
  for (int i = 0; i < 8; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "vendor IN B6 v=%04X i=0000 len=64", i * 64);
    expected.push_back(line);
  }
  // The lens at page 2 starts at 2 × 256 = 0x200 and takes 3 × 64 + 61 = 253 bytes; the detector
  // at page 5 starts at 0x500 and takes 64 + 60 = 124.
  for (const char* line : {"vendor IN B6 v=0200 i=0000 len=64", "vendor IN B6 v=0240 i=0000 len=64",
                           "vendor IN B6 v=0280 i=0000 len=64", "vendor IN B6 v=02C0 i=0000 len=61",
                           "vendor IN B6 v=0500 i=0000 len=64", "vendor IN B6 v=0540 i=0000 len=60", "close"})
    expected.push_back(line);
  // Comparing the log with its opens and closes also pins that the whole read runs within a single
  // open.
  EXPECT_EQ(Lines(), expected);
}

// Every command, on a fresh library and after an initialisation, on the scripted and on the
// simulated head, with each of a set of injected failures: the driver device is closed as
// often as it was opened.
TEST(CommandBalance, EveryCommandClosesWhatItOpens) {
  const std::vector<std::pair<const char*, std::function<void(vqusb::RecordingDriver&)>>> faults = {
      {"none", [](vqusb::RecordingDriver&) {}},
      {"first request fails", [](vqusb::RecordingDriver& d) { d.FailNth(CallMatch::AnyIoctl(), 1); }},
      {"second request fails", [](vqusb::RecordingDriver& d) { d.FailNth(CallMatch::AnyIoctl(), 2); }},
      {"fifth request fails", [](vqusb::RecordingDriver& d) { d.FailNth(CallMatch::AnyIoctl(), 5); }},
      {"every request fails", [](vqusb::RecordingDriver& d) { d.FailAll(CallMatch::AnyIoctl()); }},
      {"memory fails mid-record", [](vqusb::RecordingDriver& d) { d.FailNth(CallMatch::Request(0xB6), 3); }},
      {"device vanishes after two opens",
       [](vqusb::RecordingDriver& d) { d.FailFrom(CallMatch::Opens(), 3); }},
      {"no device", [](vqusb::RecordingDriver& d) { d.Vanish(); }},
  };
  // Two heads, two library states, 34 commands and eight faults give 1088 runs, each with its own
  // driver, library object and buffers, so no fault carries over.
  for (bool simulated : {false, true}) {
    for (bool initialised : {false, true}) {
      for (uint16_t command = 1; command <= 34; ++command) {
        for (const auto& fault : faults) {
          FakeHeadScope scope;
          WriteGoodHeadMemory(scope.head->memory);
          scope.head->accessoryPlugged = command >= vqxREAD_DONGLE;
          if (simulated) {
            headsim::Scenario scenario = headsim::PresetRoundBeam();
            scenario.accessory = headsim::AccessoryKind::Lens;
            scenario.accessory_plugged = command >= vqxREAD_DONGLE;
            // The new recorder replaces the one in the scope, because the faults and the final
            // counts go through scope.usb. It must also be installed as the process driver, or the
            // library would keep talking to the scripted head.
            scope.usb =
                std::make_shared<vqusb::RecordingDriver>(std::make_shared<headsim::SimDriver>(scenario));
            vqusb::SetDriver(scope.usb);
          }
          hwl::HwLink lib;
          char msg[256] = {};
          std::vector<uint8_t> record(8364, 0);
          if (initialised) {
            lib.Dispatch(vqxINIT_HARDWARE, msg, record.data(), 0, 1);
            lib.Dispatch(vqxGET_PROFILE_DATA, msg, record.data(), 0, 1);
            // These flags are set after the two commands above have used the same buffer; set
            // earlier, they could be overwritten by the returned records.
            hwl::StoreAt<int16_t>(record.data(), 0, 1);
            hwl::StoreAt<int16_t>(record.data(), hwl::VQDetectorImage::kDetector, 1);
            hwl::StoreAt<int16_t>(record.data(), hwl::VQEntireDetectorImage::DetectorSlot(3), 1);
            hwl::StoreAt<uint32_t>(record.data(), hwl::VQEntireDetectorImage::Present(0), 1);
            msg[0] = command >= vqxWRITE_DETECTOR_SLOT ? 5 : 0;
          }
          // The fault is armed after the initialisation, so that the setup runs undisturbed and
          // the failure falls on the command under test.
          fault.second(*scope.usb);
          lib.Dispatch(command, msg, record.data(), 1, 1);
          // Return values are ignored on purpose, since many runs are meant to fail; the balance
          // must hold on every path out of a command.
          EXPECT_EQ(scope.usb->Opens(), scope.usb->Closes())
              << "command " << command << ", " << fault.first << (initialised ? ", initialised" : "")
              << (simulated ? ", simulated head" : ", scripted head");
        }
      }
    }
  }
}

}  // namespace
}  // namespace hwltest
