// The USB device against a recording stand-in of the library's entry point: the exact
// command sequences, the record fields written and read, and how the library's answers
// become device result codes. The records the device reads come from the library's own
// packing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/VQDeviceLock.h"
#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"
#include "hwlink/FocusResults.h"
#include "hwlink/Library.h"
#include "hwlink/Measure.h"
#include "hwlink/SecondMoment.h"
#include "hwlink/hwlink.h"
#include "platform/win/module.h"
#include "tests/core/support_sim.h"
#include "tests/platform_win/temp_dir.h"
#include "tests/support/fake_library.h"

using hwl::VQFocusData;
using hwl::VQPositions;
using hwl::VQResultsData;
using hwl::VQSecondMomentData;
using hwl::VQStateRecord;
using vqtest::FakeLibrary;
using vqtest::LibCall;

namespace {

using S = VQStateRecord;

// A data set as the owner and a USB device over the stand-in library, attached to it.
class UsbDeviceTest : public ::testing::Test {
 protected:
  // The averaging rings are reset through a static function, so they outlive a single device;
  // without the reset, readings fed by an earlier test would enter the averages here. The device
  // goes to the owner with AttachDevice, and `device` stays a borrowed pointer that dies as soon
  // as another device, or null, is attached.
  void SetUp() override {
    VQUsbDevice::ResetScaledAveraging();
    device = new VQUsbDevice(&owner, &FakeLibrary::Handler);
    owner.AttachDevice(device);
  }

