// The propagation page on a recording DC: what is drawn where, with which objects, for the
// internal, external and 3D plots, the cursor, the missing-data pages, the zero cases and
// damaged values; the page's composition, transfer and printer page.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "modes/propagation/VQPropPlot.h"
#include "platform/ui/recdc.h"
#include "platform/ui/view.h"
#include "shell/VQDrawResources.h"
#include "tests/modes_propagation/support_prop.h"

using proptest::PageRecords;
using proptest::PageTexts;
using proptest::TextRecord;
using vqgdi::DrawOp;
using vqgdi::DrawRecord;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0), kCyan = RGB(0, 255, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// Renders inputs without keeping an image and gives the tests ways to match records to drawing
// resources and to pick out waist lines.
class PlotRenderTest : public proptest::PlotTest {
 protected:
  // Inputs point at this member, so a test may change it after RampInput and the next Render sees
  // the change.
  VQFocusPoints points = proptest::RampPoints();

  // Renders in on a fresh recording DC of the screen.
  std::unique_ptr<CRecordingDC> Render(const VQPropPlotInput& in, VQPropPlotOutput* out = nullptr) {
    // A new DC for each call keeps one page's records from mixing with another's; the caller must
    // hold it while using pointers from TextRecord.
    auto dc = std::make_unique<CRecordingDC>();
    const VQPropPlotOutput o = DrawPropPlotPage(*dc, nullptr, in);
    if (out) *out = o;
    return dc;
  }
  // Records hold native handles, so the resource is reduced to its handle before it is compared.
  static HGDIOBJ Res(int id) { return reinterpret_cast<CGdiObject*>(GetDrawResources()->Get(id))->m_hObject; }
  // The vertical lines drawn from the zero line to the top of the box.
  static std::vector<DrawRecord> WaistLines(const CRecordingDC& dc) {
    // The cursor marker's line also runs from y 310 to 60, but it is drawn with R2_NOT; asking for
    // R2_COPYPEN keeps it out.
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : PageRecords(dc, DrawOp::LineTo))
      if (r.points[0].y == 310 && r.points[1].y == 60 && r.points[0].x == r.points[1].x &&
          r.rop2 == R2_COPYPEN)
        out.push_back(r);
    return out;
  }
};

