// The old-style file dialog: a dialog of the framework's own template with a folder list
// (the folders from the root down to the current one, then its subfolders, indented by
// depth) and a file list filtered by the chosen file type.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/controls.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/win/crt.h"

namespace {

namespace fs = std::filesystem;

// Runs a modal file dialog over a POSIX-style folder tree. OnInitDialog fills the controls from
// m_ofn and m_filters, and each later change of folder or filter goes through ShowFolder, which
// sets m_folder and rebuilds both lists. The handlers share little but m_folder and the text of
// edt1: that text is a file name, a path or a wildcard pattern, and OnOK decides which. ShowFolder
// reads edt1 and cmb1, so both must be set before it is called.
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
// The lst2 entry must stay without LBS_SORT: ShowFolder and OnFolderOpen depend on its items
// keeping the order in which they were added. lst1 is sorted by the control instead. Each label
// with an & stands before the control that its mnemonic should reach.
const VQDialogItem kOldStyleItems[] = {
    {kStaticClass, "File &name:", stc3, kLabel, 6, 6, 90, 9},
    {kEditClass, "", edt1, WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, 6, 16, 90, 12},
    {kListBoxClass, "", lst1, WS_VISIBLE | LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 6, 32,
     90, 68},
    {kStaticClass, "List files of &type:", stc2, kLabel, 6, 104, 90, 9},
    {kComboBoxClass, "", cmb1, WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 6, 114, 90,
     80},
    {kStaticClass, "&Folders:", 0xFFFF, kLabel, 110, 6, 92, 9},
    {kStaticClass, "", stc1, WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, 110, 16, 92, 9},
    {kListBoxClass, "", lst2, WS_VISIBLE | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 110,
     32, 92, 94},
    {kButtonClass, "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 208, 6, 46, 14},
    {kButtonClass, "Cancel", IDCANCEL, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 208, 24, 46, 14},
};
const VQDialogTemplate kOldStyleTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 260, 134, "Open", nullptr, 0, kOldStyleItems,
    sizeof kOldStyleItems / sizeof kOldStyleItems[0]};

constexpr int kIndent = 2;  // blanks per level of the folder list

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(fs::path(path), ec);
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(path), ec);
}

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Strips blanks only, not tabs. Also takes the indent off a folder list entry, so "    user" gives
// "user"; a string of blanks gives an empty one.
std::string TrimBlanks(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

// Orders without regard to case, and a name before its own extensions: "Doc" against "docs" is
// equal for three characters, then 3 < 4 gives -1. The casts matter because tolower is undefined
// for negative char values, which bytes above 127 can be.
int CompareNames(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i])),
              y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

// A double click on a file runs the same OnOK as the button; it works on the name that
// OnFileChosen put into edt1 when the selection changed.
BEGIN_MESSAGE_MAP(CFileDialog, CDialog)
ON_LBN_DBLCLK(lst2, OnFolderOpen)
ON_LBN_SELCHANGE(lst1, OnFileChosen)
ON_LBN_DBLCLK(lst1, OnOK)
ON_CBN_SELCHANGE(cmb1, OnFileTypeChanged)
ON_COMMAND(IDABORT, OnAbort)
END_MESSAGE_MAP()

const VQDialogTemplate* CFileDialog::FindTemplate() const { return &kOldStyleTemplate; }

BOOL CFileDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_bOpenFileDialog ? "Open" : "Save As"));
  if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(cmb1))) {
    for (const auto& f : m_filters) types->AddString(f.first.c_str());
    const int count = static_cast<int>(m_filters.size());
    // nFilterIndex counts from 1, the combo box from 0. With three filters, 2 selects entry 1, 0
    // is raised to entry 0 and 9 is lowered to entry 2.
    if (count > 0)
      types->SetCurSel(std::max(0, std::min(static_cast<int>(m_ofn.nFilterIndex) - 1, count - 1)));
  }
  const std::string start = m_ofn.lpstrFile ? std::string(m_ofn.lpstrFile) : std::string();
  const size_t slash = start.rfind('/');
  // lpstrInitialDir wins over the folder part of lpstrFile. "/home/a/b.txt" has its last slash at
  // 7, so it gives the folder "/home/a/" and the name "b.txt". If neither yields an existing
  // folder, the process's current one is used.
  std::string folder = m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir
                           ? m_ofn.lpstrInitialDir
                           : (slash == std::string::npos ? std::string() : start.substr(0, slash + 1));
  if (folder.empty() || !IsFolder(folder)) {
    std::error_code ec;
    folder = fs::current_path(ec).string();
  }
  // Must come before ShowFolder, which takes its patterns from this field when the initial name
  // holds a wildcard.
  SetDlgItemText(edt1, (slash == std::string::npos ? start : start.substr(slash + 1)).c_str());
  ShowFolder(folder);
  return TRUE;
}

