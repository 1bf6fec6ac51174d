#include "platform/ui/frame.h"

#include <QToolButton>
#include <algorithm>

#include "platform/ui/app.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/view.h"
#include "platform/ui/wnddc.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(0, 0, 800, 600);

namespace {

// Updates the items of a pop-up menu.
class CMenuCmdUI : public CCmdUI {
 public:
  CMenuCmdUI() : CCmdUI(Source::Menu) {}
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    if (m_pMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
  }
  void SetCheck(int nCheck) override {
    if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  }
  void SetText(LPCSTR text) override {
    if (!m_pMenu) return;
    const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    m_pMenu->ModifyMenu(
        m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID, text);
  }
};

// Updates a toolbar button.
class CToolCmdUI : public CCmdUI {
 public:
  CToolCmdUI() : CCmdUI(Source::ToolBar) {}
  CToolBar* bar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    const int i = static_cast<int>(m_nIndex);
    UINT style = bar->GetButtonStyle(i) & ~TBBS_DISABLED;
    if (!bOn) style |= TBBS_DISABLED;
    bar->SetButtonStyle(i, style);
  }
  void SetCheck(int nCheck) override {
    const int i = static_cast<int>(m_nIndex);
    UINT style = bar->GetButtonStyle(i) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (nCheck == 1) style |= TBBS_CHECKED;
    if (nCheck == 2) style |= TBBS_INDETERMINATE;
    bar->SetButtonStyle(i, style | TBBS_CHECKBOX);
  }
  void SetText(LPCSTR) override {}
};

// Updates a status pane: Enable shows or hides its text, SetCheck pops it out.
class CStatusCmdUI : public CCmdUI {
 public:
  CStatusCmdUI() : CCmdUI(Source::StatusBar) {}
  CStatusBar* bar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    const int i = static_cast<int>(m_nIndex);
    UINT style = bar->GetPaneStyle(i) & ~SBPS_DISABLED;
    if (!bOn) style |= SBPS_DISABLED;
    bar->SetPaneStyle(i, style);
  }
  void SetCheck(int nCheck) override {
    const int i = static_cast<int>(m_nIndex);
    UINT style = bar->GetPaneStyle(i) & ~SBPS_POPOUT;
    if (nCheck) style |= SBPS_POPOUT;
    bar->SetPaneStyle(i, style);
  }
  void SetText(LPCSTR text) override { bar->SetPaneText(static_cast<int>(m_nIndex), text); }
};

}  // namespace

// ---- CFrameWnd ---------------------------------------------------------------------------

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() {
  m_bAutoDelete = FALSE;  // being deleted already
  if (m_hWnd) DestroyWindow();
  delete m_pFrameMenu;
}

void CFrameWnd::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR, DWORD dwExStyle, CCreateContext* pContext) {
  return CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top,
                        pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, pContext);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
  auto* menu = new CMenu;
  if (!menu->LoadMenu(nIDResource)) {
    delete menu;
    menu = nullptr;
  }
  if (!Create(nullptr, AfxGetAppName(), dwDefaultStyle & ~FWS_ADDTOTITLE, rectDefault, pParentWnd, nullptr, 0,
              pContext)) {
    delete menu;
    return FALSE;
  }
  if (menu) {
    delete m_pFrameMenu;
    m_pFrameMenu = menu;
    SetMenu(menu);
    RecalcLayout();
  }
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
  if (!OnCreateClient(lpcs, context)) return -1;
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (pContext && pContext->m_pNewViewClass) {
    if (!CreateView(pContext, AFX_IDW_PANE_FIRST)) return FALSE;
  }
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (!pContext || !pContext->m_pNewViewClass) return nullptr;
  CObject* object = pContext->m_pNewViewClass->CreateObject();
  auto* view = object && object->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(object) : nullptr;
  if (!view) {
    delete object;
    return nullptr;
  }
  // A view that fails to create deletes itself (PostNcDestroy).
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext))
    return nullptr;
  return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* old = m_pViewActive;
  if (pViewNew == old) return;
  m_pViewActive = nullptr;
  if (old) old->OnActivateView(FALSE, pViewNew, old);
  m_pViewActive = pViewNew;
  if (pViewNew && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible) {
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  if (m_hWnd && bMakeVisible) {
    ShowWindow(SW_SHOW);
    UpdateWindow();
  }
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  for (CControlBar* bar : m_listControlBars) {
    if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE)) continue;
    const DWORD align = bar->GetBarStyle() & CBRS_ALIGN_ANY;
    const CSize size = bar->CalcFixedLayout(TRUE, !(align & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)));
    if (align & CBRS_ALIGN_BOTTOM) {
      bar->MoveWindow(client.left, client.bottom - size.cy, client.Width(), size.cy);
      client.bottom -= size.cy;
    } else if (align & CBRS_ALIGN_LEFT) {
      bar->MoveWindow(client.left, client.top, size.cx, client.Height());
      client.left += size.cx;
    } else if (align & CBRS_ALIGN_RIGHT) {
      bar->MoveWindow(client.right - size.cx, client.top, size.cx, client.Height());
      client.right -= size.cx;
    } else {
      bar->MoveWindow(client.left, client.top, client.Width(), size.cy);
      client.top += size.cy;
    }
  }
  // The pane is looked up by its id now: panes can trade ids.
  if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) {
    client.NormalizeRect();
    pane->MoveWindow(&client);
  }
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
  if (pBar && std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
    m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
  m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar),
                          m_listControlBars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  for (CControlBar* bar : m_listControlBars)
    if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID) return bar;
  return nullptr;
}