TEST_F(PlotRenderTest, TitleCarriesTheErrorLabelOfEachCode) {
  // Codes outside 1 to 7 give no label, yet the space after "Plot" stays, as -1, 0 and 8 show.
  const struct {
    int code;
    const char* title;
  } cases[] = {
      {-1, "Internal Propagation Plot "},
      {0, "Internal Propagation Plot "},
      {1, "Internal Propagation Plot (MULTIPLE WAISTS)"},
      {2, "Internal Propagation Plot (NO WAISTS)"},
      {3, "Internal Propagation Plot (FOCUSING LIMIT)"},
      {4, "Internal Propagation Plot (SAMPLE SIZE LIMIT)"},
      {5, "Internal Propagation Plot (MECHANICAL RESOLUTION LIMIT)"},
      {6, "Internal Propagation Plot (ABERRATION LIMIT)"},
      {7, "Internal Propagation Plot (MAXIMUM GAMMA LIMIT)"},
      {8, "Internal Propagation Plot "},
  };
  for (const auto& c : cases) {
    // The input made on the next line points at this fixture member, so the code reaches the title
    // without a copy.
    points.error = c.code;
    auto dc = Render(proptest::RampInput(points, 2));
    const DrawRecord* title = TextRecord(*dc, c.title);
    // An assertion, not an expectation, because the following lines dereference the record.
    ASSERT_NE(title, nullptr) << c.code;
    EXPECT_EQ(title->font, Res(VQRES_FONT_12_BOLD));
    EXPECT_EQ(title->rect.left, 10);
    EXPECT_EQ(title->rect.right, 530);
    EXPECT_EQ(title->rect.bottom, 30);
    EXPECT_EQ(title->format, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  points.error = 3;
  // One code is enough for the external plot: it shows that the label also follows that title.
  auto dc = Render(proptest::RampInput(points, 1));
  EXPECT_NE(TextRecord(*dc, "External Propagation Plot (FOCUSING LIMIT)"), nullptr);
}

TEST_F(PlotRenderTest, InternalPlotDrawsTheRampUnclippedWithWaistLinesCaptionsAndReadouts) {
  VQPropPlotInput in = proptest::RampInput(points, 2);
  // Internal samples are two units apart, so the odd cursor 201 shows that the half is dropped:
  // 201 / 2 = 100.
  in.internalCursor = 201;  // sample 100
  in.internalCursorShown = 1;
  // A value the internal plot has no use for, which must come back unchanged in the output.
  in.externalFullScale = 7.5;
  VQPropPlotOutput out;
  auto dc = Render(in, &out);

  // The page: anisotropic 1024 x 768 onto the whole screen, filled with the background.
  const auto fills = PageRecords(*dc, DrawOp::FillSolidRect);
  ASSERT_FALSE(fills.empty());
  // The first fill covers the logical page of 1024 x 768; the viewport extent then stretches it
  // over the screen.
  EXPECT_EQ(fills[0].rect.right, 1024);
  EXPECT_EQ(fills[0].rect.bottom, 768);
  EXPECT_EQ(fills[0].color, kBlack);
  EXPECT_EQ(fills[0].mapMode, MM_ANISOTROPIC);
  EXPECT_EQ(fills[0].windowExt.cx, 1024);
  EXPECT_EQ(fills[0].viewportExt.cy, 768);

  const auto box = PageRecords(*dc, DrawOp::Rectangle);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].rect.left, 10);
  EXPECT_EQ(box[0].rect.top, 60);
  // The last of the 260 samples falls on this edge: 10 + 2 x 259 = 528.
  EXPECT_EQ(box[0].rect.right, 528);
  EXPECT_EQ(box[0].rect.bottom, 310);
  EXPECT_EQ(box[0].pen, Res(VQRES_PEN_PLOT2));
  EXPECT_EQ(box[0].brush, Res(VQRES_BRUSH_BKGND));

  // Automatic full scale from the largest count (1136 of X) stored back with the external
  // scale as it was.
  const double fs = 0.000354 * 1136;
  // Automatic scaling asks the caller to store the scale. 0.000354 x 1136 gives 0.402144 mm.
  EXPECT_TRUE(out.storeFullScales);
  EXPECT_DOUBLE_EQ(out.internalFullScale, fs);
  EXPECT_DOUBLE_EQ(out.externalFullScale, 7.5);
  // The caption shows twice the stored scale, 2 x 0.402144 = 0.804, as the readouts show twice the
  // width.
  EXPECT_NE(TextRecord(*dc, "Vertical full scale 0.804 mm"), nullptr);

  const auto curves = PageRecords(*dc, DrawOp::Polyline);
  // The curves are recorded in the order X, Y, R, which the pen and count tables below share by
  // index.
  ASSERT_EQ(curves.size(), 3u);
  const int pens[] = {VQRES_PEN_X, VQRES_PEN_Y, VQRES_PEN_R};
  const int base[] = {100, 200, 150}, step[] = {4, 2, 3};
  for (int axis = 0; axis < 3; ++axis) {
    const DrawRecord& c = curves[axis];
    EXPECT_EQ(c.pen, Res(pens[axis]));
    EXPECT_FALSE(c.clipped) << "the internal plot is not clipped";
    ASSERT_EQ(c.points.size(), 260u);
    for (int i : {0, 1, 130, 259}) {
      EXPECT_EQ(c.points[i].x, 10 + 2 * i);
      const double w = base[axis] + step[axis] * i;
      // The cast cuts toward zero instead of rounding: X sample 0 gives 310 - 250 x 100 / 1136 =
      // 287.99 and so lands at 287.
      EXPECT_EQ(c.points[i].y, static_cast<int>(310 - 250 * w * 0.000354 / fs)) << axis << " " << i;
    }
  }
  EXPECT_EQ(curves[0].points[259].y, 60);  // the largest count reaches the top of the box

  // Waist lines at (location x 260 / 3200) x 2 + 10, each in its axis' pen.
  const auto waists = WaistLines(*dc);
  ASSERT_EQ(waists.size(), 3u);
  // Worked through: 1600 x 260 / 3200 = 130 gives x 270; 1700 gives 138.125, cut to 138 and so
  // 286; 1650 gives 134.06, cut to 134 and so 278.
  EXPECT_EQ(waists[0].points[0].x, 270);
  EXPECT_EQ(waists[1].points[0].x, 286);
  EXPECT_EQ(waists[2].points[0].x, 278);
  EXPECT_EQ(waists[1].pen, Res(VQRES_PEN_Y));

  // Readouts of sample 100, twice the width, in the axis colours; no Z readout.
  const struct {
    const char* text;
    int left;
    COLORREF color;
  } readouts[] = {{"X = 0.354 mm", 140, kRed}, {"Y = 0.283 mm", 270, kYellow}, {"R = 0.319 mm", 400, kCyan}};
  // With counts of 500, 400 and 450 at sample 100, twice the widths are 0.354, 0.2832 and 0.3186
  // mm, printed to three places.
  for (const auto& r : readouts) {
    const DrawRecord* t = TextRecord(*dc, r.text);
    ASSERT_NE(t, nullptr) << r.text;
    EXPECT_EQ(t->rect.left, r.left);
    EXPECT_EQ(t->rect.top, 377);
    EXPECT_EQ(t->format, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(t->textColor, r.color);
    EXPECT_EQ(t->font, Res(VQRES_FONT_12));
  }
  // rfind with start 0 can match only at the beginning, so a result of 0 means the text starts
  // with "Z = ".
  for (const std::string& t : PageTexts(*dc)) EXPECT_NE(t.rfind("Z = ", 0), 0u) << t;
  // The byte B0 is the degree sign in the single-byte Windows Latin code page; both spaces before
  // 12 belong to the expected text.
  EXPECT_NE(TextRecord(*dc, "Azimuth =  12\xB0"), nullptr);
  EXPECT_EQ(TextRecord(*dc, "(Sp Wts)"), nullptr);
  in.specialWeights = 1;
  auto weights = Render(in);
  const DrawRecord* mark = TextRecord(*weights, "(Sp Wts)");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->rect.left, 80);
  EXPECT_EQ(mark->rect.right, 526);
  EXPECT_EQ(mark->format, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(mark->font, Res(VQRES_FONT_12_BOLD));
  // Back to the plain input, so that the last rendering differs from the first only by the hidden
  // cursor.
  in.specialWeights = 0;

  // Without the cursor shown: no readouts, no marker.
  in.internalCursorShown = 0;
  auto plain = Render(in);
  EXPECT_EQ(TextRecord(*plain, "X = 0.354 mm"), nullptr);
  EXPECT_TRUE(PageRecords(*plain, DrawOp::Polygon).empty());
}

TEST_F(PlotRenderTest, ManualFullScaleBelowTheDataRunsAboveTheBoxOnlyInTheInternalPlot) {
  VQPropPlotInput in = proptest::RampInput(points, 2);
  in.internalManual = 1;
  // Half of the largest width (0.402 mm), so the X curve must end above the box: 310 - 250 x
  // 0.402144 / 0.2 is about -192.
  in.internalFullScale = 0.2;
  VQPropPlotOutput out;
  auto internal = Render(in, &out);
  // A manual scale belongs to the user's settings and isn't handed back for storing.
  EXPECT_FALSE(out.storeFullScales);
  EXPECT_NE(TextRecord(*internal, "Vertical full scale 0.400 mm"), nullptr);
  const auto curves = PageRecords(*internal, DrawOp::Polyline);
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_LT(curves[0].points[259].y, 60);
  // The internal plot lets the curve run on past the frame; the external one below cuts it with a
  // clip region.
  EXPECT_FALSE(curves[0].clipped);

  in.select2D = 1;
  in.externalManual = 1;
  in.externalFullScale = 0.5;
  auto external = Render(in, &out);
  EXPECT_FALSE(out.storeFullScales);
  const auto ext = PageRecords(*external, DrawOp::Polyline);
  ASSERT_EQ(ext.size(), 3u);
  // The clip doesn't alter the recorded points: y stays near -320, and the clip box alone keeps it
  // off the page.
  EXPECT_LT(ext[0].points[259].y, 60);
  for (const DrawRecord& c : ext) {
    // The clip box has the same edges as the frame.
    EXPECT_TRUE(c.clipped);
    EXPECT_EQ(c.clipBox.left, 10);
    EXPECT_EQ(c.clipBox.top, 60);
    EXPECT_EQ(c.clipBox.right, 528);
    EXPECT_EQ(c.clipBox.bottom, 310);
  }
  // Only the curves and their waist lines are clipped.
  for (const DrawRecord& r : external->Records())
    if (r.clipped) {
      EXPECT_TRUE(r.op == DrawOp::Polyline || r.op == DrawOp::LineTo) << vqgdi::Describe(r);
    }
}

TEST_F(PlotRenderTest, ExternalPlotPlacesCurvesWaistsLabelsLensAndReadouts) {
  VQPropPlotInput in = proptest::RampInput(points, 1);
  // The offset comes from the range: 520 x (0 + 0.5) / 1.25 = 208.
  in.externalCursor = 208;  // the distance 0, at the lens
  in.externalCursorShown = 1;
  in.internalFullScale = 0.3;
  VQPropPlotOutput out;
  auto dc = Render(in, &out);

  EXPECT_TRUE(out.storeFullScales);
  EXPECT_DOUBLE_EQ(out.internalFullScale, 0.3);
  // The widest external value is X at point 259, (64 + 259) / 256 = 1.2617 mm; doubled, it gives
  // the caption's 2.523.
  EXPECT_DOUBLE_EQ(out.externalFullScale, 323.0 / 256.0);
  EXPECT_NE(TextRecord(*dc, "Vertical full scale 2.523 mm"), nullptr);

  const auto curves = PageRecords(*dc, DrawOp::Polyline);
  ASSERT_EQ(curves.size(), 3u);
  for (int i : {0, 259}) {
    // The external axis spans 520 units, not the internal plot's 518, so the last point is at 530,
    // two units past the frame and inside the clipped part.
    EXPECT_EQ(curves[0].points[i].x, i == 0 ? 10 : 530);
    // The first width is 64 / 323 of the full scale, so y is 310 - 49.5 = 260.46, cut to 260.
    EXPECT_EQ(curves[0].points[i].y, i == 0 ? static_cast<int>(310 - (64.0 / 323.0) * 250) : 60);
  }
  // Waist lines at -Zo: 0.1, 0.125 and 0.25 m on the axis from -0.5 to 0.75 m.
  const auto waists = WaistLines(*dc);
  ASSERT_EQ(waists.size(), 3u);
  // 0.1f is a little more than 0.1, so the expression starts from the same float as the input. It
  // gives 249.6, cut to 249, so x is 259.
  EXPECT_EQ(waists[0].points[0].x, 10 + static_cast<int>(520 * (0.1f + 0.5) / 1.25));
  // The other two distances are exact in binary and need no such care: 520 x 0.625 / 1.25 = 260
  // and 520 x 0.75 / 1.25 = 312, plus the left edge 10.
  EXPECT_EQ(waists[1].points[0].x, 270);
  EXPECT_EQ(waists[2].points[0].x, 322);
  for (const DrawRecord& w : waists) EXPECT_TRUE(w.clipped);

  const DrawRecord* nearLabel = TextRecord(*dc, "-0.500 m");
  const DrawRecord* farLabel = TextRecord(*dc, "0.750 m");
  ASSERT_NE(nearLabel, nullptr);
  ASSERT_NE(farLabel, nullptr);
  // The near label starts at the left edge and the far one ends at x 530, so the pair marks both
  // ends of the distance axis.
  EXPECT_EQ(nearLabel->rect.left, 10);
  EXPECT_EQ(nearLabel->rect.right, 110);
  EXPECT_EQ(nearLabel->rect.top, 317);
  EXPECT_EQ(nearLabel->format, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(farLabel->rect.left, 430);
  EXPECT_EQ(farLabel->format, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);

  // The lens marker at the distance 0 (x 218), hollow, with the plot pen, not clipped.
  const auto shapes = PageRecords(*dc, DrawOp::Rectangle);
  ASSERT_EQ(shapes.size(), 3u);  // the box, then the lens body and its mount
  // The lens distance 0 maps to x 10 + 208 = 218. The mount spans 218 to 238 and the body 238 to
  // 268, so the marker's left edge gives the position, not its middle.
  EXPECT_EQ(shapes[1].rect.left, 238);
  EXPECT_EQ(shapes[1].rect.top, 347);
  EXPECT_EQ(shapes[1].rect.right, 268);
  EXPECT_EQ(shapes[1].rect.bottom, 377);
  EXPECT_EQ(shapes[2].rect.left, 218);
  EXPECT_EQ(shapes[2].rect.right, 238);
  EXPECT_EQ(shapes[2].rect.top, 352);
  const auto ellipses = PageRecords(*dc, DrawOp::Ellipse);
  ASSERT_EQ(ellipses.size(), 1u);
  EXPECT_EQ(ellipses[0].rect.left, 243);
  EXPECT_EQ(ellipses[0].rect.bottom, 372);
  for (const DrawRecord* r : {&shapes[1], &shapes[2], &ellipses[0]}) {
    // A null brush leaves the inside unpainted, so what was drawn before shows through the marker.
    EXPECT_EQ(r->logBrush.lbStyle, BS_NULL);
    EXPECT_EQ(r->pen, Res(VQRES_PEN_PLOT2));
    EXPECT_FALSE(r->clipped);
  }

  // Only the external plot has a Z readout; it gives the cursor's distance, which is 0 at offset
  // 208.
  const DrawRecord* z = TextRecord(*dc, "Z = 0.000 m");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->rect.left, 10);
  EXPECT_EQ(z->rect.right, 140);
  EXPECT_EQ(z->textColor, kWhite);
  // The readouts show twice the width of the later point at the cursor.
  const int n = [&] {
    int last = 0;
    for (int i = 1; i < 260; ++i)
      if (curves[0].points[i - 1].x - 10 <= 208 && 208 <= curves[0].points[i].x - 10) last = i;
    return last;
  }();
  // For n = 105 this is 169 / 256 = 0.660 mm, so the X readout is 1.320 mm and Y, at three
  // quarters of it, 0.990 mm.
  const double wx = (64.0 + n) / 256.0;
  char text[64];
  std::snprintf(text, sizeof text, "X = %3.3f mm", 2 * wx);
  EXPECT_NE(TextRecord(*dc, text), nullptr) << text;
  std::snprintf(text, sizeof text, "Y = %3.3f mm", 2 * 0.75 * wx);
  EXPECT_NE(TextRecord(*dc, text), nullptr) << text;
}

TEST_F(PlotRenderTest, ReadoutAtAPointTakesTheLaterSegment) {
  VQPropPlotInput in = proptest::RampInput(points, 1);
  in.externalCursorShown = 1;
  // A first rendering tells where the points land, so the test needn't repeat the mapping from
  // distance to x.
  auto probe = Render(in);
  const auto curve = PageRecords(*probe, DrawOp::Polyline)[0];
  const int i = 100;
  // The neighbours must have other x values; otherwise more than two segments would hold the
  // cursor and the expected point would be another.
  ASSERT_LT(curve.points[i - 1].x, curve.points[i].x);
  ASSERT_LT(curve.points[i].x, curve.points[i + 1].x);
  // Cursors count from the left edge of the box, records from the page's, hence the 10.
  in.externalCursor = curve.points[i].x - 10;
  auto dc = Render(in);
  char text[64];
  // The segment from 100 to 101 wins and its end point is shown: 2 x 165 / 256 = 1.289 mm, not the
  // 1.281 mm of point 100.
  std::snprintf(text, sizeof text, "X = %3.3f mm", 2 * (64.0 + i + 1) / 256.0);
  EXPECT_NE(TextRecord(*dc, text), nullptr) << text;
  // A cursor beyond every point matches no segment: the readouts show 0.
  in.externalCursor = 520;
  // Point 259 of X moves in from offset 520 to 499, and point 258 is at 517, so no segment reaches
  // the cursor at 520. The input sees the change through its pointer.
  points.external[0][2 * 259] = 0.7f;
  auto none = Render(in);
  EXPECT_NE(TextRecord(*none, "X = 0.000 mm"), nullptr);
}

TEST_F(PlotRenderTest, LensOutsideTheDistanceRangeLeavesTheMarkerOffTheBox) {
  VQPropPlotInput in = proptest::RampInput(points, 1);
  // Both ends lie beyond the lens at 0, so the marker's position falls left of the box.
  in.scanNear = 0.1f;
  in.scanFar = 0.9f;
  auto dc = Render(in);
  const auto shapes = PageRecords(*dc, DrawOp::Rectangle);
  ASSERT_EQ(shapes.size(), 3u);
  // The floats are widened before they are subtracted, to cut at the same place as the drawing:
  // 520 x -0.1 / 0.8 = -65, so x0 is -55.
  const int x0 = 10 + static_cast<int>(520.0 * (0.0 - double{0.1f}) / (double{0.9f} - double{0.1f}));
  EXPECT_LT(x0, 0);
  // The position isn't limited to the box; the mount simply starts at the computed x.
  EXPECT_EQ(shapes[2].rect.left, x0);
  EXPECT_FALSE(shapes[2].clipped);
}

TEST_F(PlotRenderTest, Projected3DDrawsEightySevenRingsInBandColoursFarthestFirst) {
  VQPropPlotInput in = proptest::RampInput(points, 1);
  in.show3D = 1;
  auto dc = Render(in);
  const auto all = PageRecords(*dc, DrawOp::Ellipse);
  // Rings are drawn for points 259, 256 and so on down to 1, which makes (259 - 1) / 3 + 1 = 87.
  // The lens marker is an ellipse too and comes before them.
  ASSERT_EQ(all.size(), 1u + 87u);  // the lens, then the rings
  const std::vector<DrawRecord> rings(all.begin() + 1, all.end());
  // Radii 5 (64 + i) / 1024 mm: 312 to 1577 um in bands of 253 um; ring i is the
  // (259 - i) / 3-th.
  const struct {
    int i, cx, cy, ax, ay;
    COLORREF color;
  } cases[] = {
      {259, 628, 478, 80, 60, RGB(0, 0, 255)},    // past the last band after truncation
      {256, 622, 478, 79, 59, RGB(0, 16, 239)},   // last band: blue rising
      {202, 514, 484, 65, 49, RGB(27, 255, 0)},   // green, red falling
      {151, 412, 490, 53, 39, RGB(255, 244, 0)},  // red, green rising past 128
      {100, 310, 496, 40, 30, RGB(255, 118, 0)},  // red, green rising from 0
      {1, 112, 507, 16, 12, RGB(255, 0, 0)},      // first band: red
  };
  for (const auto& c : cases) {
    // Works only for an i that is a whole number of threes below 259: 100 gives ring 53, 1 gives
    // ring 86, the last.
    const DrawRecord& r = rings[(259 - c.i) / 3];
    // The half axes are the ring's share of the largest radius times 80 and 60: for i = 100, 164 /
    // 323 gives 40.6 and 30.5, cut to 40 and 30. The centre moves two units right per point, 110 +
    // 2i.
    EXPECT_EQ(r.rect.left, c.cx - c.ax) << c.i;
    EXPECT_EQ(r.rect.top, c.cy - c.ay) << c.i;
    EXPECT_EQ(r.rect.right, c.cx + c.ax) << c.i;
    EXPECT_EQ(r.rect.bottom, c.cy + c.ay) << c.i;
    EXPECT_EQ(proptest::PenColor(r), c.color) << c.i;
    EXPECT_EQ(r.logPen.lopnWidth.x, 1);
    // The rings are filled with the background, so each covers part of those behind it; this is
    // why the farthest must come first.
    EXPECT_EQ(r.brush, Res(VQRES_BRUSH_BKGND));
  }
  const DrawRecord* title = TextRecord(*dc, "Projected External Propagation");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->format, DT_CENTER | DT_TOP | DT_SINGLELINE);
  EXPECT_EQ(title->rect.top, 622);
  EXPECT_EQ(title->font, Res(VQRES_FONT_12_BOLD));

  // Radii that span less than 5 um: no rings, but axes, letters and title.
  for (int i = 0; i < 260; ++i) {
    // X grows by only 0.000015 mm, or 0.015 um, over all points while Y stays fixed, so the radii
    // differ by far less than 5 um.
    points.external[0][2 * i + 1] = 0.1f + 0.000015f * i / 259;
    points.external[1][2 * i + 1] = 0.1f;
  }
  auto flat = Render(in);
  // The one ellipse left is the lens marker.
  EXPECT_EQ(PageRecords(*flat, DrawOp::Ellipse).size(), 1u);
  EXPECT_NE(TextRecord(*flat, "X"), nullptr);
  EXPECT_NE(TextRecord(*flat, "Y"), nullptr);
  EXPECT_NE(TextRecord(*flat, "Projected External Propagation"), nullptr);
  int axes = 0;
  for (const DrawRecord& r : PageRecords(*flat, DrawOp::LineTo))
    if ((r.points[0].y == 507 && r.points[1].x == 210) || (r.points[0].x == 110 && r.points[1].y == 607))
      ++axes;
  EXPECT_EQ(axes, 2);
}

