/*
 * Runs the main window: it builds the tool bar and status bar, lets the view manager create the
 * views, and stands between the editors, the views and the measuring system. Change messages that
 * arrive here are passed on to the views, while the status panes are filled the other way, from
 * the system's info texts each time the framework updates them. The view manager is looked up
 * through the application on each use and may be null, so handlers test it before relying on it.
 * Until start-up is done, the frame also sets the splitter sizes itself.
 */
#include "shell/VQMainFrame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/VQSystem.h"
#include "platform/ui/app.h"
#include "platform/ui/icon.h"
#include "platform/ui/menu.h"
#include "platform/win/sync.h"
#include "resources/ids.h"
#include "shell/VQApp.h"
#include "shell/VQDrawResources.h"
#include "shell/VQMessages.h"
#include "shell/VQViewManager.h"

// ---- VQToolBar -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(VQToolBar, CToolBar)

BEGIN_MESSAGE_MAP(VQToolBar, CToolBar)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

VQToolBar::VQToolBar() : m_hBackground(GetSysColorBrush(COLOR_INFOBK)) {}

VQToolBar::~VQToolBar() = default;

BOOL VQToolBar::CreateFileNameField() {
  // A separator as wide as the screen holds the field, which starts 15 pixels into it.
  const int width = GetSystemMetrics(SM_CXSCREEN);
  TBBUTTON separator{};
  separator.iBitmap = width;
  separator.fsState = TBSTATE_ENABLED;
  separator.fsStyle = TBSTYLE_SEP;
  if (!GetToolBarCtrl().AddButtons(1, &separator)) return FALSE;
  CRect r;
  // The separator was added last, so the item at count - 1 is the one whose position is wanted.
  GetToolBarCtrl().GetItemRect(GetToolBarCtrl().GetButtonCount() - 1, &r);
  // One pixel is left free above and below. With the separator at x = 200 and 22 high, the field
  // runs from x = 215 and from y = 1 to 21; max keeps a very low bar from giving a negative
  // height.
  const CRect field(r.left + 15, 1, r.left + 15 + width, 1 + std::max(0, r.Height() - 2));
  if (!m_wndFileName.Create("Static", "", WS_CHILD | WS_VISIBLE | WS_BORDER, field, this,
                            IDC_FILE_NAME_STATIC))
    return FALSE;
  if (VQDrawResources* res = GetDrawResources()) m_wndFileName.SetFont(res->GetFont(VQRES_FONT_10), FALSE);
  return TRUE;
}

void VQToolBar::SetFileName(const std::string& name) {
  // The name is kept even when the field has no window.
  m_strFileName = name;
  if (m_wndFileName.m_hWnd) m_wndFileName.SetWindowText(m_strFileName);
}

void VQToolBar::ShowFileName(int show) {
  // Only the value 1 shows the field; any other number, non-zero ones included, hides it.
  if (m_wndFileName.m_hWnd) m_wndFileName.ShowWindow(show == 1 ? SW_SHOW : SW_HIDE);
}

HBRUSH VQToolBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (pWnd && pWnd->m_hWnd == m_wndFileName.m_hWnd) {
    // The text is drawn without its own background so that the returned brush shows behind the
    // letters. That brush belongs to the system and must not be deleted.
    pDC->SetBkMode(TRANSPARENT);
    if (VQDrawResources* res = GetDrawResources())
      if (CFont* font = res->GetFont(VQRES_FONT_10)) pDC->SelectObject(font);
    return m_hBackground;
  }
  return CToolBar::OnCtlColor(pDC, pWnd, nCtlColor);
}

// ---- VQMainFrame ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VQMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(VQMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_REGISTERED_MESSAGE(VQApp::s_nRegisteredMsg, OnActivateInstance)
ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_BAUD, ID_INDICATOR_LENSPOS, OnUpdateInfoPane)
ON_NOTIFY(TBN_DROPDOWN, AFX_IDW_TOOLBAR, OnToolbarDropDown)
ON_MESSAGE(VQM_ITEMCHANGED, OnItemChanged)
ON_MESSAGE(VQM_FILEITEMCHANGED, OnFileItemChanged)
ON_MESSAGE(VQM_PRINTRESULTS, OnPrintResults)
ON_COMMAND(ID_HELP_INDEX, CFrameWnd::OnHelpFinder)
ON_COMMAND(ID_HELP, CFrameWnd::OnHelp)
ON_COMMAND(ID_CONTEXT_HELP, CFrameWnd::OnContextHelp)
ON_COMMAND(ID_DEFAULT_HELP, CFrameWnd::OnHelpFinder)
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

