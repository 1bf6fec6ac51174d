// The measurement commands: the focus run and the refit, the lens moves, the accessories and
// wavelength dialogs, the device reset and the device-lost notice. The commands that open
// the wizards of the later modes (find pinhole, power calibration, second-moment set-up,
// multiple focus runs, statistics) and the settings dialogs and sheets are connected when
// those are built; until then they tell the user so and change nothing.
#include <string>

#include "core/VQDeviceLock.h"
#include "core/VQMessage.h"
#include "core/VQStartupHooks.h"
#include "core/VQSystem.h"
#include "core/VQWavelengthSetting.h"
#include "platform/ui/app.h"
#include "platform/win/resource.h"
#include "resources/ids.h"
#include "shell/VQAccessoriesDlg.h"
#include "shell/VQAccessoryLists.h"
#include "shell/VQChoiceDlgs.h"
#include "shell/VQConfirmDlg.h"
#include "shell/VQMoveLensDlg.h"
#include "shell/VQViewManager.h"
#include "shell/VQWavelengthDlg.h"

void ShowNotAvailable(const char* what) {
  ShowMessageText(std::string(what) + " is not available in this version of the program.", MB_ICONINFORMATION,
                  VQMSG_NOHELP, VQMSG_SHOW);
}

namespace {

int Message(unsigned id, UINT type) { return ShowMessage(id, type, VQMSG_NOHELP, VQMSG_SHOW); }

bool IsLimitStatus(int status) {
  return status == VQDEV_FOCUSING_LIMIT || status == VQDEV_SAMPLE_SIZE_LIMIT ||
         status == VQDEV_MECHANICAL_RESOLUTION_LIMIT || status == VQDEV_ABERRATION_LIMIT ||
         status == VQDEV_MAXIMUM_GAMMA_LIMIT;
}

// What a focus scan can answer; anything else is a failure of the device.
bool IsScanStatus(int status) {
  return status == VQDEV_OK || status == VQDEV_MULTIPLE_WAISTS || status == VQDEV_NO_WAISTS ||
         IsLimitStatus(status);
}

unsigned LimitMessage(int status) {
  switch (status) {
    case VQDEV_FOCUSING_LIMIT: return IDS_FOCUSING_LIMIT;
    case VQDEV_SAMPLE_SIZE_LIMIT: return IDS_SAMPLE_SIZE_LIMIT;
    case VQDEV_MECHANICAL_RESOLUTION_LIMIT: return IDS_RESOLUTION_LIMIT;
    case VQDEV_ABERRATION_LIMIT: return IDS_ABERRATION_LIMIT;
    default: return IDS_GAMMA_LIMIT;
  }
}

// The status a refit classified, from the error code it left in the results (0 or 3 to 7).
int StatusOfError(int error) {
  static constexpr int kStatus[] = {VQDEV_OK,
                                    VQDEV_MULTIPLE_WAISTS,
                                    VQDEV_NO_WAISTS,
                                    VQDEV_FOCUSING_LIMIT,
                                    VQDEV_SAMPLE_SIZE_LIMIT,
                                    VQDEV_MECHANICAL_RESOLUTION_LIMIT,
                                    VQDEV_ABERRATION_LIMIT,
                                    VQDEV_MAXIMUM_GAMMA_LIMIT};
  return error >= 0 && error < 8 ? kStatus[error] : -1;
}

void PostToMainWindow(UINT nID) {
  // Posted: the main frame closes after the command that asked for it has returned.
  if (CWnd* main = AfxGetMainWnd())
    if (main->m_hWnd) main->PostMessage(WM_COMMAND, nID, 0);
}

// Switches the head to the chosen lens and detector slots (those that differ from the ones
// in use), tells the user of a failed switch and that the program ends, and ends it.
void ApplyAccessoryChange(VQSystem& live, const VQAccessoryChoice& lens, const VQAccessoryChoice& detector) {
  std::string name, serial;
  int type = 0;
  double lo = 0.0, hi = 0.0;
  int failures = 0;
  {
    VQDeviceLock lock;
    VQDevice* device = live.GetDevice();
    live.GetLensInfo(name, type, serial, lo, hi);
    if (!lens.name.empty() && (lens.name != name || lens.serial != serial))
      failures += !device || device->SelectLensSlot(static_cast<char>(lens.slot)) != VQDEV_OK;
    live.GetDetectorInfo(name, type, serial, lo, hi);
    if (!detector.name.empty() && (detector.name != name || detector.serial != serial))
      failures += !device || device->SelectDetectorSlot(static_cast<char>(detector.slot + 3)) != VQDEV_OK;
  }
  for (int i = 0; i < failures; ++i) Message(IDS_ACCESSORY_SELECT_FAILED, MB_ICONWARNING);
  Message(IDS_ACCESSORY_RESTART, MB_ICONWARNING);
  PostToMainWindow(ID_APP_EXIT);
}

}  // namespace

