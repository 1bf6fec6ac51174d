/*
 * Turns the old-style file dialog into a folder picker by hiding its file controls and closing the
 * gap they leave. DoModal resets the result, OnOK fills in the path and posts the closing command,
 * and DoModal then returns m_nResult instead of the base class's answer.
 */
#include "shell/VQDirDialog.h"

#include <vector>

#include "platform/ui/controls.h"

IMPLEMENT_DYNAMIC(VQDirDialog, CFileDialog)

namespace {

std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

}  // namespace

VQDirDialog::VQDirDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd) {
  m_ofn.Flags &= ~OFN_EXPLORER;  // the old style, with its folder list
}

INT_PTR VQDirDialog::DoModal() {
  m_nResult = IDCANCEL;
  m_strPath.clear();
  CFileDialog::DoModal();
  return m_nResult;
}

BOOL VQDirDialog::OnInitDialog() {
  CFileDialog::OnInitDialog();
  for (int id : {lst1, cmb1, edt1, stc2, stc3})
    if (CWnd* c = GetDlgItem(id)) {
      c->ShowWindow(SW_HIDE);
      c->EnableWindow(FALSE);
    }
  CWnd* files = GetDlgItem(lst1);
  if (!files) return FALSE;
  CRect list;
  files->GetClientRect(&list);
  const int width = list.Width();
  CRect self;
  GetWindowRect(&self);
  SetWindowPos(nullptr, 0, 0, self.Width() - width, self.Height(), SWP_NOMOVE | SWP_NOZORDER);
  // Every child moves left by the width the dialog lost: with a list 120 wide, a control at x 130
  // goes to 10.
  for (CWnd* c = files->GetWindow(GW_HWNDFIRST); c; c = c->GetWindow(GW_HWNDNEXT)) {
    CRect r;
    c->GetWindowRect(&r);
    ScreenToClient(&r);
    c->SetWindowPos(nullptr, r.left - width, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  return FALSE;
}

void VQDirDialog::OnOK() {
  m_strPath.clear();
  auto* folders = dynamic_cast<CListBox*>(GetDlgItem(lst2));
  const int sel = folders ? folders->GetCurSel() : -1;
  // With nothing selected the dialog stays open, as nothing is posted and the base OnOK is not
  // called.
  if (sel < 0) return;
  // The folders above the selected one and the selected one: of the subfolders listed
  // before the selected one (as deep as it) none belongs to the path.
  const int depth = static_cast<int>(folders->GetItemData(sel));
  for (int i = 0; i <= sel; ++i) {
    // With "/" (0), "home" (1), "a" (2) and "b" (2, selected), "a" is skipped and the path becomes
    // "/home/b/".
    if (i < sel && static_cast<int>(folders->GetItemData(i)) >= depth) continue;
    std::string text;
    folders->GetText(i, text);
    text = Trimmed(text);
    m_strPath += text;
    if (text.empty() || text.back() != '/') m_strPath += '/';
  }
  if (m_strPath.empty()) return;
  m_nResult = IDOK;
  // Posted, not sent, so OnOK returns before the dialog handles it.
  PostMessage(WM_COMMAND, IDABORT, 0);
}
