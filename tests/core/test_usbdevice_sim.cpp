// The USB device end to end: the device's operations against the library on the
// simulated scan head.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "hwlink/hwlink.h"
#include "tests/core/support_sim.h"

namespace {

using hwl::VQResultsData;
using hwl::VQStateRecord;
using vqtest::SimLiveSystem;
using vqtest::SimOptions;

// Calls the library directly, past the device, so a test can compare what the device reported with
// what the library itself holds. The message buffer is zeroed for each call and then dropped, so a
// command that takes something in message byte 0 has to call cnvHandler on its own.
uint16_t Lib(uint16_t command, void* record, int32_t arg4 = 0) {
  char message[256] = {};
  return cnvHandler(command, message, record, arg4, 1);
}

// Gives a copy taken at the moment of the call: setters run afterwards don't show in it, so call
// it after the last one.
VQStateRecord LibraryState() {
  VQStateRecord state;
  Lib(vqxGET_STATE, &state);
  return state;
}

// Reads the head again on each call. An image taken before a write is stale, and the test has to
// fetch a new one to see the change.
VQDetectorImage HeadImage() {
  VQDetectorImage image;
  Lib(vqxREAD_DETECTOR, &image);
  return image;
}

// Builds the string with an explicit length from the field's bytes, so the field's size goes along
// with the pointer and the std::string constructor never searches for a terminator itself.
std::string Text(const uint8_t* p, size_t size) {
  return std::string(reinterpret_cast<const char*>(p), hwl::BoundedLength(p, size));
}

// GoogleTest builds a new fixture for each test, so a moved beam, an edited head record or a
// dropped line doesn't carry over into the next one.
class UsbDeviceSimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, which is why the tests use the
    // device pointer without checking it.
    ASSERT_EQ(sim.BringUp(), 0);
    device = sim.Device();
    ASSERT_NE(device, nullptr);
  }
  VQSystem& System() { return sim.System(); }

  SimLiveSystem sim;
  // Borrowed from the simulated system, not owned here. It must not be used once the system has
  // let go of the device.
  VQUsbDevice* device = nullptr;
};

TEST_F(UsbDeviceSimTest, BroughtUpWithTheHeadsIdentityAndAnOpenStream) {
  EXPECT_EQ(device->IsOpen(), 1);
  EXPECT_EQ(device->IsStreamOpen(), 1);
  EXPECT_EQ(device->GetOwner(), &System());
  const VQDetectorImage image = HeadImage();
  std::string name, serial;
  int type = 0;
  System().GetHeadInfo(name, type, serial);
  EXPECT_EQ(name, Text(image.data() + VQHeadRecord::kName, VQHeadRecord::kNameSize));
  EXPECT_FALSE(serial.empty());
  EXPECT_EQ(System().IsWavelengthConfirmed(), 1);
  std::string version;
  EXPECT_EQ(device->GetDllVersion(version), 0);
  EXPECT_EQ(version, "3.03");
}

TEST_F(UsbDeviceSimTest, ReadingsFollowTheSimulatedBeam) {
  float azimuth = -1.0f;
  EXPECT_EQ(device->GetAzimuth(&azimuth), 0);
  EXPECT_NEAR(azimuth, sim.Sim()->GetScenario().azimuth_deg, 0.2);

  // The huge start values fail the limit of 200 below if the call leaves one of the four
  // unwritten.
  float fx = 1e9f, fy = 1e9f, rx = 1e9f, ry = 1e9f;
  EXPECT_EQ(device->GetPositions(&fx, &fy, &rx, &ry), 0);
  // A centred beam: every sensor near its zero.
  for (float v : {fx, fy, rx, ry}) EXPECT_LT(std::fabs(v), 200.0f);
  // Moving the beam off centre moves the front X reading.
  sim.Sim()->Modify([](headsim::Scenario& s) { s.centroid_x_mm = 1.0; });
  // Only the front X value gets a new variable, because fx has to survive as the baseline. If the
  // call left fx2 at 0, the difference would stay under 200 and the check for 1000 would fail.
  float fx2 = 0;
  EXPECT_EQ(device->GetPositions(&fx2, &fy, &rx, &ry), 0);
  EXPECT_GT(std::fabs(fx2 - fx), 1000.0f);

  float s[4] = {};
  EXPECT_EQ(device->GetScaledPositions(&s[0], &s[1], &s[2], &s[3]), 0);
  for (float v : s) EXPECT_GT(v, 0.0f);

  unsigned char profile[500];
  // GetProfile is given no length, so the buffer has to hold the full 500 points. Zeroing it first
  // means that a peak above 0 can only come from the call.
  std::memset(profile, 0, sizeof profile);
  EXPECT_EQ(device->GetProfile(profile), 0);
  int peak = 0;
  for (unsigned char v : profile) peak = std::max<int>(peak, v);
  EXPECT_GT(peak, 0);

  float power = -1.0f;
  EXPECT_EQ(device->GetPower(&power), 0);
  EXPECT_GT(power, 0.0f);
}