  // Declared before the owner so that it is destroyed after it. A device that goes away with an
  // open profile stream still sends a stop command, and the library has to be there to take it.
  FakeLibrary lib;
  VQSystem owner;
  VQUsbDevice* device = nullptr;
};

using Commands = std::vector<uint16_t>;

// Copies the bytes out instead of casting the pointer, because record offsets need not be aligned
// for T. There is no bounds check, so offset plus the size of T must lie within the recorded
// bytes.
template <typename T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// ---- State setters ----------------------------------------------------------------------

struct Field {
  // A position in the state record and the raw bytes expected there. Keeping bytes lets fields of
  // different types share one list and be laid over a copy of the record.
  size_t offset;
  std::vector<uint8_t> bytes;
};
template <typename T>
Field F(size_t offset, T value) {
  // The number of bytes comes from T alone, which is why the cases spell out F<uint8_t> or
  // F<int32_t> where a plain literal might give another width. A bare 1.25 gives eight bytes, 0.1f
  // gives four.
  Field f{offset, std::vector<uint8_t>(sizeof(T))};
  std::memcpy(f.bytes.data(), &value, sizeof(T));
  return f;
}

// One setter call with the fields it may change. Bytes outside `written` must reach the library
// exactly as they were read.
struct SetterCase {
  const char* name;
  int detectorType;  // of the owner, for the gain
  std::function<int(VQUsbDevice&)> op;
  std::vector<Field> written;
};

// Each setter is a read-modify-write of the whole state record, so the test compares all the bytes
// sent and not just the field in question. A setter that touched a neighbouring field, or wrote a
// field in the wrong width, would fail here.
TEST_F(UsbDeviceTest, StateSettersReadTheStateChangeOnlyTheirFieldsAndWriteItBack) {
  // Several settings are stored in another form than the argument. Width runs backwards, with 1
  // stored as 100 and 100 as 1. So does delay, where 0 becomes 1575 * 32 = 50400 and 1575 becomes
  // 0. The same gain step 4 gives code 8, 5 or 2 depending on the owner's detector type. Selectors
  // with the choices 1 and 2 are stored as flags, and truncation size is split over two fields.
  const std::vector<SetterCase> cases = {
      {"clip levels",
       1,
       [](VQUsbDevice& d) { return d.SetClipLevels(0.1f, 0.9f); },
       {F(S::kClipLow, 0.1f), F(S::kClipHigh, 0.9f)}},
      {"KE conversion",
       1,
       [](VQUsbDevice& d) { return d.SetKEConversion(3, 1.25); },
       {F<uint8_t>(S::kClipType, 3), F(S::kClipFactor, 1.25)}},
      {"width adjust",
       1,
       [](VQUsbDevice& d) { return d.SetWidthAdjustFactor(1.5); },
       {F(S::kWidthAdjust, 1.5)}},
      {"special weights",
       1,
       [](VQUsbDevice& d) { return d.SetSpecialWeights(1); },
       {F<int32_t>(S::kSpecialWeights, 1)}},
      {"width reference", 1, [](VQUsbDevice& d) { return d.SetWidth(1, 0); }, {F<uint8_t>(S::kRegA028, 100)}},
      {"width focal", 1, [](VQUsbDevice& d) { return d.SetWidth(100, 1); }, {F<uint8_t>(S::kRegA029, 1)}},
      {"delay reference",
       1,
       [](VQUsbDevice& d) { return d.SetDelay(0, 0); },
       {F<int32_t>(S::kRegA025, 1575 * 32)}},
      {"delay focal", 1, [](VQUsbDevice& d) { return d.SetDelay(1575, 1); }, {F<int32_t>(S::kRegA026, 0)}},
      {"gain silicon", 1, [](VQUsbDevice& d) { return d.SetGain(4); }, {F<uint8_t>(S::kGainCode, 8)}},
      {"gain germanium", 2, [](VQUsbDevice& d) { return d.SetGain(4); }, {F<uint8_t>(S::kGainCode, 5)}},
      {"gain pyroelectric", 3, [](VQUsbDevice& d) { return d.SetGain(4); }, {F<uint8_t>(S::kGainCode, 2)}},
      {"profile plane",
       1,
       [](VQUsbDevice& d) { return d.SetProfilePlane(1); },
       {F<int32_t>(S::kProfileChannel, 1)}},
      {"source 1", 1, [](VQUsbDevice& d) { return d.SetSecMomSource(1); }, {F<int32_t>(S::kSource, 1)}},
      {"source 2", 1, [](VQUsbDevice& d) { return d.SetSecMomSource(2); }, {F<int32_t>(S::kSource, 0)}},
      {"noise clip", 1, [](VQUsbDevice& d) { return d.SetNoiseClip(1); }, {F<int32_t>(S::kNoiseClip, 1)}},
      {"trunc off",
       1,
       [](VQUsbDevice& d) { return d.SetTruncSize(0); },
       {F<int32_t>(S::kTruncOn, 0), F<int32_t>(S::kTruncWide, 1)}},
      {"trunc narrow",
       1,
       [](VQUsbDevice& d) { return d.SetTruncSize(1); },
       {F<int32_t>(S::kTruncOn, 1), F<int32_t>(S::kTruncWide, 0)}},
      {"trunc wide",
       1,
       [](VQUsbDevice& d) { return d.SetTruncSize(2); },
       {F<int32_t>(S::kTruncOn, 1), F<int32_t>(S::kTruncWide, 1)}},
      {"background",
       1,
       [](VQUsbDevice& d) { return d.SetBackgroundSub(1); },
       {F<int32_t>(S::kBackgroundOn, 1)}},
      {"diameter 1",
       1,
       [](VQUsbDevice& d) { return d.SetDiameterSelect(1); },
       {F<int32_t>(S::kDiameterSelect, 1)}},
      {"diameter 2",
       1,
       [](VQUsbDevice& d) { return d.SetDiameterSelect(2); },
       {F<int32_t>(S::kDiameterSelect, 0)}},
      {"state wavelength",
       1,
       [](VQUsbDevice& d) { return d.SetStateWavelength(1064.0); },
       {F(S::kWavelength, 1064.0)}},
      {"trunc wide 2", 1, [](VQUsbDevice& d) { return d.SetTruncWide(2); }, {F<int32_t>(S::kTruncWide, 1)}},
      {"trunc wide 1", 1, [](VQUsbDevice& d) { return d.SetTruncWide(1); }, {F<int32_t>(S::kTruncWide, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The gain code depends on the detector type the owner holds, so this has to come before the
    // setter runs. The call log is cleared afterwards, so that index 1 below is the setter's own
    // write.
    owner.SetDetectorInfo("det", c.detectorType, "S1", 400.0, 1100.0);
    lib.calls.clear();
    const VQStateRecord before = lib.state;
    // A refused state write changes nothing in the answer.
    lib.Queue(vqxSET_STATE, {0});
    // The setter answers 0 although the library refused the write, so a caller cannot learn of a
    // refused state write from the result.
    EXPECT_EQ(c.op(*device), 0);
    ASSERT_EQ(lib.Commands(), (Commands{vqxGET_STATE, vqxSET_STATE}));
    // The expected record is the state before the call with only the listed fields laid over it.
    std::vector<uint8_t> expected(before.bytes, before.bytes + sizeof before.bytes);
    for (const auto& f : c.written) std::memcpy(expected.data() + f.offset, f.bytes.data(), f.bytes.size());
    EXPECT_EQ(lib.calls[1].record, expected);
    // Puts the state back so that a case does not depend on what the one before it wrote.
    lib.state = before;
  }
}

// ---- Plain readers and commands ---------------------------------------------------------

TEST_F(UsbDeviceTest, ReadersPassTheLibraryValuesOn) {
  // The outputs in this test start with values the library does not return, so a reader that never
  // wrote its output would be noticed.
  std::string version = "old";
  EXPECT_EQ(device->GetDllVersion(version), 0);
  EXPECT_EQ(version, "3.03");

  float azimuth = -1.0f;
  EXPECT_EQ(device->GetAzimuth(&azimuth), 0);
  EXPECT_EQ(azimuth, 12.5f);

  float power = -1.0f;
  EXPECT_EQ(device->GetPower(&power), 0);
  EXPECT_EQ(power, 345.0f);
  // A failed power read answers 0 and leaves the value.
  lib.Queue(vqxGET_POWER, {0});
  power = -1.0f;
  EXPECT_EQ(device->GetPower(&power), 0);
  EXPECT_EQ(power, -1.0f);

  // The record holds a double and the reader delivers a float. 250.25 has an exact float form,
  // which is what allows the comparison with ==.
  lib.results.Set<double>(VQResultsData::kFocalLength, 250.25);
  float focal = 0.0f;
  EXPECT_EQ(device->GetFocalLength(&focal), 0);
  EXPECT_EQ(focal, 250.25f);

  lib.state.Set<int32_t>(VQStateRecord::kMotorPosition, 1234);
  int position = 0;
  EXPECT_EQ(device->GetLensPosition(&position), 0);
  EXPECT_EQ(position, 1234);
}

TEST_F(UsbDeviceTest, AzimuthLineDropIsPassedOnWithTheValueUntouched) {
  float azimuth = -7.0f;
  // Queued answers are used up one per call and in order: the first read below gets the lost line,
  // the second gets the 0. Once a queue is empty, the library goes back to its normal answer.
  lib.Queue(vqxGET_AZIMUTH, {CNV_LINE_DROPPED, 0});
  EXPECT_EQ(device->GetAzimuth(&azimuth), 22);
  EXPECT_EQ(azimuth, -7.0f);
  // A read that fails otherwise answers 0 and keeps the value too.
  EXPECT_EQ(device->GetAzimuth(&azimuth), 0);
  EXPECT_EQ(azimuth, -7.0f);
}

TEST_F(UsbDeviceTest, PositionsComeOutInFrontAndRearOrderAndFailuresLeaveThem) {
  // A different value in each channel makes a mix-up of front and rear, or of X and Y, visible.
  for (int i = 0; i < 8; ++i) lib.positions.SetValue(i, 10.0f * static_cast<float>(i));
  float fx = 0, fy = 0, rx = 0, ry = 0;
  EXPECT_EQ(device->GetPositions(&fx, &fy, &rx, &ry), 0);
  EXPECT_EQ(fx, lib.positions.Value(VQPositions::kFrontX));
  EXPECT_EQ(fy, lib.positions.Value(VQPositions::kFrontY));
  EXPECT_EQ(rx, lib.positions.Value(VQPositions::kRearX));
  EXPECT_EQ(ry, lib.positions.Value(VQPositions::kRearY));

  // A lost line is passed on; a read that delivered nothing (the library cannot scale
  // with its width adjust factor) fails. Neither touches the outputs.
  const std::pair<uint16_t, int> failures[] = {{CNV_LINE_DROPPED, VQDEV_LINE_DROPPED},
                                               {CNV_POSITIONS_FAILED, VQDEV_POSITIONS_FAILED},
                                               {0, VQDEV_FAILED}};
  // The plain and the scaled read are separate commands with separate queues, so the failure is
  // queued once for each. The outputs start at four different negative values, so even a partial
  // write would show.
  for (const auto& [failure, answer] : failures) {
    float out[4] = {-1, -2, -3, -4};
    lib.Queue(vqxGET_POSITIONS, {failure});
    lib.Queue(vqxGET_POSITIONS_SCALED, {failure});
    EXPECT_EQ(device->GetPositions(&out[0], &out[1], &out[2], &out[3]), answer);
    EXPECT_EQ(device->GetScaledPositions(&out[0], &out[1], &out[2], &out[3]), answer);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], -2.0f);
    EXPECT_EQ(out[2], -3.0f);
    EXPECT_EQ(out[3], -4.0f);
  }

  // The radii: X and Y of plane 0, then of plane 1.
  float s[4];
  // The outputs equal the very first reading, which holds only while a single reading is averaged.
  // With a longer average the first result is a fraction of the reading.
  EXPECT_EQ(device->GetScaledPositions(&s[0], &s[1], &s[2], &s[3]), 0);
  EXPECT_EQ(s[0], lib.positions.Value(VQPositions::kRadiusX0));
  EXPECT_EQ(s[1], lib.positions.Value(VQPositions::kRadiusY0));
  EXPECT_EQ(s[2], lib.positions.Value(VQPositions::kRadiusX1));
  EXPECT_EQ(s[3], lib.positions.Value(VQPositions::kRadiusY1));
}

// The first GetProfile sends a start and then a read, later ones just a read, which makes three
// calls for two profiles. A focus run ends the stream, so the next GetProfile has to begin with a
// start again.
TEST_F(UsbDeviceTest, ProfileStreamOpensLazilyStaysOpenAndReopensAfterAFocusRun) {
  unsigned char buffer[500];
  EXPECT_EQ(device->IsStreamOpen(), 0);
  EXPECT_EQ(device->GetProfile(buffer), 0);
  EXPECT_EQ(std::memcmp(buffer, lib.profile, 500), 0);
  EXPECT_EQ(device->GetProfile(buffer), 0);
  // Stops the test on a wrong count, because the lines below index into the log.
  ASSERT_EQ(lib.calls.size(), 3u);
  EXPECT_EQ(lib.calls[0].arg4, CNV_PROFILE_START);
  EXPECT_EQ(lib.calls[1].arg4, CNV_PROFILE_READ);
  EXPECT_EQ(lib.calls[2].arg4, CNV_PROFILE_READ);
  EXPECT_EQ(lib.calls[1].arg5, 1);
  EXPECT_EQ(device->IsStreamOpen(), 1);

  lib.calls.clear();
  // The stop has to go out before the focus command. The state is read last, since the answer of
  // RunFocus depends on the focus status the run leaves there.
  device->RunFocus();
  EXPECT_EQ(device->IsStreamOpen(), 0);
  ASSERT_EQ(lib.Commands(), (Commands{vqxGET_PROFILE_DATA, vqxFOCUS, vqxGET_STATE}));
  EXPECT_EQ(lib.calls[0].arg4, CNV_PROFILE_STOP);

  lib.calls.clear();
  EXPECT_EQ(device->GetProfile(buffer), 0);
  ASSERT_EQ(lib.calls.size(), 2u);
  EXPECT_EQ(lib.calls[0].arg4, CNV_PROFILE_START);
}

TEST_F(UsbDeviceTest, FailedProfileLeavesTheBufferAlone) {
  unsigned char buffer[500];
  // A fill pattern over the whole buffer, so that any byte written by a failed read is found
  // below.
  std::memset(buffer, 0xEE, sizeof buffer);
  // The stream does not open: 2, and the next call tries to open it again.
  lib.Queue(vqxGET_PROFILE_DATA, {0});
  EXPECT_EQ(device->GetProfile(buffer), 2);
  EXPECT_EQ(device->IsStreamOpen(), 0);
  // Opened, but no complete profile.
  lib.Queue(vqxGET_PROFILE_DATA, {1, 0});
  // The queued 1 accepts the start and the 0 fails the read that follows. The failed read does not
  // close the stream, so a later call can go straight to reading.
  EXPECT_EQ(device->GetProfile(buffer), 2);
  for (unsigned char b : buffer) ASSERT_EQ(b, 0xEE);
  EXPECT_EQ(device->IsStreamOpen(), 1);
}

// Attaching null destroys the device attached before, and this is how the test reaches the
// destructor. The fixture's `device` pointer must not be used after that.
TEST_F(UsbDeviceTest, DestructorClosesAnOpenStreamOnly) {
  owner.AttachDevice(nullptr);  // never opened: nothing sent
  EXPECT_TRUE(lib.calls.empty());

  auto* d = new VQUsbDevice(&owner, &FakeLibrary::Handler);
  owner.AttachDevice(d);
  unsigned char buffer[500];
  d->GetProfile(buffer);
  // Drops the start and read of GetProfile, so that what is left in the log comes from the
  // destructor alone.
  lib.calls.clear();
  owner.AttachDevice(nullptr);
  ASSERT_EQ(lib.calls.size(), 1u);
  EXPECT_EQ(lib.calls[0].command, vqxGET_PROFILE_DATA);
  EXPECT_EQ(lib.calls[0].arg4, CNV_PROFILE_STOP);
}

TEST_F(UsbDeviceTest, CommandsWithoutAResult) {
  // The motor is made to stop at 555 although 800 is asked for. MoveLens still answers 0, so
  // success does not tell that the lens reached its target; GetLensPosition reads the position
  // from the state.
  lib.motorReached = 555;
  EXPECT_EQ(device->MoveLens(800), 0);
  ASSERT_EQ(lib.Commands(), (Commands{vqx_bMoveMotor}));
  // The target travels as a 32-bit integer at the start of the command's record.
  EXPECT_EQ(At<int32_t>(lib.calls[0].record, 0), 800);

  lib.calls.clear();
  EXPECT_EQ(device->TogglePinhole(3), 0);
  EXPECT_EQ(lib.Commands(), (Commands{vqxPINHOLE_SWITCH}));

  lib.calls.clear();
  EXPECT_EQ(device->SetDetectorPower(1), 0);
  ASSERT_EQ(lib.Commands(), (Commands{vqx_bDetector_Power}));
  EXPECT_EQ(lib.calls[0].record[0], 1);

  // These three answer 0 without sending anything, as the empty log shows.
  lib.calls.clear();
  EXPECT_EQ(device->Reserved1(5), 0);
  EXPECT_EQ(device->SetProfileSelect(2), 0);
  EXPECT_EQ(device->OnLoadSettings(), 0);
  EXPECT_TRUE(lib.calls.empty());
}

// The travel is 0 to 3200 with both ends allowed. 65536 is among the refused values because it
// would turn into 0 if it were cut to 16 bits before the check. The smallest int is written as a
// difference since 2147483648 does not fit an int.
TEST_F(UsbDeviceTest, MoveLensRefusesPositionsOutsideTheTravelBeforeAnyMotion) {
  for (int position : {-4, -1, 3201, 65536, -2147483647 - 1}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(device->MoveLens(position), 2);
  }
  EXPECT_TRUE(lib.calls.empty());
  EXPECT_EQ(device->MoveLens(0), 0);
  EXPECT_EQ(device->MoveLens(3200), 0);
  EXPECT_EQ(lib.calls.size(), 2u);
}

// ---- Focus ------------------------------------------------------------------------------

TEST_F(UsbDeviceTest, FocusClassification) {
  // The focus status comes from the state read after the run, while the edge counts come from the
  // focus command itself.
  struct Case {
    int32_t status;
    int32_t edges;  // channel A count x 256 + channel B count
    int answer;
  };
  // A zero count is looked at before a count above one: 0x0003 means no edges in A and three in B,
  // and answers no waists, not multiple waists. One edge in each channel, 0x0101, is the good
  // case. Any of the limits listed here decides the answer whatever the counts are.
  const Case cases[] = {
      {CNV_NO_LIMIT, 0x0101, VQDEV_OK},
      {CNV_NO_LIMIT, 0x0102, VQDEV_MULTIPLE_WAISTS},
      {CNV_NO_LIMIT, 0x0201, VQDEV_MULTIPLE_WAISTS},
      {CNV_NO_LIMIT, 0x0003, VQDEV_NO_WAISTS},
      {CNV_NO_LIMIT, 0x0300, VQDEV_NO_WAISTS},
      {CNV_NO_LIMIT, 0x0000, VQDEV_NO_WAISTS},
      {CNV_NO_LIMIT, 0x0505, VQDEV_MULTIPLE_WAISTS},
      {CNV_FOCUSING_LIMIT, 0x0101, VQDEV_FOCUSING_LIMIT},  // a limit wins over the counts
      {CNV_MAXIMUM_GAMMA_LIMIT, 0x0003, VQDEV_MAXIMUM_GAMMA_LIMIT},
      {CNV_MECHANICAL_RESOLUTION_LIMIT, 0x0102, VQDEV_MECHANICAL_RESOLUTION_LIMIT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << c.status << " edges " << c.edges);
    // Both inputs are set anew for each case, so no case relies on the values left by the previous
    // one.
    lib.state.Set<int32_t>(VQStateRecord::kFocusStatus, c.status);
    lib.edges = c.edges;
    EXPECT_EQ(device->RunFocus(), c.answer);
  }
}

TEST_F(UsbDeviceTest, RefitAnswers) {
  // Only the answer 1 counts as success. The 2 is there to show that a nonzero answer is not
  // enough.
  lib.Queue(vqxCURVEFIT, {1, 0, 2});
  EXPECT_EQ(device->RunCurveFit(), 0);
  EXPECT_EQ(device->RunCurveFit(), 9);
  EXPECT_EQ(device->RunCurveFit(), 9);
}

// ---- Records: from the library's packing to the device's records -------------------------

// Distinct values for every member of a record: v(0), v(1), ...
struct Counter {
  double next = 1.0;
  // The step is added before the value is returned, so the sequence runs 2.25, 3.5, 4.75 and so
  // on. These are multiples of a quarter, which a float holds exactly at such sizes, so values
  // narrowed to float can still be compared with ==.
  double operator()() { return next += 1.25; }
};

// The record is built by the library's own packing code instead of being filled at offsets chosen
// here. A layout on which packer and device disagree therefore fails, which a record written by
// the test could not show.
TEST_F(UsbDeviceTest, FocusDataOfTheLibrarysPackingArriveMemberByMember) {
  hwl::HwLink library;
  hwl::MeasureState& ms = library.measure;
  hwl::FocusResults fit;
  Counter v;
  for (int i = 0; i < VQFOCUS_POINTS; ++i) {
    ms.samplesA[i] = static_cast<uint16_t>(1000 + i);
    ms.samplesB[i] = static_cast<uint16_t>(3000 + 7 * i);
    // Starts at 70000, above the 16-bit limit of 65535, so a width cut to 16 bits on the way would
    // come out as 4464 and be caught.
    fit.internalR[i] = 70000u + 3u * static_cast<uint32_t>(i);
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 2; ++c) fit.extCurve[k][i][c] = static_cast<float>(v());
  }
  ms.edges.edge[0] = 812;
  ms.edges.edge[1] = 799;
  ms.edges.edge[2] = 805;
  ms.edges.flag[0] = 0;
  ms.edges.flag[1] = ms.edges.flag[2] = 1;
  ms.results.rangeLower = -0.25;
  ms.results.rangeUpper = 0.75;
  ms.resultsPrincipalOffset = 123.5;
  hwl::PackFocusCurves(fit, library.focusData.data());
  hwl::PackFocusData(library);
  lib.focus = library.focusData;
  // The status is not part of the focus data. GetFocusData takes it from the state record, which
  // it reads first, and turns it into its answer while still delivering the data.
  lib.state.Set<int32_t>(S::kFocusStatus, CNV_SAMPLE_SIZE_LIMIT);

  VQFocusPoints p;
  // These two members are not the device's to fill. They are preset here to show that GetFocusData
  // leaves them as they were.
  p.basePosition = 321;
  p.error = 4;
  EXPECT_EQ(device->GetFocusData(&p), VQDEV_SAMPLE_SIZE_LIMIT);
  EXPECT_EQ(lib.Commands(), (Commands{vqxGET_STATE, vqxGET_FOCUS_DATA}));
  for (int k = 0; k < 3; ++k) {
    // The location is the edge plus 1600 times its flag: 812 with flag 0 stays 812, and 799 with
    // flag 1 becomes 2399.
    EXPECT_EQ(p.waistLocation[k], ms.edges.Absolute(k));
    EXPECT_EQ(p.segment[k], ms.edges.flag[k]);
  }
  for (int i = 0; i < VQFOCUS_POINTS; ++i) {
    ASSERT_EQ(p.widthX[i], ms.samplesA[i]);
    ASSERT_EQ(p.widthY[i], ms.samplesB[i]);
    ASSERT_EQ(p.widthR[i], fit.internalR[i]);
    for (int k = 0; k < 3; ++k) {
      // The external curve is stored interleaved, two values for each point, so point i occupies
      // elements 2i and 2i + 1.
      ASSERT_EQ(p.external[k][2 * i], fit.extCurve[k][i][0]);
      ASSERT_EQ(p.external[k][2 * i + 1], fit.extCurve[k][i][1]);
    }
  }
  // The upper end of the range comes first in scanRange and the lower end second, the reverse of
  // the order in which they were set above.
  EXPECT_EQ(p.scanRange[0], 0.75f);
  EXPECT_EQ(p.scanRange[1], -0.25f);
  EXPECT_EQ(p.principalPlaneOffset, 123.5);
  // The base position and the error copy are the data set's.
  EXPECT_EQ(p.basePosition, 321);
  EXPECT_EQ(p.error, 4);
  float upper = 0, lower = 0;
  // GetFocusData also leaves the scan range with the owner, so the call has an effect beyond the
  // structure passed in.
  owner.GetFocusScanRange(upper, lower);
  EXPECT_EQ(upper, 0.75f);
  EXPECT_EQ(lower, -0.25f);
}

TEST_F(UsbDeviceTest, WaistLocationsOfEdgesAtTheIntRangeEndsSaturate) {
  const int32_t edges[3] = {INT32_MAX, INT32_MIN, 1600};
  const int32_t flags[3] = {1, -1, 1};
  const int expected[3] = {INT32_MAX, INT32_MIN, 3200};
  // Adding 1600 times the flag would overflow an int at both ends: INT32_MAX with flag 1 and
  // INT32_MIN with flag -1. Signed overflow is undefined in C++, so the sum has to be clamped. The
  // third edge, 1600 + 1600 = 3200, is an ordinary sum for comparison.
  for (int k = 0; k < 3; ++k) {
    lib.focus.Set<int32_t>(VQFocusData::Edge(k), edges[k]);
    lib.focus.Set<int32_t>(VQFocusData::Flag(k), flags[k]);
  }
  VQFocusPoints p;
  device->GetFocusData(&p);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p.waistLocation[k], expected[k]) << k;
}

