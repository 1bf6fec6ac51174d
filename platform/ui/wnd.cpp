#include "platform/ui/wnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/uicore.h"
#include "platform/ui/uiqt.h"
#include "platform/ui/wnddc.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

namespace vqui {
namespace {

// ---- handles -----------------------------------------------------------------------------

std::mutex g_handleMutex;
std::unordered_map<HWND, CWnd*>& Handles() {
  static auto* m = new std::unordered_map<HWND, CWnd*>;  // outlives static destruction
  return *m;
}
uintptr_t g_nextHandle = 0x10000;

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

// ---- the message being handled (for Default) -----------------------------------------------

struct CurrentMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
thread_local CurrentMessage t_current;

// ---- focus and capture (GUI thread) ----------------------------------------------------

HWND g_focus = nullptr;
HWND g_capture = nullptr;
HWND g_active = nullptr;

void ChangeFocus(HWND next) {
  if (next == g_focus) return;
  HWND old = g_focus;
  g_focus = next;
  if (CWnd* o = CWnd::FromHandle(old)) o->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
  if (CWnd* n = CWnd::FromHandle(next)) n->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

// Follows Qt's keyboard focus into windows (also for widgets that other parts of the
// stand-in attach to windows).
class FocusFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::FocusIn && obj->isWidgetType()) {
      if (CWnd* w = WindowFromWidget(static_cast<QWidget*>(obj))) ChangeFocus(w->m_hWnd);
    }
    return false;
  }
};

void EnsureFocusFilter() {
  static bool installed = false;
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new FocusFilter);
}

QRect ScreenQRect() {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  return QRect(0, 0, cx > 0 ? cx : 1024, cy > 0 ? cy : 768);
}

RECT ToRECT(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The client area's top-left corner on the screen.
QPoint ClientOrigin(const WindowImpl* impl) {
  if (!impl || !impl->client) return QPoint(0, 0);
  if (impl->IsTopLevel()) return impl->windowRect.topLeft() + impl->client->pos();
  CWnd* parent = WindowFromWidget(impl->client->parentWidget());
  return ClientOrigin(parent ? parent->GetImpl() : nullptr) + impl->client->pos();
}

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  UINT f = 0;
  if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
  if (buttons & Qt::RightButton) f |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
  if (mods & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

UINT VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default: return 0;
  }
}

// The top-level container of a window without WS_CHILD: holds the menu bar and the client.
class OuterWidget : public QWidget {
 public:
  explicit OuterWidget(WindowImpl* i) : QWidget(nullptr, Qt::Window), impl(i) {}
  WindowImpl* impl;

 protected:
  void resizeEvent(QResizeEvent*) override {
    if (!impl) return;
    if (impl->windowRect.size() != size()) impl->windowRect.setSize(size());  // the user resized it
    LayoutOuter(impl);
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the window decides (WM_CLOSE's default destroys it)
    if (impl && impl->wnd) DispatchInput(impl->wnd, WM_CLOSE, 0, 0);
  }

 public:
  static void LayoutOuter(WindowImpl* impl) {
    QWidget* outer = impl->outer.data();
    if (!outer || !impl->client || outer == impl->client.data()) return;
    int top = 0;
    if (impl->menuBar) {
      top = impl->menuBar->sizeHint().height();
      impl->menuBar->setGeometry(0, 0, outer->width(), top);
    }
    impl->client->setGeometry(0, top, outer->width(), std::max(0, outer->height() - top));
  }
};

void SyncSizeFromQt(WindowImpl* impl);

}  // namespace

// ---- WindowImpl --------------------------------------------------------------------------

QImage& WindowImpl::Backing() {
  QSize size = client ? client->size() : QSize(1, 1);
  size = size.expandedTo(QSize(1, 1));
  if (backing.size() != size) {
    QImage next(size, QImage::Format_RGB32);
    next.fill(vqgdi::ToQColor(background));
    if (!backing.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, backing);
    }
    backing = std::move(next);
    invalid = QRegion(0, 0, size.width(), size.height());
    erasePending = true;
  }
  return backing;
}

void WindowImpl::PaintIfInvalid() {
  if (!wnd || inPaint || !redraw) return;
  Backing();
  if (invalid.isEmpty()) return;
  HWND h = handle;
  inPaint = true;
  validated = false;
  DispatchToWindow(wnd, WM_PAINT, 0, 0);
  if (!CWnd::FromHandle(h)) return;  // destroyed while painting
  inPaint = false;
  invalid = QRegion();
  erasePending = false;
}

// ---- ClientWidget ------------------------------------------------------------------------

ClientWidget::ClientWidget(WindowImpl* i, QWidget* parent) : QWidget(parent), impl(i) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
}

void ClientWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  if (!impl || !impl->wnd) {
    p.fillRect(e->rect(), Qt::white);
    return;
  }
  HWND h = impl->handle;
  impl->PaintIfInvalid();
  if (!CWnd::FromHandle(h) || !impl) {
    p.fillRect(e->rect(), Qt::white);
    return;
  }
  p.drawImage(e->rect(), impl->Backing(), e->rect());
}

void ClientWidget::resizeEvent(QResizeEvent*) {
  if (impl) SyncSizeFromQt(impl);
}

void ClientWidget::moveEvent(QMoveEvent*) {
  if (impl) SyncSizeFromQt(impl);
}

