// The tip of the day. Tips are the lines of "vqtips.txt" in the program folder that do not
// begin with a blank, a tab, a line end or ";". The dialog keeps the file open while it
// lives and records in [Tip] where it stopped (FilePos) and for which file (TimeStamp, the
// file's time as ctime text), so the next run shows the following tip and a new file starts
// at its first. OK stores the start-up check box into [Tip] StartUp; Cancel stores nothing.
#pragma once

#include <cstdio>
#include <string>

#include "platform/ui/gdi.h"
#include "shell/VQShellDialog.h"

class VQTipDlg : public VQShellDialog {
 public:
  explicit VQTipDlg(CWnd* pParent = nullptr);
  ~VQTipDlg() override;

  int m_bStartup = 1;    // check box 12301
  std::string m_strTip;  // the tip shown in 12300

  // The next tip from the current position, round to the file's start once.
  void GetNextTipString(std::string& tip);
  bool HasTipsFile() const { return m_pStream != nullptr; }

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnNextTip();
  void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()

 private:
  FILE* m_pStream = nullptr;
};
