#include "modes/pointing/VQPointingPlot.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "modes/pointing/VQPointingHooks.h"
#include "platform/win/crt.h"
#include "platform/win/numeric.h"
#include "resources/ids_pointing.h"
#include "shell/VQDrawResources.h"
#include "shell/VQMessages.h"

namespace {

// Chart geometry in page units: the X chart above the Y chart, 90 units to the full scale.
constexpr int kChartRight = 630;
constexpr int kClipRight = 635;
constexpr int kXTop = 30, kXCentre = 120, kXBottom = 210;
constexpr int kYTop = 240, kYCentre = 330, kYBottom = 420;
constexpr int kPolarLeft = 30, kPolarTop = 450, kPolarRight = 210, kPolarBottom = 630;
constexpr int kPolarX = 120, kPolarY = 540;
constexpr int kMarkerTop = 420, kMarkerBottom = 427;
constexpr int kTickStep = 60;

const char* ModeUnit(int mode) { return mode == VQPointingCalc::kAngular ? "mr" : "mm"; }

void Text(CDC& dc, const std::string& text, int left, int top, int right, int bottom, UINT format) {
  CRect r(left, top, right, bottom);
  dc.DrawText(text, &r, format);
}

}  // namespace

IMPLEMENT_DYNAMIC(VQPointingPlotView, CView)

BEGIN_MESSAGE_MAP(VQPointingPlotView, CView)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

VQPointingPlotView::VQPointingPlotView() = default;
VQPointingPlotView::~VQPointingPlotView() = default;

// The picture goes to the window in one transfer. While the window paints itself its paint
// DC is the window's DC: a second one would draw into the same buffer.
void VQPointingPlotView::OnDraw(CDC* pDC) {
  if (pDC && !pDC->m_bPrinting) RenderPlot(*pDC, FALSE);
  else DrawPlot(nullptr, nullptr);
}

void VQPointingPlotView::DrawPlot(CDC* pDC, CPrintInfo* pInfo) {
  if (pDC) {
    RenderPlot(*pDC, TRUE);
    return;
  }
  (void)pInfo;
  CDC* window = GetSafeHwnd() ? GetDC() : nullptr;
  if (!window) {
    ComputePass();  // the numbers stay current without a window
    return;
  }
  RenderPlot(*window, FALSE);
  ReleaseDC(window);
}

