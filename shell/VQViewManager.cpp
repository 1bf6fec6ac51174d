/*
 * Builds the views of the program's modes and shows one mode's set at a time in two nested
 * splitters. CreateModeViews makes the splitters with placeholder panes and then calls AddView for
 * the live modes, which records a slot per view. SwitchMode swaps a mode's views into the panes,
 * stores the mode and has LayoutPanes size them from the current data set. SendToViews and
 * UpdateAllViews carry messages and hints out to the views. Slots and placeholders keep a window
 * handle next to the pointer, so that a window that has gone is recognised before the pointer is
 * used.
 */
#include "shell/VQViewManager.h"

#include <cstring>

#include "core/VQMessage.h"
#include "core/VQSystem.h"
#include "platform/ui/uicore.h"
#include "resources/ids.h"
#include "shell/VQADoc.h"
#include "shell/VQMainFrame.h"

IMPLEMENT_DYNAMIC(VQViewManager, CCmdTarget)

int VQViewManager::s_nNextViewId = VQViewManager::kFirstViewId;
int VQViewManager::s_nNextFileMode = VQMODE_FIRST_FILE;

namespace {

// The view classes of the live modes 1 to 5 and of the file types 1 to 7, plot, panel and
// large-font view.
struct ViewClasses {
  int key;
  const char* names[VQPANE_COUNT];
};

const ViewClasses kLiveModeViews[] = {
    {VQMODE_ALIGN, {"VQAlignView", "VQAlignParamSetup", "VQAlignLFView"}},
    {VQMODE_PROP, {"VQPropView", "VQPropParamSetup", "VQExtPropLFView"}},
    {VQMODE_POINTING, {"VQPointingView", "VQPointingParamSetup", "VQPointingLFView"}},
    {VQMODE_SECMOM, {"VQSecMomView", "VQSecMomParamSetup", "VQSecMomLFView"}},
    {VQMODE_USERSETUP, {"VQUserSetupView", "VQUserSetupParam", "VQUserSetupLFView"}},
};

const ViewClasses kFileTypeViews[] = {
    {VQFILE_FRD, {"VQFPropView", "VQFPropParamSetup", "VQFExtPropLFView"}},
    {VQFILE_PRD, {"VQFAlignView", "VQFAlignParamSetup", "VQFAlignLFView"}},
    {VQFILE_PTD, {"VQFPointingView", "VQFPointingParamSetup", "VQFPointingLFView"}},
    {VQFILE_SMD, {"VQFSecMomView", "VQFSecMomParamSetup", "VQFSecMomLFView"}},
    {VQFILE_TEXT, {"VQFUserSetupView", "VQFUserSetupParam", "VQUserSetupLFView"}},
    {VQFILE_STD, {"VQStatsView", "VQStatsParam", "VQStatsLFView"}},
};

template <size_t N>
const char* FindName(const ViewClasses (&table)[N], int key, int pane) {
  // An unknown key or a pane outside 0 to VQPANE_COUNT - 1 gives null. ViewClass and AddView
  // accept that null and do nothing, so a gap in a table ends as a placeholder pane.
  if (pane < 0 || pane >= VQPANE_COUNT) return nullptr;
  for (const ViewClasses& c : table)
    if (c.key == key) return c.names[pane];
  return nullptr;
}

bool OnlyToCurrentMode(UINT message) {
  return message == VQM_FILEPARAMCHANGED || message == VQM_FILESETITEM || message == VQM_PRINTRESULTS;
}

}  // namespace

// ---- slots and records -------------------------------------------------------------------

VQViewSlot::VQViewSlot(int mode, int pane, CView* view)
    : m_pView(view), m_nMode(mode), m_nPane(pane), m_hWndView(view ? view->m_hWnd : nullptr) {}

CView* VQViewSlot::GetLiveView() const {
  // m_pView may point to a view already deleted, so it is only compared here, not dereferenced.
  // The handle has to map back to the same object: a handle since reused for another window gives
  // a different pointer, and the answer is null.
  return m_hWndView && CWnd::FromHandle(m_hWndView) == m_pView ? m_pView : nullptr;
}

