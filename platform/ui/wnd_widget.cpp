// The widgets behind windows: the client widget and the top-level container, Qt input
// turned into window messages, focus following, paint buffers and message dispatch.
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>
#include <algorithm>
#include <string>

#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/grab.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/private/wnd_impl.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/uicore.h"
#include "platform/ui/wnd.h"

namespace vqui {

// ---- focus and capture (GUI thread) ----------------------------------------------------

HWND g_focus = nullptr;
// Focus, capture and activation are kept as handles, not object pointers: a user looks the handle
// up with CWnd::FromHandle, which gives null once the window is gone.
HWND g_capture = nullptr;
HWND g_active = nullptr;

// g_focus is switched before either message goes out, so a handler that asks for the focus already
// sees the new window. The new window is looked up only after WM_KILLFOCUS returns, because that
// handler may have destroyed it; then no WM_SETFOCUS is sent. Each message carries the other
// window's handle, and setting the same focus again sends nothing.
void ChangeFocus(HWND next) {
  if (next == g_focus) return;
  HWND old = g_focus;
  g_focus = next;
  if (CWnd* o = CWnd::FromHandle(old)) o->SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(next), 0);
  if (CWnd* n = CWnd::FromHandle(next)) n->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

namespace {

// Follows Qt's keyboard focus into windows (also for widgets that other parts of the
// stand-in attach to windows).
class FocusFilter : public QObject {
 public:
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (e->type() == QEvent::FocusIn && obj->isWidgetType()) {
      if (CWnd* w = WindowFromWidget(static_cast<QWidget*>(obj))) ChangeFocus(w->m_hWnd);
    }
    // False lets the event travel on to the widget; the filter only watches.
    return false;
  }
};

}  // namespace

// A call made before the application object exists leaves the flag unset, so a later call can
// still install the filter. Once installed, further calls do nothing, which keeps a focus change
// from being handled by several filters.
void EnsureFocusFilter() {
  static bool installed = false;
  if (installed || !qApp) return;
  installed = true;
  qApp->installEventFilter(new FocusFilter);
}

QRect ScreenQRect() {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // Width and height fall back separately, so a metric of zero or less never yields an empty
  // screen.
  return QRect(0, 0, cx > 0 ? cx : 1024, cy > 0 ? cy : 768);
}

bool HasWindowManager() {
  // The answer is worked out at the first call and kept, so that call must come after Qt has
  // chosen its platform plugin.
  static const bool wm = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                         QGuiApplication::platformName() != QLatin1String("minimal");
  return wm;
}

