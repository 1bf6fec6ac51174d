// What the live and the file propagation plot views share: the copy of the focus points
// they draw from, the 2D and 3D selections, the measurement cursors with their marker's
// hit rectangle, the cursor drag and step, the context menu, and the two-page print job
// (the plot, then the results page that the mode's result view prints).
#pragma once

#include "core/VQRecords.h"
#include "modes/propagation/VQPropPlot.h"
#include "platform/ui/view.h"

class VQSystem;
class VQViewManager;

class VQPropPlotView : public CView {
  DECLARE_DYNAMIC(VQPropPlotView)
 public:
  VQPropPlotView() = default;

  // Renders the page for the window (no DC) or on the DC given: the paint DC, or the
  // printer DC of a print job with its print information.
  void DrawPlot(CDC* pDC = nullptr, CPrintInfo* pInfo = nullptr);

  int GetSelect2D() const { return m_select2D; }
  int Get3DView() const { return m_3DView; }
  int GetInternalCursor() const { return m_internalCursor; }
  int GetExternalCursor() const { return m_externalCursor; }
  int IsDragging() const { return m_dragging; }
  const RECT& GetCursorHit() const { return m_cursorHit; }
  const VQFocusPoints& GetPoints() const { return m_points; }

  void OnDraw(CDC* pDC) override;
  // Two pages: the plot, then the results page.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  // Page 1 the plot; every later page goes to the main window as VQM_PRINTRESULTS, whose
  // relay lets the mode's result view print it on the same DC.
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnCaptureChanged(CWnd* pWnd);
  // Menu 130's first sub-menu at the point (the client origin for the keyboard), owned by
  // the main window, so that its commands reach the program's command map.
  void OnContextMenu(CWnd* pWnd, CPoint point);

  DECLARE_MESSAGE_MAP()

 protected:
  // What the renderer needs beyond the view's own state.
  virtual void FillPlotInput(VQPropPlotInput& input) = 0;
  virtual void OnPlotDrawn(const VQPropPlotOutput&) {}

  // The view manager (null without the program, as in tests of a view alone), and a data
  // set through it: 0 the live one, -2 the current mode's.
  static VQViewManager* Manager();
  static VQSystem* SystemOf(int which);

  // Whether the cursor of the current plot is shown.
  bool CursorShown() const;
  // The cursor of the current plot at value (the internal one lowered to an even value).
  void PlaceCursor(int value);
  // The cursor of the current plot one step forward (direction 1) or back; answers 1 when
  // it stepped (the cursor shown and not being dragged).
  int StepCursor(int direction);
  // The internal cursor at the lens position of the copied points.
  void PlaceInternalCursorAtLens();
  // Invalidate without erasing, then repaint now.
  void Redraw();
  // The new size of a visible view that was resized, else false (a hidden view of another
  // mode keeps its mode's stored sizes).
  bool ResizedTo(const WINDOWPOS* pos, int& cx, int& cy) const;

  VQFocusPoints m_points;
  int m_select2D = vqprop::kSelectInternal;
  int m_internalCursor = 0;
  int m_externalCursor = 0;
  int m_internalCursorShown = 0;
  int m_externalCursorShown = 0;
  int m_3DView = 0;
  int m_dragging = 0;
  RECT m_cursorHit = vqprop::kInitialCursorHit;
};