namespace {

UINT ButtonMessage(Qt::MouseButton b, int kind) {  // kind 0 down, 1 up, 2 double click
  static const UINT kLeft[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
  static const UINT kRight[] = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
  static const UINT kMiddle[] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDOWN};
  if (b == Qt::LeftButton) return kLeft[kind];
  if (b == Qt::RightButton) return kRight[kind];
  if (b == Qt::MiddleButton) return kMiddle[kind];
  return 0;
}

void MouseToWindow(ClientWidget* w, QMouseEvent* e, int kind) {
  if (!w->impl || !w->impl->wnd) return;
  CWnd* wnd = w->impl->wnd;
  const UINT msg = kind < 0 ? WM_MOUSEMOVE : ButtonMessage(e->button(), kind);
  if (!msg) return;
  const QPoint pos = e->position().toPoint();
  const LPARAM lp = MAKEPOINTLPARAM(pos.x(), pos.y());
  if (kind == 0 || kind == 2) {
    CWnd* top = wnd->GetTopLevelParent();
    const LRESULT ma =
        DispatchToWindow(wnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top ? top->m_hWnd : nullptr),
                         MAKELPARAM(1 /* HTCLIENT */, static_cast<WORD>(msg)));
    if (!w->impl) return;
    if (ma == MA_ACTIVATEANDEAT || ma == 4 /* MA_NOACTIVATEANDEAT */) return;
  }
  DispatchInput(w->impl->wnd, msg, MouseFlags(e->buttons(), e->modifiers()), lp);
}

}  // namespace

void ClientWidget::mousePressEvent(QMouseEvent* e) { MouseToWindow(this, e, 0); }
void ClientWidget::mouseReleaseEvent(QMouseEvent* e) { MouseToWindow(this, e, 1); }
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* e) { MouseToWindow(this, e, 2); }
void ClientWidget::mouseMoveEvent(QMouseEvent* e) { MouseToWindow(this, e, -1); }

void ClientWidget::wheelEvent(QWheelEvent* e) {
  if (!impl || !impl->wnd) return;
  const QPoint g = e->globalPosition().toPoint();
  const UINT flags = MouseFlags(e->buttons(), e->modifiers());
  const short delta = static_cast<short>(e->angleDelta().y());
  DispatchInput(impl->wnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(delta)),
                MAKEPOINTLPARAM(g.x(), g.y()));
}

void ClientWidget::keyPressEvent(QKeyEvent* e) {
  if (!impl || !impl->wnd) return;
  const UINT vk = VirtualKey(e->key());
  const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
  const LPARAM lp = 1 | (e->isAutoRepeat() ? (1 << 30) : 0) | (alt ? (1 << 29) : 0);
  HWND h = impl->handle;
  if (vk) DispatchInput(impl->wnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lp);
  if (!CWnd::FromHandle(h) || !impl) return;
  const std::string text = vqgdi::FromQString(e->text());
  if (!alt && !text.empty() && static_cast<unsigned char>(text[0]) >= 0x08)
    DispatchInput(impl->wnd, WM_CHAR, static_cast<unsigned char>(text[0]), lp);
}

void ClientWidget::keyReleaseEvent(QKeyEvent* e) {
  if (!impl || !impl->wnd) return;
  const UINT vk = VirtualKey(e->key());
  if (vk) DispatchInput(impl->wnd, WM_KEYUP, vk, static_cast<LPARAM>(1u | (3u << 30)));
}

void ClientWidget::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  if (!impl || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
  // Focus went to a widget that is no window: no window has the focus now.
  QWidget* next = QApplication::focusWidget();
  if (!next || !WindowFromWidget(next)) {
    if (g_focus == impl->handle) ChangeFocus(nullptr);
  }
}

void ClientWidget::contextMenuEvent(QContextMenuEvent* e) {
  if (!impl || !impl->wnd) return;
  LPARAM lp = MAKEPOINTLPARAM(-1, -1);
  if (e->reason() != QContextMenuEvent::Keyboard)
    lp = MAKEPOINTLPARAM(e->globalPos().x(), e->globalPos().y());
  DispatchInput(impl->wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(impl->handle), lp);
}

void ClientWidget::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (impl && impl->wnd) DispatchInput(impl->wnd, WM_CLOSE, 0, 0);
}

