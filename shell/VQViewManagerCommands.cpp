// The program's command map, its update rules and the simple commands: modes, run and
// hold, the cursor step, the alignment zoom, help and information, printing and the
// context-menu items of the mode views.
#include <iterator>

#include "core/VQMessage.h"
#include "core/VQSettingsHelpers.h"
#include "core/VQSystem.h"
#include "platform/ui/app.h"
#include "platform/ui/cmdui.h"
#include "resources/ids.h"
#include "shell/VQBusyWnd.h"
#include "shell/VQChoiceDlgs.h"
#include "shell/VQTipDlg.h"
#include "shell/VQViewManager.h"
#include "shell/VQWebAddress.h"

// Entries are searched from the top and the first match wins, so their order counts where ranges
// overlap. Ordinary commands share OnUpdateCommand, while each context menu has a command range
// and an update range of its own. The ID_INDICATOR entries reuse menu handlers: ID_INDICATOR_CLIP
// runs OnClipLevels just as ID_CLIP_LEVELS does.
BEGIN_MESSAGE_MAP(VQViewManager, CCmdTarget)
ON_UPDATE_COMMAND_UI_RANGE(ID_DATA_SAVE, 20200, OnUpdateCommand)
ON_COMMAND(ID_DATA_SAVE, OnFileSave)
ON_COMMAND(ID_DATA_OPEN, OnFileOpen)
ON_COMMAND(ID_DATA_CLOSE, OnFileClose)
ON_COMMAND(ID_DATA_CLOSE_ALL, OnFileCloseAll)
ON_COMMAND(ID_DATA_QUICK_SAVE, OnFileQuickSave)
ON_COMMAND(ID_DATA_PRINT, OnDataPrint)
ON_COMMAND(ID_DATA_PRINT_PREVIEW, OnDataPrintPreview)
ON_COMMAND(ID_MODE_ALIGN, OnModeAlign)
ON_COMMAND(ID_MODE_PROP, OnModeProp)
ON_COMMAND(ID_MODE_POINTING, OnModePointing)
ON_COMMAND(ID_MODE_SECMOM, OnModeSecMom)
ON_COMMAND(ID_MODE_USERSETUP, OnModeUserSetup)
ON_COMMAND(ID_CUSTOMIZE, OnCustomize)
ON_COMMAND(ID_ALIGN_ZOOM, OnAlignZoom)
ON_COMMAND(ID_RUN, OnRun)
ON_COMMAND(ID_HOLD, OnHold)
ON_COMMAND(ID_FOCUS_RUN, OnFocusRun)
ON_COMMAND(ID_MULTI_FOCUS_RUN, OnMultiFocusRun)
ON_COMMAND(ID_MOVE_LENS, OnMoveLens)
ON_COMMAND(ID_CLIP_LEVELS, OnClipLevels)
ON_COMMAND(ID_SPECIAL_WEIGHTS, OnSpecialWeights)
ON_COMMAND(ID_DEVICE_RESET, OnDeviceReset)
ON_COMMAND(ID_STATISTICS_WIZARD, OnStatisticsWizard)
ON_COMMAND(ID_FOCUS_REFIT, OnFocusRefit)
ON_COMMAND(ID_MULTI_FOCUS_CHOICE, OnMultiFocusChoice)
ON_COMMAND(ID_WAVELENGTH, OnWavelength)
ON_COMMAND(ID_ACCESSORIES, OnAccessories)
ON_COMMAND(ID_OPTIONS, OnOptions)
ON_COMMAND(ID_MOVE_TO_WAIST_X, OnMoveToWaistX)
ON_COMMAND(ID_MOVE_TO_WAIST_Y, OnMoveToWaistY)
ON_COMMAND(ID_MOVE_TO_WAIST_R, OnMoveToWaistR)
ON_COMMAND(ID_CURSOR_PREV, OnCursorPrev)
ON_COMMAND(ID_CURSOR_NEXT, OnCursorNext)
ON_COMMAND(ID_HELP_TOPIC7, OnHelpTopic7)
ON_COMMAND(ID_HELP_TOPIC8, OnHelpTopic8)
ON_COMMAND(ID_HELP_SUPPORT_MAIL, OnSupportMail)
ON_COMMAND(ID_HELP_HOME_PAGE, OnHomePage)
ON_COMMAND(ID_TIP_OF_THE_DAY, OnTipOfTheDay)
ON_COMMAND(ID_HELP_CONTENTS, OnHelpContents)
ON_COMMAND(ID_INDICATOR_SPWTS, OnSpecialWeights)
ON_COMMAND(ID_INDICATOR_WAVELENGTH, OnWavelength)
ON_COMMAND(ID_INDICATOR_CLIP, OnClipLevels)
ON_COMMAND(ID_INDICATOR_LENSPOS, OnMoveLens)
ON_COMMAND_RANGE(ID_OPEN_FILE_FIRST, ID_OPEN_FILE_LAST, OnSelectOpenFile)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
ON_COMMAND(ID_ALIGN_FIND_PINHOLE, OnFindPinhole)
ON_COMMAND(ID_ALIGN_CALIBRATE, OnPowerCalibrate)
ON_COMMAND(ID_SECMOM_SETUP, OnSecMomSetup)
ON_COMMAND(ID_SECMOM_UPDATE, OnSecMomUpdate)
ON_COMMAND(ID_DEVICE_LOST, OnDeviceLost)
ON_COMMAND_RANGE(ID_CTX_ALIGN_FIRST, ID_CTX_ALIGN_LAST, OnAlignContextCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_CTX_ALIGN_FIRST, ID_CTX_ALIGN_LAST, OnUpdateAlignContextCommand)
ON_COMMAND_RANGE(ID_CTX_PROP_FIRST, ID_CTX_PROP_LAST, OnPropContextCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_CTX_PROP_FIRST, ID_CTX_PROP_LAST, OnUpdatePropContextCommand)
ON_COMMAND_RANGE(ID_CTX_POINTING_FIRST, ID_CTX_POINTING_LAST, OnPointingContextCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_CTX_POINTING_FIRST, ID_CTX_POINTING_LAST, OnUpdatePointingContextCommand)
ON_COMMAND_RANGE(ID_CTX_SECMOM_FIRST, ID_CTX_SECMOM_LAST, OnSecMomContextCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_CTX_SECMOM_FIRST, ID_CTX_SECMOM_LAST, OnUpdateSecMomContextCommand)
END_MESSAGE_MAP()

