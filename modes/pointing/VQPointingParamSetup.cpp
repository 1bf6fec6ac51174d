/*
 * Builds the property rows of the live and file panels and keeps them in step with a data set.
 * Both share the plot rows and one loader; the live panel adds a start button and the run's
 * duration, the file panel a close button. Live values are pulled from the live data set at each
 * refresh hint, while the file panel reads its file's once, after its rows exist. Mode changes
 * arrive as messages and only alter the full-scale caption. A resize writes the new height back to
 * the data set the panel belongs to.
 */
#include "modes/pointing/VQPointingParamSetup.h"

#include "core/VQSystem.h"
#include "modes/pointing/VQPointingHooks.h"
#include "platform/win/crt.h"
#include "resources/ids_pointing.h"
#include "shell/VQChoiceLists.h"
#include "shell/VQMessages.h"
#include "shell/VQPropertyKinds.h"

namespace {

// The rows both panels show first, in grid order.
void AddPlotRows(VQPropertyRows& rows, const char* distanceText) {
  rows.AddHeader("Plot :");
  rows.AddRow(new VQPointingModeItem(VQROW_PT_MODE), "Mode");
  rows.AddRow(new VQPointingOptionItem(VQROW_PT_OPTION), "Option");
  rows.AddRow(new VQFilterItem(VQROW_PT_FILTER), "Filter");
  rows.AddRow(new VQToggleItem(VQROW_PT_CURSOR), "Cursor");
  // The cast holds only while AddRow hands back the item it was given; a null result leaves the
  // row without its text.
  if (auto* distance = static_cast<VQNumberItem*>(
          rows.AddRow(new VQNumberItem(VQROW_PT_DISTANCE, 2, 2, TRUE), "Translation Distance (m)")))
    distance->SetText(distanceText);
  rows.AddRow(new VQFullScaleItem(VQROW_PT_FULL_SCALE), "Vertical Full Scale");
}

// Makes a spin row running from 0 to upper: 23 for hours and 59 for minutes, so the longest run
// that can be set is 23 h 59 min.
VQSpinItem* SpinRow(UINT id, int upper, int start) {
  auto* item = new VQSpinItem(id);
  item->SetRange(0, upper);
  item->SetPos(start);
  return item;
}

}  // namespace

IMPLEMENT_DYNCREATE(VQPointingParamSetup, VQGridPanel)

BEGIN_MESSAGE_MAP(VQPointingParamSetup, VQGridPanel)
ON_MESSAGE(VQM_PARAMCHANGED, OnParamChanged)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

VQPointingParamSetup::VQPointingParamSetup() : VQGridPanel(IDD_POINTING_PARAM, FALSE) {}
VQPointingParamSetup::VQPointingParamSetup(BOOL filePanel) : VQGridPanel(IDD_POINTING_PARAM, filePanel) {}

// The values come with the first refresh at the end of the start-up.
void VQPointingParamSetup::BuildRows() {
  AddPlotRows(m_rows, "0.00");
  m_rows.AddButtonRow(new VQButtonItem(VQROW_PT_START), "Pointing stability run", "Start");
  m_rows.AddHeader("Duration :");
  m_rows.AddRow(SpinRow(VQROW_PT_HOURS, 23, 0), "Hours", "0");
  m_rows.AddRow(SpinRow(VQROW_PT_MINUTES, 59, 1), "Minutes", "2");
}

// Reads every setting first, then writes the rows by id. The distance is not among them: its text
// is set when the rows are built.
void VQPointingParamSetup::LoadPlotRows(const VQSystem& system) {
  // These values stand for any setting a getter leaves untouched; mode 1 is Angular.
  int filter = 0, mode = 1, option = 2, cursor = 0, angular = 0, translational = 0;
  system.GetPointingFilter(filter);
  system.GetPointingMode(mode);
  system.GetPointingOption(option);
  system.GetPointingCursor(cursor);
  system.GetPointingFullScale(angular, translational);
  // Both codes are the same: the plot view stores one code as both.
  const struct {
    UINT row;
    int value;
  } values[] = {{VQROW_PT_MODE, mode},
                {VQROW_PT_OPTION, option},
                {VQROW_PT_FILTER, filter},
                {VQROW_PT_CURSOR, cursor},
                {VQROW_PT_FULL_SCALE, translational}};
  // A row the panel does not have is skipped.
  for (const auto& v : values)
    if (VQPropertyItem* item = m_rows.Find(v.row)) item->SetValue(v.value);
  UpdateFullScaleLabel(mode);
}

