/*
 * Runs a set of dialog pages as one modal window, either with tabs and OK, Cancel and Apply
 * buttons or as a wizard with Back, Next and Finish. DoModal measures the templates, creates the
 * sheet and its buttons, and lets OnInitDialog show the start page. Page switches meet in
 * Activate, which creates a page's window when it is first needed and lets the old and the new
 * page refuse. Page handlers run program code that may close the sheet, so its window handle is
 * kept and looked up again after such calls. Closing goes through Finish, whose result DoModal
 * returns.
 */
#include "platform/ui/propsheet.h"

#include <QWidget>
#include <algorithm>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/private/ctl_impl.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/wnddc.h"

// ---- CPropertyPage -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() = default;

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) { Construct(nIDTemplate, nIDCaption); }

// The template id doubles as the help id. With a caption id of 0 the caption stays as it was, and
// TabText falls back on the template's caption when it is empty.
void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
  m_nIDTemplate = nIDTemplate;
  m_nIDHelp = nIDTemplate;
  if (nIDCaption) m_strCaption = vqui::LoadResourceString(nIDCaption);
}

// CreatePage sets the flag before it sends WM_INITDIALOG, so the first activation skips the
// transfer; later ones copy the members into the controls again. An override that returns FALSE
// keeps the page from being shown.
BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else UpdateData(FALSE);
  return TRUE;
}

// Copies the controls into the members. When validation fails the answer is FALSE, and the sheet
// then keeps this page active and stops an OK or Apply.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
// The answer steers the sheet: 0 goes to the neighbouring page, -1 stays, and another value is the
// template id of the page to show (see WizardTarget).
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// The flag belongs to the page, but the Apply button depends on all pages, so the sheet works its
// state out again.
void CPropertyPage::SetModified(BOOL bChanged) {
  m_bModified = bChanged;
  if (m_pSheet) m_pSheet->PageModified();
}

// For changes that can no longer be undone. Disabling Cancel also makes OnClose ignore the close
// box, which leaves OK, now reading Close, as the way out.
void CPropertyPage::CancelToClose() {
  if (!m_pSheet || !m_pSheet->m_hWnd) return;
  if (CWnd* cancel = m_pSheet->GetDlgItem(IDCANCEL)) cancel->EnableWindow(FALSE);
  if (CWnd* ok = m_pSheet->GetDlgItem(IDOK)) ok->SetWindowText("Close");
}

// ---- CPropertySheet ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
ON_COMMAND(ID_WIZBACK, OnWizBack)
ON_COMMAND(ID_WIZNEXT, OnWizNext)
ON_COMMAND(ID_WIZFINISH, OnWizFinish)
ON_COMMAND(IDHELP, OnHelpButton)
ON_MESSAGE(DM_GETDEFID, OnGetDefId)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_WM_CLOSE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  Construct(nIDCaption, pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption ? pszCaption : ""), m_pParentWnd(pParentWnd) {
  m_psh.nStartPage = iSelectPage;
}

// The sheet doesn't own its pages, it only clears their back pointers. The loop writes to each
// listed page, so a page that dies earlier has to be removed from the sheet first.
CPropertySheet::~CPropertySheet() {
  if (m_hWnd) DestroyWindow();
  for (CPropertyPage* p : m_pages) p->m_pSheet = nullptr;
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_strCaption = nIDCaption ? vqui::LoadResourceString(nIDCaption) : std::string();
  m_pParentWnd = pParentWnd;
  m_psh.nStartPage = iSelectPage;
}

// Null and pages already listed are ignored. The page's window comes later, in Activate. On an
// open sheet the new tab appears with the repaint, while the page area keeps the size DoModal
// measured.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
  if (!pPage || GetPageIndex(pPage) >= 0) return;
  pPage->m_pSheet = this;
  m_pages.push_back(pPage);
  if (m_hWnd) Invalidate();
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