namespace {

// Geometry changes that Qt made (a user resizing a top-level window) reach the window as
// WM_WINDOWPOSCHANGED; our own SetWindowPos reports its changes itself.
void SyncSizeFromQt(WindowImpl* impl) {
  if (!impl->wnd || !impl->client || impl->destroying || impl->placing) return;
  const QRect now = impl->client->geometry();
  if (now == impl->lastClientRect) return;
  CRect wr;
  impl->wnd->GetWindowRect(&wr);
  if (!impl->IsTopLevel())
    if (CWnd* parent = impl->wnd->GetParent()) parent->ScreenToClient(&wr);
  WINDOWPOS wp{
      impl->handle, nullptr, wr.left, wr.top, wr.Width(), wr.Height(), SWP_NOZORDER | SWP_NOACTIVATE};
  if (now.size() == impl->lastClientRect.size()) wp.flags |= SWP_NOSIZE;
  if (now.topLeft() == impl->lastClientRect.topLeft()) wp.flags |= SWP_NOMOVE;
  impl->lastClientRect = now;
  if (!(wp.flags & SWP_NOSIZE)) {
    impl->invalid += QRect(QPoint(0, 0), now.size());
    impl->erasePending = true;
  }
  DispatchToWindow(impl->wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

}  // namespace

// ---- lookups -----------------------------------------------------------------------------

CWnd* WindowFromWidget(const QWidget* w) {
  if (!w) return nullptr;
  const QVariant v = w->property(kWindowProperty);
  if (!v.isValid()) return nullptr;
  return CWnd::FromHandle(reinterpret_cast<HWND>(v.value<qulonglong>()));
}

QWidget* ClientWidgetOf(const CWnd* w) { return w && w->GetImpl() ? w->GetImpl()->client.data() : nullptr; }

QWidget* OuterWidgetOf(const CWnd* w) { return w && w->GetImpl() ? w->GetImpl()->outer.data() : nullptr; }

QImage GrabClient(CWnd* w) {
  if (!w || !w->GetImpl()) return QImage();
  WindowImpl* impl = w->GetImpl();
  HWND h = w->m_hWnd;
  impl->PaintIfInvalid();
  if (!CWnd::FromHandle(h)) return QImage();
  return impl->Backing().copy();
}

QPaintDevice* BeginPaintDevice(CWnd* w, RECT* updateRect, BOOL* erase) {
  WindowImpl* impl = w ? w->GetImpl() : nullptr;
  if (!impl) {
    if (updateRect) SetRectEmpty(updateRect);
    if (erase) *erase = FALSE;
    return nullptr;
  }
  QImage& img = impl->Backing();
  if (updateRect) {
    const QRect b = impl->invalid.isEmpty() ? QRect(QPoint(0, 0), img.size()) : impl->invalid.boundingRect();
    *updateRect = ToRECT(b);
  }
  if (erase) *erase = impl->erasePending ? TRUE : FALSE;
  impl->validated = true;
  return &img;
}

BOOL EraseIfPending(CWnd* w, CDC* dc) {
  WindowImpl* impl = w ? w->GetImpl() : nullptr;
  if (!impl || !impl->erasePending) return FALSE;
  impl->erasePending = false;
  return DispatchToWindow(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
}

void EndPaintDevice(CWnd* w) {
  WindowImpl* impl = w ? w->GetImpl() : nullptr;
  if (!impl) return;
  impl->invalid = QRegion();
  impl->erasePending = false;
  if (!impl->inPaint && impl->client) impl->client->update();
}

QPaintDevice* ClientPaintDevice(CWnd* w) {
  WindowImpl* impl = w ? w->GetImpl() : nullptr;
  return impl ? &impl->Backing() : nullptr;
}

void FlushClientDevice(CWnd* w) {
  WindowImpl* impl = w ? w->GetImpl() : nullptr;
  if (impl && impl->client && impl->redraw) impl->client->update();
}

LRESULT DispatchToWindow(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!w || !w->m_hWnd) return 0;
  if (message == WM_TIMER) {
    if (WindowImpl* impl = w->GetImpl()) {
      auto it = impl->timers.find(static_cast<UINT_PTR>(wParam));
      if (it != impl->timers.end()) it->second.postedPending = false;
    }
  }
  const CurrentMessage saved = t_current;
  t_current = CurrentMessage{message, wParam, lParam};
  const LRESULT r = w->WindowProc(message, wParam, lParam);
  t_current = saved;
  RefreshMainWindowHandle();
  return r;
}

LRESULT DispatchInput(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!w || !w->m_hWnd) return 0;
  ArmIdle();
  MSG msg{w->m_hWnd, message, wParam, lParam, 0, POINT{0, 0}};
  if (CWinApp* app = AfxGetApp()) {
    if (app->PreTranslateMessage(&msg)) return 0;
  } else if (CWnd::WalkPreTranslateTree(nullptr, &msg)) {
    return 0;  // without an application object: the windows' own chain
  }
  CWnd* target = CWnd::FromHandle(msg.hwnd);
  return target ? DispatchToWindow(target, msg.message, msg.wParam, msg.lParam) : 0;
}

}  // namespace vqui

using vqui::WindowImpl;

// ---- CWnd --------------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd) DestroyWindow();
  delete m_pImpl;
  m_pImpl = nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  std::lock_guard<std::mutex> lock(vqui::g_handleMutex);
  auto it = vqui::Handles().find(hWnd);
  return it == vqui::Handles().end() ? nullptr : it->second;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
