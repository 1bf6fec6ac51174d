/*
 * Runs dialogs built from templates, and modal windows in general, on nested Qt event loops.
 * DoModal gives RunModalWindow a callback that creates and shows the window; the loop then runs
 * until EndModalWindow stores a result and quits it. Two shared containers tie the runs together:
 * Modals() finds the state of a window's run, and ModalStack() tells ModalOwner which window must
 * own the next one. Message handlers may destroy a dialog in the middle of a step, so the creation
 * code keeps the handle and looks it up again with FromHandle before it goes on.
 */
#include "platform/ui/dialog.h"

#include <QEventLoop>
#include <QWindow>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dlgtemplate.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/uicore.h"
#include "platform/ui/wndclass.h"

// ---- modal loops of dialog windows ---------------------------------------------------------

namespace vqui {
namespace {

// Lives on RunModalWindow's stack, so the pointer in Modals() is good only during that run. loop
// is null until the window has been created; ended records an end that comes before there is a
// loop to quit.
struct ModalState {
  QEventLoop* loop = nullptr;
  int result = IDCANCEL;
  bool ended = false;
};

// Allocated once and never deleted, so it stays usable while other static objects are destroyed at
// exit.
std::unordered_map<const CWnd*, ModalState*>& Modals() {
  static auto* m = new std::unordered_map<const CWnd*, ModalState*>;
  return *m;
}

}  // namespace

// The modal windows that run, the innermost last.
std::vector<CWnd*>& ModalStack() {
  static auto* s = new std::vector<CWnd*>;
  return *s;
}

// Modal windows that are hidden or have no handle are passed over, such as a dialog that hid
// itself for a nested one. With none left, the parent's top-level window is taken, or the main
// window when the parent is null or has no window. A null answer means the new window gets no
// owner.
CWnd* ModalOwner(CWnd* parent) {
  // Every window below the innermost shown modal window waits for it: it owns what comes next.
  const std::vector<CWnd*>& stack = ModalStack();
  for (auto it = stack.rbegin(); it != stack.rend(); ++it)
    if ((*it)->m_hWnd && (*it)->IsWindowVisible()) return *it;
  CWnd* top = parent && parent->m_hWnd ? parent->GetTopLevelParent() : AfxGetMainWnd();
  return top && top->m_hWnd ? top : nullptr;
}

// The colour comes from the window itself through WM_CTLCOLORDLG, so an OnCtlColor handler decides
// it. WPARAM carries the CDC pointer, not an HDC, and whoever handles the message must agree on
// that. Without a brush the button face colour is used.
BOOL EraseDialogBackground(CWnd* w, CDC* dc) {
  if (!w || !dc) return FALSE;
  CRect rc;
  w->GetClientRect(&rc);
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      w->SendMessage(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w->m_hWnd)));
  if (brush) dc->FillRect(&rc, CBrush::FromHandle(brush));
  else dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

bool IsModalWindow(const CWnd* window) { return Modals().count(window) != 0; }

// Only stores the result, hides the window and asks the loop to quit; RunModalWindow destroys the
// window once the loop has unwound. False means the window has no modal run, which EndDialog uses
// to fall back to plain hiding. When called twice in a run, the later result wins.
bool EndModalWindow(CWnd* window, int result) {
  auto it = Modals().find(window);
  if (it == Modals().end()) return false;
  ModalState* st = it->second;
  st->result = result;
  st->ended = true;
  if (window->m_hWnd) window->ShowWindow(SW_HIDE);
  if (st->loop) st->loop->quit();
  return true;
}

