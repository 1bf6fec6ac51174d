// What the two pointing plot views share: the picture (two strip charts of the filtered
// X and Y values, one pixel per sample, a polar plot, the vertical full scale and the
// run's captions) composed in a 1024 x 768 page off screen and copied in one transfer; the
// measurement cursor with its marker, the mouse that drags it and the cursor steps; the
// printed job (the plot, then the mode's statistics report); the context menu. The live
// run (VQPointingView) and an opened pointing file (VQFPointingView) differ in where their
// numbers come from and in a few captions.
#pragma once

#include <string>

#include "modes/pointing/VQPointingCalc.h"
#include "platform/ui/ui.h"

class VQDrawResources;

class VQPointingPlotView : public CView {
  DECLARE_DYNAMIC(VQPointingPlotView)
 public:
  static constexpr int kPageWidth = 1024;
  static constexpr int kPageHeight = 768;
  static constexpr int kFooterBottom = 691;  // the printed status-bar footer ends here
  static constexpr int kChartLeft = 30;      // x of sample 0
  static constexpr int kMaxCursor = VQPointingCalc::kSamples;

  VQPointingPlotView();
  ~VQPointingPlotView() override;

  // Draws the picture on the view's window (no DC), or on the printer's or the print
  // preview's DC; runs the computation first.
  void DrawPlot(CDC* pDC, CPrintInfo* pInfo);
  // Computes and copies the picture to the target: a screen picture at the screen's size,
  // or a printed page 11 inches across with the footer. Answers FALSE when nothing could
  // be drawn (no drawing resources, no bitmap of that size); the numbers are computed in
  // every case.
  BOOL RenderPlot(CDC& target, BOOL printing);
  // The cursor marker (inverting) at the cursor index; its rectangle becomes the hit
  // rectangle of the mouse.
  void DrawCursorMarker(CDC* pDC);
  void SetCursorIndex(int index);

  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnCaptureChanged(CWnd* pWnd);
  void OnContextMenu(CWnd* pWnd, CPoint point);

  // The numbers of the last redraw: the statistics the table copies and the cursor readout.
  const VQPointingCalc& Calc() const { return m_calc; }
  int GetCursorIndex() const { return m_calc.m_cursorIndex; }
  int IsCursorOn() const { return m_cursorOn; }
  int IsDragging() const { return m_dragging; }
  const CRect& GetMarkerRect() const { return m_markerRect; }
  int GetHours() const { return m_hours; }
  int GetMinutes() const { return m_minutes; }
  float GetAzimuth() const { return m_azimuth; }

  // The captions of the current numbers, as the picture shows them.
  std::string FullScaleCaption(bool negative) const;
  std::string DurationCaption() const;
  std::string TitleCaption() const;
  std::string FilterCaption() const;
  std::string CursorTimeCaption() const;
  std::string CursorValueCaption(int axis) const;  // 0 X, 1 Y
  virtual std::string AzimuthCaption() const = 0;

  DECLARE_MESSAGE_MAP()

 protected:
  // The computation that every redraw runs first; answers 1 when it computed.
  virtual int ComputePass() = 0;
  // Whether the polar plot is held inside its circle (and the captions' places).
  virtual bool IsLivePlot() const = 0;
  // Moves the cursor one step (forward for direction 1) unless it is off or being dragged;
  // answers 1 when it moved and was redrawn.
  int StepCursor(WPARAM direction);
  // The cursor row: on or off, the window repainted at once.
  void ShowCursor(int on);
  // The window DC picture now.
  void Redraw() { DrawPlot(nullptr, nullptr); }
  // Sends a statistics notice (message, 15106, this view) to the main window.
  void AnnounceStatistics(UINT message);

  VQPointingCalc m_calc;
  CRect m_markerRect{23, 420, 37, 427};
  int m_dragging = 0;
  int m_cursorOn = 0;
  int m_auxOption = 0;
  int m_hours = 0, m_minutes = 0;
  float m_azimuth = 0.0f;

 private:
  void DrawFrames(CDC& dc, const VQDrawResources& res);
  void DrawCurves(CDC& dc, const VQDrawResources& res, float scale);
  void DrawCaptions(CDC& dc, const VQDrawResources& res);
  CPoint LogicalPoint(CPoint point) const;
};