// The distance row keeps the text last typed, whatever else changes the distance.
void VQPointingParamSetup::OnUpdate(CView*, LPARAM lHint, CObject*) {
  // Other hints leave the rows as they are, and so does a refresh without a live data set.
  if (lHint != VQHINT_REFRESH) return;
  VQSystem* live = vqpointing::LiveSystem();
  if (!live) return;
  LoadPlotRows(*live);
  int hours = 0, minutes = 0;
  live->GetPointingHours(hours);
  live->GetPointingMinutes(minutes);
  if (VQPropertyItem* item = m_rows.Find(VQROW_PT_HOURS)) item->SetValue(hours);
  if (VQPropertyItem* item = m_rows.Find(VQROW_PT_MINUTES)) item->SetValue(minutes);
}

// SetItemText needs a grid row number, so the row is searched for by its id. Before the grid has a
// window nothing happens, and the caption waits for the next call.
void VQPointingParamSetup::UpdateFullScaleLabel(int mode) {
  VQPropertyGrid* grid = m_rows.GetGrid();
  if (!grid || !grid->m_hWnd) return;
  const char* caption = mode == 1 ? "Vertical Full Screen (mr)" : "Vertical Full Screen (mm)";
  const int count = grid->GetItemCount();
  for (int row = 0; row < count; ++row) {
    const VQPropertyItem* item = grid->GetRowItem(row);
    if (!item || item->GetId() != VQROW_PT_FULL_SCALE) continue;
    grid->SetItemText(row, 0, caption);
    if (m_bFilePanel) break;  // the file panel relabels its first such row
  }
}

// For the mode row the value is the new mode, so 1 gives the mr caption and 2 the mm one. Other
// rows need nothing here.
LRESULT VQPointingParamSetup::OnParamChanged(WPARAM row, LPARAM value) {
  if (row == VQROW_PT_MODE) UpdateFullScaleLabel(static_cast<int>(value));
  return 0;
}

// The panel's height with the stored width: the pane sizes of the mode.
void VQPointingParamSetup::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  VQGridPanel::OnWindowPosChanged(lpwndpos);
  if (!lpwndpos || (lpwndpos->flags & SWP_NOSIZE)) return;
  if (VQSystem* live = vqpointing::LiveSystem()) {
    int width = 0, height = 0;
    // The setter takes both sizes, so the stored width is read first and handed back. With 300 x
    // 400 stored and a new height of 520, 300 x 520 is kept.
    live->GetPointingPaneSize(width, height);
    live->SetPointingPaneSize(width, lpwndpos->cy);
  }
}

IMPLEMENT_DYNCREATE(VQFPointingParamSetup, VQPointingParamSetup)

// VQM_PARAMCHANGED belongs to the live panel: a file panel hears its own mode only.
BEGIN_MESSAGE_MAP(VQFPointingParamSetup, VQPointingParamSetup)
ON_MESSAGE(VQM_PARAMCHANGED, OnLiveParamChanged)
ON_MESSAGE(VQM_FILEPARAMCHANGED, OnFileParamChanged)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

VQFPointingParamSetup::VQFPointingParamSetup() : VQPointingParamSetup(TRUE) {}

// The distance goes in as text while the row is made, with two decimals: 12.5 shows as 12.50, and
// no current file gives 0.00.
void VQFPointingParamSetup::BuildRows() {
  float distance = 0.0f;
  if (VQSystem* file = vqpointing::CurrentSystem()) file->GetTransDistance(distance);
  AddPlotRows(m_rows, vqwin::FormatC("%3.2f", distance).c_str());
  m_rows.AddButtonRow(new VQButtonItem(VQROW_PT_CLOSE), "Close Window", "Close");
}

// The base call must come first: LoadPlotRows looks rows up by id and would pass over any not yet
// built.
void VQFPointingParamSetup::OnInitialUpdate() {
  VQPointingParamSetup::OnInitialUpdate();
  if (VQSystem* file = vqpointing::CurrentSystem()) LoadPlotRows(*file);
}

// Empty on purpose: the inherited update would overwrite the file's values with the live data
// set's at each refresh.
void VQFPointingParamSetup::OnUpdate(CView*, LPARAM, CObject*) {}

LRESULT VQFPointingParamSetup::OnFileParamChanged(WPARAM row, LPARAM value) {
  if (row == VQROW_PT_MODE) UpdateFullScaleLabel(static_cast<int>(value));
  return 0;
}

// The first size is the layout's; later ones are the file's pane height.
void VQFPointingParamSetup::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  VQGridPanel::OnWindowPosChanged(lpwndpos);
  // Moves and changes of stacking order carry SWP_NOSIZE and store nothing.
  const bool sized = lpwndpos && !(lpwndpos->flags & SWP_NOSIZE);
  if (sized && !m_bFirstResize) {
    if (VQSystem* file = vqpointing::CurrentSystem()) {
      int width = 0, height = 0;
      file->GetAlignPaneSize(width, height);
      file->SetAlignPaneSize(width, lpwndpos->cy);
    }
  }
  m_bFirstResize = 0;
}
