// The propagation mode's panel: the rows that choose what the plot view and the result
// view show, and one action row (the live panel moves the lens to the cursor, a file's
// panel closes its file). The panel keeps no settings: a changed row goes to the main
// window, which passes it on to the views; the views store it in the data set, and the
// live panel shows the data set's values again at the next refresh. A file's panel shows
// its file's values from its creation on.
#pragma once

#include "shell/VQGridPanel.h"

class VQSystem;

class VQPropPanelBase : public VQGridPanel {
  DECLARE_DYNAMIC(VQPropPanelBase)
 public:
  explicit VQPropPanelBase(BOOL filePanel);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()

 protected:
  // The rows' values from a data set.
  void ShowValues(const VQSystem& system);
  // The data set the panel shows (live, or the file's), or null.
  VQSystem* System() const;
  int m_firstResize = 1;
};

class VQPropParamSetup : public VQPropPanelBase {
  DECLARE_DYNCREATE(VQPropParamSetup)
 public:
  VQPropParamSetup() : VQPropPanelBase(FALSE) {}
  void BuildRows() override;
  // VQHINT_REFRESH: the rows' values from the live data set.
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
};

class VQFPropParamSetup : public VQPropPanelBase {
  DECLARE_DYNCREATE(VQFPropParamSetup)
 public:
  VQFPropParamSetup() : VQPropPanelBase(TRUE) {}
  void BuildRows() override;
  // The rows, then their values from the file's data set.
  void OnInitialUpdate() override;
  void OnUpdate(CView*, LPARAM, CObject*) override {}
};
