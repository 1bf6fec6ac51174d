/*
 * Records what the view manager sends to its views and imitates how they save pane sizes. The fake
 * classes are created by name and share one base, whose handlers append to a single process-wide
 * list. Tests read that list directly or filter it by message. Resizing takes a second path, from
 * the window procedure into the data set of the live system or the shown file. The list and the
 * count of live views outlast a test, so notes must be cleared between checks.
 */
#include "tests/shell/support_views.h"

#include "core/VQSystem.h"
#include "shell/VQApp.h"
#include "shell/VQMessages.h"
#include "shell/VQModes.h"
#include "shell/VQViewManager.h"

namespace vqtest {

namespace {
int g_alive = 0;
}

std::vector<ViewNote>& ViewNotes() {
  static std::vector<ViewNote> notes;
  return notes;
}

// Both values must match. A view that got the message twice appears twice, so a test can detect a
// repeated delivery.
std::vector<std::string> ViewsThatGot(UINT message, WPARAM wParam) {
  std::vector<std::string> views;
  for (const ViewNote& n : ViewNotes())
    if (n.message == message && n.wParam == wParam) views.push_back(n.view);
  return views;
}

int LiveFakeViews() { return g_alive; }

FakeModeView::FakeModeView(int mode, int pane, bool fileView)
    : m_mode(mode), m_pane(pane), m_fileView(fileView) {
  ++g_alive;
}

FakeModeView::~FakeModeView() { --g_alive; }

// Hints share the list with messages and are told apart by message 0. GetRuntimeClass is virtual,
// so this shared code notes the name of the derived class.
void FakeModeView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  ViewNotes().push_back({GetRuntimeClass()->m_lpszClassName, 0, 0, lHint});
}

LRESULT FakeModeView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Both ends of the range are included. The message is noted and still goes on to CView.
  if (message >= VQM_ITEMCHANGED && message <= VQM_PRINTRESULTS)
    ViewNotes().push_back({GetRuntimeClass()->m_lpszClassName, message, wParam, lParam});
  // The print commands a view is sent (noted, not carried out).
  if (message == WM_COMMAND && (LOWORD(wParam) == ID_FILE_PRINT || LOWORD(wParam) == ID_FILE_PRINT_PREVIEW)) {
    // Only the low word is kept, so a search for ID_FILE_PRINT matches whatever notification code
    // the high word carried.
    ViewNotes().push_back({GetRuntimeClass()->m_lpszClassName, WM_COMMAND, LOWORD(wParam), 0});
    return 0;
  }
  if (message == WM_WINDOWPOSCHANGED) {
    const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
    // Moves and changes of stacking order send this message too; with SWP_NOSIZE set, cx and cy
    // carry no new size.
    if (pos && !(pos->flags & SWP_NOSIZE)) StoreSize(pos->cx, pos->cy);
  }
  return CView::WindowProc(message, wParam, lParam);
}

void FakeModeView::StoreSize(int cx, int cy) {
  VQApp* app = GetVQApp();
  VQViewManager* manager = app ? app->GetViewManager() : nullptr;
  // A file view stores into its own data set, shown or not: the current one while shown.
  VQSystem* system = manager ? manager->GetSystem(m_fileView ? -2 : 0) : nullptr;
  // Large-font panes have no stored size, and a hidden pane must not overwrite the size saved
  // while it was shown.
  if (!system || m_pane == VQPANE_LARGEFONT || !IsWindowVisible()) return;
  int width = 0, height = 0;
  // A file view carries VQMODE_FIRST_FILE, which has no case below; its sizes belong to the
  // alignment keys of the file's data set.
  const int mode = m_fileView ? VQMODE_ALIGN : m_mode;
  switch (mode) {
    case VQMODE_PROP: system->GetPropPaneSize(width, height); break;
    case VQMODE_POINTING: system->GetPointingPaneSize(width, height); break;
    default: system->GetAlignPaneSize(width, height); break;
  }
  // Each pane replaces one dimension of the pair just read and writes both back. With 600 x 200
  // stored, a plot resized to 700 x 400 stores 700 x 200, leaving the setup pane's height alone.
  if (m_pane == VQPANE_PLOT) width = cx;
  else height = cy;
  switch (mode) {
    case VQMODE_PROP: system->SetPropPaneSize(width, height); break;
    case VQMODE_POINTING: system->SetPointingPaneSize(width, height); break;
    default: system->SetAlignPaneSize(width, height); break;
  }
}

// The class names the view manager looks up.
#define VQ_FAKE_VIEW(name, mode, pane, file)   \
  class name : public FakeModeView {           \
    DECLARE_DYNCREATE(name)                    \
   public:                                     \
    name() : FakeModeView(mode, pane, file) {} \
  };                                           \
  IMPLEMENT_DYNCREATE(name, CView)

// The runtime classes name CView as their base, since FakeModeView declares no runtime class of
// its own.
VQ_FAKE_VIEW(VQAlignView, VQMODE_ALIGN, VQPANE_PLOT, false)
VQ_FAKE_VIEW(VQAlignParamSetup, VQMODE_ALIGN, VQPANE_SETUP, false)
VQ_FAKE_VIEW(VQAlignLFView, VQMODE_ALIGN, VQPANE_LARGEFONT, false)
VQ_FAKE_VIEW(VQPropView, VQMODE_PROP, VQPANE_PLOT, false)
VQ_FAKE_VIEW(VQPropParamSetup, VQMODE_PROP, VQPANE_SETUP, false)
VQ_FAKE_VIEW(VQExtPropLFView, VQMODE_PROP, VQPANE_LARGEFONT, false)
VQ_FAKE_VIEW(VQPointingView, VQMODE_POINTING, VQPANE_PLOT, false)
VQ_FAKE_VIEW(VQPointingParamSetup, VQMODE_POINTING, VQPANE_SETUP, false)
VQ_FAKE_VIEW(VQPointingLFView, VQMODE_POINTING, VQPANE_LARGEFONT, false)
VQ_FAKE_VIEW(VQFAlignView, VQMODE_FIRST_FILE, VQPANE_PLOT, true)
VQ_FAKE_VIEW(VQFAlignParamSetup, VQMODE_FIRST_FILE, VQPANE_SETUP, true)
VQ_FAKE_VIEW(VQFAlignLFView, VQMODE_FIRST_FILE, VQPANE_LARGEFONT, true)

#undef VQ_FAKE_VIEW

}  // namespace vqtest
