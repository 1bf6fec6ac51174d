// Hardware initialisation (command 1), the state record read (6) and applied (17).
#include <gtest/gtest.h>

#include <functional>

#include "hwlink/hwlink.h"
#include "tests/hwlink/support_fakehead.h"

namespace hwltest {
namespace {

using hwl::VQStateRecord;
using vqusb::CallMatch;
using S = hwl::VQStateRecord;

// Sends commands through LibTest's Run; the helpers record a bad return code as a failure but
// still hand back what they got.
class StateTest : public LibTest {
 protected:
  int32_t Init() {
    // A value that no status expected here equals, so a command that leaves the status alone fails
    // the caller's comparison.
    int32_t status = 12345;
    EXPECT_EQ(Run(vqxINIT_HARDWARE, &status), 0);
    return status;
  }
  VQStateRecord GetState() {
    VQStateRecord s;
    // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and so compiles
    // only in a function returning void.
    EXPECT_EQ(Run(vqxGET_STATE, s.data()), 0);
    return s;
  }
};

TEST(InitHardware, StatusAndMessage) {
  struct Case {
    const char* name;
    // Runs after the good head memory is in place and before the link exists, so it can spoil one
    // thing of an otherwise working head.
    std::function<void(FakeHeadScope&)> setUp;
    int32_t status;
    // Checked as well as the status because neither gives the other: 0 and -2 share one text. It
    // is matched to the letter.
    const char* text;
  } cases[] = {
      {"ready", [](FakeHeadScope&) {}, 1, "Initializd_hardware."},
      {"detector read fails", [](FakeHeadScope& s) { s.usb->FailAll(CallMatch::Request(0xBB)); }, -1,
       "Seems like no detector connected."},
      {"detector answers 0 twice",
       [](FakeHeadScope& s) {
         s.head->detectorBytes = {0, 0};
       },
       0, "Failed to Initialize_hardware."},
      {"detector ready at the second read",
       [](FakeHeadScope& s) {
         // One zero is forgiven, two are not, and a ready answer need not be 1.
         s.head->detectorBytes = {0, 3};
       },
       1, "Initializd_hardware."},
      {"lens home answers 0xFF", [](FakeHeadScope& s) { s.head->recalAnswer = 0xFF; }, -1,
       "Seems like no detector connected."},
      {"lens home fails", [](FakeHeadScope& s) { s.usb->FailAll(CallMatch::Request(0xB8)); }, 0,
       "Failed to Initialize_hardware."},
      {"head memory read fails", [](FakeHeadScope& s) { s.usb->FailNth(CallMatch::Request(0xB6), 9); }, 0,
       "Failed to Initialize_hardware."},
      {"wrong product", [](FakeHeadScope& s) { s.head->productId = 0x1003; }, -2,
       "Failed to Initialize_hardware."},
      {"no device", [](FakeHeadScope& s) { s.usb->Vanish(); }, -2, "Failed to Initialize_hardware."},
  };
  for (const Case& c : cases) {
    FakeHeadScope scope;
    WriteGoodHeadMemory(scope.head->memory);
    c.setUp(scope);
    hwl::HwLink lib;
    char msg[256];
    int32_t status = 12345;
    // Dispatch returns 0 even when the hardware fails; the outcome is in status and msg alone.
    EXPECT_EQ(lib.Dispatch(vqxINIT_HARDWARE, msg, &status, 0, 1), 0) << c.name;
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_STREQ(msg, c.text) << c.name;
    // Holds on the failing paths too: a handle left open after an early exit would make the counts
    // differ.
    EXPECT_EQ(scope.usb->Opens(), scope.usb->Closes()) << c.name;
  }
}

TEST_F(StateTest, FailedDeviceCheckDoesNothingElse) {
  head().productId = 0x1003;
  EXPECT_EQ(Init(), -2);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"descriptor len=18 -> 18"}));
  EXPECT_FALSE(lib.initialised);
}

