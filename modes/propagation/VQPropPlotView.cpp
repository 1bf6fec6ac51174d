#include "modes/propagation/VQPropPlotView.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/wnddc.h"

using namespace vqprop;

IMPLEMENT_DYNAMIC(VQPropPlotView, CView)

BEGIN_MESSAGE_MAP(VQPropPlotView, CView)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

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
  if (pDC) {
    output = DrawPropPlotPage(*pDC, pInfo, input);
  } else {
    CClientDC dc(this);
    output = DrawPropPlotPage(dc, nullptr, input);
  }
  if (output.markerDrawn) m_cursorHit = output.cursorHit;
  OnPlotDrawn(output);
}

// The paint DC is the window's own DC here.
void VQPropPlotView::OnDraw(CDC* pDC) { DrawPlot(pDC); }

bool VQPropPlotView::CursorShown() const {
  return (m_select2D == kSelectInternal ? m_internalCursorShown : m_externalCursorShown) != 0;
}

void VQPropPlotView::PlaceCursor(int value) {
  if (m_select2D == kSelectInternal) m_internalCursor = value / 2 * 2;
  else m_externalCursor = value;
}

int VQPropPlotView::StepCursor(int direction) {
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
  if (pWnd == this) return;
  m_dragging = 0;
  CView::OnCaptureChanged(pWnd);
}