TEST_F(UsbDeviceSimTest, StateSettersReachTheLibraryAndTheHeadsRegisters) {
  EXPECT_EQ(device->SetWidth(1, 0), 0);
  EXPECT_EQ(device->SetDelay(1575, 1), 0);
  EXPECT_EQ(device->SetClipLevels(0.1f, 0.9f), 0);
  EXPECT_EQ(device->SetTruncSize(2), 0);
  const VQStateRecord state = LibraryState();
  // The width call with 1 is expected as 100, and the delay call with 1575 as 0. Both are checked
  // twice, in the library's state and in the simulated head's registers, so a value that stops
  // halfway is noticed.
  EXPECT_EQ(state.Get<uint8_t>(VQStateRecord::kRegA028), 100);
  EXPECT_EQ(state.Get<int32_t>(VQStateRecord::kRegA026), 0);
  // Exact comparison works because both sides are the same float nearest to 0.1; a clip level
  // recomputed on the way could differ in its last bits.
  EXPECT_EQ(state.Get<float>(VQStateRecord::kClipLow), 0.1f);
  EXPECT_EQ(state.Get<float>(VQStateRecord::kClipHigh), 0.9f);
  // The one truncation size of 2 has to set both flags, on and wide.
  EXPECT_EQ(state.Get<int32_t>(VQStateRecord::kTruncOn), 1);
  EXPECT_EQ(state.Get<int32_t>(VQStateRecord::kTruncWide), 1);
  EXPECT_EQ(sim.Sim()->Register(headsim::kRegWidth0), 100);
  EXPECT_EQ(sim.Sim()->Register(headsim::kRegDelay1), 0);
}

TEST_F(UsbDeviceSimTest, LensMovesAndReportsItsPosition) {
  EXPECT_EQ(device->MoveLens(800), 0);
  int position = -1;
  EXPECT_EQ(device->GetLensPosition(&position), 0);
  EXPECT_EQ(position, 800);
  // Asks the simulated motor itself, so a device that merely repeats the requested target would
  // not pass.
  EXPECT_NEAR(sim.Sim()->MotorPosition(), 800.0, 0.5);
  // Refused targets leave the lens where it is.
  EXPECT_EQ(device->MoveLens(-4), 2);
  EXPECT_EQ(device->MoveLens(3201), 2);
  EXPECT_NEAR(sim.Sim()->MotorPosition(), 800.0, 0.5);
}

TEST_F(UsbDeviceSimTest, FocusRunResultsMatchTheLibraryAndTheBeam) {
  // The run comes first because all the getters below report its outcome. It leaves the profile
  // stream closed.
  EXPECT_EQ(device->RunFocus(), 0);
  EXPECT_EQ(device->IsStreamOpen(), 0);
  VQFocusPoints points;
  EXPECT_EQ(device->GetFocusData(&points), 0);
  VQFocusResults results;
  EXPECT_EQ(device->GetFocusResults(&results), 0);

  VQResultsData raw;
  Lib(vqxGET_RESULTS_DATA, &raw);
  for (int k = 0; k < 3; ++k) {
    // Compared for equality, without a tolerance: the device has to hand on the library's doubles
    // unchanged for each of the three axes.
    EXPECT_EQ(results.m2[k], raw.Get<double>(VQResultsData::Axis(VQResultsData::kM2, k)));
    EXPECT_EQ(results.ext2Wo[k], raw.Get<double>(VQResultsData::Axis(VQResultsData::kExtWaistDiameter, k)));
    EXPECT_EQ(results.waistPosition[k], raw.Get<int32_t>(VQResultsData::WaistCount(k)));
    EXPECT_GE(points.waistLocation[k], 0);
    EXPECT_LE(points.waistLocation[k], VQLENS_TRAVEL);
  }
  const headsim::Truth truth = sim.Sim()->GetTruth();
  // The tolerance is relative, 5 percent of the true value: a true M2 of 1.2 allows an error of
  // 0.06.
  EXPECT_NEAR(results.m2[VQAXIS_X], truth.external[0].m2, 0.05 * truth.external[0].m2);
  EXPECT_NEAR(results.ext2Wo[VQAXIS_R], truth.external[2].w0DiameterMm,
              0.05 * truth.external[2].w0DiameterMm);
  EXPECT_NEAR(results.focalLength, truth.focalLengthMm, 1.0);
  float focal = 0.0f;
  EXPECT_EQ(device->GetFocalLength(&focal), 0);
  // The getter delivers a float while the results hold a double, so the double is narrowed before
  // comparing.
  EXPECT_FLOAT_EQ(focal, static_cast<float>(results.focalLength));

  // The scan range reached the owner; the profile stream reopens on demand.
  float upper = 0, lower = 0;
  System().GetFocusScanRange(upper, lower);
  EXPECT_EQ(upper, points.scanRange[0]);
  EXPECT_EQ(lower, points.scanRange[1]);
  EXPECT_GE(upper, lower);
  unsigned char profile[500];
  EXPECT_EQ(device->GetProfile(profile), 0);
  EXPECT_EQ(device->IsStreamOpen(), 1);

  EXPECT_EQ(device->RunCurveFit(), 0);
}