TEST_F(PlotRenderTest, CursorMarkerInvertsATriangleAndLineAndSetsTheHitRectangle) {
  for (int select : {2, 1}) {
    VQPropPlotInput in = proptest::RampInput(points, select);
    in.internalCursor = 100;
    in.externalCursor = 300;
    // Both cursors are shown at different places, so a marker taken from the wrong plot's cursor
    // would be noticed.
    in.internalCursorShown = in.externalCursorShown = 1;
    VQPropPlotOutput out;
    auto dc = Render(in, &out);
    const int c = select == 2 ? 100 : 300;
    ASSERT_TRUE(out.markerDrawn);
    // The hit rectangle encloses the triangle under the box: 14 units wide around x c + 10, and 7
    // high, from 310 to 317.
    EXPECT_EQ(out.cursorHit.left, c + 3);
    EXPECT_EQ(out.cursorHit.top, 310);
    EXPECT_EQ(out.cursorHit.right, c + 17);
    EXPECT_EQ(out.cursorHit.bottom, 317);
    const auto triangle = PageRecords(*dc, DrawOp::Polygon);
    ASSERT_EQ(triangle.size(), 1u);
    EXPECT_EQ(triangle[0].rop2, R2_NOT);
    // The triangle must be filled: with a null brush only its outline would be inverted.
    EXPECT_NE(triangle[0].logBrush.lbStyle, BS_NULL);
    ASSERT_EQ(triangle[0].points.size(), 3u);
    EXPECT_EQ(triangle[0].points[0].x, c + 10);
    EXPECT_EQ(triangle[0].points[0].y, 310);
    EXPECT_EQ(triangle[0].points[1].x, c + 3);
    EXPECT_EQ(triangle[0].points[2].x, c + 17);
    EXPECT_EQ(triangle[0].points[2].y, 317);
    const auto lines = PageRecords(*dc, DrawOp::LineTo);
    ASSERT_FALSE(lines.empty());
    // The marker's line has to be the last one on the page. Inversion acts on what is already
    // there, so a line drawn later would lie over it uninverted.
    EXPECT_EQ(lines.back().rop2, R2_NOT);
    EXPECT_EQ(lines.back().points[0].x, c + 10);
    EXPECT_EQ(lines.back().points[1].y, 60);
  }
  // Not without results, nor when the current plot's cursor is hidden.
  VQPropPlotInput in = proptest::RampInput(points, 2);
  in.internalCursorShown = 1;
  in.hasResults = 0;
  VQPropPlotOutput out;
  auto noResults = Render(in, &out);
  EXPECT_FALSE(out.markerDrawn);
  EXPECT_TRUE(WaistLines(*noResults).empty()) << "waist lines need results";
  // The live internal plot needs only the points: its three curves remain, while the waist lines
  // and the marker go.
  EXPECT_EQ(PageRecords(*noResults, DrawOp::Polyline).size(), 3u);
  in.hasResults = 1;
  in.internalCursorShown = 0;
  // The external cursor must have no effect while the internal plot is selected.
  in.externalCursorShown = 1;
  Render(in, &out);
  EXPECT_FALSE(out.markerDrawn);
}

