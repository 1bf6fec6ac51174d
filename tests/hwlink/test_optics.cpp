// Lens optics against hand-computed values, the wavelength setting (clamps, focus check,
// doublet adjustment) through command 4 on a scripted head, and the azimuth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "hwlink/LensOptics.h"
#include "hwlink/Library.h"
#include "hwlink/hwlink.h"
#include "platform/win/clock.h"
#include "tests/hwlink/support_fakehead.h"

namespace {

using hwl::StoreAt;

TEST(LensOptics, SellmeierIndexOfAKnownGlass) {
  // N-BK7 (the record holds the square roots of the usual C coefficients, in µm).
  hwl::Sellmeier bk7;
  bk7.B[0] = 1.03961212;
  bk7.B[1] = 0.231792344;
  bk7.B[2] = 1.01046945;
  bk7.C[0] = std::sqrt(0.00600069867);
  bk7.C[1] = std::sqrt(0.0200179144);
  bk7.C[2] = std::sqrt(103.560653);
  EXPECT_NEAR(hwl::RefractiveIndex(bk7, 587.56), 1.51680, 2e-5);
  EXPECT_NEAR(hwl::RefractiveIndex(bk7, 1064.0), 1.50663, 2e-5);
  EXPECT_NEAR(hwl::RefractiveIndex(bk7, 632.8), 1.51509, 2e-5);
}

TEST(LensOptics, ThickElementAndSinglet) {
  // Thin-lens limit: F = 1 / ((n - 1)(1/R1 - 1/R2)), principal planes at the vertices.
  const hwl::ThickElement thin = hwl::ThickElementData(1.5, 100.0, -100.0, 0.0);
  EXPECT_DOUBLE_EQ(thin.F, 100.0);
  EXPECT_DOUBLE_EQ(thin.Ft, 100.0);
  EXPECT_DOUBLE_EQ(thin.H1, 0.0);
  EXPECT_DOUBLE_EQ(thin.H2, 0.0);
  EXPECT_DOUBLE_EQ(thin.E, 0.0);
  EXPECT_DOUBLE_EQ(thin.G, 100.0);

  // Biconvex n 1.5, R 50/-50, t 10: 1/F = 0.5·(0.04 + 0.5·10/(1.5·50·(-50))).
  const double F = 1.0 / (0.5 * (0.04 - 5.0 / 3750.0));
  const hwl::ThickElement e = hwl::ThickElementData(1.5, 50.0, -50.0, 10.0);
  EXPECT_NEAR(e.F, F, 1e-12);
  EXPECT_NEAR(e.Ft, 50.0, 1e-12);
  EXPECT_NEAR(e.H1, 0.5 * F * 10.0 / 75.0, 1e-12);
  EXPECT_NEAR(e.H2, -0.5 * F * 10.0 / 75.0, 1e-12);
  EXPECT_NEAR(e.G, F * (1.0 - 0.5 * 10.0 / 75.0), 1e-12);  // back focal distance
  EXPECT_NEAR(e.E, (1.0 - F / 75.0) * 10.0, 1e-12);

  const hwl::LensData s = hwl::SingletData(1.5, {50.0, -50.0, 10.0});
  EXPECT_EQ(s.F, e.F);
  EXPECT_EQ(s.P, e.E);
  EXPECT_EQ(s.D, e.G);
}

TEST(LensOptics, DoubletOfThinElements) {
  // Two thin elements of 100 mm 20 mm apart: F = 1/(1/F1 + 1/F2 - d/(F1·F2)), back focal
  // distance F·(1 - d/F1).
  const hwl::ElementShape thin{100.0, -100.0, 0.0};
  const hwl::LensData d = hwl::DoubletData(1.5, thin, thin, 20.0);
  EXPECT_NEAR(d.F, 1.0 / 0.018, 1e-9);
  EXPECT_NEAR(d.D, d.F * (1.0 - 20.0 / 100.0), 1e-9);
  EXPECT_NEAR(d.P, (1.0 - 2.0 * d.F / 100.0) * 20.0, 1e-9);
  // With no separation it is one lens of twice the power.
  EXPECT_NEAR(hwl::DoubletData(1.5, thin, thin, 0.0).F, 50.0, 1e-12);
}

TEST(LensOptics, WavelengthClampsAndFocusCheck) {
  double lower = 0.0, upper = 0.0;
  hwl::WavelengthRange(400.0, 1100.0, 300.0, 1800.0, &lower, &upper);
  EXPECT_EQ(lower, 400.0);
  EXPECT_EQ(upper, 1100.0);
  struct Case {
    double requested, set;
    bool focusMoved;
  } cases[] = {
      {1500.0, 1100.0, true}, {1105.0, 1100.0, false}, {400.0, 400.0, false},
      {350.0, 400.0, true},   {1100.0, 1100.0, false}, {632.8, 632.8, false},
  };
  for (const Case& c : cases) {
    const double set = hwl::ClampWavelength(c.requested, lower, upper);
    EXPECT_EQ(set, c.set) << c.requested;
    EXPECT_EQ(hwl::WavelengthMovedFocus(set, c.requested), c.focusMoved) << c.requested;
  }
  EXPECT_TRUE(hwl::PotErrorAccepted(0.1));
  EXPECT_TRUE(hwl::PotErrorAccepted(-0.1));
  EXPECT_FALSE(hwl::PotErrorAccepted(0.1000001));
  EXPECT_FALSE(hwl::PotErrorAccepted(std::nan("")));
  EXPECT_DOUBLE_EQ(hwl::DoubletTargetSeparation(1.0, -3.0, 3.5, 1.5), 1.0);  // x² - 3x + 2
}

TEST(LensOptics, AzimuthFromCounts) {
  double c[7] = {10.0, 0.5, 2.0, 3.0, 4.0, 5.0, 0.0};
  EXPECT_DOUBLE_EQ(hwl::AzimuthCalibrated(c, 100.0), 10.0 + 50.0 + 3.0 + 5.0);  // c6 = 0
  c[6] = 400.0;
  const double g = 6.28318530718 / 400.0;
  EXPECT_DOUBLE_EQ(hwl::AzimuthCalibrated(c, 100.0),
                   10.0 + 50.0 + 2.0 * std::sin(g * 100.0) + 3.0 * std::cos(g * 100.0) +
                       4.0 * std::sin(2 * g * 100.0) + 5.0 * std::cos(2 * g * 100.0));
}

// Command 4 on the scripted head: a singlet (the good head memory) or a doublet of two thin
// elements of n = 1.5 whose target separation is 10 mm (pot: 0.01 mm per count).
class WavelengthTest : public hwltest::LibTest {
 protected:
  void MakeDoublet() {
    uint8_t* lens = head().memory.data() + 2 * 256;
    StoreAt<int16_t>(lens, 2, 0);
    std::memcpy(lens + 4, "2D100", 6);
    StoreAt<double>(lens, 68, 1.0);    // a
    StoreAt<double>(lens, 76, -30.0);  // b
    StoreAt<double>(lens, 84, 201.5);  // c: b² - 4a(c - n) = 100, target (30 - 10) / 2
    StoreAt<double>(lens, 92, 1.25);   // B1, C1 = 0: n = 1.5 at every wavelength
    StoreAt<double>(lens, 140, 0.01);  // pot slope
    StoreAt<double>(lens, 148, 0.0);   // pot offset
    for (size_t e : {156u, 180u}) {
      StoreAt<double>(lens, e, 100.0);
      StoreAt<double>(lens, e + 8, -100.0);
    }
    StoreAt<double>(lens, 220, 2.0);  // pot term factor
  }
  void SetUpSinglet() {
    uint8_t* lens = head().memory.data() + 2 * 256;
    StoreAt<double>(lens, 92, 1.25);
    StoreAt<double>(lens, 156, 100.0);
    StoreAt<double>(lens, 164, -100.0);
  }
  void Init() {
    int32_t status = 0;
    Run(vqxINIT_HARDWARE, &status);
    ASSERT_EQ(status, 1);
  }
  void SetWavelength(double nm) {
    hwl::VQStateRecord s;
    Run(vqxGET_STATE, s.data());
    s.Set<double>(hwl::VQStateRecord::kWavelength, nm);
    Run(vqxSET_STATE, s.data());
  }
  uint16_t Step(float step, float* out) {
    *out = step;
    return Run(vqxSET_LAMBDA, out);
  }
  void SetUp() override {
    vqwin::SetMonotonicClock({[this] { return clockMs; }, [this](uint32_t ms) { clockMs += ms; }});
  }
  void TearDown() override {
    vqwin::ResetMonotonicClock();
    LibTest::TearDown();
  }
  uint64_t clockMs = 0;
};

TEST_F(WavelengthTest, SingletStepZeroClampsAndChecksTheFocus) {
  SetUpSinglet();
  Init();
  EXPECT_NEAR(lib.measure.focalLength, 100.0, 1e-12);  // optics of the initialisation
  struct Case {
    double requested;
    float set;
    int32_t validAfter;
  } cases[] = {{1500.0, 1100.0f, 0}, {1105.0, 1100.0f, 1}, {400.0, 400.0f, 1}, {632.8, 632.8f, 1}};
  for (const Case& c : cases) {
    lib.focusValid = 1;
    SetWavelength(c.requested);
    float v = 0.0f;
    EXPECT_EQ(Step(0.0f, &v), 1) << c.requested;
    EXPECT_EQ(v, c.set);
    EXPECT_STREQ(msg, "Lambda set finished(singlet).");
    EXPECT_EQ(lib.focusValid, c.validAfter) << c.requested;
    hwl::VQStateRecord s;
    Run(vqxGET_STATE, s.data());
    EXPECT_EQ(static_cast<float>(s.Get<double>(hwl::VQStateRecord::kWavelength)), c.set);
    EXPECT_EQ(s.Get<int32_t>(hwl::VQStateRecord::kFocusValid), c.validAfter);
  }
  // Steps 1 and 2 belong to a doublet; 7 and -1 are no steps.
  for (float step : {1.0f, 2.0f, 1.9f, 7.0f, -1.0f}) {
    float v = 0.0f;
    EXPECT_EQ(Step(step, &v), 0) << step;
    EXPECT_EQ(v, 0.0f);
    EXPECT_STREQ(msg, "Failed Lambda set.");
  }
}

TEST_F(WavelengthTest, DoubletAdjustment) {
  MakeDoublet();
  Init();
  head().motor = 345;  // where the lens stands before the adjustment

  // Step 2 before any step 0 has no target separation: it fails without a transfer.
  usb().ClearLog();
  float v = 0.0f;
  EXPECT_EQ(Step(2.0f, &v), 0);
  EXPECT_STREQ(msg, "Failed Lambda set.");
  EXPECT_TRUE(Requests().empty());

  // Step 0 parks the lens for the adjustment and answers the pot error: 1010 counts are
  // 10.1 mm against the target of 10 mm.
  head().converter[1] = 1010;
  usb().ClearLog();
  EXPECT_EQ(Step(0.0f, &v), 0);
  EXPECT_STREQ(msg, "Doublet pot error value returned.");
  EXPECT_NEAR(v, 1.0f, 1e-5);
  EXPECT_NEAR(lib.measure.targetSeparation, 10.0, 1e-12);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"IN B9 v=0000 i=0000 len=2", "IN B2 v=082A i=0001 len=2",
                                                  "IN B9 v=0000 i=0000 len=2", "IN B5 v=A02B i=0000 len=2"}));

  // Step 1 while the operator turns the ring; step 2 refuses an error above 0.1 %.
  head().converter[1] = 998;
  EXPECT_EQ(Step(1.0f, &v), 0);
  EXPECT_NEAR(v, -0.2f, 1e-5);
  EXPECT_EQ(Step(2.0f, &v), 0);
  EXPECT_NEAR(v, -0.2f, 1e-5);
  EXPECT_STREQ(msg, "Doublet pot error value returned.");

  // Within 0.1 %: the separation is taken, the lens goes home and back to where it stood.
  head().converter[1] = 1000;
  lib.focusValid = 1;
  usb().ClearLog();
  const uint64_t before = clockMs;
  EXPECT_EQ(Step(2.0f, &v), 1);
  EXPECT_STREQ(msg, "Doublet Lambda set finished.");
  EXPECT_FLOAT_EQ(v, 632.8f);
  EXPECT_EQ(clockMs - before, 1000u);  // one second of settling
  EXPECT_EQ(Requests(), (std::vector<std::string>{"IN B5 v=A02B i=0000 len=2", "IN B8 v=0001 i=0000 len=1",
                                                  "IN B9 v=0000 i=0000 len=2", "IN B2 v=0159 i=0001 len=2",
                                                  "IN B9 v=0000 i=0000 len=2"}));
  EXPECT_NEAR(lib.measure.keptSeparation, 10.0, 1e-12);
  EXPECT_NEAR(lib.measure.focalLength, 1.0 / (0.02 - 10.0 / 10000.0), 1e-9);
  EXPECT_NEAR(lib.measure.potTerm, 0.5 * 2.0, 1e-12);  // (n - 1) × pot term factor
  EXPECT_EQ(lib.focusValid, 1);                        // the wavelength did not move
}

