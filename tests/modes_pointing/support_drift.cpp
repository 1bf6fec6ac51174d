/*
 * Brings a simulated head to the state a pointing run starts from and predicts what the run must
 * read back. Start-up does bring-up, focus and the lens move in that order, then polls the log of
 * USB calls until positions have been read at the present clock value. The same drift rates feed
 * both the scenario and the expected values, so the two stay comparable.
 */
#include "tests/modes_pointing/support_drift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "modes/pointing/VQPointingCalc.h"
#include "platform/win/clock.h"

namespace pttest {

VirtualClock::VirtualClock() {
  // The clock function captures this object, so the destructor has to take it out again. A sleep
  // leaves now unchanged.
  vqwin::MonotonicClock clock;
  clock.nowMs = [this] { return now.load(); };
  clock.sleepMs = [](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms ? 1 : 0)); };
  vqwin::SetMonotonicClock(clock);
}

VirtualClock::~VirtualClock() { vqwin::ResetMonotonicClock(); }

void StartAtTheRWaist(const headsim::Scenario& scenario, std::unique_ptr<vqtest::SimLiveSystem>& sim) {
  vqtest::SimOptions options;
  options.scenario = scenario;
  sim = std::make_unique<vqtest::SimLiveSystem>(options);
  // A failed assertion only returns from this function, so the caller must check for a fatal
  // failure before it goes on with sim.
  ASSERT_EQ(0, sim->BringUpLive());
  VQSystem& s = sim->System();
  ASSERT_EQ(0, s.RunFocus());
  ASSERT_EQ(0, s.RefreshFocusResults());
  s.MoveLens(-3);
  ASSERT_EQ(1, s.IsLensAtWaistR());
  ASSERT_NO_FATAL_FAILURE(WaitForFreshReading(*sim));
}

// The grabber reads the positions twice a pass, so after six reads the pass before the
// last one started after now and has been swapped in.
void WaitForFreshReading(vqtest::SimLiveSystem& sim) {
  // Reads logged before this call must not count towards the six.
  sim.Usb().ClearLog();
  for (int i = 0; i < 5000; ++i) {
    const auto calls = sim.Usb().Calls();
    const auto reads = std::count_if(calls.begin(), calls.end(), [](const vqusb::CallRecord& c) {
      return c.vendor && c.request.request == 0xB4;
    });
    if (reads >= 6) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FAIL() << "no fresh live reading";
}

void Drift::Apply(headsim::Scenario& s) const {
  s.tilt_x_mrad = tilt0[0], s.tilt_y_mrad = tilt0[1];
  s.tilt_drift_x_mrad_per_min = tiltRate[0], s.tilt_drift_y_mrad_per_min = tiltRate[1];
  s.centroid_drift_x_mm_per_min = centreRate[0], s.centroid_drift_y_mm_per_min = centreRate[1];
}

double Drift::Expected(int axis, double minutes, int mode, int option, double distance) const {
  const bool relative = option == VQPointingCalc::kRelative;
  const double tilt = Tilt(axis, minutes) - (relative ? Tilt(axis, 0) : 0);
  const double centre = Centre(axis, minutes) - (relative ? Centre(axis, 0) : 0);
  // With the default rates, Relative X after 2 minutes has tilt 0.3 x 2 = 0.6 and centre 0.02 x 2
  // = 0.04: angular gives -0.6, translational at 0.5 m gives -(0.04 + 0.3) = -0.34.
  const double v = mode == VQPointingCalc::kAngular ? tilt : centre + distance * tilt;  // m x mrad = mm
  return axis == 0 ? -v : v;
}

const DriftSetting kDriftSettings[5] = {
    {"Relative Angular", VQPointingCalc::kAngular, VQPointingCalc::kRelative, 0.0f, 0.02},
    {"Relative Translational, D = 0", VQPointingCalc::kTranslational, VQPointingCalc::kRelative, 0.0f, 0.01},
    {"Relative Translational, D = 0.5 m", VQPointingCalc::kTranslational, VQPointingCalc::kRelative, 0.5f,
     0.01},
    {"Absolute Angular", VQPointingCalc::kAngular, VQPointingCalc::kAbsolute, 0.0f, 0.02},
    {"Absolute Translational, D = 0.5 m", VQPointingCalc::kTranslational, VQPointingCalc::kAbsolute, 0.5f,
     0.01},
};

}  // namespace pttest
