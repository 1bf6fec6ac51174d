// Device contexts bound to a window: the paint DC of WM_PAINT and the client-area DC.
// Both draw into the window's paint buffer, which the window shows; a paint DC erases
// (WM_ERASEBKGND) when an erase is pending and validates the window when it ends.
#pragma once

#include "platform/ui/gdi.h"
#include "platform/ui/wnd.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;  // TRUE when WM_ERASEBKGND did not erase: the painter must
  RECT rcPaint;
};

class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 protected:
  HWND m_hWnd;
};

class CClientDC : public CDC {
 public:
  // A null window gives a DC for the screen (measuring, device caps).
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};

class CWindowDC : public CClientDC {
 public:
  explicit CWindowDC(CWnd* pWnd) : CClientDC(pWnd) {}
};

// Win32 forms: a client DC of the window (null: the screen), freed with ReleaseDC.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC hDC);