// An index out of range does nothing, which also covers the -1 that GetPageIndex gives for an
// unknown page.
void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return;
  CPropertyPage* page = m_pages[nPage];
  // A neighbour takes over before the page goes, and the page is not asked (leave is false).
  // Removing active page 0 of 3 activates page 1, which the erase then moves to index 0.
  if (nPage == m_nActive && m_hWnd && GetPageCount() > 1) Activate(nPage == 0 ? 1 : nPage - 1, false);
  if (page->m_hWnd) page->DestroyWindow();
  page->m_pSheet = nullptr;
  m_pages.erase(m_pages.begin() + nPage);
  // Keeps m_nActive on the same page after the erase. It still equals nPage when no neighbour took
  // over, and then no page is active.
  if (m_nActive > nPage) --m_nActive;
  else if (m_nActive == nPage) m_nActive = -1;
  if (m_hWnd) Invalidate();
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < GetPageCount() ? m_pages[nPage] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* pPage) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages[i] == pPage) return i;
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

// Until a page has been activated this answers the start page, limited to the last one: a start
// page of 5 with three pages gives 2, and a sheet without pages gives -1.
int CPropertySheet::GetActiveIndex() const {
  if (m_nActive >= 0) return m_nActive;
  return std::min(static_cast<int>(m_psh.nStartPage), GetPageCount() - 1);
}

// Without a window this only records the start page for OnInitDialog. With one, the active page is
// asked first and may refuse, which gives FALSE.
BOOL CPropertySheet::SetActivePage(int nPage) {
  if (!m_hWnd) {
    if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
    m_psh.nStartPage = static_cast<UINT>(nPage);
    return TRUE;
  }
  return Activate(nPage, true) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCSTR lpszText, UINT) {
  m_strCaption = lpszText ? lpszText : "";
  if (m_hWnd) SetWindowText(m_strCaption);
}

// The flags are stored even without a window, and DoModal applies them once the buttons exist.
void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
  m_wizardButtons = dwFlags;
  if (!m_hWnd || !IsWizard()) return;
  CWnd* back = GetDlgItem(ID_WIZBACK);
  CWnd* next = GetDlgItem(ID_WIZNEXT);
  CWnd* finish = GetDlgItem(ID_WIZFINISH);
  // Next and Finish occupy the same place, so exactly one is shown. PSWIZB_DISABLEDFINISH shows
  // Finish greyed; a finish text shows it enabled and hides Back, whatever the flags say.
  const bool showFinish = m_finishText || (dwFlags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH));
  if (back) {
    back->EnableWindow((dwFlags & PSWIZB_BACK) && !m_finishText);
    back->ShowWindow(m_finishText ? SW_HIDE : SW_SHOW);
  }
  if (next) {
    next->EnableWindow((dwFlags & PSWIZB_NEXT) != 0);
    next->ShowWindow(showFinish ? SW_HIDE : SW_SHOW);
  }
  if (finish) {
    finish->EnableWindow(m_finishText || (dwFlags & PSWIZB_FINISH));
    finish->ShowWindow(showFinish ? SW_SHOW : SW_HIDE);
  }
  // The default button that OnGetDefId reports depends on the Finish state set above, so the focus
  // is noted again only after these changes.
  if (CWnd* focus = GetFocus())
    if (IsChild(focus)) vqui::NoteDialogFocus(focus);
}

void CPropertySheet::SetFinishText(LPCSTR lpszText) {
  m_finishText = true;
  if (CWnd* finish = GetDlgItem(ID_WIZFINISH)) finish->SetWindowText(lpszText ? lpszText : "");
  SetWizardButtons(m_wizardButtons);
}

// The table is indexed by the PSBTN_ codes, from PSBTN_BACK (0) to PSBTN_HELP (6), so its order
// must not change. A missing or disabled button gives FALSE.
BOOL CPropertySheet::PressButton(int nButton) {
  static const UINT kIds[] = {ID_WIZBACK, ID_WIZNEXT, static_cast<UINT>(ID_WIZFINISH), IDOK, ID_APPLY_NOW,
                              IDCANCEL,   IDHELP};
  if (nButton < 0 || nButton > PSBTN_HELP || !m_hWnd) return FALSE;
  const UINT id = kIds[nButton];
  CWnd* button = GetDlgItem(static_cast<int>(id));
  if (!button || !button->IsWindowEnabled()) return FALSE;
  // As a click: it comes after the handler that presses it has returned.
  return PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button->m_hWnd));
}

