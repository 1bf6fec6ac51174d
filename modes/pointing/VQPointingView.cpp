#include "modes/pointing/VQPointingView.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/VQMessage.h"
#include "core/VQSystem.h"
#include "modes/pointing/VQPointingFile.h"
#include "modes/pointing/VQPointingHooks.h"
#include "platform/win/crt.h"
#include "platform/win/textfile.h"
#include "resources/ids_commands.h"
#include "resources/ids_pointing.h"
#include "shell/VQMessages.h"
#include "shell/VQModes.h"

namespace {

constexpr int kMinimumMinutes = 2;

int Show(unsigned id, unsigned type) { return ShowMessage(id, type, VQMSG_NOHELP, VQMSG_SHOW); }

// The up-down control's notification record: its header, the position and the step.
struct UpDownRecord {
  NMHDR hdr;
  int iPos;
  int iDelta;
};

}  // namespace

IMPLEMENT_DYNCREATE(VQPointingView, VQPointingPlotView)

BEGIN_MESSAGE_MAP(VQPointingView, VQPointingPlotView)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_WINDOWPOSCHANGED()
ON_MESSAGE(VQM_PARAMCHANGED, OnParamChanged)
ON_MESSAGE(VQM_RUNSTATE, OnRunStateNotify)
ON_MESSAGE(VQM_CURSORSTEP, OnCursorStep)
ON_MESSAGE(VQM_WRITEDATAFILE, OnWriteDataFile)
END_MESSAGE_MAP()

VQPointingView::VQPointingView() = default;
VQPointingView::~VQPointingView() = default;

// The settings come with the first refresh at the end of the start-up.
void VQPointingView::OnInitialUpdate() {}

// The window's timers end with it.
void VQPointingView::OnDestroy() { CView::OnDestroy(); }

void VQPointingView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint != VQHINT_REFRESH) return;
  VQSystem* live = vqpointing::LiveSystem();
  if (!live) return;
  live->GetPointingFilter(m_calc.m_filter);
  live->GetPointingMode(m_calc.m_mode);
  live->GetPointingOption(m_calc.m_option);
  live->GetPointingAuxOption(m_auxOption);
  live->GetPointingCursor(m_cursorOn);
  live->GetPointingFullScale(m_calc.m_fullScaleAngular, m_calc.m_fullScaleTranslational);
  // A focus run, a device reset or a wavelength change cleared the pointing data: the
  // sampling stops, the run flags stay until Hold.
  if (!live->HasPointingData() && m_timerId) {
    KillRunTimer();
    m_calc.m_count = 0;
  }
  Redraw();
}

LRESULT VQPointingView::OnRunStateNotify(WPARAM run, LPARAM mode) {
  if (mode != VQMODE_POINTING) return 0;
  VQSystem* live = vqpointing::LiveSystem();
  if (run == 1) {
    if (live) StartChecked(*live);
  } else {
    if (live) live->SetPointingRunning(0);
    m_running = 0;
  }
  return 1;
}

void VQPointingView::StartChecked(VQSystem& live) {
  if (!live.IsBeamInRange()) {
    Show(IDS_BEAM_OUT_OF_RANGE, MB_OK | MB_ICONSTOP);
    return;
  }
  const int count = m_calc.m_count;
  if (count > 0 && count < VQPointingCalc::kSamples) {
    if (Show(IDS_POINTING_RESUME, MB_YESNO | MB_ICONQUESTION) != IDNO) {
      // A run that a No and a refused start left without its timer gets it back: a run
      // that is flagged as running samples.
      if (!m_timerId) ArmRunTimer();
      m_running = 1;
      live.SetPointingRunning(1);
      return;
    }
    KillRunTimer();
  }
  if (!live.HasResults()) {
    Show(IDS_POINTING_NEEDS_FOCUS, MB_OK);
    return;
  }
  if (!live.IsLensAtWaistX() && !live.IsLensAtWaistY() && !live.IsLensAtWaistR()) {
    Show(IDS_LENS_NOT_AT_WAIST, MB_OK);
    live.MoveLens(-3);
  }
  live.GetPointingHours(m_hours);
  live.GetPointingMinutes(m_minutes);
  if (static_cast<int64_t>(m_hours) * 60 + m_minutes < kMinimumMinutes) {
    Show(IDS_POINTING_TOO_SHORT, MB_OK);
    return;
  }
  StartRun();
  live.SetPointingRunning(1);
  m_running = 1;
}

void VQPointingView::StartRun() {
  VQSystem* live = vqpointing::LiveSystem();
  if (!live) return;
  live->SetPointingDataPresent(0);
  m_calc.BeginRun(*live);
  live->GetLiveAzimuth(&m_azimuth);
  // 600 intervals make the run; the remainder of the division is dropped. A duration that
  // no panel offers (from a settings file) keeps the interval within the timer's range.
  const int64_t minutes = static_cast<int64_t>(m_hours) * 60 + m_minutes;
  m_intervalMs =
      static_cast<UINT>(std::min<int64_t>(minutes * 60 * 1000 / VQPointingCalc::kSamples, INT_MAX));
  live->SetPointingInterval(static_cast<float>(m_intervalMs / 1000.0));
  KillRunTimer();
  live->SetPointingDataPresent(1);
  ArmRunTimer();
  m_runStarted = 1;
}

