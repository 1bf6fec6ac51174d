/*
 * Collects the company name and library version before the base class sets up the dialog, whose
 * data exchange then puts them into the controls. A button starts an outside program, and the
 * picture is painted on request of its owner-drawn control.
 */
#include "shell/VQAboutDlg.h"

#include "core/VQDeviceLock.h"
#include "core/VQSettingsHelpers.h"
#include "core/VQSystem.h"
#include "platform/ui/ctlmsg.h"
#include "platform/win/shellexec.h"
#include "resources/ids_small.h"
#include "shell/VQApp.h"
#include "shell/VQViewManager.h"

BEGIN_MESSAGE_MAP(VQAboutDlg, VQShellDialog)
ON_BN_CLICKED(IDC_ABOUT_SYSINFO, OnSystemInfo)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

VQAboutDlg::VQAboutDlg(CWnd* pParent) : VQShellDialog(IDD_ABOUT, pParent) {}

void VQAboutDlg::DoDataExchange(CDataExchange* pDX) {
  VQShellDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_ABOUT_COMPANY, m_strCompany);
  DDX_Text(pDX, IDC_ABOUT_VERSION, m_strVersion);
}

BOOL VQAboutDlg::OnInitDialog() {
  m_strCompany.clear();
  ReadCompanyName(m_strCompany);
  VQApp* app = GetVQApp();
  VQViewManager* manager = app ? app->GetViewManager() : nullptr;
  // Application, view manager, data set and device may each be missing; the version text then
  // keeps its value.
  if (VQSystem* live = manager ? manager->GetSystem(0) : nullptr) {
    // Held while the device is fetched and asked, and released before the base initialisation
    // runs.
    VQDeviceLock lock;
    if (VQDevice* device = live->GetDevice()) device->GetDllVersion(m_strVersion);
  }
  return VQShellDialog::OnInitDialog();
}

void VQAboutDlg::OnSystemInfo() {
  std::string path;
  // Does nothing when no path can be read.
  if (ReadSystemInfoPath(path)) ShellExecute(m_hWnd, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void VQAboutDlg::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  // Draw requests of other controls are ignored.
  if (nIDCtl != static_cast<int>(IDC_ABOUT_PICTURE) || !dc) return;
  DrawResourceBitmap(*dc, IDB_ABOUT, item->rcItem.left, item->rcItem.top);
}