void CPropertySheet::EndDialog(int nEndID) { Finish(nEndID); }

// A modal sheet ends its modal loop with the result; when there is no such loop to end, the window
// is destroyed directly. Callers must not count on the window afterwards.
void CPropertySheet::Finish(int result) {
  if (m_bModal && vqui::EndModalWindow(this, result)) return;
  if (m_hWnd) DestroyWindow();
}

BOOL CPropertySheet::OnInitDialog() {
  const int count = GetPageCount();
  // Tries each page once, wrapping round: with three pages and start page 2 the order is 2, 0, 1.
  // There is no page to leave yet, so leave is false.
  const int start = std::min(static_cast<int>(m_psh.nStartPage), count - 1);
  // A page that refuses to show passes the start on to the next one.
  for (int k = 0; k < count; ++k)
    if (Activate((start + k) % count, false)) break;
  return TRUE;
}

// Answers -1 when there are no pages, when the sheet is already open, or when the first page has
// no template. That template supplies the font and the dialog units for the sheet's margins and
// buttons.
INT_PTR CPropertySheet::DoModal() {
  if (m_pages.empty() || m_hWnd) return -1;
  const VQDialogTemplate* first = vqui::FindDialogTemplate(nullptr, m_pages[0]->m_nIDTemplate);
  if (!first) return -1;
  vqui::ModalRequest request;
  request.kind = vqui::ModalKind::PropertySheet;
  request.text = m_strCaption.empty() ? std::string("property sheet") : m_strCaption;
  request.caption = m_strCaption;
  request.window = this;
  CWnd* owner = vqui::ModalOwner(m_pParentWnd);
  m_bModal = true;
  m_nActive = -1;
  // The function builds the window and answers false only when the sheet or a button could not be
  // created. A sheet that was closed while it started up still answers true.
  const int result = vqui::RunModalWindow(request, this, owner, [&]() -> bool {
    vqui::MakeTemplateFont(*first, m_font);
    auto du = [&](int x, int y) { return vqui::DialogUnitsToPixels(*first, x, y); };
    CSize page(0, 0);
    // The page area takes the largest width and the largest height over all templates, each
    // measured in its own dialog units, so it can be larger than any single page.
    for (CPropertyPage* p : m_pages)
      if (const VQDialogTemplate* t = vqui::FindDialogTemplate(nullptr, p->m_nIDTemplate)) {
        const CSize s = vqui::DialogUnitsToPixels(*t, t->cx, t->cy);
        page.cx = std::max(page.cx, s.cx);
        page.cy = std::max(page.cy, s.cy);
      }
    const CSize margin = du(7, 7), button = du(50, 14);
    const int gap = du(4, 0).cx;
    m_tabHeight = IsWizard() ? 0 : vqui::ctl::LineHeight(&m_font) + 8;
    if (IsWizard()) {
      m_pageArea = CRect(0, 0, page.cx, page.cy);
    } else {
      // The extra 2 pixels on each side leave room for the raised frame that OnPaint draws around
      // the page area.
      m_pageArea = CRect(margin.cx + 2, margin.cy + m_tabHeight + 2, margin.cx + 2 + page.cx,
                         margin.cy + m_tabHeight + 2 + page.cy);
    }
    const int buttonsY = m_pageArea.bottom + margin.cy + (IsWizard() ? 2 : 2);
    struct Spec {
      UINT id;
      const char* text;
    };
    std::vector<Spec> buttons;  // from the right edge leftwards
    if (m_psh.dwFlags & PSH_HASHELP) buttons.push_back({IDHELP, "Help"});
    // Next is not listed because it is created together with Finish in the same place, so the row
    // width counts that place once.
    if (IsWizard()) {
      buttons.push_back({IDCANCEL, "Cancel"});
      buttons.push_back({static_cast<UINT>(ID_WIZFINISH), "Finish"});
      buttons.push_back({ID_WIZBACK, "< &Back"});
    } else {
      if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) buttons.push_back({ID_APPLY_NOW, "&Apply"});
      buttons.push_back({IDCANCEL, "Cancel"});
      buttons.push_back({IDOK, "OK"});
    }
    const int rowWidth = static_cast<int>(buttons.size()) * (button.cx + gap) + margin.cx * 2;
    const int width = std::max<int>(m_pageArea.right + margin.cx + (IsWizard() ? 0 : 2), rowWidth);
    const int height = buttonsY + button.cy + margin.cy;
    if (!CreateEx(0, "#32770", m_strCaption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0,
                  width, height, owner ? owner->m_hWnd : nullptr, nullptr))
      return false;
    HWND self = m_hWnd;
    SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
    SetFont(&m_font, FALSE);
    // A button row wider than the pages widens the sheet, and the pages are then centred. This has
    // to precede OnInitDialog, which positions the first page by m_pageArea.
    if (IsWizard()) m_pageArea.OffsetRect((width - m_pageArea.Width()) / 2, 0);
    int x = width - margin.cx;
    for (const Spec& s : buttons) {
      x -= button.cx;
      int at = x;
      // Adding the gap back makes the two buttons touch. With a width of 400, a margin of 11,
      // buttons of 75 and a gap of 6, Finish spans 233 to 308 and Back 158 to 233.
      if (s.id == ID_WIZBACK) at = x + gap;  // Back stands next to Next
      auto* b = static_cast<CButton*>(vqui::NewPlaceholderObject(kButtonClass));
      const bool isDefault = s.id == IDOK || s.id == static_cast<UINT>(ID_WIZFINISH);
      if (!b->Create(s.text,
                     WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                     CRect(at, buttonsY, at + button.cx, buttonsY + button.cy), this, s.id))
        return false;
      b->SetFont(&m_font, FALSE);
      if (s.id == static_cast<UINT>(ID_WIZFINISH)) {
        // Next shares Finish's place; SetWizardButtons shows one of them.
        auto* next = static_cast<CButton*>(vqui::NewPlaceholderObject(kButtonClass));
        if (!next->Create("&Next >", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                          CRect(at, buttonsY, at + button.cx, buttonsY + button.cy), this, ID_WIZNEXT))
          return false;
        next->SetFont(&m_font, FALSE);
      }
      // Nothing is modified yet; PageModified enables the button once a page reports a change.
      if (s.id == ID_APPLY_NOW) b->EnableWindow(FALSE);
      x -= gap;
    }
    // Needs all the buttons, and comes before OnInitDialog so that a page's OnSetActive can still
    // choose other ones.
    if (IsWizard()) SetWizardButtons(m_wizardButtons);
    CenterWindow(owner);
    OnInitDialog();
    // A page's start-up code may have closed the sheet or ended its modal state, in which case it
    // must not be shown.
    if (!FromHandle(self) || !vqui::IsModalWindow(this)) return true;
    if (GetWindowText() != m_strCaption) SetWindowText(m_strCaption);
    ShowWindow(SW_SHOW);
    if (!FromHandle(self)) return true;
    SetActiveWindow();
    if (CPropertyPage* p = GetActivePage())
      if (CWnd* firstControl = vqui::NextTabItem(p, nullptr, false)) vqui::GotoDialogControl(firstControl);
    // Reached without a focus when, for example, the page has no control to take it; the sheet's
    // own first tab stop is used instead.
    if (FromHandle(self) && !GetFocus())
      if (CWnd* b = vqui::NextTabItem(this, nullptr, false)) vqui::GotoDialogControl(b);
    return true;
  });
  m_bModal = false;
  for (CPropertyPage* p : m_pages) p->m_bModified = FALSE;
  return result;
}

