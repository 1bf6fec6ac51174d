#include "platform/ui/tooltip.h"

#include <QWidget>
#include <algorithm>
#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/wnddc.h"

namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;

bool IsMouseMessage(UINT m) {
  return m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN ||
         m == WM_RBUTTONUP || m == WM_MBUTTONDOWN || m == WM_MBUTTONUP || m == WM_LBUTTONDBLCLK ||
         m == WM_RBUTTONDBLCLK;
}

}  // namespace

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BEGIN_MESSAGE_MAP(CToolTipCtrl, CWnd)
ON_WM_TIMER()
ON_WM_PAINT()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeaveTool)
END_MESSAGE_MAP()

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl() {
  if (m_hWnd) DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD) {
  if (!pParentWnd || !pParentWnd->m_hWnd) return FALSE;
  if (!CWnd::CreateEx(WS_EX_TOPMOST, "tooltips_class32", nullptr, WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                      pParentWnd->m_hWnd, nullptr))
    return FALSE;
  // A tip neither takes the focus nor activates itself.
  if (QWidget* outer = vqui::OuterWidgetOf(this)) {
    outer->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    outer->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  SetBackgroundColor(GetSysColor(COLOR_INFOBK));
  return TRUE;
}

void CToolTipCtrl::Activate(BOOL bActivate) {
  m_bActive = bActivate;
  if (!bActivate) Hide();
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
  const int t = std::max(iTime, 0);
  switch (dwDuration) {
    case TTDT_AUTOMATIC:
      m_initial = t;
      m_autoPop = 10 * t;
      m_reshow = t / 5;
      break;
    case TTDT_INITIAL: m_initial = t; break;
    case TTDT_AUTOPOP: m_autoPop = t; break;
    case TTDT_RESHOW: m_reshow = t; break;
    default: break;
  }
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const {
  switch (dwDuration) {
    case TTDT_AUTOPOP: return m_autoPop;
    case TTDT_RESHOW: return m_reshow;
    default: return m_initial;
  }
}

CToolTipCtrl::Tool* CToolTipCtrl::Find(HWND hwnd, UINT_PTR id) {
  for (Tool& t : m_tools)
    if (t.hwnd == hwnd && t.id == id) return &t;
  return nullptr;
}

const CToolTipCtrl::Tool* CToolTipCtrl::Find(HWND hwnd, UINT_PTR id) const {
  return const_cast<CToolTipCtrl*>(this)->Find(hwnd, id);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  if (!pWnd || !pWnd->m_hWnd) return FALSE;
  RECT r{};
  if (lpRectTool) r = *lpRectTool;
  else pWnd->GetClientRect(&r);
  if (Tool* t = Find(pWnd->m_hWnd, nIDTool)) {
    t->rect = r;
    t->text = lpszText ? lpszText : "";
    return TRUE;
  }
  m_tools.push_back(Tool{pWnd->m_hWnd, nIDTool, r, lpszText ? lpszText : "", 0});
  return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  if (!pWnd) return;
  const HWND h = pWnd->m_hWnd;
  m_tools.erase(std::remove_if(m_tools.begin(), m_tools.end(),
                               [&](const Tool& t) { return t.hwnd == h && t.id == nIDTool; }),
                m_tools.end());
  if (m_hasHot && m_hotWnd == h && m_hotId == nIDTool) Hide();
}

void CToolTipCtrl::DelAllTools(CWnd* pWnd) {
  if (!pWnd) return;
  const HWND h = pWnd->m_hWnd;
  m_tools.erase(std::remove_if(m_tools.begin(), m_tools.end(), [&](const Tool& t) { return t.hwnd == h; }),
                m_tools.end());
  if (m_hasHot && m_hotWnd == h) Hide();
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  const Tool* t = pWnd ? Find(pWnd->m_hWnd, nIDTool) : nullptr;
  if (!t) return FALSE;
  LPSTR buffer = ti.lpszText;
  ti.hwnd = t->hwnd;
  ti.uId = t->id;
  ti.rect = t->rect;
  ti.lParam = t->lParam;
  if (buffer) {
    // The buffer holds 80 characters, as the common control's contract says.
    const size_t n = std::min<size_t>(t->text.size(), 79);
    std::memcpy(buffer, t->text.data(), n);
    buffer[n] = '\0';
  }
  return TRUE;
}

void CToolTipCtrl::SetToolInfo(const TOOLINFO* pToolInfo) {
  if (!pToolInfo) return;
  Tool* t = Find(pToolInfo->hwnd, pToolInfo->uId);
  if (!t) return;
  t->rect = pToolInfo->rect;
  t->lParam = pToolInfo->lParam;
  if (pToolInfo->lpszText) t->text = pToolInfo->lpszText;
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect) {
  Tool* t = pWnd && lpRect ? Find(pWnd->m_hWnd, nIDTool) : nullptr;
  if (t) t->rect = *lpRect;
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  Tool* t = pWnd ? Find(pWnd->m_hWnd, nIDTool) : nullptr;
  if (!t) return;
  t->text = lpszText ? lpszText : "";
  if (IsTipShown() && m_hotWnd == t->hwnd && m_hotId == t->id) Show();
}

std::string CToolTipCtrl::GetText(CWnd* pWnd, UINT_PTR nIDTool) const {
  const Tool* t = pWnd ? Find(pWnd->m_hWnd, nIDTool) : nullptr;
  return t ? t->text : std::string();
}

BOOL CToolTipCtrl::GetCurrentTool(LPTOOLINFO lpToolInfo) const {
  if (!m_hasHot) return FALSE;
  const Tool* t = Find(m_hotWnd, m_hotId);
  if (!t) return FALSE;
  if (lpToolInfo) {
    lpToolInfo->hwnd = t->hwnd;
    lpToolInfo->uId = t->id;
    lpToolInfo->rect = t->rect;
    lpToolInfo->lParam = t->lParam;
    lpToolInfo->lpszText = nullptr;
  }
  return TRUE;
}

void CToolTipCtrl::RelayEvent(MSG* lpMsg) {
  if (!lpMsg || !m_hWnd || !IsMouseMessage(lpMsg->message)) return;
  CWnd* from = CWnd::FromHandle(lpMsg->hwnd);
  if (!from) return;
  POINT p{GET_X_LPARAM(lpMsg->lParam), GET_Y_LPARAM(lpMsg->lParam)};
  POINT screen = p;
  from->ClientToScreen(&screen);
  m_lastScreen = screen;
  if (lpMsg->message != WM_MOUSEMOVE) {
    // A button hides the tip; it shows again only for the next tool.
    KillTimer(kShowTimer);
    Hide();
    return;
  }
  const Tool* under = nullptr;
  for (const Tool& t : m_tools)
    if (t.hwnd == lpMsg->hwnd && PtInRect(&t.rect, p) && !t.text.empty()) under = &t;
  if (!under) {
    KillTimer(kShowTimer);
    Hide();
    m_hasHot = false;
    return;
  }
  if (m_hasHot && under->hwnd == m_hotWnd && under->id == m_hotId) return;  // the same tool
  const bool wasShown = IsTipShown();
  m_hasHot = true;
  m_hotWnd = under->hwnd;
  m_hotId = under->id;
  if (!m_bActive) return;
  SetTimer(kShowTimer, static_cast<UINT>(std::max(wasShown ? m_reshow : m_initial, 1)));
}

void CToolTipCtrl::OnTimer(UINT_PTR nIDEvent) {
  KillTimer(nIDEvent);
  if (nIDEvent == kShowTimer) {
    if (m_bActive && m_hasHot) Show();
  } else if (nIDEvent == kPopTimer) {
    Hide();
  }
}

void CToolTipCtrl::Pop() { Hide(); }

LRESULT CToolTipCtrl::OnMouseLeaveTool(WPARAM, LPARAM) {
  KillTimer(kShowTimer);
  Hide();
  m_hasHot = false;
  return 0;
}

BOOL CToolTipCtrl::IsTipShown() const { return IsWindowVisible(); }

void CToolTipCtrl::Show() {
  const Tool* t = m_hasHot ? Find(m_hotWnd, m_hotId) : nullptr;
  if (!t || !m_hWnd) return;
  SetWindowText(t->text.c_str());
  CSize size;
  {
    CClientDC dc(this);
    CFont* font = GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    size = dc.GetTextExtent(t->text);
    if (old) dc.SelectObject(old);
  }
  SetWindowPos(nullptr, m_lastScreen.x, m_lastScreen.y + 20, size.cx + 8, size.cy + 4,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNA);
  Invalidate();
  if (m_autoPop > 0) SetTimer(kPopTimer, static_cast<UINT>(m_autoPop));
}

void CToolTipCtrl::Hide() {
  if (!m_hWnd) return;
  KillTimer(kPopTimer);
  if (IsWindowVisible()) ShowWindow(SW_HIDE);
}

void CToolTipCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect r;
  GetClientRect(&r);
  dc.FillSolidRect(&r, GetSysColor(COLOR_INFOBK));
  CBrush frame;
  frame.CreateSolidBrush(GetSysColor(COLOR_INFOTEXT));
  dc.FrameRect(&r, &frame);
  CFont* font = GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
  r.DeflateRect(4, 2);
  dc.DrawText(GetWindowText(), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) dc.SelectObject(old);
}
