// The file-notes editor: OK writes the text, as it stands, into the notes file (created or
// emptied first); a file that cannot be made is reported and the dialog closes anyway.
#pragma once

#include <string>

#include "shell/VQShellDialog.h"

class VQNotesDlg : public VQShellDialog {
 public:
  explicit VQNotesDlg(CWnd* pParent = nullptr);

  // The file OK writes (none: OK writes nothing).
  void SetFileName(const std::string& path) { m_strFileName = path; }
  const std::string& GetFileName() const { return m_strFileName; }

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  std::string m_strFileName;
};