TEST_F(PlotRenderTest, MissingDataIsShownOnThePage) {
  const struct {
    const char* name;
    bool file;
    int points, results, select;
    const char* text;
  } cases[] = {
      {"live, no points", false, 0, 0, 2, "Focus run data does not exist"},
      {"live, no points, external", false, 0, 0, 1, "Focus run data does not exist"},
      {"live external, no results", false, 1, 0, 1, "Calculated focus run data does not exist"},
      {"file, no results", true, 1, 0, 2, "Focus run data does not exist"},
  };
  for (const auto& c : cases) {
    VQPropPlotInput in = proptest::RampInput(points, c.select);
    in.fileView = c.file;
    in.hasFocusPoints = c.points;
    in.hasResults = c.results;
    // With both cursors on, the single expected text also proves that no readouts are drawn.
    in.internalCursorShown = in.externalCursorShown = 1;
    auto dc = Render(in);
    // Comparing the whole list rules out titles, captions and labels beside the message.
    ASSERT_EQ(PageTexts(*dc), std::vector<std::string>{c.text}) << c.name;
    const DrawRecord* t = TextRecord(*dc, c.text);
    EXPECT_EQ(t->rect.right, 1024) << c.name;
    EXPECT_EQ(t->rect.bottom, 768) << c.name;
    EXPECT_EQ(t->format, DT_CENTER | DT_VCENTER | DT_SINGLELINE) << c.name;
    EXPECT_EQ(t->font, Res(VQRES_FONT_12)) << c.name;
    // Not even the plot's frame is drawn on these pages.
    EXPECT_TRUE(PageRecords(*dc, DrawOp::Rectangle).empty()) << c.name;
  }
}

