#include "shell/VQStartupDialogs.h"

#include "core/VQStartupHooks.h"
#include "platform/win/resource.h"
#include "shell/VQBusyWnd.h"
#include "shell/VQInfoDlg.h"
#include "shell/VQWavelengthDlg.h"

namespace {

int RunInfo(const vqcore::InfoDialogRequest& r) {
  VQInfoDlg dlg;
  dlg.SetText(vqwin::LoadResourceString(r.textId).c_str());
  dlg.SetTimeout(r.timeoutMs);
  dlg.m_nCheck = r.checkValue;
  dlg.m_bShowCheck = r.showCheck;
  dlg.m_bShowOK = r.showOk;
  dlg.DoModal();
  return dlg.m_nCheck;
}

vqcore::WavelengthDialogResult RunWavelength(const vqcore::WavelengthDialogRequest& r) {
  VQWavelengthDlg dlg;
  dlg.m_pSystem = r.system;
  dlg.m_strHeadName = r.headName;
  dlg.m_strHeadSerial = r.headSerial;
  dlg.m_strLensName = r.lensName;
  dlg.m_strLensSerial = r.lensSerial;
  dlg.m_strDetectorName = r.detectorName;
  dlg.m_strDetectorSerial = r.detectorSerial;
  dlg.m_strRange = r.rangeLabel;
  dlg.m_dMinWavelength = r.minNm;
  dlg.m_dMaxWavelength = r.maxNm;
  dlg.m_dWavelength = r.wavelength;
  dlg.SetLiveReading(r.liveReading ? TRUE : FALSE);

  vqcore::WavelengthDialogResult out;
  out.answer = static_cast<int>(dlg.DoModal()) == IDOK ? IDOK : IDCANCEL;
  out.wavelength = dlg.m_dWavelength;
  out.changed = dlg.m_bChanged != 0;
  out.newLensName = dlg.m_strNewLensName;
  out.newLensSerial = dlg.m_strNewLensSerial;
  out.newLensSlot = dlg.m_nNewLensSlot;
  out.newDetectorName = dlg.m_strNewDetectorName;
  out.newDetectorSerial = dlg.m_strNewDetectorSerial;
  out.newDetectorSlot = dlg.m_nNewDetectorSlot;
  return out;
}

}  // namespace

void InstallStartupDialogs() {
  vqcore::StartupHooks hooks;
  hooks.showBusyWindow = [](bool show) { ShowBusyWindow(show ? TRUE : FALSE); };
  hooks.infoDialog = &RunInfo;
  hooks.wavelengthDialog = &RunWavelength;
  vqcore::SetStartupHooks(hooks);
}