TEST_F(UsbDeviceTest, FocusResultsOfTheLibrarysPackingArriveMemberByMember) {
  hwl::FocusResults r;
  Counter v;
  // Each member gets its own number, so two results swapped between packer and device cannot
  // cancel out.
  for (double* t : {r.m2, r.extWaistDiameter, r.extRefDiameter, r.extZo, r.extZr, r.extDivergence, r.gamma,
                    r.h1, r.zoStar, r.intWaistDiameter, r.intDiameter2Wd, r.intZo, r.intZr, r.intDivergence})
    for (int k = 0; k < 3; ++k) t[k] = v();
  for (double* d : {&r.focalLength, &r.extAstigmatism, &r.extWaistAsymmetry, &r.extDivergenceAsymmetry,
                    &r.intAstigmatism, &r.intWaistAsymmetry, &r.intDivergenceAsymmetry})
    *d = v();
  r.edges.edge[0] = 1;
  r.edges.edge[1] = 1599;
  r.edges.edge[2] = 800;
  r.edges.flag[0] = 1;
  r.edges.flag[1] = 0;
  r.edges.flag[2] = 1;
  hwl::PackResults(r, lib.results.data());
  lib.results.Set<double>(VQResultsData::kAzimuth, 33.5);  // the library's reading at packing

  VQFocusResults out;
  // Preset because the device must leave this member alone, as with the focus data.
  out.error = 3;
  EXPECT_EQ(device->GetFocusResults(&out), 0);
  EXPECT_EQ(lib.Commands(), (Commands{vqxGET_RESULTS_DATA}));
  // Pairs a device member with its packed source, three values each. The sign records where the
  // device turns a value round; the negation is exact, so == still holds.
  struct Triple {
    const char* name;
    const double* got;
    const double* packed;
    double sign;  // as the user sees it
  };
  const Triple triples[] = {
      {"M2", out.m2, r.m2, 1},
      {"ext 2Wo", out.ext2Wo, r.extWaistDiameter, 1},
      {"ext 2We", out.ext2We, r.extRefDiameter, 1},
      {"ext Zo", out.extZo, r.extZo, 1},  // kept with the library's sign
      {"ext Zr", out.extZr, r.extZr, 1},
      {"ext divergence", out.extDivergence, r.extDivergence, 1},
      {"Gamma", out.gamma, r.gamma, 1},
      {"h1", out.h1, r.h1, 1},
      {"Zo*", out.zoStar, r.zoStar, -1},
      {"int 2Wo", out.int2Wo, r.intWaistDiameter, 1},
      {"int 2Wd", out.int2Wd, r.intDiameter2Wd, 1},
      {"int Zo", out.intZo, r.intZo, 1},
      {"int Zr", out.intZr, r.intZr, 1},
      {"int divergence", out.intDivergence, r.intDivergence, 1},
  };
  for (const Triple& t : triples) {
    SCOPED_TRACE(t.name);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.got[k], t.sign * t.packed[k]);
  }
  EXPECT_EQ(out.azimuth, 33.5);
  EXPECT_EQ(out.focalLength, r.focalLength);
  EXPECT_EQ(out.extDivAsymmetry, r.extDivergenceAsymmetry);
  // Of the two astigmatisms only the external one changes sign, and of the positions above only
  // Zo*. Changing a sign in the device means changing it here as well.
  EXPECT_EQ(out.extAstigmatism, -r.extAstigmatism);
  EXPECT_EQ(out.extWaistAsymmetry, r.extWaistAsymmetry);
  EXPECT_EQ(out.intAstigmatism, r.intAstigmatism);
  EXPECT_EQ(out.intWaistAsymmetry, r.intWaistAsymmetry);
  EXPECT_EQ(out.intDivAsymmetry, r.intDivergenceAsymmetry);
  // The same rule as for the waist locations: 1 + 1600 = 1601, 1599 with flag 0 stays as it is,
  // and 800 + 1600 = 2400.
  EXPECT_EQ(out.waistPosition[0], 1601);
  EXPECT_EQ(out.waistPosition[1], 1599);
  EXPECT_EQ(out.waistPosition[2], 2400);
  EXPECT_EQ(out.error, 3);  // the data set's
}