void CWnd::PostNcDestroy() {}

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

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int cx, int cy, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  vqui::EnsureApplication();
  vqui::EnsureFocusFilter();
  if (m_hWnd) return FALSE;
  CREATESTRUCT cs{
      lpParam,        nullptr,       nIDorHMenu, hWndParent, cy, cx, y, x, static_cast<LONG>(dwStyle),
      lpszWindowName, lpszClassName, dwExStyle};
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
  if (!child && parent) m_pOwner = parent;

  const int w = std::max(0, cs.cx), h = std::max(0, cs.cy);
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
  if (vqui::DispatchToWindow(this, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (FromHandle(self)) DestroyWindow();
    return FALSE;
  }
  if (!FromHandle(self)) return FALSE;
  const QRect cr = impl->client->geometry();
  vqui::DispatchToWindow(this, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(cr.width()), static_cast<WORD>(cr.height())));
  if (!FromHandle(self)) return FALSE;
  vqui::DispatchToWindow(this, WM_MOVE, 0, MAKEPOINTLPARAM(cr.x(), cr.y()));
  if (!FromHandle(self)) return FALSE;
  if (style & WS_MAXIMIZE) ShowWindow(SW_SHOWMAXIMIZED);
  else if (style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return FromHandle(self) != nullptr;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd || !m_pImpl) return FALSE;
  WindowImpl* impl = m_pImpl;
  if (impl->destroying) return FALSE;
  impl->destroying = true;
  HWND self = m_hWnd;

  if (vqui::g_capture == self) ReleaseCapture();
  vqui::DispatchToWindow(this, WM_DESTROY, 0, 0);

  // Children, then the windows this one owns.
  std::vector<HWND> children;
  if (impl->client) {
    for (QObject* o : impl->client->children()) {
      if (!o->isWidgetType()) continue;
      if (CWnd* c = vqui::WindowFromWidget(static_cast<QWidget*>(o))) children.push_back(c->m_hWnd);
    }
  }
  {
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

  // The window is gone: no message reaches it any more.
  vqui::DropHandle(self);
  m_hWnd = nullptr;
  if (impl->client) {
    impl->client->impl = nullptr;
    impl->client->setProperty(vqui::kWindowProperty, QVariant());
  }
  if (impl->outer && impl->outer != impl->client.data()) {
    static_cast<vqui::OuterWidget*>(impl->outer.data())->impl = nullptr;
    impl->outer->setProperty(vqui::kWindowProperty, QVariant());
  }
  if (impl->outer) {
    impl->outer->hide();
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

const MSG* CWnd::GetCurrentMessage() {
  thread_local MSG msg;
  msg = MSG{nullptr, vqui::t_current.message, vqui::t_current.wParam, vqui::t_current.lParam, 0, POINT{0, 0}};
  return &msg;
}

LRESULT CWnd::Default() {
  return DefWindowProc(vqui::t_current.message, vqui::t_current.wParam, vqui::t_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  WindowImpl* impl = m_pImpl;
  if (!impl) return 0;
  switch (message) {
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_PAINT: {
      CPaintDC dc(this);  // erases and validates
      return 0;
    }
    case WM_ERASEBKGND: {
      CDC* dc = reinterpret_cast<CDC*>(wParam);
      if (!dc) return 0;
      CRect rc;
      GetClientRect(&rc);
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
      const int n = std::min(max - 1, static_cast<int>(impl->text.size()));
      std::memcpy(buffer, impl->text.data(), static_cast<size_t>(n));
      buffer[n] = '\0';
      return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(impl->text.size());
    case WM_SETFONT:
      impl->font = reinterpret_cast<CFont*>(wParam);
      if (lParam) Invalidate();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(impl->font);
    case WM_SETREDRAW: impl->redraw = wParam != 0; return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!wp) return 0;
      const QRect cr = impl->client ? impl->client->geometry() : QRect();
      HWND self = m_hWnd;
      if (!(wp->flags & SWP_NOSIZE))
        vqui::DispatchToWindow(
            this, WM_SIZE, impl->zoomed ? SIZE_MAXIMIZED : (impl->iconic ? SIZE_MINIMIZED : SIZE_RESTORED),
            MAKELPARAM(static_cast<WORD>(cr.width()), static_cast<WORD>(cr.height())));
      if (!(wp->flags & SWP_NOMOVE) && FromHandle(self))
        vqui::DispatchToWindow(this, WM_MOVE, 0, MAKEPOINTLPARAM(cr.x(), cr.y()));
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEACTIVATE:
      // Child windows pass these to their parent.
      if ((impl->style & WS_CHILD) && GetParent()) {
        const LRESULT r = GetParent()->SendMessage(message, wParam, lParam);
        if (message == WM_MOUSEACTIVATE && r == 0) return MA_ACTIVATE;
        return r;
      }
      return message == WM_MOUSEACTIVATE ? MA_ACTIVATE : 0;
    case WM_MOUSEWHEEL:
      if ((impl->style & WS_CHILD) && GetParent()) return GetParent()->SendMessage(message, wParam, lParam);
      return 0;
    default: return 0;
  }
}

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
    if (!state.m_bEnabled) return TRUE;
    nCode = CN_COMMAND;
  } else {
    CWnd* ctrl = FromHandle(hCtrl);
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

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT local = 0;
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
      if (e->kind != kind || static_cast<WORD>(e->code) != static_cast<WORD>(code)) continue;
      vqui::MsgCall call{message, wParam, lParam, static_cast<UINT>(GetDlgCtrlID()), code, extra, result};
      if (e->thunk(this, call)) return TRUE;
    }
  }
  return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::OnUpdateCmdUI(CWnd*, BOOL) {}

// ---- state -------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->outer) return FALSE;
  const BOOL wasVisible = (impl->style & WS_VISIBLE) ? TRUE : FALSE;
  const bool show = nCmdShow != SW_HIDE;
  HWND self = m_hWnd;
  if (show != (wasVisible != 0)) {
    vqui::DispatchToWindow(this, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (!FromHandle(self)) return wasVisible;
  }
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
  if (nCmdShow == SW_SHOWMAXIMIZED && impl->IsTopLevel()) {
    impl->zoomed = true;
    impl->iconic = false;
    impl->style |= WS_MAXIMIZE;
    const QRect s = vqui::ScreenQRect();
    if (impl->windowRect != s) {
      impl->windowRect = s;
      impl->placing = true;
      impl->outer->setGeometry(s);
      vqui::OuterWidget::LayoutOuter(impl);
      impl->placing = false;
      flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    }
  } else if (nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL) {
    impl->zoomed = false;
    impl->iconic = false;
    impl->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
  } else if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED) {
    impl->iconic = true;
    impl->style |= WS_MINIMIZE;
  }
  if (show) {
    impl->style |= WS_VISIBLE;
    impl->outer->show();
    if (!wasVisible) {
      impl->invalid += QRect(QPoint(0, 0), impl->client->size());
      impl->erasePending = true;
      impl->client->update();
    }
    flags |= SWP_SHOWWINDOW;
  } else {
    impl->style &= ~WS_VISIBLE;
    impl->outer->hide();
    flags |= SWP_HIDEWINDOW;
  }
  if (show != (wasVisible != 0) || !(flags & SWP_NOSIZE)) {
    CRect wr;
    GetWindowRect(&wr);
    if (!impl->IsTopLevel() && GetParent()) GetParent()->ScreenToClient(&wr);
    WINDOWPOS wp{m_hWnd, nullptr, wr.left, wr.top, wr.Width(), wr.Height(), flags};
    impl->lastClientRect = impl->client->geometry();
    vqui::DispatchToWindow(this, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  }
  return wasVisible;
}

BOOL CWnd::IsWindowVisible() const { return m_pImpl && m_pImpl->outer && m_pImpl->outer->isVisible(); }

BOOL CWnd::EnableWindow(BOOL bEnable) {
  if (!m_pImpl || !m_pImpl->outer) return FALSE;
  const BOOL wasDisabled = (m_pImpl->style & WS_DISABLED) ? TRUE : FALSE;
  if (bEnable) m_pImpl->style &= ~WS_DISABLED;
  else m_pImpl->style |= WS_DISABLED;
  m_pImpl->outer->setEnabled(bEnable != 0);
  if ((wasDisabled != 0) == (bEnable != 0)) SendMessage(WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_pImpl && !(m_pImpl->style & WS_DISABLED); }
BOOL CWnd::IsIconic() const { return m_pImpl && m_pImpl->iconic; }
BOOL CWnd::IsZoomed() const { return m_pImpl && m_pImpl->zoomed; }

void CWnd::SetWindowText(LPCSTR text) {
  if (!m_hWnd) return;
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int CWnd::GetWindowText(LPSTR buffer, int maxCount) const {
  if (!m_hWnd) return 0;
  return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                                               reinterpret_cast<LPARAM>(buffer)));
}

int CWnd::GetWindowTextLength() const {
  if (!m_hWnd) return 0;
  return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH, 0, 0));
}