// ---- construction ------------------------------------------------------------------------

VQViewManager::VQViewManager() : m_pSystem(new VQSystem) {}

VQViewManager::~VQViewManager() {
  for (VQViewSlot* slot : m_slots) delete slot;
  m_slots.clear();
  delete m_pSystem;
  m_pSystem = nullptr;
  // Slots do not own their views, but a file record owns its data set, which has to be deleted
  // while the record still points to it.
  for (VQOpenFileRecord* record : m_files) {
    delete record->m_pSystem;
    delete record;
  }
  m_files.clear();
}

VQSystem* VQViewManager::GetSystem(int which) {
  if (which == 0) return m_pSystem;
  if (which != -2) return nullptr;
  const int mode = GetMode();
  if (!IsFileMode(mode)) return m_pSystem;
  for (VQOpenFileRecord* record : m_files)
    if (record->m_nMode == mode) return record->m_pSystem;
  return nullptr;
}

// When no record has the current mode, path keeps what the caller put in it.
void VQViewManager::GetCurrentFilePath(std::string& path) const {
  const int mode = GetMode();
  for (const VQOpenFileRecord* record : m_files)
    if (record->m_nMode == mode) {
      path = record->m_strPath;
      return;
    }
}

// ---- views -------------------------------------------------------------------------------

const char* VQViewManager::ViewClassName(int mode, int pane) { return FindName(kLiveModeViews, mode, pane); }

const char* VQViewManager::FileViewClassName(int fileType, int pane) {
  return FindName(kFileTypeViews, fileType, pane);
}

const CRuntimeClass* VQViewManager::ViewClass(const char* className) {
  if (!className) return nullptr;
  const CRuntimeClass* c = CRuntimeClass::FromName(className);
  // The name may be unknown, a class without a create function cannot be instantiated, and one not
  // derived from CView cannot be held in a slot. All three cases give null, and AddView then makes
  // nothing.
  if (!c || !c->m_pfnCreateObject || !c->IsDerivedFrom(RUNTIME_CLASS(CView))) return nullptr;
  return c;
}

