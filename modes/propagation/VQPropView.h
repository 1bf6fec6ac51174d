// The plot pane of the propagation mode for the live data set: internal or external plot,
// projected 3D view and measurement cursor, following the data set at every refresh.
#pragma once

#include "modes/propagation/VQPropPlotView.h"

class VQSystem;

class VQPropView : public VQPropPlotView {
  DECLARE_DYNCREATE(VQPropView)
 public:
  VQPropView() = default;

  // Its data arrive with the first VQHINT_REFRESH.
  void OnInitialUpdate() override {}
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  DECLARE_MESSAGE_MAP()

 protected:
  void FillPlotInput(VQPropPlotInput& input) override;
  void OnPlotDrawn(const VQPropPlotOutput& output) override;

 private:
  static VQSystem* System();

  int m_internalManual = 0;
  int m_externalManual = 0;
};