// Needs m_pageArea, so it runs only after DoModal has laid out the sheet. Answers false when the
// page has no template or its window could not be made.
bool CPropertySheet::CreatePage(CPropertyPage* page) {
  const VQDialogTemplate* t = vqui::FindDialogTemplate(nullptr, page->m_nIDTemplate);
  if (!t) return false;
  page->m_pSheet = this;
  page->m_bFirstSetActive = TRUE;
  page->m_bModified = FALSE;
  if (!page->CreateFromTemplate(*t, this, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME,
                                WS_CHILD, WS_EX_CONTROLPARENT))
    return false;
  // The page comes first in the sheet's tab order, before the buttons.
  if (QWidget* c = vqui::ClientWidgetOf(page)) c->lower();
  page->MoveWindow(&m_pageArea, FALSE);
  // The WM_INITDIALOG handler may destroy the page, so the result comes from looking up the handle
  // kept here.
  HWND h = page->m_hWnd;
  page->SendMessage(WM_INITDIALOG, 0, 0);
  return CWnd::FromHandle(h) != nullptr;
}

// Switches to a page; with leave the old page's OnKillActive can veto. Asking for the page already
// active succeeds without calling a handler. m_nActive changes only after the new page has
// accepted, so during its OnSetActive GetActivePage still answers the old one.
bool CPropertySheet::Activate(int index, bool leave) {
  if (index < 0 || index >= GetPageCount() || !m_hWnd) return false;
  if (index == m_nActive) return true;
  HWND self = m_hWnd;
  CPropertyPage* old = GetPage(m_nActive);
  if (leave && old && old->m_hWnd && !old->OnKillActive()) return false;
  if (!FromHandle(self)) return false;
  CPropertyPage* next = m_pages[index];
  if (!next->m_hWnd && !CreatePage(next)) return false;
  if (!FromHandle(self)) return false;
  if (!next->OnSetActive()) return false;  // the page before stays
  if (!FromHandle(self) || !next->m_hWnd) return false;
  // Read before the old page is hidden, while it still shows where the user was. A focus inside
  // the old page moves on to the new one; a focus on a sheet button stays there.
  CWnd* focus = GetFocus();
  const bool focusInPage = !focus || (old && (focus == old || old->IsChild(focus)));
  next->MoveWindow(&m_pageArea, FALSE);
  next->ShowWindow(SW_SHOW);
  if (old && old != next && old->m_hWnd) old->ShowWindow(SW_HIDE);
  m_nActive = index;
  Invalidate();
  if (focusInPage && IsWindowVisible()) {
    // OnSetActive may have hidden or disabled the focused button, as when Finish replaces Next on
    // the last page; the focus then goes to the default button.
    if (CWnd* first = vqui::NextTabItem(next, nullptr, false)) vqui::GotoDialogControl(first);
  } else if (focus && (!focus->IsWindowVisible() || !focus->IsWindowEnabled())) {
    const DWORD def = static_cast<DWORD>(SendMessage(DM_GETDEFID));
    if (CWnd* b = GetDlgItem(LOWORD(def))) vqui::GotoDialogControl(b);
  }
  return true;
}