// ---- Second moments ---------------------------------------------------------------------

TEST_F(UsbDeviceTest, SecondMomentsOfTheLibrarysAnalysisArriveByMeaning) {
  // The library's four passes over a round profile, with the background, truncation and
  // external diameters in play.
  VQSecMomResult result;
  // A Gaussian centred on sample 240 with a height of 200 over a base of 6. Its peak of 206
  // matters because the device sends each sample as one byte, so values above 255 would not
  // survive.
  for (int i = 0; i < VQPROFILE_SAMPLES; ++i)
    result.raw[i] =
        static_cast<int>(std::lround(6.0 + 200.0 * std::exp(-2.0 * std::pow((i - 240.0) / 60.0, 2))));
  // A separate copy for the library's analysis. It also serves at the end to check that the device
  // did not write over the caller's raw profile.
  std::vector<int32_t> raw(result.raw.begin(), result.raw.end());
  hwl::SecondMomentOptions options;
  options.truncOn = 1;
  options.truncWide = 1;
  options.backgroundOn = 1;
  options.noiseClip = 1;
  hwl::SecondMomentBeam beam;
  beam.m2R = 1.3;
  beam.w0R = 2.0;  // the truncation window: about 94 samples either side of the centre
  beam.WeR = 6.0;
  // Comes to 3, which is far enough from 1 for a quantity that was not scaled to the external side
  // to stand out.
  beam.magnification = beam.WeR / beam.w0R;
  const int32_t widthValue = 81;
  lib.secondMoments.Set<int32_t>(VQSecondMomentData::kWidthValue, widthValue);
  // Runs the real analysis into the record that the device will be handed, so the figures below
  // are results of the library and not invented numbers.
  hwl::RunSecondMomentPasses(lib.secondMoments.data(), raw.data(), widthValue, options, beam);
  // A status other than 0 would make the device refuse the record, and the checks below would then
  // look at a result that was never filled.
  ASSERT_EQ(lib.secondMoments.Get<int32_t>(VQSecondMomentData::kStatus), 0);

  EXPECT_EQ(device->GetSecondMoments(&result), 0);
  // What the device sent: the raw profile, to be analysed as handed in.
  const LibCall* call = lib.Last(vqxGET_SECOND_MOMENT_DATA);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(hwl::LoadAt<int32_t>(call->record.data(), VQSecondMomentData::kAnalyseGiven), 1);
  for (int i = 0; i < VQPROFILE_SAMPLES; ++i)
    ASSERT_EQ(call->record[VQSecondMomentData::kProfile + i], static_cast<uint8_t>(result.raw[i]));

  // What came back, by what each quantity means: sources 0 internal, 1 external.
  const double u = widthValue * 0.0005;  // mm per sample
  const double m = beam.magnification;
  EXPECT_EQ(result.width, widthValue);
  for (int p : {0, 1}) {
    SCOPED_TRACE(p);
    // The factor from internal to external size, 1 for source 0 and 3 for source 1. Lengths carry
    // it; M2 and the ratios do not.
    const double g = p == 1 ? m : 1.0;
    EXPECT_DOUBLE_EQ(result.m2KE[p], beam.m2R);
    EXPECT_DOUBLE_EQ(result.waistKE[p], 2.0 * (p == 1 ? beam.WeR : beam.w0R));
    EXPECT_DOUBLE_EQ(result.scanLimit[p], widthValue * 0.256 * g);
    EXPECT_DOUBLE_EQ(result.truncLimitL[p], result.truncStart * widthValue * 0.0005 * g);
    EXPECT_DOUBLE_EQ(result.truncLimitR[p], result.truncStop * widthValue * 0.0005 * g);
    // The samples are rounded to integers, so the computed centre is not exact. A hundredth of a
    // sample is allowed.
    EXPECT_NEAR(result.meanLocation[p], 240.0 * u * g, 0.01 * u * g);  // the centre of the profile
    EXPECT_DOUBLE_EQ(result.waistSigma[p], result.radialRmsDia * g);
    EXPECT_NEAR(result.varRatio[p], 1.0, 0.05);  // a symmetric profile
    EXPECT_DOUBLE_EQ(result.varRatio[p], result.radialVarL[p] / result.radialVarR[p]);
    // 6 / 2.55 is 100 * 6 / 255, the base level as a percentage of full scale, about 2.35. The
    // result must lie above it because the beam's tail still counts outside the window: 95 samples
    // from the centre the profile is 6 + 1.33, rounded to 7.
    EXPECT_GT(result.backgroundL[p], 6.0 / 2.55);  // the wings around the window
    EXPECT_EQ(result.backgroundL[p], result.backgroundR[p]);
    EXPECT_DOUBLE_EQ(result.d4SigmaRatio[p], result.linearRmsDia * u / result.radialRmsDia);
  }
  // Scales M2 by the square of the measured diameter over the beam's own. A radial diameter of
  // exactly 4, twice w0R, would give back 1.3.
  EXPECT_DOUBLE_EQ(result.m2Sigma[0], std::pow(result.radialRmsDia / (2.0 * beam.w0R), 2) * beam.m2R);
  EXPECT_EQ(result.truncStart, 240 - 94);
  EXPECT_EQ(result.truncStop, 240 + 94);
  // How far the radial diameter lies between the embedded Gaussian and the beam.
  const double rootM2 = std::sqrt(beam.m2R);
  EXPECT_NEAR(result.keConvFactor[0],
              std::fabs((result.radialRmsDia * m / (2.0 * beam.WeR) - 1.0 / rootM2) / (1.0 - 1.0 / rootM2)),
              1e-12);
  EXPECT_GT(result.dsRatio[2], 0.0);  // the window passes only
  EXPECT_EQ(result.dsRatio[0], 0.0);
  for (int i = 0; i < VQPROFILE_SAMPLES; ++i)
    ASSERT_EQ(result.adjusted[i], lib.secondMoments.Get<int32_t>(VQSecondMomentData::Subtracted(i)));
  for (int n = 0; n < VQSecMomResult::kOverlaySize; ++n)
    ASSERT_EQ(result.overlay[n], lib.secondMoments.Get<int32_t>(VQSecondMomentData::GaussCurve(n)));
  EXPECT_EQ(result.raw[300], raw[300]);  // the raw profile is the caller's
}

