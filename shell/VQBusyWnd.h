// The busy window: a small waiting window centred on the main window while a long device
// step (a focus scan, the hardware start-up, a lens move, a doublet's wavelength setting)
// holds the user-interface thread.
//
// The window is the modeless dialog of template 107 of the resource library, captioned
// with the application's name. It lives on the user-interface thread: ShowBusyWindow(TRUE)
// places it, shows it and paints it on the screen before it returns (without delivering
// any of the program's messages), so that it stays visible while the step that follows
// blocks the thread; it does not animate.
#pragma once

#include "platform/ui/wnd.h"
#include "resources/ids_ui.h"

// Creates the busy window (hidden); called once by the application's start-up. When the
// template is missing there is no window, and the calls below only switch the wait
// cursor and the focus.
void StartBusyWindow();

// TRUE: centres the window's client area on the main window's client area, shows and
// paints it, and begins the application's wait cursor. FALSE: hides it, gives the
// keyboard focus back to the main window and ends the wait cursor. Callers pair a TRUE
// with a FALSE around one device step.
void ShowBusyWindow(BOOL show);

// At exit: closes the window when it exists.
void CloseBusyWindow();

// The window's handle, null while it does not exist.
HWND GetBusyWindow();

// The window's dialog procedure: WM_CLOSE destroys the window; every other message gets
// the default handling.
INT_PTR BusyDialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
