// The propagation page by its pixels, on screens of 1024 x 768 and 2048 x 1536: frame,
// curves in their axis colours, texts in their bands, rings, and the inverting cursor
// marker. Each case leaves its page as a PNG artefact.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "modes/propagation/VQPropPlot.h"
#include "platform/ui/recdc.h"
#include "tests/modes_propagation/support_prop.h"

namespace {

// The alpha byte is full here, and the readers below force it in the pixels too, so whole values
// can be compared.
constexpr QRgb kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kYellow = 0xFFFFFF00u,
               kCyan = 0xFF00FFFFu, kBlue = 0xFF0000FFu;

// Runs each case once per scale factor k. Positions in the tests stay in units of the 1024 x 768
// page and are multiplied by k only when pixels are read.
class PlotPixelsTest : public proptest::PlotTest, public ::testing::WithParamInterface<int> {
 protected:
  int k = 1;  // device pixels per page unit
  VQFocusPoints points = proptest::RampPoints();

  void SetUp() override {
    PlotTest::SetUp();
    k = GetParam();
    // The base SetUp installs 1024 x 768, so the larger screen has to be set after it.
    SetScreen(1024 * k, 768 * k);
  }
  QImage Page(const VQPropPlotInput& in, const std::string& caseName) {
    CRecordingDC dc;
    DrawPropPlotPage(dc, nullptr, in);
    // The DC ends with this function, so the caller gets a deep copy of the image.
    QImage image = dc.Image()->copy();
    proptest::SaveArtefact(image, caseName);
    return image;
  }
  // Reads the first device pixel of a page unit: with k = 2, page point (10, 200) is pixel (20,
  // 400).
  QRgb At(const QImage& image, int x, int y) const { return image.pixel(x * k, y * k) | 0xFF000000u; }
  // Whether any pixel of the page rectangle (page units) has the colour.
  bool Has(const QImage& image, QRect page, QRgb color) const {
    const QRect r(page.x() * k, page.y() * k, page.width() * k, page.height() * k);
    // QRect's bottom() and right() are the last row and column inside it, hence the <= in both
    // loops.
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if ((image.pixel(x, y) | 0xFF000000u) == color) return true;
    return false;
  }
};

TEST_P(PlotPixelsTest, InternalPlotFrameCurvesAndTexts) {
  VQPropPlotInput in = proptest::RampInput(points, 2);
  in.internalCursorShown = 1;
  // The marker line falls at x 410, clear of the pixels sampled below, which it would invert.
  in.internalCursor = 400;
  const QImage page = Page(in, "internal");
  EXPECT_EQ(page.size(), QSize(1024 * k, 768 * k));
  EXPECT_EQ(At(page, 10, 200), kWhite) << "left edge of the box";
  EXPECT_EQ(At(page, 300, 60), kWhite) << "top edge of the box";
  EXPECT_EQ(At(page, 20, 100), kBlack) << "inside the box";
  EXPECT_EQ(At(page, 1023, 767), kBlack) << "the page's background";
  // Sample 100 of each axis: counts 500, 400, 450.
  EXPECT_EQ(At(page, 210, 199), kRed);
  // The full scale is the largest count, 1136, so Y gives 310 - 250 x 400 / 1136 = 221.97, cut to
  // 221. X gives 199 and R 210 in the same way, at x 10 + 2 x 100.
  EXPECT_EQ(At(page, 210, 221), kYellow);
  EXPECT_EQ(At(page, 210, 210), kCyan);
  // At x 286 the highest curve, X, is near y 166, so only the waist line can colour y 150.
  EXPECT_EQ(At(page, 286, 150), kYellow) << "the Y waist line";
  EXPECT_TRUE(Has(page, QRect(10, 0, 520, 30), kWhite)) << "title";
  EXPECT_TRUE(Has(page, QRect(140, 377, 130, 30), kRed)) << "X readout";
  EXPECT_TRUE(Has(page, QRect(400, 377, 130, 30), kCyan)) << "R readout";
  // The width 129 ends the search at x 138, just before the X readout's band at 140.
  EXPECT_FALSE(Has(page, QRect(10, 377, 129, 30), kWhite)) << "no Z readout";
}

TEST_P(PlotPixelsTest, ExternalPlotIsClippedToTheBoxAndDraws3DRings) {
  VQPropPlotInput in = proptest::RampInput(points, 1);
  in.show3D = 1;
  in.externalCursorShown = 1;
  in.externalCursor = 260;
  in.externalManual = 1;
  in.externalFullScale = 0.6;  // curves run past the top of the box and are cut there
  const QImage page = Page(in, "external-3d");
  // X widths pass 0.6 mm from sample 90 on (154 / 256 = 0.602), so an unclipped curve would leave
  // red in this strip.
  EXPECT_FALSE(Has(page, QRect(11, 20, 516, 38), kRed)) << "nothing of the curves above the box";
  EXPECT_TRUE(Has(page, QRect(11, 62, 516, 246), kRed));
  EXPECT_TRUE(Has(page, QRect(218, 347, 50, 30), kWhite)) << "lens marker";
  EXPECT_TRUE(Has(page, QRect(0, 400, 700, 210), 0xFFFF0000u)) << "near rings red";
  EXPECT_TRUE(Has(page, QRect(0, 400, 700, 210), kBlue)) << "the farthest ring blue";
  EXPECT_TRUE(Has(page, QRect(10, 622, 520, 40), kWhite)) << "3D title";
}

TEST_P(PlotPixelsTest, CursorMarkerInvertsWhatItCovers) {
  for (int select : {2, 1}) {
    VQPropPlotInput in = proptest::RampInput(points, select);
    // The same page is drawn without and with the cursor, so each differing pixel comes from the
    // marker or the readouts.
    const QImage plain = Page(in, select == 2 ? "internal-plain" : "external-plain");
    in.internalCursorShown = in.externalCursorShown = 1;
    in.internalCursor = 300;
    in.externalCursor = 300;
    const QImage marked = Page(in, select == 2 ? "internal-cursor" : "external-cursor");
    int inverted = 0;
    // The triangle's outline includes its base row; a pen wider than a pixel rounds its ends.
    const QRect marker((300 + 3) * k - k, 60 * k - k, 14 * k + 2 * k, 257 * k + 2 * k);
    // With k = 1 the marker rectangle covers x 302 to 317 and y 59 to 317, one pixel more than the
    // shape on each outer side where the pen may spill.
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x) {
        const QRgb a = plain.pixel(x, y) | 0xFF000000u, b = marked.pixel(x, y) | 0xFF000000u;
        if (a == b) continue;
        // The readouts appear only with the cursor, so their band may change as well. The first
        // stray pixel ends the test, which keeps the log short.
        if (!marker.contains(x, y) && !QRect(0, 377 * k, 530 * k, 30 * k).contains(x, y)) {
          ADD_FAILURE() << "changed outside the marker and readouts at " << x << "," << y;
          return;
        }
        if (marker.contains(x, y)) {
          // The XOR flips the three colour bytes and leaves alpha alone: black turns white, red
          // turns cyan.
          EXPECT_EQ(b, (a ^ 0x00FFFFFFu) | 0xFF000000u) << x << "," << y;
          ++inverted;
        }
      }
    // 257 is the marker's height from y 60 to 317; a line alone, without its triangle, covers only
    // about 250 rows.
    EXPECT_GT(inverted, 257 * k) << "the line and the triangle";
    EXPECT_EQ(At(marked, 310, 100), kWhite) << "the marker line over the background";
  }
}

TEST_P(PlotPixelsTest, MissingDataAndZeroCases) {
  VQPropPlotInput in = proptest::RampInput(points, 1);
  in.hasResults = 0;
  const QImage missing = Page(in, "no-results");
  // The message is centred on the page, around (512, 384), so this band holds its middle.
  EXPECT_TRUE(Has(missing, QRect(300, 370, 424, 28), kWhite));
  EXPECT_FALSE(Has(missing, QRect(0, 0, 1024, 300), kWhite)) << "nothing but the text";

  in = proptest::RampInput(points, 1);
  in.scanFar = in.scanNear = 0.0f;
  const QImage empty = Page(in, "empty-range");
  // The frame remains when near equals far; only what needs a distance scale is left out.
  EXPECT_EQ(At(empty, 10, 200), kWhite);
  EXPECT_FALSE(Has(empty, QRect(12, 62, 514, 246), kRed)) << "no curves";
}

INSTANTIATE_TEST_SUITE_P(Screens, PlotPixelsTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // The suffix is the screen width, so the two runs are named 1024 and
                           // 2048.
                           return std::to_string(1024 * info.param);
                         });

}  // namespace