void CWnd::GetWindowText(std::string& text) const { text = GetWindowText(); }

std::string CWnd::GetWindowText() const {
  const int n = GetWindowTextLength();
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  const int got = GetWindowText(&buffer[0], n + 1);
  buffer.resize(static_cast<size_t>(std::max(0, got)));
  return buffer;
}

DWORD CWnd::GetStyle() const { return m_pImpl ? m_pImpl->style : 0; }
DWORD CWnd::GetExStyle() const { return m_pImpl ? m_pImpl->exStyle : 0; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  if (!m_pImpl) return FALSE;
  const DWORD before = m_pImpl->style;
  m_pImpl->style = (before & ~remove) | add;
  return before != m_pImpl->style;
}

int CWnd::GetDlgCtrlID() const { return m_pImpl ? m_pImpl->id : 0; }

int CWnd::SetDlgCtrlID(int nID) {
  if (!m_pImpl) return 0;
  const int old = m_pImpl->id;
  m_pImpl->id = nID;
  return old;
}

LONG_PTR CWnd::GetWindowLong(int index) const {
  if (!m_pImpl) return 0;
  switch (index) {
    case GWL_ID: return m_pImpl->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(m_pImpl->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(m_pImpl->exStyle);
    default: return 0;
  }
}

LONG_PTR CWnd::SetWindowLong(int index, LONG_PTR value) {
  if (!m_pImpl) return 0;
  const LONG_PTR old = GetWindowLong(index);
  switch (index) {
    case GWL_ID: m_pImpl->id = static_cast<int>(value); break;
    case GWL_STYLE: m_pImpl->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: m_pImpl->exStyle = static_cast<DWORD>(value); break;
    default: return 0;
  }
  return old;
}

CWnd* CWnd::GetDlgItem(int nID) const {
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
    if (c->GetDlgCtrlID() == nID) return c;
  return nullptr;
}

CWnd* CWnd::GetParent() const {
  if (!m_pImpl || !m_pImpl->client) return nullptr;
  if (m_pImpl->IsTopLevel()) return m_pOwner;
  return vqui::WindowFromWidget(m_pImpl->client->parentWidget());
}

CWnd* CWnd::SetParent(CWnd* pNewParent) {
  if (!m_pImpl || !m_pImpl->client) return nullptr;
  CWnd* old = GetParent();
  if (m_pImpl->IsTopLevel()) {
    m_pOwner = pNewParent;
    return old;
  }
  QWidget* to = vqui::ClientWidgetOf(pNewParent);
  if (!to) return nullptr;
  const bool visible = (m_pImpl->style & WS_VISIBLE) != 0;
  m_pImpl->client->setParent(to);
  m_pImpl->client->setVisible(visible);
  return old;
}

CWnd* CWnd::GetOwner() const { return m_pOwner ? m_pOwner : GetParent(); }
void CWnd::SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }

CWnd* CWnd::GetTopLevelParent() const {
  if (!m_hWnd) return nullptr;
  const CWnd* w = this;
  while (w->m_pImpl && !w->m_pImpl->IsTopLevel()) {
    CWnd* p = w->GetParent();
    if (!p) break;
    w = p;
  }
  return const_cast<CWnd*>(w);
}

CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  for (CWnd* p = GetParent(); p; p = p->GetParent())
    if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
  return nullptr;
}