namespace {

// The status bar: the message pane, the info panes, the keyboard indicators.
const UINT kIndicators[VQMainFrame::kPaneCount] = {
    ID_SEPARATOR,       ID_INDICATOR_BAUD,    ID_INDICATOR_OPTICS,
    ID_INDICATOR_HEAD,  ID_INDICATOR_LENS,    ID_INDICATOR_DETECTOR,
    ID_INDICATOR_SPWTS, ID_INDICATOR_ALIGNED, ID_INDICATOR_WAVELENGTH,
    ID_INDICATOR_CLIP,  ID_INDICATOR_LENSPOS, ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,   ID_INDICATOR_SCRL,
};

// The info-text items a pane's format takes, in order; 0 ends the list. -1 stands for the
// beam's "" / "Not".
struct PaneFormat {
  UINT id;
  // Entries shorter than six are filled up with zeros by the initialiser, and these end the list.
  // An item appears twice where the format takes it twice, because each "%s" uses up one argument.
  int items[6];
};
constexpr int kBeamWord = -1;
const PaneFormat kPaneFormats[] = {
    {ID_INDICATOR_BAUD, {17}},
    {ID_INDICATOR_OPTICS, {15, 9}},
    {ID_INDICATOR_HEAD, {1, 1}},
    {ID_INDICATOR_LENS, {3, 2, 16, 4}},
    {ID_INDICATOR_DETECTOR, {7, 7, 5, 6, 8}},
    {ID_INDICATOR_SPWTS, {12}},
    {ID_INDICATOR_ALIGNED, {14, kBeamWord}},
    {ID_INDICATOR_WAVELENGTH, {9}},
    {ID_INDICATOR_CLIP, {10, 11}},
    {ID_INDICATOR_LENSPOS, {13}},
};

// The format with its "%s" replaced by the arguments in turn and "%%" by "%". A "%s" past
// the last argument becomes empty, and any other "%" stays as it is: a resource string
// cannot make the formatting read what it was not given.
std::string FormatText(const std::string& format, const std::vector<std::string>& args) {
  // Traced with one argument "A", the format "%s/%s %%" gives "A/ %": the first "%s" takes the
  // argument, the second finds none and adds nothing, and "%%" becomes a single sign. Inserted
  // arguments are not scanned again, so a "%" inside a value is copied as it is. A "%" at the very
  // end has no partner and is copied too.
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 's') {
        if (next < args.size()) out += args[next];
        ++next;
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

HICON BeamOutIcon() {
  static HICON icon = ::LoadIcon(nullptr, MAKEINTRESOURCE(IDI_BEAM_OUT));  // once for the program's lifetime
  return icon;
}

}  // namespace

VQMainFrame::VQMainFrame() = default;

VQMainFrame::~VQMainFrame() = default;

VQViewManager* VQMainFrame::ViewManager() const {
  VQApp* app = GetVQApp();
  return app ? app->GetViewManager() : nullptr;
}

BOOL VQMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  // The title is the application's name only.
  cs.style &= ~FWS_ADDTOTITLE;
  return CFrameWnd::PreCreateWindow(cs);
}

int VQMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (!m_wndToolBar.CreateEx(
          this, TBSTYLE_FLAT,
          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
          CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
      !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
    return -1;
  // The result is not tested: a missing field does not stop the frame, and the field's other
  // methods check for its window.
  m_wndToolBar.CreateFileNameField();
  // This style draws a separate arrow beside a drop-down button, so that the button proper still
  // sends its command and only the arrow opens the zoom menu.
  m_wndToolBar.GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
  const int zoom = m_wndToolBar.CommandToIndex(ID_ALIGN_ZOOM);
  // The drop-down style is added to the button's present style, not put in its place.
  // CommandToIndex answers a negative number when the tool bar has no such button.
  if (zoom >= 0) m_wndToolBar.SetButtonStyle(zoom, m_wndToolBar.GetButtonStyle(zoom) | TBSTYLE_DROPDOWN);
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, kPaneCount))
    return -1;
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);
  return 0;
}

BOOL VQMainFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  // The manager gets the first chance to fill the client area; without one, or when it declines,
  // the base class creates the default client.
  if (VQViewManager* manager = ViewManager())
    if (manager->CreateModeViews(this, lpcs, pContext)) return TRUE;
  return CFrameWnd::OnCreateClient(lpcs, pContext);
}

