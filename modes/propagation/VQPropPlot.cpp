/*
 * Draws the plot page in logical units and reports back what the view has to remember.
 * DrawPropPlotPage chooses the mapping and the surface, a memory bitmap or the target itself, and
 * wraps them in a Page for DrawPage, which draws a message, the internal plot or the external
 * plot. ExternalPlot also collects the range of radii that Projected3D needs, so it has to run
 * first. The cursor marker comes last because it inverts what is already on the page. New full
 * scales and the marker's hit rectangle leave through the output structure.
 */
#include "modes/propagation/VQPropPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/ui/view.h"
#include "platform/win/crt.h"
#include "platform/win/numeric.h"
#include "shell/VQDrawResources.h"
#include "shell/VQReportHeader.h"

using vq::TruncToInt32;
using vqwin::FormatC;
using namespace vqprop;

namespace {

constexpr int kSamples = VQFOCUS_POINTS;

// Page coordinates computed from the data stay within +-2^30, so that the offsets added to
// them (the lens marker's parts) cannot overflow, whatever a damaged file holds.
constexpr int64_t kCoordLimit = int64_t{1} << 30;
int Coord(int64_t v) { return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit)); }
int Truncated(double v) { return Coord(TruncToInt32(v)); }

// Everything one drawing pass works with: the page DC, the shared objects and the input.
struct Page {
  CDC& dc;
  const VQDrawResources& res;
  const VQPropPlotInput& in;
  VQPropPlotOutput& out;

  void Text(const std::string& text, int l, int t, int r, int b, UINT align) {
    RECT rect{l, t, r, b};
    dc.DrawText(text, &rect, align | DT_SINGLELINE | DT_VCENTER);
  }
  // The previously selected object is not kept: DrawPropPlotPage saves the DC before the drawing
  // and restores it afterwards.
  void Font(int id) { dc.SelectObject(res.GetFont(id)); }
  void Pen(int id) { dc.SelectObject(res.GetPen(id)); }
  void Line(int x0, int y0, int x1, int y1) {
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
  }
};

// The points' arrays have 260 entries (520 floats for a curve); a shorter array of a
// damaged copy reads as zeros past its end.
template <class V>
double At(const V& v, size_t i) {
  return i < v.size() ? static_cast<double>(v[i]) : 0.0;
}
// Distance and width alternate in the external array: sample 3 has its distance at index 6 and its
// width at index 7.
double Distance(const VQFocusPoints& p, int axis, int i) { return At(p.external[axis], 2 * size_t(i)); }
double Width(const VQFocusPoints& p, int axis, int i) { return At(p.external[axis], 2 * size_t(i) + 1); }
// Internal widths are raw counts in one array per axis; an index past the end reads as 0.
int64_t Count(const VQFocusPoints& p, int axis, int i) {
  const size_t n = static_cast<size_t>(i);
  if (axis == VQAXIS_X) return n < p.widthX.size() ? p.widthX[n] : 0;
  if (axis == VQAXIS_Y) return n < p.widthY.size() ? p.widthY[n] : 0;
  return n < p.widthR.size() ? p.widthR[n] : 0;
}

const int kAxisPens[3] = {VQRES_PEN_X, VQRES_PEN_Y, VQRES_PEN_R};
const int kAxisColors[3] = {VQRES_COLOR_X, VQRES_COLOR_Y, VQRES_COLOR_R};
const char* const kReadoutFormats[3] = {"X = %3.3f mm", "Y = %3.3f mm", "R = %3.3f mm"};

// A full scale the curves can be drawn against (zero, negative or no number: not).
bool UsableScale(double fs) { return fs > 0.0; }

// A code outside the known range gives an empty label, so the caption then ends after the word
// Plot.
std::string ErrorLabel(int code) {
  if (code < VQFOCUS_MULTIPLE_WAISTS || code > VQFOCUS_MAXIMUM_GAMMA_LIMIT) return "";
  return std::string("(") + VQFocusErrorText(code) + ")";
}

