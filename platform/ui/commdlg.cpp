// The file dialog's common part and its window-system (explorer-style) form, and the
// colour dialog. Paths are the file system's bytes, as the file calls take them.
#include "platform/ui/commdlg.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <cctype>
#include <cstring>

#include "platform/ui/app.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/gdi_qt.h"
#include "platform/ui/private/uiqt.h"

namespace vqui {
namespace {

// Cleared when CFileDialog::DoModal starts and set by StoreChoice when the buffer is too small.
DWORD g_lastError = 0;

// The file dialog or colour dialog that runs now, for the scripts of the modal hook.
struct RunningFileDialog {
  FileDialogOffer offer;
  QFileDialog* dialog = nullptr;
  // Tells a choice made by ChooseInFileDialog from one made in the widget; DoModal reads paths and
  // filterIndex only when it is set.
  bool answered = false;
  std::vector<std::string> paths;
  // -1 keeps the filter that was offered.
  int filterIndex = -1;
};
// Points to a local of DoModal, so it is set just before exec and cleared right after; null means
// no file dialog is running.
RunningFileDialog* g_file = nullptr;

struct RunningColorDialog {
  COLORREF initial = 0;
  QColorDialog* dialog = nullptr;
  bool answered = false;
  COLORREF color = 0;
};
// Same lifetime rule as g_file, for CColorDialog::DoModal.
RunningColorDialog* g_color = nullptr;

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Matches the whole name, not a part of it. '?' takes exactly one byte, '*' any number including
// none.
bool WildMatch(const char* p, const char* s) {
  for (; *p; ++p, ++s) {
    if (*p == '*') {
      // Tries the rest of the pattern at every remaining position, the end included: "*.frd" on
      // "a.FRD" fails at 'a' and succeeds at ".FRD". This loop always returns, so the code below
      // never sees a '*'.
      for (const char* t = s;; ++t) {
        if (WildMatch(p + 1, t)) return true;
        if (!*t) return false;
      }
    }
    if (!*s) return false;
    if (*p != '?' &&
        std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*s)))
      return false;
  }
  return *s == '\0';
}

// A pattern as the window system's dialog takes it: the same names without regard to case.
QString CaseFreePattern(const std::string& pattern) {
  // Taken literally, "*.*" would demand a dot and hide names such as "README".
  if (pattern == "*.*") return QStringLiteral("*");
  QString out;
  for (char c : pattern) {
    const auto u = static_cast<unsigned char>(c);
    // Each letter becomes a two-letter set, so "*.frd" turns into "*.[fF][rR][dD]".
    if (std::isalpha(u)) {
      out += QLatin1Char('[');
      out += QLatin1Char(static_cast<char>(std::tolower(u)));
      out += QLatin1Char(static_cast<char>(std::toupper(u)));
      out += QLatin1Char(']');
    } else {
      out += QLatin1Char(c);
    }
  }
  return out;
}

// Builds Qt's form, with the patterns in brackets and separated by spaces: "Runs" with "*.frd;*.c"
// gives "Runs (*.[fF][rR][dD] *.[cC])".
QString QtFilter(const std::pair<std::string, std::string>& f) {
  QStringList patterns;
  size_t start = 0;
  while (start <= f.second.size()) {
    const size_t semi = f.second.find(';', start);
    const std::string one =
        Trim(f.second.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    // Empty pieces, as from a trailing ';', are dropped.
    if (!one.empty()) patterns << CaseFreePattern(one);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  // The details in brackets are hidden: the description shows as the program wrote it.
  return vqgdi::ToQString(f.first) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
         QLatin1Char(')');
}

// Keeps the trailing slash, so FolderOf plus NameOf gives the path back, and the folder's length
// is the offset of the name. Without a slash the folder is empty.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Splits at each '|' first and pairs the parts afterwards. "A|*.a||" gives the parts "A", "*.a"
// and "", and so one pair; a last part without a partner is dropped.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter) {
  std::vector<std::pair<std::string, std::string>> out;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < filter.size()) {
    const size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;  // the "||" end
    out.emplace_back(parts[i], parts[i + 1]);
  }
  return out;
}

