/*
 * Binds device contexts to a window's paint device for their lifetime; the destructors let go of
 * the device first, then end or flush the painting if the handle still names a window.
 */
#include "platform/ui/wnddc.h"

#include "platform/ui/private/uiqt.h"

CPaintDC::CPaintDC(CWnd* pWnd)
    : m_ps{nullptr, FALSE, RECT{0, 0, 0, 0}}, m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
  BOOL erase = FALSE;
  QPaintDevice* device = vqui::BeginPaintDevice(pWnd, &m_ps.rcPaint, &erase);
  if (!device) return;
  AttachDevice(device);
  m_ps.hdc = m_hDC;
  // Clipping comes before the erase, so a background painted through this DC stays inside the
  // update rectangle.
  IntersectClipRect(&m_ps.rcPaint);
  m_ps.fErase = erase && !vqui::EraseIfPending(pWnd, this);
}

CPaintDC::~CPaintDC() {
  Detach();
  if (CWnd* w = CWnd::FromHandle(m_hWnd)) vqui::EndPaintDevice(w);
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr) {
  if (QPaintDevice* device = vqui::ClientPaintDevice(pWnd)) AttachDevice(device);
}

CClientDC::~CClientDC() {
  Detach();
  if (CWnd* w = CWnd::FromHandle(m_hWnd)) vqui::FlushClientDevice(w);
}

HDC GetDC(HWND hWnd) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (hWnd && !w) return nullptr;
  auto* dc = new CClientDC(w);
  return dc->m_hDC;
}

int ReleaseDC(HWND, HDC hDC) {
  CDC* dc = CDC::FromHandle(hDC);
  if (!dc) return 0;
  delete dc;
  return 1;
}