namespace {

// The commands that stay available while the current data set has no device (every file
// mode, and the live modes without an instrument).
bool AvailableWithoutDevice(UINT id) {
  // The ranges rely on the numeric order of the ids: a new id placed between ID_DATA_SAVE and
  // ID_DATA_PRINT, or between ID_MODE_ALIGN and ID_MODE_SECMOM, becomes available without a device
  // as well. A command not covered here is disabled by OnUpdateCommand before its own rule is
  // reached.
  return (id >= ID_DATA_SAVE && id <= ID_DATA_PRINT) || (id >= ID_MODE_ALIGN && id <= ID_MODE_SECMOM) ||
         id == ID_MODE_USERSETUP || id == ID_STATISTICS_WIZARD || id == ID_CURSOR_PREV ||
         id == ID_CURSOR_NEXT || (id >= ID_HELP_TOPIC7 && id <= 20129) ||
         (id >= ID_OPEN_FILE_FIRST && id <= ID_OPEN_FILE_LAST);
}

// VQMODE_NONE doubles as the answer for an id that is no mode command; OnUpdateCommand tests for
// it before treating the id as one.
int OwnMode(UINT id) {
  switch (id) {
    case ID_MODE_ALIGN: return VQMODE_ALIGN;
    case ID_MODE_PROP: return VQMODE_PROP;
    case ID_MODE_POINTING: return VQMODE_POINTING;
    case ID_MODE_SECMOM: return VQMODE_SECMOM;
    case ID_MODE_USERSETUP: return VQMODE_USERSETUP;
    default: return VQMODE_NONE;
  }
}

// What run and hold look at: the live acquisition of the mode.
int LiveValue(const VQSystem& system, int mode, UINT id) {
  // The default branch serves the modes without an acquisition to ask about. Run gets 1 and Hold
  // gets 0, which OnUpdateCommand turns into two disabled, checked items, since Run is enabled
  // only at 0 and Hold only at a non-zero value.
  switch (mode) {
    case VQMODE_ALIGN:
    case VQMODE_PROP: return system.IsProfileLive();
    case VQMODE_POINTING: return system.IsPointingRunning();
    case VQMODE_SECMOM: return system.IsSecMomLive();
    default: return id == ID_RUN ? 1 : 0;
  }
}

bool CursorEnabled(const VQSystem& system, int mode) {
  if (IsFileMode(mode)) return true;
  int internalCursor = 0, externalCursor = 0, select = 0;
  switch (mode) {
    case VQMODE_POINTING: {
      int cursor = 0;
      system.GetPointingCursor(cursor);
      return cursor != 0;
    }
    case VQMODE_PROP:
      // The 2D selection decides which cursor counts: 2 needs the internal cursor and focus
      // points, 1 the external cursor and results. With select at 2, an external cursor that is on
      // makes no difference.
      system.GetPropCursor(internalCursor, externalCursor);
      system.GetProp2DSelect(select);
      if (select == 2) return internalCursor && system.HasFocusPoints();
      if (select == 1) return externalCursor && system.HasResults();
      return false;
    default: return false;
  }
}

int IsLensAtWaist(const VQSystem& system, UINT id) {
  if (id == ID_MOVE_TO_WAIST_X) return system.IsLensAtWaistX();
  if (id == ID_MOVE_TO_WAIST_Y) return system.IsLensAtWaistY();
  return system.IsLensAtWaistR();
}

}  // namespace

