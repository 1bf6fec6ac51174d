/*
 * Shows one self-deleting popup window with a bitmap and closes it on a timer, on input or on
 * request. The static pointer c_pSplashWnd ties the static functions to the window. Timer, input
 * and HideSplashScreen all end in DestroyWindow, after which PostNcDestroy clears the pointer and
 * deletes the object, so no member may be touched afterwards.
 */
#include "shell/VQSplashWnd.h"

#include "platform/ui/app.h"
#include "platform/ui/wndclass.h"
#include "platform/ui/wnddc.h"
#include "resources/ids_dialogs.h"

namespace {
constexpr UINT_PTR kSplashTimer = 1111;
constexpr UINT kSplashMs = 3000;
}  // namespace

VQSplashWnd* VQSplashWnd::c_pSplashWnd = nullptr;

BEGIN_MESSAGE_MAP(VQSplashWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_PAINT()
END_MESSAGE_MAP()

VQSplashWnd::~VQSplashWnd() {
  if (c_pSplashWnd == this) c_pSplashWnd = nullptr;
}

BOOL VQSplashWnd::ShowSplashScreen() {
  if (c_pSplashWnd) return c_pSplashWnd->m_hWnd != nullptr;
  c_pSplashWnd = new VQSplashWnd;
  VQSplashWnd* splash = c_pSplashWnd;
  const LPCSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
  // The zero size is replaced by the bitmap's in PreCreateWindow, so centring has to wait until
  // the window exists.
  if (!splash->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr)) {
    // A failed creation may have deleted the object already (PostNcDestroy).
    if (c_pSplashWnd == splash) {
      c_pSplashWnd = nullptr;
      delete splash;
    }
    return FALSE;
  }
  splash->CenterWindow();
  splash->ShowWindow(SW_SHOW);
  splash->UpdateWindow();
  return TRUE;
}

void VQSplashWnd::HideSplashScreen() {
  if (!c_pSplashWnd || !c_pSplashWnd->m_hWnd) return;
  // By the time this returns the object is deleted and c_pSplashWnd is null.
  c_pSplashWnd->DestroyWindow();
  if (CWnd* main = AfxGetMainWnd()) main->UpdateWindow();
}

BOOL VQSplashWnd::PreTranslateAppMessage(MSG* pMsg) {
  if (!c_pSplashWnd || !c_pSplashWnd->m_hWnd || !pMsg) return FALSE;
  switch (pMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    // TRUE stops the press here, so it does not also act on the window it was meant for.
    case WM_NCMBUTTONDOWN: HideSplashScreen(); return TRUE;
    default: return FALSE;
  }
}

BOOL VQSplashWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // Loaded before creation because the window's size comes from it; FALSE makes CreateEx fail.
  if (!m_bitmap.m_hObject && !m_bitmap.LoadBitmap(IDB_SPLASH)) return FALSE;
  BITMAP bm{};
  m_bitmap.GetBitmap(&bm);
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return FALSE;
  cs.cx = bm.bmWidth;
  cs.cy = bm.bmHeight;
  return CWnd::PreCreateWindow(cs);
}

void VQSplashWnd::PostNcDestroy() {
  if (c_pSplashWnd == this) c_pSplashWnd = nullptr;
  delete this;
}

int VQSplashWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // SetTimer answers 0 on failure; the splash then stays until a press or HideSplashScreen.
  m_nTimerId = SetTimer(kSplashTimer, kSplashMs);
  return 0;
}

void VQSplashWnd::OnDestroy() {
  if (m_nTimerId) KillTimer(m_nTimerId);
  m_nTimerId = 0;
  CWnd::OnDestroy();
}

void VQSplashWnd::OnTimer(UINT_PTR) { DestroyWindow(); }

void VQSplashWnd::OnPaint() {
  CPaintDC dc(this);
  BITMAP bm{};
  if (!m_bitmap.GetBitmap(&bm)) return;
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap* old = mem.SelectObject(&m_bitmap);
  dc.BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}
