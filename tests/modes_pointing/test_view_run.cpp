// The pointing run of the live plot view on the simulated head: the start checks with
// their messages, the timer at duration / 600, the 600th sample and the tick after it,
// hold and resume, a reset during a run, and the panel rows that reach the view.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/VQSystem.h"
#include "headsim/presets.h"
#include "resources/ids_commands.h"
#include "resources/ids_pointing.h"
#include "resources/ids_strings.h"
#include "shell/VQMessages.h"
#include "tests/modes_pointing/support_view.h"

namespace {

using pttest::LiveView;
using vqui::ModalKind;

constexpr LPARAM kPointing = 3;

struct UpDown {  // the up-down control's notification record
  NMHDR hdr;
  int iPos;
  int iDelta;
};

class PointingRun : public pttest::SimViewTest {
 protected:
  void SetUp() override {
    SimViewTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartSim(headsim::PresetPointing()));
    live().SetPointingHours(0);
    live().SetPointingMinutes(2);
    view = Make<LiveView>();
    view->OnUpdate(nullptr, 1, nullptr);
  }

 public:
  VQSystem& live() { return sim->System(); }
  LRESULT Run() { return view->SendMessage(VQM_RUNSTATE, 1, kPointing); }
  LRESULT Hold() { return view->SendMessage(VQM_RUNSTATE, 0, kPointing); }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) view->SendMessage(WM_TIMER, VQPointingView::kTimerId, 0);
  }
  // A start that no question or message interrupts.
  void StartClean() {
    vqtest::ScriptedModals none;
    ASSERT_EQ(1, Run());
    ASSERT_EQ(1, view->IsRunning());
  }
  // The beam's centre at the reference plane, the live reading taken with it and the
  // in-range flag refreshed from it, as every reading of the live positions does.
  void MoveBeam(double mm) {
    sim->Sim()->Modify([mm](headsim::Scenario& s) { s.centroid_x_mm = mm; });
    FreshReading();
    float p[4];
    live().GetLivePositions(&p[0], &p[1], &p[2], &p[3]);
  }
  int Announcements() const { return main->Count(VQM_ITEMCHANGED, VQROW_PT_STATISTICS); }

  LiveView* view = nullptr;
};

