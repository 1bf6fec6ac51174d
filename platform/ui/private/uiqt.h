// The Qt side of the windows stand-in, for the stand-in's own sources and for tests (the
// program code never includes this header): the widgets behind windows, their paint
// buffers, and text conversion at the Qt edge.
#pragma once

#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <map>
#include <string>

#include "platform/ui/private/gdi_qt.h"
#include "platform/ui/wnd.h"

class QMenuBar;
class QTimer;

namespace vqui {

// Text at the Qt edge: vqgdi::ToQString / vqgdi::FromQString (gdi_qt.h).

class ClientWidget;

// What a window holds on the Qt side. Owned by its CWnd while the window exists.
class WindowImpl {
 public:
  CWnd* wnd = nullptr;
  HWND handle = nullptr;
  QPointer<QWidget> outer;        // the top-level container, or the client itself
  QPointer<ClientWidget> client;  // the client area: painting, input, children
  QMenuBar* menuBar = nullptr;
  CMenu* menu = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;
  std::string text;
  CFont* font = nullptr;
  HICON icons[2] = {nullptr, nullptr};  // small, big
  COLORREF background = 0xFFFFFF;
  bool zoomed = false;
  bool iconic = false;
  bool redraw = true;
  bool destroying = false;
  bool placing = false;  // our own SetWindowPos: it reports its changes itself

  // The paint buffer of the client area: WM_PAINT draws here; the widget shows it.
  QImage backing;
  QRegion invalid;
  bool erasePending = false;
  bool inPaint = false;
  bool validated = false;  // set by BeginPaint, so a handler without one still validates
  QRect lastClientRect;    // as last reported with WM_SIZE / WM_MOVE
  // Top-level windows: the rectangle on the screen as the program placed it (and as the
  // user resized it). Window-system frames and moves do not change it, so coordinates
  // stay the same whatever the window system does.
  QRect windowRect;

  struct Timer {
    QTimer* timer = nullptr;
    bool postedPending = false;
  };
  std::map<UINT_PTR, Timer> timers;

  bool IsTopLevel() const { return (style & WS_CHILD) == 0; }
  // Makes the paint buffer match the client size (new area invalid); answers it.
  QImage& Backing();
  // Runs WM_PAINT (and WM_ERASEBKGND through BeginPaint) when part of the client is invalid.
  void PaintIfInvalid();
};

// The widget of a window's client area: turns Qt events into window messages and shows
// the paint buffer.
class ClientWidget : public QWidget {
 public:
  ClientWidget(WindowImpl* impl, QWidget* parent);
  WindowImpl* impl;  // null once the window is destroyed

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // Tab reaches the window as a key: the dialog manager moves the focus, not Qt.
  bool focusNextPrevChild(bool) override { return false; }
};

// Fills a window's menu bar from the menu (the window stand-in's SetMenu).
void FillMenuBar(CMenu* menu, QMenuBar* bar, CWnd* owner);

// The pixels of an icon (a null image for no icon).
QImage IconImage(HICON icon);

// The window of a widget (the client widget or the top-level container), or null.
CWnd* WindowFromWidget(const QWidget* w);
// The widget of a window's client area / its outermost widget.
QWidget* ClientWidgetOf(const CWnd* w);
QWidget* OuterWidgetOf(const CWnd* w);
// A copy of the window's paint buffer after painting what is invalid (tests and printing
// of window content). Null image for a window that is gone.
QImage GrabClient(CWnd* w);

// The paint device and update rectangle of the window's paint now (BeginPaint).
QPaintDevice* BeginPaintDevice(CWnd* w, RECT* updateRect, BOOL* erase);
// Sends WM_ERASEBKGND through dc when an erase is pending; answers whether it erased.
BOOL EraseIfPending(CWnd* w, CDC* dc);
// Validates what BeginPaintDevice handed out.
void EndPaintDevice(CWnd* w);
// The paint device for drawing on the client outside a paint (CClientDC); shown by
// FlushClientDevice.
QPaintDevice* ClientPaintDevice(CWnd* w);
void FlushClientDevice(CWnd* w);

// The modifier keys of the input being dispatched now (GetKeyState).
void NoteKeyboardModifiers(Qt::KeyboardModifiers modifiers);
// A key press seen (toggles the lock keys' states).
void NoteKeyPress(UINT virtualKey);
Qt::KeyboardModifiers CurrentKeyboardModifiers();
bool KeyToggled(UINT virtualKey);

// Idle processing runs again once the loop is idle (after input, posted messages, timers).
void ArmIdle();
// Records AfxGetMainWnd()'s handle for the message sink's other threads (GUI thread).
void RefreshMainWindowHandle();

// The window stand-in's message delivery with the current message recorded (Default()).
LRESULT DispatchToWindow(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam);
// Input from the widgets: the application's and the windows' PreTranslateMessage, then dispatch.
LRESULT DispatchInput(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam);
// How many keys accelerators have turned into commands so far (GUI thread).
int AcceleratorCount();
// A key press in a widget of the stand-in's own (an editor inside a window) offered first to
// the PreTranslateMessage chain as the window's WM_KEYDOWN / WM_SYSKEYDOWN, as the message
// loop does for every window: answers whether the chain took it (an accelerator).
bool PreTranslateKey(CWnd* w, QKeyEvent* e);

}  // namespace vqui