TEST_F(PlotRenderTest, ZeroFullScaleOrEmptyRangeDrawsFrameTextsAndReadoutsOnly) {
  // Internal: every count 0 gives a full scale of 0.
  VQFocusPoints zero = points;
  // With counts of 0 the automatic full scale is 0, and dividing a width by it would give no
  // usable y.
  std::fill(zero.widthX.begin(), zero.widthX.end(), 0);
  std::fill(zero.widthY.begin(), zero.widthY.end(), 0);
  std::fill(zero.widthR.begin(), zero.widthR.end(), 0);
  VQPropPlotInput in = proptest::RampInput(zero, 2);
  in.internalCursorShown = 1;
  auto internal = Render(in);
  EXPECT_TRUE(PageRecords(*internal, DrawOp::Polyline).empty());
  EXPECT_TRUE(WaistLines(*internal).empty());
  EXPECT_EQ(PageRecords(*internal, DrawOp::Rectangle).size(), 1u);
  EXPECT_NE(TextRecord(*internal, "Vertical full scale 0.000 mm"), nullptr);
  // The readouts don't depend on the scale, so they still appear.
  EXPECT_NE(TextRecord(*internal, "X = 0.000 mm"), nullptr);
  EXPECT_NE(TextRecord(*internal, "Internal Propagation Plot "), nullptr);

  // External: near = far, and separately a manual full scale of 0.
  for (int variant = 0; variant < 2; ++variant) {
    VQPropPlotInput ext = proptest::RampInput(points, 1);
    ext.externalCursorShown = 1;
    ext.externalCursor = 100;
    // The first variant leaves no distance span to divide by, the second no width scale; each must
    // stop the curves by itself.
    if (variant == 0) ext.scanFar = ext.scanNear = 0.25f;
    else ext.externalManual = 1, ext.externalFullScale = 0.0;
    auto dc = Render(ext);
    EXPECT_TRUE(PageRecords(*dc, DrawOp::Polyline).empty()) << variant;
    EXPECT_TRUE(WaistLines(*dc).empty()) << variant;
    // The lens marker is left out in both variants, although a zero full scale alone would still
    // leave it a place on the distance axis.
    EXPECT_EQ(PageRecords(*dc, DrawOp::Rectangle).size(), 1u) << "box only, no lens marker " << variant;
    EXPECT_EQ(PageRecords(*dc, DrawOp::Ellipse).size(), 0u) << variant;
    // The labels show the given range even when nothing is plotted: 0.250 m at both ends in the
    // first variant, the usual far end in the second.
    EXPECT_NE(TextRecord(*dc, variant == 0 ? "0.250 m" : "0.750 m"), nullptr) << variant;
    bool z = false;
    // Looks for a Z readout by its beginning only; the distance shown is not checked here.
    for (const std::string& t : PageTexts(*dc)) z = z || t.rfind("Z = ", 0) == 0;
    EXPECT_TRUE(z) << variant;
  }
  VQPropPlotInput ext = proptest::RampInput(points, 1);
  ext.scanFar = ext.scanNear = 0.25f;
  auto dc = Render(ext);
  // The automatic scale comes from the widths and not from the range, so its caption is the usual
  // one.
  EXPECT_NE(TextRecord(*dc, "Vertical full scale 2.523 mm"), nullptr);
}

