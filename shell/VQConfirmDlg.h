// The confirmation dialog (template 128): an OK/Cancel question with a text and a check box
// that the caller reads back (whether the question is asked again), after Cancel too.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class VQConfirmDlg : public CDialog {
 public:
  explicit VQConfirmDlg(CWnd* pParent = nullptr);

  int m_nCheck = 1;      // check box 12800
  int m_bShowCheck = 1;  // 0 hides and disables the check box

  void SetText(LPCSTR text) { m_strText = text ? text : ""; }

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  std::string m_strText;
};