// The edges are computed from width and height because QRect::right() and bottom() name the last
// pixel inside, while a RECT ends one past it. QRect(10, 20, 30, 40) becomes {10, 20, 40, 60};
// right() would have given 39.
RECT ToRECT(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The client area's top-left corner on the screen.
QPoint ClientOrigin(const WindowImpl* impl) {
  if (!impl || !impl->client) return QPoint(0, 0);
  // For a top-level window the client's position is its offset inside the outer widget. With the
  // window at (100, 50) and a menu bar 20 high, the origin is (100, 70).
  if (impl->IsTopLevel()) return impl->windowRect.topLeft() + impl->client->pos();
  CWnd* parent = WindowFromWidget(impl->client->parentWidget());
  // A child adds its own offset to its parent's origin, and the recursion ends at a top-level
  // window or at a null impl, which counts as (0, 0). A child at (5, 6) in a client that starts at
  // (100, 70) gets (105, 76).
  return ClientOrigin(parent ? parent->GetImpl() : nullptr) + impl->client->pos();
}

namespace {

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  UINT f = 0;
  if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
  if (buttons & Qt::RightButton) f |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
  if (mods & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

// Returns 0 for a key without a mapping, and callers then send no key message. The letter, digit
// and function key ranges rely on both sides numbering them consecutively: Qt::Key_C is 2 past
// Key_A and gives 'A' + 2, which is 'C'.
UINT VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; windows get plain VK_TAB and tell the two apart by
    // the Shift state.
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

}  // namespace

// ---- keyboard state ------------------------------------------------------------------------

namespace {
// Holds the modifiers of the last event that was noted, not the live keyboard. GetKeyState answers
// from it, so input handlers must note the modifiers before they dispatch a message.
Qt::KeyboardModifiers g_modifiers;
// The lock states start as off and are counted from key presses; the keyboard's real state is not
// read.
bool g_capsLock = false, g_numLock = false, g_scrollLock = false;
}  // namespace

void NoteKeyboardModifiers(Qt::KeyboardModifiers modifiers) { g_modifiers = modifiers; }

Qt::KeyboardModifiers CurrentKeyboardModifiers() { return g_modifiers; }

bool KeyToggled(UINT virtualKey) {
  if (virtualKey == VK_CAPITAL) return g_capsLock;
  if (virtualKey == VK_NUMLOCK) return g_numLock;
  return virtualKey == VK_SCROLL && g_scrollLock;
}

// Called on the press and not on the release, so that one stroke of a lock key flips its state
// once. Other keys change nothing.
void NoteKeyPress(UINT virtualKey) {
  if (virtualKey == VK_CAPITAL) g_capsLock = !g_capsLock;
  if (virtualKey == VK_NUMLOCK) g_numLock = !g_numLock;
  if (virtualKey == VK_SCROLL) g_scrollLock = !g_scrollLock;
}

// ---- OuterWidget -------------------------------------------------------------------------

void OuterWidget::resizeEvent(QResizeEvent*) {
  if (!impl) return;
  // Only the size is taken over; the position in windowRect stays. The layout below runs even when
  // the size already matched.
  if (impl->windowRect.size() != size()) impl->windowRect.setSize(size());  // the user resized it
  LayoutOuter(impl);
}

void OuterWidget::closeEvent(QCloseEvent* e) {
  e->ignore();  // the window decides (WM_CLOSE's default destroys it)
  // A disabled window (the owner of a running modal dialog) takes no input, the window
  // manager's close included: closing it would pull the frame away under the dialog.
  if (impl && impl->wnd && impl->wnd->IsWindowEnabled()) DispatchInput(impl->wnd, WM_CLOSE, 0, 0);
}

void OuterWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (!impl) return;
  if (e->type() == QEvent::WindowStateChange) {
    impl->iconic = isMinimized();
    // The maximized state is left alone while the window is minimized, so a window minimized from
    // full size still counts as zoomed until it comes back.
    if (!impl->iconic) impl->zoomed = isMaximized();
  } else if (e->type() == QEvent::ActivationChange && isActiveWindow() && impl->client && impl->wnd &&
             impl->wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
    // An activated frame without a focused child takes the keyboard itself (and passes it
    // on to its active view), so that keys reach its accelerators.
    QWidget* focus = QApplication::focusWidget();
    // Focus that already sits in a widget of this window is kept; only missing focus, or focus in
    // another top-level widget, is replaced.
    if (!focus || focus->window() != this) impl->wnd->SetFocus();
  }
}

// Puts the menu bar across the top at its preferred height and gives the client the rest. An outer
// widget of 400 x 300 with a bar 22 high leaves the client 400 x 278 at (0, 22). An outer widget
// lower than the bar gives a client of height 0, not a negative one. A window whose client is its
// own outer widget has nothing to lay out.
void OuterWidget::LayoutOuter(WindowImpl* impl) {
  QWidget* outer = impl->outer.data();
  if (!outer || !impl->client || outer == impl->client.data()) return;
  int top = 0;
  if (impl->menuBar) {
    top = impl->menuBar->sizeHint().height();
    impl->menuBar->setGeometry(0, 0, outer->width(), top);
  }
  impl->client->setGeometry(0, top, outer->width(), std::max(0, outer->height() - top));
}

// ---- WindowImpl --------------------------------------------------------------------------

QImage& WindowImpl::Backing() {
  QSize size = client ? client->size() : QSize(1, 1);
  // An image of zero width or height would be null and could not be painted on, so the buffer has
  // at least one pixel.
  size = size.expandedTo(QSize(1, 1));
  if (backing.size() != size) {
    QImage next(size, QImage::Format_RGB32);
    // The background goes in first and the old picture over it at the top left, so after growing
    // only the newly uncovered strip shows plain background until the next paint.
    next.fill(vqgdi::ToQColor(background));
    if (!backing.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, backing);
    }
    backing = std::move(next);
    // A new size makes the whole client area invalid, so fetching the buffer can by itself cause
    // the next PaintIfInvalid to send WM_PAINT.
    invalid = QRegion(0, 0, size.width(), size.height());
    erasePending = true;
  }
  return backing;
}

