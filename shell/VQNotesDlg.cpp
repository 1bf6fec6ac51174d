#include "shell/VQNotesDlg.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/VQMessage.h"
#include "resources/ids.h"

VQNotesDlg::VQNotesDlg(CWnd* pParent) : VQShellDialog(IDD_NOTES, pParent) {}

BOOL VQNotesDlg::OnInitDialog() {
  VQShellDialog::OnInitDialog();
  if (CWnd* edit = GetDlgItem(IDC_NOTES_TEXT)) edit->SetFocus();
  return FALSE;
}

void VQNotesDlg::OnOK() {
  if (!m_strFileName.empty()) {
    const int fd = ::open(m_strFileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (fd >= 0) ::close(fd);
      ShowMessage(IDS_FILE_WRITE_FAILED, MB_ICONSTOP, VQMSG_NOHELP, VQMSG_SHOW);
    } else {
      // The text as the edit holds it: no terminator, no change of line ends or code page.
      const std::string text = GetDlgItemText(IDC_NOTES_TEXT);
      size_t done = 0;
      while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) break;  // a write error is not reported
        done += static_cast<size_t>(n);
      }
      ::close(fd);
    }
  }
  EndDialog(IDOK);
}