void VQPointingView::ArmRunTimer() {
  m_timerId = GetSafeHwnd() ? vqpointing::SetViewTimer(*this, kTimerId, m_intervalMs) : 0;
}

void VQPointingView::KillRunTimer() {
  if (m_timerId) vqpointing::KillViewTimer(*this, m_timerId);
  m_timerId = 0;
}

void VQPointingView::OnTimer(UINT_PTR) {
  if (m_running != 1) return;  // held: the timer ticks idle
  VQSystem* live = vqpointing::LiveSystem();
  if (live && m_calc.m_count < VQPointingCalc::kSamples) {
    m_calc.TakeSample(*live);
    RedrawAndAnnounce();
    return;
  }
  // The tick after the 600th sample ends the run; the plot keeps its last picture.
  KillRunTimer();
  m_running = 0;
  if (live) live->SetPointingRunning(0);
}

void VQPointingView::RedrawAndAnnounce() {
  Redraw();
  AnnounceStatistics(VQM_ITEMCHANGED);
}

int VQPointingView::ComputePass() {
  VQSystem* live = vqpointing::LiveSystem();
  if (live) return m_calc.ComputeLivePass(*live);
  VQSystem none;  // without a live data set there are no focus results: nothing computes
  return m_calc.ComputeLivePass(none);
}

std::string VQPointingView::AzimuthCaption() const {
  VQSystem* live = vqpointing::LiveSystem();
  if (live && live->HasResults() && m_runStarted == 1)
    return vqwin::FormatC("Azimuth = %3.0f\xB0", m_azimuth);
  return "Azimuth";
}

LRESULT VQPointingView::OnParamChanged(WPARAM row, LPARAM value) {
  VQSystem* live = vqpointing::LiveSystem();
  if (!live) return 0;
  const int v = static_cast<int>(value);
  switch (row) {
    case VQROW_PT_MODE:
      m_calc.m_mode = v;
      live->SetPointingMode(v);
      RedrawAndAnnounce();
      break;
    case VQROW_PT_OPTION:
      m_calc.ApplyOption(v);
      live->SetPointingOption(v);
      RedrawAndAnnounce();
      break;
    case VQROW_PT_FILTER:
      m_calc.m_filter = v;
      live->SetPointingFilter(v);
      RedrawAndAnnounce();
      break;
    case VQROW_PT_AUX:
      m_auxOption = v;
      live->SetPointingAuxOption(v);
      RedrawAndAnnounce();
      break;
    case VQROW_PT_CURSOR:
      live->SetPointingCursor(v);
      ShowCursor(v);
      break;
    case VQROW_PT_DISTANCE:
      if (!value) break;
      m_calc.m_transDistance = *reinterpret_cast<const float*>(value);
      live->SetTransDistance(m_calc.m_transDistance);
      RedrawAndAnnounce();
      break;
    // The duration of the next start; the running interval and the view's label stay.
    case VQROW_PT_HOURS:
    case VQROW_PT_MINUTES: {
      if (!value) break;
      const auto* r = reinterpret_cast<const UpDownRecord*>(value);
      const int position = static_cast<int>(static_cast<int64_t>(r->iPos) + r->iDelta);
      if (row == VQROW_PT_HOURS) live->SetPointingHours(position);
      else live->SetPointingMinutes(position);
      break;
    }
    case VQROW_PT_START:
      if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, ID_RUN, 0);
      break;
    case VQROW_PT_FULL_SCALE:
      m_calc.m_fullScaleAngular = m_calc.m_fullScaleTranslational = v;
      live->SetPointingFullScale(v, v);
      Redraw();
      break;
    default: break;
  }
  return 0;
}

LRESULT VQPointingView::OnCursorStep(WPARAM direction, LPARAM mode) {
  if (mode != VQMODE_POINTING) return 0;
  return StepCursor(direction);
}

LRESULT VQPointingView::OnWriteDataFile(WPARAM, LPARAM file) {
  if (!file) return 0;
  vqpointing::RunSettings run;
  run.hours = m_hours;
  run.minutes = m_minutes;
  run.azimuth = m_azimuth;
  vqpointing::WritePointingSections(*reinterpret_cast<CStdioFile*>(file), m_calc, run, true);
  return 0;
}

void VQPointingView::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CView::OnWindowPosChanged(lpwndpos);
  if (!lpwndpos || (lpwndpos->flags & SWP_NOSIZE)) return;
  if (VQSystem* live = vqpointing::LiveSystem()) {
    int width = 0, height = 0;
    live->GetPointingPaneSize(width, height);
    live->SetPointingPaneSize(lpwndpos->cx, height);
  }
}