// Sends WM_PAINT synchronously if something is invalid. It does nothing during a running paint,
// which stops recursion, and nothing while redraw is off, when the invalid region is kept for
// later.
void WindowImpl::PaintIfInvalid() {
  if (!wnd || inPaint || !redraw) return;
  // Must come before the test for an empty region, since a changed client size marks everything
  // invalid here.
  Backing();
  if (invalid.isEmpty()) return;
  // The handle is copied because the handler may destroy the window, and then no member may be
  // touched any more; the lookup after the dispatch decides.
  HWND h = handle;
  inPaint = true;
  validated = false;
  DispatchToWindow(wnd, WM_PAINT, 0, 0);
  if (!CWnd::FromHandle(h)) return;  // destroyed while painting
  inPaint = false;
  // The region is emptied even if the handler never began a paint, so an idle WM_PAINT handler is
  // not called again and again.
  invalid = QRegion();
  erasePending = false;
}

// ---- ClientWidget ------------------------------------------------------------------------

ClientWidget::ClientWidget(WindowImpl* i, QWidget* parent) : QWidget(parent), impl(i) {
  // Tells Qt not to clear the widget first; paintEvent covers the whole exposed rectangle itself,
  // so this promise has to hold on each of its paths.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Neither a click nor Tab moves Qt's focus here by itself; the focus moves when code sets it.
  setFocusPolicy(Qt::NoFocus);
  // Without tracking, Qt would report moves only while a button is down, and windows expect
  // WM_MOUSEMOVE at other times too.
  setMouseTracking(true);
}

void ClientWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  if (!impl || !impl->wnd) {
    p.fillRect(e->rect(), Qt::white);
    return;
  }
  HWND h = impl->handle;
  // WM_PAINT draws into the backing image, not on this widget. An expose with nothing invalid
  // therefore costs no message, only the copy below.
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
  // A middle double click is reported as another press, so the third entry repeats the first.
  static const UINT kMiddle[] = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDOWN};
  if (b == Qt::LeftButton) return kLeft[kind];
  if (b == Qt::RightButton) return kRight[kind];
  if (b == Qt::MiddleButton) return kMiddle[kind];
  // Other buttons have no message; the caller drops the event on 0.
  return 0;
}

// Takes the kinds of ButtonMessage, and a negative kind for a move. The position is in client
// coordinates.
void MouseToWindow(ClientWidget* w, QMouseEvent* e, int kind) {
  if (!w->impl || !w->impl->wnd) return;
  NoteKeyboardModifiers(e->modifiers());
  CWnd* wnd = w->impl->wnd;
  const UINT msg = kind < 0 ? WM_MOUSEMOVE : ButtonMessage(e->button(), kind);
  if (!msg) return;
  const QPoint pos = e->position().toPoint();
  const LPARAM lp = MAKEPOINTLPARAM(pos.x(), pos.y());
  if (kind == 0 || kind == 2) {
    CWnd* top = wnd->GetTopLevelParent();
    // A press first asks the window whether it wants to be activated. The question goes straight
    // to the window, without the pre-translation that DispatchInput gives the press itself.
    const LRESULT ma =
        DispatchToWindow(wnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top ? top->m_hWnd : nullptr),
                         MAKELPARAM(1 /* HTCLIENT */, static_cast<WORD>(msg)));
    // The handler may have destroyed the window, which clears impl; that is also why the window is
    // read from impl again below.
    if (!w->impl) return;
    if (ma == MA_ACTIVATEANDEAT || ma == 4 /* MA_NOACTIVATEANDEAT */) return;
  }
  // On a release Qt's buttons() no longer holds the released button, so WM_LBUTTONUP arrives
  // without MK_LBUTTON.
  DispatchInput(w->impl->wnd, msg, MouseFlags(e->buttons(), e->modifiers()), lp);
}

}  // namespace