// ---- update rules --------------------------------------------------------------------------

void VQViewManager::OnUpdateCommand(CCmdUI* pCmdUI) {
  const UINT id = pCmdUI->m_nID;
  const int mode = GetMode();
  // Null when a file mode has no record. The device test below then does not apply, so a rule that
  // uses the data set has to test the pointer itself; a new branch must do the same.
  VQSystem* system = GetSystem(-2);
  if (system && !system->GetDevice() && !AvailableWithoutDevice(id)) {
    pCmdUI->Enable(FALSE);
    return;
  }
  if (id == ID_DATA_CLOSE) {
    pCmdUI->Enable(IsFileMode(mode));
  } else if (id == ID_DATA_CLOSE_ALL) {
    pCmdUI->Enable(GetOpenFileCount() > 0);
  } else if (id >= ID_MOVE_TO_WAIST_X && id <= ID_MOVE_TO_WAIST_R) {
    const bool results = system && system->HasResults();
    // The lens is asked about only when there are results. Without results the item is unchecked
    // and disabled; with the lens elsewhere it is unchecked and enabled; with the lens at that
    // waist it is checked and disabled.
    const bool atWaist = results && IsLensAtWaist(*system, id);
    pCmdUI->SetCheck(atWaist ? 1 : 0);
    pCmdUI->Enable(results && !atWaist);
  } else if (id == ID_CURSOR_PREV || id == ID_CURSOR_NEXT) {
    pCmdUI->Enable(system && CursorEnabled(*system, mode));
  } else if (OwnMode(id) != VQMODE_NONE) {
    // The current mode's item is checked and disabled. In a file mode none of the five matches, so
    // all are enabled and lead back to a live mode.
    pCmdUI->SetCheck(mode == OwnMode(id) ? 1 : 0);
    pCmdUI->Enable(mode != OwnMode(id));
  } else if (id == ID_RUN || id == ID_HOLD) {
    // Run and Hold mirror each other. With live at 1, Run is disabled and checked while Hold is
    // enabled and unchecked; with IsProfileLive answering 0 it is the other way round. Without a
    // data set both end up disabled and checked.
    const int live = system ? LiveValue(*system, mode, id) : (id == ID_RUN ? 1 : 0);
    if (id == ID_RUN) {
      pCmdUI->Enable(live == 0);
      pCmdUI->SetCheck(live != 0 ? 1 : 0);
    } else {
      pCmdUI->Enable(live != 0);
      pCmdUI->SetCheck(live == 0 ? 1 : 0);
    }
  } else if (id == ID_SPECIAL_WEIGHTS) {
    int weights = 0;
    if (system) system->GetSpecialWeights(weights);
    pCmdUI->SetCheck(weights != 0 ? 1 : 0);
  } else if (id == ID_MOVE_LENS || id == ID_INDICATOR_LENSPOS) {
    pCmdUI->Enable(system && system->HasResults());
  } else {
    pCmdUI->Enable(TRUE);
  }
}

// ---- modes ---------------------------------------------------------------------------------