void Captions(Page& p, const char* kind, double fullScale) {
  p.Font(VQRES_FONT_12_BOLD);
  p.Text(FormatC("%s Propagation Plot %s", kind, ErrorLabel(p.in.points->error).c_str()), 10, 0, 530, 30,
         DT_CENTER);
  p.Font(VQRES_FONT_12);
  // The curves show half widths, so the scale is doubled for the caption: a full scale of 1.5
  // reads 3.000 mm.
  p.Text(FormatC("Vertical full scale %5.3f mm", 2.0 * fullScale), 0, 30, 250, 60, DT_LEFT);
  p.Text(FormatC("Azimuth = %3.0f\xB0", static_cast<double>(p.in.azimuth)), 0, 30, 526, 60, DT_RIGHT);
  if (p.in.specialWeights) {
    p.Font(VQRES_FONT_12_BOLD);
    p.Text("(Sp Wts)", 80, 30, 526, 60, DT_CENTER);
    // ExternalPlot writes its distance labels right after the captions without selecting a font,
    // so the regular one must be current on return.
    p.Font(VQRES_FONT_12);
  }
}

// The rectangle is filled with the background brush, so it has to be drawn before the curves.
void PlotBox(Page& p) {
  p.Pen(VQRES_PEN_PLOT2);
  p.dc.SelectObject(p.res.GetBrush(VQRES_BRUSH_BKGND));
  p.dc.Rectangle(kPlotLeft, kPlotTop, kPlotRight, kPlotBottom);
}

// The X, Y and R readouts of the widths given (already doubled), in the axis colours.
void WidthReadouts(Page& p, const double widths[3]) {
  p.Font(VQRES_FONT_12);
  for (int axis = 0; axis < 3; ++axis) {
    p.dc.SetTextColor(p.res.GetColor(kAxisColors[axis]));
    // The columns start at 140, 270 and 400; the space to the left of 140 is where the external
    // plot puts its Z readout.
    const int left = 140 + 130 * axis;
    p.Text(FormatC(kReadoutFormats[axis], widths[axis]), left, 377, left + 130, 407, DT_RIGHT);
  }
  // DrawPage sets the text colour only once, so it is put back here for whatever is written next.
  p.dc.SetTextColor(p.res.GetColor(VQRES_COLOR_PLOT));
}

void InternalPlot(Page& p) {
  const VQFocusPoints& pts = *p.in.points;
  PlotBox(p);
  double fs = 0.0;
  // A file is always scaled to its largest sample; the live view is too, unless its manual flag is
  // set.
  if (p.in.fileView || !p.in.internalManual) {
    int64_t largest = 0;
    for (int axis = 0; axis < 3; ++axis)
      for (int i = 0; i < kSamples; ++i)
        if (Count(pts, axis, i) > largest) largest = Count(pts, axis, i);
    // A largest count of 1000 gives a full scale of 0.354 mm.
    fs = kMmPerWidthCount * static_cast<double>(largest);
    if (!p.in.fileView) {
      p.out.storeFullScales = true;
      p.out.internalFullScale = fs;
      // Both scales are handed back together, so the one not computed here is passed through
      // unchanged.
      p.out.externalFullScale = p.in.externalFullScale;
    }
  } else {
    fs = p.in.internalFullScale;
  }
  // When all counts are zero the automatic scale is zero too; the curves are then left out, which
  // also avoids the division by it.
  if (UsableScale(fs)) {
    POINT curve[kSamples];
    for (int axis = 0; axis < 3; ++axis) {
      p.Pen(kAxisPens[axis]);
      for (int i = 0; i < kSamples; ++i) {
        // 250 x a 32-bit count needs more than 32 bits.
        const double w = static_cast<double>(int64_t{kFullScaleHeight} * Count(pts, axis, i));
        // Sample 0 lies on the left edge at x 10 and sample 259 on the right edge at 528. A width
        // of half the full scale rises 125 units from the zero line, to y 185.
        curve[i] = POINT{kPlotLeft + 2 * i, Truncated(kPlotBottom - w * kMmPerWidthCount / fs)};
      }
      p.dc.Polyline(curve, kSamples);
      if (p.in.hasResults) {
        // The division comes before the doubling, so the line falls on the column of a sample:
        // with a travel of 3200, location 1600 gives sample 130 and x 270.
        const int x =
            static_cast<int>(int64_t{pts.waistLocation[axis]} * kSamples / VQLENS_TRAVEL * 2 + kPlotLeft);
        p.Line(x, kPlotBottom, x, kPlotTop);
      }
    }
  }
  Captions(p, "Internal", fs);
  if (p.in.internalCursorShown) {
    // Two cursor units make one sample, so 518 is sample 259; the clamp keeps any other value
    // inside the arrays.
    int n = p.in.internalCursor / 2;
    n = n < 0 ? 0 : (n >= kSamples ? kSamples - 1 : n);
    double widths[3];
    for (int axis = 0; axis < 3; ++axis)
      widths[axis] = 2.0 * static_cast<double>(Count(pts, axis, n)) * kMmPerWidthCount;
    WidthReadouts(p, widths);
  }
}

