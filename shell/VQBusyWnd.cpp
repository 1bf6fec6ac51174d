/*
 * Keeps one hidden modeless dialog for the whole run and shows or hides it around blocking steps.
 * Its handle is the shared state: StartBusyWindow sets it, the dialog procedure clears it on
 * closing, and the other functions do without the window when it is null.
 */
#include "shell/VQBusyWnd.h"

#include "platform/ui/app.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/uicore.h"
#include "platform/win/module.h"

namespace {

HWND g_busyWnd = nullptr;

}  // namespace

INT_PTR BusyDialogProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) {
    // Cleared before the destruction, so that no caller finds a handle to a dying window.
    if (hWnd == g_busyWnd) g_busyWnd = nullptr;
    DestroyWindow(hWnd);
    return TRUE;
  }
  return FALSE;
}

void StartBusyWindow() {
  // A repeated call keeps the existing window.
  if (g_busyWnd && IsWindow(g_busyWnd)) return;
  g_busyWnd = nullptr;
  HMODULE resources = GetModuleHandle("VQRes.dll");
  HWND h = CreateDialog(static_cast<HINSTANCE>(resources), MAKEINTRESOURCE(IDD_BUSY_WINDOW), nullptr,
                        &BusyDialogProc);
  if (!h) return;  // no template: no busy window
  SetWindowText(h, AfxGetAppName());
  g_busyWnd = h;
}

void ShowBusyWindow(BOOL show) {
  CWnd* main = AfxGetMainWnd();
  CWnd* busy = CWnd::FromHandle(g_busyWnd);
  CWinApp* app = AfxGetApp();
  if (show) {
    if (busy) {
      if (main && main->m_hWnd) {
        CRect mainClient;
        main->GetClientRect(&mainClient);
        CPoint centre(0, 0);
        main->ClientToScreen(&centre);
        // The main client area's origin is taken in screen coordinates, then half its size is
        // added. With a 1000 x 700 area at (0, 50) the centre is (500, 400), and a 200 x 100 busy
        // client puts the window at (400, 350).
        centre.x += mainClient.Width() / 2;
        centre.y += mainClient.Height() / 2;
        CRect busyClient;
        busy->GetClientRect(&busyClient);
        busy->SetWindowPos(nullptr, centre.x - busyClient.Width() / 2, centre.y - busyClient.Height() / 2, 0,
                           0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      busy->ShowWindow(SW_SHOWNA);
      // On the screen now: the step that follows holds the thread.
      vqui::FlushWindowToScreen(busy->m_hWnd);
    }
    // The framework counts these calls, so nested waits work only if each +1 meets its -1.
    if (app) app->DoWaitCursor(1);
  } else {
    if (busy) busy->ShowWindow(SW_HIDE);
    if (main && main->m_hWnd) main->SetFocus();
    if (app) app->DoWaitCursor(-1);
  }
}

void CloseBusyWindow() {
  // Sent rather than posted, so the window is destroyed before the resource library is released.
  if (CWnd* busy = CWnd::FromHandle(g_busyWnd)) busy->SendMessage(WM_CLOSE, 0, 0);
  g_busyWnd = nullptr;
}

HWND GetBusyWindow() { return IsWindow(g_busyWnd) ? g_busyWnd : nullptr; }
