// The start-up picture (bitmap 130 of the resource library), shown while the application
// starts and removed by the first of: its three-second timer, a key or mouse press (which
// it swallows), the end of start-up. At most one exists; once gone it is not shown again.
#pragma once

#include "platform/ui/gdi.h"
#include "platform/ui/wnd.h"

class VQSplashWnd : public CWnd {
 public:
  VQSplashWnd() = default;
  ~VQSplashWnd() override;

  // Creates and shows the splash window centred on the screen and paints it at once.
  // FALSE (and no splash) when the picture cannot be loaded or the window not made.
  static BOOL ShowSplashScreen();
  // The application's pre-translation calls this first: a key or mouse press while the
  // splash is up closes it, updates the main window and is swallowed (TRUE).
  static BOOL PreTranslateAppMessage(MSG* pMsg);
  // Ends the splash when it is still up (the end of start-up).
  static void HideSplashScreen();
  // The splash, null when there is none.
  static VQSplashWnd* c_pSplashWnd;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override;
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnTimer(UINT_PTR nIDEvent);
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  UINT_PTR m_nTimerId = 0;
  CBitmap m_bitmap;
};
