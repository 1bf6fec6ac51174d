// The pointing computation on the simulated head, through the library and the live data
// set: a beam whose tilt and centre drift by the head's clock, sampled as a run samples
// it, gives the drift back as angles and translations.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "headsim/presets.h"
#include "modes/pointing/VQPointingCalc.h"
#include "platform/win/clock.h"
#include "tests/core/support_sim.h"

namespace {

// The process's monotonic clock stands where the test puts it (the head's drift follows
// it); every Sleep of the code under test takes at most 1 ms of real time, so the
// data-grabber thread keeps reading.
class VirtualClock {
 public:
  VirtualClock() {
    vqwin::MonotonicClock clock;
    clock.nowMs = [this] { return now.load(); };
    clock.sleepMs = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms ? 1 : 0)); };
    vqwin::SetMonotonicClock(clock);
  }
  ~VirtualClock() { vqwin::ResetMonotonicClock(); }
  std::atomic<uint64_t> now{0};
};

// The beam of the run: its tilt and centre at the start and their drift per minute.
struct Drift {
  double tilt0[2] = {0.1, -0.05};     // mrad
  double tiltRate[2] = {0.3, -0.25};  // mrad per minute
  double centre0[2] = {0.0, 0.0};     // mm
  double centreRate[2] = {0.02, -0.03};
  double Tilt(int axis, double minutes) const { return tilt0[axis] + tiltRate[axis] * minutes; }
  double Centre(int axis, double minutes) const { return centre0[axis] + centreRate[axis] * minutes; }
};

class PointingOnSim : public ::testing::Test {
 protected:
  void SetUp() override {
    vqtest::SimOptions options;
    options.scenario = headsim::PresetPointing();
    Drift d;
    options.scenario.tilt_x_mrad = d.tilt0[0], options.scenario.tilt_y_mrad = d.tilt0[1];
    options.scenario.tilt_drift_x_mrad_per_min = d.tiltRate[0];
    options.scenario.tilt_drift_y_mrad_per_min = d.tiltRate[1];
    options.scenario.centroid_drift_x_mm_per_min = d.centreRate[0];
    options.scenario.centroid_drift_y_mm_per_min = d.centreRate[1];
    sim = std::make_unique<vqtest::SimLiveSystem>(options);
    ASSERT_EQ(0, sim->BringUpLive());
    VQSystem& s = sim->System();
    ASSERT_EQ(0, s.RunFocus());
    ASSERT_EQ(0, s.RefreshFocusResults());
    s.MoveLens(-3);
    ASSERT_EQ(1, s.IsLensAtWaistR());
    FreshReading();
  }
  void TearDown() override { sim.reset(); }

  // Waits until the data set's live reading was taken at the clock's present time: the
  // grabber reads the positions twice a pass, so after six reads the pass before the
  // last one started after now and has been swapped in.
  void FreshReading() {
    sim->Usb().ClearLog();
    for (int i = 0; i < 5000; ++i) {
      const auto calls = sim->Usb().Calls();
      const auto reads = std::count_if(calls.begin(), calls.end(), [](const vqusb::CallRecord& c) {
        return c.vendor && c.request.request == 0xB4;
      });
      if (reads >= 6) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "no fresh live reading";
  }

  VirtualClock clock;  // before the head: its clock starts at 0
  std::unique_ptr<vqtest::SimLiveSystem> sim;
};

// A two-minute run sampled every two seconds; each setting is then computed over the same
// samples, as the view recomputes them when a row changes.
TEST_F(PointingOnSim, DriftComesBackAsAnglesAndTranslations) {
  VQSystem& live = sim->System();
  VQPointingCalc calc;
  calc.m_filter = 0;
  calc.m_option = VQPointingCalc::kRelative;
  calc.BeginRun(live);
  live.SetPointingDataPresent(1);
  const int samples = 61;
  const uint64_t stepMs = 2000;
  for (int i = 1; i < samples; ++i) {
    clock.now = i * stepMs;
    ASSERT_NO_FATAL_FAILURE(FreshReading());
    ASSERT_EQ(1, calc.TakeSample(live));
  }

  const Drift d;
  struct Setting {
    const char* name;
    int mode, option;
    float distance;  // m
    double slack;    // mr or mm besides the 2 %
  };
  const Setting settings[] = {
      {"Relative Angular", VQPointingCalc::kAngular, VQPointingCalc::kRelative, 0.0f, 0.02},
      {"Relative Translational, D = 0", VQPointingCalc::kTranslational, VQPointingCalc::kRelative, 0.0f,
       0.01},
      {"Relative Translational, D = 0.5 m", VQPointingCalc::kTranslational, VQPointingCalc::kRelative, 0.5f,
       0.01},
      {"Absolute Angular", VQPointingCalc::kAngular, VQPointingCalc::kAbsolute, 0.0f, 0.02},
      {"Absolute Translational, D = 0.5 m", VQPointingCalc::kTranslational, VQPointingCalc::kAbsolute, 0.5f,
       0.01},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE(s.name);
    calc.m_mode = s.mode;
    calc.ApplyOption(s.option);
    calc.m_transDistance = s.distance;
    ASSERT_EQ(1, calc.ComputeLivePass(live));
    const bool relative = s.option == VQPointingCalc::kRelative;
    for (int i = 0; i < samples; ++i) {
      const double minutes = i * stepMs / 60000.0;
      double want[2];
      for (int a = 0; a < 2; ++a) {
        // Angles in mr; translations in mm at D behind the reference plane (m x mrad = mm).
        const double tilt = d.Tilt(a, minutes) - (relative ? d.Tilt(a, 0) : 0);
        const double centre = d.Centre(a, minutes) - (relative ? d.Centre(a, 0) : 0);
        want[a] = s.mode == VQPointingCalc::kAngular ? tilt : centre + s.distance * tilt;
      }
      want[0] = -want[0];  // X reads negated, Y as it is
      const VQPointingResult& r = calc.m_results[i];
      ASSERT_EQ(1, r.present);
      EXPECT_NEAR(want[0], r.x, 0.02 * std::fabs(want[0]) + s.slack) << "sample " << i;
      EXPECT_NEAR(want[1], r.y, 0.02 * std::fabs(want[1]) + s.slack) << "sample " << i;
    }
  }
}

}  // namespace