// Applies in page order and stops at the first refusal, so earlier pages have been applied by
// then. The refusing page is brought to the front without asking the current one.
bool CPropertySheet::ApplyAll() {
  HWND self = m_hWnd;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = m_pages[i];
    if (!p->m_hWnd) continue;  // pages never shown are neither read nor written
    if (!p->OnApply()) {
      if (FromHandle(self) && i != m_nActive) Activate(i, false);
      return false;
    }
    // OnApply closed the sheet: false keeps OnOK from finishing it a second time.
    if (!FromHandle(self)) return false;
    p->m_bModified = FALSE;
  }
  PageModified();
  return true;
}

// Apply is enabled while at least one page that has a window is marked as modified.
void CPropertySheet::PageModified() {
  if (!m_hWnd) return;
  bool any = false;
  for (CPropertyPage* p : m_pages) any = any || (p->m_hWnd && p->m_bModified);
  if (CWnd* apply = GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(any);
}

void CPropertySheet::OnOK() {
  CPropertyPage* page = GetPage(m_nActive);
  // Brings the active page's controls into its members before the pages apply them; a failed check
  // leaves the sheet open.
  if (page && page->m_hWnd && !page->OnKillActive()) return;
  if (!ApplyAll()) return;
  Finish(IDOK);
}

void CPropertySheet::OnApplyNow() {
  CPropertyPage* page = GetPage(m_nActive);
  if (page && page->m_hWnd && !page->OnKillActive()) return;
  ApplyAll();
}

// Only the active page can refuse, but every page that has a window is told to reset.
void CPropertySheet::OnCancel() {
  CPropertyPage* page = GetPage(m_nActive);
  if (page && page->m_hWnd && !page->OnQueryCancel()) return;
  HWND self = m_hWnd;
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd) p->OnReset();
  if (FromHandle(self)) Finish(IDCANCEL);
}