// ---- the focus run ---------------------------------------------------------------------------

void VQViewManager::OnFocusRun() {
  VQSystem* live = GetSystem(0);
  if (!live) return;
  int confirm = 0;
  live->GetFocusConfirm(confirm);
  if (live->HasResults() && confirm) {
    VQConfirmDlg dlg;
    dlg.m_nCheck = confirm;
    dlg.SetText(vqwin::LoadResourceString(IDS_FOCUS_CONFIRM).c_str());
    const INT_PTR answer = dlg.DoModal();
    live->SetFocusConfirm(dlg.m_nCheck);
    if (answer == IDCANCEL) return;
  }
  if (!live->IsWavelengthConfirmed()) {
    Message(IDS_WAVELENGTH_NOT_CONFIRMED, MB_ICONINFORMATION);
    return;
  }
  if (!live->IsBeamInRange()) {
    Message(IDS_BEAM_OUT_OF_RANGE, MB_ICONSTOP);
    return;
  }
  if (live->IsPointingRunning()) {
    Message(IDS_POINTING_RUNNING, MB_ICONINFORMATION);
    return;
  }

  // The internal plot of the propagation mode shows what the scan found.
  auto showScan = [this, live] {
    SwitchMode(VQMODE_PROP);
    live->SetProp2DSelect(2);
    UpdateAllViews(VQHINT_REFRESH);
  };
  for (int retry = 0;; ++retry) {
    live->ResetResults();
    int status = 0;
    {
      vqcore::BusyScope busy;
      status = live->RunFocus();
    }
    if (!IsScanStatus(status)) {
      // No scan came back: nothing of it is a result, and the lens stays where it is.
      live->ResetResults();
      Message(IDS_FOCUS_FAILED, MB_ICONSTOP);
      break;
    }
    if (status != VQDEV_MULTIPLE_WAISTS && status != VQDEV_NO_WAISTS) {
      live->RefreshFocusResults();
      vqcore::BusyScope busy;
      live->MoveLens(-3);
    }
    if (status == VQDEV_MAXIMUM_GAMMA_LIMIT && retry == 0) continue;
    if (status == VQDEV_MULTIPLE_WAISTS || status == VQDEV_NO_WAISTS) {
      showScan();
      const unsigned ask = status == VQDEV_MULTIPLE_WAISTS ? IDS_MULTIPLE_WAISTS : IDS_NO_WAISTS;
      if (Message(ask, MB_YESNO | MB_ICONQUESTION) == IDYES) SendCommand(ID_FOCUS_REFIT);
    } else if (IsLimitStatus(status)) {
      showScan();
      Message(LimitMessage(status), MB_OK);
    }
    break;
  }
  live->SetAlignLive(1);
  live->SetProfileLive(1);
  live->SetPowerDensityLive(1);
  UpdateAllViews(VQHINT_REFRESH);
}