void CFrameWnd::GetMessageString(UINT nID, std::string& rMessage) const {
  rMessage = vqui::LoadResourceString(nID);
  const size_t nl = rMessage.find('\n');
  if (nl != std::string::npos) rMessage.resize(nl);  // "prompt\ntip": the prompt
}

void CFrameWnd::SetMessageText(LPCSTR lpszText) {
  if (auto* bar = static_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) bar->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID) {
  std::string text;
  GetMessageString(nID, text);
  SetMessageText(text.c_str());
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active view first (it passes the command on to its document) ...
  if (CView* view = m_pViewActive)
    if (view->m_hWnd && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // ... then the frame's own map ...
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // ... then the application, whose own routing the program sets.
  if (CWinApp* app = AfxGetApp())
    if (app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) { return CWnd::OnCommand(wParam, lParam); }

void CFrameWnd::OnClose() {
  if (m_bPreviewMode) {
    m_bPreviewMode = FALSE;  // the preview ends first; the frame stays
    return;
  }
  CWinApp* app = AfxGetApp();
  if (CDocument* doc = GetActiveDocument())
    if (!doc->SaveModified()) return;
  if (app && app->m_pMainWnd == this) {
    // The main window: the application ends when it is gone (WM_QUIT).
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int, int) {
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*) {
  if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu || !pPopupMenu) return;
  CMenuCmdUI state;
  state.m_pMenu = pPopupMenu;
  state.m_nIndexMax = static_cast<UINT>(std::max(0, pPopupMenu->GetMenuItemCount()));
  for (UINT i = 0; i < state.m_nIndexMax; ++i) {
    const UINT id = pPopupMenu->GetMenuItemID(static_cast<int>(i));
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separators and pop-ups
    state.m_nIndex = i;
    state.m_nID = id;
    state.m_pSubMenu = nullptr;
    state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
  }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) { return 0; }

// ---- CControlBar -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
}

BOOL CControlBar::CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, int height) {
  m_dwStyle = dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_RIGHT |
                         CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  m_nHeight = height;
  const DWORD wndStyle = (dwStyle & (WS_VISIBLE | WS_DISABLED)) | WS_CHILD;
  if (!CWnd::Create(nullptr, nullptr, wndStyle, CRect(0, 0, 0, height), pParentWnd, nID)) return FALSE;
  if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, pParentWnd)) {
    m_pDockSite = frame;
    frame->AddControlBar(this);
  }
  return TRUE;
}

void CControlBar::OnDestroy() {
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
  CWnd::OnDestroy();
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL bHorz) {
  return bHorz ? CSize(32767, m_nHeight) : CSize(m_nHeight, 32767);
}

int CControlBar::GetCount() const { return m_nCount; }

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  CWnd* target = GetOwner();
  if (!target || !target->IsKindOf(RUNTIME_CLASS(CFrameWnd))) target = GetParentFrame();
  if (target) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
  return 0;
}

// ---- CToolBar ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

struct CToolBar::Button {
  UINT id = 0;
  UINT style = 0;
  std::string text;
  QToolButton* widget = nullptr;
};

CToolBar::CToolBar() : m_pButtons(new std::vector<Button>) {}

CToolBar::~CToolBar() {
  if (m_hWnd) DestroyWindow();
  delete m_pButtons;
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (!CreateBar(pParentWnd, dwStyle, nID, 28)) return FALSE;
  SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID) {
  return Create(pParentWnd, dwStyle, nID);
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  for (Button& b : *m_pButtons) delete b.widget;
  m_pButtons->clear();
  for (int i = 0; i < nIDCount; ++i) {
    Button b;
    b.id = lpIDArray ? lpIDArray[i] : 0;
    b.style = (lpIDArray && b.id == ID_SEPARATOR) ? TBBS_SEPARATOR : TBBS_BUTTON;
    m_pButtons->push_back(b);
  }
  m_nCount = nIDCount;
  Rebuild();
  return TRUE;
}

