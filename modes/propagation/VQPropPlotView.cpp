/*
 * Keeps the cursors and selections of a plot view and turns painting, printing and mouse input
 * into drawings of the page. DrawPlot copies the members into the renderer's input, lets the
 * derived view complete it through FillPlotInput, and passes the result on to OnPlotDrawn. The hit
 * rectangle saved from one drawing decides whether the next mouse press starts a drag. While a
 * drag lasts, each mouse move places the cursor and redraws at once.
 */
#include "modes/propagation/VQPropPlotView.h"

#include <algorithm>
#include <cstdint>

#include "modes/propagation/VQPropContextMenu.h"
#include "platform/ui/app.h"
#include "platform/ui/wnddc.h"
#include "shell/VQApp.h"
#include "shell/VQMessages.h"
#include "shell/VQViewManager.h"

using namespace vqprop;

IMPLEMENT_DYNAMIC(VQPropPlotView, CView)

BEGIN_MESSAGE_MAP(VQPropPlotView, CView)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

VQViewManager* VQPropPlotView::Manager() {
  VQApp* app = GetVQApp();
  return app ? app->GetViewManager() : nullptr;
}

VQSystem* VQPropPlotView::SystemOf(int which) {
  if (VQViewManager* manager = Manager()) return manager->GetSystem(which);
  return nullptr;
}

void VQPropPlotView::DrawPlot(CDC* pDC, CPrintInfo* pInfo) {
  VQPropPlotInput input;
  input.points = &m_points;
  input.select2D = m_select2D;
  input.show3D = m_3DView;
  input.internalCursor = m_internalCursor;
  input.externalCursor = m_externalCursor;
  input.internalCursorShown = m_internalCursorShown;
  input.externalCursorShown = m_externalCursorShown;
  FillPlotInput(input);
  VQPropPlotOutput output;
  // Without a DC the page goes directly to the window, which is how cursor moves are shown without
  // waiting for a paint message.
  if (pDC) {
    output = DrawPropPlotPage(*pDC, pInfo, input);
  } else {
    CClientDC dc(this);
    output = DrawPropPlotPage(dc, nullptr, input);
  }
  // When no marker was drawn, the last hit rectangle stays in force.
  if (output.markerDrawn) m_cursorHit = output.cursorHit;
  OnPlotDrawn(output);
}

// The paint DC is the window's own DC here.
void VQPropPlotView::OnDraw(CDC* pDC) { DrawPlot(pDC); }

BOOL VQPropPlotView::OnPreparePrinting(CPrintInfo* pInfo) {
  // Page 1 is the plot, drawn here; for page 2 the main window is asked to print the results.
  pInfo->SetMaxPage(2);
  return DoPreparePrinting(pInfo);
}

void VQPropPlotView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  if (pInfo->m_nCurPage == 1) {
    DrawPlot(pDC, pInfo);
    return;
  }
  if (CWnd* main = AfxGetMainWnd())
    main->SendMessage(VQM_PRINTRESULTS, reinterpret_cast<WPARAM>(pDC), reinterpret_cast<LPARAM>(pInfo));
}

void VQPropPlotView::OnContextMenu(CWnd*, CPoint point) { VQPropTrackContextMenu(*this, point); }

bool VQPropPlotView::ResizedTo(const WINDOWPOS* pos, int& cx, int& cy) const {
  if (!pos || (pos->flags & SWP_NOSIZE) || !IsWindowVisible()) return false;
  cx = pos->cx;
  cy = pos->cy;
  return true;
}

bool VQPropPlotView::CursorShown() const {
  return (m_select2D == kSelectInternal ? m_internalCursorShown : m_externalCursorShown) != 0;
}

void VQPropPlotView::PlaceCursor(int value) {
  // Rounded down to an even number, as a sample takes two units: 7 becomes 6.
  if (m_select2D == kSelectInternal) m_internalCursor = value / 2 * 2;
  else m_externalCursor = value;
}

int VQPropPlotView::StepCursor(int direction) {
  // Answers 0 when no cursor is shown or a drag is under way, so a step can't compete with the
  // mouse.
  if (!CursorShown() || m_dragging) return 0;
  const int step = direction == 1 ? 1 : -1;
  if (m_select2D == kSelectInternal)
    m_internalCursor = std::clamp(m_internalCursor + step, 0, kInternalCursorMax);
  else m_externalCursor = std::clamp(m_externalCursor + step, 0, kExternalCursorMax);
  DrawPlot();
  return 1;
}

void VQPropPlotView::PlaceInternalCursorAtLens() {
  // The lens travel of 3200 counts spans the plot's 520 units.
  const int64_t position =
      int64_t{m_points.basePosition} + int64_t{VQLENS_SEGMENT} * m_points.segment[VQAXIS_X];
  // Position 1600 gives cursor 260; the full travel would give 520 and is held at 518, the last
  // sample.
  m_internalCursor = static_cast<int>(
      std::clamp<int64_t>(position * kDistanceAxisWidth / VQLENS_TRAVEL, 0, kInternalCursorMax));
}

void VQPropPlotView::Redraw() {
  Invalidate(FALSE);
  UpdateWindow();
}

void VQPropPlotView::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!CursorShown()) return;
  const POINT p = VQPropPageFromClient(point);
  if (p.x >= m_cursorHit.left && p.x < m_cursorHit.right && p.y >= m_cursorHit.top &&
      p.y < m_cursorHit.bottom) {
    // With the capture, moves and the button release arrive even when the pointer leaves the view.
    SetCapture();
    m_dragging = 1;
    return;
  }
  CView::OnLButtonDown(nFlags, point);
}

void VQPropPlotView::OnMouseMove(UINT nFlags, CPoint point) {
  if (!m_dragging) {
    CView::OnMouseMove(nFlags, point);
    return;
  }
  // Dragging past either edge leaves the cursor at that edge, so a drag covers 0 to 518.
  const int x = std::clamp(static_cast<int>(VQPropPageFromClient(point).x), kPlotLeft, kPlotRight);
  PlaceCursor(x - kPlotLeft);
  DrawPlot();
}

void VQPropPlotView::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!m_dragging) {
    CView::OnLButtonUp(nFlags, point);
    return;
  }
  ReleaseCapture();
  m_dragging = 0;
}

void VQPropPlotView::OnCaptureChanged(CWnd* pWnd) {
  // Capture passing to another window ends the drag, even without a button release.
  if (pWnd == this) return;
  m_dragging = 0;
  CView::OnCaptureChanged(pWnd);
}