// The range starts inside out, so that the first radius below 10000 replaces the minimum and any
// radius above zero the maximum.
struct Radii {
  double min = 10000.0;
  double max = 0.0;
};

// Combines the X and Y half widths as the root of their squares: 0.3 and 0.4 give 0.5.
double Radius(const VQFocusPoints& pts, int i) {
  const double wx = Width(pts, VQAXIS_X, i), wy = Width(pts, VQAXIS_Y, i);
  return std::sqrt(wx * wx + wy * wy);
}

void ExternalPlot(Page& p, Radii& radii) {
  const VQFocusPoints& pts = *p.in.points;
  double largest = 0.0;
  for (int axis = 0; axis < 3; ++axis)
    for (int i = 0; i < kSamples; ++i)
      if (Width(pts, axis, i) > largest) largest = Width(pts, axis, i);
  // Collected whether or not the curves can be drawn, as the 3D view depends on it.
  for (int i = 0; i < kSamples; ++i) {
    const double r = Radius(pts, i);
    if (r < radii.min) radii.min = r;
    if (r > radii.max) radii.max = r;
  }
  double nearEnd = p.in.scanNear, farEnd = p.in.scanFar;
  if (p.in.fileView) {
    // A file brings no scan range, so the ends are taken from the distances of its points; the
    // start values are inverted for the search.
    nearEnd = 1000.0;
    farEnd = -1000.0;
    for (int axis = 0; axis < 3; ++axis)
      for (int i = 0; i < kSamples; ++i) {
        const double d = Distance(pts, axis, i);
        if (d < nearEnd) nearEnd = d;
        if (d > farEnd) farEnd = d;
      }
  }
  double fs = 0.0;
  // Here only a flag of exactly 1 selects the manual scale.
  if (p.in.fileView || p.in.externalManual != 1) {
    fs = largest;
    if (!p.in.fileView) {
      p.out.storeFullScales = true;
      p.out.internalFullScale = p.in.internalFullScale;
      p.out.externalFullScale = fs;
    }
  } else {
    fs = p.in.externalFullScale;
  }

  // An empty distance range places nothing on the axis; a scale of zero draws no curve.
  const double span = farEnd - nearEnd;
  const bool spanUsable = span != 0.0 && !std::isnan(span);
  const bool curves = spanUsable && UsableScale(fs);
  // Maps a distance to a page x, the near end to 10 and the far end to 530. With ends 0.5 and 2.5,
  // distance 1.5 gives 260 units and x 270. It divides by the span, so it may only be called when
  // the span is usable.
  auto xOf = [&](double d) {
    return Coord(kPlotLeft + int64_t{TruncToInt32(kDistanceAxisWidth * (d - nearEnd) / span)});
  };

  PlotBox(p);
  p.dc.SaveDC();
  // The axis ends at 530, two units beyond the box, and a waist line can fall outside the range
  // altogether; clipping keeps both inside the frame.
  p.dc.IntersectClipRect(kPlotLeft, kPlotTop, kPlotRight, kPlotBottom);
  double readout[3] = {0.0, 0.0, 0.0};
  POINT curve[kSamples];
  for (int axis = 0; axis < 3; ++axis) {
    // Without a usable span the readouts stay at zero.
    if (!spanUsable) break;
    p.Pen(kAxisPens[axis]);
    for (int i = 0; i < kSamples; ++i) {
      const double w = Width(pts, axis, i);
      curve[i].x = xOf(Distance(pts, axis, i));
      // The x positions are worked out even when no curve can be drawn, because the cursor readout
      // below needs them.
      curve[i].y = curves ? Truncated(kPlotBottom - w / fs * kFullScaleHeight) : kPlotBottom;
      // The later of two segments that meet at the cursor wins.
      if (i > 0 && curve[i - 1].x - kPlotLeft <= p.in.externalCursor &&
          p.in.externalCursor <= curve[i].x - kPlotLeft)
        readout[axis] = w;
    }
    if (curves) {
      p.dc.Polyline(curve, kSamples);
      // The stored Zo has the opposite sign to the distances of the axis.
      const int x = xOf(-static_cast<double>(p.in.zo[axis]));
      p.Line(x, kPlotBottom, x, kPlotTop);
    }
  }
  // Removes the clipping, since the captions, labels and lens marker all lie outside the box.
  p.dc.RestoreDC(-1);

  Captions(p, "External", fs);
  p.Text(FormatC("%3.3f m", nearEnd), 10, 317, 110, 347, DT_LEFT);
  p.Text(FormatC("%3.3f m", farEnd), 430, 317, 530, 347, DT_RIGHT);

  if (curves) {
    // The lens marker stands below the box with its left edge at distance zero. Its shapes are
    // hollow, so they don't cover what is beneath them.
    const int x0 = xOf(0.0);
    p.Pen(VQRES_PEN_PLOT2);
    CGdiObject* oldBrush = p.dc.SelectStockObject(HOLLOW_BRUSH);
    p.dc.Rectangle(x0 + 20, 347, x0 + 50, 377);
    p.dc.Ellipse(x0 + 25, 352, x0 + 45, 372);
    p.dc.Rectangle(x0, 352, x0 + 20, 372);
    if (oldBrush) p.dc.SelectObject(oldBrush->m_hObject);
  }

  if (p.in.externalCursorShown) {
    // The cursor's share of the 520 units is applied to the span: with ends 0.5 and 2.5, cursor
    // 260 reads 1.500 m.
    p.Text(FormatC("Z = %3.3f m", nearEnd + span * (p.in.externalCursor / 520.0)), 10, 377, 140, 407,
           DT_RIGHT);
    const double widths[3] = {2.0 * readout[0], 2.0 * readout[1], 2.0 * readout[2]};
    WidthReadouts(p, widths);
  }
}