// There are two ways to fail with the same answer 2: the library refuses the command, or the
// command succeeds but the record's status reports a failed moment. The record carries width 81
// both times, so a result still at 5 shows that nothing was copied.
TEST_F(UsbDeviceTest, SecondMomentsNotRunOrZeroMomentLeaveTheResult) {
  lib.secondMoments.Set<int32_t>(VQSecondMomentData::kWidthValue, 81);
  VQSecMomResult result;
  result.width = 5;
  lib.Queue(vqxGET_SECOND_MOMENT_DATA, {0});
  EXPECT_EQ(device->GetSecondMoments(&result), 2);
  EXPECT_EQ(result.width, 5);

  lib.secondMoments.Set<int32_t>(VQSecondMomentData::kStatus, CNV_SECMOM_FAILED);
  // The queued 0 was used by the call before, so this call itself succeeds and only the status can
  // make it fail.
  EXPECT_EQ(device->GetSecondMoments(&result), 2);
  EXPECT_EQ(result.width, 5);
  EXPECT_EQ(result.adjusted[10], 0);
}

// ---- Wavelength -------------------------------------------------------------------------

TEST_F(UsbDeviceTest, WavelengthAnswers) {
  struct Case {
    int live;
    uint16_t library;
    int answer;
    float stepSent;
  };
  // Only a library answer of 1 is success. An answer of 0 gives 8 when live and 4 when not, and
  // other answers give 4 either way. The caller's step of 2 is sent only when live; otherwise 0
  // goes out in its place.
  const Case cases[] = {
      {0, 1, 0, 0.0f}, {0, 0, 4, 0.0f}, {0, 2, 4, 0.0f}, {1, 1, 0, 2.0f}, {1, 0, 8, 2.0f}, {1, 3, 4, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "live " << c.live << " library " << c.library);
    lib.calls.clear();
    lib.Queue(vqxSET_LAMBDA, {c.library});
    lib.lambdaOut = 1.75f;
    float step = 2.0f;
    EXPECT_EQ(device->SetWavelength(1064.0, &step, c.live), c.answer);
    ASSERT_EQ(lib.Commands(), (Commands{vqxGET_STATE, vqxSET_STATE, vqxSET_LAMBDA}));
    EXPECT_EQ(At<double>(lib.calls[1].record, 0), 1064.0);
    EXPECT_EQ(At<float>(lib.calls[2].record, 0), c.stepSent);
    // The step is both input and output, and it is overwritten even when the call fails. A caller
    // that wants to repeat the call has to set it again.
    EXPECT_EQ(step, 1.75f);  // the library's answer stays in the step
  }
}