void VQViewManager::OnModeAlign() { SwitchMode(VQMODE_ALIGN); }
void VQViewManager::OnModeProp() { SwitchMode(VQMODE_PROP); }
void VQViewManager::OnModePointing() { SwitchMode(VQMODE_POINTING); }
void VQViewManager::OnModeUserSetup() { SwitchMode(VQMODE_USERSETUP); }

void VQViewManager::OnModeSecMom() {
  // The live data set is taken even when a file is showing, because the mode switched to is a live
  // one.
  VQSystem* live = GetSystem(0);
  // While pointing runs, the lens has to be at the R waist already. Otherwise the command ends
  // with a message, and neither the lens nor the mode changes.
  if (live->IsPointingRunning() && !live->IsLensAtWaistR()) {
    ShowMessage(IDS_LENS_MOVE_REFUSED, MB_ICONSTOP, VQMSG_NOHELP, VQMSG_SHOW);
    return;
  }
  // Without results the lens is left alone and only the mode changes. With them the busy window
  // stays up for the length of the MoveLens call, and the hint goes out before the switch, while
  // the old mode is still showing.
  if (live->HasResults()) {
    ShowBusyWindow(TRUE);
    live->MoveLens(-3);
    ShowBusyWindow(FALSE);
    UpdateAllViews(VQHINT_STAGEMOVED);
  }
  SwitchMode(VQMODE_SECMOM);
}

// ---- run, hold, cursor and zoom ------------------------------------------------------------

void VQViewManager::OnRun() { SendToViews(VQM_RUNSTATE, 1, GetMode()); }
// Run and Hold differ only in wParam, 1 and 0. VQM_RUNSTATE is not among the messages SendToViews
// limits to the current mode, so views of other modes get it too, and lParam tells them which mode
// is showing.
void VQViewManager::OnHold() { SendToViews(VQM_RUNSTATE, 0, GetMode()); }
void VQViewManager::OnCursorPrev() { SendToViews(VQM_CURSORSTEP, 0, GetMode()); }
void VQViewManager::OnCursorNext() { SendToViews(VQM_CURSORSTEP, 1, GetMode()); }

void VQViewManager::OnAlignZoom() {
  int zoom = 1;
  m_pSystem->GetAlignZoom(zoom);
  // The zoom doubles and starts over after 16: 1, 2, 4, 8, 16, 1. The wrap needs the value to hit
  // 16 exactly, so the steps have to stay powers of two. The setting belongs to the live data set,
  // even while a file is showing.
  m_pSystem->SetAlignZoom(zoom == 16 ? 1 : zoom * 2);
  UpdateAllViews(VQHINT_REFRESH);
}

// ---- help and information ------------------------------------------------------------------

void VQViewManager::OnHelpTopic7() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(7);
}

void VQViewManager::OnHelpTopic8() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(8);
}

void VQViewManager::OnHelpContents() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(0x20087);
}

void VQViewManager::OnSupportMail() {
  std::string address;
  if (ReadTechSupportEmail(address)) OpenWebAddress(address);
}

void VQViewManager::OnHomePage() {
  std::string address;
  if (ReadHomePage(address)) OpenWebAddress(address);
}

void VQViewManager::OnTipOfTheDay() {
  // The dialog reads a tip when it is constructed and saves its file position when it is destroyed
  // at the end of this method, so the next use carries on after the last tip shown.
  VQTipDlg dialog;
  dialog.DoModal();
}

// ---- printing ------------------------------------------------------------------------------

namespace {

// The view a print choice names: 1 the current mode's plot view; 4, 2 and 3 the results
// view of the propagation, pointing and second-moment modes (switched to first).
CView* ChoosePrintView(VQViewManager& manager, int choice) {
  // The switch stays in force even when FindView then gives null because the mode's view was not
  // made; nothing is printed in that case. Choice 1 leaves the mode alone, so in a file mode it
  // names the file's own plot view.
  switch (choice) {
    case 1: return manager.FindView(manager.GetMode(), VQPANE_PLOT);
    case 4: manager.SwitchMode(VQMODE_PROP); return manager.FindView(VQMODE_PROP, VQPANE_LARGEFONT);
    case 2: manager.SwitchMode(VQMODE_POINTING); return manager.FindView(VQMODE_POINTING, VQPANE_LARGEFONT);
    case 3: manager.SwitchMode(VQMODE_SECMOM); return manager.FindView(VQMODE_SECMOM, VQPANE_LARGEFONT);
    default: return nullptr;
  }
}

void PrintChosenView(VQViewManager& manager, UINT command) {
  VQPrintPaneDlg dialog;
  if (dialog.DoModal() != IDOK) return;
  // The view is chosen only after OK, so cancelling the dialog cannot change the mode.
  if (CView* view = ChoosePrintView(manager, dialog.m_nChoice)) view->SendMessage(WM_COMMAND, command, 0);
}

}  // namespace