// The colour of a ring by the band of its radius among five between the smallest and the
// largest radius (red through yellow and green to blue).
COLORREF RingColor(int64_t r, int64_t rmin, int64_t s) {
  // The band width s must be above zero, which the caller checks; the last band would otherwise
  // divide by it. Example: rmin 1000, s 100 and r 1250 give d 250, half way through the third
  // band, so green is 128 + 64 = 192 with red at 255.
  int red = 0, green = 0, blue = 0;
  const int64_t d = r - rmin;
  if (d >= 0 && d < s) {
    red = 255;
  } else if (d >= s && d < 2 * s) {
    red = 255;
    green = static_cast<int>((d - s) * 128 / s);
  } else if (d >= 2 * s && d < 3 * s) {
    red = 255;
    green = static_cast<int>(128 + (d - 2 * s) * 128 / s);
  } else if (d >= 3 * s && d < 4 * s) {
    green = 255;
    red = static_cast<int>(255 - (d - 3 * s) * 255 / s);
  } else if (d >= 4 * s && d <= 5 * s) {
    const int v = static_cast<int>((d - 4 * s) * 255 / s);
    green = 255 - v;
    blue = v;
  } else {
    // Because s is rounded down, the largest radius can lie slightly past five bands: a range of
    // 1004 has s 200, and d 1004 ends up here, still blue.
    blue = 255;
  }
  return RGB(red, green, blue);
}

