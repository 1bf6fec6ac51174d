// Window classes: the behaviour a window has by its class name ("EDIT", "BUTTON", ...),
// whichever C++ object holds the window. A window made with a registered class name gets
// the class's procedure and state; CWnd::DefWindowProc runs that procedure before the
// framework's default handling, so a C++ subclass (ON_WM_CHAR in a numeric edit) sees each
// message first and Default() reaches the control's own behaviour. No Qt here.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ctlmsg.h"
#include "platform/ui/wnd.h"

namespace vqui {

// The procedure and state of one window of a class.
class WindowClass {
 public:
  virtual ~WindowClass() = default;
  // Answers true when it handled the message (the answer in *result); false lets the
  // framework's default handling run.
  virtual bool Proc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
};

struct WindowClassInfo {
  std::function<std::unique_ptr<WindowClass>()> make;
  // The framework's own object for a window of the class that a template or
  // UnsubclassWindow makes (it deletes itself with its window).
  std::function<CWnd*()> makeObject;
};

// Registers (or replaces) a class; names compare without regard to case.
void RegisterWindowClass(const char* name, WindowClassInfo info);
bool IsWindowClassRegistered(const char* name);
// The class state of a window, or null for a window without a registered class.
WindowClass* WindowClassOf(HWND hWnd);
template <class T>
T* WindowClassAs(HWND hWnd) {
  return dynamic_cast<T*>(WindowClassOf(hWnd));
}
// The name the window was created with ("" when none).
const char* WindowClassName(HWND hWnd);
// Whether the window's class name equals name (without regard to case).
bool IsWindowOfClass(HWND hWnd, const char* name);

// The window stand-in's hooks: creation (before PreSubclassWindow and WM_CREATE),
// destruction (after WM_NCDESTROY) and CWnd::DefWindowProc.
void AttachWindowClass(CWnd* w, LPCSTR className);
void DetachWindowClass(HWND hWnd);
bool RunWindowClass(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// The framework's default handling of a window's messages (what a class leaves to it).
LRESULT BaseWindowProc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam);

// A C++ object of the framework's own for a window of the class (see makeObject); a plain
// self-deleting window object for other names.
CWnd* NewPlaceholderObject(const char* className);
// Whether the object is such a placeholder (SubclassWindow replaces it).
bool IsPlaceholderObject(const CWnd* w);

// Sends a WM_COMMAND notification (the control's id and code, its handle) to its parent.
LRESULT NotifyParent(CWnd* control, UINT code);
// Sends a WM_NOTIFY whose header is filled from the control; answers the parent's answer.
LRESULT NotifyParent(CWnd* control, NMHDR* header, UINT code);
// The brush a control's parent answers to WM_CTLCOLOR* (null when the parent leaves the
// colours to the control); the DC carries the control's font and default colours first.
HBRUSH ControlColor(CWnd* control, UINT ctlColorMessage, CDC* dc);

}  // namespace vqui

// A class name for windows the program creates with these styles (the name only: such
// windows have no class behaviour).
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);