// ---- Scaled-position averaging ------------------------------------------------------------

// The owner's settings file gives the number of readings averaged.
class AveragingTest : public ::testing::Test {
 protected:
  // The directory override is global to the process. Tying it to an object makes the destructor
  // run the second call even when a test stops early at a failed ASSERT.
  struct ProgramFolder {
    explicit ProgramFolder(const std::string& path) { vqwin::SetProgramDirectoryForTesting(path); }
    ~ProgramFolder() { vqwin::SetProgramDirectoryForTesting(""); }
  };

  // The order matters: the file must exist before LoadSettings reads it, and the rings are cleared
  // last so that a new count starts without readings taken under the old one.
  void UseAverage(int n) {
    TempDir::Write(folder.File("VantriqPC.ini"), "[Global]\r\nLiveDataAverage=" + std::to_string(n) + "\r\n");
    owner.LoadSettings();
    VQUsbDevice::ResetScaledAveraging();
  }
  // Gives the four radius channels the same value and returns their common average, so a test can
  // treat the averaging as one series of numbers.
  float Feed(float value) {
    for (int i = 0; i < 4; ++i) lib.positions.SetValue(i, value);
    float s[4];
    EXPECT_EQ(device->GetScaledPositions(&s[0], &s[1], &s[2], &s[3]), 0);
    EXPECT_EQ(s[0], s[1]);
    EXPECT_EQ(s[0], s[3]);
    return s[0];
  }

  // The order of these members is their order of construction. The folder must exist before its
  // path is used, and the library and owner before the device is made. Destruction runs in
  // reverse, so the folder goes last.
  TempDir folder;
  ProgramFolder program{folder.path()};
  FakeLibrary lib;
  VQSystem owner;
  VQUsbDevice* device = [this] {
    auto* d = new VQUsbDevice(&owner, &FakeLibrary::Handler);
    owner.AttachDevice(d);
    return d;
  }();
};

// The sum is divided by four from the start, not by the number of readings so far: 4 / 4 = 1, 12 /
// 4 = 3, 24 / 4 = 6, 40 / 4 = 10. The fifth reading pushes out the 4, giving 56 / 4 = 14.
TEST_F(AveragingTest, FourReadingsRampUpAndThenSlide) {
  UseAverage(4);
  std::vector<float> out;
  for (float v : {4.0f, 8.0f, 12.0f, 16.0f, 20.0f}) out.push_back(Feed(v));
  EXPECT_EQ(out, (std::vector<float>{1, 3, 6, 10, 14}));
}

TEST_F(AveragingTest, EachOutputAveragesItsOwnChannel) {
  UseAverage(2);
  lib.positions.SetValue(0, 2.0f);
  lib.positions.SetValue(1, 4.0f);
  lib.positions.SetValue(2, 6.0f);
  lib.positions.SetValue(3, 8.0f);
  float s[4];
  device->GetScaledPositions(&s[0], &s[1], &s[2], &s[3]);
  // With an average of two, the first call gives half of each value. The second fills the rings,
  // and the averages equal the readings.
  device->GetScaledPositions(&s[0], &s[1], &s[2], &s[3]);
  EXPECT_EQ(s[0], 4.0f);  // float 1
  EXPECT_EQ(s[1], 2.0f);  // float 0
  EXPECT_EQ(s[2], 6.0f);
  EXPECT_EQ(s[3], 8.0f);
}

// The second result is 9 and not a mixture with the earlier 5.
TEST_F(AveragingTest, OneGivesTheReadingsAndLeavesTheRingsAlone) {
  UseAverage(1);
  EXPECT_EQ(Feed(5.0f), 5.0f);
  EXPECT_EQ(Feed(9.0f), 9.0f);
}

// A count of 0 used as it stands would divide by zero, and a negative one could not size a ring,
// so both are treated as a single reading.
TEST_F(AveragingTest, BelowOneCountsAsOne) {
  for (int n : {0, -3}) {
    UseAverage(n);
    EXPECT_EQ(Feed(5.0f), 5.0f);
    EXPECT_EQ(Feed(9.0f), 9.0f);
  }
}

// The first result tells the limit apart from the setting: 64 / 64 = 1, where a count of 100 would
// give 0.64. After 64 readings the ring is full, and the next one gives (63 * 64 + 128) / 64 = 65.
TEST_F(AveragingTest, AboveSixtyFourCountsAsSixtyFour) {
  UseAverage(100);
  EXPECT_EQ(Feed(64.0f), 1.0f);
  for (int i = 1; i < 64; ++i) Feed(64.0f);
  EXPECT_EQ(Feed(128.0f), 65.0f);  // the 65th reading replaced the first
}

// ---- Head record edits ------------------------------------------------------------------

