#include "modes/propagation/VQFPropView.h"

#include "core/VQSystem.h"

IMPLEMENT_DYNCREATE(VQFPropView, VQPropPlotView)

BEGIN_MESSAGE_MAP(VQFPropView, VQPropPlotView)
END_MESSAGE_MAP()

void VQFPropView::LoadFrom(const VQSystem& file) {
  m_hasResults = file.HasResults();
  file.GetProp2DSelect(m_select2D);
  file.GetFocusPoints(m_points);
  file.GetProp3DSelect(m_3DView);
  file.GetPropCursor(m_internalCursorShown, m_externalCursorShown);
  file.GetExternalZo(m_zo[0], m_zo[1], m_zo[2]);
  file.GetAzimuth(m_azimuth);
  file.GetSpecialWeights(m_specialWeights);
  PlaceInternalCursorAtLens();
}

void VQFPropView::FillPlotInput(VQPropPlotInput& input) {
  input.fileView = true;
  input.hasResults = m_hasResults;
  for (int axis = 0; axis < 3; ++axis) input.zo[axis] = m_zo[axis];
  input.azimuth = m_azimuth;
  input.specialWeights = m_specialWeights;
}