void ClientWidget::mousePressEvent(QMouseEvent* e) { MouseToWindow(this, e, 0); }
void ClientWidget::mouseReleaseEvent(QMouseEvent* e) { MouseToWindow(this, e, 1); }
void ClientWidget::mouseDoubleClickEvent(QMouseEvent* e) { MouseToWindow(this, e, 2); }
void ClientWidget::mouseMoveEvent(QMouseEvent* e) { MouseToWindow(this, e, -1); }

void ClientWidget::wheelEvent(QWheelEvent* e) {
  if (!impl || !impl->wnd) return;
  // Unlike the other mouse messages, WM_MOUSEWHEEL carries screen coordinates.
  const QPoint g = e->globalPosition().toPoint();
  const UINT flags = MouseFlags(e->buttons(), e->modifiers());
  // Qt and Windows both count 120 per wheel notch, so the value needs no scaling. One notch
  // towards the user, -120, travels as the word 0xFF88 and becomes -120 again when read as a
  // short.
  const short delta = static_cast<short>(e->angleDelta().y());
  DispatchInput(impl->wnd, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(flags), static_cast<WORD>(delta)),
                MAKEPOINTLPARAM(g.x(), g.y()));
}

void ClientWidget::keyPressEvent(QKeyEvent* e) {
  if (!impl || !impl->wnd) return;
  const UINT vk = VirtualKey(e->key());
  const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
  // Repeat count 1, bit 30 for a key that was already down and bit 29 for Alt. A repeating key
  // with Alt held gives 0x60000001.
  const LPARAM lp = 1 | (e->isAutoRepeat() ? (1 << 30) : 0) | (alt ? (1 << 29) : 0);
  HWND h = impl->handle;
  NoteKeyboardModifiers(e->modifiers());
  if (vk) NoteKeyPress(vk);
  // Taken before the dispatch and compared afterwards: a changed count shows that this key ran a
  // command.
  const int accelerated = AcceleratorCount();
  if (vk) DispatchInput(impl->wnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lp);
  // A key that an accelerator turned into a command makes no character.
  if (!CWnd::FromHandle(h) || !impl || AcceleratorCount() != accelerated) return;
  // Codes below 0x08 make no WM_CHAR, while Backspace (0x08), Tab (0x09) and Enter (0x0D) do. A
  // key without a virtual key code can still make a character here.
  const std::string text = vqgdi::FromQString(e->text());
  if (!alt && !text.empty() && static_cast<unsigned char>(text[0]) >= 0x08)
    DispatchInput(impl->wnd, WM_CHAR, static_cast<unsigned char>(text[0]), lp);
}

// Offers a key to the pre-translation chain without dispatching it to the window. True means the
// chain consumed it; false also covers a missing window and a key without a virtual key code. Lock
// keys are not counted here.
bool PreTranslateKey(CWnd* w, QKeyEvent* e) {
  if (!w || !w->m_hWnd || !e) return false;
  const UINT vk = VirtualKey(e->key());
  if (!vk) return false;
  NoteKeyboardModifiers(e->modifiers());
  const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
  MSG msg{w->m_hWnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, 1 | (alt ? (1 << 29) : 0), 0, POINT{0, 0}};
  ArmIdle();
  if (CWinApp* app = AfxGetApp()) return app->PreTranslateMessage(&msg) != FALSE;
  return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE;
}