// The close box acts as Cancel, and so does nothing while Cancel is disabled.
void CPropertySheet::OnClose() {
  CWnd* cancel = GetDlgItem(IDCANCEL);
  if (cancel && !cancel->IsWindowEnabled()) return;
  OnCancel();
}

// Turns a page's answer into an index. Callers deal with -1 beforehand. An unknown id gives -1,
// and a neighbour may lie past either end; Activate rejects both, so the wizard stays put.
int CPropertySheet::WizardTarget(LRESULT answer, int neighbour) const {
  if (answer == 0) return neighbour;
  // A template id names the page to go to.
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages[i]->m_nIDTemplate == static_cast<UINT>(answer)) return i;
  return -1;
}

void CPropertySheet::OnWizBack() {
  CPropertyPage* page = GetPage(m_nActive);
  if (!page) return;
  const LRESULT r = page->OnWizardBack();
  // The handler may have closed the sheet, hence the window check. Going back also runs the page's
  // OnKillActive, so invalid input holds the user there too.
  if (r != -1 && m_hWnd) Activate(WizardTarget(r, m_nActive - 1), true);
}

void CPropertySheet::OnWizNext() {
  CPropertyPage* page = GetPage(m_nActive);
  if (!page) return;
  const LRESULT r = page->OnWizardNext();
  if (r != -1 && m_hWnd) Activate(WizardTarget(r, m_nActive + 1), true);
}

// Neither OnKillActive nor ApplyAll runs here, so a page that needs its controls read has to do
// that in OnWizardFinish. DoModal's result is then ID_WIZFINISH, not IDOK.
void CPropertySheet::OnWizFinish() {
  CPropertyPage* page = GetPage(m_nActive);
  if (page && !page->OnWizardFinish()) return;
  if (m_hWnd) Finish(ID_WIZFINISH);
}

// The active page gets the request first; the sheet handles it only when the page answers 0.
void CPropertySheet::OnHelpButton() {
  CPropertyPage* page = GetPage(m_nActive);
  if (page && page->SendMessage(WM_COMMANDHELP, 0, 0)) return;
  if (m_hWnd) SendMessage(WM_COMMANDHELP, 0, 0);
}

// The low word carries the button id and the high word DC_HASDEFID. In a wizard Finish counts only
// while visible and enabled, otherwise Next is the default.
LRESULT CPropertySheet::OnGetDefId(WPARAM, LPARAM) {
  UINT id = IDOK;
  if (IsWizard()) {
    CWnd* finish = GetDlgItem(ID_WIZFINISH);
    id = finish && finish->IsWindowVisible() && finish->IsWindowEnabled() ? static_cast<UINT>(ID_WIZFINISH)
                                                                          : ID_WIZNEXT;
  }
  return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(id), DC_HASDEFID));
}

