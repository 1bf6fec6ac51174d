// The direct pixel paths of the drawing stand-in (bitmaps written only where drawn on,
// fills and copies without a painter, shapes kept as runs of pixels) give exactly the
// pixels of the painter's own drawing, frame after frame.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>

#include "platform/ui/gdi.h"
#include "platform/ui/private/gdi_impl.h"
#include "tests/platform_ui/test_gdi_util.h"

namespace {

class FastPathsTest : public ::testing::TestWithParam<QSize> {
 protected:
  void SetUp() override { gditest::EnsureApp(); }
  void TearDown() override { vqgdi::SetFastPaths(true); }

  // Composes a page of the screen's size as the plot views do, with the scene drawn by
  // scene(dc, frame), and copies it onto target; twice, so that the second copy lands on
  // the first one's pixels.
  static void Compose(QImage& target, const std::function<void(CDC&, int)>& scene) {
    CDC out(&target);
    for (int frame = 0; frame < 2; ++frame) {
      CDC mem;
      mem.CreateCompatibleDC(&out);
      CBitmap bitmap;
      ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&out, target.width(), target.height()));
      CBitmap* old = mem.SelectObject(&bitmap);
      mem.SetMapMode(MM_ANISOTROPIC);
      mem.SetWindowExt(1024, 768);
      mem.SetViewportExt(target.width(), target.height());
      scene(mem, frame);
      mem.SetMapMode(MM_TEXT);
      out.BitBlt(0, 0, target.width(), target.height(), &mem, 0, 0, SRCCOPY);
      mem.SelectObject(old);
    }
  }

  static void ExpectSame(const std::function<void(CDC&, int)>& scene, const std::string& what) {
    const QSize size = GetParam();
    QImage fast(size, QImage::Format_RGB32), slow(size, QImage::Format_RGB32);
    fast.fill(Qt::gray);
    slow.fill(Qt::gray);
    vqgdi::SetFastPaths(true);
    Compose(fast, scene);
    vqgdi::SetFastPaths(false);
    Compose(slow, scene);
    vqgdi::SetFastPaths(true);
    int diff = 0, fx = -1, fy = -1;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x)
        if ((fast.pixel(x, y) | 0xFF000000u) != (slow.pixel(x, y) | 0xFF000000u) && diff++ == 0)
          fx = x, fy = y;
    EXPECT_EQ(diff, 0) << what << " at " << size.width() << " x " << size.height() << ", first at " << fx
                       << "," << fy;
  }
};

