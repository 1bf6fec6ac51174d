/*
 * Keeps the propagation plot and the live data set in step. A parameter message is written to the
 * data set and copied into the view's members, and a refresh hint reads the settings back from it.
 * For drawing, the base class gets its input through FillPlotInput and returns the scales through
 * OnPlotDrawn. The data set is looked up anew in each handler that uses it, and without one
 * nothing is stored.
 */
#include "modes/propagation/VQPropView.h"

#include "core/VQMessage.h"
#include "core/VQSystem.h"
#include "core/VQViewHooks.h"
#include "modes/propagation/VQFocusRunFile.h"
#include "resources/ids_commands.h"
#include "resources/ids_prop.h"
#include "shell/VQBusyWnd.h"
#include "shell/VQMessages.h"
#include "shell/VQModes.h"
#include "shell/VQViewManager.h"

IMPLEMENT_DYNCREATE(VQPropView, VQPropPlotView)

BEGIN_MESSAGE_MAP(VQPropView, VQPropPlotView)
ON_MESSAGE(VQM_PARAMCHANGED, OnParamChanged)
ON_MESSAGE(VQM_RUNSTATE, OnRunStateNotify)
ON_MESSAGE(VQM_CURSORSTEP, OnCursorStep)
ON_MESSAGE(VQM_WRITEDATAFILE, OnWriteDataFile)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

VQSystem* VQPropView::System() {
  if (VQSystem* live = SystemOf(0)) return live;
  return vqcore::LiveSystem();
}

// The manual-scale flags change only here, so a new setting shows after the next refresh. A stage
// move copies the focus points alone and asks for no redraw.
void VQPropView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  VQSystem* system = System();
  if (!system) return;
  if (lHint == VQHINT_REFRESH) {
    system->GetProp2DSelect(m_select2D);
    system->GetFocusPoints(m_points);
    system->GetProp3DSelect(m_3DView);
    system->GetPropCursor(m_internalCursorShown, m_externalCursorShown);
    system->GetPropManualScale(m_internalManual, m_externalManual);
    PlaceInternalCursorAtLens();
    Redraw();
  } else if (lHint == VQHINT_STAGEMOVED) {
    system->GetFocusPoints(m_points);
  }
}

// With a view manager the switch-off runs as its context command; otherwise the data set is
// cleared directly. The view's own copy goes to 0 on both routes, so the caller's Redraw finds 3D
// off.
void VQPropView::Refuse3D() {
  ShowMessage(IDS_3D_EXTERNAL_ONLY, MB_OK | MB_ICONSTOP, VQMSG_NOHELP, VQMSG_SHOW);
  if (VQViewManager* manager = Manager()) manager->OnPropContextCommand(ID_CTX_PROP_3D_HIDE);
  else if (VQSystem* system = System()) system->SetProp3DSelect(0);
  m_3DView = 0;
}

// Does nothing unless the internal plot is selected and there are results; while pointing runs,
// the move is refused with a message.
void VQPropView::MoveLensToCursor() {
  VQSystem* system = System();
  if (!system || m_select2D != vqprop::kSelectInternal || !system->HasResults()) return;
  if (system->IsPointingRunning()) {
    ShowMessage(IDS_LENS_MOVE_REFUSED, MB_OK | MB_ICONSTOP, VQMSG_NOHELP, VQMSG_SHOW);
    return;
  }
  ShowBusyWindow(TRUE);
  // Two cursor units a sample, 260 samples over the lens travel of 3200 counts.
  system->MoveLens(m_internalCursor * VQLENS_SEGMENT / VQFOCUS_POINTS);
  ShowBusyWindow(FALSE);
}

LRESULT VQPropView::OnParamChanged(WPARAM row, LPARAM value) {
  VQSystem* system = System();
  if (!system) return 0;
  const int v = static_cast<int>(value);
  switch (row) {
    case VQROW_PROP_2D_SELECT: {
      m_select2D = v;
      system->SetProp2DSelect(v);
      int show3D = 0;
      // Asks the data set, not m_3DView, for the 3D setting. With 3D on, choosing the internal
      // plot keeps that choice and turns 3D off.
      system->GetProp3DSelect(show3D);
      if (show3D && v == vqprop::kSelectInternal) Refuse3D();
      Redraw();
      break;
    }
    case VQROW_PROP_CURSOR:
      m_internalCursorShown = m_externalCursorShown = v;
      system->SetPropCursor(v, v);
      Redraw();
      break;
    case VQROW_PROP_3D_PLOT: {
      m_3DView = v;
      // Stored before the check: a 1 with the internal plot selected is written first and then
      // taken back by Refuse3D.
      system->SetProp3DSelect(v);
      int select = 0;
      system->GetProp2DSelect(select);
      if (v == 1 && select == vqprop::kSelectInternal) Refuse3D();
      Redraw();
      break;
    }
    case VQROW_PROP_MOVE_LENS: MoveLensToCursor(); break;
    default: break;
  }
  return 0;
}

LRESULT VQPropView::OnRunStateNotify(WPARAM run, LPARAM mode) {
  if (mode != VQMODE_PROP) return 0;
  VQSystem* system = System();
  if (!system) return 0;
  // Hold freezes the live readings that the views copy.
  const int live = static_cast<int>(run);
  system->SetAlignLive(live);
  system->SetProfileLive(live);
  system->SetPowerDensityLive(live);
  return 1;
}

LRESULT VQPropView::OnCursorStep(WPARAM direction, LPARAM mode) {
  if (mode != VQMODE_PROP) return 0;
  // The cast to int brings back a negative step: -1 sent as an unsigned WPARAM arrives as -1.
  return StepCursor(static_cast<int>(direction));
}

LRESULT VQPropView::OnWriteDataFile(WPARAM, LPARAM file) {
  VQSystem* system = System();
  if (system && file)
    WriteFocusRunSections(*system, *reinterpret_cast<CStdioFile*>(file), VQPointWidths::kDecimal);
  return 0;
}

void VQPropView::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  VQPropPlotView::OnWindowPosChanged(lpwndpos);
  int cx = 0, cy = 0;
  VQSystem* system = System();
  if (!system || !ResizedTo(lpwndpos, cx, cy)) return;
  int width = 0, height = 0;
  // Only the width follows the window; the stored height is read and written back. A stored 400 by
  // 300 with a new size of 500 by 350 becomes 500 by 300.
  system->GetPropPaneSize(width, height);
  system->SetPropPaneSize(cx, height);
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