void VQViewManager::OnFocusRefit() {
  VQSystem* live = GetSystem(0);
  SwitchMode(VQMODE_PROP);
  if (!live || !live->HasFocusPoints()) return;
  if (live->RefitFocus() != VQDEV_OK) return;
  VQFocusResults results;
  live->GetFocusResults(results);
  const int status = StatusOfError(results.error);
  if (status == VQDEV_OK || IsLimitStatus(status)) {
    {
      vqcore::BusyScope busy;
      live->MoveLens(-3);
    }
    UpdateAllViews(VQHINT_REFRESH);
    if (IsLimitStatus(status)) Message(LimitMessage(status), MB_OK);
  } else if (status == VQDEV_MULTIPLE_WAISTS || status == VQDEV_NO_WAISTS) {
    const unsigned ask = status == VQDEV_MULTIPLE_WAISTS ? IDS_MULTIPLE_WAISTS : IDS_NO_WAISTS;
    if (Message(ask, MB_YESNO | MB_ICONQUESTION) == IDYES) SendCommand(ID_FOCUS_REFIT);
  }
}

// ---- lens moves ------------------------------------------------------------------------------

// The X (-1) or Y (-2) waist: not in the second-moments mode; leaving the R waist with a
// calibrated power density shown asks first.
void VQViewManager::MoveToWaist(int target) {
  VQSystem* live = GetSystem(0);
  if (!live || GetMode() == VQMODE_SECMOM) return;
  int shown = 0;
  live->GetPowerDensityShow(shown);
  const int atR = target == -1 ? live->IsXWaistAtRWaist() : live->IsYWaistAtRWaist();
  if (shown && live->IsPowerCalibrated() && !atR && Message(IDS_LEAVE_R_WAIST, MB_YESNO) == IDNO) return;
  if (live->IsPointingRunning()) {
    Message(IDS_LENS_MOVE_REFUSED, MB_ICONSTOP);
    return;
  }
  {
    vqcore::BusyScope busy;
    live->MoveLens(target);
  }
  UpdateAllViews(VQHINT_STAGEMOVED);
}

void VQViewManager::OnMoveToWaistX() { MoveToWaist(-1); }

void VQViewManager::OnMoveToWaistY() { MoveToWaist(-2); }

void VQViewManager::OnMoveToWaistR() {
  VQSystem* live = GetSystem(0);
  if (!live) return;
  if (live->IsPointingRunning()) {
    Message(IDS_LENS_MOVE_REFUSED, MB_ICONSTOP);
    return;
  }
  {
    vqcore::BusyScope busy;
    live->MoveLens(-3);
  }
  UpdateAllViews(VQHINT_STAGEMOVED);
}

void VQViewManager::OnMoveLens() {
  VQSystem* live = GetSystem(0);
  if (!live) return;
  if (live->IsPointingRunning()) {
    Message(IDS_LENS_MOVE_REFUSED, MB_ICONSTOP);
    return;
  }
  SwitchMode(VQMODE_PROP);
  live->SetProp2DSelect(2);
  UpdateAllViews(VQHINT_REFRESH);
  VQMoveLensDlg dlg;
  if (dlg.DoModal() != IDOK) return;
  {
    vqcore::BusyScope busy;
    switch (dlg.m_nTarget) {
      case -5: live->MoveLens(dlg.m_nPosition); break;
      case -4:
        SwitchMode(VQMODE_ALIGN);
        live->SetProfileShow(0);
        live->SetPowerDensityShow(0);
        live->SetLargeFontOption(8);
        live->MoveLens(-4);
        break;
      case -3: OnMoveToWaistR(); break;
      case -2: OnMoveToWaistY(); break;
      case -1: OnMoveToWaistX(); break;
      default: break;
    }
  }
  UpdateAllViews(VQHINT_REFRESH);
}

// ---- accessories and wavelength ------------------------------------------------------------

void VQViewManager::OnAccessories() {
  VQSystem* live = GetSystem(0);
  if (!live) return;
  VQAccessoriesDlg dlg(live);
  int type = 0;
  live->GetLensInfo(dlg.m_strLensName, type, dlg.m_strLensSerial, dlg.m_dLensMin, dlg.m_dLensMax);
  live->GetDetectorInfo(dlg.m_strDetectorName, type, dlg.m_strDetectorSerial, dlg.m_dDetectorMin,
                        dlg.m_dDetectorMax);
  live->GetHeadInfo(dlg.m_strHeadName, type, dlg.m_strHeadSerial);
  if (dlg.DoModal() != IDOK || !dlg.m_bChanged) return;
  ApplyAccessoryChange(*live, dlg.m_newLens, dlg.m_newDetector);
}