// Gives -1 when create fails, the result stored by EndModalWindow when there is one, and IDCANCEL
// when the window went away without one. The window object has to outlive the call, because it is
// used again after the loop.
int RunModalWindow(const ModalRequest& request, CWnd* window, CWnd* owner,
                   const std::function<bool()>& create) {
  return RunModal(request, [&](ModalRun& run) -> int {
    ModalState st;
    // Registered before create, so that EndDialog works from inside OnInitDialog. With
    // EndDialog(5) there, ended is set and result is 5, the loop below is skipped and 5 is
    // returned.
    Modals()[window] = &st;
    ModalStack().push_back(window);
    // Captures the window and not st: a call that comes after the entry is erased finds nothing
    // and does no harm to a dead stack frame.
    run.SetEnder([window](int r) { EndModalWindow(window, r); });
    // The handle is kept because the owner may be destroyed while the loop runs; FromHandle tells
    // afterwards whether it still exists.
    HWND ownerHandle = owner ? owner->m_hWnd : nullptr;
    // An owner that was already disabled, for example by an outer modal window, is left disabled
    // at the end.
    const bool disableOwner = owner && owner->IsWindowEnabled();
    if (disableOwner) owner->EnableWindow(FALSE);
    bool made = create();
    if (made && window->m_hWnd && !st.ended) {
      // Kept above its owner by the window system.
      QWidget* outer = OuterWidgetOf(window);
      QWidget* ownerOuter = OuterWidgetOf(CWnd::FromHandle(ownerHandle));
      if (outer && ownerOuter && outer->windowHandle() && ownerOuter->windowHandle())
        outer->windowHandle()->setTransientParent(ownerOuter->windowHandle());
      QEventLoop loop;
      st.loop = &loop;
      // In Qt a quit() that comes before exec() has no effect, so an earlier end must be tested
      // here.
      if (!st.ended) loop.exec();
      st.loop = nullptr;
    }
    Modals().erase(window);
    ModalStack().erase(std::remove(ModalStack().begin(), ModalStack().end(), window), ModalStack().end());
    // The owner is enabled before the window is destroyed, so that it can take the activation when
    // the window goes.
    if (CWnd* o = CWnd::FromHandle(ownerHandle)) {
      if (disableOwner) o->EnableWindow(TRUE);
    }
    if (window->m_hWnd) window->DestroyWindow();
    if (CWnd* o = CWnd::FromHandle(ownerHandle)) o->SetActiveWindow();
    if (!made) return -1;
    return st.ended ? st.result : IDCANCEL;
  });
}

}  // namespace vqui

// ---- CDialog -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, OnInitDialogMessage)
ON_MESSAGE(DM_GETDEFID, OnGetDefId)
ON_MESSAGE(DM_SETDEFID, OnSetDefId)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_WM_CLOSE()
ON_WM_SHOWWINDOW()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// The derived part is already gone here: virtual calls made while the window is destroyed reach
// CDialog's versions, not those of a derived class.
CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

const VQDialogTemplate* CDialog::FindTemplate() const {
  return m_nIDTemplate ? vqui::FindDialogTemplate(nullptr, m_nIDTemplate) : nullptr;
}

