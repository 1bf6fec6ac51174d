// Windows: the handle table, creation and destruction, message delivery, command and
// notification routing, and the default handlers. State, geometry, painting, focus and
// timers are in wnd_state.cpp, the widgets and input in wnd_widget.cpp, the calls on
// handles in wnd_win32.cpp.
#include "platform/ui/wnd.h"

#include <QTimer>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/frame.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/private/wnd_impl.h"
#include "platform/ui/uicore.h"
#include "platform/ui/wndclass.h"
#include "platform/ui/wnddc.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace vqui {

// ---- handles -----------------------------------------------------------------------------

std::mutex g_handleMutex;
// Maps each live handle to its window. The uses below all hold g_handleMutex while they touch the
// map.
std::unordered_map<HWND, CWnd*>& Handles() {
  static auto* m = new std::unordered_map<HWND, CWnd*>;  // outlives static destruction
  return *m;
}

namespace {
uintptr_t g_nextHandle = 0x10000;
}  // namespace

// The counter only goes up, so a handle kept after its window died finds nothing in the table
// instead of a newer window. The liveness checks in CreateEx and DestroyWindow rest on this.
HWND NewHandle(CWnd* w) {
  std::lock_guard<std::mutex> lock(g_handleMutex);
  g_nextHandle += 0x10;
  HWND h = reinterpret_cast<HWND>(g_nextHandle);
  Handles()[h] = w;
  return h;
}

void DropHandle(HWND h) {
  std::lock_guard<std::mutex> lock(g_handleMutex);
  Handles().erase(h);
}

const char* const kWindowProperty = "vqWindowHandle";

// The message that Default and GetCurrentMessage take their values from, kept separately for each
// thread.
thread_local CurrentMessage t_current;

}  // namespace vqui

using vqui::WindowImpl;

// ---- CWnd --------------------------------------------------------------------------------

CWnd::CWnd() = default;

// By this point the derived parts are gone, so virtual calls made from DestroyWindow land on
// CWnd's own versions. A class that needs its overrides to see the destruction has to call
// DestroyWindow earlier, in its own destructor at the latest.
CWnd::~CWnd() {
  if (m_hWnd) DestroyWindow();
  delete m_pImpl;
  m_pImpl = nullptr;
}

// Also serves as the test for whether a window still exists: DestroyWindow removes the handle,
// after which this gives null.
CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  std::lock_guard<std::mutex> lock(vqui::g_handleMutex);
  auto it = vqui::Handles().find(hWnd);
  return it == vqui::Handles().end() ? nullptr : it->second;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PostNcDestroy() {}
void CWnd::PreSubclassWindow() {}

// Adds WS_CHILD to the style. The control id travels in the menu argument, where CreateEx reads it
// back, and the rectangle becomes a position and size: 10, 20, 110, 70 is 100 by 50 at 10, 20.
BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), lpParam);
}

