/*
 * Lists the installed font faces and paints its own flat or sunken border. The look follows two
 * flags: the focus handlers keep m_bHasFocus, while mouse movement sets m_bMouseOver and starts a
 * timer that clears it once the pointer has left. The handlers then call DrawFrame, which draws
 * over the border of the standard control. m_strFace carries the choice to and from the owner and
 * survives a refill of the list.
 */
#include "shell/VQFontCombo.h"

#include <cstring>

#include "platform/ui/gdi_fonts.h"
#include "platform/ui/wnddc.h"

namespace {

constexpr UINT_PTR kHotTimer = 1;

// Called by the enumeration with the combo box in lParam. Returning 1 asks for the next font; 0
// would end the enumeration.
int AddFace(const LOGFONT* font, const TEXTMETRIC*, DWORD, LPARAM lParam) {
  auto* combo = reinterpret_cast<VQFontCombo*>(lParam);
  combo->AddString(font->lfFaceName);
  return 1;
}

}  // namespace

// The reflected handlers return FALSE, so the parent still receives these notifications.
BEGIN_MESSAGE_MAP(VQFontCombo, CComboBox)
ON_CONTROL_REFLECT_EX(CBN_SELENDOK, OnSelEndOk)
ON_CONTROL_REFLECT_EX(CBN_SETFOCUS, OnSetFocusNotify)
ON_CONTROL_REFLECT_EX(CBN_KILLFOCUS, OnKillFocusNotify)
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_NCMOUSEMOVE()
ON_WM_TIMER()
ON_WM_SYSCOLORCHANGE()
ON_WM_FONTCHANGE()
END_MESSAGE_MAP()

VQFontCombo::VQFontCombo() { ReadColors(); }

void VQFontCombo::ReadColors() {
  m_clrHilite = GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrLight = GetSysColor(COLOR_3DLIGHT);
  m_clrDkShadow = GetSysColor(COLOR_3DDKSHADOW);
  m_clrShadow = GetSysColor(COLOR_BTNSHADOW);
  m_clrFace = GetSysColor(COLOR_BTNFACE);
}

void VQFontCombo::FillFonts() {
  ResetContent();
  CClientDC dc(this);
  LOGFONT lf{};
  // The face name stays empty, which asks for all faces that have this character set rather than
  // the styles of one.
  lf.lfCharSet = ANSI_CHARSET;
  EnumFontFamiliesEx(dc.m_hDC, &lf, &AddFace, reinterpret_cast<LPARAM>(this), 0);
  // A face that is not found gives -1, and SetCurSel(-1) clears the selection.
  SetCurSel(FindStringExact(-1, m_strFace.c_str()));
}

void VQFontCombo::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // An empty list is drawn with itemID -1, which the cast turns into a negative number.
  if (!lpDrawItemStruct || static_cast<int>(lpDrawItemStruct->itemID) < 0 ||
      static_cast<int>(lpDrawItemStruct->itemID) >= GetCount())
    return;
  CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
  if (!dc) return;
  std::string face;
  GetLBText(static_cast<int>(lpDrawItemStruct->itemID), face);
  CFont font;
  // 110 tenths of a point, so 11 points.
  font.CreatePointFont(110, face.c_str());
  CFont* oldFont = dc->SelectObject(&font);
  const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  const COLORREF fill = selected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
  CBrush brush(fill);
  // The pen has the fill colour, so Rectangle shows no outline.
  CPen pen(PS_SOLID, 0, fill);
  CBrush* oldBrush = dc->SelectObject(&brush);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->Rectangle(&lpDrawItemStruct->rcItem);
  dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  dc->SetBkMode(TRANSPARENT);
  dc->TextOut(lpDrawItemStruct->rcItem.left, lpDrawItemStruct->rcItem.top, face);
  // The old objects go back before the local font, brush and pen are destroyed, since GDI cannot
  // delete an object that is still selected.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldFont);
}

BOOL VQFontCombo::OnSelEndOk() {
  const int sel = GetCurSel();
  // Only a confirmed choice reaches m_strFace; moving through the open list does not change it.
  if (sel >= 0) GetLBText(sel, m_strFace);
  return FALSE;
}

