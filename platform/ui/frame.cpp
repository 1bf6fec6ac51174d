/*
 * Runs a top-level frame: it creates the window with its menu and pane, arranges control bars
 * around the pane, and routes commands, help requests and closing. LoadFrame leads through Create
 * to OnCreate, which makes the view named in the creation context before anything is laid out.
 * m_pViewActive links the frame to its document: the title, command routing, focus and the
 * question to save on closing all go through it. Handlers called from here may destroy the frame,
 * which by default deletes the object, so longer methods keep the window handle and look it up
 * before they touch a member again.
 */
#include "platform/ui/frame.h"

#include <algorithm>

#include "platform/ui/app.h"
#include "platform/ui/doctempl.h"
#include "platform/ui/icon.h"
#include "platform/ui/menu.h"
#include "platform/ui/view.h"
#include "platform/win/resource.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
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
  // ModifyMenu replaces the item's flags along with its text, so the present state is read first
  // and passed back in. Without that, a checked or grayed item would lose its mark when renamed.
  void SetText(LPCSTR text) override {
    if (!m_pMenu) return;
    const UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    m_pMenu->ModifyMenu(
        m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)), m_nID, text);
  }
};

}  // namespace

// ---- creation ----------------------------------------------------------------------------

CFrameWnd::CFrameWnd() = default;

// The flag is cleared before DestroyWindow because PostNcDestroy would otherwise delete the object
// a second time. The menu is freed last, once no window uses it.
CFrameWnd::~CFrameWnd() {
  m_bAutoDelete = FALSE;  // being deleted already
  if (m_hWnd) DestroyWindow();
  delete m_pFrameMenu;
}

// With m_bAutoDelete set the frame must live on the heap, and no code may use it after its window
// is destroyed.
void CFrameWnd::PostNcDestroy() {
  if (m_bAutoDelete) delete this;
}

// Keeps the window name in m_strTitle, from which OnUpdateFrameTitle later builds titles. WS_CHILD
// is removed because a frame is a top-level window, and the rectangle's right and bottom edges are
// turned into width and height. The menu name parameter is ignored.
BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR, DWORD dwExStyle, CCreateContext* pContext) {
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  return CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top,
                        pParentWnd ? pParentWnd->m_hWnd : nullptr, nullptr, pContext);
}

// A resource id without a menu, icon or accelerator table is no failure; only a window that cannot
// be created returns FALSE.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
  auto* menu = new CMenu;
  if (!menu->LoadMenu(nIDResource)) {
    delete menu;
    menu = nullptr;
  }
  // After a failure the frame may already have deleted itself through PostNcDestroy, so only the
  // local menu pointer is used here.
  if (!Create(nullptr, AfxGetAppName(), dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0, pContext)) {
    delete menu;
    return FALSE;
  }
  if (HICON icon = ::LoadIcon(nullptr, MAKEINTRESOURCE(nIDResource))) {
    SetIcon(icon, TRUE);
    SetIcon(icon, FALSE);
  }
  LoadAccelTable(nIDResource);
  if (menu) {
    // From here the frame owns the menu, and its destructor deletes it.
    delete m_pFrameMenu;
    m_pFrameMenu = menu;
    SetMenu(menu);
  }
  // The menu has taken space from the client area since OnCreate laid it out, so the pane is
  // fitted again.
  RecalcLayout();
  return TRUE;
}

