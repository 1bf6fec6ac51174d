/*
 * Connects the core's start-up requests to dialogs through a set of function hooks. The two Run
 * functions copy a request into a dialog, run it modally and hand back plain values, so the core
 * needs no dialog types.
 */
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
  // Preset before DoModal and read back afterwards as the function's result.
  dlg.m_nCheck = r.checkValue;
  dlg.m_bShowCheck = r.showCheck;
  dlg.m_bShowOK = r.showOk;
  dlg.DoModal();
  return dlg.m_nCheck;
}

vqcore::WavelengthDialogResult RunWavelength(const vqcore::WavelengthDialogRequest& r) {
  VQWavelengthDlg dlg;
  dlg.Fill(r);
  vqcore::WavelengthDialogResult out;
  // Any end but IDOK, a failed DoModal with -1 included, counts as cancel; the values below are
  // copied in either case.
  out.answer = static_cast<int>(dlg.DoModal()) == IDOK ? IDOK : IDCANCEL;
  out.wavelength = dlg.m_dWavelength;
  out.changed = dlg.m_bChanged != 0;
  out.newLensName = dlg.m_newLens.name;
  out.newLensSerial = dlg.m_newLens.serial;
  out.newLensSlot = dlg.m_newLens.slot;
  out.newDetectorName = dlg.m_newDetector.name;
  out.newDetectorSerial = dlg.m_newDetector.serial;
  out.newDetectorSlot = dlg.m_newDetector.slot;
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
