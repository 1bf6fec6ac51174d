// Dialogs made from templates of the resource library, modal (DoModal) or modeless
// (Create). A modal dialog runs through the modal hook (modal.h): the request names the
// template id and carries the dialog object, so a script can drive its controls and read
// its members; its owner (the parent's top-level window, else the main window) is disabled
// while it runs.
//
// The sequence: the window and its controls from the template, WM_INITDIALOG
// (OnInitDialog, whose default runs UpdateData(FALSE); TRUE puts the focus on the first tab
// stop), then the loop until EndDialog. OnOK runs UpdateData(TRUE) and ends with IDOK when
// the values pass; OnCancel ends with IDCANCEL. WM_CLOSE (the close box) is a Cancel. The
// dialog manager moves the focus with Tab and the arrows, presses the default button with
// Enter (the focused push button, else DM_GETDEFID's: the template's BS_DEFPUSHBUTTON or
// IDOK) and Cancel with Esc; a hidden or disabled button is not pressed.
#pragma once

#include <string>

#include "platform/ui/dlgdata.h"
#include "platform/ui/dlgres.h"
#include "platform/ui/gdi.h"
#include "platform/ui/modal.h"
#include "platform/ui/wnd.h"

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // IDOK / IDCANCEL / the EndDialog result; -1 when the template is missing.
  virtual INT_PTR DoModal();
  // A modeless dialog (visible when the template has WS_VISIBLE); FALSE without the template.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // Ends the modal loop with the result (a modeless dialog is only hidden).
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

  // The dialog manager, keyboard navigation of this dialog first.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;  // MAKELONG(id, DC_HASDEFID)
  void MapDialogRect(LPRECT lpRect) const;

  UINT m_nIDHelp = 0;
  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

  LRESULT OnInitDialogMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetDefId(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetDefId(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  void OnClose();
  void OnShowWindow(BOOL bShow, UINT nStatus);
  BOOL OnEraseBkgnd(CDC* pDC);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

  DECLARE_MESSAGE_MAP()

 protected:
  // Makes the dialog's window from the template: a popup owned by pOwner, or a child of
  // pParent with WS_CHILD (property pages). FALSE when the template is missing.
  BOOL CreateFromTemplate(const VQDialogTemplate& t, CWnd* pParentOrOwner, DWORD removeStyle, DWORD addStyle,
                          DWORD addExStyle);
  // The template the dialog is made from (the resource of m_nIDTemplate).
  virtual const VQDialogTemplate* FindTemplate() const;
  UINT m_nDefID = IDOK;
  // What the modal hook is told the dialog is.
  vqui::ModalKind m_modalKind = vqui::ModalKind::Dialog;
  CFont m_font;
  BOOL m_bModal = FALSE;
  friend class CPropertySheet;
};