void VQMainFrame::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  VQViewManager* manager = ViewManager();
  // The splitters are touched only once the manager reports its views as created, because size
  // messages also arrive earlier. A minimised frame is skipped since its client size would squeeze
  // the panes to nothing.
  if (!manager || !manager->IsCreated() || m_bStartupDone || nType == SIZE_MINIMIZED) return;
  // Until start-up is done both splitters share the client area in halves.
  const int halfWidth = std::max(0, cx / 2);
  const int halfHeight = std::max(0, cy / 2);
  m_wndOuterSplitter.SetColumnInfo(0, halfWidth, 0);
  m_wndOuterSplitter.SetColumnInfo(1, halfWidth, 0);
  m_wndOuterSplitter.RecalcLayout();
  // The inner splitter takes the left column over the full height and is itself split into two
  // rows. A client area of 1001 by 700 gives columns of 500 and rows of 350.
  m_wndInnerSplitter.SetWindowPos(nullptr, 0, 0, halfWidth, cy, SWP_NOZORDER | SWP_SHOWWINDOW);
  m_wndInnerSplitter.SetRowInfo(0, halfHeight, 0);
  m_wndInnerSplitter.SetRowInfo(1, halfHeight, 0);
  m_wndInnerSplitter.RecalcLayout();
}

void VQMainFrame::OnClose() {
  // The opened files are closed first (which may ask about modified texts); a cancelled
  // close keeps the program running.
  SendMessage(WM_COMMAND, ID_DATA_CLOSE_ALL, 0);
  VQViewManager* manager = ViewManager();
  // SendMessage returns only when the close command has been handled, so the count already
  // reflects the user's answer; any file still open means the close was cancelled.
  if (manager && manager->GetOpenFileCount() > 0) return;
  CFrameWnd::OnClose();
}

LRESULT VQMainFrame::OnCommandHelp(WPARAM wParam, LPARAM lParam) {
  if (lParam == 0) return TRUE;  // no help id: answered, nothing shown
  return CFrameWnd::OnCommandHelp(wParam, lParam);
}

LRESULT VQMainFrame::OnActivateInstance(WPARAM wParam, LPARAM) {
  // The sender passes its thread id in wParam; joining the two input queues lets the threads share
  // their activation state.
  AttachThreadInput(GetCurrentThreadId(), static_cast<DWORD>(wParam), TRUE);
  // The second start cannot reach this process's windows: the frame comes forward itself.
  if (IsIconic()) ShowWindow(SW_RESTORE);
  SetActiveWindow();
  return 1;
}

LRESULT VQMainFrame::OnItemChanged(WPARAM wParam, LPARAM lParam) {
  // The message gets a new number on its way down, with both parameters unchanged. For an up-down
  // editor lParam is a pointer to the notification record, so a view may use it only during the
  // call and must not store it.
  if (VQViewManager* manager = ViewManager()) manager->SendToViews(VQM_PARAMCHANGED, wParam, lParam);
  return 1;
}

LRESULT VQMainFrame::OnFileItemChanged(WPARAM wParam, LPARAM lParam) {
  if (VQViewManager* manager = ViewManager()) manager->SendToViews(VQM_FILEPARAMCHANGED, wParam, lParam);
  return 1;
}

LRESULT VQMainFrame::OnPrintResults(WPARAM wParam, LPARAM lParam) {
  if (VQViewManager* manager = ViewManager()) manager->SendToViews(VQM_PRINTRESULTS, wParam, lParam);
  return 1;
}

// Gathers the pane's arguments in the order of its table entry, fills the pane's resource string
// with them and splits the result at the first line break: the part before it is the pane text,
// the rest the tip. Without a break the tip is empty. The split comes after the filling, so a line
// break inside an argument would count as well.
void VQMainFrame::FormatInfoPane(UINT nID, const VQSystem& system, std::string& text, std::string& tip) {
  std::vector<std::string> args;
  for (const PaneFormat& f : kPaneFormats) {
    if (f.id != nID) continue;
    for (int item : f.items) {
      if (item == 0) break;
      std::string value;
      if (item == kBeamWord) value = system.IsBeamInRange() ? "" : "Not";
      else system.GetInfoText(item, value);
      args.push_back(value);
    }
  }
  const std::string whole = FormatText(vqui::LoadResourceString(nID), args);
  const size_t nl = whole.find('\n');
  text = whole.substr(0, nl);
  tip = nl == std::string::npos ? std::string() : whole.substr(nl + 1);
}