BOOL VQPointingPlotView::RenderPlot(CDC& target, BOOL printing) {
  ComputePass();
  VQDrawResources* res = GetDrawResources();
  if (!res) return FALSE;

  // A printed page is 11 inches across and 8.25 down; the screen picture fills the screen.
  int width, height;
  float scale;
  if (printing) {
    const int dpiX = target.GetDeviceCaps(LOGPIXELSX), dpiY = target.GetDeviceCaps(LOGPIXELSY);
    width = dpiX * 11;
    height = vq::TruncToInt32(dpiY * (768.0 / 1024.0) * 11);
    scale = static_cast<float>(dpiX * 11) / kPageWidth;
  } else {
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    scale = static_cast<float>(width) / kPageWidth;
  }

  CDC mem;
  CBitmap bitmap;
  if (width <= 0 || height <= 0 || !mem.CreateCompatibleDC(&target) ||
      !bitmap.CreateCompatibleBitmap(&target, width, height)) {
    mem.DeleteDC();
    return FALSE;
  }
  CBitmap* oldBitmap = mem.SelectObject(&bitmap);
  const int oldMode = mem.SetMapMode(MM_ANISOTROPIC);
  mem.SetWindowExt(kPageWidth, kPageHeight);
  mem.SetViewportExt(width, height);
  CFont* oldFont = mem.GetCurrentFont();
  const int oldBkMode = mem.SetBkMode(TRANSPARENT);
  const COLORREF oldBkColor = mem.SetBkColor(res->GetColor(VQRES_COLOR_BKGND));
  const COLORREF oldTextColor = mem.SetTextColor(res->GetColor(VQRES_COLOR_PLOT));
  mem.FillSolidRect(0, 0, kPageWidth, kPageHeight, res->GetColor(VQRES_COLOR_BKGND));

  DrawFrames(mem, *res);
  if (m_calc.m_statsPresent) DrawCurves(mem, *res, scale);
  DrawCaptions(mem, *res);
  if (printing) vqpointing::DrawPrintFooter(&mem, kFooterBottom);
  if (m_cursorOn) DrawCursorMarker(&mem);

  mem.SetMapMode(oldMode);
  // The page's 1024 x 768 units scaled by the width: on a screen that is not 4:3 that is
  // more or less than the bitmap holds, and only the bitmap is copied. The target is
  // addressed in its pixels, whatever mapping its owner left on it.
  const int copyWidth = std::min(width, vq::TruncToInt32(kPageWidth * static_cast<double>(scale)));
  const int copyHeight = std::min(height, vq::TruncToInt32(kPageHeight * static_cast<double>(scale)));
  const int targetMode = target.SetMapMode(MM_TEXT);
  const CPoint targetWindowOrg = target.SetWindowOrg(0, 0);
  const CPoint targetViewportOrg = target.SetViewportOrg(0, 0);
  target.BitBlt(0, 0, copyWidth, copyHeight, &mem, 0, 0, SRCCOPY);
  target.SetViewportOrg(targetViewportOrg);
  target.SetWindowOrg(targetWindowOrg);
  target.SetMapMode(targetMode);

  mem.SetTextColor(oldTextColor);
  mem.SetBkColor(oldBkColor);
  mem.SetBkMode(oldBkMode);
  if (oldFont) mem.SelectObject(oldFont);
  mem.SelectObject(oldBitmap);
  bitmap.DeleteObject();
  mem.DeleteDC();
  return TRUE;
}

// The frames' insides are the background already, filled with the page: only their
// outlines are drawn (filling them again would cost a tenth of the redraw).
void VQPointingPlotView::DrawFrames(CDC& dc, const VQDrawResources& res) {
  CPen* oldPen = dc.SelectObject(res.GetPen(VQRES_PEN_PLOT2));
  CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
  const int tops[2] = {kXTop, kYTop}, centres[2] = {kXCentre, kYCentre}, bottoms[2] = {kXBottom, kYBottom};
  for (int c = 0; c < 2; ++c) {
    dc.Rectangle(kChartLeft, tops[c], kChartRight, bottoms[c]);
    dc.MoveTo(kChartLeft, centres[c]);
    dc.LineTo(kChartRight, centres[c]);
    // Left ticks: long ones at the quarter scale, short ones at the ends and the centre.
    const int quarter = (bottoms[c] - tops[c]) / 4;
    for (int q = 0; q <= 4; ++q) {
      const int y = tops[c] + q * quarter;
      dc.MoveTo(25, y);
      dc.LineTo(q % 2 ? 35 : 30, y);
    }
    for (int x = kChartLeft + kTickStep; x < kChartRight; x += kTickStep) {
      dc.MoveTo(x, centres[c] - 5);
      dc.LineTo(x, centres[c] + 5);
    }
  }
  dc.Ellipse(kPolarLeft, kPolarTop, kPolarRight, kPolarBottom);
  dc.MoveTo(kPolarLeft, kPolarY);
  dc.LineTo(kPolarRight, kPolarY);
  dc.MoveTo(kPolarX, kPolarTop);
  dc.LineTo(kPolarX, kPolarBottom);
  if (oldBrush) dc.SelectObject(oldBrush->GetSafeHandle());
  dc.SelectObject(oldPen);
}

