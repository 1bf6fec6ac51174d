/*
 * Moves the text and the check state between members and controls, so the caller fills them in
 * before DoModal and can read m_nCheck after either button.
 */
#include "shell/VQConfirmDlg.h"

#include "platform/ui/app.h"
#include "resources/ids_dialogs.h"

BEGIN_MESSAGE_MAP(VQConfirmDlg, CDialog)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

VQConfirmDlg::VQConfirmDlg(CWnd* pParent) : CDialog(IDD_CONFIRM, pParent) {}

void VQConfirmDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_CONFIRM_TEXT, m_strText);
  DDX_Check(pDX, IDC_CONFIRM_CHECK, m_nCheck);
}

BOOL VQConfirmDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(AfxGetAppName());
  if (!m_bShowCheck)
    if (CWnd* check = GetDlgItem(IDC_CONFIRM_CHECK)) {
      check->ShowWindow(SW_HIDE);
      check->EnableWindow(FALSE);
    }
  // FALSE stops the dialog manager from setting the focus to its default control.
  return FALSE;
}

void VQConfirmDlg::OnCancel() {
  // The check box counts after Cancel as well.
  UpdateData(TRUE);
  CDialog::OnCancel();
}

// TRUE marks the help request as handled.
LRESULT VQConfirmDlg::OnCommandHelp(WPARAM, LPARAM) { return TRUE; }