void Projected3D(Page& p, const Radii& radii) {
  const VQFocusPoints& pts = *p.in.points;
  const int64_t rmaxUm = TruncToInt32(radii.max * 1000.0);
  const int64_t rminUm = TruncToInt32(radii.min * 1000.0);
  // Works in whole thousandths of a millimetre. A spread of less than five of them makes s zero,
  // and then only the axes and titles are drawn.
  const int64_t s = (rmaxUm - rminUm) / 5;
  // The ellipses are filled with this brush, which is what lets one ring hide another.
  CBrush* oldBrush = p.dc.SelectObject(p.res.GetBrush(VQRES_BRUSH_BKGND));
  if (s > 0 && rmaxUm > 0) {
    // Farthest first, so that nearer rings cover farther ones.
    for (int i = kSamples - 1; i >= 1; i -= 3) {
      const int64_t r = TruncToInt32(1000.0 * Radius(pts, i));
      CPen pen(PS_SOLID, 1, RingColor(r, rminUm, s));
      CPen* oldPen = p.dc.SelectObject(&pen);
      // Centres move right and slightly up with the sample number: from (112, 507) for sample 1 to
      // (628, 478) for sample 259.
      const int cx = 110 + 2 * i, cy = 507 - 30 * i / kSamples;
      // A half width equal to the largest radius becomes 100 units: 0.3 against a largest radius
      // of 0.5 gives 60. Both axes share the divisor, so the ring keeps its proportions.
      const int64_t ax = TruncToInt32(Width(pts, VQAXIS_X, i) * 1000.0 * 200.0) / (2 * rmaxUm);
      const int64_t ay = TruncToInt32(Width(pts, VQAXIS_Y, i) * 1000.0 * 200.0) / (2 * rmaxUm);
      p.dc.Ellipse(static_cast<int>(cx - ax), static_cast<int>(cy - ay), static_cast<int>(cx + ax),
                   static_cast<int>(cy + ay));
      // The pen must be out of the DC before it is deleted.
      p.dc.SelectObject(oldPen);
      pen.DeleteObject();
    }
  }
  p.dc.SelectObject(oldBrush);
  p.Pen(VQRES_PEN_PLOT2);
  // The two axes cross at (110, 507) and reach 100 units each way, the size of the largest
  // possible ring.
  p.Line(10, 507, 210, 507);
  p.Line(110, 407, 110, 607);
  p.Font(VQRES_FONT_12);
  p.Text("X", 0, 492, 10, 522, DT_LEFT);
  p.Text("Y", 95, 392, 125, 422, DT_LEFT);
  p.Font(VQRES_FONT_12_BOLD);
  RECT title{10, 622, 530, 662};
  p.dc.DrawText("Projected External Propagation", &title, DT_CENTER | DT_TOP | DT_SINGLELINE);
}

// The cursor of the current plot, inverted onto the page: a triangle on the zero line and
// a line up to the top of the box.
void CursorMarker(Page& p) {
  const bool internal = p.in.select2D == kSelectInternal;
  if (!(internal ? p.in.internalCursorShown : p.in.externalCursorShown)) return;
  const int c = internal ? p.in.internalCursor : p.in.externalCursor;
  p.out.markerDrawn = true;
  // In page units, for the view to test mouse positions against; it encloses the triangle only,
  // not the line above it.
  p.out.cursorHit = RECT{c + 3, kPlotBottom, c + 17, 317};
  // Rounds down to c + 10, so cursor 0 stands exactly on the plot's left edge.
  const int mid = (2 * c + 21) / 2;
  p.Pen(VQRES_PEN_PLOT);
  p.dc.SelectObject(p.res.GetBrush(VQRES_BRUSH_PLOT));
  const int oldRop = p.dc.SetROP2(R2_NOT);
  const POINT triangle[] = {{mid, kPlotBottom}, {c + 3, 317}, {c + 17, 317}};
  p.dc.Polygon(triangle, 3);
  p.Line(mid, kPlotBottom, mid, kPlotTop);
  p.dc.SetROP2(oldRop);
}


void DrawPage(Page& p, bool printing) {
  CDC& dc = p.dc;
  const COLORREF background = p.res.GetColor(VQRES_COLOR_BKGND);
  dc.SetBkMode(TRANSPARENT);
  dc.SetBkColor(background);
  dc.SetTextColor(p.res.GetColor(VQRES_COLOR_PLOT));
  dc.FillSolidRect(0, 0, kPageWidth, kPageHeight, background);
  p.Font(VQRES_FONT_12);

  // A file needs results for either plot. The live view can show the internal plot from the points
  // alone and needs results only for the external one.
  const char* missing = nullptr;
  if (p.in.fileView) {
    if (!p.in.hasResults) missing = "Focus run data does not exist";
  } else if (!p.in.hasFocusPoints) {
    missing = "Focus run data does not exist";
  } else if (p.in.select2D != kSelectInternal && !p.in.hasResults) {
    missing = "Calculated focus run data does not exist";
  }
  if (missing) {
    p.Text(missing, 0, 0, kPageWidth, kPageHeight, DT_CENTER);
  } else if (p.in.select2D == kSelectInternal) {
    InternalPlot(p);
  } else {
    Radii radii;
    ExternalPlot(p, radii);
    if (p.in.show3D == 1) Projected3D(p, radii);
  }
  if (printing) PrintStatusBarFooter(&dc, kFooterBottom);
  // An internal plot without results therefore has no marker, and the view keeps its earlier hit
  // rectangle.
  if (p.in.hasResults) CursorMarker(p);
}