LRESULT CPropertySheet::OnCommandHelp(WPARAM, LPARAM) { return FALSE; }

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg || !m_hWnd || pMsg->message < WM_KEYDOWN || pMsg->message > WM_SYSCHAR) return FALSE;
  // Ctrl+Tab, Ctrl+Page Down and their reverses change tabs. Wizards are left out, since their
  // pages decide the next step in OnWizardNext and OnWizardBack.
  if (!IsWizard() && pMsg->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0 && GetPageCount() > 1) {
    const UINT vk = static_cast<UINT>(pMsg->wParam);
    int step = 0;
    if (vk == VK_TAB) step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    else if (vk == VK_NEXT) step = 1;
    else if (vk == VK_PRIOR) step = -1;
    if (step && (CWnd::FromHandle(pMsg->hwnd) == this || IsChild(CWnd::FromHandle(pMsg->hwnd)))) {
      const int n = GetPageCount();
      // Adding n keeps the remainder from going negative: from page 0 of 3 a step of -1 gives (0 -
      // 1 + 3) % 3 = 2. The key is used up even when the page refuses to change.
      SetActivePage((GetActiveIndex() + step + n) % n);
      return TRUE;
    }
  }
  return IsDialogMessage(pMsg);
}

std::string CPropertySheet::TabText(int index) const {
  CPropertyPage* p = GetPage(index);
  if (!p) return std::string();
  if (!p->m_strCaption.empty()) return p->m_strCaption;
  const VQDialogTemplate* t = vqui::FindDialogTemplate(nullptr, p->m_nIDTemplate);
  return t && t->caption ? t->caption : std::string();
}

// Painting and hit testing share this rectangle. Tabs line up from the frame's left edge, each 16
// pixels wider than its text: with the page area at 13 and texts of 40 and 60 pixels, they span 11
// to 67 and 67 to 143.
CRect CPropertySheet::TabRect(int index) const {
  int x = m_pageArea.left - 2;
  for (int i = 0; i < index; ++i) x += vqui::ctl::TextWidth(const_cast<CFont*>(&m_font), TabText(i)) + 16;
  const int w = vqui::ctl::TextWidth(const_cast<CFont*>(&m_font), TabText(index)) + 16;
  const int bottom = m_pageArea.top - 2;
  return CRect(x, bottom - m_tabHeight, x + w, bottom);
}

BOOL CPropertySheet::OnEraseBkgnd(CDC* pDC) {
  if (!pDC) return FALSE;
  CRect rc;
  GetClientRect(&rc);
  pDC->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

void CPropertySheet::OnPaint() {
  CPaintDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  if (IsWizard()) {
    CRect rc;
    GetClientRect(&rc);
    const int y = m_pageArea.bottom + 2;
    dc.FillSolidRect(rc.left, y, rc.Width(), 1, GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect(rc.left, y + 1, rc.Width(), 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  } else {
    CRect frame = m_pageArea;
    frame.InflateRect(2, 2);
    // The frame goes first, because the active tab is drawn over its top edge.
    vqui::ctl::DrawRaisedEdge(dc, frame);
    for (int i = 0; i < GetPageCount(); ++i) {
      CRect t = TabRect(i);
      const bool active = i == GetActiveIndex();
      // Inactive tabs start 2 pixels lower, and the active one reaches 2 pixels further down
      // across the frame, so it looks joined to its page.
      if (!active) t.top += 2;
      t.bottom += active ? 2 : 0;
      dc.FillSolidRect(&t, GetSysColor(COLOR_BTNFACE));
      dc.FillSolidRect(t.left, t.top, 1, t.Height(), GetSysColor(COLOR_BTNHIGHLIGHT));
      dc.FillSolidRect(t.left, t.top, t.Width(), 1, GetSysColor(COLOR_BTNHIGHLIGHT));
      dc.FillSolidRect(t.right - 1, t.top, 1, t.Height(), GetSysColor(COLOR_3DDKSHADOW));
      CRect text = t;
      dc.DrawText(TabText(i), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  // The sheet's font is taken out of the DC again before the DC goes out of scope.
  dc.SelectObject(old);
}

// A click on a tab goes through SetActivePage, so the current page can refuse to be left. Wizards
// have no tabs to hit.
void CPropertySheet::OnLButtonDown(UINT, CPoint point) {
  if (IsWizard()) return;
  for (int i = 0; i < GetPageCount(); ++i)
    if (TabRect(i).PtInRect(point)) {
      SetActivePage(i);
      return;
    }
}