using H = VQHeadRecord;

std::vector<uint8_t> Bytes(const VQDetectorImage& image) {
  return {image.bytes, image.bytes + sizeof image.bytes};
}

// Clears the entry first, so a name shorter than its field is followed by zeros. The page is
// written last. The name's length is not checked and must leave room for a terminator.
void PutSlotEntry(VQDetectorImage& image, int entry, const char* name, uint8_t page) {
  uint8_t* e = image.bytes + VQHeadRecord::SlotEntry(entry);
  std::memset(e, 0, VQHeadSlotEntry::kSize);
  std::memcpy(e, name, std::strlen(name));
  e[VQHeadSlotEntry::kPage] = page;
}

// The slot is made current by editing the head image: read the head, read the slot's record, write
// the image back, then read the head again as a check. The written image is compared as a whole,
// so a change outside the name, page, record word and lens part fails.
TEST_F(UsbDeviceTest, SelectLensSlotMakesTheSlotTheCurrentLens) {
  PutSlotEntry(lib.image, 1, "2S-100 Doublet", 3);
  const std::vector<uint8_t> before = Bytes(lib.image);
  EXPECT_EQ(device->SelectLensSlot(1), 0);
  ASSERT_EQ(lib.Commands(),
            (Commands{vqxREAD_DETECTOR, vqxREAD_LENS_SLOT, vqxWRITE_DETECTOR, vqxREAD_DETECTOR}));
  EXPECT_EQ(lib.calls[1].message0, 1);

  std::vector<uint8_t> expected = before;
  hwl::StoreAt<int16_t>(expected.data(), H::kRecordWord, 265);
  // 15 bytes are the 14 characters of the name and its terminator.
  std::memcpy(expected.data() + H::kCurrentLensName, "2S-100 Doublet", 15);
  expected[H::kCurrentLensPage - 1] = 0;  // the slot name's last byte
  expected[H::kCurrentLensPage] = 3;      // its page
  std::memcpy(expected.data() + VQDetectorImage::kLens, lib.lensSlots[1].bytes, VQLensRecord::kSize);
  EXPECT_EQ(lib.calls[2].record, expected);
}

// The argument is an entry number in the table shared with the lenses, whose entries 0 to 2 come
// first. Entry 4 is therefore detector slot 1, the number sent with the slot read.
TEST_F(UsbDeviceTest, SelectDetectorSlotMakesTheEntryTheCurrentDetector) {
  PutSlotEntry(lib.image, 4, "Germanium", 6);
  const std::vector<uint8_t> before = Bytes(lib.image);
  EXPECT_EQ(device->SelectDetectorSlot(4), 0);
  ASSERT_EQ(lib.Commands(),
            (Commands{vqxREAD_DETECTOR, vqxREAD_DETECTOR_SLOT, vqxWRITE_DETECTOR, vqxREAD_DETECTOR}));
  EXPECT_EQ(lib.calls[1].message0, 1);
  std::vector<uint8_t> expected = before;
  hwl::StoreAt<int16_t>(expected.data(), H::kRecordWord, 265);
  std::memcpy(expected.data() + H::kCurrentDetectorName, "Germanium", 10);
  expected[H::kCurrentDetectorPage - 1] = 0;
  expected[H::kCurrentDetectorPage] = 6;
  std::memcpy(expected.data() + VQDetectorImage::kDetector, lib.detectorSlots[1].bytes,
              VQDetectorRecord::kSize);
  EXPECT_EQ(lib.calls[2].record, expected);
}

TEST_F(UsbDeviceTest, AnUnterminatedSlotNameStaysInsideTheCurrentNameField) {
  uint8_t* e = lib.image.bytes + VQHeadRecord::SlotEntry(0);
  std::memset(e, 'L', VQHeadSlotEntry::kNameSize);  // no terminator in the whole name field
  e[VQHeadSlotEntry::kPage] = 2;
  const std::vector<uint8_t> before = Bytes(lib.image);
  // A copy that ran on to the next zero byte would leave the name field here, so the length has to
  // be bounded by the field and the terminator added separately.
  EXPECT_EQ(device->SelectLensSlot(0), 0);
  const std::vector<uint8_t>& written = lib.calls[2].record;
  // The slot's 32 name bytes as the text, its terminator, the slot's last name byte, the page.
  const size_t text = H::kCurrentLensName, terminator = H::kCurrentLensPage - 2;
  for (size_t i = text; i < terminator; ++i) ASSERT_EQ(written[i], 'L');
  EXPECT_EQ(written[terminator], 0);
  EXPECT_EQ(written[terminator + 1], 'L');  // the slot name's last byte
  EXPECT_EQ(written[H::kCurrentLensPage], 2);
  // Nothing after the field changed but the lens part.
  for (size_t i = H::kCurrentLensPage + 1; i < VQDetectorImage::kLens; ++i)
    ASSERT_EQ(written[i], before[i]) << i;
}

// The answer tells how far the edit got: 11 means a read failed before anything was written, 12
// that the head write or the check after it failed. After a 12 the write command has already gone
// out.
TEST_F(UsbDeviceTest, HeadRecordEditFailures) {
  struct Case {
    const char* name;
    uint16_t failing;  // the command that answers 0
    int nth;           // its n-th call (1 or 2)
    int answer;
    bool written;
  };
  const Case cases[] = {
      {"head read", vqxREAD_DETECTOR, 1, 11, false},
      {"slot read", vqxREAD_LENS_SLOT, 1, 11, false},
      {"write", vqxWRITE_DETECTOR, 1, 12, true},
      {"check", vqxREAD_DETECTOR, 2, 12, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lib.calls.clear();
    // The head is read twice with the same command, so failing the check needs a success queued
    // ahead of the failure.
    if (c.nth == 2) lib.Queue(c.failing, {1, 0});
    else lib.Queue(c.failing, {0});
    EXPECT_EQ(device->SelectLensSlot(2), c.answer);
    EXPECT_EQ(lib.Last(vqxWRITE_DETECTOR) != nullptr, c.written);
  }
}

// Lenses accept 0 to 2 and detectors 3 to 5, so the values just outside either range are refused,
// and this happens before the head is read.
TEST_F(UsbDeviceTest, SlotArgumentsOutsideTheTableAreRefusedUntouched) {
  EXPECT_EQ(device->SelectLensSlot(3), 2);
  EXPECT_EQ(device->SelectLensSlot(static_cast<char>(-1)), 2);
  EXPECT_EQ(device->SelectDetectorSlot(2), 2);
  EXPECT_EQ(device->SelectDetectorSlot(6), 2);
  EXPECT_TRUE(lib.calls.empty());
}

TEST_F(UsbDeviceTest, AxisOffsetsAreWrittenWithTheRecordWordAsRead) {
  // An offset edit must keep the record word it read, here 7, whereas making a slot current sets
  // it to 265.
  lib.image.Set<int16_t>(H::kRecordWord, 7);
  EXPECT_EQ(device->SetAxisOffsets(15001, 14000, 0, 30000), 0);
  ASSERT_EQ(lib.Commands(), (Commands{vqxREAD_DETECTOR, vqxWRITE_DETECTOR, vqxREAD_DETECTOR}));
  const auto& w = lib.calls[1].record;
  EXPECT_EQ(At<int16_t>(w, H::kRecordWord), 7);
  const int32_t offsets[4] = {15001, 14000, 0, 30000};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At<int32_t>(w, H::kPositionOffsets + 4 * i), offsets[i]);

  // As with the slot edits, a failed head read answers 11 and a failed write 12.
  lib.Queue(vqxREAD_DETECTOR, {0});
  EXPECT_EQ(device->SetAxisOffsets(1, 2, 3, 4), 11);
  lib.Queue(vqxWRITE_DETECTOR, {0});
  EXPECT_EQ(device->SetAxisOffsets(1, 2, 3, 4), 12);
}