TEST_F(StateTest, InitialisationRequestSequence) {
  ASSERT_EQ(Init(), 1);
  // The register values are the defaults that StateAfterInitialisation reads back in decimal: 00AD
  // is 173, 0052 is 82, 0BB8 is 3000, 00C4 is 196 and 0014 is 20. The motor target 00C8 is 200.
  std::vector<std::string> expected = {
      "descriptor len=18 -> 18",    "IN BB v=0000 i=0000 len=1",  "OUT A3 v=A020 i=00AD len=1",
      "OUT A3 v=A021 i=0052 len=1", "OUT B1 v=A025 i=0BB8 len=2", "OUT B1 v=A026 i=0BB8 len=2",
      "OUT A3 v=A02A i=00C4 len=1", "OUT A3 v=A028 i=0014 len=1", "OUT A3 v=A029 i=0014 len=1",
      "IN BC v=0000 i=0000 len=1",  "IN B8 v=0001 i=0000 len=1",  "IN B9 v=0000 i=0000 len=2",
      "IN B2 v=00C8 i=0001 len=2",  "IN B9 v=0000 i=0000 len=2"};
  for (int i = 0; i < 8; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "IN B6 v=%04X i=0000 len=64", i * 64);
    expected.push_back(line);
  }
  // After the first 512 bytes come 253 from 0x0200 (3 * 64 + 61) and 124 from 0x0500 (64 + 60);
  // the stretch between them is skipped.
  for (const char* line :
       {"IN B6 v=0200 i=0000 len=64", "IN B6 v=0240 i=0000 len=64", "IN B6 v=0280 i=0000 len=64",
        "IN B6 v=02C0 i=0000 len=61", "IN B6 v=0500 i=0000 len=64", "IN B6 v=0540 i=0000 len=60"})
    expected.push_back(line);
  EXPECT_EQ(Requests(), expected);
  // Every transfer is an open of its own but the head memory read, which is one.
  EXPECT_EQ(usb().Opens(), 15);
}

TEST_F(StateTest, StateAfterInitialisation) {
  ASSERT_EQ(Init(), 1);
  usb().ClearLog();
  const VQStateRecord s = GetState();
  // Only the azimuth is fetched from the head; the rest of the record comes from what the link
  // already holds.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"IN B5 v=A022 i=0000 len=2"}));
  EXPECT_STREQ(msg, "Testing vqxGET_STATE.");
  EXPECT_DOUBLE_EQ(s.Get<double>(S::kWavelength), 632.8);
  EXPECT_EQ(s.Get<int32_t>(S::kMotorPosition), 200);
  EXPECT_EQ(s.Get<int32_t>(S::kConstant), 1);
  EXPECT_EQ(s.Get<float>(S::kClipLow), 16.0f);
  EXPECT_EQ(s.Get<float>(S::kClipHigh), 84.0f);
  EXPECT_EQ(s.Get<double>(S::kWidthAdjust), 1.0);
  EXPECT_EQ(s.bytes[S::kRegA020], 173);
  EXPECT_EQ(s.bytes[S::kRegA021], 82);
  EXPECT_EQ(s.Get<int32_t>(S::kRegA025), 3000);
  EXPECT_EQ(s.Get<int32_t>(S::kRegA026), 3000);
  EXPECT_EQ(s.bytes[S::kRegA02A], 196);
  EXPECT_EQ(s.bytes[S::kRegA028], 20);
  EXPECT_EQ(s.bytes[S::kRegA029], 20);
  EXPECT_EQ(s.Get<int32_t>(S::kProfileChannel), 1);
  EXPECT_EQ(s.Get<int32_t>(S::kBackgroundOn), 1);
  EXPECT_EQ(s.Get<int32_t>(S::kTruncWide), 1);
  EXPECT_EQ(s.Get<int32_t>(S::kTruncOn), 1);
  EXPECT_EQ(s.Get<int32_t>(S::kFocusValid), 0);
  // Reference distances: lens 1 + 2 + 3 + head 10; head 20 + lens 4.
  EXPECT_EQ(lib.lensDistanceSum, 16.0);
  EXPECT_EQ(lib.backDistance, 24.0);
  EXPECT_EQ(lib.refitFlag, 1) << "lens type text \"1S...\"";
}