void ClientWidget::keyReleaseEvent(QKeyEvent* e) {
  if (!impl || !impl->wnd) return;
  NoteKeyboardModifiers(e->modifiers());
  const UINT vk = VirtualKey(e->key());
  // Bits 30 and 31 mark a key that was down and is now going up, so the value is 0xC0000001.
  if (vk) DispatchInput(impl->wnd, WM_KEYUP, vk, static_cast<LPARAM>(1u | (3u << 30)));
}

void ClientWidget::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  // When the whole window is deactivated or a pop-up opens, the focus window stays recorded.
  if (!impl || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
  // Focus went to a widget that is no window: no window has the focus now.
  QWidget* next = QApplication::focusWidget();
  // If the focus went to another window's widget, FocusFilter makes the change, so that
  // WM_KILLFOCUS can name the new window.
  if (!next || !WindowFromWidget(next)) {
    // The focus may have moved on already; a late event must not take it from another window.
    if (g_focus == impl->handle) ChangeFocus(nullptr);
  }
}

void ClientWidget::leaveEvent(QEvent*) {
  if (impl && impl->wnd) DispatchToWindow(impl->wnd, WM_MOUSELEAVE, 0, 0);
}

void ClientWidget::contextMenuEvent(QContextMenuEvent* e) {
  if (!impl || !impl->wnd) return;
  // (-1, -1) tells the handler that the menu was asked for from the keyboard and has no mouse
  // position.
  LPARAM lp = MAKEPOINTLPARAM(-1, -1);
  if (e->reason() != QContextMenuEvent::Keyboard)
    lp = MAKEPOINTLPARAM(e->globalPos().x(), e->globalPos().y());
  DispatchInput(impl->wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(impl->handle), lp);
}

void ClientWidget::closeEvent(QCloseEvent* e) {
  e->ignore();
  if (impl && impl->wnd && impl->wnd->IsWindowEnabled()) DispatchInput(impl->wnd, WM_CLOSE, 0, 0);
}