BOOL CWnd::WalkPreTranslateTree(CWnd* pStop, MSG* pMsg) {
  for (CWnd* p = FromHandle(pMsg->hwnd); p; p = p->GetParent()) {
    if (p->PreTranslateMessage(pMsg)) return TRUE;
    if (p == pStop || !(p->GetStyle() & WS_CHILD)) break;
  }
  return FALSE;
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
  if (!m_pImpl || !m_pImpl->client) return nullptr;
  auto windowsOf = [](QWidget* parent) {
    std::vector<CWnd*> list;
    if (!parent) return list;
    for (QObject* o : parent->children())
      if (o->isWidgetType())
        if (CWnd* c = vqui::WindowFromWidget(static_cast<QWidget*>(o))) list.push_back(c);
    return list;
  };
  if (nCmd == GW_CHILD) {
    auto list = windowsOf(m_pImpl->client.data());
    return list.empty() ? nullptr : list.front();
  }
  if (nCmd == GW_OWNER) return m_pOwner;
  if (m_pImpl->IsTopLevel()) return nullptr;
  auto siblings = windowsOf(m_pImpl->client->parentWidget());
  auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it == siblings.end()) return nullptr;
  switch (nCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it + 1) == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
  if (!pWnd || !m_hWnd) return FALSE;
  for (const CWnd* c = pWnd; c && (c->GetStyle() & WS_CHILD); c = c->GetParent())
    if (c->GetParent() == this) return TRUE;
  return FALSE;
}

BOOL CWnd::SetRedraw(BOOL bRedraw) {
  SendMessage(WM_SETREDRAW, bRedraw ? TRUE : FALSE, 0);
  return TRUE;
}

// ---- geometry ----------------------------------------------------------------------------

void CWnd::GetClientRect(LPRECT rect) const {
  if (!rect) return;
  if (!m_pImpl || !m_pImpl->client) {
    SetRectEmpty(rect);
    return;
  }
  SetRect(rect, 0, 0, m_pImpl->client->width(), m_pImpl->client->height());
}

void CWnd::GetWindowRect(LPRECT rect) const {
  if (!rect) return;
  if (!m_pImpl || !m_pImpl->client) {
    SetRectEmpty(rect);
    return;
  }
  if (m_pImpl->IsTopLevel()) {
    *rect = vqui::ToRECT(m_pImpl->windowRect);
    return;
  }
  const QPoint o = vqui::ClientOrigin(m_pImpl);
  SetRect(rect, o.x(), o.y(), o.x() + m_pImpl->client->width(), o.y() + m_pImpl->client->height());
}

void CWnd::ClientToScreen(LPPOINT point) const {
  if (!point || !m_pImpl) return;
  const QPoint o = vqui::ClientOrigin(m_pImpl);
  point->x += o.x();
  point->y += o.y();
}

void CWnd::ClientToScreen(LPRECT rect) const {
  if (!rect || !m_pImpl) return;
  const QPoint o = vqui::ClientOrigin(m_pImpl);
  OffsetRect(rect, o.x(), o.y());
}

void CWnd::ScreenToClient(LPPOINT point) const {
  if (!point || !m_pImpl) return;
  const QPoint o = vqui::ClientOrigin(m_pImpl);
  point->x -= o.x();
  point->y -= o.y();
}

void CWnd::ScreenToClient(LPRECT rect) const {
  if (!rect || !m_pImpl) return;
  const QPoint o = vqui::ClientOrigin(m_pImpl);
  OffsetRect(rect, -o.x(), -o.y());
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL bRepaint) {
  SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT rect, BOOL bRepaint) {
  if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->outer) return FALSE;
  HWND self = m_hWnd;
  QWidget* outer = impl->outer.data();
  const QRect before = impl->IsTopLevel() ? impl->windowRect : outer->geometry();
  WINDOWPOS wp{m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags};
  if (nFlags & SWP_NOMOVE) {
    wp.x = before.x();
    wp.y = before.y();
  }
  if (nFlags & SWP_NOSIZE) {
    wp.cx = before.width();
    wp.cy = before.height();
  }
  vqui::DispatchToWindow(this, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!FromHandle(self)) return FALSE;
  const QRect after(wp.x, wp.y, std::max(0, wp.cx), std::max(0, wp.cy));
  if (after.size() == before.size()) wp.flags |= SWP_NOSIZE;
  if (after.topLeft() == before.topLeft()) wp.flags |= SWP_NOMOVE;
  if (after != before) {
    if (impl->IsTopLevel()) impl->windowRect = after;
    impl->placing = true;
    outer->setGeometry(after);
    vqui::OuterWidget::LayoutOuter(impl);
    impl->placing = false;
  }
  if (!(wp.flags & SWP_NOZORDER) && !impl->IsTopLevel()) {
    if (!pWndInsertAfter) impl->client->raise();
  }
  if (!(wp.flags & SWP_NOSIZE) && !(wp.flags & SWP_NOREDRAW)) {
    impl->invalid += QRect(QPoint(0, 0), impl->client->size());
    impl->erasePending = true;
    impl->client->update();
  }
  impl->lastClientRect = impl->client->geometry();
  if (wp.flags & SWP_SHOWWINDOW) {
    ShowWindow(SW_SHOWNA);
    if (!FromHandle(self)) return TRUE;
  } else if (wp.flags & SWP_HIDEWINDOW) {
    ShowWindow(SW_HIDE);
    if (!FromHandle(self)) return TRUE;
  }
  if ((wp.flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE) ||
      !(wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
    vqui::DispatchToWindow(this, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  if (!m_pImpl) return;
  CRect area;
  CWnd* center = pAlternateOwner ? pAlternateOwner : GetOwner();
  if (center && center->m_hWnd) {
    center->GetWindowRect(&area);
  } else {
    area = vqui::ToRECT(vqui::ScreenQRect());
  }
  CRect mine;
  GetWindowRect(&mine);
  int x = area.left + (area.Width() - mine.Width()) / 2;
  int y = area.top + (area.Height() - mine.Height()) / 2;
  if (!m_pImpl->IsTopLevel() && GetParent()) {
    CPoint p(x, y);
    GetParent()->ScreenToClient(&p);
    x = p.x;
    y = p.y;
  }
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- painting ----------------------------------------------------------------------------

void CWnd::Invalidate(BOOL bErase) { InvalidateRect(nullptr, bErase); }

void CWnd::InvalidateRect(LPCRECT rect, BOOL bErase) {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->client) return;
  const QRect all(QPoint(0, 0), impl->client->size().expandedTo(QSize(1, 1)));
  const QRect r =
      rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) & all : all;
  if (r.isEmpty()) return;
  impl->invalid += r;
  if (bErase) impl->erasePending = true;
  if (impl->redraw) impl->client->update(r);
}

void CWnd::ValidateRect(LPCRECT rect) {
  WindowImpl* impl = m_pImpl;
  if (!impl) return;
  if (!rect) impl->invalid = QRegion();
  else impl->invalid -= QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  if (impl->invalid.isEmpty()) impl->erasePending = false;
}

void CWnd::UpdateWindow() {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->client || !impl->client->isVisible()) return;
  if (impl->invalid.isEmpty() && impl->backing.size() == impl->client->size()) return;
  HWND self = m_hWnd;
  impl->PaintIfInvalid();  // WM_PAINT now, whatever the window system has exposed
  if (FromHandle(self) && m_pImpl && m_pImpl->client) m_pImpl->client->repaint();
}

