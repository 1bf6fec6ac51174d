// The plot pane of the propagation mode for the live data set: internal or external plot,
// projected 3D view and measurement cursor, following the data set at every refresh;
// it moves the lens to the internal cursor, sets the live updating on run and hold, and
// writes the focus-run sections of a saved file. It exists from start-up in every mode.
#pragma once

#include "modes/propagation/VQPropPlotView.h"

class CStdioFile;

class VQPropView : public VQPropPlotView {
  DECLARE_DYNCREATE(VQPropView)
 public:
  VQPropView() = default;

  // Its data arrive with the first VQHINT_REFRESH.
  void OnInitialUpdate() override {}
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  LRESULT OnParamChanged(WPARAM row, LPARAM value);
  // Run (1) or hold (0) in the propagation mode sets the live updating of the target, the
  // profile and the power density; answers 1 then, else 0.
  LRESULT OnRunStateNotify(WPARAM run, LPARAM mode);
  LRESULT OnCursorStep(WPARAM direction, LPARAM mode);
  LRESULT OnWriteDataFile(WPARAM, LPARAM file);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);

  DECLARE_MESSAGE_MAP()

 protected:
  void FillPlotInput(VQPropPlotInput& input) override;
  void OnPlotDrawn(const VQPropPlotOutput& output) override;

 private:
  // The live data set: the view manager's, else the one the core knows (tests of the view
  // alone).
  static VQSystem* System();
  // The 3D view is for the external plot only: message 10074 and the context command that
  // turns it off.
  void Refuse3D();
  void MoveLensToCursor();

  int m_internalManual = 0;
  int m_externalManual = 0;
};
