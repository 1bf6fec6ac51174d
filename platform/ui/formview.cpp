/*
 * Fills a CView with the controls of a dialog template and lets it take keys and focus as a dialog
 * does. Create builds the window, then the font, then the controls. Later OnActivateView remembers
 * the focused control and OnSetFocus returns to it.
 */
#include "platform/ui/formview.h"

#include "platform/ui/dlgtemplate.h"
#include "platform/ui/frame.h"
#include "platform/ui/private/dlg_impl.h"

IMPLEMENT_DYNAMIC(CFormView, CView)

BEGIN_MESSAGE_MAP(CFormView, CView)
ON_WM_SETFOCUS()
ON_WM_MOUSEACTIVATE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFormView::CFormView(UINT nIDTemplate) : m_nIDTemplate(nIDTemplate) {}

BOOL CFormView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
  const VQDialogTemplate* t = vqui::FindDialogTemplate(nullptr, m_nIDTemplate);
  if (!t) {
    PostNcDestroy();  // a view that fails to create deletes itself
    return FALSE;
  }
  vqui::MakeTemplateFont(*t, m_font);
  if (!CView::Create(lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext))
    return FALSE;
  // Creating the controls can run handlers that destroy the view, so the cleanup below checks this
  // saved handle instead of a member.
  HWND self = m_hWnd;
  SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
  SetFont(&m_font, FALSE);
  if (!vqui::CreateTemplateControls(this, *t, &m_font)) {
    if (FromHandle(self)) DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

void CFormView::OnInitialUpdate() {
  UpdateData(FALSE);
  CView::OnInitialUpdate();
}

void CFormView::OnDraw(CDC*) {}

BOOL CFormView::OnEraseBkgnd(CDC* pDC) { return vqui::EraseDialogBackground(this, pDC); }

// Only a control inside the view is remembered. A handle is kept, not a pointer, so OnSetFocus can
// look up whether the control still exists.
void CFormView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  if (!bActivate) {
    CWnd* focus = GetFocus();
    if (focus && IsChild(focus)) m_hWndFocus = focus->m_hWnd;
  }
  CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// Falls back to a tab item when the remembered control is gone, hidden, disabled or no longer
// inside this view.
void CFormView::OnSetFocus(CWnd*) {
  CWnd* target = FromHandle(m_hWndFocus);
  if (!target || !IsChild(target) || !target->IsWindowVisible() || !target->IsWindowEnabled())
    target = vqui::NextTabItem(this, nullptr, false);
  if (target) vqui::GotoDialogControl(target);
}

int CFormView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // A click on one of the controls gives the focus to that control, not to the view.
  const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // These two answers refuse activation, so the frame's active view stays as it is.
  if (result == MA_NOACTIVATE || result == 4 /* MA_NOACTIVATEANDEAT */) return result;
  if (CFrameWnd* frame = GetParentFrame())
    if (frame->GetActiveView() != this) frame->SetActiveView(this);
  return result;
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
  // Anything but a key message is left alone, so mouse messages skip both the accelerators and the
  // dialog keys.
  if (!pMsg || !m_hWnd || pMsg->message < WM_KEYDOWN || pMsg->message > WM_SYSCHAR) return FALSE;
  // The frame's accelerators come before the keys of the dialog manager.
  if (CFrameWnd* frame = GetParentFrame())
    if (frame->PreTranslateMessage(pMsg)) return TRUE;
  return IsDialogMessage(pMsg);
}