// The first table that loads is kept; a later call changes nothing and returns FALSE.
BOOL CFrameWnd::LoadAccelTable(UINT nIDResource) {
  if (m_hAccelTable) return FALSE;
  m_hAccelTable = ::LoadAccelerators(nullptr, MAKEINTRESOURCE(nIDResource));
  return m_hAccelTable != nullptr;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  // The creation parameter is the context pointer that Create passed on to CreateEx. It may be
  // null, and then no view is made.
  auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
  if (!OnCreateClient(lpcs, context)) return -1;
  // The view was created with an empty rectangle; this call gives it its real size.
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
  // The class is checked before the cast, and an object that is not a window is deleted here,
  // since it has no window whose destruction could do it.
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

// ---- views and documents -----------------------------------------------------------------

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* old = m_pViewActive;
  if (pViewNew == old) return;
  // While the old view is being told, the frame has no active view, so commands or title updates
  // made from that handler do not reach a view that is on its way out. The old view is told
  // whatever bNotify says; the flag affects only the new one.
  m_pViewActive = nullptr;
  if (old) old->OnActivateView(FALSE, pViewNew, old);
  m_pViewActive = pViewNew;
  if (pViewNew && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  // A frame without an active view makes its first pane view active.
  if (!m_pViewActive)
    if (auto* view = DYNAMIC_DOWNCAST(CView, GetDlgItem(AFX_IDW_PANE_FIRST))) SetActiveView(view, FALSE);
  // The views fill themselves before the title is set and the frame appears, so the user does not
  // see an empty window first.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  if (pDoc || GetActiveDocument()) OnUpdateFrameTitle(TRUE);
  if (m_hWnd && bMakeVisible) ActivateFrame();
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (!m_hWnd) return;
  // A hidden frame is shown at its normal size, while a visible one keeps its state: SW_SHOWNORMAL
  // would restore a maximized window.
  if (nCmdShow == -1) nCmdShow = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
  ShowWindow(nCmdShow);
  UpdateWindow();
}

// With the document "Notes" and the application "Editor" the title is "Notes - Editor". It is
// "Editor" alone without the FWS_ADDTOTITLE style, without a document or when the document's title
// is empty.
void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!m_hWnd) return;
  const std::string app = m_strTitle.empty() ? std::string(AfxGetAppName()) : m_strTitle;
  CDocument* doc = GetActiveDocument();
  if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && doc && !doc->GetTitle().empty())
    SetWindowText((doc->GetTitle() + " - " + app).c_str());
  else SetWindowText(app.c_str());
}

// ---- layout ------------------------------------------------------------------------------

void CFrameWnd::RecalcLayout(BOOL) {
  // Each bar in turn cuts its strip from what is left of the client area, and the pane gets the
  // remainder. In 800 x 600, a top bar 28 high and then a bottom bar 20 high leave the pane from y
  // = 28 to y = 580. The list order therefore matters: a left bar added after those two is only
  // 552 high.
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  for (CControlBar* bar : m_listControlBars) {
    // A hidden bar, or one without a window, takes no space.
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
      // Bars aligned to the top and bars without any alignment both end up here.
      bar->MoveWindow(client.left, client.top, client.Width(), size.cy);
      client.top += size.cy;
    }
  }
  // The pane is looked up by its id now: panes can trade ids.
  if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST)) {
    // In a frame smaller than its bars the remainder would have a negative size; the pane then
    // shrinks to nothing instead.
    if (client.right < client.left) client.right = client.left;
    if (client.bottom < client.top) client.bottom = client.top;
    pane->MoveWindow(&client);
  }
}

// Adding a bar twice has no effect, and a bar's place in the list sets its turn in RecalcLayout.
// The list holds plain pointers, so a bar must be removed before its object is deleted.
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

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL) {
  if (!pBar || !pBar->m_hWnd) return;
  // SW_SHOWNA shows the bar without activating it, so the focus stays where it was. The layout
  // must follow, because the space of a hidden bar goes back to the pane.
  pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
  RecalcLayout();
}

// ---- the message pane --------------------------------------------------------------------

void CFrameWnd::GetMessageString(UINT nID, std::string& rMessage) const {
  rMessage = vqui::LoadResourceString(nID);
  const size_t nl = rMessage.find('\n');
  if (nl != std::string::npos) rMessage.resize(nl);  // "prompt\ntip": the prompt
}

// The cast is unchecked: the bar with the id AFX_IDW_STATUS_BAR must be a CStatusBar. Without such
// a bar the text is dropped.
void CFrameWnd::SetMessageText(LPCSTR lpszText) {
  if (auto* bar = static_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) bar->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID) {
  std::string text;
  GetMessageString(nID, text);
  SetMessageText(text.c_str());
}

// ---- commands ----------------------------------------------------------------------------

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

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  // Only key-down messages can start an accelerator. TRUE tells the caller that the key has become
  // a command and must not also be typed.
  if (pMsg && m_hAccelTable && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN))
    if (::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
  return CWnd::PreTranslateMessage(pMsg);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  const int key = pCmdUI->m_nID == ID_INDICATOR_CAPS  ? VK_CAPITAL
                  : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                                                      : VK_SCROLL;
  // The low bit of GetKeyState is the toggle state; the high bit would tell only whether the key
  // is held down right now.
  pCmdUI->Enable((::GetKeyState(key) & 1) != 0);
}