BOOL VQViewManager::CreateModeViews(VQMainFrame* pFrame, LPCREATESTRUCT, CCreateContext* pContext) {
  if (m_bCreated) return TRUE;
  if (!pFrame) return FALSE;
  VQSplitter& outer = pFrame->m_wndOuterSplitter;
  VQSplitter& inner = pFrame->m_wndInnerSplitter;
  const CSize none(0, 0);
  if (!outer.CreateStatic(pFrame, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  if (!outer.CreateView(0, 0, RUNTIME_CLASS(VQAView), none, pContext)) return FALSE;
  if (!outer.CreateView(0, 1, RUNTIME_CLASS(VQAView), none, pContext)) return FALSE;
  // The inner splitter sits inside the outer one's right pane and divides it into two rows, the
  // setup panel above and the large-font view below. The plot has the left pane.
  if (!inner.CreateStatic(outer.GetPane(0, 1), 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  if (!inner.CreateView(0, 0, RUNTIME_CLASS(VQAView), none, pContext)) return FALSE;
  if (!inner.CreateView(1, 0, RUNTIME_CLASS(VQAView), none, pContext)) return FALSE;

  m_pPlaceholder[VQPANE_PLOT] = outer.GetPane(0, 0);
  m_pPlaceholder[VQPANE_SETUP] = inner.GetPane(0, 0);
  m_pPlaceholder[VQPANE_LARGEFONT] = inner.GetPane(1, 0);
  for (int pane = 0; pane < VQPANE_COUNT; ++pane) m_hPlaceholder[pane] = m_pPlaceholder[pane]->m_hWnd;

  // This has to be set before the loop below: AddView attaches a new view to m_pDocument and skips
  // that step when it is null.
  m_pDocument = pContext ? DYNAMIC_DOWNCAST(VQADoc, pContext->m_pCurrentDoc) : nullptr;
  m_pMainFrame = pFrame;
  for (int mode = VQMODE_ALIGN; mode <= VQMODE_LAST_LIVE; ++mode)
    for (int pane = 0; pane < VQPANE_COUNT; ++pane)
      AddView(mode, pane, ViewClass(ViewClassName(mode, pane)), pane == VQPANE_PLOT ? &outer : &inner);
  m_bCreated = 1;
  return TRUE;
}

void VQViewManager::AddView(int mode, int pane, const CRuntimeClass* pViewClass, CWnd* pParent) {
  if (FindView(mode, pane) || !pViewClass || !pParent) return;
  CObject* object = pViewClass->CreateObject();
  auto* view = DYNAMIC_DOWNCAST(CView, object);
  // An object that is no CView has no window whose end would delete it, so it is deleted here.
  if (!view) {
    delete object;
    return;
  }
  // A view whose window is not made deletes itself (PostNcDestroy).
  if (!view->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), pParent, static_cast<UINT>(s_nNextViewId),
                    nullptr))
    return;
  if (m_pDocument) m_pDocument->AddView(view);
  m_slots.push_back(new VQViewSlot(mode, pane, view));
  // Advanced only once a view is recorded, so after a failed Create the next view tries the same
  // id. The first view gets 5678 (kFirstViewId), the second 5679.
  ++s_nNextViewId;
}

void VQViewManager::RemoveView(int mode, int pane) {
  for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
    // The pointer is copied out because erase(it) invalidates the iterator, and the slot still has
    // to be deleted after that.
    VQViewSlot* slot = *it;
    if (slot->m_nMode != mode || slot->m_nPane != pane) continue;
    if (CView* view = slot->GetLiveView()) view->DestroyWindow();
    m_slots.erase(it);
    delete slot;
    return;
  }
}

CView* VQViewManager::FindView(int mode, int pane) const {
  for (const VQViewSlot* slot : m_slots)
    if (slot->m_nMode == mode && slot->m_nPane == pane) return slot->GetLiveView();
  return nullptr;
}

// pane indexes the placeholder arrays unchecked, so it must lie in 0 to VQPANE_COUNT - 1.
CWnd* VQViewManager::PaneView(int mode, int pane) const {
  if (CView* view = FindView(mode, pane)) return view;
  // A mode without its view shows the pane's empty placeholder.
  if (m_hPlaceholder[pane] && CWnd::FromHandle(m_hPlaceholder[pane]) == m_pPlaceholder[pane])
    return m_pPlaceholder[pane];
  return nullptr;
}

// ---- modes and layout ----------------------------------------------------------------------

int VQViewManager::SwitchMode(int mode) {
  // Choosing the current mode again swaps nothing, lays nothing out and sends no hint.
  if (mode == GetMode()) return 1;
  VQMainFrame* frame = m_pMainFrame;
  if (frame && frame->m_hWnd) {
    CWnd* plot = PaneView(mode, VQPANE_PLOT);
    if (plot) frame->m_wndOuterSplitter.SwapPane(0, 0, plot);
    if (CWnd* panel = PaneView(mode, VQPANE_SETUP)) frame->m_wndInnerSplitter.SwapPane(0, 0, panel);
    if (CWnd* large = PaneView(mode, VQPANE_LARGEFONT)) frame->m_wndInnerSplitter.SwapPane(1, 0, large);
    frame->SetActiveView(DYNAMIC_DOWNCAST(CView, plot), FALSE);
  }
  // The mode is stored before LayoutPanes and GetCurrentFilePath run, because both read it. Stored
  // later, they would use the pane sizes and the file of the mode being left.
  m_nMode.store(mode);
  LayoutPanes();
  if (frame && frame->m_hWnd) {
    if (IsFileMode(mode)) {
      std::string path;
      GetCurrentFilePath(path);
      frame->m_wndToolBar.ShowFileName(1);
      frame->m_wndToolBar.SetFileName(path);
    } else {
      frame->m_wndToolBar.ShowFileName(0);
    }
    frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
  }
  return 1;
}

void VQViewManager::LayoutPanes() {
  // A file mode without a record has no data set. The panes then keep their sizes and no hint goes
  // out.
  VQSystem* system = GetSystem(-2);
  if (!system) return;
  const int mode = GetMode();
  int width = 300, height = 400;
  switch (mode) {
    case VQMODE_PROP: system->GetPropPaneSize(width, height); break;
    case VQMODE_POINTING: system->GetPointingPaneSize(width, height); break;
    case VQMODE_SECMOM: system->GetSecMomPaneSize(width, height); break;
    default: system->GetAlignPaneSize(width, height); break;  // alignment, user setup, files
  }
  VQMainFrame* frame = m_pMainFrame;
  if (frame && frame->m_hWnd) {
    if (CView* panel = FindView(mode, VQPANE_SETUP))
      panel->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->m_wndInnerSplitter.SetRowInfo(0, height, 10);
    frame->m_wndOuterSplitter.SetColumnInfo(0, width, 10);
    // The sizes set above take effect only with RecalcLayout. The outer splitter goes first, since
    // its right pane decides how much room the inner one has.
    frame->m_wndOuterSplitter.RecalcLayout();
    frame->m_wndInnerSplitter.RecalcLayout();
  }
  UpdateAllViews(VQHINT_LAYOUT);
}

// ---- messages to the views ---------------------------------------------------------------

void VQViewManager::SendToViews(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!vqui::IsGuiThread()) {
    // Delivered on the user-interface thread while the caller waits, as a send would be.
    vqui::CallOnGuiThread([&] { SendToViews(message, wParam, lParam); });
    return;
  }
  const bool currentOnly = OnlyToCurrentMode(message);
  // Read after the hand-over to the user-interface thread, so the filter goes by the mode at
  // delivery, not by the mode at the time of the call.
  const int mode = GetMode();
  // The receivers may add or remove views: the list is taken first, each view looked up
  // by its window when its turn comes.
  std::vector<std::pair<int, HWND>> targets;
  targets.reserve(m_slots.size());
  for (const VQViewSlot* slot : m_slots)
    if (!currentOnly || slot->m_nMode == mode) targets.emplace_back(slot->m_nMode, slot->m_hWndView);
  for (const auto& target : targets)
    if (CWnd* view = CWnd::FromHandle(target.second)) view->SendMessage(message, wParam, lParam);
}