// ---- Storing records into head slots ------------------------------------------------------

VQLensRecord NamedLens(const char* name, const char* serial) {
  // Only the characters are copied, not a terminator. The names read back as strings because the
  // rest of a new record is zero, so a name must be shorter than its field.
  VQLensRecord r;
  r.Set<int16_t>(VQLensRecord::kRecordWord, 1);
  std::memcpy(r.bytes + VQLensRecord::kName, name, std::strlen(name));
  std::memcpy(r.bytes + VQLensRecord::kSerial, serial, std::strlen(serial));
  return r;
}

// Slot -1 asks for the first free slot. The record goes into its slot before the head's table
// names it, and the closing read checks the head.
TEST_F(UsbDeviceTest, StoreLensRecordTakesTheFirstFreeSlot) {
  VQLensInfo taken;
  taken.name = "1S-250";
  taken.serial = "L1";
  owner.SetLensSlot(taken, 0);
  owner.SetLensSlot(taken, 1);
  VQLensInfo nameOnly;
  nameOnly.name = "no serial";
  owner.SetLensSlot(nameOnly, 2);  // a slot without a serial counts as free

  EXPECT_EQ(owner.StoreLensRecord(NamedLens("2S-100", "L7"), -1), 0);
  ASSERT_EQ(lib.Commands(),
            (Commands{vqxREAD_DETECTOR, vqxWRITE_LENS_SLOT, vqxWRITE_DETECTOR, vqxREAD_DETECTOR}));
  // The page is the table entry plus 2 both here and in the detector test below: entry 2 gives
  // page 4, entry 4 gives page 6.
  EXPECT_EQ(lib.calls[1].message0, 4);  // page of slot 2
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(lib.calls[1].record.data() + VQLensRecord::kName)),
            "2S-100");
  const auto& w = lib.calls[2].record;
  const size_t entry = VQHeadRecord::SlotEntry(2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.data() + entry)), "2S-100");
  EXPECT_EQ(w[entry + VQHeadSlotEntry::kNameSize - 1], 0);
  EXPECT_EQ(w[entry + VQHeadSlotEntry::kPage], 4);
  EXPECT_EQ(At<int16_t>(w, H::kRecordWord), 265);
}

TEST_F(UsbDeviceTest, StoreRecordWithEverySlotTakenWritesNothing) {
  VQLensInfo lens;
  lens.name = "lens";
  lens.serial = "L";
  VQDetectorInfo detector;
  detector.name = "det";
  detector.serial = "D";
  for (int i = 0; i < 3; ++i) {
    owner.SetLensSlot(lens, i);
    owner.SetDetectorSlot(detector, i);
  }
  // The free slot is looked for after the head has been read, so one read goes out for each
  // refused store, and no write follows.
  EXPECT_EQ(owner.StoreLensRecord(NamedLens("new", "N"), -1), 17);
  EXPECT_EQ(owner.StoreDetectorRecord(VQDetectorRecord(), -1), 16);
  EXPECT_EQ(lib.Commands(), (Commands{vqxREAD_DETECTOR, vqxREAD_DETECTOR}));
  // A slot number beyond the table answers the same.
  lib.calls.clear();
  EXPECT_EQ(device->StoreLensRecord(3), 17);
  EXPECT_EQ(device->StoreDetectorRecord(-2), 16);
  EXPECT_EQ(lib.Last(vqxWRITE_DETECTOR), nullptr);
}

TEST_F(UsbDeviceTest, StoreDetectorRecordIntoAGivenSlot) {
  VQDetectorRecord record;
  record.Set<int16_t>(VQDetectorRecord::kRecordWord, 1);
  // The name has no terminator within its own field. The table entry's name field is longer, so
  // the copy must be bounded by the record's field and the entry must still end in a zero.
  std::memset(record.bytes + VQDetectorRecord::kName, 'D', VQDetectorRecord::kNameSize);  // fills its field
  EXPECT_EQ(owner.StoreDetectorRecord(record, 1), 0);
  const LibCall* slotWrite = lib.Last(vqxWRITE_DETECTOR_SLOT);
  ASSERT_NE(slotWrite, nullptr);
  EXPECT_EQ(slotWrite->message0, 6);
  const auto& w = lib.Last(vqxWRITE_DETECTOR)->record;
  const size_t entry = VQHeadRecord::SlotEntry(4);
  for (size_t i = 0; i < VQDetectorRecord::kNameSize; ++i) ASSERT_EQ(w[entry + i], 'D');
  EXPECT_EQ(w[entry + VQHeadSlotEntry::kNameSize - 1], 0);
  EXPECT_EQ(w[entry + VQHeadSlotEntry::kPage], 6);

  // A failed slot write answers 12, the same code as a failed head write.
  lib.Queue(vqxWRITE_DETECTOR_SLOT, {0});
  EXPECT_EQ(device->StoreDetectorRecord(0), 12);
}

// ---- The device lock ----------------------------------------------------------------------

TEST_F(UsbDeviceTest, EveryLibraryCallIsMadeUnderTheDeviceLock) {
  int unlockedCalls = 0;
  // The hook refers to a local, so no library call may come after the test body. GetProfile opens
  // a stream that the device would otherwise close in its destructor; RunFocus, called later, has
  // already closed it by then.
  lib.onCall = [&unlockedCalls] {
    if (vqtest::DeviceLockFreeForOtherThreads()) ++unlockedCalls;
  };
  unsigned char profile[500];
  float f[4];
  int position = 0;
  std::string text;
  VQFocusPoints points;
  VQFocusResults results;
  VQSecMomResult secMom;
  float step = 2.0f;
  device->GetDllVersion(text);
  device->GetAzimuth(&f[0]);
  device->GetPositions(&f[0], &f[1], &f[2], &f[3]);
  device->GetScaledPositions(&f[0], &f[1], &f[2], &f[3]);
  device->GetProfile(profile);
  device->GetPower(&f[0]);
  device->GetFocalLength(&f[0]);
  device->GetLensPosition(&position);
  device->SelectDetectorSlot(3);
  device->SelectLensSlot(0);
  device->RunFocus();
  device->RunCurveFit();
  device->GetFocusData(&points);
  device->GetFocusResults(&results);
  device->SetClipLevels(0.2f, 0.8f);
  device->SetKEConversion(1, 2.0);
  device->SetWidthAdjustFactor(1.0);
  device->SetSpecialWeights(0);
  device->MoveLens(100);
  device->TogglePinhole(1);
  device->SetWidth(50, 0);
  device->SetDelay(100, 1);
  device->SetGain(3);
  device->SetProfilePlane(0);
  device->SetSecMomSource(1);
  device->SetNoiseClip(0);
  device->SetTruncSize(1);
  device->SetBackgroundSub(0);
  device->SetDiameterSelect(1);
  device->GetSecondMoments(&secMom);
  device->StoreDetectorRecord(0);
  device->StoreLensRecord(0);
  device->SetWavelength(800.0, &step, 1);
  device->SetAxisOffsets(1, 2, 3, 4);
  device->SetTruncWide(2);
  // Guards against a hollow pass: if the methods returned before reaching the library, the count
  // of unlocked calls would be 0 as well.
  EXPECT_GT(lib.calls.size(), 40u);
  EXPECT_EQ(unlockedCalls, 0);
}

}  // namespace
