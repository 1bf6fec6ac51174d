/*
 * Builds the rows of the live panel and of the file panel, fills them from a data set and writes
 * the panel's height back to it. The shared base finds the data set through the view manager at
 * each use, so no pointer to it is held between calls. The live panel refills its rows on a
 * refresh hint; the file panel fills them once, at its initial update. Values are matched to rows
 * by id, so the two panels can have different rows.
 */
#include "modes/propagation/VQPropParamSetup.h"

#include "core/VQSystem.h"
#include "resources/ids_prop.h"
#include "shell/VQApp.h"
#include "shell/VQChoiceLists.h"
#include "shell/VQMessages.h"
#include "shell/VQPropertyKinds.h"
#include "shell/VQViewManager.h"

IMPLEMENT_DYNAMIC(VQPropPanelBase, VQGridPanel)
IMPLEMENT_DYNCREATE(VQPropParamSetup, VQPropPanelBase)
IMPLEMENT_DYNCREATE(VQFPropParamSetup, VQPropPanelBase)

BEGIN_MESSAGE_MAP(VQPropPanelBase, VQGridPanel)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

VQPropPanelBase::VQPropPanelBase(BOOL filePanel) : VQGridPanel(IDD_PROP_PARAM, filePanel) {}

// Null while there is no application object or view manager, or when the manager has no such data
// set; the callers test for it.
VQSystem* VQPropPanelBase::System() const {
  VQApp* app = GetVQApp();
  VQViewManager* manager = app ? app->GetViewManager() : nullptr;
  return manager ? manager->GetSystem(m_bFilePanel ? -2 : 0) : nullptr;
}

void VQPropPanelBase::ShowValues(const VQSystem& system) {
  int dataSelect = 0, select2D = 0, displaySelect = 0, show3D = 0, internalCursor = 0, externalCursor = 0;
  system.GetPropDataSelect(dataSelect);
  system.GetProp2DSelect(select2D);
  system.GetPropDisplaySelect(displaySelect);
  system.GetProp3DSelect(show3D);
  // Both cursor flags are always set together: the row shows the internal one.
  system.GetPropCursor(internalCursor, externalCursor);
  // A value without a row is simply dropped: the file panel, for instance, has no Display Select
  // row.
  for (VQPropertyItem* item : m_rows.Items()) {
    switch (item->GetId()) {
      case VQROW_PROP_DATA_SELECT: item->SetValue(dataSelect); break;
      case VQROW_PROP_2D_SELECT: item->SetValue(select2D); break;
      case VQROW_PROP_DISPLAY_SELECT: item->SetValue(displaySelect); break;
      case VQROW_PROP_CURSOR: item->SetValue(internalCursor); break;
      case VQROW_PROP_3D_PLOT: item->SetValue(show3D); break;
      default: break;
    }
  }
}

// The panel keeps the height of its row of the pane (the plot view keeps the width).
void VQPropPanelBase::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  // The base class handles the message first, whichever of the returns below is taken.
  VQGridPanel::OnWindowPosChanged(lpwndpos);
  if (m_bFilePanel && m_firstResize) {
    // The first placement comes with the panel's creation: the file's stored size stays.
    m_firstResize = 0;
    return;
  }
  VQSystem* system = System();
  // A hidden panel of another mode keeps its mode's stored size.
  if (!system || !lpwndpos || (lpwndpos->flags & SWP_NOSIZE) || !IsWindowVisible()) return;
  // The setter takes both dimensions, so the stored width is read first and written back
  // unchanged.
  int width = 0, height = 0;
  if (m_bFilePanel) {
    system->GetAlignPaneSize(width, height);
    system->SetAlignPaneSize(width, lpwndpos->cy);
  } else {
    system->GetPropPaneSize(width, height);
    system->SetPropPaneSize(width, lpwndpos->cy);
  }
}

void VQPropParamSetup::BuildRows() {
  m_rows.AddHeader("Plot :");
  m_rows.AddRow(new VQPropagationItem(VQROW_PROP_2D_SELECT), "2D Select");
  m_rows.AddRow(new VQDisplaySelectItem(VQROW_PROP_DISPLAY_SELECT), "Display Select");
  m_rows.AddRow(new VQDataSelectItem(VQROW_PROP_DATA_SELECT, 1), "Data Select");
  m_rows.AddRow(new VQToggleItem(VQROW_PROP_3D_PLOT), "3D Plot");
  m_rows.AddRow(new VQToggleItem(VQROW_PROP_CURSOR), "Measurement Cursor");
  m_rows.AddButtonRow(new VQButtonItem(VQROW_PROP_MOVE_LENS), "Move Lens to ", "Move", "cursor location");
}

void VQPropParamSetup::OnUpdate(CView*, LPARAM lHint, CObject*) {
  // Other hints leave the rows as they are.
  if (lHint != VQHINT_REFRESH) return;
  if (VQSystem* system = System()) ShowValues(*system);
}

void VQFPropParamSetup::BuildRows() {
  m_rows.AddHeader("Plot :");
  m_rows.AddRow(new VQPropagationItem(VQROW_PROP_2D_SELECT), "2D Select");
  m_rows.AddRow(new VQDataSelectItem(VQROW_PROP_DATA_SELECT, 1), "Data Select");
  m_rows.AddRow(new VQToggleItem(VQROW_PROP_3D_PLOT), "3D Plot");
  m_rows.AddRow(new VQToggleItem(VQROW_PROP_CURSOR), "Measurement Cursor");
  m_rows.AddButtonRow(new VQButtonItem(VQROW_PROP_CLOSE), "Close Window", "Close", "");
}

void VQFPropParamSetup::OnInitialUpdate() {
  // The base call comes first because ShowValues only fills rows that already exist.
  VQPropPanelBase::OnInitialUpdate();
  if (VQSystem* file = System()) ShowValues(*file);
}
