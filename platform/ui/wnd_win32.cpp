// The window calls on handles.
#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <vector>

#include "platform/ui/private/gdi_qt.h"
#include "platform/ui/private/wnd_impl.h"
#include "platform/ui/wnd.h"

// ---- Win32 calls on handles ----------------------------------------------------------------

BOOL IsWindow(HWND hWnd) { return CWnd::FromHandle(hWnd) != nullptr; }
// As in the other calls on handles below, a handle that names no window gives the failure value
// and nothing is touched.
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
// Without a window the result is 0 and the buffer is not written, so a caller must not read it on
// the strength of the call alone.
int GetWindowText(HWND hWnd, LPSTR buffer, int maxCount) {
  CWnd* w = CWnd::FromHandle(hWnd);
  return w ? w->GetWindowText(buffer, maxCount) : 0;
}
// On FALSE the rectangle keeps its former contents.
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
// Converts the point in place; on FALSE it is still in screen coordinates.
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
// A null handle takes the focus away from all windows, while a handle whose window is gone changes
// nothing. The former focus is read first, because setting the new one overwrites it.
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
// Succeeds also when nothing is captured. The record is cleared before WM_CAPTURECHANGED is sent,
// so the handler sees no capture and a nested call returns at once.
BOOL ReleaseCapture() {
  HWND old = vqui::g_capture;
  if (!old) return TRUE;
  vqui::g_capture = nullptr;
  // Qt's own grab has to end too, or mouse events would keep going to the grabbing widget.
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
// Null means either that the window has no parent or that the handle names no window.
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
// A result of 0 can be a missing window as well as an ID of 0.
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
  // Qt can beep only once the application object exists.
  if (qApp) QApplication::beep();
}

// Answers from the modifiers and lock states noted with input events, so a handler sees the keys
// as they were for its event. Keys other than those listed read as 0, even while held.
SHORT GetKeyState(int virtualKey) {
  const Qt::KeyboardModifiers m = vqui::CurrentKeyboardModifiers();
  // 0x8000 sets the sign bit, so a held key reads as a negative SHORT.
  auto down = [](bool on) { return static_cast<SHORT>(on ? 0x8000 : 0); };
  switch (virtualKey) {
    case VK_SHIFT: return down(m & Qt::ShiftModifier);
    case VK_CONTROL: return down(m & Qt::ControlModifier);
    case VK_MENU: return down(m & Qt::AltModifier);
    case VK_CAPITAL:
    case VK_NUMLOCK:
    // Lock keys report only the toggle in the low bit, not whether the key is held.
    case VK_SCROLL: return vqui::KeyToggled(static_cast<UINT>(virtualKey)) ? 1 : 0;
    default: return 0;
  }
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  const QPoint p = QCursor::pos();
  point->x = p.x();
  point->y = p.y();
  return TRUE;
}

BOOL SetSysColors(int count, const int* elements, const COLORREF* colors) {
  // A count of 0 is valid with null arrays and goes on to notify and repaint.
  if (count < 0 || (count > 0 && (!elements || !colors))) return FALSE;
  BOOL ok = TRUE;
  // Stops at the first colour that cannot be set, and earlier ones stay changed. If the second of
  // three fails, the first is set, the third is not tried, and the windows are still told before
  // FALSE is returned.
  for (int i = 0; i < count && ok; ++i) ok = vqgdi::ChangeSysColor(elements[i], colors[i]) ? TRUE : FALSE;
  std::vector<HWND> tops, all;
  {
    // Only handles are collected under the lock. The messages go out after it is released, because
    // a handler may create or destroy windows and a std::mutex cannot be locked twice by one
    // thread.
    std::lock_guard<std::mutex> lock(vqui::g_handleMutex);
    for (const auto& entry : vqui::Handles()) {
      all.push_back(entry.first);
      // An entry can lack an object or an implementation; it stays in the full list, where the
      // later lookup sorts it out.
      if (entry.second && entry.second->GetImpl() && entry.second->GetImpl()->IsTopLevel())
        tops.push_back(entry.first);
    }
  }
  // A window may go while another handles the message: each is looked up again.
  for (HWND h : tops) {
    if (CWnd* w = CWnd::FromHandle(h)) w->SendMessage(WM_SYSCOLORCHANGE);
    if (CWnd* w = CWnd::FromHandle(h)) w->SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE);
  }
  // Everything on the screen is painted again in the new colours.
  for (HWND h : all)
    if (CWnd* w = CWnd::FromHandle(h)) w->Invalidate(TRUE);
  return ok;
}