bool MatchesFilePatterns(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    const size_t semi = patterns.find(';', start);
    const std::string one =
        Trim(patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
    // "*.*" is tested apart because WildMatch would reject names without a dot. An empty pattern
    // matches nothing.
    if (one == "*.*" || (!one.empty() && WildMatch(one.c_str(), name.c_str()))) return true;
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return false;
}

bool CurrentFileDialog(FileDialogOffer* offer) {
  if (!g_file) return false;
  if (offer) *offer = g_file->offer;
  return true;
}

// Checks the choice, records it and closes the running dialog; DoModal picks it up once exec
// returns. On false nothing has changed and the dialog stays open.
bool ChooseInFileDialog(const std::vector<std::string>& paths, int filterIndex) {
  if (!g_file || !g_file->dialog || paths.empty()) return false;
  if (paths.size() > 1 && !g_file->offer.multiSelect) return false;
  // The other modes, such as saving, accept names that do not exist yet.
  if (g_file->dialog->fileMode() == QFileDialog::ExistingFile ||
      g_file->dialog->fileMode() == QFileDialog::ExistingFiles)
    for (const std::string& p : paths)
      if (!QFileInfo(QFile::decodeName(p.c_str())).isFile()) return false;
  // The answer must be complete before done, which ends the exec that DoModal is waiting in.
  g_file->answered = true;
  g_file->paths = paths;
  g_file->filterIndex = filterIndex;
  // Called through QDialog because QFileDialog declares done as protected; it is virtual, so the
  // file dialog's own version still runs.
  static_cast<QDialog*>(g_file->dialog)->done(QDialog::Accepted);
  return true;
}

bool CurrentColorDialog(COLORREF* initial) {
  if (!g_color) return false;
  if (initial) *initial = g_color->initial;
  return true;
}

bool ChooseInColorDialog(COLORREF color) {
  if (!g_color || !g_color->dialog) return false;
  g_color->answered = true;
  // Keeps the three colour bytes and drops the top byte.
  g_color->color = color & 0x00FFFFFF;
  static_cast<QDialog*>(g_color->dialog)->done(QDialog::Accepted);
  return true;
}

}  // namespace vqui

DWORD CommDlgExtendedError() { return vqui::g_lastError; }

// ---- CFileDialog ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog) {
  m_pParentWnd = pParentWnd;
  m_modalKind = vqui::ModalKind::FileDialog;
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  // m_ofn points into this object's own members, here and for the extension and filter text below,
  // so those strings must not be changed or moved while it is in use. A caller may set a larger
  // buffer before DoModal.
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = MAX_PATH;
  // Copies at most MAX_PATH - 1 bytes; the zeroed last byte keeps a longer name terminated.
  if (lpszFileName) std::strncpy(m_szFileName, lpszFileName, MAX_PATH - 1);
  if (lpszDefExt) {
    m_defExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_defExt.c_str();
  }
  if (lpszFilter) {
    m_filters = vqui::ParseFileFilter(lpszFilter);
    // Each text gets its own NUL and one more ends the list: "A|*.a||" becomes "A", NUL, "*.a",
    // NUL, NUL.
    for (const auto& f : m_filters) {
      m_filterText += f.first;
      m_filterText += '\0';
      m_filterText += f.second;
      m_filterText += '\0';
    }
    m_filterText += '\0';
    m_ofn.lpstrFilter = m_filterText.c_str();
  }
}

// One path is stored whole. Several are stored as the folder of the first and then the bare names,
// so they must all lie in that folder: "/a/x.frd" and "/a/y.frd" become "/a", "x.frd", "y.frd" and
// an empty text, 16 bytes with the NULs.
bool CFileDialog::StoreChoice(const std::vector<std::string>& paths) {
  if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0 || paths.empty()) return false;
  std::string out;
  if (paths.size() == 1) {
    out = paths[0];
    out += '\0';
  } else {
    std::string folder = vqui::FolderOf(paths[0]);
    // The slash goes, except for the root "/", which would otherwise become empty; GetNextPathName
    // puts it back.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    out = folder;
    out += '\0';
    for (const std::string& p : paths) {
      out += vqui::NameOf(p);
      out += '\0';
    }
    out += '\0';
  }
  // The size includes the NULs. Nothing has been written yet, so a refused choice leaves the
  // buffer as it was.
  if (out.size() > m_ofn.nMaxFile) {
    vqui::g_lastError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::memcpy(m_ofn.lpstrFile, out.data(), out.size());
  const std::string& first = paths[0];
  const size_t nameAt = paths.size() == 1 ? vqui::FolderOf(first).size() : 0;
  // For "/a/x.frd" alone the name is at 3 and the extension at 5. For several files it is the
  // offset of the first name, just after the folder's NUL.
  m_ofn.nFileOffset = static_cast<WORD>(paths.size() == 1 ? nameAt : out.find('\0') + 1);
  const size_t dot = first.rfind('.');
  // The dot must lie in the name: in "/a.b/run" it belongs to the folder, so the result is 0.
  m_ofn.nFileExtension =
      static_cast<WORD>(paths.size() == 1 && dot != std::string::npos && dot >= nameAt ? dot + 1 : 0);
  return true;
}