BOOL CWnd::RedrawWindow(LPCRECT rect, UINT) {
  InvalidateRect(rect, TRUE);
  UpdateWindow();
  return TRUE;
}

BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL) const {
  if (!m_pImpl || m_pImpl->invalid.isEmpty()) {
    if (rect) SetRectEmpty(rect);
    return FALSE;
  }
  if (rect) *rect = vqui::ToRECT(m_pImpl->invalid.boundingRect());
  return TRUE;
}

CDC* CWnd::GetDC() {
  if (!m_hWnd) return nullptr;
  return new CClientDC(this);
}

int CWnd::ReleaseDC(CDC* pDC) {
  if (!pDC) return 0;
  delete pDC;
  return 1;
}

void CWnd::SetBackgroundColor(COLORREF color) {
  if (m_pImpl) m_pImpl->background = color;
}

COLORREF CWnd::GetBackgroundColor() const { return m_pImpl ? m_pImpl->background : 0xFFFFFF; }

// ---- focus, capture, activation ------------------------------------------------------------

CWnd* CWnd::SetFocus() {
  CWnd* old = FromHandle(vqui::g_focus);
  if (!m_pImpl || !m_pImpl->client) return old;
  m_pImpl->client->setFocus(Qt::OtherFocusReason);
  vqui::ChangeFocus(m_hWnd);  // also when the window system has no active window (offscreen)
  return old;
}

CWnd* CWnd::GetFocus() { return FromHandle(vqui::g_focus); }

CWnd* CWnd::SetCapture() {
  CWnd* old = FromHandle(vqui::g_capture);
  if (!m_hWnd) return old;
  if (vqui::g_capture == m_hWnd) return old;
  vqui::g_capture = m_hWnd;
  if (m_pImpl->client && m_pImpl->client->isVisible()) m_pImpl->client->grabMouse();
  if (old) old->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
  return old;
}

CWnd* CWnd::GetCapture() { return FromHandle(vqui::g_capture); }

CWnd* CWnd::GetActiveWindow() { return FromHandle(vqui::g_active); }

CWnd* CWnd::SetActiveWindow() {
  CWnd* old = FromHandle(vqui::g_active);
  CWnd* top = GetTopLevelParent();
  if (!top || !top->m_pImpl) return old;
  vqui::g_active = top->m_hWnd;
  if (top->m_pImpl->outer && top->m_pImpl->outer->isVisible()) {
    top->m_pImpl->outer->raise();
    top->m_pImpl->outer->activateWindow();
  }
  return old;
}

// ---- fonts and menus -----------------------------------------------------------------------

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  if (m_hWnd) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont), bRedraw ? TRUE : FALSE);
}

CFont* CWnd::GetFont() const {
  if (!m_hWnd) return nullptr;
  return reinterpret_cast<CFont*>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT, 0, 0));
}

CMenu* CWnd::GetMenu() const { return m_pImpl ? m_pImpl->menu : nullptr; }

BOOL CWnd::SetMenu(CMenu* pMenu) {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->IsTopLevel() || !impl->outer) return FALSE;
  impl->menu = pMenu;
  if (impl->menuBar) {
    impl->menuBar->clear();
  } else if (pMenu) {
    impl->menuBar = new QMenuBar(impl->outer.data());
    impl->menuBar->show();
  }
  if (pMenu) vqui::FillMenuBar(pMenu, impl->menuBar, this);
  if (!pMenu && impl->menuBar) {
    delete impl->menuBar;
    impl->menuBar = nullptr;
  }
  vqui::OuterWidget::LayoutOuter(impl);
  return TRUE;
}