void VQMainFrame::OnUpdateInfoPane(CCmdUI* pCmdUI) {
  VQViewManager* manager = ViewManager();
  VQSystem* system = manager ? manager->GetSystem(-2) : nullptr;
  if (!system) return;
  // Menu items can share these command ids, and only the status bar's update object carries this
  // marker. The check must stay ahead of the cast below, which is valid for that object alone.
  if (pCmdUI->m_pMenu != kStatusBarMenuMarker) {
    pCmdUI->ContinueRouting();  // a menu item with a pane's id: its own rules
    return;
  }
  auto* pane = static_cast<VQStatusCmdUI*>(pCmdUI);
  int iconWidth = 0;
  if (pCmdUI->m_nID == ID_INDICATOR_ALIGNED) {
    HICON icon = system->IsBeamInRange() ? nullptr : BeamOutIcon();
    // A null icon is set as well, so that an earlier beam-out icon goes away once the beam is back
    // in range.
    pane->SetIcon(icon);
    if (icon) iconWidth = GetSystemMetrics(SM_CXSMICON);
  }
  std::string text, tip;
  FormatInfoPane(pCmdUI->m_nID, *system, text, tip);
  CDC dc;
  CFont* old = dc.SelectObject(m_wndStatusBar.GetFont());
  const int width = dc.GetTextExtent(text).cx;
  if (old) dc.SelectObject(old);
  pane->SetText(text.c_str());
  pane->SetTipText(tip.c_str());
  // The pane follows its content at every update: a text 60 pixels wide with a 16 pixel icon asks
  // for 76, and for 60 without the icon.
  pane->SetPaneWidth(width + iconWidth);
}

void VQMainFrame::OnToolbarDropDown(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = TBDDRET_DEFAULT;
  const auto* notice = reinterpret_cast<const NMTOOLBAR*>(pNMHDR);
  if (static_cast<UINT>(notice->iItem) != ID_ALIGN_ZOOM) return;
  CRect r;
  m_wndToolBar.GetToolBarCtrl().GetRect(ID_ALIGN_ZOOM, &r);
  // The button's rectangle is in tool bar coordinates, but the menu is placed in screen
  // coordinates. Its right edge lines up with the button's.
  m_wndToolBar.ClientToScreen(&r);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  const char* const labels[] = {"1 X", "2 X", "4 X", "8 X", "16 X"};
  // The five zoom command ids must be consecutive; both this loop and the shift below count from
  // the first.
  for (UINT i = 0; i < 5; ++i) menu.AppendMenu(MF_STRING, ID_ZOOM_1X + i, labels[i]);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command. A menu closed
  // without a choice returns 0, which the range test below turns away.
  const UINT chosen = static_cast<UINT>(
      menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_RIGHTBUTTON, r.right, r.bottom, this));
  VQViewManager* manager = ViewManager();
  if (chosen < ID_ZOOM_1X || chosen > ID_ZOOM_16X || !manager) return;
  // The distance from the first id is the power of two: "4 X" is 2 places on, giving 1 << 2 = 4,
  // and "16 X" gives 1 << 4 = 16. The views are refreshed afterwards so that they draw with the
  // new zoom.
  manager->GetSystem(0)->SetAlignZoom(1 << (chosen - ID_ZOOM_1X));
  manager->UpdateAllViews(VQHINT_REFRESH);
}

void VQMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  // The menu is recognised by its close command, not by its position, as GetMenuState answers -1
  // for an id it does not hold. The file entries are built before the base class runs, so that its
  // updating of the menu items covers them too.
  if (!bSysMenu && pPopupMenu &&
      pPopupMenu->GetMenuState(ID_DATA_CLOSE, MF_BYCOMMAND) != static_cast<UINT>(-1))
    if (VQViewManager* manager = ViewManager()) {
      manager->BuildOpenFileMenu(pPopupMenu);
      DrawMenuBar();
    }
  CFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}

void VQMainFrame::GetMessageString(UINT nID, std::string& rMessage) const {
  VQViewManager* manager = ViewManager();
  // In a file mode the idle text of the message pane is the current file's name; other ids and
  // modes keep the framework's strings.
  if (nID == AFX_IDS_IDLEMESSAGE && manager && IsFileMode(manager->GetMode())) {
    std::string path;
    manager->GetCurrentFilePath(path);
    const size_t slash = path.find_last_of('/');
    // Only the part after the last slash is shown, so "data/run1.dat" becomes "run1.dat"; a path
    // without a slash is shown whole.
    rMessage = slash == std::string::npos ? path : path.substr(slash + 1);
    return;
  }
  CFrameWnd::GetMessageString(nID, rMessage);
}
