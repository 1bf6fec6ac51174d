// Property sheets and wizards. A sheet shows one page at a time (tabs above the pages, OK,
// Cancel and Apply below; a wizard has Back, Next or Finish and Cancel instead). It runs
// modally through the modal hook (ModalKind::PropertySheet, the request carrying the sheet).
//
// - A page's window is made when the page is first shown (its OnInitDialog), then the page
//   hears OnSetActive on every showing; a page that answers FALSE is not shown and the
//   page before stays. Leaving a page asks its OnKillActive (default: UpdateData(TRUE));
//   FALSE keeps it.
// - OK asks the active page's OnKillActive, then OnApply of every page whose window exists,
//   in order, and closes with IDOK; a page that answers FALSE is shown and the sheet stays
//   open. Apply does the same and stays; it is enabled while a page is marked modified
//   (SetModified). Cancel asks the active page's OnQueryCancel, then OnReset of the made
//   pages, and closes with IDCANCEL.
// - In a wizard, Next and Back ask OnWizardNext / OnWizardBack (0: the neighbouring page,
//   -1: stay, a template id: that page), then leave the page as above; Finish asks
//   OnWizardFinish and closes with ID_WIZFINISH. SetWizardButtons (in OnSetActive) chooses
//   the buttons; SetFinishText shows a Finish button with that text and hides Back.
// - The sheet's buttons are its children with the usual ids (IDOK, IDCANCEL, ID_APPLY_NOW,
//   ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDHELP): GetDlgItem reaches them.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

constexpr UINT ID_APPLY_NOW = 0x3021;
constexpr UINT ID_WIZBACK = 0x3023;
constexpr UINT ID_WIZNEXT = 0x3024;
constexpr DWORD PSH_WIZARD = 0x00000020;
constexpr DWORD PSH_NOAPPLYNOW = 0x00000080;
constexpr DWORD PSH_HASHELP = 0x00000200;
constexpr DWORD PSWIZB_BACK = 0x00000001;
constexpr DWORD PSWIZB_NEXT = 0x00000002;
constexpr DWORD PSWIZB_FINISH = 0x00000004;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x00000008;
constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  CPropertyPage();
  // The tab shows the caption string, else the template's caption.
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  void Construct(UINT nIDTemplate, UINT nIDCaption = 0);

  // Default: TRUE, after UpdateData(FALSE) on every showing but the first.
  virtual BOOL OnSetActive();
  // Default: UpdateData(TRUE).
  virtual BOOL OnKillActive();
  // Default: OnOK(), TRUE.
  virtual BOOL OnApply();
  // Default: OnCancel().
  virtual void OnReset();
  virtual BOOL OnQueryCancel();
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  virtual BOOL OnWizardFinish();
  // A page's OK and Cancel do nothing: the sheet ends the run.
  void OnOK() override;
  void OnCancel() override;

  // Marks the page changed (the sheet's Apply button follows) or not.
  void SetModified(BOOL bChanged = TRUE);
  BOOL IsModified() const { return m_bModified; }
  // The sheet's Cancel is disabled and its OK reads "Close".
  void CancelToClose();
  CPropertySheet* GetSheet() const { return m_pSheet; }

  std::string m_strCaption;

 private:
  friend class CPropertySheet;
  CPropertySheet* m_pSheet = nullptr;
  BOOL m_bFirstSetActive = TRUE;
  BOOL m_bModified = FALSE;
};

struct PROPSHEETHEADER {
  DWORD dwFlags = 0;
  UINT nStartPage = 0;
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;
  void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int nPage) const;
  int GetPageIndex(const CPropertyPage* pPage) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  // Leaves the active page (its OnKillActive) and shows the page.
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  void SetTitle(LPCSTR lpszText, UINT nStyle = 0);

  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  BOOL IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
  void SetWizardButtons(DWORD dwFlags);
  void SetFinishText(LPCSTR lpszText);
  // Presses the button (PSBTN_): its command comes as if the user had clicked it.
  BOOL PressButton(int nButton);
  void EndDialog(int nEndID);

  // IDOK / IDCANCEL, or ID_WIZFINISH for a wizard's Finish; -1 when it cannot be shown.
  virtual INT_PTR DoModal();
  // Default: shows the first page (its OnInitDialog and OnSetActive). TRUE.
  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  PROPSHEETHEADER m_psh;

  void OnOK();
  void OnCancel();
  void OnApplyNow();
  void OnWizBack();
  void OnWizNext();
  void OnWizFinish();
  void OnHelpButton();
  void OnClose();
  void OnPaint();
  void OnLButtonDown(UINT nFlags, CPoint point);
  BOOL OnEraseBkgnd(CDC* pDC);
  LRESULT OnGetDefId(WPARAM, LPARAM);
  LRESULT OnCommandHelp(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  friend class CPropertyPage;
  bool Activate(int index, bool leave);
  // The page a wizard's Back or Next goes to: the neighbour for 0, the page of a template id.
  int WizardTarget(LRESULT answer, int neighbour) const;
  bool CreatePage(CPropertyPage* page);
  bool ApplyAll();
  void PageModified();
  void Layout();
  void Finish(int result);
  CRect TabRect(int index) const;
  std::string TabText(int index) const;

  std::vector<CPropertyPage*> m_pages;
  std::string m_strCaption;
  CWnd* m_pParentWnd = nullptr;
  int m_nActive = -1;
  DWORD m_wizardButtons = PSWIZB_NEXT;
  bool m_finishText = false;
  bool m_bModal = false;
  CFont m_font;
  CRect m_pageArea;
  int m_tabHeight = 0;
};
