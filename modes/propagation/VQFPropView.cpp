/*
 * Draws an opened focus run from values copied out of its data set. LoadFrom fills the copies
 * once, a panel row then changes the copy and the data set together, and FillPlotInput hands the
 * copies to the base class. Each handler that needs the data set looks it up again with
 * SystemOf(-2) and allows for a null answer.
 */
#include "modes/propagation/VQFPropView.h"

#include "core/VQSystem.h"
#include "modes/propagation/VQFocusRunFile.h"
#include "platform/ui/app.h"
#include "resources/ids_commands.h"
#include "resources/ids_prop.h"
#include "shell/VQMessages.h"

IMPLEMENT_DYNCREATE(VQFPropView, VQPropPlotView)

BEGIN_MESSAGE_MAP(VQFPropView, VQPropPlotView)
ON_MESSAGE(VQM_FILEPARAMCHANGED, OnFileParamChanged)
ON_MESSAGE(VQM_CURSORSTEP, OnCursorStep)
ON_MESSAGE(VQM_WRITEDATAFILE, OnWriteDataFile)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

void VQFPropView::OnInitialUpdate() {
  // Without a data set the members keep their defaults, m_hasResults 0 among them, and the pane is
  // still drawn.
  if (VQSystem* file = SystemOf(-2)) LoadFrom(*file);
  Redraw();
}

void VQFPropView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint == VQHINT_REFRESH) Redraw();
}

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

LRESULT VQFPropView::OnFileParamChanged(WPARAM row, LPARAM value) {
  VQSystem* file = SystemOf(-2);
  const int v = static_cast<int>(value);
  switch (row) {
    case VQROW_PROP_2D_SELECT:
      m_select2D = v;
      if (file) file->SetProp2DSelect(v);
      Redraw();
      break;
    case VQROW_PROP_CURSOR:
      // One row drives both cursors, though the file may hold two states: internal 1 and external
      // 0 become 1 and 1 when v is 1.
      m_internalCursorShown = m_externalCursorShown = v;
      if (file) file->SetPropCursor(v, v);
      Redraw();
      break;
    case VQROW_PROP_3D_PLOT:
      m_3DView = v;
      if (file) file->SetProp3DSelect(v);
      Redraw();
      break;
    case VQROW_PROP_CLOSE:
      // Posted, not sent: closing the data can destroy this view, so the command has to wait until
      // this handler has returned.
      if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, ID_DATA_CLOSE, 0);
      break;
    default: break;
  }
  return 0;
}

LRESULT VQFPropView::OnCursorStep(WPARAM direction, LPARAM) {
  return StepCursor(static_cast<int>(direction));
}

LRESULT VQFPropView::OnWriteDataFile(WPARAM, LPARAM file) {
  VQSystem* system = SystemOf(-2);
  if (system && file)
    WriteFocusRunSections(*system, *reinterpret_cast<CStdioFile*>(file), VQPointWidths::kWhole);
  return 0;
}

void VQFPropView::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  VQPropPlotView::OnWindowPosChanged(lpwndpos);
  // The first placement comes with the view's creation: the file's stored size stays.
  if (m_firstResize) {
    m_firstResize = 0;
    return;
  }
  int cx = 0, cy = 0;
  VQSystem* file = SystemOf(-2);
  if (!file || !ResizedTo(lpwndpos, cx, cy)) return;
  int width = 0, height = 0;
  // Only the width is replaced: a stored 500 x 300 with a new cx of 620 becomes 620 x 300.
  file->GetAlignPaneSize(width, height);
  file->SetAlignPaneSize(cx, height);
}

// The selections, points and cursor flags are inherited members, so only this class's own copies
// are passed on.
void VQFPropView::FillPlotInput(VQPropPlotInput& input) {
  input.fileView = true;
  input.hasResults = m_hasResults;
  for (int axis = 0; axis < 3; ++axis) input.zo[axis] = m_zo[axis];
  input.azimuth = m_azimuth;
  input.specialWeights = m_specialWeights;
}