TEST_F(WavelengthTest, UnreachableDoubletTargetGivesAnErrorThatIsNoNumber) {
  // b² - 4a(c - n) < 0: no separation gives this index. The pot readings of steps 0 and 1
  // tell it as an error that is no number (no deviation the operator could take for 0 %);
  // step 2 never accepts it.
  MakeDoublet();
  StoreAt<double>(head().memory.data() + 2 * 256, 84, 230.0);
  Init();
  head().converter[1] = 1000;
  for (float step : {0.0f, 1.0f}) {
    float v = 0.0f;
    EXPECT_EQ(Step(step, &v), 0) << step;
    EXPECT_STREQ(msg, "Doublet pot error value returned.") << step;
    EXPECT_TRUE(std::isnan(v)) << step;
  }
  float v = 0.0f;
  EXPECT_EQ(Step(2.0f, &v), 0);
  EXPECT_STREQ(msg, "Failed Lambda set.");
  EXPECT_EQ(lib.measure.keptSeparation, 0.0);
}

TEST_F(WavelengthTest, DoubletPotReadFailureFailsTheStep) {
  MakeDoublet();
  Init();
  float v = 0.0f;
  head().converter[1] = 1000;
  ASSERT_EQ(Step(0.0f, &v), 0);
  usb().FailAll(vqusb::CallMatch::Request(0xB5));
  for (float step : {1.0f, 2.0f, 0.0f}) {
    v = 5.0f;
    EXPECT_EQ(Step(step, &v), 0) << step;
    EXPECT_EQ(v, 0.0f);
    EXPECT_STREQ(msg, "Failed Lambda set.");
  }
}

