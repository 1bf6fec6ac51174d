// The status bar: panes with texts, icons and styles, drawn by the bar itself.
#include <algorithm>

#include "platform/ui/app.h"
#include "platform/ui/bars.h"
#include "platform/ui/gdi.h"
#include "platform/ui/icon.h"
#include "platform/ui/wnddc.h"

namespace {

// Updates a status pane: Enable shows or hides its text, SetCheck pops it out.
class CStatusCmdUI : public CCmdUI {
 public:
  CStatusCmdUI() : CCmdUI(Source::StatusBar) {}
  // Must be set before DoUpdate runs, since the overrides below use it unchecked.
  CStatusBar* bar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    const int i = static_cast<int>(m_nIndex);
    // Changes one bit and hands back the rest, so borders, stretching and pop-out survive.
    // SetPaneStyle ignores an unchanged style, which keeps repeated updates from repainting the
    // pane.
    UINT style = bar->GetPaneStyle(i) & ~SBPS_DISABLED;
    if (!bOn) style |= SBPS_DISABLED;
    bar->SetPaneStyle(i, style);
  }
  void SetCheck(int nCheck) override {
    const int i = static_cast<int>(m_nIndex);
    UINT style = bar->GetPaneStyle(i) & ~SBPS_POPOUT;
    // A pane has no third look: 1 and 2 both pop it out.
    if (nCheck) style |= SBPS_POPOUT;
    bar->SetPaneStyle(i, style);
  }
  void SetText(LPCSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};

}  // namespace

// ---- CStatusBar --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
ON_WM_LBUTTONDBLCLK()
ON_MESSAGE(SB_SETICON, OnSetIcon)
ON_MESSAGE(SB_GETRECT, OnGetRect)
ON_MESSAGE(SB_SETTEXT, OnSetText)
END_MESSAGE_MAP()

struct CStatusBar::Pane {
  UINT id = 0;
  UINT style = SBPS_NORMAL;
  // The width of the content alone; GetItemRect adds the padding. It is not used while the pane
  // stretches.
  int width = 0;
  std::string text;
  // Kept as a plain handle: dropping the pane does not destroy the icon.
  HICON icon = nullptr;
};

CStatusBar::CStatusBar() : m_pPanes(new std::vector<Pane>) {}

CStatusBar::~CStatusBar() {
  // The window goes first, because messages handled while it is destroyed may still read the
  // panes.
  if (m_hWnd) DestroyWindow();
  delete m_pPanes;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (!CreateBar(pParentWnd, dwStyle, nID, 22)) return FALSE;
  SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

// Rebuilds the panes from scratch, so earlier texts, icons and styles are lost. The window should
// exist already, as the texts are measured on its DC.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  m_pPanes->clear();
  CClientDC dc(this);
  CFont* font = GetFont();
  // Measures in the font that OnPaint selects; with another one the widths would not fit the drawn
  // text.
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  for (int i = 0; i < nIDCount; ++i) {
    Pane p;
    p.id = lpIDArray ? lpIDArray[i] : 0;
    if (p.id != ID_SEPARATOR) {
      p.text = vqui::LoadResourceString(p.id);
      // Only the part before the newline is shown and measured: "NUM\nNum Lock" gives a pane
      // reading "NUM".
      const size_t nl = p.text.find('\n');
      if (nl != std::string::npos) p.text.resize(nl);
      p.width = std::max(8, static_cast<int>(dc.GetTextExtent(p.text).cx));
    }
    // The first pane takes the free space and has no edge, as the place for messages; the others
    // keep their measured widths.
    if (i == 0) p.style |= SBPS_STRETCH | SBPS_NOBORDERS;
    m_pPanes->push_back(p);
  }
  if (old) dc.SelectObject(old);
  m_nCount = nIDCount;
  Invalidate();
  return TRUE;
}

UINT CStatusBar::GetItemID(int nIndex) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pPanes->size()) return ID_SEPARATOR;
  return (*m_pPanes)[static_cast<size_t>(nIndex)].id;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_pPanes->size(); ++i)
    if ((*m_pPanes)[i].id == nIDFind) return static_cast<int>(i);
  return -1;
}