void VQViewManager::OnDataPrint() { PrintChosenView(*this, ID_FILE_PRINT); }
void VQViewManager::OnDataPrintPreview() { PrintChosenView(*this, ID_FILE_PRINT_PREVIEW); }

// ---- context-menu items --------------------------------------------------------------------

namespace {

// These are free functions so that their addresses fit ContextAction::setter, which takes a data
// set and a value. A pointer to a VQSystem member function could not be stored there.
void SetProfileShow(VQSystem& s, int v) { s.SetProfileShow(v); }
void SetPowerDensityShow(VQSystem& s, int v) { s.SetPowerDensityShow(v); }
void SetProp3DSelect(VQSystem& s, int v) { s.SetProp3DSelect(v); }
// One menu pair drives both propagation cursors, so the internal and the external one get the same
// value.
void SetPropCursors(VQSystem& s, int v) { s.SetPropCursor(v, v); }
void SetPointingAux(VQSystem& s, int v) { s.SetPointingAuxOption(v); }
void SetPointingCursor(VQSystem& s, int v) { s.SetPointingCursor(v); }
void SetNoiseClip(VQSystem& s, int v) { s.SetNoiseClip(v); }
void SetBackgroundSub(VQSystem& s, int v) { s.SetBackgroundSub(v); }

}  // namespace

// The rows of the panels the items reach (a row's number is that of its help text).
#define VQ_SELECT(id, row) \
  { VQViewManager::ContextAction::Select, id, row, -1, nullptr }
// The value serves both as the lParam of the messages and as the setter's argument. fn must not be
// null, since RunContextAction calls it untested.
#define VQ_SET(id, row, v, fn) \
  { VQViewManager::ContextAction::Set, id, row, v, fn }
#define VQ_PRESS(id, row) \
  { VQViewManager::ContextAction::Press, id, row, -1, nullptr }