// Builds the window in stages: PreCreateWindow may edit the parameters, the WindowImpl, handle and
// Qt widgets are made, and then WM_CREATE, WM_SIZE and WM_MOVE go out before the window is shown.
// Handlers may destroy the window, or even delete this object, at each of those messages, so the
// handle is kept in a local and looked up again before going on.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int cx, int cy, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  vqui::EnsureApplication();
  vqui::EnsureFocusFilter();
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs{
      lpParam,        nullptr,       nIDorHMenu, hWndParent, cy, cx, y, x, static_cast<LONG>(dwStyle),
      lpszWindowName, lpszClassName, dwExStyle};
  // PreCreateWindow may change any field, so the code below reads cs and not the arguments. A
  // refusal still runs PostNcDestroy, so a class that frees itself there is freed here too.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  const DWORD style = static_cast<DWORD>(cs.style);
  CWnd* parent = FromHandle(cs.hwndParent);
  const bool child = (style & WS_CHILD) != 0;
  if (child && (!parent || !parent->m_pImpl || !parent->m_pImpl->client)) return FALSE;

  auto* impl = new WindowImpl;
  impl->wnd = this;
  impl->style = style & ~WS_VISIBLE;
  impl->exStyle = cs.dwExStyle;
  impl->id = child ? static_cast<int>(reinterpret_cast<uintptr_t>(cs.hMenu)) : 0;
  impl->text = cs.lpszName ? cs.lpszName : "";
  m_pImpl = impl;
  m_hWnd = vqui::NewHandle(this);
  impl->handle = m_hWnd;
  // A top-level window is owned by its parent, not nested in it; DestroyWindow finds owned windows
  // through m_pOwner.
  if (!child && parent) m_pOwner = parent;

  const int w = std::max(0, cs.cx), h = std::max(0, cs.cy);
  // A child has one widget serving as both outer and client. A top-level window gets an outer
  // container with the client widget inside it, and DestroyWindow tells the two cases apart by
  // comparing the pointers.
  if (child) {
    impl->client = new vqui::ClientWidget(impl, parent->m_pImpl->client.data());
    impl->outer = impl->client.data();
    impl->client->setGeometry(cs.x, cs.y, w, h);
  } else {
    auto* outer = new vqui::OuterWidget(impl);
    impl->outer = outer;
    impl->client = new vqui::ClientWidget(impl, outer);
    outer->setGeometry(cs.x, cs.y, w, h);
    impl->windowRect = QRect(cs.x, cs.y, w, h);
    vqui::OuterWidget::LayoutOuter(impl);
    outer->setWindowTitle(vqgdi::ToQString(impl->text));
    // A pop-up without a caption has no frame (the splash window); a topmost one stays above.
    if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION)
      outer->setWindowFlag(Qt::FramelessWindowHint);
    if (cs.dwExStyle & WS_EX_TOPMOST) outer->setWindowFlag(Qt::WindowStaysOnTopHint);
    outer->setProperty(vqui::kWindowProperty,
                       QVariant::fromValue<qulonglong>(reinterpret_cast<uintptr_t>(m_hWnd)));
  }
  impl->client->setProperty(vqui::kWindowProperty,
                            QVariant::fromValue<qulonglong>(reinterpret_cast<uintptr_t>(m_hWnd)));
  impl->client->hide();
  if (!child) impl->client->show();  // shown with its container
  if (style & WS_DISABLED) impl->outer->setEnabled(false);
  impl->lastClientRect = impl->client->geometry();

  HWND self = m_hWnd;
  vqui::AttachWindowClass(this, cs.lpszClass);
  PreSubclassWindow();
  if (!FromHandle(self)) return FALSE;
  // A reply of -1 cancels the creation. The handler may have destroyed the window itself, hence
  // the lookup before DestroyWindow.
  if (vqui::DispatchToWindow(this, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (FromHandle(self)) DestroyWindow();
    return FALSE;
  }
  if (!FromHandle(self)) return FALSE;
  const QRect cr = impl->client->geometry();
  // The size is packed with the width in the low word and the height in the high one: 300 by 200
  // becomes 0x00C8012C.
  vqui::DispatchToWindow(this, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(cr.width()), static_cast<WORD>(cr.height())));
  if (!FromHandle(self)) return FALSE;
  vqui::DispatchToWindow(this, WM_MOVE, 0, MAKEPOINTLPARAM(cr.x(), cr.y()));
  if (!FromHandle(self)) return FALSE;
  if (style & WS_MAXIMIZE) ShowWindow(SW_SHOWMAXIMIZED);
  else if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return FromHandle(self) != nullptr;
}

