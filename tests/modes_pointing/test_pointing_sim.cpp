// The pointing computation on the simulated head, through the library and the live data
// set: a beam whose tilt and centre drift by the head's clock, sampled as a run samples
// it, gives the drift back as angles and translations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "headsim/presets.h"
#include "modes/pointing/VQPointingCalc.h"
#include "tests/core/support_sim.h"
#include "tests/modes_pointing/support_drift.h"

namespace {

class PointingOnSim : public ::testing::Test {
 protected:
  void SetUp() override {
    headsim::Scenario scenario = headsim::PresetPointing();
    drift.Apply(scenario);
    ASSERT_NO_FATAL_FAILURE(pttest::StartAtTheRWaist(scenario, sim));
  }
  void TearDown() override { sim.reset(); }

  pttest::VirtualClock clock;  // before the head: its clock starts at 0
  const pttest::Drift drift;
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
    ASSERT_NO_FATAL_FAILURE(pttest::WaitForFreshReading(*sim));
    ASSERT_EQ(1, calc.TakeSample(live));
  }

  for (const pttest::DriftSetting& s : pttest::kDriftSettings) {
    SCOPED_TRACE(s.name);
    calc.m_mode = s.mode;
    calc.ApplyOption(s.option);
    calc.m_transDistance = s.distance;
    ASSERT_EQ(1, calc.ComputeLivePass(live));
    for (int i = 0; i < samples; ++i) {
      const double minutes = i * stepMs / 60000.0;
      const VQPointingResult& r = calc.m_results[i];
      ASSERT_EQ(1, r.present);
      const double x = drift.Expected(0, minutes, s.mode, s.option, s.distance);
      const double y = drift.Expected(1, minutes, s.mode, s.option, s.distance);
      EXPECT_NEAR(x, r.x, 0.02 * std::fabs(x) + s.slack) << "sample " << i;
      EXPECT_NEAR(y, r.y, 0.02 * std::fabs(y) + s.slack) << "sample " << i;
    }
  }
}

}  // namespace
