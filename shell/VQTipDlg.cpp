/*
 * Shows one tip at a time from a text file and remembers the reading place between runs. The
 * constructor opens the file, seeks to the stored offset and reads the first tip into m_strTip;
 * OnNextTip reads on from the same stream and invalidates the text control, whose owner-draw case
 * paints m_strTip. The destructor saves the offset and closes the file. m_pStream is null when the
 * file could not be opened, and the methods that use it test for that.
 */
#include "shell/VQTipDlg.h"

#include <sys/stat.h>

#include <ctime>

#include "core/VQMessage.h"
#include "core/VQSettingsHelpers.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/ctlmsg.h"
#include "resources/ids.h"
#include "shell/VQDrawResources.h"

BEGIN_MESSAGE_MAP(VQTipDlg, VQShellDialog)
ON_BN_CLICKED(IDC_TIP_NEXT, OnNextTip)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

namespace {

constexpr int kMaxTipRead = 1000;  // a line is read in pieces of at most 999 characters

bool IsTipLine(const char* line) {
  const char c = line[0];
  return c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ';' && c != '\0';
}

// The file's time as ctime text without its line end.
std::string FileTimeText(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::string();
  const time_t t = st.st_ctime;
  const char* text = std::ctime(&t);
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

}  // namespace

VQTipDlg::VQTipDlg(CWnd* pParent) : VQShellDialog(IDD_TIP, pParent) {
  m_bStartup = 1;
  IniReadInt(VQINI_TIP, "StartUp", m_bStartup);
  int position = 0;
  IniReadInt(VQINI_TIP, "FilePos", position);

  std::string folder;
  GetProgramDirectory(folder);
  const std::string path = folder + "vqtips.txt";
  m_pStream = std::fopen(path.c_str(), "r");
  if (!m_pStream) {
    m_strTip = vqui::LoadResourceString(IDS_NO_TIPS_FILE);
    return;
  }
  const std::string stamp = FileTimeText(path);
  std::string stored;
  IniReadString(VQINI_TIP, "TimeStamp", stored);
  // The stamp is stored at once, so it holds even if the dialog is cancelled. An offset from the
  // old file could land in the middle of a line of the new one, hence the return to 0.
  if (stamp != stored) {
    position = 0;
    IniWriteString(VQINI_TIP, "TimeStamp", stamp);
  }
  if (position < 0 || std::fseek(m_pStream, position, SEEK_SET) != 0) {
    ShowMessage(IDS_TIPS_FILE_ERROR, MB_OK, VQMSG_NOHELP, VQMSG_SHOW);
    return;
  }
  GetNextTipString(m_strTip);
}

VQTipDlg::~VQTipDlg() {
  if (!m_pStream) return;
  // The last fgets has consumed the tip shown, so this is the place right after it. It is saved on
  // Cancel too; a failed ftell (-1) leaves the stored value alone.
  const long position = std::ftell(m_pStream);
  if (position >= 0) IniWriteInt(VQINI_TIP, "FilePos", static_cast<int>(position));
  std::fclose(m_pStream);
}

// tip is assigned only when a line is found. After a failed seek, or a second pass without a tip,
// it keeps its old text.
void VQTipDlg::GetNextTipString(std::string& tip) {
  if (!m_pStream) return;
  char line[kMaxTipRead];
  bool rewound = false;
  for (;;) {
    if (!std::fgets(line, sizeof line, m_pStream)) {
      // A whole pass from the start found no tip: the search ends.
      if (rewound) return;
      std::clearerr(m_pStream);
      if (std::fseek(m_pStream, 0, SEEK_SET) != 0) {
        ShowMessage(IDS_TIPS_FILE_ERROR, MB_OK, VQMSG_NOHELP, VQMSG_SHOW);
        return;
      }
      rewound = true;
      continue;
    }
    if (!IsTipLine(line)) continue;
    tip = line;
    // The order matters for a CR LF ending: "Tip\r\n" loses the \n first and then the \r, which
    // leaves "Tip".
    if (!tip.empty() && tip.back() == '\n') tip.pop_back();
    if (!tip.empty() && tip.back() == '\r') tip.pop_back();
    return;
  }
}

void VQTipDlg::DoDataExchange(CDataExchange* pDX) {
  VQShellDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_TIP_STARTUP, m_bStartup);
}

BOOL VQTipDlg::OnInitDialog() {
  VQShellDialog::OnInitDialog();
  // Without a file m_strTip already holds the IDS_NO_TIPS_FILE text, and there is nothing for Next
  // to read.
  if (!m_pStream)
    if (CWnd* next = GetDlgItem(IDC_TIP_NEXT)) next->EnableWindow(FALSE);
  return TRUE;
}

void VQTipDlg::OnNextTip() {
  GetNextTipString(m_strTip);
  if (CWnd* text = GetDlgItem(IDC_TIP_TEXT)) text->Invalidate();
}

void VQTipDlg::OnOK() {
  // UpdateData(TRUE) copies the check box into m_bStartup through DoDataExchange. If it fails,
  // nothing is written and the dialog stays open.
  if (!UpdateData(TRUE)) return;
  IniWriteInt(VQINI_TIP, "StartUp", m_bStartup);
  EndDialog(IDOK);
}

void VQTipDlg::OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* item) {
  CDC* dc = CDC::FromHandle(item->hDC);
  if (!dc) return;
  CRect r = item->rcItem;
  switch (nIDCtl) {
    case IDC_TIP_PICTURE: {
      dc->FillSolidRect(&r, RGB(0, 0, 0));
      DrawResourceBitmap(*dc, IDB_TIP, r.left + 10, r.top + 10);
      break;
    }
    case IDC_TIP_HEADING: {
      dc->FillSolidRect(&r, RGB(255, 255, 255));
      CFont* font = GetDrawResources() ? GetDrawResources()->GetFont(VQRES_FONT_12_BOLD) : nullptr;
      CFont* old = font ? dc->SelectObject(font) : nullptr;
      dc->SetBkMode(TRANSPARENT);
      CRect text = r;
      text.left += 4;
      dc->DrawText(vqui::LoadResourceString(IDS_TIP_HEADING), &text,
                   DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      if (old) dc->SelectObject(old);
      break;
    }
    case IDC_TIP_TEXT: {
      dc->FillSolidRect(&r, RGB(255, 255, 255));
      dc->SetBkMode(TRANSPARENT);
      if (CFont* font = GetFont()) dc->SelectObject(font);
      CRect text = r;
      text.DeflateRect(4, 4);
      dc->DrawText(m_strTip, &text, DT_WORDBREAK | DT_NOPREFIX);
      break;
    }
    default: break;
  }
}