// Tears the window down in a fixed order: WM_DESTROY goes out while the children still exist,
// WM_NCDESTROY after they and the owned windows are gone, and only then are the handle, the
// widgets and the impl released. PostNcDestroy comes last because nothing may touch the object
// after it.
BOOL CWnd::DestroyWindow() {
  if (!m_hWnd || !m_pImpl) return FALSE;
  WindowImpl* impl = m_pImpl;
  // Stops re-entry: a WM_DESTROY handler that calls DestroyWindow again gets FALSE.
  if (impl->destroying) return FALSE;
  impl->destroying = true;
  HWND self = m_hWnd;

  if (vqui::g_capture == self) ReleaseCapture();
  // A modal window destroyed under its loop (its owner went) ends the loop as a cancel,
  // instead of leaving the program in a loop with no window.
  vqui::EndModalWindow(this, IDCANCEL);
  vqui::DispatchToWindow(this, WM_DESTROY, 0, 0);

  // Children, then the windows this one owns.
  std::vector<HWND> children;
  // Handles are collected first and destroyed afterwards, because destroying a window changes both
  // lists being walked. One that went along with an earlier window, or is listed twice, is no
  // longer found and is skipped.
  if (impl->client) {
    for (QObject* o : impl->client->children()) {
      if (!o->isWidgetType()) continue;
      if (CWnd* c = vqui::WindowFromWidget(static_cast<QWidget*>(o))) children.push_back(c->m_hWnd);
    }
  }
  {
    // The inner block frees the mutex before the loop that destroys; FromHandle locks it again,
    // and std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(vqui::g_handleMutex);
    for (auto& kv : vqui::Handles())
      if (kv.second != this && kv.second->m_pOwner == this) children.push_back(kv.first);
  }
  for (HWND c : children)
    if (CWnd* cw = FromHandle(c)) cw->DestroyWindow();

  if (vqui::g_focus == self) vqui::g_focus = nullptr;
  if (vqui::g_active == self) vqui::g_active = nullptr;
  for (auto& t : impl->timers) delete t.second.timer;
  impl->timers.clear();

  vqui::DispatchToWindow(this, WM_NCDESTROY, 0, 0);
  vqui::DetachWindowClass(self);

  // The window is gone: no message reaches it any more.
  vqui::DropHandle(self);
  m_hWnd = nullptr;
  if (impl->client) {
    // The widgets live on until Qt handles deleteLater, so their pointers to the impl, deleted
    // below, are cleared now.
    impl->client->impl = nullptr;
    impl->client->setProperty(vqui::kWindowProperty, QVariant());
  }
  if (impl->outer && impl->outer != impl->client.data()) {
    static_cast<vqui::OuterWidget*>(impl->outer.data())->impl = nullptr;
    impl->outer->setProperty(vqui::kWindowProperty, QVariant());
  }
  if (impl->outer) {
    impl->outer->hide();
    // Deferred because this call may be running inside an event of that very widget.
    impl->outer->deleteLater();
  }
  m_pImpl = nullptr;
  delete impl;
  if (CWinApp* app = AfxGetApp()) {
    if (app->m_pMainWnd == this) {
      app->m_pMainWnd = nullptr;
      PostQuitMessage(0);
    }
  }
  vqui::RefreshMainWindowHandle();
  PostNcDestroy();  // may delete this
  return TRUE;
}

// ---- messages ----------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (vqui::IsGuiThread()) return vqui::DispatchToWindow(this, message, wParam, lParam);
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
  // Works from a list of handles, since a handler may destroy this window's children; each is
  // looked up again before the message and before going deeper.
  std::vector<HWND> children;
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) children.push_back(c->m_hWnd);
  for (HWND h : children) {
    CWnd* c = FromHandle(h);
    if (!c) continue;
    c->SendMessage(message, wParam, lParam);
    if (bDeep && (c = FromHandle(h)) != nullptr) c->SendMessageToDescendants(message, wParam, lParam, TRUE);
  }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// Commands and notifications take their own routes. Other messages are matched against the message
// maps, from the object's class up through its bases, and the search goes on past an entry whose
// thunk returns false. FALSE sends WindowProc on to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT r = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    if (!OnNotify(wParam, lParam, &r)) return FALSE;
    if (pResult) *pResult = r;
    return TRUE;
  }
  for (const vqui::MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    for (const vqui::MsgEntry* e = map->entries; e && e->kind != vqui::MsgKind::End; ++e) {
      // A registered message is stored as a pointer to its number, read at match time. Zero means
      // none has been assigned, and must not match message 0.
      const bool match = (e->kind == vqui::MsgKind::Message && e->message == message) ||
                         (e->kind == vqui::MsgKind::Registered && e->registered && *e->registered != 0 &&
                          *e->registered == message);
      if (!match) continue;
      vqui::MsgCall call{message, wParam, lParam, 0, 0, nullptr, &r};
      if (e->thunk(this, call)) {
        if (pResult) *pResult = r;
        return TRUE;
      }
    }
  }
  return FALSE;
}