namespace {

// On and off items share a row and differ in value: ID_CTX_ALIGN_PROFILE_SHOW and
// ID_CTX_ALIGN_PROFILE_HIDE both name IDS_HELP_ALIGN_PROFILE_PLOT, with 1 and 0. An id may stand
// only once in a table, because the search stops at the first match.
const VQViewManager::ContextAction kAlignActions[] = {
    VQ_SELECT(ID_CTX_ALIGN_ZOOM, IDS_HELP_ALIGN_ZOOM),
    VQ_SELECT(ID_CTX_ALIGN_LARGE_FONT, IDS_HELP_ALIGN_LARGE_FONT),
    VQ_SET(ID_CTX_ALIGN_PROFILE_SHOW, IDS_HELP_ALIGN_PROFILE_PLOT, 1, SetProfileShow),
    VQ_SET(ID_CTX_ALIGN_PROFILE_HIDE, IDS_HELP_ALIGN_PROFILE_PLOT, 0, SetProfileShow),
    VQ_SELECT(ID_CTX_ALIGN_WIDTH, IDS_HELP_ALIGN_WIDTH),
    VQ_SELECT(ID_CTX_ALIGN_GAIN, IDS_HELP_ALIGN_GAIN),
    VQ_SELECT(ID_CTX_ALIGN_DELAY, IDS_HELP_ALIGN_DELAY),
    VQ_SELECT(ID_CTX_ALIGN_PINHOLE, IDS_HELP_ALIGN_PINHOLE),
    VQ_SELECT(ID_CTX_ALIGN_PLANE, IDS_HELP_ALIGN_PLANE),
    VQ_PRESS(ID_CTX_ALIGN_FIND_PINHOLE, IDS_HELP_ALIGN_FIND_PINHOLE),
    VQ_SET(ID_CTX_ALIGN_PD_SHOW, IDS_HELP_ALIGN_PD_PLOT, 1, SetPowerDensityShow),
    VQ_SET(ID_CTX_ALIGN_PD_HIDE, IDS_HELP_ALIGN_PD_PLOT, 0, SetPowerDensityShow),
    VQ_PRESS(ID_CTX_ALIGN_CALIBRATE, IDS_HELP_ALIGN_CALIBRATE),
    VQ_PRESS(ID_CTX_ALIGN_PD_RESET, IDS_HELP_ALIGN_PD_RESET),
};

const VQViewManager::ContextAction kPropActions[] = {
    VQ_SELECT(ID_CTX_PROP_2D_SELECT, IDS_HELP_PROP_2D_SELECT),
    VQ_SELECT(ID_CTX_PROP_DISPLAY_SELECT, IDS_HELP_PROP_DISPLAY_SELECT),
    VQ_SELECT(ID_CTX_PROP_DATA_SELECT, IDS_HELP_PROP_DATA_SELECT),
    VQ_SET(ID_CTX_PROP_3D_SHOW, IDS_HELP_PROP_3D_PLOT, 1, SetProp3DSelect),
    VQ_SET(ID_CTX_PROP_3D_HIDE, IDS_HELP_PROP_3D_PLOT, 0, SetProp3DSelect),
    VQ_SET(ID_CTX_PROP_CURSOR_ON, IDS_HELP_PROP_CURSOR, 1, SetPropCursors),
    VQ_SET(ID_CTX_PROP_CURSOR_OFF, IDS_HELP_PROP_CURSOR, 0, SetPropCursors),
    VQ_PRESS(ID_CTX_PROP_MOVE_LENS, IDS_HELP_PROP_MOVE_LENS),
};

const VQViewManager::ContextAction kPointingActions[] = {
    VQ_SELECT(ID_CTX_POINTING_MODE, IDS_HELP_PT_MODE),
    VQ_SELECT(ID_CTX_POINTING_OPTION, IDS_HELP_PT_OPTION),
    VQ_SELECT(ID_CTX_POINTING_FILTER, IDS_HELP_PT_FILTER),
    VQ_SET(ID_CTX_POINTING_AUX_ON, IDS_HELP_PT_AUX, 1, SetPointingAux),
    VQ_SET(ID_CTX_POINTING_AUX_OFF, IDS_HELP_PT_AUX, 0, SetPointingAux),
    VQ_SET(ID_CTX_POINTING_CURSOR_ON, IDS_HELP_PT_CURSOR, 1, SetPointingCursor),
    VQ_SET(ID_CTX_POINTING_CURSOR_OFF, IDS_HELP_PT_CURSOR, 0, SetPointingCursor),
    VQ_SELECT(ID_CTX_POINTING_DISTANCE, IDS_HELP_PT_DISTANCE),
    VQ_PRESS(ID_CTX_POINTING_START, IDS_HELP_PT_START),
    VQ_SELECT(ID_CTX_POINTING_HOURS, IDS_HELP_PT_HOURS),
    VQ_SELECT(ID_CTX_POINTING_MINUTES, IDS_HELP_PT_MINUTES),
    VQ_SELECT(ID_CTX_POINTING_FULL_SCALE, IDS_HELP_PT_FULL_SCALE),
};

// Rows 15150 and 15151 of the second-moment panel carry no help text of their own.
constexpr UINT kRowSecMomMode = 15150;
constexpr UINT kRowSecMomOption = 15151;

const VQViewManager::ContextAction kSecMomActions[] = {
    VQ_SELECT(ID_CTX_SECMOM_MODE, kRowSecMomMode),
    VQ_SELECT(ID_CTX_SECMOM_OPTION, kRowSecMomOption),
    VQ_SELECT(ID_CTX_SECMOM_WIDTH, IDS_HELP_SM_WIDTH),
    VQ_SELECT(ID_CTX_SECMOM_DELAY, IDS_HELP_SM_DELAY),
    VQ_SELECT(ID_CTX_SECMOM_GAIN, IDS_HELP_SM_GAIN),
    VQ_SELECT(ID_CTX_SECMOM_TRUNCATION, IDS_HELP_SM_TRUNCATION),
    VQ_SET(ID_CTX_SECMOM_NOISE_CLIP_ON, IDS_HELP_SM_NOISE_CLIP, 1, SetNoiseClip),
    VQ_SET(ID_CTX_SECMOM_NOISE_CLIP_OFF, IDS_HELP_SM_NOISE_CLIP, 0, SetNoiseClip),
    VQ_SET(ID_CTX_SECMOM_BKGND_SUB_ON, IDS_HELP_SM_BKGND_SUB, 1, SetBackgroundSub),
    VQ_SET(ID_CTX_SECMOM_BKGND_SUB_OFF, IDS_HELP_SM_BKGND_SUB, 0, SetBackgroundSub),
    VQ_SELECT(ID_CTX_SECMOM_DIAMETER, IDS_HELP_SM_DIAMETER),
    VQ_PRESS(ID_CTX_SECMOM_SETUP, IDS_HELP_SM_SETUP),
    VQ_PRESS(ID_CTX_SECMOM_UPDATE, IDS_HELP_SM_UPDATE),
};

}  // namespace

