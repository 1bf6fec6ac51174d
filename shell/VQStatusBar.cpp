/*
 * Runs a status bar whose panes have tool tips and are updated by command handlers. OnUpdateCmdUI
 * points one VQStatusCmdUI at each pane in turn, and a handler's calls on it land in the bar's
 * pane at m_nIndex. The tips are a separate control keyed by pane id: OnCreate makes it, the first
 * OnSize with panes registers the tools, and later sizes or text changes refresh their rectangles.
 * If the tip control could not be made, the bar works without tips.
 */
#include "shell/VQStatusBar.h"

BEGIN_MESSAGE_MAP(VQStatusBar, CStatusBar)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
END_MESSAGE_MAP()

int VQStatusBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CStatusBar::OnCreate(lpcs) == -1) return -1;
  if (m_tip.Create(this, TTS_ALWAYSTIP)) {
    m_tip.Activate(TRUE);
    m_tip.SetDelayTime(TTDT_AUTOMATIC, 1000);
  }
  return 0;
}

void VQStatusBar::OnSize(UINT nType, int cx, int cy) {
  CStatusBar::OnSize(nType, cx, cy);
  if (!m_tip.m_hWnd) return;
  const int count = GetCount();
  // The tools are registered once the bar has its panes.
  if (m_bFirstSizing && count > 0) {
    for (int i = 0; i < count; ++i) {
      const UINT id = GetItemID(i);
      // Id 0 counts as no id here, so such a pane gets no tool, and RefreshTool skips it too.
      if (id == 0) continue;
      CRect r;
      GetItemRect(i, &r);
      m_tip.AddTool(this, "", &r, id);
    }
    m_bFirstSizing = 0;
  }
  for (int i = 0; i < count; ++i) RefreshTool(i);
}

void VQStatusBar::RefreshTool(int nIndex) {
  const UINT id = GetItemID(nIndex);
  TOOLINFO ti;
  // GetToolInfo fails for a pane whose tool is not registered yet, which lets SetText call this
  // before the first sizing.
  if (id == 0 || !m_tip.m_hWnd || !m_tip.GetToolInfo(ti, this, id)) return;
  ti.hwnd = m_hWnd;
  ti.uId = id;
  GetItemRect(nIndex, &ti.rect);
  ti.lParam = static_cast<LPARAM>(id);
  m_tip.SetToolInfo(&ti);
}

void VQStatusBar::OnDestroy() {
  CStatusBar::OnDestroy();
  if (m_tip.m_hWnd) m_tip.DestroyWindow();
}

BOOL VQStatusBar::PreTranslateMessage(MSG* pMsg) {
  switch (pMsg ? pMsg->message : 0) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (m_tip.m_hWnd) {
        m_tip.Activate(TRUE);
        // The tip control gets the bar's mouse messages only by relay and times its tips from
        // them.
        m_tip.RelayEvent(pMsg);
      }
      break;
    default: break;
  }
  return CStatusBar::PreTranslateMessage(pMsg);
}

void VQStatusBar::OnDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* mouse = reinterpret_cast<const NMMOUSE*>(pNMHDR);
  const UINT id = GetItemID(static_cast<int>(mouse->dwItemSpec));
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, id, 0);
  *pResult = 0;
}

void VQStatusBar::OnUpdateCmdUI(CWnd* pTarget, BOOL) {
  VQStatusCmdUI state;
  // Bar() casts m_pOther back to VQStatusBar, so it must be set before any handler runs.
  state.m_pOther = this;
  state.m_pMenu = kStatusBarMenuMarker;
  state.m_nIndexMax = static_cast<UINT>(GetCount());
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    state.m_nID = GetItemID(static_cast<int>(state.m_nIndex));
    if (OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    state.DoUpdate(pTarget, FALSE);
  }
}

// ---- VQStatusCmdUI -----------------------------------------------------------------------

void VQStatusCmdUI::Enable(BOOL bOn) {
  m_bEnableChanged = TRUE;
  VQStatusBar* bar = Bar();
  const int i = static_cast<int>(m_nIndex);
  // Only the disabled bit changes; the pane's other style bits are carried over.
  UINT style = bar->GetPaneStyle(i) & ~SBPS_DISABLED;
  if (!bOn) style |= SBPS_DISABLED;
  bar->SetPaneStyle(i, style);
}

void VQStatusCmdUI::SetCheck(int nCheck) {
  VQStatusBar* bar = Bar();
  const int i = static_cast<int>(m_nIndex);
  // The check state shows as a raised pane; the other style bits stay.
  UINT style = bar->GetPaneStyle(i) & ~SBPS_POPOUT;
  if (nCheck) style |= SBPS_POPOUT;
  bar->SetPaneStyle(i, style);
}

void VQStatusCmdUI::SetText(LPCSTR lpszText) {
  VQStatusBar* bar = Bar();
  bar->SetPaneText(static_cast<int>(m_nIndex), lpszText, TRUE);
  bar->RefreshTool(static_cast<int>(m_nIndex));
}

void VQStatusCmdUI::SetTipText(LPCSTR lpszText) {
  VQStatusBar* bar = Bar();
  if (bar->m_tip.m_hWnd) bar->m_tip.UpdateTipText(lpszText, bar, bar->GetItemID(static_cast<int>(m_nIndex)));
}

void VQStatusCmdUI::SetPaneWidth(int nWidth) {
  VQStatusBar* bar = Bar();
  UINT id = 0, style = 0;
  int width = 0;
  // Id and style are read first because SetPaneInfo writes all three; the old width is dropped.
  bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
  bar->SetPaneInfo(static_cast<int>(m_nIndex), id, style, nWidth);
}

void VQStatusCmdUI::SetIcon(HICON hIcon) {
  Bar()->GetStatusBarCtrl().SetIcon(static_cast<int>(m_nIndex), hIcon);
}