// The result is one buffer per thread, overwritten by the next call; handle, time and point are
// left zero.
const MSG* CWnd::GetCurrentMessage() {
  thread_local MSG msg;
  msg = MSG{nullptr, vqui::t_current.message, vqui::t_current.wParam, vqui::t_current.lParam, 0, POINT{0, 0}};
  return &msg;
}

// Replays the message as it arrived, so values a handler changed in its own parameters are not
// seen.
LRESULT CWnd::Default() {
  return DefWindowProc(vqui::t_current.message, vqui::t_current.wParam, vqui::t_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (vqui::RunWindowClass(this, message, wParam, lParam, &r)) return r;
  return vqui::BaseWindowProc(this, message, wParam, lParam);
}

LRESULT vqui::BaseWindowProc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowImpl* impl = w ? w->GetImpl() : nullptr;
  if (!impl) return 0;
  switch (message) {
    case WM_CLOSE: w->DestroyWindow(); return 0;
    case WM_PAINT: {
      CPaintDC dc(w);  // erases and validates
      return 0;
    }
    case WM_ERASEBKGND: {
      CDC* dc = reinterpret_cast<CDC*>(wParam);
      if (!dc) return 0;
      CRect rc;
      w->GetClientRect(&rc);
      dc->FillSolidRect(&rc, impl->background);
      return 1;
    }
    case WM_SETTEXT:
      impl->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
      if (impl->IsTopLevel() && impl->outer) impl->outer->setWindowTitle(vqgdi::ToQString(impl->text));
      return TRUE;
    case WM_GETTEXT: {
      const int max = static_cast<int>(wParam);
      char* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || max <= 0) return 0;
      // One byte is kept for the terminator: with room for 5, "Window" is cut to "Wind" and 4 is
      // returned.
      const int n = std::min(max - 1, static_cast<int>(impl->text.size()));
      std::memcpy(buffer, impl->text.data(), static_cast<size_t>(n));
      buffer[n] = '\0';
      return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(impl->text.size());
    case WM_SETFONT:
      impl->font = reinterpret_cast<CFont*>(wParam);
      if (lParam) w->Invalidate();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(impl->font);
    case WM_SETREDRAW: impl->redraw = wParam != 0; return 0;
    // WM_SIZE and WM_MOVE are produced here, so a handler that takes this message without calling
    // the default suppresses them. The rectangle is read beforehand because the WM_SIZE handler
    // may destroy the window and its impl.
    case WM_WINDOWPOSCHANGED: {
      const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!wp) return 0;
      const QRect cr = impl->client ? impl->client->geometry() : QRect();
      HWND self = w->m_hWnd;
      if (!(wp->flags & SWP_NOSIZE))
        vqui::DispatchToWindow(
            w, WM_SIZE, impl->zoomed ? SIZE_MAXIMIZED : (impl->iconic ? SIZE_MINIMIZED : SIZE_RESTORED),
            MAKELPARAM(static_cast<WORD>(cr.width()), static_cast<WORD>(cr.height())));
      if (!(wp->flags & SWP_NOMOVE) && CWnd::FromHandle(self))
        vqui::DispatchToWindow(w, WM_MOVE, 0, MAKEPOINTLPARAM(cr.x(), cr.y()));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEACTIVATE:
      // Child windows pass these to their parent.
      if ((impl->style & WS_CHILD) && w->GetParent()) {
        const LRESULT r = w->GetParent()->SendMessage(message, wParam, lParam);
        if (message == WM_MOUSEACTIVATE && r == 0) return MA_ACTIVATE;
        return r;
      }
      return message == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
    case WM_MOUSEWHEEL:
      if ((impl->style & WS_CHILD) && w->GetParent())
        return w->GetParent()->SendMessage(message, wParam, lParam);
      return 0;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // Offered to the control the message is about, when no handler of the parent took it.
      CWnd* ctrl = nullptr;
      // Each message names its control differently: by handle in the draw struct, by id in the
      // measure struct, and by handle in lParam for the colours.
      if (message == WM_DRAWITEM) {
        if (const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))
          ctrl = CWnd::FromHandle(di->hwndItem);
      } else if (message == WM_MEASUREITEM) {
        if (const auto* mi = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam))
          ctrl = w->GetDlgItem(static_cast<int>(mi->CtlID));
      } else {
        ctrl = CWnd::FromHandle(reinterpret_cast<HWND>(lParam));
      }
      LRESULT r = 0;
      if (ctrl && ctrl != w && ctrl->OnChildNotify(message, wParam, lParam, &r)) return r;
      return 0;
    }
    default: return 0;
  }
}