void CWnd::DrawMenuBar() {
  if (m_pImpl && m_pImpl->menu && m_pImpl->menuBar) {
    m_pImpl->menuBar->clear();
    vqui::FillMenuBar(m_pImpl->menu, m_pImpl->menuBar, this);
    vqui::OuterWidget::LayoutOuter(m_pImpl);
  }
}

// ---- timers ------------------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*) {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->client) return 0;
  auto& t = impl->timers[nIDEvent];
  if (!t.timer) {
    t.timer = new QTimer(impl->client.data());
    HWND self = m_hWnd;
    QObject::connect(t.timer, &QTimer::timeout, [self, nIDEvent] {
      CWnd* w = FromHandle(self);
      if (!w || !w->m_pImpl) return;
      auto it = w->m_pImpl->timers.find(nIDEvent);
      if (it == w->m_pImpl->timers.end()) return;
      if (it->second.postedPending) return;  // one tick waiting already: ticks coalesce
      if (vqui::DeliveryHeld()) {
        it->second.postedPending = true;
        w->PostMessage(WM_TIMER, nIDEvent, 0);
        return;
      }
      vqui::DispatchInput(w, WM_TIMER, nIDEvent, 0);
    });
  }
  t.timer->start(static_cast<int>(std::max<UINT>(nElapse, 10)));
  return nIDEvent ? nIDEvent : 1;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  WindowImpl* impl = m_pImpl;
  if (!impl) return FALSE;
  auto it = impl->timers.find(nIDEvent);
  if (it == impl->timers.end()) return FALSE;
  delete it->second.timer;
  impl->timers.erase(it);
  return TRUE;
}

// ---- default handlers ----------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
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

QWidget* CWnd::GetClientWidget() const { return vqui::ClientWidgetOf(this); }

// ---- Win32 calls on handles ----------------------------------------------------------------

BOOL IsWindow(HWND hWnd) { return CWnd::FromHandle(hWnd) != nullptr; }
BOOL IsWindowVisible(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w && w->IsWindowVisible();
}
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->ShowWindow(nCmdShow) : FALSE;
}
BOOL UpdateWindow(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->UpdateWindow();
  return TRUE;
}
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL bErase) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->InvalidateRect(rect, bErase);
  return TRUE;
}
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->EnableWindow(bEnable) : FALSE;
}
BOOL DestroyWindow(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->DestroyWindow() : FALSE;
}
BOOL SetWindowText(HWND hWnd, LPCSTR text) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->SetWindowText(text);
  return TRUE;
}
int GetWindowText(HWND hWnd, LPSTR buffer, int maxCount) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->GetWindowText(buffer, maxCount) : 0;
}
BOOL GetClientRect(HWND hWnd, LPRECT rect) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->GetClientRect(rect);
  return TRUE;
}
BOOL GetWindowRect(HWND hWnd, LPRECT rect) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->GetWindowRect(rect);
  return TRUE;
}
BOOL ClientToScreen(HWND hWnd, LPPOINT point) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->ClientToScreen(point);
  return TRUE;
}
BOOL ScreenToClient(HWND hWnd, LPPOINT point) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->ScreenToClient(point);
  return TRUE;
}
BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL bRepaint) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w) return FALSE;
  w->MoveWindow(x, y, cx, cy, bRepaint);
  return TRUE;
}
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT flags) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->SetWindowPos(CWnd::FromHandle(hWndInsertAfter), x, y, cx, cy, flags) : FALSE;
}
HWND SetFocus(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  HWND old = vqui::g_focus;
  if (w) w->SetFocus();
  else if (!hWnd) vqui::ChangeFocus(nullptr);
  return old;
}
HWND GetFocus() { return vqui::g_focus; }
HWND SetCapture(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  HWND old = vqui::g_capture;
  if (w) w->SetCapture();
  return old;
}
BOOL ReleaseCapture() {
  HWND old = vqui::g_capture;
  if (!old) return TRUE;
  vqui::g_capture = nullptr;
  if (QWidget* g = QWidget::mouseGrabber()) g->releaseMouse();
  if (CWnd* o = CWnd::FromHandle(old)) o->SendMessage(WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}
HWND GetCapture() { return vqui::g_capture; }
HWND GetActiveWindow() { return vqui::g_active; }
HWND SetActiveWindow(HWND hWnd) {
  HWND old = vqui::g_active;
  if (CWnd* w = CWnd::FromHandle(hWnd)) w->SetActiveWindow();
  return old;
}
HWND GetParent(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  CWnd* p = w ? w->GetParent() : nullptr;
  return p ? p->m_hWnd : nullptr;
}
HWND GetDlgItem(HWND hDlg, int nID) {
  CWnd* w = CWnd::FromHandle(hDlg);
  CWnd* c = w ? w->GetDlgItem(nID) : nullptr;
  return c ? c->m_hWnd : nullptr;
}
int GetDlgCtrlID(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->GetDlgCtrlID() : 0;
}
LONG_PTR GetWindowLong(HWND hWnd, int index) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->GetWindowLong(index) : 0;
}
LONG_PTR SetWindowLong(HWND hWnd, int index, LONG_PTR value) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->SetWindowLong(index, value) : 0;
}
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->SetTimer(nIDEvent, nElapse, lpfnTimer) : 0;
}
BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->KillTimer(nIDEvent) : FALSE;
}
void MessageBeep(UINT) {
  if (qApp) QApplication::beep();
}