BOOL VQFontCombo::OnSetFocusNotify() {
  m_bHasFocus = 1;
  DrawFrame(true);
  return FALSE;
}

BOOL VQFontCombo::OnKillFocusNotify() {
  m_bHasFocus = 0;
  DrawFrame(false);
  return FALSE;
}

void VQFontCombo::OnSetFocus(CWnd* pOldWnd) {
  CComboBox::OnSetFocus(pOldWnd);
  m_bHasFocus = 1;
  DrawFrame(true);
}

void VQFontCombo::OnKillFocus(CWnd* pNewWnd) {
  CComboBox::OnKillFocus(pNewWnd);
  m_bHasFocus = 0;
  DrawFrame(false);
}

void VQFontCombo::OnPaint() {
  // The control paints first; otherwise its own border would cover the frame.
  Default();
  DrawFrame(m_bHasFocus || m_bMouseOver);
}

void VQFontCombo::StartHotTracking() {
  // With the focus the frame is sunken already, and with the mouse flag set the timer is running.
  if (m_bHasFocus || m_bMouseOver) return;
  DrawFrame(true);
  // No mouse message arrives once the pointer is outside, so the timer checks its position every
  // 10 ms.
  SetTimer(kHotTimer, 10);
  m_bMouseOver = 1;
}

void VQFontCombo::OnMouseMove(UINT nFlags, CPoint point) {
  StartHotTracking();
  CComboBox::OnMouseMove(nFlags, point);
}

void VQFontCombo::OnNcMouseMove(UINT nHitTest, CPoint point) {
  StartHotTracking();
  CComboBox::OnNcMouseMove(nHitTest, point);
}

void VQFontCombo::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kHotTimer) {
    CComboBox::OnTimer(nIDEvent);
    return;
  }
  POINT p{0, 0};
  GetCursorPos(&p);
  CRect wr;
  GetWindowRect(&wr);
  if (wr.PtInRect(p)) {
    CComboBox::OnTimer(nIDEvent);
    return;
  }
  KillTimer(kHotTimer);
  m_bMouseOver = 0;
  // With the focus the frame stays sunken until the focus goes.
  if (!m_bHasFocus) DrawFrame(false);
}

void VQFontCombo::OnSysColorChange() {
  CComboBox::OnSysColorChange();
  ReadColors();
  Invalidate();
}

void VQFontCombo::OnFontChange() {
  CComboBox::OnFontChange();
  FillFonts();
}

void VQFontCombo::DrawFrame(bool sunken) {
  if (!m_hWnd) return;
  // A disabled control is drawn as if it had the focus.
  if (!IsWindowEnabled()) sunken = true;
  CRect r;
  GetWindowRect(&r);
  ScreenToClient(&r);
  const DWORD ex = GetExStyle();
  const bool staticEdge = (ex & WS_EX_STATICEDGE) != 0, modalFrame = (ex & WS_EX_DLGMODALFRAME) != 0;
  if (staticEdge || modalFrame) {
    const int shrink = (staticEdge ? 1 : 0) + (modalFrame ? 1 : 0) + 1;
    r.left += shrink;
    r.top += shrink;
  } else {
    r.InflateRect(1, 1);
  }
  CClientDC dc(this);
  // Flat means that each edge is painted in the face colour, which hides the standard border.
  const COLORREF outerTL = sunken ? m_clrDkShadow : m_clrFace, outerBR = sunken ? m_clrLight : m_clrFace;
  const COLORREF innerTL = sunken ? m_clrShadow : m_clrFace, innerBR = sunken ? m_clrHilite : m_clrFace;
  // The rings of the extended styles, outside the two main ones.
  CRect edge = r;
  if (modalFrame) {
    edge.InflateRect(1, 1);
    dc.Draw3dRect(&edge, m_clrFace, m_clrFace);
  }
  if (staticEdge) {
    edge.InflateRect(1, 1);
    dc.Draw3dRect(&edge, sunken ? m_clrShadow : m_clrFace, sunken ? m_clrHilite : m_clrFace);
  }
  dc.Draw3dRect(&r, outerTL, outerBR);
  r.DeflateRect(1, 1);
  dc.Draw3dRect(&r, innerTL, innerBR);
}