TEST_F(PlotRenderTest, DamagedValuesDrawAtDefinedPlaces) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  VQFocusPoints bad = points;
  // As the largest count it also becomes the internal full scale, against which the other counts
  // nearly vanish.
  bad.widthR[7] = 0x80000000u;  // 250 x this needs more than 32 bits
  bad.waistLocation[0] = std::numeric_limits<int>::max();
  bad.waistLocation[1] = std::numeric_limits<int>::min();
  bad.basePosition = std::numeric_limits<int>::max();
  for (int axis = 0; axis < 3; ++axis) {
    // Even places hold distances and odd ones widths: point 3 gets a distance that is no number, 4
    // an infinite width, 5 a huge distance and 6 a width that is no number.
    bad.external[axis][2 * 3] = nan;
    bad.external[axis][2 * 4 + 1] = inf;
    bad.external[axis][2 * 5] = 1e30f;
    bad.external[axis][2 * 6 + 1] = nan;
  }
  // Must follow the loop, which writes up to index 13. Ten values are five points, so Y keeps
  // points 0 to 4.
  bad.external[1].resize(10);  // a short array reads as zeros past its end

  VQPropPlotInput in = proptest::RampInput(bad, 2);
  in.internalCursorShown = 1;
  // Offset 518 is the last sample, 518 / 2 = 259, the upper end of what the readout may index.
  in.internalCursor = 518;
  auto internal = Render(in);
  const auto curves = PageRecords(*internal, DrawOp::Polyline);
  ASSERT_EQ(curves.size(), 3u);
  EXPECT_EQ(curves[2].points[7].y, 60) << "the largest R count reaches the top of the box";
  // 174 counts against 0x80000000 lift the curve by about 0.00002 units; 310 minus that is cut to
  // 309, not rounded back to 310.
  EXPECT_EQ(curves[2].points[8].y, 309);
  const auto waists = WaistLines(*internal);
  ASSERT_EQ(waists.size(), 3u);
  // The product passes 32 bits and needs the 64-bit type; the result, 348966102, fits an int
  // again.
  EXPECT_EQ(waists[0].points[0].x,
            static_cast<int>(int64_t{std::numeric_limits<int>::max()} * 260 / 3200 * 2 + 10));

  VQPropPlotInput ext = proptest::RampInput(bad, 1);
  ext.show3D = 1;
  ext.externalCursorShown = 1;
  auto dc = Render(ext);
  const auto c = PageRecords(*dc, DrawOp::Polyline);
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].points[3].x, 10) << "a distance that is no number sits at the left edge";
  // 1 << 30 is the limit for coordinates: a double that large can't simply be cast, since
  // converting a value outside int's range is undefined.
  EXPECT_EQ(c[0].points[5].x, 1 << 30) << "a huge distance saturates";
  EXPECT_EQ(c[0].points[6].y, 0) << "a width that is no number sits at y 0";
  EXPECT_EQ(c[0].points[4].y, 0) << "an infinite width over an infinite full scale";
  // A finite width over infinity is 0, so the point stays at the bottom of the box, y 310.
  EXPECT_EQ(c[0].points[100].y, 310) << "finite widths under an infinite full scale lie on the zero line";
  // The number is padded to five characters, the length of "0.804", so "inf" gets two more spaces
  // in front.
  EXPECT_NE(TextRecord(*dc, "Vertical full scale   inf mm"), nullptr);

  // A lens position and Zo that are no numbers, an infinite far end, a manual full scale
  // that is no number: the page is drawn.
  ext.zo[0] = nan;
  ext.scanFar = inf;
  auto odd = Render(ext);
  EXPECT_NE(TextRecord(*odd, "inf m"), nullptr);
  // With an infinite far end the lens's share of the range is 0, so the marker starts at x 10 and
  // its body 20 units further right.
  EXPECT_EQ(PageRecords(*odd, DrawOp::Rectangle)[1].rect.left, 10 + 20);
  ext.externalManual = 1;
  ext.externalFullScale = std::numeric_limits<double>::quiet_NaN();
  auto noScale = Render(ext);
  // A scale that is no number is treated like a scale of 0: no curves, while the 3D part below
  // keeps its title.
  EXPECT_TRUE(PageRecords(*noScale, DrawOp::Polyline).empty());
  EXPECT_NE(TextRecord(*noScale, "Projected External Propagation"), nullptr);
}

