// The folder picker: the old-style file-open dialog with its file controls hidden and the
// dialog narrowed, so that only the folder list is left. OK takes the folders above the
// selected one and the selected one as the path (ending with "/"); DoModal answers IDOK
// only when a folder was taken.
#pragma once

#include <string>

#include "platform/ui/commdlg.h"

class VQDirDialog : public CFileDialog {
  DECLARE_DYNAMIC(VQDirDialog)
 public:
  explicit VQDirDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);

  int m_nResult = IDCANCEL;
  std::string m_strPath;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};