TEST_F(StateTest, StateReadTakesAFreshAzimuth) {
  ASSERT_EQ(Init(), 1);  // calibration c1 = 360 / 4096, all others 0
  head().converter[0] = 1024;
  EXPECT_DOUBLE_EQ(GetState().Get<double>(S::kAzimuth), 90.0);
  head().converter[0] = 2048;
  // The converter already stands at 2048, so 90 (1024 * 360 / 4096) can come only from the read
  // before. The failure hits one request, and the next read gives 180.
  usb().FailNth(CallMatch::Request(0xB5), 1);
  EXPECT_DOUBLE_EQ(GetState().Get<double>(S::kAzimuth), 90.0) << "a failed read keeps the last azimuth";
  EXPECT_DOUBLE_EQ(GetState().Get<double>(S::kAzimuth), 180.0);
}

TEST_F(StateTest, ClipLevelsBecomeTheirRegisterValues) {
  // The expected bytes fit 510 * level + 1, cut to a whole number, of which the low byte is kept:
  // 0.16 gives 82.6, so 82; 0.84 gives 429.4, so 429 - 256 = 173; 0.5 gives 256, so 0. A higher
  // level can therefore mean a smaller register value.
  struct Case {
    float low, high;
    uint8_t lowReg, highReg;
  } cases[] = {{0.16f, 0.84f, 82, 173}, {0.16f, 0.40f, 82, 205}, {0.10f, 0.90f, 52, 204}, {0.0f, 0.5f, 1, 0}};
  ASSERT_EQ(Init(), 1);
  for (const Case& c : cases) {
    VQStateRecord s = GetState();
    s.Set<float>(S::kClipLow, c.low);
    s.Set<float>(S::kClipHigh, c.high);
    usb().ClearLog();
    EXPECT_EQ(Run(vqxSET_STATE, s.data()), 1);
    EXPECT_STREQ(msg, "Test vqxSET_STATE.");
    char a020[64], a021[64];
    std::snprintf(a020, sizeof a020, "OUT A3 v=A020 i=%04X len=1", c.highReg);
    std::snprintf(a021, sizeof a021, "OUT A3 v=A021 i=%04X len=1", c.lowReg);
    EXPECT_EQ(Requests(), (std::vector<std::string>{
                              a020, a021, "OUT B1 v=A025 i=0BB8 len=2", "OUT B1 v=A026 i=0BB8 len=2",
                              "OUT A3 v=A02A i=00C4 len=1", "OUT A3 v=A028 i=0014 len=1",
                              "OUT A3 v=A029 i=0014 len=1", "IN BC v=0000 i=0000 len=1"}))
        << c.low << " " << c.high;
    const VQStateRecord back = GetState();
    EXPECT_EQ(back.bytes[S::kRegA020], c.highReg);
    EXPECT_EQ(back.bytes[S::kRegA021], c.lowReg);
    EXPECT_EQ(back.Get<float>(S::kClipLow), c.low);
  }
}

TEST_F(StateTest, AppliedRecordKeepsWhatItSetsAndIgnoresTheStatusFields) {
  ASSERT_EQ(Init(), 1);
  VQStateRecord s = GetState();
  s.Set<double>(S::kWavelength, 1064.0);
  // The status fields get values other than those the link reports, so one copied from the record
  // would be seen below.
  s.Set<int32_t>(S::kFocusValid, 77);
  s.Set<int32_t>(S::kMotorPosition, 5555);
  s.Set<int32_t>(S::kConstant, 9);
  s.bytes[S::kClipType] = 3;
  s.bytes[S::kReserved] = 0x5A;
  s.Set<double>(S::kWidthAdjust, 2.0);
  s.Set<double>(S::kClipFactor, 1.25);
  s.Set<int32_t>(S::kRegA025, 0x12345);  // written as its low 16 bits
  s.bytes[S::kRegA028] = 40;
  s.bytes[S::kGainCode] = 5;
  s.Set<int32_t>(S::kProfileChannel, 257);
  s.Set<int32_t>(S::kNoiseClip, 1);
  s.Set<int32_t>(S::kDiameterSelect, 1);
  s.Set<int32_t>(S::kFocusStatus, CNV_MAXIMUM_GAMMA_LIMIT);
  usb().ClearLog();
  ASSERT_EQ(Run(vqxSET_STATE, s.data()), 1);
  // The indices rely on the request order checked in the test above: 2 is A025, 5 is A028 and 7 is
  // the closing 0xBC.
  const std::vector<std::string> sent = Requests();
  EXPECT_EQ(sent[2], "OUT B1 v=A025 i=2345 len=2");
  EXPECT_EQ(sent[5], "OUT A3 v=A028 i=0028 len=1");
  // Gain code 5 travels in the upper half of the byte: 5 * 16 = 0x50.
  EXPECT_EQ(sent[7], "IN BC v=0050 i=0000 len=1");

  const VQStateRecord back = GetState();
  EXPECT_EQ(back.Get<double>(S::kWavelength), 1064.0);
  EXPECT_EQ(back.Get<int32_t>(S::kFocusValid), 0);
  EXPECT_EQ(back.Get<int32_t>(S::kMotorPosition), 200);
  EXPECT_EQ(back.Get<int32_t>(S::kConstant), 1);
  EXPECT_EQ(back.bytes[S::kClipType], 3);
  EXPECT_EQ(back.bytes[S::kReserved], 0);
  EXPECT_EQ(back.Get<double>(S::kWidthAdjust), 2.0);
  EXPECT_EQ(back.Get<double>(S::kClipFactor), 1.25);
  EXPECT_EQ(back.bytes[S::kGainCode], 5);
  EXPECT_EQ(back.Get<int32_t>(S::kProfileChannel), 1) << "only the low byte of 257 is kept";
  EXPECT_EQ(back.Get<int32_t>(S::kNoiseClip), 1);
  EXPECT_EQ(back.Get<int32_t>(S::kDiameterSelect), 1);
  EXPECT_EQ(back.Get<int32_t>(S::kFocusStatus), 0);
  EXPECT_DOUBLE_EQ(lib.positionScale, 0.000708);
  EXPECT_EQ(lib.wavelength, 1064.0);
}

