// Window messages seen from code below the window stand-in (the measurement core posts
// commands to the main window from worker threads). The window stand-in installs the
// real implementation; until then posts and sends go nowhere and answer failure / 0.
#pragma once

#include <functional>

#include "platform/win/win32.h"

constexpr UINT WM_COMMAND = 0x0111;

namespace vqwin {

struct MessageSink {
  std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> post;     // queued, never blocks
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> send;  // synchronous
  std::function<HWND()> mainWindow;                         // the application's main window, or null
};

// Installs the sink (an empty member keeps that part unhandled); answers the previous one.
MessageSink SetMessageSink(MessageSink sink);

}  // namespace vqwin

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The main window's handle (AfxGetMainWnd()->m_hWnd), or null when there is none.
HWND GetMainWindowHandle();
