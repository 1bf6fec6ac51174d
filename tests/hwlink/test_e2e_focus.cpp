// End to end: focus runs through the library's commands on the simulated head, compared
// with the simulated truth; the limit statuses, the refit, the request sequence of a scan,
// failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "hwlink/FocusResults.h"
#include "hwlink/Library.h"
#include "hwlink/SecondMoment.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"
#include "platform/usb/recording.h"
#include "platform/win/clock.h"
#include "tests/hwlink/support_simhead.h"

namespace {

using rd = hwl::VQResultsData;
using fd = hwl::VQFocusData;
using S = hwl::VQStateRecord;

using hwltest::SimHead;
using hwltest::VirtualClock;
using Library = hwltest::SimLibrary;

double Triple(const hwl::VQResultsData& r, size_t off, int axis) { return r.Get<double>(off + 8 * axis); }

TEST(EndToEnd, ResultsMatchTheSimulatedBeam) {
  const char* scenarios[] = {"round",
                             "astigmatic",
                             "accuracy-m2-1.0-segment0",
                             "accuracy-m2-1.5-segment0",
                             "accuracy-m2-3.0-segment0",
                             "accuracy-m2-1.0-segment1",
                             "accuracy-m2-1.5-segment1",
                             "accuracy-m2-3.0-segment1"};
  for (const char* name : scenarios) {
    SCOPED_TRACE(name);
    SimHead head(name);
    Library L;
    L.Init();
    EXPECT_EQ(L.Focus(), 0x0101);
    EXPECT_STREQ(L.msg, "FOCUS successful.");
    const hwl::VQStateRecord s = L.State();
    EXPECT_EQ(s.Get<int32_t>(S::kFocusValid), 1);
    EXPECT_EQ(s.Get<int32_t>(S::kFocusStatus), 0);
    const hwl::VQResultsData r = L.Results();
    EXPECT_EQ(r.Get<int32_t>(rd::kValid), 1);
    const headsim::Truth t = head.sim->GetTruth();
    for (int a = 0; a < 3; ++a) {
      SCOPED_TRACE("XYR"[a]);
      const headsim::AxisTruth& want = t.external[a];
      EXPECT_NEAR(Triple(r, rd::kM2, a), want.m2, 0.02 * want.m2);
      EXPECT_NEAR(Triple(r, rd::kExtWaistDiameter, a), want.w0DiameterMm, 0.02 * want.w0DiameterMm);
      EXPECT_NEAR(Triple(r, rd::kExtZo, a), want.zoM, 0.001 + 0.02 * std::fabs(want.zoM));
      EXPECT_NEAR(Triple(r, rd::kExtZr, a), want.zrM, 0.03 * want.zrM);
      EXPECT_NEAR(Triple(r, rd::kExtDivergence, a), want.divergenceMrad, 0.03 * want.divergenceMrad);
    }
    // The internal waist of each axis lies on the plane the simulation puts it on.
    for (int a = 0; a < 2; ++a)
      EXPECT_EQ(r.Get<int32_t>(rd::kWaistCounts + 4 * a) > 1600, t.internal[a].plane == 1);
    EXPECT_NEAR(r.Get<double>(rd::kFocalLength), t.focalLengthMm, 0.001 * t.focalLengthMm);
  }
}

TEST(EndToEnd, LimitScenariosAreClassified) {
  for (int status : {CNV_FOCUSING_LIMIT, CNV_SAMPLE_SIZE_LIMIT, CNV_MECHANICAL_RESOLUTION_LIMIT,
                     CNV_ABERRATION_LIMIT, CNV_MAXIMUM_GAMMA_LIMIT}) {
    SCOPED_TRACE(status);
    SimHead head(headsim::PresetFocusLimit(status));
    Library L;
    L.Init();
    EXPECT_EQ(L.Focus(), 0x0101);
    const hwl::VQStateRecord s = L.State();
    EXPECT_EQ(s.Get<int32_t>(S::kFocusStatus), status);
    EXPECT_EQ(s.Get<int32_t>(S::kFocusValid), 1);
    EXPECT_EQ(L.Results().Get<int32_t>(rd::kValid), 1);
  }
}

TEST(EndToEnd, RefitOfTheStoredScanGivesTheSameResults) {
  for (const char* name : {"astigmatic", "accuracy-m2-1.5-segment1"}) {
    SCOPED_TRACE(name);
    SimHead head(name);
    Library L;
    L.Init();
    ASSERT_EQ(L.Focus(), 0x0101);
    const hwl::VQResultsData first = L.Results();
    const hwl::VQFocusData firstData = L.FocusData();
    // Move the beam: a refit works on the kept samples, not on a new sweep.
    head.sim->SetBeam(2, {0.8, 2.0, 100.0});
    int32_t valid = -1;
    EXPECT_EQ(L.Run(vqxCURVEFIT, &valid), 1);
    EXPECT_EQ(valid, 1);
    EXPECT_STREQ(L.msg, "Curvefit sucessful.");
    const hwl::VQResultsData again = L.Results();
    EXPECT_EQ(std::memcmp(first.data() + rd::kM2, again.data() + rd::kM2, rd::kSize - rd::kM2), 0);
    const hwl::VQFocusData againData = L.FocusData();
    EXPECT_EQ(std::memcmp(firstData.data(), againData.data(), fd::kSize), 0);
  }
}

TEST(EndToEnd, ScanRequestSequence) {
  SimHead head("round");
  Library L;
  L.Init();
  head.usb->ClearLog();
  const int opens = head.usb->Opens();
  ASSERT_EQ(L.Focus(), 0x0101);
  const std::vector<std::string> req = head.Requests();
  const hwl::VQFocusData d = L.FocusData();
  char x[40], y[40], r[40];
  std::snprintf(x, sizeof x, "IN B2 v=%04X i=0001 len=2", d.Get<int32_t>(fd::kEdges));
  std::snprintf(y, sizeof y, "IN B2 v=%04X i=0001 len=2", d.Get<int32_t>(fd::kEdges + 4));
  std::snprintf(r, sizeof r, "IN B2 v=%04X i=0001 len=2", d.Get<int32_t>(fd::kEdges + 8));
  const std::string B9 = "IN B9 v=0000 i=0000 len=2", B7 = "IN B7 v=0000 i=0000 len=8";
  std::vector<std::string> expected = {"IN B8 v=0000 i=0000 len=1", B9, B7, "IN BA v=0640 i=0000 len=2", B9};
  for (int k = 0; k < 130; ++k) expected.push_back(B7);
  for (const std::string& s :
       {std::string(x), B9, B7, std::string(y), B9, B7, std::string(r), B9, std::string(r), B9})
    expected.push_back(s);
  expected.push_back("IN B5 v=A022 i=0000 len=2");  // the results azimuth
  EXPECT_EQ(req, expected);
  EXPECT_EQ(head.usb->Opens(), head.usb->Closes());
  // Every sample read opened the device on its own.
  EXPECT_EQ(head.usb->Opens() - opens, static_cast<int>(expected.size()));

  // The results: a positions read, then the azimuth and the motor position.
  head.usb->ClearLog();
  L.Results();
  EXPECT_EQ(head.Requests(),
            (std::vector<std::string>{"IN B4 v=0000 i=0000 len=16", "IN B5 v=A022 i=0000 len=2", B9}));
  // The refit: the lens to the R edge by the results and by the refit, then the azimuth.
  head.usb->ClearLog();
  int32_t valid = 0;
  L.Run(vqxCURVEFIT, &valid);
  EXPECT_EQ(head.Requests(), (std::vector<std::string>{r, B9, r, B9, "IN B5 v=A022 i=0000 len=2"}));
}

TEST(EndToEnd, FocusDataRecord) {
  SimHead head("astigmatic");
  Library L;
  L.Init();
  ASSERT_EQ(L.Focus(), 0x0101);
  const hwl::VQFocusData d = L.FocusData();
  EXPECT_STREQ(L.msg, "Testing vqxGET_FOCUS_DATA.");
  EXPECT_EQ(d.Get<int32_t>(fd::kValid), 1);
  const hwl::MeasureState& ms = L.lib.measure;
  for (int j : {0, 129, 130, 259}) {
    EXPECT_EQ(d.Get<uint16_t>(fd::kChannelA + 2 * j), ms.samplesA[j]);
    EXPECT_EQ(d.Get<uint16_t>(fd::kChannelB + 2 * j), ms.samplesB[j]);
  }
  const float lower = d.Get<float>(fd::kRangeLower), upper = d.Get<float>(fd::kRangeUpper);
  EXPECT_LE(lower, 0.0f);
  EXPECT_GE(upper, 0.0f);
  EXPECT_LT(lower, upper);
  EXPECT_EQ(d.Get<double>(fd::kPrincipalPlane), ms.principalOffset);
  // The fitted external R curve runs over the common range and is narrowest at the waist.
  const hwl::VQResultsData r = L.Results();
  EXPECT_FLOAT_EQ(d.Get<float>(fd::kExternalR), lower);
  double narrowest = 1e9;
  for (int j = 0; j < 260; ++j) narrowest = std::fmin(narrowest, d.Get<float>(fd::kExternalR + 8 * j + 4));
  EXPECT_GE(narrowest, Triple(r, rd::kExtWaistDiameter, 2) / 2.0 * 0.999);
  // The measured X curve through the lens: sample × scale × sqrt(Gamma X).
  EXPECT_NEAR(d.Get<float>(fd::kExternalX + 8 * 50 + 4),
              ms.samplesA[50] * 0.000354 * std::sqrt(Triple(r, rd::kGamma, 0)), 1e-5);
}

TEST(EndToEnd, ResultsBeforeAnyScanAreZeros) {
  SimHead head("round");
  Library L;
  L.Init();
  std::vector<uint8_t> rec(rd::kSize, 0x5A);
  EXPECT_EQ(L.Run(vqxGET_RESULTS_DATA, rec.data()), 0);
  EXPECT_STREQ(L.msg, "Test vqxGET_RESULTS_DATA.");
  EXPECT_EQ(rec, std::vector<uint8_t>(rd::kSize, 0));
}

TEST(EndToEnd, SweepWithoutOneWaistFailsTheScan) {
  SimHead head("round");
  Library L;
  L.Init();
  head.sim->SetBeam(2, {30.0, 1.0, 0.0});  // so wide that the sweep sees no single waist
  head.usb->ClearLog();
  const int32_t word = L.Focus();
  EXPECT_STREQ(L.msg, "FOCUS unsuccessful.");
  EXPECT_NE(word, 0x0101);
  EXPECT_EQ(head.Requests().back(), "IN B8 v=0000 i=0000 len=1");  // the lens goes home
  const hwl::VQFocusData d = L.FocusData();
  EXPECT_EQ(d.Get<int32_t>(fd::kValid), 0);
  EXPECT_EQ(d.Get<int32_t>(fd::kEdges), 750);
  EXPECT_EQ(d.Get<int32_t>(fd::kEdges + 4), 850);
  EXPECT_EQ(d.Get<int32_t>(fd::kEdges + 8), 800);
  for (int a = 0; a < 3; ++a) EXPECT_EQ(d.Get<int32_t>(fd::kFlags + 4 * a), 1);
}

TEST(EndToEnd, FitWithoutNumbersIsAFailedScan) {
  // A lens record whose glass data are blank gives optics that are no numbers.
  SimHead head("round");
  const std::vector<uint8_t> mem = head.sim->Memory();
  head.sim->WriteMemory(mem[274] * 256 + 92, std::vector<uint8_t>(48, 0xFF));
  Library L;
  int32_t status = 0;
  L.Run(vqxINIT_HARDWARE, &status);
  ASSERT_EQ(status, 1);
  EXPECT_EQ(L.Focus(), 0);  // reported as a scan without waists
  EXPECT_STREQ(L.msg, "FOCUS unsuccessful.");
  const hwl::VQStateRecord s = L.State();
  EXPECT_EQ(s.Get<int32_t>(S::kFocusValid), 0);
  EXPECT_EQ(s.Get<int32_t>(S::kFocusStatus), 0);
  const hwl::VQResultsData r = L.Results();
  EXPECT_EQ(r.Get<int32_t>(rd::kValid), 0);
  EXPECT_EQ(r.Get<double>(rd::kM2), 0.0);  // nothing was packed
  const hwl::VQFocusData d = L.FocusData();
  EXPECT_EQ(d.Get<int32_t>(fd::kEdges + 8), 800);
  EXPECT_EQ(d.Get<uint32_t>(fd::kInternalR + 4 * 100), 0u);  // curves not written

  int32_t valid = -1;
  EXPECT_EQ(L.Run(vqxCURVEFIT, &valid), 0);
  EXPECT_EQ(valid, 0);
  EXPECT_STREQ(L.msg, "Curvefit unsucessful.");
}

TEST(EndToEnd, LineDroppedDuringTheSweepFailsTheScanAndKeepsTheStoredScan) {
  // The line drops before the scan, or in the middle of its 130 sample reads (the scan opens
  // the device five times before the sweep).
  for (int failingOpen : {1, 70}) {
    SCOPED_TRACE(failingOpen);
    SimHead head("round");
    Library L;
    L.Init();
    ASSERT_EQ(L.Focus(), 0x0101);
    const hwl::VQResultsData first = L.Results();
    const hwl::VQFocusData firstData = L.FocusData();

    head.sim->SetBeam(2, {0.8, 2.0, 100.0});  // what a sweep would see now differs
    head.usb->FailFrom(vqusb::CallMatch::Opens(), failingOpen);
    EXPECT_EQ(L.Focus(), 0) << "reported as a scan without waists";
    EXPECT_STREQ(L.msg, "FOCUS unsuccessful.");
    head.usb->ClearFaults();
    EXPECT_EQ(head.usb->Opens(), head.usb->Closes());

    const hwl::VQStateRecord s = L.State();
    EXPECT_EQ(s.Get<int32_t>(S::kFocusValid), 0);
    EXPECT_EQ(s.Get<int32_t>(S::kFocusStatus), 0);
    const hwl::VQFocusData d = L.FocusData();
    EXPECT_EQ(d.Get<int32_t>(fd::kEdges + 8), 800);
    const size_t samples = fd::kInternalR - fd::kChannelA;  // both channels' samples
    EXPECT_EQ(std::memcmp(d.data() + fd::kChannelA, firstData.data() + fd::kChannelA, samples), 0)
        << "the samples of the stored scan";
    // A refit of the stored scan gives its results again.
    int32_t valid = -1;
    EXPECT_EQ(L.Run(vqxCURVEFIT, &valid), 1);
    const hwl::VQResultsData again = L.Results();
    EXPECT_EQ(std::memcmp(first.data() + rd::kM2, again.data() + rd::kM2, rd::kSize - rd::kM2), 0);
  }
}

TEST(EndToEnd, CommandsBeforeInitialisationFail) {
  SimHead head("round");
  Library L;
  int32_t word = -1;
  EXPECT_EQ(L.Run(vqxFOCUS, &word), 0);
  EXPECT_EQ(word, 0);
  EXPECT_STREQ(L.msg, "FOCUS unsuccessful.");
  int32_t valid = -1;
  EXPECT_EQ(L.Run(vqxCURVEFIT, &valid), 0);
  EXPECT_EQ(valid, 0);
  EXPECT_STREQ(L.msg, "Curvefit unsucessful.");
  EXPECT_TRUE(head.Requests().empty());
}

TEST(EndToEnd, RefitWithoutAScanFails) {
  SimHead head("round");
  Library L;
  L.Init();
  int32_t valid = -1;
  EXPECT_EQ(L.Run(vqxCURVEFIT, &valid), 0);
  EXPECT_EQ(valid, 0);
}

TEST(EndToEnd, DoubletAdjustedThenFocused) {
  headsim::Scenario s = SimHead::Preset("round");
  s.lens = 1;  // the doublet; its ring set to the gap the wavelength asks for
  SimHead head(s);
  VirtualClock clock;  // the settling second of the adjustment passes at once
  Library L;
  int32_t status = 0;
  L.Run(vqxINIT_HARDWARE, &status);
  ASSERT_EQ(status, 1);
  float v = 0.0f;
  EXPECT_EQ(L.Run(vqxSET_LAMBDA, &v), 0);
  EXPECT_STREQ(L.msg, "Doublet pot error value returned.");
  EXPECT_LT(std::fabs(v), 0.1f);
  v = 2.0f;
  EXPECT_EQ(L.Run(vqxSET_LAMBDA, &v), 1);
  EXPECT_STREQ(L.msg, "Doublet Lambda set finished.");
  ASSERT_EQ(L.Focus(), 0x0101);
  const hwl::VQResultsData r = L.Results();
  const headsim::Truth t = head.sim->GetTruth();
  EXPECT_NEAR(r.Get<double>(rd::kFocalLength), t.focalLengthMm, 0.002 * t.focalLengthMm);
  EXPECT_NEAR(Triple(r, rd::kM2, 2), t.external[2].m2, 0.02 * t.external[2].m2);
  EXPECT_NEAR(Triple(r, rd::kExtWaistDiameter, 2), t.external[2].w0DiameterMm,
              0.02 * t.external[2].w0DiameterMm);
  EXPECT_NEAR(Triple(r, rd::kExtZo, 2), t.external[2].zoM, 0.001 + 0.02 * t.external[2].zoM);
  EXPECT_EQ(clock.now, 1000u);
}

// With the internal waist parked on plane 1 (the plane of the fresh profile), the radial
// diameter of the profile is twice the beam's radius there.
TEST(EndToEnd, SecondMomentsOfTheSimulatedProfile) {
  for (const char* name : {"accuracy-m2-1.0-segment1", "accuracy-m2-3.0-segment1"}) {
    SCOPED_TRACE(name);
    headsim::Scenario s = SimHead::Preset(name);
    s.power_mw = 0.02;  // the profile through the pinhole stays below saturation
    SimHead head(s);
    Library L;
    L.Init();
    ASSERT_EQ(L.Focus(), 0x0101);
    std::vector<uint8_t> rec(hwl::VQSecondMomentData::kSize, 0);  // offset 0 = 0: a fresh profile
    EXPECT_EQ(L.Run(vqxGET_SECOND_MOMENT_DATA, rec.data()), 1);
    double W = 0.0;
    head.sim->WithHead([&W](headsim::Head& h) { W = h.GetOptics().Radius(0, 1, h.MotorPosition()); });
    const double u = hwl::LoadAt<int32_t>(rec.data(), hwl::VQSecondMomentData::kWidthValue) * 0.0005;
    EXPECT_EQ(hwl::LoadAt<int32_t>(rec.data(), hwl::VQSecondMomentData::kStatus), 0);
    EXPECT_NEAR(hwl::LoadAt<double>(rec.data(), hwl::VQSecondMomentData::kDiameter), 2.0 * W, u);
  }

  // No light on plane 1: the profile is all background, the analysis fails with 36.
  headsim::Scenario dark = SimHead::Preset("round");
  dark.power_mw = 0.0;
  dark.profile_background = 0.0;
  SimHead head(dark);
  Library L;
  L.Init();
  L.lib.focusValid = 1;  // the analysis runs on the last valid focus
  std::vector<uint8_t> rec(hwl::VQSecondMomentData::kSize, 0);
  EXPECT_EQ(L.Run(vqxGET_SECOND_MOMENT_DATA, rec.data()), 1);
  EXPECT_EQ(hwl::LoadAt<int32_t>(rec.data(), hwl::VQSecondMomentData::kStatus), CNV_SECMOM_FAILED);
}

}  // namespace
