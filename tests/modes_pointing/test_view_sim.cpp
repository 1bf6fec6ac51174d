// Two-minute runs of the live plot view on the simulated head with the pointing preset,
// on a virtual clock: the drift that the head injects comes back through the view's
// samples and recomputed rows, and its tilt jitter as the standard deviation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/VQSystem.h"
#include "headsim/presets.h"
#include "platform/ui/grab.h"
#include "resources/ids_pointing.h"
#include "shell/VQMessages.h"
#include "tests/modes_pointing/support_view.h"
#include "tests/support/artefacts.h"

namespace {

using pttest::LiveView;

constexpr LPARAM kPointing = 3;

class PointingSimRun : public pttest::SimViewTest {
 protected:
  // A run of the live settings: started, then 599 ticks, each on a reading taken at its
  // time; calls atSample after the tick that took that sample.
  void RunTwoMinutes(int atSample = -1, const std::function<void()>& then = nullptr) {
    VQSystem& live = sim->System();
    live.SetPointingHours(0);
    live.SetPointingMinutes(2);
    view = Make<LiveView>();
    view->OnUpdate(nullptr, 1, nullptr);
    {
      vqtest::ScriptedModals none;
      view->SendMessage(VQM_RUNSTATE, 1, kPointing);
    }
    ASSERT_EQ(200u, timer.Interval(view));
    for (int i = 1; i < VQPointingCalc::kSamples; ++i) {
      clock.now = static_cast<uint64_t>(i) * 200;
      ASSERT_NO_FATAL_FAILURE(FreshReading());
      view->SendMessage(WM_TIMER, VQPointingView::kTimerId, 0);
      if (i == atSample && then) then();
    }
    ASSERT_EQ(600, view->GetSampleCount());
  }
  void Row(UINT row, LPARAM value) { view->SendMessage(VQM_PARAMCHANGED, row, value); }

  pttest::VirtualClock clock;  // before the head: its clock starts at 0
  LiveView* view = nullptr;
};

TEST_F(PointingSimRun, TheInjectedDriftComesBackAtEverySample) {
  headsim::Scenario s = headsim::PresetPointing();
  const pttest::Drift d;
  d.Apply(s);
  ASSERT_NO_FATAL_FAILURE(StartSim(s));
  VQSystem& live = sim->System();
  live.SetPointingFilter(0);
  live.SetPointingMode(1);
  live.SetPointingOption(2);
  live.SetPointingCursor(1);
  ASSERT_NO_FATAL_FAILURE(RunTwoMinutes(300, [&] {
    view->SetCursorIndex(150);
    view->Invalidate(FALSE);
    view->UpdateWindow();
    EXPECT_TRUE(
        vqui::SaveWindowPng(view, vqtest::ArtefactPath("PointingSimRun", "live-mid-run-cursor", "png")));
  }));

  for (const pttest::DriftSetting& k : pttest::kDriftSettings) {
    SCOPED_TRACE(k.name);
    Row(VQROW_PT_MODE, k.mode);
    Row(VQROW_PT_OPTION, k.option);
    Row(VQROW_PT_DISTANCE, reinterpret_cast<LPARAM>(&k.distance));
    for (int i = 0; i < VQPointingCalc::kSamples; ++i) {
      const double minutes = i * 200 / 60000.0;
      const double x = d.Expected(0, minutes, k.mode, k.option, k.distance);
      const double y = d.Expected(1, minutes, k.mode, k.option, k.distance);
      const VQPointingResult& r = view->Calc().m_results[i];
      ASSERT_EQ(1, r.present);
      ASSERT_NEAR(x, r.x, 0.02 * std::fabs(x) + k.slack) << "sample " << i;
      ASSERT_NEAR(y, r.y, 0.02 * std::fabs(y) + k.slack) << "sample " << i;
    }
  }
  // The data set's value tables hold the newest sample at the count.
  float ax = 0, ay = 0, tx = 0, ty = 0;
  live.GetPointingRelValues(600, ax, ay, tx, ty);
  const double want =
      d.Expected(0, 599 * 200 / 60000.0, VQPointingCalc::kAngular, VQPointingCalc::kRelative, 0) * 1e-3;
  EXPECT_NEAR(want, ax, 0.02 * std::fabs(want) + 2e-5);
}

// Tilt jitter of sigma and no drift: the standard deviation reads sigma without the filter
// and a third of it with the 80 % filter, which averages about nine samples.
TEST_F(PointingSimRun, TiltJitterReadsAsTheStandardDeviation) {
  headsim::Scenario s = headsim::PresetPointing();
  const double sigma = 0.05;  // mrad
  s.tilt_noise_mrad = sigma;
  s.seed = 7;
  ASSERT_NO_FATAL_FAILURE(StartSim(s));
  VQSystem& live = sim->System();
  live.SetPointingFilter(0);
  live.SetPointingMode(1);
  live.SetPointingOption(2);
  ASSERT_NO_FATAL_FAILURE(RunTwoMinutes());
  const VQPointingCalc& c = view->Calc();
  EXPECT_NEAR(sigma, c.m_sdevX * 1000, 0.15 * sigma);
  EXPECT_NEAR(sigma, c.m_sdevY * 1000, 0.15 * sigma);
  Row(VQROW_PT_FILTER, 3);
  EXPECT_NEAR(sigma / 3, c.m_sdevX * 1000, 0.25 * sigma / 3);
  EXPECT_NEAR(sigma / 3, c.m_sdevY * 1000, 0.25 * sigma / 3);
}

}  // namespace