TEST_F(WavelengthTest, BlankWavelengthRangeSetsNothing) {
  SetUpSinglet();
  uint8_t* det = head().memory.data() + 5 * 256;
  std::memset(det + 115, 0xFF, 8);  // limits that are no numbers
  Init();
  float v = 0.0f;
  EXPECT_EQ(Step(0.0f, &v), 0);
  EXPECT_STREQ(msg, "Failed Lambda set.");
  EXPECT_EQ(lib.wavelength, 632.8);
}

TEST_F(WavelengthTest, AzimuthCommand) {
  SetUpSinglet();
  Init();
  head().converter[0] = 0xF400 | 1024;  // the high nibble is not part of the counts
  float az = -1.0f;
  EXPECT_EQ(Run(vqxGET_AZIMUTH, &az), 1);
  EXPECT_STREQ(msg, "Testing vqxGET_AZIMUTH.");
  EXPECT_FLOAT_EQ(az, 90.0f);  // c1 = 360 / 4096
  EXPECT_EQ(lib.results.Get<double>(hwl::VQResultsData::kAzimuth), 90.0);

  usb().FailAll(vqusb::CallMatch::Request(0xB5));
  az = -1.0f;
  EXPECT_EQ(Run(vqxGET_AZIMUTH, &az), 0);
  EXPECT_EQ(az, -1.0f);
  usb().Vanish();
  EXPECT_EQ(Run(vqxGET_AZIMUTH, &az), 22);
  EXPECT_EQ(az, -1.0f);
  EXPECT_EQ(lib.results.Get<double>(hwl::VQResultsData::kAzimuth), 90.0);
}

}  // namespace
