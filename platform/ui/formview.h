// A view whose content is the controls of a dialog template, with data exchange
// (DoDataExchange): OnInitialUpdate writes the members into the controls. The controls take
// part in the view's keyboard navigation (Tab, arrows, mnemonics); the frame's accelerators
// come first. The view keeps the control that had the focus and gives it back when the view
// gets the focus again.
#pragma once

#include "platform/ui/dlgdata.h"
#include "platform/ui/gdi.h"
#include "platform/ui/view.h"

class CFormView : public CView {
  DECLARE_DYNAMIC(CFormView)
 public:
  explicit CFormView(UINT nIDTemplate);

  // The view's window, then the template's controls. FALSE without the template.
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;
  // UpdateData(FALSE), then the view's own (OnUpdate with hint 0).
  void OnInitialUpdate() override;
  // The controls draw themselves.
  void OnDraw(CDC* pDC) override;
  void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  UINT m_nIDTemplate;

  void OnSetFocus(CWnd* pOldWnd);
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

 protected:
  CFont m_font;
  HWND m_hWndFocus = nullptr;
};
