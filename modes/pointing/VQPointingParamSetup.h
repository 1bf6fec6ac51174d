// The property-grid panels of the pointing mode: the live panel (plot settings, the start
// button and the run's duration) and the panel of an opened pointing file (the plot
// settings and a Close Window button). Panels apply nothing themselves: a row's change
// goes to the main window (VQM_ITEMCHANGED, in a file mode VQM_FILEITEMCHANGED), which
// relays it to the plot view. The live panel shows the live data set's values again at
// every refresh; the file panel takes its file's values once. Both relabel the full-scale
// row with the unit of the mode row.
#pragma once

#include "shell/VQGridPanel.h"

class VQSystem;

class VQPointingParamSetup : public VQGridPanel {
  DECLARE_DYNCREATE(VQPointingParamSetup)
 public:
  VQPointingParamSetup();

  void BuildRows() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  // The full-scale row's caption with the unit of the mode (1 Angular: mr, else mm).
  void UpdateFullScaleLabel(int mode);

  LRESULT OnParamChanged(WPARAM row, LPARAM value);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()

 protected:
  explicit VQPointingParamSetup(BOOL filePanel);
  // The plot rows (mode, option, filter, cursor, full scale) set from the data set.
  void LoadPlotRows(const VQSystem& system);
};

class VQFPointingParamSetup : public VQPointingParamSetup {
  DECLARE_DYNCREATE(VQFPointingParamSetup)
 public:
  VQFPointingParamSetup();

  // The rows, then the file's values into them: the only time the file panel loads any.
  void OnInitialUpdate() override;
  void BuildRows() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  LRESULT OnFileParamChanged(WPARAM row, LPARAM value);
  LRESULT OnLiveParamChanged(WPARAM, LPARAM) { return 0; }
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()

 private:
  int m_bFirstResize = 1;
};