// Each refusal leaves the view and the data set as they were: no timer, no run flag, no
// pointing data.
TEST_F(PointingRun, StartChecksRefuseWithTheirMessages) {
  struct Case {
    const char* name;
    std::function<void(PointingRun&)> arrange;
    unsigned message;
  };
  const Case cases[] = {
      {"beam out of range", [](PointingRun& t) { t.MoveBeam(10.0); }, IDS_BEAM_OUT_OF_RANGE},
      {"0 h 1 min", [](PointingRun& t) { t.live().SetPointingMinutes(1); }, IDS_POINTING_TOO_SHORT},
      {"0 h 0 min", [](PointingRun& t) { t.live().SetPointingMinutes(0); }, IDS_POINTING_TOO_SHORT},
      {"negative", [](PointingRun& t) { t.live().SetPointingHours(-1); }, IDS_POINTING_TOO_SHORT},
      {"no focus results", [](PointingRun& t) { t.live().ResetResults(); }, IDS_POINTING_NEEDS_FOCUS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange(*this);
    vqtest::ScriptedModals modals;
    modals.Answer(ModalKind::MessageBox, IDOK);
    EXPECT_EQ(1, Run());
    EXPECT_EQ(std::vector<unsigned>{c.message}, pttest::MessageIds(modals));
    EXPECT_EQ(c.message == IDS_BEAM_OUT_OF_RANGE ? MB_ICONSTOP : 0u, modals.Seen()[0].type & MB_ICONMASK);
    EXPECT_FALSE(timer.Alive(view));
    EXPECT_EQ(0, view->IsRunning());
    EXPECT_EQ(0, live().IsPointingRunning());
    EXPECT_EQ(0, live().HasPointingData());
    EXPECT_EQ(0, view->GetSampleCount());
    if (c.message == IDS_BEAM_OUT_OF_RANGE) MoveBeam(0.0);
    live().SetPointingHours(0);
    live().SetPointingMinutes(2);
  }
  // Another mode's run state is not this view's.
  EXPECT_EQ(0, view->SendMessage(VQM_RUNSTATE, 1, 1));
}

TEST_F(PointingRun, ALensAwayFromEveryWaistIsMovedToTheRWaist) {
  live().MoveLens(400);
  ASSERT_EQ(0, live().IsLensAtWaistX() || live().IsLensAtWaistY() || live().IsLensAtWaistR());
  vqtest::ScriptedModals modals;
  modals.Answer(ModalKind::MessageBox, IDOK);
  Run();
  EXPECT_EQ(std::vector<unsigned>{IDS_LENS_NOT_AT_WAIST}, pttest::MessageIds(modals));
  EXPECT_EQ(1, live().IsLensAtWaistR());
  EXPECT_EQ(1, view->IsRunning());
}

// The interval is the duration over 600 with the remainder dropped; the start takes sample
// 0 and sets the data set's flags, and draws nothing until the first tick.
TEST_F(PointingRun, TheTimerTicksAtTheDurationOver600) {
  struct Case {
    int hours, minutes;
    UINT ms;
  };
  for (const Case& c : {Case{0, 2, 200}, Case{23, 59, 143900}, Case{1, 7, 6700}}) {
    SCOPED_TRACE(c.ms);
    LiveView* v = Make<LiveView>();
    live().SetPointingHours(c.hours);
    live().SetPointingMinutes(c.minutes);
    vqtest::ScriptedModals none;
    v->SendMessage(VQM_RUNSTATE, 1, kPointing);
    EXPECT_EQ(c.ms, timer.Interval(v));
    EXPECT_EQ(c.ms, v->GetIntervalMs());
    float seconds = 0;
    live().GetPointingInterval(seconds);
    EXPECT_FLOAT_EQ(c.ms / 1000.0f, seconds);
    EXPECT_EQ(1, v->GetSampleCount());
    EXPECT_EQ(1, live().GetPointingSampleCount());
    EXPECT_EQ(1, live().HasPointingData());
    EXPECT_EQ(1, live().IsPointingRunning());
    EXPECT_EQ(1, v->IsRunStarted());
    EXPECT_EQ(c.hours, v->GetHours());
    EXPECT_EQ(c.minutes, v->GetMinutes());
    EXPECT_EQ(0, Announcements());
    v->SendMessage(VQM_RUNSTATE, 0, kPointing);
  }
}

TEST_F(PointingRun, SixHundredSamplesThenTheTickAfterEndsTheRun) {
  StartClean();
  Tick(598);
  EXPECT_EQ(599, view->GetSampleCount());
  EXPECT_EQ(598, Announcements());
  Tick();
  EXPECT_EQ(600, view->GetSampleCount());
  EXPECT_EQ(600, live().GetPointingSampleCount());
  EXPECT_EQ(1, view->IsRunning());
  EXPECT_TRUE(timer.Alive(view));
  EXPECT_EQ(599, Announcements());

  Tick();  // the run ends: no sample, no redraw, no announcement
  EXPECT_FALSE(timer.Alive(view));
  EXPECT_EQ(0, view->IsRunning());
  EXPECT_EQ(0, live().IsPointingRunning());
  EXPECT_EQ(1, live().HasPointingData());
  EXPECT_EQ(600, view->GetSampleCount());
  EXPECT_EQ(599, Announcements());

  // A refresh after a focus run leaves the finished run's count; nothing is drawn then.
  live().ResetResults();
  ASSERT_EQ(0, live().RunFocus());
  ASSERT_EQ(0, live().RefreshFocusResults());
  view->OnUpdate(nullptr, 1, nullptr);
  EXPECT_EQ(600, view->GetSampleCount());
  EXPECT_EQ(0, view->Calc().m_statsPresent);
}

TEST_F(PointingRun, HoldThenResumeWithYesOrStartAgainWithNo) {
  StartClean();
  Tick(299);
  ASSERT_EQ(300, view->GetSampleCount());
  EXPECT_EQ(1, Hold());
  EXPECT_EQ(0, view->IsRunning());
  EXPECT_EQ(0, live().IsPointingRunning());
  EXPECT_TRUE(timer.Alive(view));  // held: the timer ticks idle
  Tick(5);
  EXPECT_EQ(300, view->GetSampleCount());

  {
    vqtest::ScriptedModals modals;
    modals.Answer(ModalKind::MessageBox, IDYES);
    Run();
    EXPECT_EQ(std::vector<unsigned>{IDS_POINTING_RESUME}, pttest::MessageIds(modals));
    EXPECT_EQ(MB_YESNO | MB_ICONQUESTION, modals.Seen()[0].type);
  }
  EXPECT_EQ(1, view->IsRunning());
  EXPECT_EQ(1, live().IsPointingRunning());
  EXPECT_EQ(1, timer.sets);  // the same timer
  EXPECT_EQ(300, view->GetSampleCount());
  Tick();
  EXPECT_EQ(301, view->GetSampleCount());

  Hold();
  {
    vqtest::ScriptedModals modals;
    modals.Answer(ModalKind::MessageBox, IDNO);
    Run();
  }
  EXPECT_EQ(1, view->GetSampleCount());
  EXPECT_EQ(1, view->IsRunning());
  EXPECT_EQ(2, timer.sets);
  EXPECT_TRUE(timer.Alive(view));
}

// No at the question stops the timer; when the start is then refused, a later Yes gets the
// run its timer back instead of flagging a run that never samples.
TEST_F(PointingRun, ResumeAfterNoAndARefusedStartSamplesAgain) {
  StartClean();
  Tick(99);
  Hold();
  live().SetPointingMinutes(1);
  {
    vqtest::ScriptedModals modals;
    modals.Answer(ModalKind::MessageBox, IDNO);
    modals.Answer(ModalKind::MessageBox, IDOK);
    Run();
    EXPECT_EQ((std::vector<unsigned>{IDS_POINTING_RESUME, IDS_POINTING_TOO_SHORT}),
              pttest::MessageIds(modals));
  }
  EXPECT_FALSE(timer.Alive(view));
  EXPECT_EQ(100, view->GetSampleCount());
  {
    vqtest::ScriptedModals modals;
    modals.Answer(ModalKind::MessageBox, IDYES);
    Run();
  }
  EXPECT_EQ(200u, timer.Interval(view));
  Tick();
  EXPECT_EQ(101, view->GetSampleCount());
}

// A focus run clears the pointing data: the refresh after it stops the sampling and the
// count, the run flags stay until Hold.
TEST_F(PointingRun, AResetDuringARunStopsTheSampling) {
  StartClean();
  Tick(10);
  live().ResetResults();
  view->OnUpdate(nullptr, 1, nullptr);
  EXPECT_FALSE(timer.Alive(view));
  EXPECT_EQ(0, view->GetSampleCount());
  EXPECT_EQ(1, view->IsRunning());
  EXPECT_EQ(1, live().IsPointingRunning());
  Hold();
  EXPECT_EQ(0, live().IsPointingRunning());
}

// Hours and minutes during a run are the next start's: the interval and the caption stay.
TEST_F(PointingRun, DurationRowsDuringARunChangeTheNextStartOnly) {
  StartClean();
  Tick(3);
  UpDown minutes{{nullptr, VQROW_PT_MINUTES, 0}, 2, 3}, hours{{nullptr, VQROW_PT_HOURS, 0}, 0, 1};
  view->SendMessage(VQM_PARAMCHANGED, VQROW_PT_MINUTES, reinterpret_cast<LPARAM>(&minutes));
  view->SendMessage(VQM_PARAMCHANGED, VQROW_PT_HOURS, reinterpret_cast<LPARAM>(&hours));
  int h = -1, m = -1;
  live().GetPointingHours(h);
  live().GetPointingMinutes(m);
  EXPECT_EQ(1, h);
  EXPECT_EQ(5, m);
  EXPECT_EQ(200u, timer.Interval(view));
  EXPECT_EQ("Duration =2 min(s)", view->DurationCaption());
  Tick();
  EXPECT_EQ(5, view->GetSampleCount());

  Hold();
  vqtest::ScriptedModals modals;
  modals.Answer(ModalKind::MessageBox, IDNO);
  Run();
  EXPECT_EQ(6500u, timer.Interval(view));
  EXPECT_EQ("Duration = 1 hr(s) 5 min(s)", view->DurationCaption());
}

// The rows the panel, the context menu and the remote server send: each reaches the data
// set; those that change the numbers redraw and announce the statistics.
TEST_F(PointingRun, PanelRowsReachTheDataSetAndAnnounceTheStatistics) {
  StartClean();
  Tick(20);
  const float distance = 0.75f;
  struct Case {
    UINT row;
    LPARAM value;
    bool announces;
  };
  const Case cases[] = {
      {VQROW_PT_MODE, 2, true},         {VQROW_PT_OPTION, 1, true},
      {VQROW_PT_FILTER, 3, true},       {VQROW_PT_AUX, 1, true},
      {VQROW_PT_CURSOR, 1, false},      {VQROW_PT_DISTANCE, reinterpret_cast<LPARAM>(&distance), true},
      {VQROW_PT_FULL_SCALE, 64, false}, {VQROW_PT_STATISTICS, reinterpret_cast<LPARAM>(view), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const int before = Announcements();
    EXPECT_EQ(0, view->SendMessage(VQM_PARAMCHANGED, c.row, c.value));
    EXPECT_EQ(before + (c.announces ? 1 : 0), Announcements());
  }
  int v = 0, a = 0, t = 0;
  float d = 0;
  live().GetPointingMode(v);
  EXPECT_EQ(2, v);
  live().GetPointingOption(v);
  EXPECT_EQ(1, v);
  live().GetPointingFilter(v);
  EXPECT_EQ(3, v);
  live().GetPointingAuxOption(v);
  EXPECT_EQ(1, v);
  live().GetPointingCursor(v);
  EXPECT_EQ(1, v);
  EXPECT_EQ(1, view->IsCursorOn());
  live().GetTransDistance(d);
  EXPECT_EQ(0.75f, d);
  live().GetPointingFullScale(a, t);
  EXPECT_EQ(64, a);
  EXPECT_EQ(64, t);
  EXPECT_DOUBLE_EQ(64 * 0.01 / 1000, view->Calc().m_fullScale);
  // Absolute takes zero references: the numbers are positions from the sensor centres.
  for (float r : view->Calc().m_refs) EXPECT_EQ(0.0f, r);

  // The start row asks the main window for the run command, as the menu does.
  main->received.clear();
  view->SendMessage(VQM_PARAMCHANGED, VQROW_PT_START, 0);
  ASSERT_EQ(1u, main->received.size());
  EXPECT_EQ(static_cast<UINT>(WM_COMMAND), main->received[0].message);
  EXPECT_EQ(ID_RUN, main->received[0].wParam);
  EXPECT_EQ(0, main->received[0].lParam);
}

TEST_F(PointingRun, PaneWidthIsStoredWithTheStoredHeight) {
  live().SetPointingPaneSize(300, 420);
  view->MoveWindow(0, 0, 777, 500);
  int w = 0, h = 0;
  live().GetPointingPaneSize(w, h);
  EXPECT_EQ(777, w);
  EXPECT_EQ(420, h);
  view->SetWindowPos(nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  live().GetPointingPaneSize(w, h);
  EXPECT_EQ(777, w);
}

}  // namespace