TEST_F(StateTest, ProfileChannelByteIsSignExtended) {
  VQStateRecord s;
  // The low byte 0xFF is -1 as a signed byte. The 257 used above leaves 0x01, which reads the same
  // signed or unsigned, so it could not show this.
  s.Set<int32_t>(S::kProfileChannel, 0x1FF);
  Run(vqxSET_STATE, s.data());
  EXPECT_EQ(GetState().Get<int32_t>(S::kProfileChannel), -1);
}

TEST_F(StateTest, SpecialWeightsDecideTheRefit) {
  ASSERT_EQ(Init(), 1);
  ASSERT_EQ(lib.refitFlag, 1);
  VQStateRecord s = GetState();
  s.Set<int32_t>(S::kSpecialWeights, 0);
  Run(vqxSET_STATE, s.data());
  EXPECT_EQ(lib.refitFlag, 0) << "zero special weights clear the refit even for a \"1S\" lens";
  EXPECT_EQ(GetState().Get<int32_t>(S::kSpecialWeights), 0);

  // The 7 comes back as 1: the link keeps whether the field was zero, not its number.
  s.Set<int32_t>(S::kSpecialWeights, 7);
  Run(vqxSET_STATE, s.data());
  EXPECT_EQ(lib.refitFlag, 1);
  EXPECT_EQ(GetState().Get<int32_t>(S::kSpecialWeights), 1);

  // The initialisation keeps the last applied value in offset 68.
  ASSERT_EQ(Init(), 1);
  EXPECT_EQ(GetState().Get<int32_t>(S::kSpecialWeights), 1);
}

TEST_F(StateTest, RefitFlagOfTheLensTypeText) {
  // In these cases the second character decides: S or A gives 1, while D, a digit or no text gives
  // 0. An S in first place does not count.
  struct Case {
    const char* text;
    int32_t refit;
  } cases[] = {{"1S100", 1}, {"2S150", 1}, {" A", 1}, {"2D100", 0}, {"S1", 0}, {"", 0}};
  for (const Case& c : cases) {
    hwl::HwLink local;
    // The lens type text starts at byte 516 of the head memory. Its 31 bytes are zeroed first, or
    // a short text would keep the tail of the longer one before it.
    std::memset(head().memory.data() + 2 * 256 + 4, 0, 31);
    std::memcpy(head().memory.data() + 2 * 256 + 4, c.text, std::strlen(c.text));
    int32_t status = 0;
    local.Dispatch(vqxINIT_HARDWARE, msg, &status, 0, 1);
    ASSERT_EQ(status, 1);
    EXPECT_EQ(local.refitFlag, c.refit) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace hwltest