// Makes the path absolute and resolves "." and ".." textually, without following links. If the
// result is no folder it returns before touching m_folder or the lists, so the dialog keeps
// showing the previous folder.
void CFileDialog::ShowFolder(const std::string& requested) {
  std::error_code ec;
  const fs::path p = fs::absolute(fs::path(requested), ec).lexically_normal();
  if (ec || !IsFolder(p.string())) return;
  // The closing slash is an invariant of m_folder: the loop below finds each component by the
  // slash after it, and OnOK appends typed names directly.
  m_folder = WithSlash(p.string());
  auto* folders = dynamic_cast<CListBox*>(GetDlgItem(lst2));
  auto* files = dynamic_cast<CListBox*>(GetDlgItem(lst1));
  SetDlgItemText(stc1, m_folder.c_str());
  if (folders) {
    folders->ResetContent();
    // The root, then each folder down to the current one.
    std::vector<std::string> chain{"/"};
    // Starts after the root slash. "/home/user/" yields "/", "home" and "user" at depths 0, 1 and
    // 2; for "/" the loop does not run and the chain is the root alone.
    size_t start = 1;
    while (start < m_folder.size()) {
      const size_t slash = m_folder.find('/', start);
      if (slash == std::string::npos || slash == start) break;
      chain.push_back(m_folder.substr(start, slash - start));
      start = slash + 1;
    }
    int depth = 0;
    for (const std::string& name : chain) {
      const int i =
          folders->AddString((std::string(static_cast<size_t>(depth * kIndent), ' ') + name).c_str());
      // The depth kept as item data is what OnFolderOpen uses to rebuild a path; the indent is
      // only for the eye.
      folders->SetItemData(i, static_cast<DWORD_PTR>(depth));
      ++depth;
    }
    // The chain was added first, so the index of the current folder equals its depth: 2 for
    // "/home/user/". Its subfolders follow, one level deeper.
    const int current = depth - 1;
    std::vector<std::string> children;
    for (const auto& entry :
         fs::directory_iterator(fs::path(m_folder), fs::directory_options::skip_permission_denied, ec)) {
      std::error_code e2;
      // An entry whose type can't be read counts as no folder and is skipped. Names that start
      // with a dot are left out too.
      if (!entry.is_directory(e2)) continue;
      const std::string name = entry.path().filename().string();
      if (!name.empty() && name[0] != '.') children.push_back(name);
    }
    std::sort(children.begin(), children.end(),
              [](const std::string& a, const std::string& b) { return CompareNames(a, b) < 0; });
    for (const std::string& name : children) {
      const int i =
          folders->AddString((std::string(static_cast<size_t>(depth * kIndent), ' ') + name).c_str());
      folders->SetItemData(i, static_cast<DWORD_PTR>(depth));
    }
    folders->SetCurSel(current);
  }
  if (files) {
    files->ResetContent();
    // A wildcard typed into edt1 beats the chosen file type, and "*.*" remains when there is
    // neither.
    std::string patterns = "*.*";
    const std::string typed = TrimBlanks(GetDlgItemText(edt1));
    if (HasWildcard(typed)) patterns = typed;
    else if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(cmb1)))
      if (types->GetCurSel() >= 0 && types->GetCurSel() < static_cast<int>(m_filters.size()))
        patterns = m_filters[types->GetCurSel()].second;
    for (const auto& entry :
         fs::directory_iterator(fs::path(m_folder), fs::directory_options::skip_permission_denied, ec)) {
      std::error_code e2;
      if (!entry.is_regular_file(e2)) continue;
      const std::string name = entry.path().filename().string();
      if (vqui::MatchesFilePatterns(name, patterns)) files->AddString(name.c_str());
    }
  }
}