// Doesn't use the fixture, since each status needs its own scenario before bring-up. The system is
// built and destroyed within each pass, and the trace names the status that failed.
TEST(UsbDeviceSimLimitTest, FocusLimitStatusIsTheAnswer) {
  for (int status : {CNV_FOCUSING_LIMIT, CNV_SAMPLE_SIZE_LIMIT, CNV_MECHANICAL_RESOLUTION_LIMIT,
                     CNV_ABERRATION_LIMIT, CNV_MAXIMUM_GAMMA_LIMIT}) {
    SCOPED_TRACE(status);
    SimOptions options;
    options.scenario = headsim::PresetFocusLimit(status);
    SimLiveSystem sim(options);
    ASSERT_EQ(sim.BringUp(), 0);
    EXPECT_EQ(sim.Device()->RunFocus(), status);
    VQFocusPoints points;
    // The status belongs to the run's data too: fetching the points afterwards repeats it instead
    // of answering 0.
    EXPECT_EQ(sim.Device()->GetFocusData(&points), status);
  }
}

TEST_F(UsbDeviceSimTest, SecondMomentsOfALiveProfile) {
  ASSERT_EQ(device->RunFocus(), 0);
  unsigned char profile[500];
  ASSERT_EQ(device->GetProfile(profile), 0);
  VQSecMomResult result;
  // The raw array is the input of the analysis, so it has to be filled before the call; the check
  // at index 250 makes sure it comes back unchanged.
  for (int i = 0; i < 500; ++i) result.raw[i] = profile[i];
  EXPECT_EQ(device->GetSecondMoments(&result), 0);
  EXPECT_GT(result.width, 0);
  EXPECT_GT(result.radialRmsDia, 0.0);
  EXPECT_LT(result.truncStart, result.truncStop);
  EXPECT_EQ(result.raw[250], profile[250]);

  // A profile without a beam gives no analysis and leaves the result alone.
  VQSecMomResult empty;
  empty.width = -5;
  EXPECT_EQ(device->GetSecondMoments(&empty), 2);
  EXPECT_EQ(empty.width, -5);
}

TEST_F(UsbDeviceSimTest, SingletWavelengthIsSetAndReportedInTheStep) {
  // The step is both input and output: it goes in as 2 and comes back as the wavelength reached.
  float step = 2.0f;
  EXPECT_EQ(device->SetWavelength(1064.0, &step, 0), 0);
  EXPECT_NEAR(step, 1064.0f, 0.01f);
  EXPECT_EQ(LibraryState().Get<double>(VQStateRecord::kWavelength), 1064.0);
}