// ---- help --------------------------------------------------------------------------------

LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam) {
  if (lParam == 0) return FALSE;  // no topic of its own: the application's default
  if (CWinApp* app = AfxGetApp()) app->WinHelp(static_cast<DWORD_PTR>(lParam), HELP_CONTEXT);
  return TRUE;
}

void CFrameWnd::OnHelp() {
  // The focus window and its parents first; the first that answers TRUE has given help.
  HWND self = m_hWnd;
  // The walk up the parents normally ends at this frame. The flag keeps the frame from being asked
  // a second time after the loop.
  bool askedFrame = false;
  CWnd* focus = CWnd::GetFocus();
  if (focus && focus != this && !IsChild(focus)) focus = nullptr;  // another window's focus
  for (CWnd* w = focus; w; w = w->GetParent()) {
    HWND h = w->m_hWnd;
    if (w->SendMessage(WM_COMMANDHELP, 0, 0)) return;
    // The handler may have closed the frame, and then no member may be used any more.
    if (!CWnd::FromHandle(self)) return;
    if (h == self) {
      askedFrame = true;
      break;
    }
    // The window asked has gone, so its parent can no longer be found; the walk ends and the frame
    // itself is asked below.
    if (!CWnd::FromHandle(h)) break;
  }
  if (!askedFrame && SendMessage(WM_COMMANDHELP, 0, 0)) return;
  if (CWinApp* app = AfxGetApp()) app->WinHelp(0, HELP_CONTENTS);
}

void CFrameWnd::OnHelpFinder() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(0, HELP_FINDER);
}

void CFrameWnd::OnHelpIndex() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(0, HELP_INDEX);
}

void CFrameWnd::OnContextHelp() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(0, HELP_CONTENTS);
}

// ---- window messages ---------------------------------------------------------------------

void CFrameWnd::OnClose() {
  if (m_bPreviewMode) {
    m_bPreviewMode = FALSE;  // the preview ends first; the frame stays
    return;
  }
  // SaveModified may ask the user and run other handlers meanwhile, so the frame is looked up
  // again before its members are used.
  HWND self = m_hWnd;
  CWinApp* app = AfxGetApp();
  CDocument* doc = GetActiveDocument();
  // A refusal from the document, such as the user cancelling, leaves the frame open.
  if (doc && !doc->SaveModified()) return;
  if (!CWnd::FromHandle(self)) return;
  if (app && app->m_pMainWnd == this) {
    // The main window: the other documents are asked too, then every document is closed
    // (which destroys its frames, this one among them).
    if (!doc && !app->SaveAllModified()) return;
    app->CloseAllDocuments(FALSE);
    // Closing the documents normally takes this frame along. DestroyWindow below is for a frame
    // that is still there, for instance one that shows no document.
    if (!CWnd::FromHandle(self)) return;
  }
  DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int, int) {
  // A minimized window has no client area, and a layout would shrink the pane to nothing.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

// The frame does not keep the focus itself; it hands it to the active view so that typing reaches
// the content.
void CFrameWnd::OnSetFocus(CWnd*) {
  if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu) {
  if (bSysMenu || !pPopupMenu) return;
  CMenuCmdUI state;
  state.m_pMenu = pPopupMenu;
  // GetMenuItemCount returns -1 on failure; without the clamp the cast would turn that into a huge
  // count.
  state.m_nIndexMax = static_cast<UINT>(std::max(0, pPopupMenu->GetMenuItemCount()));
  // A handler may add or remove items (the recent-file list does): it moves m_nIndex and
  // m_nIndexMax with them.
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
    const UINT id = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
    if (id == 0 || id == static_cast<UINT>(-1)) continue;  // separators and pop-ups
    state.m_nID = id;
    state.m_pSubMenu = nullptr;
    // The update request takes the same route as a command: view, frame, application. Ids from
    // 0xF000 up pass FALSE as the second argument whatever m_bAutoMenuEnable says.
    state.DoUpdate(this, m_bAutoMenuEnable && id < 0xF000);
  }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) { return 0; }