// Sample i goes from the filter's value before it to the value after it at x = 30 + i;
// each segment starts where the one before ended, so a chart is one polyline.
void VQPointingPlotView::DrawCurves(CDC& dc, const VQDrawResources& res, float scale) {
  const int n = std::clamp(m_calc.m_count, 0, VQPointingCalc::kSamples);
  if (n == 0) return;
  auto P = [this](double v) { return m_calc.PlotUnits(v); };
  auto device = [scale](int v) { return vq::TruncToInt32(v * static_cast<double>(scale)); };
  std::vector<POINT> line(static_cast<size_t>(n) + 1);

  struct Chart {
    int top, centre, bottom, pen;
    double VQPointingTrace::*before;
    double VQPointingTrace::*after;
    double minimum, maximum;
  };
  const Chart charts[2] = {
      {kXTop, kXCentre, kXBottom, VQRES_PEN_X, &VQPointingTrace::xBefore, &VQPointingTrace::xAfter,
       m_calc.m_minX, m_calc.m_maxX},
      {kYTop, kYCentre, kYBottom, VQRES_PEN_Y, &VQPointingTrace::yBefore, &VQPointingTrace::yAfter,
       m_calc.m_minY, m_calc.m_maxY},
  };
  for (const Chart& c : charts) {
    CRgn clip;
    clip.CreateRectRgn(device(kChartLeft), device(c.top), device(kClipRight), device(c.bottom));
    dc.SelectClipRgn(&clip);
    CPen* oldPen = dc.SelectObject(res.GetPen(c.pen));
    line[0] = POINT{kChartLeft, c.centre - P(m_calc.m_trace[0].*c.before)};
    for (int i = 0; i < n; ++i)
      line[i + 1] = POINT{kChartLeft + i + 1, c.centre - P(m_calc.m_trace[i].*c.after)};
    dc.Polyline(line.data(), n + 1);
    // The extremes as marks right of the chart.
    for (double extreme : {c.minimum, c.maximum}) {
      const int m = P(extreme);
      for (int k = 0; k < 2; ++k) {
        dc.MoveTo(kChartRight, c.centre + k - m);
        dc.LineTo(kClipRight, c.centre + k - m);
      }
    }
    dc.SelectObject(oldPen);
    dc.SelectClipRgn(nullptr);
    clip.DeleteObject();
  }

  // Polar plot: positive X to the left, positive Y upwards. The live plot holds its lines
  // inside the circle; a file's may leave it.
  const int limit = IsLivePlot() ? m_calc.PolarLimit() : 0;
  auto polar = [&](double v) { return limit ? std::clamp(P(v), -limit, limit) : P(v); };
  line[0] = POINT{kPolarX - polar(m_calc.m_trace[0].xBefore), kPolarY - polar(m_calc.m_trace[0].yBefore)};
  for (int i = 0; i < n; ++i)
    line[i + 1] = POINT{kPolarX - polar(m_calc.m_trace[i].xAfter), kPolarY - polar(m_calc.m_trace[i].yAfter)};
  CPen* oldPen = dc.SelectObject(res.GetPen(VQRES_PEN_R));
  dc.Polyline(line.data(), n + 1);
  dc.SelectObject(oldPen);
}

std::string VQPointingPlotView::FullScaleCaption(bool negative) const {
  return vqwin::FormatC(negative ? "-%4.2f %s" : "%4.2f %s", m_calc.m_fullScale * 1000,
                        ModeUnit(m_calc.m_mode));
}

std::string VQPointingPlotView::DurationCaption() const {
  std::string text = "Duration =";
  if (m_hours != 0) text = vqwin::FormatC("Duration = %d hr(s) ", m_hours);
  if (m_minutes != 0) text += vqwin::FormatC("%d min(s)", m_minutes);
  return text;
}

std::string VQPointingPlotView::TitleCaption() const {
  return vqwin::FormatC("%s %s Stability",
                        m_calc.m_option == VQPointingCalc::kAbsolute ? "Absolute" : "Relative",
                        m_calc.m_mode == VQPointingCalc::kAngular ? "Angular" : "Translational");
}

std::string VQPointingPlotView::FilterCaption() const {
  if (m_calc.m_filter == 0) return "Filter = None";
  return vqwin::FormatC("Filter = %d%%", VQPointingCalc::FilterPercent(m_calc.m_filter));
}

