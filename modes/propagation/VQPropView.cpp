#include "modes/propagation/VQPropView.h"

#include "core/VQSystem.h"
#include "core/VQViewHooks.h"

IMPLEMENT_DYNCREATE(VQPropView, VQPropPlotView)

BEGIN_MESSAGE_MAP(VQPropView, VQPropPlotView)
END_MESSAGE_MAP()

VQSystem* VQPropView::System() { return vqcore::LiveSystem(); }

void VQPropView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  VQSystem* system = System();
  if (!system) return;
  if (lHint == vqcore::kHintRefresh) {
    system->GetProp2DSelect(m_select2D);
    system->GetFocusPoints(m_points);
    system->GetProp3DSelect(m_3DView);
    system->GetPropCursor(m_internalCursorShown, m_externalCursorShown);
    system->GetPropManualScale(m_internalManual, m_externalManual);
    PlaceInternalCursorAtLens();
    Redraw();
  } else if (lHint == vqcore::kHintStageMoved) {
    system->GetFocusPoints(m_points);
  }
}

void VQPropView::FillPlotInput(VQPropPlotInput& input) {
  VQSystem* system = System();
  if (!system) return;  // nothing to show: no focus points
  input.hasFocusPoints = system->HasFocusPoints();
  input.hasResults = system->HasResults();
  input.internalManual = m_internalManual;
  input.externalManual = m_externalManual;
  system->GetPropFullScales(input.internalFullScale, input.externalFullScale);
  system->GetFocusScanRange(input.scanFar, input.scanNear);
  system->GetExternalZo(input.zo[0], input.zo[1], input.zo[2]);
  system->GetAzimuth(input.azimuth);
  system->GetSpecialWeights(input.specialWeights);
}

void VQPropView::OnPlotDrawn(const VQPropPlotOutput& output) {
  VQSystem* system = System();
  if (system && output.storeFullScales)
    system->SetPropFullScales(output.internalFullScale, output.externalFullScale);
}