#undef VQ_SELECT
#undef VQ_SET
#undef VQ_PRESS

void VQViewManager::RunContextAction(int liveMode, UINT nID, const ContextAction* actions, size_t count) {
  // Read before any switch. A file mode is kept, so that the item acts on the opened file; from a
  // live mode the program first goes to the mode the menu belongs to.
  const bool file = IsFileMode(GetMode());
  if (!file) SwitchMode(liveMode);
  // SendToViews delivers the two file messages only to the current mode's views, so the views of
  // other opened files do not take the change. The two live messages carry no such limit.
  const UINT select = file ? VQM_FILESETITEM : VQM_SETITEM;
  const UINT change = file ? VQM_FILEPARAMCHANGED : VQM_PARAMCHANGED;
  const LPARAM none = -1;
  for (size_t i = 0; i < count; ++i) {
    const ContextAction& a = actions[i];
    // An id missing from the table sends no row message, but the mode switch above and the refresh
    // at the end still happen.
    if (a.id != nID) continue;
    switch (a.kind) {
      case ContextAction::Select: SendToViews(select, a.row, none); break;
      case ContextAction::Set:
        // The setter runs last, so a view handling these messages cannot rely on it having stored
        // the value yet. For ID_CTX_ALIGN_PROFILE_HIDE in a live mode the steps are VQM_SETITEM
        // with 0, VQM_PARAMCHANGED with 0, then SetProfileShow(0) on the data set.
        SendToViews(select, a.row, a.value);
        SendToViews(change, a.row, a.value);
        if (VQSystem* system = GetSystem(-2)) a.setter(*system, a.value);
        break;
      case ContextAction::Press:
        SendToViews(select, a.row, none);
        SendToViews(change, a.row, none);
        break;
    }
    break;
  }
  // Comes after the setter, so that views refreshing on this hint find the new setting in the data
  // set.
  UpdateAllViews(VQHINT_REFRESH);
}

void VQViewManager::OnAlignContextCommand(UINT nID) {
  RunContextAction(VQMODE_ALIGN, nID, kAlignActions, std::size(kAlignActions));
}
void VQViewManager::OnPropContextCommand(UINT nID) {
  RunContextAction(VQMODE_PROP, nID, kPropActions, std::size(kPropActions));
}
void VQViewManager::OnPointingContextCommand(UINT nID) {
  RunContextAction(VQMODE_POINTING, nID, kPointingActions, std::size(kPointingActions));
}
void VQViewManager::OnSecMomContextCommand(UINT nID) {
  RunContextAction(VQMODE_SECMOM, nID, kSecMomActions, std::size(kSecMomActions));
}

namespace {

// Marks the item of a pair by the setting: on for value 1, off for value 0.
void MarkPair(CCmdUI* ui, UINT onId, UINT offId, int value) {
  // An item outside the pair passes both tests untouched, so callers can run several pairs over
  // one item. A value other than 0 or 1 leaves both items of the pair unchecked.
  if (ui->m_nID == onId) ui->SetCheck(value == 1 ? 1 : 0);
  if (ui->m_nID == offId) ui->SetCheck(value == 0 ? 1 : 0);
}

}  // namespace

void VQViewManager::OnUpdateAlignContextCommand(CCmdUI* pCmdUI) {
  VQSystem* system = GetSystem(-2);
  // This menu is disabled as a whole in a file mode, and also without a data set. The other three
  // close only some items to a file and stay enabled without a data set.
  if (IsFileMode(GetMode()) || !system) {
    pCmdUI->Enable(FALSE);
    return;
  }
  int profile = 0, density = 0;
  system->GetProfileShow(profile);
  system->GetPowerDensityShow(density);
  MarkPair(pCmdUI, ID_CTX_ALIGN_PROFILE_SHOW, ID_CTX_ALIGN_PROFILE_HIDE, profile);
  MarkPair(pCmdUI, ID_CTX_ALIGN_PD_SHOW, ID_CTX_ALIGN_PD_HIDE, density);
  pCmdUI->Enable(TRUE);
}

