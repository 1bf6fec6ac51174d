// The plot view of the live pointing-stability mode. It owns the pointing run: the start
// checks, 600 samples of the four beam positions spread evenly over the chosen duration
// (one per tick of its window timer), hold and resume; every sample is stored in the view
// and in the live data set, and every tick redraws and announces the new statistics to the
// statistics table (VQM_ITEMCHANGED 15106 with the view, relayed to every view). It carries
// out the pointing panel's rows and writes the run's sections of a pointing file.
//
// Run states: no run (count 0, no timer); running (count 1..599, ticking); held (count
// 1..599, the timer ticks idle); finished (count 600, no timer); stopped by a reset (a
// refresh that finds the data set's pointing data cleared kills the timer and the count,
// and leaves both run flags as they were until Hold).
#pragma once

#include "modes/pointing/VQPointingPlot.h"
#include "shell/VQModes.h"

class CStdioFile;
class VQSystem;

class VQPointingView : public VQPointingPlotView {
  DECLARE_DYNCREATE(VQPointingView)
 public:
  static constexpr UINT_PTR kTimerId = VQ_TIMER_ID;

  VQPointingView();
  ~VQPointingView() override;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  // VQM_RUNSTATE (run, mode): run 1 starts or resumes a run after the start checks, any
  // other value holds it; answers 1 for the pointing mode, 0 for the others.
  LRESULT OnRunStateNotify(WPARAM run, LPARAM mode);
  // A new run: sample 0 from ten readings, the run's constants, the timer at duration / 600.
  void StartRun();
  void OnTimer(UINT_PTR nIDEvent);
  LRESULT OnParamChanged(WPARAM row, LPARAM value);
  LRESULT OnCursorStep(WPARAM direction, LPARAM mode);
  // VQM_WRITEDATAFILE (0, CStdioFile*): the run's sections after the file's header.
  LRESULT OnWriteDataFile(WPARAM, LPARAM file);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  void OnDestroy();

  int IsRunning() const { return m_running; }
  int IsRunStarted() const { return m_runStarted; }
  int GetSampleCount() const { return m_calc.m_count; }
  UINT_PTR GetTimerId() const { return m_timerId; }
  UINT GetIntervalMs() const { return m_intervalMs; }

  std::string AzimuthCaption() const override;

  DECLARE_MESSAGE_MAP()

 protected:
  int ComputePass() override;
  bool IsLivePlot() const override { return true; }

 private:
  void StartChecked(VQSystem& live);
  void KillRunTimer();
  void ArmRunTimer();
  void RedrawAndAnnounce();

  UINT_PTR m_timerId = 0;
  UINT m_intervalMs = 0;  // of the last start
  int m_running = 0;
  int m_runStarted = 0;
};
