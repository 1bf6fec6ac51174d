/*
 * Shows a hint that ends through its OK button or a time-out; both paths run OnOK, so the timer is
 * stopped before the base class closes the dialog.
 */
#include "shell/VQInfoDlg.h"

#include "platform/ui/app.h"
#include "resources/ids_dialogs.h"

namespace {
constexpr UINT_PTR kTimeoutTimer = 5000;
}

BEGIN_MESSAGE_MAP(VQInfoDlg, CDialog)
ON_WM_TIMER()
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

VQInfoDlg::VQInfoDlg(CWnd* pParent) : CDialog(IDD_INFO, pParent) {}

void VQInfoDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_INFO_TEXT, m_strText);
  DDX_Check(pDX, IDC_INFO_CHECK, m_nCheck);
}

BOOL VQInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(AfxGetAppName());
  if (!m_bShowCheck)
    if (CWnd* check = GetDlgItem(IDC_INFO_CHECK)) {
      check->ShowWindow(SW_HIDE);
      check->EnableWindow(FALSE);
    }
  if (!m_bShowOK)
    if (CWnd* ok = GetDlgItem(IDOK)) ok->ShowWindow(SW_HIDE);
  // Zero counts as a time-out too; only a negative value starts no timer, and m_nTimerId then
  // stays 0 so that OnOK has nothing to kill.
  if (m_nTimeout >= 0) m_nTimerId = SetTimer(kTimeoutTimer, static_cast<UINT>(m_nTimeout));
  return FALSE;
}

void VQInfoDlg::OnOK() {
  if (m_nTimerId) {
    KillTimer(m_nTimerId);
    m_nTimerId = 0;
  }
  CDialog::OnOK();
}

void VQInfoDlg::OnCancel() {}

void VQInfoDlg::OnTimer(UINT_PTR) { OnOK(); }

LRESULT VQInfoDlg::OnCommandHelp(WPARAM, LPARAM) { return TRUE; }