// The low word of wParam is the id and the high word the code, so 0x00010064 is id 100 with code
// 1; lParam is the sending control, or null for menus and shortcuts.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  HWND hCtrl = reinterpret_cast<HWND>(lParam);
  int nCode = HIWORD(wParam);
  if (!hCtrl) {
    if (nID == 0) return FALSE;
    // A command that no control sent runs only when its update handlers leave it enabled.
    CTestCmdUI state;
    state.m_nID = nID;
    OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
    // A disabled command counts as handled, so it goes no further.
    if (!state.m_bEnabled) return TRUE;
    nCode = CN_COMMAND;
  } else {
    CWnd* ctrl = FromHandle(hCtrl);
    // The control gets the first chance; the routing in OnCmdMsg runs only when it declines.
    if (ctrl && ctrl != this && ctrl->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    if (nID == 0) return FALSE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMHDR*>(lParam);
  if (!nm) return FALSE;
  CWnd* ctrl = FromHandle(nm->hwndFrom);
  if (ctrl && ctrl != this &&
      ctrl->OnChildNotify(WM_NOTIFY, static_cast<WPARAM>(nm->idFrom), lParam, pResult))
    return TRUE;
  AFX_NOTIFY notify{pResult, nm};
  return OnCmdMsg(static_cast<UINT>(nm->idFrom), VQ_CN_NOTIFY(nm->code), &notify, nullptr);
}

// Hands a message back to the control that caused it, through the reflect entries in its own maps.
// TRUE tells the parent to stop routing.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT local = 0;
  // OnCommand passes null here, but the thunks still need a place for the result.
  LRESULT* result = pResult ? pResult : &local;
  vqui::MsgKind kind;
  UINT code = 0;
  void* extra = nullptr;
  if (message == WM_COMMAND) {
    kind = vqui::MsgKind::ReflectCommand;
    code = HIWORD(wParam);
  } else if (message == WM_NOTIFY) {
    kind = vqui::MsgKind::ReflectNotify;
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm) return FALSE;
    code = nm->code;
    extra = nm;
  } else {
    // Other reflected messages: entries for WM_REFLECT_BASE + message.
    return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
  }
  for (const vqui::MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    for (const vqui::MsgEntry* e = map->entries; e && e->kind != vqui::MsgKind::End; ++e) {
      // Only the low 16 bits are compared, as WM_COMMAND codes are that wide; a notify code of -2
      // is then 0xFFFE on both sides.
      if (e->kind != kind || static_cast<WORD>(e->code) != static_cast<WORD>(code)) continue;
      vqui::MsgCall call{message, wParam, lParam, static_cast<UINT>(GetDlgCtrlID()), code, extra, result};
      if (e->thunk(this, call)) return TRUE;
    }
  }
  return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::OnUpdateCmdUI(CWnd*, BOOL) {}

// ---- default handlers ----------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// The handlers here ignore their arguments and call Default, so passing changed values to the base
// version has no effect on the default processing.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
// The built-in default destroys the window; an override that does not call it keeps the window
// open.
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcMButtonDown(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnFontChange() { Default(); }
// The default offers the message to the child control, whose reply is taken as the brush; without
// one the result is null.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, DRAWITEMSTRUCT*) { Default(); }
void CWnd::OnMeasureItem(int, MEASUREITEMSTRUCT*) { Default(); }