// Computes the layout afresh on each call, so there are no stored rectangles to go stale. An index
// out of range leaves the rectangle empty.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (!lpRect) return;
  SetRectEmpty(lpRect);
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pPanes->size()) return;
  CRect client;
  GetClientRect(&client);
  // Panes right of the stretching one keep their widths from the right edge.
  const int gap = 2, pad = 6;
  // In a client 400 wide with a stretching pane and panes of 40 and 30, fixed is 48 + 38 = 86. The
  // first pane gets 400 - 86 - 2 = 312, the second spans 314 to 360 and the third 362 to 398.
  int fixed = 0;
  for (const Pane& p : *m_pPanes)
    if (!(p.style & SBPS_STRETCH)) fixed += p.width + pad + gap;
  int x = 0;
  for (size_t i = 0; i < m_pPanes->size(); ++i) {
    const Pane& p = (*m_pPanes)[i];
    int w = (p.style & SBPS_STRETCH) ? std::max(0, client.Width() - fixed - gap) : p.width + pad;
    if (static_cast<int>(i) == nIndex) {
      SetRect(lpRect, x, 2, x + w, std::max(2, client.Height() - 1));
      return;
    }
    x += w + gap;
  }
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pPanes->size()) return FALSE;
  Pane& p = (*m_pPanes)[static_cast<size_t>(nIndex)];
  const std::string text = lpszNewText ? lpszNewText : "";
  // The same text again costs no repaint, so callers may set it as often as they like. The pane
  // keeps its width even when the new text is longer.
  if (p.text == text) return TRUE;
  p.text = text;
  InvalidatePane(nIndex);
  if (bUpdate) UpdateWindow();
  return TRUE;
}

int CStatusBar::GetCount() const { return static_cast<int>(m_pPanes->size()); }

std::string CStatusBar::GetPaneText(int nIndex) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pPanes->size()) return std::string();
  return (*m_pPanes)[static_cast<size_t>(nIndex)].text;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pPanes->size()) {
    nID = 0;
    nStyle = 0;
    cxWidth = 0;
    return;
  }
  const Pane& p = (*m_pPanes)[static_cast<size_t>(nIndex)];
  nID = p.id;
  nStyle = p.style;
  cxWidth = p.width;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pPanes->size()) return;
  Pane& p = (*m_pPanes)[static_cast<size_t>(nIndex)];
  p.id = nID;
  p.style = nStyle;
  p.width = std::max(cxWidth, 0);
  // A new width or style can move the other panes too, so the whole bar is redrawn.
  Invalidate();
}

HICON CStatusBar::GetPaneIcon(int nIndex) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pPanes->size()) return nullptr;
  return (*m_pPanes)[static_cast<size_t>(nIndex)].icon;
}

void CStatusBar::InvalidatePane(int nIndex) {
  CRect r;
  GetItemRect(nIndex, &r);
  InvalidateRect(&r, TRUE);
}

LRESULT CStatusBar::OnSetIcon(WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam);
  if (index < 0 || static_cast<size_t>(index) >= m_pPanes->size()) return FALSE;
  Pane& p = (*m_pPanes)[static_cast<size_t>(index)];
  HICON icon = reinterpret_cast<HICON>(lParam);
  if (p.icon != icon) {
    p.icon = icon;
    InvalidatePane(index);
  }
  return TRUE;
}

LRESULT CStatusBar::OnGetRect(WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam);
  auto* rect = reinterpret_cast<RECT*>(lParam);
  if (!rect || index < 0 || static_cast<size_t>(index) >= m_pPanes->size()) return FALSE;
  GetItemRect(index, rect);
  return TRUE;
}

LRESULT CStatusBar::OnSetText(WPARAM wParam, LPARAM lParam) {
  // Only the low word is taken as the pane index.
  return SetPaneText(static_cast<int>(LOWORD(wParam)), reinterpret_cast<LPCSTR>(lParam));
}