// The time into the run at the cursor. 64 bits: a file may name any number of hours.
std::string VQPointingPlotView::CursorTimeCaption() const {
  const int64_t seconds = (static_cast<int64_t>(m_hours) * 3600 + static_cast<int64_t>(m_minutes) * 60) *
                          m_calc.m_cursorIndex / kMaxCursor;
  return vqwin::FormatC("Time = %02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                        static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
}

// A dash where no sample sits at the cursor or nothing was computed.
std::string VQPointingPlotView::CursorValueCaption(int axis) const {
  const char* name = axis == 0 ? "X" : "Y";
  if (!m_calc.m_cursorPresent || m_calc.m_cursorIndex >= m_calc.m_count)
    return vqwin::FormatC("%s = -", name);
  return vqwin::FormatC("%s = %4.3f", name, m_calc.m_cursorReadout[axis] * 1000);
}

void VQPointingPlotView::DrawCaptions(CDC& dc, const VQDrawResources& res) {
  constexpr UINT kSingle = DT_SINGLELINE;
  const COLORREF plot = res.GetColor(VQRES_COLOR_PLOT);
  CFont* oldFont = dc.SelectObject(res.GetFont(VQRES_FONT_12));
  const std::string top = FullScaleCaption(false), bottom = FullScaleCaption(true);
  for (int offset : {0, kYTop - kXTop}) {
    Text(dc, top, 640, 30 + offset, 730, 100 + offset, DT_TOP | DT_LEFT);
    Text(dc, bottom, 640, 140 + offset, 730, 210 + offset, kSingle | DT_BOTTOM);
    Text(dc, "0", 640, 85 + offset, 730, 155 + offset, kSingle | DT_VCENTER);
  }
  dc.SelectObject(res.GetFont(VQRES_FONT_24));
  Text(dc, "X", 0, 85, 30, 155, kSingle | DT_VCENTER);
  Text(dc, "Y", 0, 295, 30, 365, kSingle | DT_VCENTER);
  dc.SelectObject(res.GetFont(VQRES_FONT_12));
  Text(dc, "+", 0, 505, 30, 575, kSingle | DT_CENTER | DT_VCENTER);

  const bool live = IsLivePlot();
  if (live) Text(dc, AzimuthCaption(), 220, 595, 640, 650, kSingle | DT_VCENTER);
  else Text(dc, AzimuthCaption(), 30, 0, 710, 30, kSingle | DT_VCENTER);
  if (m_calc.m_mode == VQPointingCalc::kTranslational) {
    const std::string distance = vqwin::FormatC("Translational Distance = %3.2f m", m_calc.m_transDistance);
    if (live) Text(dc, distance, 240, 595, 660, 650, kSingle | DT_VCENTER | DT_RIGHT);
    else Text(dc, distance, 90, 0, 770, 30, kSingle | DT_VCENTER | DT_RIGHT);
  }
  dc.SelectObject(res.GetFont(VQRES_FONT_30));
  Text(dc, DurationCaption(), 220, 480, 740, 525, kSingle | DT_VCENTER);
  dc.SelectObject(res.GetFont(VQRES_FONT_12_BOLD));
  Text(dc, TitleCaption(), 150, 0, 850, 30, kSingle | DT_VCENTER);
  Text(dc, "Polar Plot", 30, 420, 210, 450, kSingle | DT_CENTER | DT_VCENTER);

  dc.SelectObject(res.GetFont(VQRES_FONT_12));
  if (m_cursorOn) {
    dc.SetTextColor(plot);
    Text(dc, CursorTimeCaption(), 220, 427, 370, 457, DT_TOP | DT_LEFT);
    dc.SetTextColor(res.GetColor(VQRES_COLOR_X));
    Text(dc, CursorValueCaption(0), 360, 427, 500, 457, DT_RIGHT);
    dc.SetTextColor(res.GetColor(VQRES_COLOR_Y));
    Text(dc, CursorValueCaption(1), 500, 427, 630, 457, DT_RIGHT);
    dc.SetTextColor(plot);  // the filter caption is not one of the axes'
  }
  Text(dc, FilterCaption(), 220, 570, 640, 600, kSingle | DT_VCENTER);
  dc.SelectObject(oldFont);
}

void VQPointingPlotView::DrawCursorMarker(CDC* pDC) {
  if (!pDC) return;
  const int c = m_calc.m_cursorIndex;
  m_markerRect = CRect(c + 23, kMarkerTop, c + 37, kMarkerBottom);
  const int oldRop = pDC->SetROP2(R2_NOT);
  const POINT triangle[3] = {{c + kChartLeft, kMarkerTop}, {c + 23, kMarkerBottom}, {c + 37, kMarkerBottom}};
  pDC->Polygon(triangle, 3);
  // The line up through both charts as a two-point outline: its pixels turn over once as
  // the line's would, and an inverting outline costs a fraction of an inverting line.
  const POINT line[2] = {{c + kChartLeft, kMarkerTop}, {c + kChartLeft, kXTop + 1}};
  pDC->Polygon(line, 2);
  pDC->SetROP2(oldRop);
}

void VQPointingPlotView::SetCursorIndex(int index) {
  m_calc.m_cursorIndex = std::clamp(index, 0, kMaxCursor);
}

int VQPointingPlotView::StepCursor(WPARAM direction) {
  if (!m_cursorOn || m_dragging) return 0;
  SetCursorIndex(m_calc.m_cursorIndex + (direction == 1 ? 1 : -1));
  Redraw();
  return 1;
}

void VQPointingPlotView::ShowCursor(int on) {
  m_cursorOn = on;
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void VQPointingPlotView::AnnounceStatistics(UINT message) {
  if (CWnd* main = AfxGetMainWnd())
    main->SendMessage(message, VQROW_PT_STATISTICS, reinterpret_cast<LPARAM>(this));
}

BOOL VQPointingPlotView::OnPreparePrinting(CPrintInfo* pInfo) {
  pInfo->SetMaxPage(2);
  return DoPreparePrinting(pInfo);
}

// Page 2 is the statistics report of the mode's large-font view, asked through the main frame.
void VQPointingPlotView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  if (pInfo->m_nCurPage == 1) {
    DrawPlot(pDC, pInfo);
    return;
  }
  if (CWnd* main = AfxGetMainWnd())
    main->SendMessage(VQM_PRINTRESULTS, reinterpret_cast<WPARAM>(pDC), reinterpret_cast<LPARAM>(pInfo));
}

// A window point in page units: the picture is drawn at the screen's size.
CPoint VQPointingPlotView::LogicalPoint(CPoint point) const {
  const int cx = std::max(1, GetSystemMetrics(SM_CXSCREEN)), cy = std::max(1, GetSystemMetrics(SM_CYSCREEN));
  return CPoint(static_cast<int>(static_cast<int64_t>(point.x) * kPageWidth / cx),
                static_cast<int>(static_cast<int64_t>(point.y) * kPageHeight / cy));
}

void VQPointingPlotView::OnLButtonDown(UINT, CPoint point) {
  if (!m_cursorOn) return;
  if (m_markerRect.PtInRect(LogicalPoint(point))) {
    SetCapture();
    m_dragging = 1;
  } else {
    Default();
  }
}

void VQPointingPlotView::OnLButtonUp(UINT, CPoint) {
  if (!m_dragging) {
    Default();
    return;
  }
  m_dragging = 0;
  ReleaseCapture();
}

void VQPointingPlotView::OnMouseMove(UINT, CPoint point) {
  if (!m_dragging) {
    Default();
    return;
  }
  const int x = std::clamp(static_cast<int>(LogicalPoint(point).x), kChartLeft, kChartRight);
  SetCursorIndex(x - kChartLeft);
  Redraw();
}

void VQPointingPlotView::OnCaptureChanged(CWnd* pWnd) {
  if (pWnd == this) return;
  m_dragging = 0;
  Default();
}

void VQPointingPlotView::OnContextMenu(CWnd*, CPoint point) { vqpointing::TrackContextMenu(*this, point); }