// Geometry changes that Qt made (a user resizing a top-level window) reach the window as
// WM_WINDOWPOSCHANGED; our own SetWindowPos reports its changes itself.
void SyncSizeFromQt(WindowImpl* impl) {
  if (!impl->wnd || !impl->client || impl->destroying || impl->placing) return;
  const QRect now = impl->client->geometry();
  // Both the move and the resize event end up here. When one change raises both, the second finds
  // the rectangle already recorded and sends nothing.
  if (now == impl->lastClientRect) return;
  CRect wr;
  impl->wnd->GetWindowRect(&wr);
  // A child's position is reported relative to its parent's client area, a top-level window's in
  // screen coordinates.
  if (!impl->IsTopLevel())
    if (CWnd* parent = impl->wnd->GetParent()) parent->ScreenToClient(&wr);
  WINDOWPOS wp{
      impl->handle, nullptr, wr.left, wr.top, wr.Width(), wr.Height(), SWP_NOZORDER | SWP_NOACTIVATE};
  // The flags name what did not change. Growing from 100 to 120 wide at the same place sets
  // SWP_NOMOVE alone; a plain move sets SWP_NOSIZE and keeps the painted pixels valid.
  if (now.size() == impl->lastClientRect.size()) wp.flags |= SWP_NOSIZE;
  if (now.topLeft() == impl->lastClientRect.topLeft()) wp.flags |= SWP_NOMOVE;
  // Recorded before the dispatch, so geometry events raised by the handler are compared with the
  // new rectangle.
  impl->lastClientRect = now;
  if (!(wp.flags & SWP_NOSIZE)) {
    impl->invalid += QRect(QPoint(0, 0), now.size());
    impl->erasePending = true;
  }
  DispatchToWindow(impl->wnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

// ---- lookups -----------------------------------------------------------------------------

CWnd* WindowFromWidget(const QWidget* w) {
  if (!w) return nullptr;
  // The widget carries its window's handle as a property. Going through the handle, not a stored
  // pointer, makes a widget whose window is gone yield null.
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
  // A deep copy, so later painting in the window does not change the caller's picture.
  return impl->Backing().copy();
}

ClientPixels GrabClientPixels(CWnd* w) {
  const QImage image = GrabClient(w);
  ClientPixels out;
  if (image.isNull()) return out;
  out.width = image.width();
  out.height = image.height();
  // Pixels are stored row by row from the top, pixel (x, y) at y * width + x; at width 10, (3, 2)
  // is entry 23. The cast widens before multiplying, so the product is not limited to int.
  out.pixels.reserve(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels.push_back(vqgdi::FromQColor(QColor(image.pixel(x, y))));
  return out;
}

bool SaveWindowPng(CWnd* w, const std::string& path) {
  QWidget* outer = OuterWidgetOf(w);
  if (!outer) return false;
  if (w->GetImpl()) w->GetImpl()->PaintIfInvalid();
  QPixmap shot = outer->grab();
  // Pop-ups open over the window (a dropped list, a menu) are part of what the screen shows.
  const QPoint origin = outer->mapToGlobal(QPoint(0, 0));
  QPainter painter(&shot);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top == outer || !top->isVisible() || top->windowType() != Qt::Popup) continue;
    // Pop-ups are placed relative to the window's corner: with the window at (100, 100), one at
    // (120, 150) is drawn at (20, 50).
    const QPoint at = top->mapToGlobal(QPoint(0, 0)) - origin;
    if (!QRect(at, top->size()).intersects(shot.rect())) continue;
    painter.drawPixmap(at, top->grab());
  }
  // The painter has to let go of the pixmap before it is saved.
  painter.end();
  return shot.save(QString::fromStdString(path), "PNG");
}

// Hands out the backing image for a paint. With nothing invalid the update rectangle is the whole
// client area, so a paint begun without cause still draws everything. The erase flag is only
// reported here; EraseIfPending or EndPaintDevice clears it.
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
  // Cleared before the message, so a nested call from the handler does not erase a second time.
  impl->erasePending = false;
  return DispatchToWindow(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
}

void EndPaintDevice(CWnd* w) {
  WindowImpl* impl = w ? w->GetImpl() : nullptr;
  if (!impl) return;
  impl->invalid = QRegion();
  impl->erasePending = false;
  // Inside PaintIfInvalid no update is requested, since paintEvent copies the image right after
  // it; asking here would schedule a repaint from within each paint.
  if (!impl->inPaint && impl->client) impl->client->update();
}

// For drawing without a paint cycle: the invalid region is not cleared. The drawing reaches the
// screen with the next repaint, which FlushClientDevice requests.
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
      // Cleared before the handler runs. A timer killed since the message was posted is no longer
      // in the table and is skipped.
      if (it != impl->timers.end()) it->second.postedPending = false;
    }
  }
  // Handlers may send further messages, so the current message is put back afterwards and the
  // outer handler finds its own again.
  const CurrentMessage saved = t_current;
  t_current = CurrentMessage{message, wParam, lParam};
  const LRESULT r = w->WindowProc(message, wParam, lParam);
  t_current = saved;
  // From here on w must not be used: its handler may have deleted it.
  RefreshMainWindowHandle();
  return r;
}

// Input passes the pre-translation chain first, where accelerators and parent windows may consume
// it; the result is then 0. Messages that must reach the window in any case go through
// DispatchToWindow.
LRESULT DispatchInput(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!w || !w->m_hWnd) return 0;
  ArmIdle();
  MSG msg{w->m_hWnd, message, wParam, lParam, 0, POINT{0, 0}};
  if (CWinApp* app = AfxGetApp()) {
    if (app->PreTranslateMessage(&msg)) return 0;
  } else if (CWnd::WalkPreTranslateTree(nullptr, &msg)) {
    return 0;  // without an application object: the windows' own chain
  }
  // The chain works on msg itself and may destroy the window, so the target is looked up from the
  // message and not taken from w.
  CWnd* target = CWnd::FromHandle(msg.hwnd);
  return target ? DispatchToWindow(target, msg.message, msg.wParam, msg.lParam) : 0;
}

}  // namespace vqui