TEST_F(PlotRenderTest, PageIsComposedOffScreenAndCopiedOnceWithinTheBitmap) {
  const struct {
    // 1920 x 1080 isn't 4:3 like the page, so it shows that width and height are scaled
    // separately.
    int width, height, copyWidth, copyHeight;
  } screens[] = {{1024, 768, 1024, 768}, {2048, 1536, 2048, 1536}, {1920, 1080, 1920, 1080}};
  for (const auto& s : screens) {
    SetScreen(s.width, s.height);
    VQPropPlotOutput out;
    auto dc = Render(proptest::RampInput(points, 2), &out);
    EXPECT_FALSE(out.drawnDirect);
    const auto copies = dc->Records(DrawOp::BitBlt);
    // A single copy means the finished page reaches the screen in one step, with no half-drawn
    // state in between.
    ASSERT_EQ(copies.size(), 1u) << s.width;
    // DC 0 is the target and 1 the memory DC that holds the page bitmap.
    EXPECT_EQ(copies[0].dc, 0);
    EXPECT_EQ(copies[0].source, 1);
    EXPECT_EQ(copies[0].rect.right, s.copyWidth);
    EXPECT_EQ(copies[0].rect.bottom, s.copyHeight) << "never beyond the bitmap";
    // The copy runs in device pixels, so the page's 1024 x 768 mapping must not be active on the
    // target.
    EXPECT_EQ(copies[0].mapMode, MM_TEXT);
    const auto fill = PageRecords(*dc, DrawOp::FillSolidRect);
    ASSERT_FALSE(fill.empty());
    EXPECT_EQ(fill[0].viewportExt.cx, s.width);
    EXPECT_EQ(fill[0].viewportExt.cy, s.height);
  }
}