void VQViewManager::UpdateAllViews(LPARAM hint) {
  // The null sender means that no attached view is left out. Unlike SendToViews, this does not
  // change threads, so call it on the user-interface thread.
  if (m_pDocument) m_pDocument->UpdateAllViews(nullptr, hint, nullptr);
}

// ---- hardware start-up -------------------------------------------------------------------

int VQViewManager::InitSystem() {
  switch (RunHardwareStartup()) {
    case VQDEV_WRITE_FAILED:  // a lens or detector chosen at start-up could not be selected
      ShowMessage(IDS_ACCESSORY_SELECT_FAILED, MB_ICONEXCLAMATION, VQMSG_NOHELP, VQMSG_SHOW);
      ShowMessage(IDS_ACCESSORY_RESTART, MB_ICONEXCLAMATION, VQMSG_NOHELP, VQMSG_SHOW);
      break;
    case VQDEV_SWITCHED:  // a lens or detector was switched: the program starts again
      ShowMessage(IDS_ACCESSORY_RESTART, MB_ICONEXCLAMATION, VQMSG_NOHELP, VQMSG_SHOW);
      break;
    default: return 1;  // the device is ready, or the program runs without one
  }
  // SendMessage returns only after the exit command has been handled. The answer is 0 even when
  // there is no main window to send it to.
  if (m_pMainFrame && m_pMainFrame->m_hWnd) m_pMainFrame->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
  return 0;
}