void VQViewManager::OnUpdatePropContextCommand(CCmdUI* pCmdUI) {
  const UINT id = pCmdUI->m_nID;
  VQSystem* system = GetSystem(-2);
  // These two items are closed to a file; the others stay enabled and work on the file's own data
  // set through RunContextAction.
  if (IsFileMode(GetMode()) && (id == ID_CTX_PROP_DISPLAY_SELECT || id == ID_CTX_PROP_MOVE_LENS)) {
    pCmdUI->Enable(FALSE);
    return;
  }
  if (system) {
    int select3D = 0, internalCursor = 0, externalCursor = 0;
    system->GetProp3DSelect(select3D);
    system->GetPropCursor(internalCursor, externalCursor);
    MarkPair(pCmdUI, ID_CTX_PROP_3D_SHOW, ID_CTX_PROP_3D_HIDE, select3D);
    MarkPair(pCmdUI, ID_CTX_PROP_CURSOR_ON, ID_CTX_PROP_CURSOR_OFF, internalCursor);
    MarkPair(pCmdUI, ID_CTX_PROP_EXT_CURSOR_ON, ID_CTX_PROP_EXT_CURSOR_OFF, externalCursor);
  }
  pCmdUI->Enable(TRUE);
}

void VQViewManager::OnUpdatePointingContextCommand(CCmdUI* pCmdUI) {
  const UINT id = pCmdUI->m_nID;
  VQSystem* system = GetSystem(-2);
  // Starting a run and setting its hours and minutes are closed to a file. The other items stay
  // enabled, marked from the file's own settings.
  if (IsFileMode(GetMode()) &&
      (id == ID_CTX_POINTING_START || id == ID_CTX_POINTING_HOURS || id == ID_CTX_POINTING_MINUTES)) {
    pCmdUI->Enable(FALSE);
    return;
  }
  if (system) {
    int aux = 0, cursor = 0;
    system->GetPointingAuxOption(aux);
    system->GetPointingCursor(cursor);
    MarkPair(pCmdUI, ID_CTX_POINTING_AUX_ON, ID_CTX_POINTING_AUX_OFF, aux);
    MarkPair(pCmdUI, ID_CTX_POINTING_CURSOR_ON, ID_CTX_POINTING_CURSOR_OFF, cursor);
  }
  pCmdUI->Enable(TRUE);
}

void VQViewManager::OnUpdateSecMomContextCommand(CCmdUI* pCmdUI) {
  const UINT id = pCmdUI->m_nID;
  VQSystem* system = GetSystem(-2);
  // The range test depends on the numeric order of the ids: one added between ID_CTX_SECMOM_WIDTH
  // and ID_CTX_SECMOM_BKGND_SUB_OFF is disabled for files as well. Setup and update are named
  // separately.
  if (IsFileMode(GetMode()) && ((id >= ID_CTX_SECMOM_WIDTH && id <= ID_CTX_SECMOM_BKGND_SUB_OFF) ||
                                id == ID_CTX_SECMOM_SETUP || id == ID_CTX_SECMOM_UPDATE)) {
    pCmdUI->Enable(FALSE);
    return;
  }
  if (system) {
    int noiseClip = 0, background = 0;
    system->GetNoiseClip(noiseClip);
    system->GetBackgroundSub(background);
    MarkPair(pCmdUI, ID_CTX_SECMOM_NOISE_CLIP_ON, ID_CTX_SECMOM_NOISE_CLIP_OFF, noiseClip);
    MarkPair(pCmdUI, ID_CTX_SECMOM_BKGND_SUB_ON, ID_CTX_SECMOM_BKGND_SUB_OFF, background);
  }
  pCmdUI->Enable(TRUE);
}

void VQViewManager::SendCommand(UINT nID) {
  // Goes to the application's main window, not through m_pMainFrame. When there is no such object,
  // or its window does not exist, the command is dropped without notice.
  if (CWnd* main = AfxGetMainWnd())
    if (main->m_hWnd) main->SendMessage(WM_COMMAND, nID, 0);
}
