// The information dialog (template 101): a hint with a text, an optional check box that
// the caller reads back (whether the hint is shown again), an optional OK button and an
// optional time-out that closes it as OK does. Esc and the close box do nothing.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class VQInfoDlg : public CDialog {
 public:
  explicit VQInfoDlg(CWnd* pParent = nullptr);

  int m_nCheck = 1;      // check box 10101, read back after the dialog
  int m_bShowCheck = 1;  // 0 hides and disables the check box
  int m_bShowOK = 1;     // 0 hides the OK button

  void SetText(LPCSTR text) { m_strText = text ? text : ""; }
  // Milliseconds; -1 for none.
  void SetTimeout(int milliseconds) { m_nTimeout = milliseconds; }

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnTimer(UINT_PTR nIDEvent);
  LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_strText;
  int m_nTimeout = -1;
  UINT_PTR m_nTimerId = 0;
};