TEST_F(UsbDeviceSimTest, HeadRecordEditsReachTheHeadsMemory) {
  EXPECT_EQ(device->SetAxisOffsets(15010, 14990, 15000, 15020), 0);
  VQDetectorImage image = HeadImage();
  EXPECT_EQ(image.Get<int32_t>(VQHeadRecord::kPositionOffsets), 15010);
  // The four offsets lie one after another as 32-bit values, so the fourth starts 3 * 4 = 12 bytes
  // after the first.
  EXPECT_EQ(image.Get<int32_t>(VQHeadRecord::kPositionOffsets + 12), 15020);

  // The head holds three lenses: no free slot.
  VQLensRecord current;
  std::memcpy(current.bytes, image.data() + VQDetectorImage::kLens, sizeof current.bytes);
  // Slot -1 leaves the choice of a free slot to the system; with none free the answer is 17.
  EXPECT_EQ(System().StoreLensRecord(current, -1), 17);

  // Once the data set counts slot 2 as free, the current lens is stored there.
  System().SetLensSlot(VQLensInfo(), 2);
  EXPECT_EQ(System().StoreLensRecord(current, -1), 0);
  image = HeadImage();
  EXPECT_EQ(image.Get<int16_t>(VQHeadRecord::kRecordWord), 265);
  const size_t entry = VQHeadRecord::SlotEntry(2);
  EXPECT_EQ(Text(image.data() + entry, VQHeadSlotEntry::kNameSize),
            Text(current.data() + VQLensRecord::kName, VQLensRecord::kNameSize));
  EXPECT_EQ(image.bytes[entry + VQHeadSlotEntry::kPage], 4);
  // Message byte 0 carries the slot to read, here 2, so the Lib helper with its zeroed message
  // can't be used. The library answers 1 for success, where the device methods answer 0.
  char message[256] = {2};
  VQLensRecord back;
  ASSERT_EQ(cnvHandler(vqxREAD_LENS_SLOT, message, &back, 0, 1), 1);
  using L = VQLensRecord;
  EXPECT_EQ(Text(back.data() + L::kName, L::kNameSize), Text(current.data() + L::kName, L::kNameSize));
  EXPECT_EQ(Text(back.data() + L::kSerial, L::kSerialSize),
            Text(current.data() + L::kSerial, L::kSerialSize));
}

TEST_F(UsbDeviceSimTest, SelectingAnotherLensSlotMakesItTheHeadsCurrentLens) {
  VQLensInfo target;
  int slot = -1;
  std::string name, serial;
  int type = 0;
  double lo = 0, hi = 0;
  System().GetLensInfo(name, type, serial, lo, hi);
  // Stops at the first named slot whose serial differs from the current lens. Picking the current
  // lens again would let the test pass without any change.
  for (int i = 0; i < 3 && slot < 0; ++i) {
    VQLensInfo entry;
    System().GetLensSlot(entry, i);
    if (!entry.name.empty() && entry.serial != serial) slot = i, target = entry;
  }
  ASSERT_GE(slot, 0) << "the scenario's head holds one other lens at least";
  EXPECT_EQ(device->SelectLensSlot(static_cast<char>(slot)), 0);
  const VQDetectorImage image = HeadImage();
  EXPECT_EQ(Text(image.data() + VQDetectorImage::kLens + VQLensRecord::kName, VQLensRecord::kNameSize),
            target.name);
  EXPECT_EQ(Text(image.data() + VQHeadRecord::kCurrentLensName, VQHeadRecord::kCurrentLensNameSize),
            target.name);
}

TEST_F(UsbDeviceSimTest, ADroppedLineGivesClearAnswersAndNoCrash) {
  // Each element starts with a different value, so a failed call that writes or swaps readings
  // would show.
  float f[4] = {-1, -2, -3, -4};
  sim.DropLine();
  EXPECT_EQ(device->GetPositions(&f[0], &f[1], &f[2], &f[3]), VQDEV_LINE_DROPPED);
  EXPECT_EQ(device->GetScaledPositions(&f[0], &f[1], &f[2], &f[3]), VQDEV_LINE_DROPPED);
  float azimuth = 5.0f;
  EXPECT_EQ(device->GetAzimuth(&azimuth), VQDEV_LINE_DROPPED);
  EXPECT_EQ(f[0], -1.0f);
  EXPECT_EQ(f[3], -4.0f);
  EXPECT_EQ(azimuth, 5.0f);
  unsigned char profile[500];
  std::memset(profile, 0x5A, sizeof profile);
  // The answer to a dropped line depends on the operation: readings give VQDEV_LINE_DROPPED, the
  // profile 2, and lens selection and axis offsets 11.
  EXPECT_EQ(device->GetProfile(profile), 2);
  EXPECT_EQ(profile[100], 0x5A);
  EXPECT_EQ(device->SelectLensSlot(0), 11);
  EXPECT_EQ(device->SetAxisOffsets(1, 2, 3, 4), 11);
  EXPECT_NE(device->RunFocus(), 0);
  // Deleting the device after the drop is clean.
  System().AttachDevice(nullptr);
  EXPECT_EQ(System().GetDevice(), nullptr);
}

}  // namespace