void VQViewManager::OnWavelength() {
  VQSystem* live = GetSystem(0);
  if (!live) return;
  if (live->IsPointingRunning()) {
    Message(IDS_LENS_MOVE_REFUSED, MB_ICONINFORMATION);
    return;
  }
  double current = 0.0;
  live->GetWavelength(current);
  const vqcore::WavelengthDialogRequest r = vqcore::MakeWavelengthRequest(*live, current);
  VQWavelengthDlg dlg;
  dlg.Fill(r);
  if (dlg.DoModal() != IDOK) return;
  const int liveFlag = r.liveReading ? 1 : 0;

  if (dlg.m_bChanged) {
    live->SetWavelengthConfirmed();
    {
      vqcore::BusyScope busy(r.liveReading);
      ApplyWavelength(*live, current, liveFlag);
    }
    ApplyAccessoryChange(*live, dlg.m_newLens, dlg.m_newDetector);
    return;
  }
  double wavelength = current;
  if (dlg.m_dWavelength != current && Message(IDS_WAVELENGTH_CHANGED, MB_YESNO) == IDYES)
    wavelength = dlg.m_dWavelength;
  int taken = VQDEV_FAILED;
  {
    vqcore::BusyScope busy(r.liveReading);
    taken = ApplyWavelength(*live, wavelength, liveFlag);
  }
  // Confirmed only when the head took it.
  if (taken == VQDEV_OK) {
    live->SetWavelengthConfirmed();
  } else {
    live->ClearWavelengthConfirmed();
    Message(IDS_WAVELENGTH_NOT_ACCEPTED, MB_OK | MB_ICONINFORMATION);
  }
  {
    vqcore::BusyScope busy;
    live->MoveLens(-6);
  }
  UpdateAllViews(VQHINT_REFRESH);
}

// ---- device commands -------------------------------------------------------------------------

void VQViewManager::OnDeviceReset() {
  VQSystem* live = GetSystem(0);
  if (!live) return;
  live->ResetResults();
  int r = VQDEV_OK;
  {
    // Held across the reset (its prompts included) so that the device is not dropped while
    // it runs; the readings wait meanwhile.
    VQDeviceLock lock;
    VQDevice* device = live->GetDevice();
    if (!device) return;
    r = device->Reset();
  }
  if (r != VQDEV_OK)
    ShowMessageText(
        "Failed to reset Vantriq hardware; please close application software then cycle controller power.",
        MB_OK | MB_ICONSTOP, VQMSG_NOHELP, VQMSG_SHOW);
}

void VQViewManager::OnDeviceLost() { Message(IDS_DEVICE_LOST, MB_ICONSTOP); }

void VQViewManager::OnMultiFocusChoice() {
  VQMultiFocusChoiceDlg dlg;
  if (dlg.DoModal() != IDOK) return;
  SendCommand(dlg.m_nChoice == 2 ? ID_STATISTICS_WIZARD : ID_MULTI_FOCUS_RUN);
}

// ---- the wizards of the later modes and the settings dialogs ---------------------------------

void VQViewManager::OnMultiFocusRun() { ShowNotAvailable("The multiple focus run"); }
void VQViewManager::OnStatisticsWizard() { ShowNotAvailable("The statistics wizard"); }
void VQViewManager::OnFindPinhole() { ShowNotAvailable("The find-pinhole wizard"); }
void VQViewManager::OnPowerCalibrate() { ShowNotAvailable("The power calibration"); }
void VQViewManager::OnSecMomSetup() { ShowNotAvailable("The second-moment setup"); }
void VQViewManager::OnSecMomUpdate() { ShowNotAvailable("The second-moment update"); }
void VQViewManager::OnCustomize() { ShowNotAvailable("The customize sheet"); }
void VQViewManager::OnOptions() { ShowNotAvailable("The options sheet"); }
void VQViewManager::OnClipLevels() { ShowNotAvailable("The clip-level dialog"); }
void VQViewManager::OnSpecialWeights() { ShowNotAvailable("The special-weights dialog"); }

int VQViewManager::RunHardwareStartup() { return m_pSystem->InitHardware(); }