void CFileDialog::OnFolderOpen() {
  auto* folders = dynamic_cast<CListBox*>(GetDlgItem(lst2));
  if (!folders) return;
  const int sel = folders->GetCurSel();
  if (sel < 0) return;
  // The folders above the chosen one (lower depth, before it) and the chosen one.
  const int depth = static_cast<int>(folders->GetItemData(sel));
  std::vector<std::string> parts(static_cast<size_t>(depth) + 1);
  // Walks down to the selection and keeps one name per level. With "/", "home", "user", "bin",
  // "docs" and "docs" chosen at depth 3, "bin" is skipped as a sibling and the path becomes
  // "/home/user/docs/".
  for (int i = 0; i <= sel; ++i) {
    const int d = static_cast<int>(folders->GetItemData(i));
    if (d > depth || (i < sel && d == depth)) continue;
    std::string text;
    folders->GetText(i, text);
    parts[static_cast<size_t>(d)] = TrimBlanks(text);
  }
  std::string path;
  // The root entry already is a slash, so none is added after it.
  for (const std::string& part : parts) path += part == "/" ? part : part + "/";
  ShowFolder(path);
}

void CFileDialog::OnFileChosen() {
  auto* files = dynamic_cast<CListBox*>(GetDlgItem(lst1));
  if (!files || files->GetCurSel() < 0) return;
  std::string name;
  files->GetText(files->GetCurSel(), name);
  SetDlgItemText(edt1, name.c_str());
}

void CFileDialog::OnFileTypeChanged() {
  // A typed pattern would take precedence in ShowFolder and hide the newly chosen type, so it is
  // cleared first; a plain file name stays.
  if (HasWildcard(GetDlgItemText(edt1))) SetDlgItemText(edt1, "");
  ShowFolder(m_folder);
}

void CFileDialog::OnAbort() { EndDialog(IDCANCEL); }

// Closes the dialog only for a usable file name. An empty field, a pattern or a folder leaves it
// open, the latter two after refreshing the lists.
void CFileDialog::OnOK() {
  // Without OFN_EXPLORER, Enter in the folder list opens the selected folder instead of accepting
  // the file name.
  if (!(m_ofn.Flags & OFN_EXPLORER) && GetFocus() == GetDlgItem(lst2)) {
    OnFolderOpen();
    return;
  }
  const std::string typed = TrimBlanks(GetDlgItemText(edt1));
  if (typed.empty()) return;
  if (HasWildcard(typed)) {
    ShowFolder(m_folder);
    return;
  }
  // A relative name is taken from m_folder: "../a.txt" in "/home/user/" becomes "/home/a.txt".
  std::string path = fs::path(typed[0] == '/' ? typed : m_folder + typed).lexically_normal().string();
  if (IsFolder(path)) {
    SetDlgItemText(edt1, "");
    ShowFolder(path);
    return;
  }
  // Looks for a dot from the last slash on, so dots in folder names don't count: "/a.b/report"
  // with the extension "txt" becomes "/a.b/report.txt". This comes before the checks below so that
  // they test the final name.
  const size_t slash = path.rfind('/');
  if (!m_defExt.empty() && path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
    path += "." + m_defExt;
  if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !IsFile(path)) {
    AfxMessageBox((path + "\nFile not found.\nCheck the file name and try again.").c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && IsFile(path) &&
      AfxMessageBox((path + " already exists.\nDo you want to replace it?").c_str(),
                    MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  if (!StoreChoice({path})) {
    EndDialog(IDCANCEL);
    return;
  }
  // Hands the chosen type back counting from 1, the reverse of the step in OnInitDialog.
  if (auto* types = dynamic_cast<CComboBox*>(GetDlgItem(cmb1)))
    if (types->GetCurSel() >= 0) m_ofn.nFilterIndex = static_cast<DWORD>(types->GetCurSel() + 1);
  EndDialog(IDOK);
}