// WS_VISIBLE is always taken out of the template's style, so the window stays hidden until its
// controls exist and the caller shows it. addStyle is applied after removeStyle and wins where
// both name a bit. A popup without a caption gets the application name; a child keeps the empty
// one.
BOOL CDialog::CreateFromTemplate(const VQDialogTemplate& t, CWnd* pParentOrOwner, DWORD removeStyle,
                                 DWORD addStyle, DWORD addExStyle) {
  vqui::MakeTemplateFont(t, m_font);
  const CRect r = vqui::DialogUnitsRect(t, t.x, t.y, t.cx, t.cy);
  const DWORD style = (t.style & ~(removeStyle | WS_VISIBLE)) | addStyle;
  std::string caption = t.caption ? t.caption : "";
  if (caption.empty() && !(style & WS_CHILD)) caption = AfxGetAppName();
  if (!CreateEx(t.exStyle | addExStyle, "#32770", caption.c_str(), style, r.left, r.top, r.Width(),
                r.Height(), pParentOrOwner ? pParentOrOwner->m_hWnd : nullptr, nullptr))
    return FALSE;
  HWND self = m_hWnd;
  SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
  SetFont(&m_font, FALSE);
  if (!vqui::CreateTemplateControls(this, t, &m_font)) {
    // Creating the controls can run handlers that destroy the dialog, hence the lookup before
    // destroying it.
    if (FromHandle(self)) DestroyWindow();
    return FALSE;
  }
  m_nDefID = IDOK;
  // The first default push button wins; without one IDOK stays. The button type is a number in the
  // low bits and not a set of flags, so it is masked and compared: BS_AUTOCHECKBOX (3) also
  // contains the bit of BS_DEFPUSHBUTTON (1).
  for (UINT i = 0; i < t.itemCount; ++i) {
    const VQDialogItem& item = t.items[i];
    if (vqui::IsWindowOfClass(
            GetDlgItem(static_cast<int>(item.id)) ? GetDlgItem(static_cast<int>(item.id))->m_hWnd : nullptr,
            kButtonClass) &&
        (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      m_nDefID = item.id;
      break;
    }
  }
  return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDTemplate = nIDTemplate;
  if (!m_nIDHelp) m_nIDHelp = nIDTemplate;
  m_pParentWnd = pParentWnd;
  const VQDialogTemplate* t = FindTemplate();
  if (!t || m_hWnd) return FALSE;
  const bool child = (t->style & WS_CHILD) != 0;
  // A child template goes straight under pParentWnd. Any other becomes a popup owned by
  // ModalOwner's choice, so a modeless dialog opened from a visible modal one belongs to that one
  // and not to a disabled window below it.
  if (!CreateFromTemplate(*t, child ? pParentWnd : vqui::ModalOwner(pParentWnd), child ? 0 : WS_CHILD,
                          child ? WS_CHILD : WS_POPUP, 0))
    return FALSE;
  HWND self = m_hWnd;
  const LRESULT focusFirst = SendMessage(WM_INITDIALOG, 0, 0);
  // OnInitDialog may have destroyed the window; that counts as a failed Create.
  if (!FromHandle(self)) return FALSE;
  if (t->style & WS_VISIBLE) ShowWindow(SW_SHOW);
  if (focusFirst && FromHandle(self))
    if (CWnd* first = vqui::NextTabItem(this, nullptr, false)) vqui::GotoDialogControl(first);
  return FromHandle(self) != nullptr;
}

// Also gives -1 when the object already has a window, for example after Create.
INT_PTR CDialog::DoModal() {
  const VQDialogTemplate* t = FindTemplate();
  if (!t || m_hWnd) return -1;
  vqui::ModalRequest request;
  request.kind = m_modalKind;
  request.id = m_nIDTemplate;
  request.caption = t->caption ? t->caption : "";
  request.text = request.caption.empty() ? "dialog " + std::to_string(m_nIDTemplate) : request.caption;
  request.window = this;
  CWnd* owner = vqui::ModalOwner(m_pParentWnd);
  // Set before the run starts, since EndDialog looks for a modal run only while this flag is on,
  // and OnInitDialog may already call it.
  m_bModal = TRUE;
  const int result = vqui::RunModalWindow(request, this, owner, [&]() -> bool {
    if (!CreateFromTemplate(*t, owner, WS_CHILD, WS_POPUP, 0)) return false;
    HWND self = m_hWnd;
    CenterWindow(owner);
    const LRESULT focusFirst = SendMessage(WM_INITDIALOG, 0, 0);
    // A window destroyed by its own init handler still counts as made, so the caller gets the
    // stored result or IDCANCEL and not the -1 of a failed creation.
    if (!FromHandle(self)) return true;
    ShowWindow(SW_SHOW);
    if (!FromHandle(self)) return true;
    SetActiveWindow();
    if (focusFirst)
      if (CWnd* first = vqui::NextTabItem(this, nullptr, false)) vqui::GotoDialogControl(first);
    return true;
  });
  m_bModal = FALSE;
  return result;
}

void CDialog::EndDialog(int nResult) {
  if (m_bModal && vqui::EndModalWindow(this, nResult)) return;
  if (m_hWnd) ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

// When a value is refused the dialog stays open and the result is not set; the exchange has
// already told the user why.
void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::OnInitDialogMessage(WPARAM, LPARAM) { return OnInitDialog(); }

// The low word is the id and the high word the marker that there is one: IDOK (1) answers
// 0x534B0001. Only the low 16 bits of an id survive.
LRESULT CDialog::OnGetDefId(WPARAM, LPARAM) {
  return static_cast<LRESULT>(MAKELONG(static_cast<WORD>(m_nDefID), DC_HASDEFID));
}

LRESULT CDialog::OnSetDefId(WPARAM wParam, LPARAM) {
  m_nDefID = static_cast<UINT>(wParam);
  if (CWnd* focus = GetFocus())
    if (focus == this || IsChild(focus)) vqui::NoteDialogFocus(focus);
  return TRUE;
}

LRESULT CDialog::OnCommandHelp(WPARAM, LPARAM) { return FALSE; }

// A disabled Cancel button blocks closing, but a missing one does not: the command is then sent
// with a null handle. Going through WM_COMMAND lets a derived class's own IDCANCEL handler run.
void CDialog::OnClose() {
  CWnd* cancel = GetDlgItem(IDCANCEL);
  if (cancel && !cancel->IsWindowEnabled()) return;
  SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
              reinterpret_cast<LPARAM>(cancel ? cancel->m_hWnd : nullptr));
}

void CDialog::OnShowWindow(BOOL bShow, UINT nStatus) {
  CWnd::OnShowWindow(bShow, nStatus);
  // A modal dialog that hid itself for a nested one takes the keyboard again when it shows.
  if (bShow && m_bModal && vqui::IsModalWindow(this)) SetActiveWindow();
}

BOOL CDialog::OnEraseBkgnd(CDC* pDC) { return vqui::EraseDialogBackground(this, pDC); }

// The brush returned for the dialog itself is the one EraseDialogBackground fills with, so an
// override that returns another brush changes the background.
HBRUSH CDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor == CTLCOLOR_DLG && pWnd == this) return GetSysColorBrush(COLOR_BTNFACE);
  return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg || !m_hWnd) return FALSE;
  // A dialog that is part of another window's navigation (a property page) leaves the keys to it.
  if ((GetStyle() & WS_CHILD) && (GetExStyle() & WS_EX_CONTROLPARENT)) return FALSE;
  // WM_KEYDOWN (0x100) to WM_SYSCHAR (0x106) spans the key and character messages; mouse, paint
  // and other messages go on undisturbed.
  if (pMsg->message < WM_KEYDOWN || pMsg->message > WM_SYSCHAR) return FALSE;
  return IsDialogMessage(pMsg);
}

void CDialog::NextDlgCtrl() const {
  CWnd* self = const_cast<CDialog*>(this);
  if (CWnd* next = vqui::NextTabItem(self, GetFocus(), false)) vqui::GotoDialogControl(next);
}

void CDialog::PrevDlgCtrl() const {
  CWnd* self = const_cast<CDialog*>(this);
  if (CWnd* prev = vqui::NextTabItem(self, GetFocus(), true)) vqui::GotoDialogControl(prev);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) { vqui::GotoDialogControl(pWndCtrl); }

void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }

DWORD CDialog::GetDefID() const {
  return static_cast<DWORD>(const_cast<CDialog*>(this)->SendMessage(DM_GETDEFID));
}

// DialogUnitsRect takes a position and a size, so the corners are turned into those first: left 10
// and right 60 go in as x 10 and width 50. Without a template the rectangle is left as it is.
void CDialog::MapDialogRect(LPRECT lpRect) const {
  const VQDialogTemplate* t = FindTemplate();
  if (!lpRect || !t) return;
  *lpRect = vqui::DialogUnitsRect(*t, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                                  lpRect->bottom - lpRect->top);
}
