// The plot pane of an opened focus-run file: it draws from copies taken once from its
// file's data set, always scaled automatically, and stores no full scale.
#pragma once

#include "modes/propagation/VQPropPlotView.h"

class VQSystem;

class VQFPropView : public VQPropPlotView {
  DECLARE_DYNCREATE(VQFPropView)
 public:
  VQFPropView() = default;

  // Takes the copies from the file's data set and places the internal cursor at the lens.
  void LoadFrom(const VQSystem& file);

  DECLARE_MESSAGE_MAP()

 protected:
  void FillPlotInput(VQPropPlotInput& input) override;

 private:
  int m_hasResults = 0;
  int m_specialWeights = 0;
  float m_zo[3] = {0.0f, 0.0f, 0.0f};
  float m_azimuth = 0.0f;
};
