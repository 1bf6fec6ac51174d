// The common file and colour dialogs. Both run through the modal hook (ModalKind::FileDialog
// and ModalKind::ColorDialog, the request carrying the dialog object).
//
// The file dialog takes the framework's filter text, pairs of description and patterns
// separated by '|' and ended by "||" ("Runs(*.frd)|*.frd|All Files (*.*)|*.*||"; patterns
// separated by ';', matched without regard to case, "*.*" matching every file), the
// 1-based filter index (0: the first), the initial folder and file name, and answers the
// chosen path (with OFN_ALLOWMULTISELECT the folder followed by the names, NUL-separated, in
// the buffer m_ofn.lpstrFile of m_ofn.nMaxFile characters: a choice that does not fit makes
// DoModal answer IDCANCEL). With OFN_EXPLORER (set by the constructor) it is the window
// system's file dialog; without it, the old style: a dialog of the framework's own with the
// controls 1088 (current folder), 1089 and 1090 (labels), 1120 (files), 1121 (folders: the
// folders from the root down to the current one, then its subfolders, indented, each item's
// data its depth), 1136 (file types) and 1152 (file name), which a subclass may change in
// OnInitDialog. A double click on a folder opens it; IDABORT ends it (answering IDCANCEL).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

using POSITION = struct VQPositionTag*;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Control ids of the old-style file dialog.
constexpr int stc1 = 1088;
constexpr int stc2 = 1089;
constexpr int stc3 = 1090;
constexpr int lst1 = 1120;
constexpr int lst2 = 1121;
constexpr int cmb1 = 1136;
constexpr int edt1 = 1152;

struct OPENFILENAME {
  DWORD lStructSize = sizeof(OPENFILENAME);
  HWND hwndOwner = nullptr;
  LPCSTR lpstrFilter = nullptr;  // pairs of NUL-ended texts, ended by an empty one
  DWORD nFilterIndex = 0;
  LPSTR lpstrFile = nullptr;
  DWORD nMaxFile = 0;
  LPCSTR lpstrInitialDir = nullptr;
  LPCSTR lpstrTitle = nullptr;
  DWORD Flags = 0;
  WORD nFileOffset = 0;     // of the file name in lpstrFile
  WORD nFileExtension = 0;  // of the extension (after the '.'), 0 when there is none
  LPCSTR lpstrDefExt = nullptr;
};

// The error of the last file dialog that failed (FNERR_BUFFERTOOSMALL), 0 for none.
DWORD CommDlgExtendedError();

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  OPENFILENAME m_ofn;

  // IDOK with the choice in m_ofn.lpstrFile, else IDCANCEL.
  INT_PTR DoModal() override;
  std::string GetPathName() const;
  std::string GetFileName() const;
  std::string GetFileExt() const;
  std::string GetFileTitle() const;
  std::string GetFolderPath() const;
  // The chosen paths one by one (one path when a single file was chosen).
  POSITION GetStartPosition() const;
  std::string GetNextPathName(POSITION& pos) const;

  // The old style's own handling of its controls.
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnFolderOpen();
  void OnFileChosen();
  void OnFileTypeChanged();
  void OnAbort();
  DECLARE_MESSAGE_MAP()

 protected:
  const VQDialogTemplate* FindTemplate() const override;
  // The old style: shows the folder's subfolders and files.
  void ShowFolder(const std::string& folder);
  std::string CurrentFolder() const { return m_folder; }
  // Stores the chosen path(s) in the buffer; false when they do not fit.
  bool StoreChoice(const std::vector<std::string>& paths);

  BOOL m_bOpenFileDialog;
  std::vector<std::pair<std::string, std::string>> m_filters;  // description, patterns
  std::string m_filterText;                                    // the NUL-separated form
  std::string m_defExt;
  char m_szFileName[MAX_PATH] = {};
  std::string m_folder;
};

struct CHOOSECOLOR {
  DWORD lStructSize = sizeof(CHOOSECOLOR);
  HWND hwndOwner = nullptr;
  COLORREF rgbResult = 0;
  COLORREF* lpCustColors = nullptr;  // 16 colours
  DWORD Flags = 0;
};
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

class CColorDialog : public CDialog {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  CHOOSECOLOR m_cc;
  // IDOK with the colour in m_cc.rgbResult, else IDCANCEL.
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  // The custom colours kept for the whole run of the program.
  static COLORREF* GetSavedCustomColors();
};

namespace vqui {

// For a script of the modal hook (tests): what the file dialog that runs now offers, and
// the choice that confirms it. The choice is refused (false) where the dialog would refuse
// it: a file that must exist and does not, more than one file without multiple selection.
struct FileDialogOffer {
  bool open = true;
  bool multiSelect = false;
  std::string folder;
  std::string fileName;
  std::vector<std::string> filters;  // the descriptions
  int filterIndex = 0;               // 0-based
  std::string defaultExtension;
};
bool CurrentFileDialog(FileDialogOffer* offer);
bool ChooseInFileDialog(const std::vector<std::string>& paths, int filterIndex = -1);
// The colour the colour dialog that runs now starts with, and the choice that confirms it.
bool CurrentColorDialog(COLORREF* initial);
bool ChooseInColorDialog(COLORREF color);

// The filter text's pairs (description, patterns): the '|' form of the framework.
std::vector<std::pair<std::string, std::string>> ParseFileFilter(const std::string& filter);
// Whether the file name matches one of the ';'-separated patterns, without regard to case.
bool MatchesFilePatterns(const std::string& name, const std::string& patterns);

}  // namespace vqui