INT_PTR CFileDialog::DoModal() {
  vqui::g_lastError = 0;
  // Without the flag the old-style dialog runs, and every result but IDOK, IDABORT included,
  // becomes IDCANCEL.
  if (!(m_ofn.Flags & OFN_EXPLORER)) {
    const INT_PTR r = CDialog::DoModal();
    return r == IDOK ? IDOK : IDCANCEL;
  }
  const bool multi = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
  vqui::RunningFileDialog running;
  running.offer.open = m_bOpenFileDialog != 0;
  running.offer.multiSelect = multi;
  running.offer.defaultExtension = m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : "";
  for (const auto& f : m_filters) running.offer.filters.push_back(f.first);
  const int count = static_cast<int>(m_filters.size());
  // Turns the 1-based index into a valid 0-based one: 0 gives 0, and 5 with two filters gives 1.
  // Without filters it is -1.
  running.offer.filterIndex =
      count == 0 ? -1 : std::max(0, std::min(static_cast<int>(m_ofn.nFilterIndex) - 1, count - 1));
  // The buffer's text on entry is the suggested name; it is copied because StoreChoice overwrites
  // the buffer later.
  const std::string start = m_ofn.lpstrFile ? std::string(m_ofn.lpstrFile) : std::string();
  running.offer.fileName = vqui::NameOf(start);
  // An explicit initial folder wins over the one in the suggested name; the current directory is
  // the last resort.
  running.offer.folder =
      m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : vqui::FolderOf(start);
  if (running.offer.folder.empty())
    running.offer.folder = QFile::encodeName(QDir::currentPath()).toStdString() + "/";

  vqui::ModalRequest request;
  request.kind = vqui::ModalKind::FileDialog;
  request.text = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : (m_bOpenFileDialog ? "Open" : "Save As");
  request.caption = request.text;
  request.window = this;
  std::vector<std::string> chosen;
  int chosenFilter = running.offer.filterIndex;
  const int answer = vqui::RunModal(request, [&](vqui::ModalRun& run) -> int {
    CWnd* owner = vqui::ModalOwner(m_pParentWnd);
    QFileDialog dialog(vqui::OuterWidgetOf(owner), vqgdi::ToQString(request.caption));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Multiple selection always requires existing files, whatever OFN_FILEMUSTEXIST says. Saving
    // keeps Qt's default mode, which allows new names.
    if (m_bOpenFileDialog)
      dialog.setFileMode(
          multi ? QFileDialog::ExistingFiles
                : ((m_ofn.Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    // Qt asks before overwriting by default, so it has to be turned off when the flag is missing.
    if (!m_bOpenFileDialog && !(m_ofn.Flags & OFN_OVERWRITEPROMPT))
      dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const auto& f : m_filters) filters << vqui::QtFilter(f);
    if (!filters.isEmpty()) {
      dialog.setNameFilters(filters);
      dialog.selectNameFilter(filters[running.offer.filterIndex]);
    }
    dialog.setDirectory(QFile::decodeName(running.offer.folder.c_str()));
    if (!running.offer.fileName.empty()) dialog.selectFile(QFile::decodeName(running.offer.fileName.c_str()));
    if (!running.offer.defaultExtension.empty())
      dialog.setDefaultSuffix(QString::fromLatin1(running.offer.defaultExtension.c_str()));
    running.dialog = &dialog;
    vqui::g_file = &running;
    // Gives the modal run a way to close this dialog from outside; anything but IDOK counts as a
    // rejection.
    run.SetEnder([&dialog](int r) {
      static_cast<QDialog&>(dialog).done(r == IDOK ? QDialog::Accepted : QDialog::Rejected);
    });
    const int code = dialog.exec();
    vqui::g_file = nullptr;
    if (code != QDialog::Accepted) return IDCANCEL;
    // A scripted choice replaces the widget's selection, and a filter index out of range leaves
    // the offered one.
    if (running.answered) {
      chosen = running.paths;
      if (running.filterIndex >= 0 && running.filterIndex < count) chosenFilter = running.filterIndex;
    } else {
      for (const QString& f : dialog.selectedFiles()) chosen.push_back(QFile::encodeName(f).toStdString());
      // -1 when the selected text is not in the list; nFilterIndex then stays as it was.
      chosenFilter = static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
    }
    return IDOK;
  });
  // An accepted dialog without a path counts as cancelled, so chosen[0] is valid below.
  if (answer != IDOK || chosen.empty()) return IDCANCEL;
  // Covers scripted paths too, which do not pass through Qt's default suffix. "run" becomes
  // "run.frd" with the extension "frd", while a name with any dot stays as it is.
  if (!m_bOpenFileDialog && !m_defExt.empty() && vqui::NameOf(chosen[0]).find('.') == std::string::npos)
    chosen[0] += "." + m_defExt;
  if (!StoreChoice(chosen)) return IDCANCEL;
  if (chosenFilter >= 0) m_ofn.nFilterIndex = static_cast<DWORD>(chosenFilter + 1);
  return IDOK;
}

// After a multiple choice this is the first file; the name, extension, title and folder getters
// all build on it.
std::string CFileDialog::GetPathName() const {
  POSITION pos = GetStartPosition();
  return pos ? GetNextPathName(pos) : std::string();
}

std::string CFileDialog::GetFileName() const { return vqui::NameOf(GetPathName()); }

// Only the last dot counts: "a.tar.gz" has the extension "gz" and the title "a.tar".
std::string CFileDialog::GetFileExt() const {
  const std::string name = GetFileName();
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileDialog::GetFileTitle() const {
  const std::string name = GetFileName();
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string CFileDialog::GetFolderPath() const { return vqui::FolderOf(GetPathName()); }

POSITION CFileDialog::GetStartPosition() const {
  if (!m_ofn.lpstrFile || !m_ofn.lpstrFile[0]) return nullptr;
  // A position is an offset plus one, since null has to mean the end; 1 stands for the start of
  // the buffer.
  return reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

std::string CFileDialog::GetNextPathName(POSITION& pos) const {
  const char* buffer = m_ofn.lpstrFile;
  // For a null pos this wraps around, but the check below returns before the value is used.
  size_t at = reinterpret_cast<uintptr_t>(pos) - 1;
  if (!pos || !buffer) {
    pos = nullptr;
    return std::string();
  }
  const std::string first = buffer;
  const char* second = buffer + first.size() + 1;
  const bool many = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && first.size() + 1 < m_ofn.nMaxFile && *second;
  if (!many) {
    pos = nullptr;
    return first;
  }
  // The folder, then the names: the position is the offset of the next name.
  if (at == 0) at = first.size() + 1;
  // With "/a", "x.frd", "y.frd" in the buffer, the first call reads at 3 and leaves position 10;
  // the second reads at 9, finds the closing empty text at 15 and sets pos to null.
  const std::string name = buffer + at;
  const size_t next = at + name.size() + 1;
  pos = (next < m_ofn.nMaxFile && buffer[next]) ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(next + 1))
                                                : nullptr;
  std::string folder = first;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + name;
}

// ---- CColorDialog --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) {
  m_pParentWnd = pParentWnd;
  m_modalKind = vqui::ModalKind::ColorDialog;
  m_cc.rgbResult = clrInit & 0x00FFFFFF;
  // Black (0) does not set the flag, but DoModal starts from black without it anyway.
  m_cc.Flags = dwFlags | (clrInit ? CC_RGBINIT : 0);
  m_cc.lpCustColors = GetSavedCustomColors();
}

// One array shared by all colour dialogs, initially white. The constructor points lpCustColors at
// it, so accepted changes show up in the next dialog; a caller may set another array of 16.
COLORREF* CColorDialog::GetSavedCustomColors() {
  static COLORREF colors[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  return colors;
}

INT_PTR CColorDialog::DoModal() {
  vqui::RunningColorDialog running;
  running.initial = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : 0;
  vqui::ModalRequest request;
  request.kind = vqui::ModalKind::ColorDialog;
  request.text = "colour";
  request.caption = AfxGetAppName();
  request.window = this;
  // Starts as the initial colour, so an IDOK that sets nothing else returns that colour.
  COLORREF chosen = running.initial;
  const int answer = vqui::RunModal(request, [&](vqui::ModalRun& run) -> int {
    CWnd* owner = vqui::ModalOwner(m_pParentWnd);
    QColorDialog dialog(vqgdi::ToQColor(running.initial), vqui::OuterWidgetOf(owner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // Qt keeps its custom colours for the whole program rather than per dialog, so they are loaded
    // before the dialog runs and read back after it. A null array skips both steps.
    if (m_cc.lpCustColors)
      for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, vqgdi::ToQColor(m_cc.lpCustColors[i]));
    running.dialog = &dialog;
    vqui::g_color = &running;
    run.SetEnder([&dialog](int r) {
      static_cast<QDialog&>(dialog).done(r == IDOK ? QDialog::Accepted : QDialog::Rejected);
    });
    const int code = dialog.exec();
    vqui::g_color = nullptr;
    if (code != QDialog::Accepted) return IDCANCEL;
    chosen = running.answered ? running.color : vqgdi::FromQColor(dialog.selectedColor());
    // Reached only on acceptance; after a cancel the caller's array keeps its old colours.
    if (m_cc.lpCustColors)
      for (int i = 0; i < 16; ++i) m_cc.lpCustColors[i] = vqgdi::FromQColor(QColorDialog::customColor(i));
    return IDOK;
  });
  if (answer != IDOK) return IDCANCEL;
  m_cc.rgbResult = chosen & 0x00FFFFFF;
  return IDOK;
}