TEST_F(PlotRenderTest, WithoutAPageBitmapThePageGoesStraightOntoTheTarget) {
  SetScreen(40000, 30000);  // 4.8 GB of page: no bitmap
  // The target is kept small on purpose: only the page bitmap should be too large, not the
  // recording DC's own image.
  vqgdi::RecordingSetup setup;
  setup.width = 200;
  setup.height = 150;
  CRecordingDC dc(setup);
  // A colour other than the default black tells a painted background from an untouched one.
  GetDrawResources()->Set(VQRES_COLOR_BKGND, RGB(0, 0, 80));
  const int mode = dc.GetMapMode();
  const VQPropPlotOutput out = DrawPropPlotPage(dc, nullptr, proptest::RampInput(points, 1));
  EXPECT_TRUE(out.drawnDirect);
  EXPECT_TRUE(dc.Records(DrawOp::BitBlt).empty());
  // The records are read from the DC directly, since PageRecords leaves out DC 0, where this page
  // is drawn.
  const auto fills = dc.Records(DrawOp::FillSolidRect);
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].dc, 0);
  EXPECT_EQ(fills[0].mapMode, MM_ANISOTROPIC);
  // The mapping still covers the whole 40000 units of screen, so only the page's upper left part
  // fits on the 200 x 150 target.
  EXPECT_EQ(fills[0].viewportExt.cx, 40000);
  EXPECT_EQ(fills[0].color, RGB(0, 0, 80));
  EXPECT_EQ(dc.Records(DrawOp::Polyline).size(), 3u);
  EXPECT_EQ(dc.GetMapMode(), mode) << "the target's state is restored";
  // OPAQUE is a new DC's background mode, so drawing the texts must not leave another one behind.
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  // What fits of the page is there.
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 80));
}

TEST_F(PlotRenderTest, PrinterPageIsElevenInchesWideAtThePrintersResolution) {
  // Paper and preview compose the same page bitmap and differ only in how it is copied to the
  // target.
  for (const bool preview : {false, true}) {
    vqgdi::RecordingSetup setup;
    setup.printer = true;
    setup.dpi = 100;
    CRecordingDC dc(setup);
    CPrintInfo info;
    info.m_bPreview = preview;
    DrawPropPlotPage(dc, &info, proptest::RampInput(points, 2));
    const auto fill = PageRecords(dc, DrawOp::FillSolidRect);
    ASSERT_FALSE(fill.empty());
    // Eleven inches at 100 dpi are 1100 pixels; the height keeps the page's 4:3 shape, 1100 x 768
    // / 1024 = 825.
    EXPECT_EQ(fill[0].viewportExt.cx, 1100);
    EXPECT_EQ(fill[0].viewportExt.cy, 825);
    // Paper takes the bitmap pixel for pixel, whereas the preview has to scale it, hence the two
    // kinds of copy.
    const auto copy = preview ? dc.Records(DrawOp::StretchBlt) : dc.Records(DrawOp::BitBlt);
    ASSERT_EQ(copy.size(), 1u) << preview;
    if (preview) {
      // The preview maps the logical page onto the printed page.
      EXPECT_EQ(copy[0].mapMode, MM_ANISOTROPIC);
      // The target width is in logical units and the source width in bitmap pixels, so 1100 pixels
      // are fitted into the 1024 units of the page.
      EXPECT_EQ(copy[0].rect.right, 1024);
      EXPECT_EQ(copy[0].srcRect.right, 1100);
      // The anisotropic mapping lasts only for the copy; the target has its own mode again
      // afterwards.
      EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    } else {
      EXPECT_EQ(copy[0].rect.right, 1100);
      EXPECT_EQ(copy[0].rect.bottom, 825);
    }
  }
}

}  // namespace
