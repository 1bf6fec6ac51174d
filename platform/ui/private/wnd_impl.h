// What the wnd_*.cpp files share: the handle table, the message being handled, focus and
// capture, the top-level container widget and screen geometry. Framework sources only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <mutex>
#include <unordered_map>

#include "platform/ui/private/uiqt.h"

namespace vqui {

// ---- handles (the table is locked by g_handleMutex)
extern std::mutex g_handleMutex;
std::unordered_map<HWND, CWnd*>& Handles();
HWND NewHandle(CWnd* w);
void DropHandle(HWND h);

// The widget property that holds a window's handle.
extern const char* const kWindowProperty;

// ---- the message being handled (for Default)
struct CurrentMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};
extern thread_local CurrentMessage t_current;

// ---- focus, capture and the active window (GUI thread)
extern HWND g_focus;
extern HWND g_capture;
extern HWND g_active;
// Moves the focus, with WM_KILLFOCUS to the old window and WM_SETFOCUS to the new one.
void ChangeFocus(HWND next);
// Follows Qt's keyboard focus into windows.
void EnsureFocusFilter();

// ---- geometry
QRect ScreenQRect();
// True on a platform with a window manager (not the offscreen one of the tests): window
// states (maximised, minimised) are then the window manager's as well.
bool HasWindowManager();
RECT ToRECT(const QRect& r);
// The client area's top-left corner on the screen.
QPoint ClientOrigin(const WindowImpl* impl);

// The top-level container of a window without WS_CHILD: holds the menu bar and the client.
class OuterWidget : public QWidget {
 public:
  explicit OuterWidget(WindowImpl* i) : QWidget(nullptr, Qt::Window), impl(i) {}
  WindowImpl* impl;

  static void LayoutOuter(WindowImpl* impl);

 protected:
  void resizeEvent(QResizeEvent*) override;
  void closeEvent(QCloseEvent* e) override;
  // A window manager that minimises, maximises or restores the window.
  void changeEvent(QEvent* e) override;
};

// Geometry changes that Qt made (a user resizing a top-level window) reach the window as
// WM_WINDOWPOSCHANGED; our own SetWindowPos reports its changes itself.
void SyncSizeFromQt(WindowImpl* impl);

}  // namespace vqui