void CToolBar::Rebuild() {
  QWidget* client = GetClientWidget();
  if (!client) return;
  int x = 4;
  for (Button& b : *m_pButtons) {
    if (b.style & TBBS_SEPARATOR) {
      delete b.widget;
      b.widget = nullptr;
      x += 8;
      continue;
    }
    if (!b.widget) {
      b.widget = new QToolButton(client);
      const UINT id = b.id;
      HWND self = m_hWnd;
      QObject::connect(b.widget, &QToolButton::clicked, b.widget, [self, id] {
        CWnd* bar = CWnd::FromHandle(self);
        CWnd* owner = bar ? bar->GetOwner() : nullptr;
        if (owner)
          owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                             reinterpret_cast<LPARAM>(self));
      });
    }
    b.widget->setGeometry(x, 2, 24, 24);
    b.widget->setText(vqgdi::ToQString(b.text));
    b.widget->setEnabled(!(b.style & TBBS_DISABLED));
    b.widget->setCheckable((b.style & TBBS_CHECKBOX) != 0);
    b.widget->setChecked((b.style & TBBS_CHECKED) != 0);
    b.widget->show();
    x += 24;
  }
}

UINT CToolBar::GetItemID(int nIndex) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) return ID_SEPARATOR;
  return (*m_pButtons)[static_cast<size_t>(nIndex)].id;
}

int CToolBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_pButtons->size(); ++i)
    if ((*m_pButtons)[i].id == nIDFind) return static_cast<int>(i);
  return -1;
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) return 0;
  return (*m_pButtons)[static_cast<size_t>(nIndex)].style;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) return;
  Button& b = (*m_pButtons)[static_cast<size_t>(nIndex)];
  if (b.style == nStyle) return;
  b.style = nStyle;
  Rebuild();
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (!lpRect) return;
  SetRectEmpty(lpRect);
  int x = 4;
  for (size_t i = 0; i < m_pButtons->size(); ++i) {
    const int w = ((*m_pButtons)[i].style & TBBS_SEPARATOR) ? 8 : 24;
    if (static_cast<int>(i) == nIndex) {
      SetRect(lpRect, x, 2, x + w, 26);
      return;
    }
    x += w;
  }
}

BOOL CToolBar::SetButtonText(int nIndex, LPCSTR lpszText) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) return FALSE;
  (*m_pButtons)[static_cast<size_t>(nIndex)].text = lpszText ? lpszText : "";
  Rebuild();
  return TRUE;
}

void CToolBar::OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHandler) {
  CToolCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(m_pButtons->size());
  for (UINT i = 0; i < state.m_nIndexMax; ++i) {
    const Button& b = (*m_pButtons)[i];
    if (b.style & TBBS_SEPARATOR) continue;
    state.m_nIndex = i;
    state.m_nID = b.id;
    state.DoUpdate(pTarget, bDisableIfNoHandler);
  }
}

// ---- CStatusBar --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

struct CStatusBar::Pane {
  UINT id = 0;
  UINT style = SBPS_NORMAL;
  int width = 0;
  std::string text;
};

CStatusBar::CStatusBar() : m_pPanes(new std::vector<Pane>) {}

CStatusBar::~CStatusBar() {
  if (m_hWnd) DestroyWindow();
  delete m_pPanes;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (!CreateBar(pParentWnd, dwStyle, nID, 22)) return FALSE;
  SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  m_pPanes->clear();
  CClientDC dc(this);
  CFont* font = GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  for (int i = 0; i < nIDCount; ++i) {
    Pane p;
    p.id = lpIDArray ? lpIDArray[i] : 0;
    if (p.id != ID_SEPARATOR) {
      p.text = vqui::LoadResourceString(p.id);
      const size_t nl = p.text.find('\n');
      if (nl != std::string::npos) p.text.resize(nl);
      p.width = std::max(8, static_cast<int>(dc.GetTextExtent(p.text).cx));
    }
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

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (!lpRect) return;
  SetRectEmpty(lpRect);
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pPanes->size()) return;
  CRect client;
  GetClientRect(&client);
  // Panes right of the stretching one keep their widths from the right edge.
  const int gap = 2, pad = 6;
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
  if (p.text == text) return TRUE;
  p.text = text;
  CRect r;
  GetItemRect(nIndex, &r);
  InvalidateRect(&r, TRUE);
  if (bUpdate) UpdateWindow();
  return TRUE;
}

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
  p.width = cxWidth;
  Invalidate();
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
      if (p.style & SBPS_POPOUT)
        dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
      else dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    if (p.style & SBPS_DISABLED) continue;
    CRect text = r;
    text.DeflateRect(3, 1);
    dc.DrawText(p.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  if (old) dc.SelectObject(old);
}

int CStatusBar::HitTest(CPoint point) const {
  for (size_t i = 0; i < m_pPanes->size(); ++i) {
    CRect r;
    GetItemRect(static_cast<int>(i), &r);
    if (point.x >= r.left && point.x < r.right) return static_cast<int>(i);
  }
  return -1;
}

void CStatusBar::OnLButtonDblClk(UINT, CPoint point) {
  const int index = HitTest(point);
  if (index < 0) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  NMMOUSE nm{};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  nm.hdr.code = NM_DBLCLK;
  nm.dwItemSpec = static_cast<uintptr_t>(index);
  nm.pt = point;
  parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}
