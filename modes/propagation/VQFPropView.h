// The plot pane of an opened focus-run file: it draws from copies taken once from its
// file's data set, always scaled automatically, and stores no full scale. Its panel's
// Close row closes the file.
#pragma once

#include "modes/propagation/VQPropPlotView.h"

class VQFPropView : public VQPropPlotView {
  DECLARE_DYNCREATE(VQFPropView)
 public:
  VQFPropView() = default;

  // Copies from the current mode's data set (the file's own, when the open command makes
  // the view), the internal cursor at the lens, and a redraw.
  void OnInitialUpdate() override;
  // VQHINT_REFRESH redraws from the copies; nothing is reloaded.
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  // Takes the copies from the file's data set and places the internal cursor at the lens.
  void LoadFrom(const VQSystem& file);

  LRESULT OnFileParamChanged(WPARAM row, LPARAM value);
  // Every file view steps its cursor, whichever mode is current.
  LRESULT OnCursorStep(WPARAM direction, LPARAM mode);
  LRESULT OnWriteDataFile(WPARAM, LPARAM file);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);

  DECLARE_MESSAGE_MAP()

 protected:
  void FillPlotInput(VQPropPlotInput& input) override;

 private:
  int m_firstResize = 1;
  int m_hasResults = 0;
  int m_specialWeights = 0;
  float m_zo[3] = {0.0f, 0.0f, 0.0f};
  float m_azimuth = 0.0f;
};
