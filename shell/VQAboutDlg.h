// The About box: the company from the program's registry key, the device library's version
// when the live data set has a device, the program's picture, and a button that starts
// the system-information program the registry names (directly, without a shell).
#pragma once

#include <string>

#include "shell/VQShellDialog.h"

class VQAboutDlg : public VQShellDialog {
 public:
  explicit VQAboutDlg(CWnd* pParent = nullptr);

  std::string m_strCompany;  // 10001
  std::string m_strVersion;  // 10006

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnSystemInfo();
  void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
  DECLARE_MESSAGE_MAP()
};