TEST_P(FastPathsTest, FillsShapesLinesAndTextGiveThePaintersPixels) {
  CPen thin(PS_SOLID, 1, RGB(255, 0, 0)), wide(PS_SOLID, 2, RGB(255, 255, 255)),
      wider(PS_SOLID, 5, RGB(0, 255, 0));
  CPen inside(PS_INSIDEFRAME, 4, RGB(0, 0, 255)), dashed(PS_DASH, 1, RGB(255, 255, 0));
  CBrush fill(RGB(30, 60, 90)), other(RGB(200, 100, 50));
  CFont font;
  font.CreatePointFont(120, "Tahoma");
  ExpectSame(
      [&](CDC& dc, int frame) {
        dc.FillSolidRect(0, 0, 1024, 768, RGB(0, 0, 0));
        dc.FillSolidRect(3 + frame, 5, 333, 77, RGB(10, 20, 30));  // edges off the tiles
        dc.FillSolidRect(700, 700, 1, 1, RGB(1, 2, 3));
        CPen* oldPen = dc.SelectObject(&wide);
        CBrush* oldBrush = dc.SelectObject(&fill);
        dc.Rectangle(10, 60, 528, 310);
        dc.SelectObject(&inside);
        dc.Rectangle(600, 20, 700 + frame, 90);
        dc.SelectObject(&thin);
        dc.Rectangle(720, 20, 800, 90);
        dc.SelectStockObject(NULL_PEN);
        dc.Rectangle(820, 20, 900, 90);
        dc.SelectStockObject(HOLLOW_BRUSH);
        dc.SelectObject(&wide);
        dc.Rectangle(910, 20, 1000, 90);
        // Rings of many sizes at many places, filled so that nearer ones cover farther.
        dc.SelectObject(&fill);
        for (int i = 0; i < 40; ++i) {
          CPen ring(PS_SOLID, 1 + i % 3, RGB(255, 8 * i, 255 - 6 * i));
          dc.SelectObject(&ring);
          dc.SelectObject(i % 5 ? &fill : &other);
          dc.Ellipse(100 + 7 * i + frame, 400 + (i % 7), 140 + 9 * i, 420 + 3 * i);
          dc.SelectObject(&thin);
        }
        dc.SelectObject(&wider);
        dc.Ellipse(600, 400, 700, 470);
        dc.SelectStockObject(NULL_PEN);
        dc.Ellipse(720, 400, 790, 460);
        // Curves, one clipped to a box, and dashes.
        POINT curve[200];
        for (int i = 0; i < 200; ++i) curve[i] = POINT{10 + 2 * i, 300 - (i * i + 7 * frame) % 230};
        dc.SelectObject(&thin);
        dc.Polyline(curve, 200);
        dc.SaveDC();
        dc.IntersectClipRect(10, 60, 528, 310);
        dc.SelectObject(&wider);
        for (POINT& p : curve) p.y -= 40;
        dc.Polyline(curve, 200);
        dc.Ellipse(500, 280, 560, 340);
        dc.RestoreDC(-1);
        dc.SelectObject(&dashed);
        dc.MoveTo(20, 600);
        dc.LineTo(900, 650);
        // An inverting cursor: triangle and line, over what is drawn.
        dc.SelectObject(&wide);
        dc.SelectObject(&other);
        const int oldRop = dc.SetROP2(R2_NOT);
        const int c = 200 + 3 * frame;
        const POINT triangle[] = {{c + 10, 310}, {c + 3, 317}, {c + 17, 317}};
        dc.Polygon(triangle, 3);
        dc.MoveTo(c + 10, 310);
        dc.LineTo(c + 10, 60);
        dc.SetROP2(oldRop);
        // Text, opaque and transparent, clipped and not.
        CFont* oldFont = dc.SelectObject(&font);
        dc.SetTextColor(RGB(255, 255, 255));
        RECT band{10, 0, 530, 30};
        dc.DrawText("External Propagation Plot", &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(RGB(90, 0, 0));
        RECT readout{140, 377, 270, 407};
        dc.DrawText("X = 1.234 mm", &readout, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        dc.TextOut(600, 500, "Azimuth = 12\xB0");
        dc.SetPixel(1000, 760, RGB(0, 255, 255));
        dc.SelectObject(oldFont);
        dc.SelectObject(oldPen);
        dc.SelectObject(oldBrush);
      },
      "the plot-like page");
}

TEST_P(FastPathsTest, PendingPixelsReadAsTheirColour) {
  // A new bitmap reused from an earlier one is black wherever nothing drew.
  ExpectSame([](CDC& dc, int frame) { dc.FillSolidRect(100, 100, 200 + frame, 50, RGB(0, 128, 0)); },
             "a partly filled fresh bitmap");
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&mem, 640, 480));
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.FillSolidRect(0, 0, 640, 480, RGB(7, 8, 9));
  mem.FillSolidRect(100, 100, 300, 200, RGB(200, 0, 0));
  EXPECT_EQ(mem.GetPixel(5, 5), RGB(7, 8, 9));
  EXPECT_EQ(mem.GetPixel(150, 150), RGB(200, 0, 0));
  EXPECT_EQ(mem.GetPixel(399, 299), RGB(200, 0, 0));
  EXPECT_EQ(mem.GetPixel(400, 300), RGB(7, 8, 9));
  mem.SelectObject(old);
  const QImage* image = vqgdi::BitmapImage(&bitmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixel(639, 479) | 0xFF000000u, qRgb(7, 8, 9)) << "the bitmap's pixels are all written";
  EXPECT_EQ(image->pixel(250, 250) | 0xFF000000u, qRgb(200, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Screens, FastPathsTest,
                         ::testing::Values(QSize(1024, 768), QSize(1920, 1080), QSize(2048, 1536),
                                           QSize(1366, 768)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" +
                                  std::to_string(info.param.height());
                         });

}  // namespace