void SetPageMapping(CDC& dc, SIZE viewport) {
  // The mapping mode goes first, because GDI ignores new extents in its fixed-scale modes.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(kPageWidth, kPageHeight);
  dc.SetViewportExt(viewport.cx, viewport.cy);
}

}  // namespace

VQPropPlotOutput DrawPropPlotPage(CDC& target, const CPrintInfo* info, const VQPropPlotInput& input) {
  VQPropPlotOutput out;
  const VQDrawResources* res = GetDrawResources();
  // Nothing is drawn in this case, and the default output tells the view to store nothing.
  if (!res || !input.points) return out;
  const bool printing = target.m_bPrinting != FALSE;
  const bool preview = printing && info && info->m_bPreview;

  // The viewport: the whole screen, or a page 11 inches wide; s is device pixels per unit.
  SIZE viewport;
  double s;
  if (printing) {
    const int dpiX = target.GetDeviceCaps(LOGPIXELSX), dpiY = target.GetDeviceCaps(LOGPIXELSY);
    // At 600 dpi this is 6600 x 4950 pixels, which keeps the page's 4:3 shape.
    viewport = SIZE{dpiX * 11, TruncToInt32(dpiY * 768.0 / 1024.0 * 11.0)};
    s = dpiX * 11.0 / 1024.0;
  } else {
    viewport = SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    s = viewport.cx / 1024.0;
  }

  CDC mem;
  CBitmap bitmap;
  const bool composed =
      mem.CreateCompatibleDC(&target) && bitmap.CreateCompatibleBitmap(&target, viewport.cx, viewport.cy);
  if (!composed) {
    // Without a page bitmap the page goes straight onto the target, in the same mapping.
    out.drawnDirect = true;
    const int saved = target.SaveDC();
    SetPageMapping(target, viewport);
    Page page{target, *res, input, out};
    DrawPage(page, printing);
    target.RestoreDC(saved);
    return out;
  }

  CBitmap* oldBitmap = mem.SelectObject(&bitmap);
  // Saved after the bitmap is selected, so that the restore below keeps the bitmap in the DC and
  // only undoes the mapping and the drawing objects. The copy can then address the bitmap in
  // pixels.
  const int saved = mem.SaveDC();
  SetPageMapping(mem, viewport);
  Page page{mem, *res, input, out};
  DrawPage(page, printing);
  mem.RestoreDC(saved);

  // One transfer of the page, never reading outside the bitmap (on a screen wider than
  // 4:3 the page's height in pixels exceeds the screen's).
  const int width = std::min(TruncToInt32(1024.0 * s), static_cast<int>(viewport.cx));
  // On a 1920 x 1080 screen s is 1.875 and the page would be 1440 pixels high; the copy stops at
  // 1080.
  const int height = std::min(TruncToInt32(768.0 * s), static_cast<int>(viewport.cy));
  if (preview) {
    // The preview shows the page as the paper gets it: the logical page onto the page.
    const int targetSaved = target.SaveDC();
    SetPageMapping(target, viewport);
    target.StretchBlt(0, 0, kPageWidth, kPageHeight, &mem, 0, 0, width, height, SRCCOPY);
    target.RestoreDC(targetSaved);
  } else {
    target.BitBlt(0, 0, width, height, &mem, 0, 0, SRCCOPY);
  }
  // The bitmap is declared after the memory DC and so is destroyed before it; it has to be
  // deselected first.
  mem.SelectObject(oldBitmap);
  return out;
}

// The inverse of the screen mapping used for drawing, hence the screen size and not the window's:
// on a screen 1920 wide, client x 960 becomes 512.
POINT VQPropPageFromClient(POINT client) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  if (cx <= 0 || cy <= 0) return client;
  return POINT{static_cast<LONG>(int64_t{client.x} * kPageWidth / cx),
               static_cast<LONG>(int64_t{client.y} * kPageHeight / cy)};
}