// ---- the status-bar control --------------------------------------------------------------

BOOL CStatusBarCtrl::SetIcon(int nPane, HICON hIcon) {
  // Goes through the window message, so this call and a plain SB_SETICON share the range check and
  // repaint in OnSetIcon.
  return static_cast<BOOL>(
      m_pBar->SendMessage(SB_SETICON, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(hIcon)));
}

HICON CStatusBarCtrl::GetIcon(int nPane) const { return m_pBar->GetPaneIcon(nPane); }

BOOL CStatusBarCtrl::SetText(LPCSTR lpszText, int nPane, int) { return m_pBar->SetPaneText(nPane, lpszText); }

BOOL CStatusBarCtrl::GetRect(int nPane, LPRECT lpRect) const {
  return static_cast<BOOL>(
      m_pBar->SendMessage(SB_GETRECT, static_cast<WPARAM>(nPane), reinterpret_cast<LPARAM>(lpRect)));
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pPanes->size()) return 0;
  return (*m_pPanes)[static_cast<size_t>(nIndex)].style;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pPanes->size()) return;
  Pane& p = (*m_pPanes)[static_cast<size_t>(nIndex)];
  if (p.style == nStyle) return;
  p.style = nStyle;
  CRect r;
  GetItemRect(nIndex, &r);
  InvalidateRect(&r, TRUE);
}

void CStatusBar::OnUpdateCmdUI(CWnd* pTarget, BOOL) {
  // One object serves all the panes in turn; the index and id have to be set anew before each
  // DoUpdate.
  CStatusCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(m_pPanes->size());
  for (UINT i = 0; i < state.m_nIndexMax; ++i) {
    state.m_nIndex = i;
    state.m_nID = (*m_pPanes)[i].id;
    // Panes are not disabled for want of a handler: the indicators keep their text.
    state.DoUpdate(pTarget, FALSE);
  }
}

void CStatusBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  CFont* font = GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  for (size_t i = 0; i < m_pPanes->size(); ++i) {
    const Pane& p = (*m_pPanes)[i];
    CRect r;
    GetItemRect(static_cast<int>(i), &r);
    if (!(p.style & SBPS_NOBORDERS)) {
      // Popped out means light above and shadow below; the normal sunken edge swaps the two
      // colours.
      if (p.style & SBPS_POPOUT)
        dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
      else dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    CRect text = r;
    text.DeflateRect(3, 1);
    if (p.icon) {
      const CSize icon = vqui::IconSize(p.icon);
      // Centres the icon in the pane's height: in a pane from 2 to 21, an icon 16 high starts at 2
      // + 3 / 2 = 3. The text then begins 2 pixels to its right.
      dc.DrawIcon(text.left, r.top + (r.Height() - icon.cy) / 2, p.icon);
      text.left += icon.cx + 2;
    }
    // Comes after the edge and the icon, so a disabled pane loses only its text.
    if (p.style & SBPS_DISABLED) continue;
    dc.DrawText(p.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  // The old font goes back before the DC ends, so the bar's font is not left selected in it.
  if (old) dc.SelectObject(old);
}

int CStatusBar::HitTest(CPoint point) const {
  for (size_t i = 0; i < m_pPanes->size(); ++i) {
    CRect r;
    GetItemRect(static_cast<int>(i), &r);
    // Compares only x, so the strips above and below a pane count as part of it, while the gaps
    // between panes hit nothing.
    if (point.x >= r.left && point.x < r.right) return static_cast<int>(i);
  }
  return -1;
}

void CStatusBar::OnLButtonDblClk(UINT, CPoint point) {
  const int index = HitTest(point);
  if (index < 0) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  // Lives on the stack, so the parent may use the pointer only while SendMessage runs. The pane's
  // index, not its id, goes in dwItemSpec.
  NMMOUSE nm{};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  nm.hdr.code = NM_DBLCLK;
  nm.dwItemSpec = static_cast<uintptr_t>(index);
  nm.pt = point;
  parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}
