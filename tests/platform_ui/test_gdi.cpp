// Device contexts: mapping, objects, shapes with GDI's pixel rules, clipping, raster
// operations and memory DCs with block transfers, checked on real pixels.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/ui/gdi.h"
#include "platform/ui/private/gdi_qt.h"
#include "tests/platform_ui/test_gdi_util.h"

using gditest::Canvas;
using gditest::InkBox;
using gditest::Rgb;

namespace {

// Gives each test an application object and a screen of 1024 x 768 at 96 dpi. A test may put
// another ScreenGuard on top; when that one goes out of scope this screen applies again.
class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override { gditest::EnsureApp(); }
  gditest::ScreenGuard screen_{1024, 768, 96};
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kNavy = RGB(0, 0, 64);

// ---------------------------------------------------------------------------------------
// Arithmetic and mapping

TEST_F(GdiTest, MulDivRoundsHalvesAwayFromZeroAndRejectsZeroDivisor) {
  struct Case {
    int a, b, c, expected;
  };
  // 5 * 3 / 2 is 7.5 and gives 8, and its negative gives -8. A zero divisor and a result beyond 32
  // bits both answer -1. In the last case the product is 2^40, so it needs a wider type even
  // though the result, 2^30, fits.
  const Case cases[] = {{5, 3, 2, 8},           {-5, 3, 2, -8},
                        {5, -3, 2, -8},         {7, 1, 3, 2},
                        {8, 1, 3, 3},           {100, 96, 720, 13},
                        {1, 1, 0, -1},          {0, 5, 7, 0},
                        {0x7FFFFFFF, 2, 1, -1}, {1 << 20, 1 << 20, 1 << 10, 1 << 30}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(GdiTest, LogicalToDeviceRoundsToNearestWithHalvesAwayFromZero) {
  CDC dc;
  // Comes before the extents, which the fixed modes ignore.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(2, 2);
  dc.SetViewportExt(3, -3);
  dc.SetViewportOrg(10, 10);
  struct Case {
    POINT logical, device;
  };
  // The scale is 3/2 in x and -3/2 in y. The scaled value is rounded before the origin is added: y
  // = 1 gives -1.5, then -2, then 10 - 2 = 8. Rounding the sum 8.5 instead would give 9.
  const Case cases[] = {
      {{0, 0}, {10, 10}}, {{1, 1}, {12, 8}},  {{-1, -1}, {8, 12}}, {{3, 3}, {15, 5}},
      {{2, 2}, {13, 7}},  {{-3, 0}, {5, 10}}, {{4, -4}, {16, 16}},
  };
  for (const Case& c : cases) {
    POINT p = c.logical;
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, c.device.x) << "x of " << c.logical.x;
    EXPECT_EQ(p.y, c.device.y) << "y of " << c.logical.y;
  }
  // The window origin shifts logical coordinates before scaling.
  dc.SetWindowOrg(1, 1);
  // The window origin is subtracted first, so this point becomes (0, 0) and lands on the viewport
  // origin.
  POINT p{1, 1};
  dc.LPtoDP(&p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 10);
}

TEST_F(GdiTest, LowEnglishIsHundredthsOfAnInchWithYUpwards) {
  CDC dc;
  EXPECT_EQ(dc.SetMapMode(MM_LOENGLISH), MM_TEXT);
  // At 96 dpi a unit is 0.96 pixels and y changes sign. So 1050 becomes 1008 and -825 becomes 792.
  POINT pts[] = {{100, -100}, {-10, 10}, {50, 1}, {1050, -825}};
  dc.LPtoDP(pts, 4);
  EXPECT_EQ(pts[0].x, 96);
  EXPECT_EQ(pts[0].y, 96);
  EXPECT_EQ(pts[1].x, -10);  // -9.6
  EXPECT_EQ(pts[1].y, -10);
  EXPECT_EQ(pts[2].x, 48);
  EXPECT_EQ(pts[2].y, -1);  // -0.96
  EXPECT_EQ(pts[3].x, 1008);
  EXPECT_EQ(pts[3].y, 792);
  // The way back divides by the same factor: 96 / 0.96 = 100, with y negative again.
  POINT back{96, 96};
  dc.DPtoLP(&back);
  EXPECT_EQ(back.x, 100);
  EXPECT_EQ(back.y, -100);
  EXPECT_EQ(dc.SetMapMode(MM_TEXT), MM_LOENGLISH);
}

TEST_F(GdiTest, ExtentsApplyOnlyInTheFreeModesAndAnswerThePreviousOnes) {
  CDC dc;
  EXPECT_EQ(dc.SetWindowExt(1024, 768), CSize(1, 1));
  EXPECT_EQ(dc.GetWindowExt(), CSize(1, 1));  // MM_TEXT ignores it
  dc.SetMapMode(MM_ANISOTROPIC);
  // The answer is still 1 x 1, which shows that the call made in MM_TEXT was not stored for later.
  EXPECT_EQ(dc.SetWindowExt(1024, 768), CSize(1, 1));
  EXPECT_EQ(dc.SetViewportExt(1280, 1024), CSize(1, 1));
  EXPECT_EQ(dc.SetViewportExt(1920, 1080), CSize(1280, 1024));
  EXPECT_EQ(dc.SetWindowExt(0, 5), CSize(1024, 768));  // a zero extent is refused
  EXPECT_EQ(dc.GetWindowExt(), CSize(1024, 768));
  dc.SetMapMode(MM_ISOTROPIC);
  // The window is 1024 x 768. A height of 100 for 768 units allows a width of 1024 * 100 / 768 =
  // 133.3, so 300 is cut to 133.
  dc.SetViewportExt(300, 100);  // equal units: the x extent shrinks to match y
  EXPECT_EQ(dc.GetViewportExt(), CSize(133, 100));
}

// ---------------------------------------------------------------------------------------
// Objects

TEST_F(GdiTest, SelectObjectAnswersThePreviousObjectStartingWithTheStockDefaults) {
  Canvas c(10, 10);
  CPen a(PS_SOLID, 1, kRed), b(PS_SOLID, 1, kGreen);
  CPen* first = c.dc->SelectObject(&a);
  // Compares pointers, not contents: the same handle must lead to the same wrapper object, or code
  // that keeps the old pen to restore it could not compare it.
  EXPECT_EQ(first, CPen::FromHandle(static_cast<HPEN>(GetStockObject(BLACK_PEN))));
  EXPECT_EQ(c.dc->SelectObject(&b), &a);
  EXPECT_EQ(c.dc->GetCurrentPen(), &b);
  EXPECT_EQ(c.dc->SelectObject(first), &b);

  CBrush brush(kGreen);
  CBrush* oldBrush = c.dc->SelectObject(&brush);
  EXPECT_EQ(oldBrush->m_hObject, GetStockObject(WHITE_BRUSH));
  // Selecting a stock object also answers the object it replaces, here the local brush.
  CGdiObject* viaStock = c.dc->SelectStockObject(HOLLOW_BRUSH);
  EXPECT_EQ(viaStock, &brush);
  EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));

  CFont font;
  ASSERT_TRUE(font.CreatePointFont(120, "Tahoma"));
  CFont* oldFont = c.dc->SelectObject(&font);
  EXPECT_EQ(oldFont->m_hObject, GetStockObject(SYSTEM_FONT));
  // Puts the old font back, so the local one is no longer selected when it is destroyed.
  EXPECT_EQ(c.dc->SelectObject(oldFont), &font);
}

TEST_F(GdiTest, ObjectsDeletedWhileSelectedKeepDrawingAndBadHandlesAreRefused) {
  Canvas c(20, 20);
  auto pen = std::make_unique<CPen>(PS_SOLID, 1, kRed);
  CPen* old = c.dc->SelectObject(pen.get());
  const HGDIOBJ stale = pen->m_hObject;
  // The DC has to keep what it needs for drawing, as the wrapper and its handle are gone from here
  // on.
  pen.reset();  // gone while still selected
  c.dc->MoveTo(2, 5);
  c.dc->LineTo(12, 5);
  EXPECT_EQ(c.At(5, 5), Rgb(kRed));
  CPen* back = c.dc->SelectObject(old);
  ASSERT_NE(back, nullptr);  // a stand-in for the deleted object, still usable
  LOGPEN lp{};
  EXPECT_EQ(back->GetLogPen(&lp), static_cast<int>(sizeof(LOGPEN)));
  EXPECT_EQ(lp.lopnColor, kRed);

  // The address of a plain int stands for a handle that no GDI call has given out. The calls must
  // recognise it as unknown.
  int junk = 0;
  EXPECT_EQ(CGdiObject::FromHandle(&junk), nullptr);
  EXPECT_EQ(CPen::FromHandle(static_cast<HPEN>(GetStockObject(WHITE_BRUSH))), nullptr);  // wrong kind
  // A null object is refused with a null answer, which a caller can tell from the previous pen.
  EXPECT_EQ(c.dc->SelectObject(static_cast<CPen*>(nullptr)), nullptr);
  EXPECT_EQ(GetObjectType(&junk), 0u);
  EXPECT_FALSE(DeleteObject(&junk));
  (void)stale;
}

TEST_F(GdiTest, PointFontsUseTheInjectedScreenResolution) {
  struct Case {
    int tenths, dpi;
    LONG height;
  };
  // The height is -(tenths * dpi / 720), rounded. 110 at 96 dpi is 14.67 and gives -15; 100 at 120
  // dpi is 16.67 and gives -17. Negative heights mean the character height without the internal
  // leading.
  const Case cases[] = {{480, 96, -64}, {300, 96, -40}, {240, 96, -32},  {120, 96, -16},
                        {100, 96, -13}, {110, 96, -15}, {100, 120, -17}, {120, 144, -24}};
  for (const Case& k : cases) {
    // Lives for one pass of the loop, so the screen of one case does not reach the next.
    gditest::ScreenGuard screen(1024, 768, k.dpi);
    CFont f;
    ASSERT_TRUE(f.CreatePointFont(k.tenths, "Tahoma"));
    LOGFONT lf{};
    ASSERT_TRUE(f.GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, k.height) << k.tenths << " at " << k.dpi << " dpi";
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
  }
  // With a DC the height is in that DC's logical units: 10 points in hundredths of an inch.
  CDC dc;
  // The mode must be set before CreatePointFont, which converts the height through this DC.
  dc.SetMapMode(MM_LOENGLISH);
  CFont f;
  ASSERT_TRUE(f.CreatePointFont(100, "Tahoma", &dc));
  LOGFONT lf{};
  f.GetLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, -14);  // 13 device pixels are 13.54 hundredths
}

TEST_F(GdiTest, MetricsAndDeviceCapsFollowTheInjectedScreen) {
  {
    gditest::ScreenGuard screen(1280, 1024, 120);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    CDC mem;
    // Without a DC to copy from, the new one is compatible with the screen, and so with the
    // injected values.
    mem.CreateCompatibleDC(nullptr);
    EXPECT_EQ(mem.GetDeviceCaps(LOGPIXELSX), 120);
    EXPECT_EQ(mem.GetDeviceCaps(HORZRES), 1280);
    EXPECT_EQ(mem.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
  }
  // The inner guard has ended, so the fixture's 1024 is back.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  LOGBRUSH lb{};
  ASSERT_EQ(GetObject(GetSysColorBrush(COLOR_HIGHLIGHT), sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_HIGHLIGHT));
  // An index with no system colour behind it gives no brush.
  EXPECT_EQ(GetSysColorBrush(999), nullptr);
}

// ---------------------------------------------------------------------------------------
// Shapes and their edges (MM_TEXT, one device pixel per unit)

TEST_F(GdiTest, ShapesLeaveOutTheirRightAndBottomEdge) {
  // The draw functions are plain pointers, so their lambdas cannot capture. That is why the pen
  // and brush they use are static.
  struct Case {
    const char* name;
    void (*draw)(CDC&);
    QRect ink;  // inclusive pixel box
  };
  static CPen red(PS_SOLID, 0, kRed);
  static CBrush green(kGreen);
  const Case cases[] = {
      {"rectangle with a pen",
       [](CDC& dc) {
         dc.SelectObject(&red);
         dc.SelectObject(&green);
         // Covers x 3 to 12 and y 4 to 9: the right edge 13 and the bottom edge 10 are left out.
         dc.Rectangle(3, 4, 13, 10);
       },
       QRect(QPoint(3, 4), QPoint(12, 9))},
      {"rectangle with the null pen",
       [](CDC& dc) {
         dc.SelectStockObject(NULL_PEN);
         dc.SelectObject(&green);
         // With no outline the figure loses one more column and row, so the fill ends at 11 and 8.
         dc.Rectangle(3, 4, 13, 10);
       },
       QRect(QPoint(3, 4), QPoint(11, 8))},
      {"rectangle given right to left",
       [](CDC& dc) {
         dc.SelectObject(&red);
         // The corners are put in order first, so the result is the same box as in the first case.
         dc.Rectangle(13, 10, 3, 4);
       },
       QRect(QPoint(3, 4), QPoint(12, 9))},
      {"ellipse with a pen",
       [](CDC& dc) {
         dc.SelectObject(&red);
         dc.SelectObject(&green);
         dc.Ellipse(2, 2, 18, 12);
       },
       QRect(QPoint(2, 2), QPoint(17, 11))},
      {"fill rect",
       [](CDC& dc) {
         RECT r{5, 5, 9, 7};
         dc.FillRect(&r, &green);
       },
       QRect(QPoint(5, 5), QPoint(8, 6))},
      {"fill solid rect", [](CDC& dc) { dc.FillSolidRect(1, 2, 3, 4, kRed); },
       QRect(QPoint(1, 2), QPoint(3, 5))},
      {"line to",
       [](CDC& dc) {
         dc.SelectObject(&red);
         dc.MoveTo(2, 3);
         dc.LineTo(12, 3);
       },
       QRect(QPoint(2, 3), QPoint(11, 3))},
      {"polyline",
       [](CDC& dc) {
         dc.SelectObject(&red);
         const POINT pts[] = {{2, 2}, {10, 2}, {10, 9}};
         // The last point, (10, 9), is not drawn, so the ink ends at row 8.
         dc.Polyline(pts, 3);
       },
       QRect(QPoint(2, 2), QPoint(10, 8))},
      {"polygon, filled",
       [](CDC& dc) {
         dc.SelectStockObject(NULL_PEN);
         dc.SelectObject(&green);
         const POINT pts[] = {{2, 2}, {12, 2}, {12, 8}, {2, 8}};
         // A polygon without an outline fills up to 11 and 7. It does not lose the extra column
         // and row that a rectangle does.
         dc.Polygon(pts, 4);
       },
       QRect(QPoint(2, 2), QPoint(11, 7))},
      {"hollow brush and null pen draw nothing",
       [](CDC& dc) {
         dc.SelectStockObject(NULL_PEN);
         dc.SelectStockObject(HOLLOW_BRUSH);
         dc.Rectangle(2, 2, 10, 10);
         dc.Ellipse(2, 2, 10, 10);
       },
       QRect()},
  };
  for (const Case& k : cases) {
    // A new canvas for each case, so that objects selected by one do not carry over into the next.
    Canvas c(24, 16);
    k.draw(*c.dc);
    // InkBox gives the bounds of the pixels that differ from the black background. A null
    // rectangle means that nothing was drawn.
    EXPECT_EQ(InkBox(c.image, qRgb(0, 0, 0)), k.ink) << k.name;
  }
}

TEST_F(GdiTest, RectangleWithAPenFramesItsInteriorInThePenColour) {
  Canvas c(20, 20);
  CPen pen(PS_SOLID, 1, kRed);
  CBrush brush(kGreen);
  c.dc->SelectObject(&pen);
  c.dc->SelectObject(&brush);
  c.dc->Rectangle(2, 3, 12, 10);
  EXPECT_EQ(c.At(2, 5), Rgb(kRed));
  EXPECT_EQ(c.At(11, 5), Rgb(kRed));
  EXPECT_EQ(c.At(6, 3), Rgb(kRed));
  EXPECT_EQ(c.At(6, 9), Rgb(kRed));
  EXPECT_EQ(c.At(3, 4), Rgb(kGreen));
  EXPECT_EQ(c.At(10, 8), Rgb(kGreen));
  // Column 12 is the excluded right edge and stays black.
  EXPECT_EQ(c.At(12, 5), qRgb(0, 0, 0));
}

TEST_F(GdiTest, PenWidthsScaleByTheHorizontalFactor) {
  // x grows three times, y not at all: a one-unit pen is three pixels wide both ways.
  Canvas c(400, 100);
  c.dc->SetMapMode(MM_ANISOTROPIC);
  // The x scale is 3 and the y scale 1. The pen's width follows x even where a horizontal line
  // spreads in y.
  c.dc->SetWindowExt(100, 100);
  c.dc->SetViewportExt(300, 100);
  CPen pen(PS_SOLID, 1, kWhite);
  c.dc->SelectObject(&pen);
  c.dc->MoveTo(10, 50);
  c.dc->LineTo(60, 50);  // horizontal, device x 30..180 at y 50
  c.dc->MoveTo(100, 10);
  c.dc->LineTo(100, 40);  // vertical, at device x 300
  int rows = 0, cols = 0;
  // Adds up comparisons, so the sum is the number of white pixels across the line. They are rows
  // 49 to 51, centred on 50.
  for (int y = 40; y < 60; ++y) rows += c.At(100, y) == Rgb(kWhite);
  for (int x = 290; x < 310; ++x) cols += c.At(x, 25) == Rgb(kWhite);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(c.At(100, 49), Rgb(kWhite));
  EXPECT_EQ(c.At(100, 51), Rgb(kWhite));

  // A width-0 pen stays one pixel whatever the mapping.
  Canvas d(400, 100);
  d.dc->SetMapMode(MM_ANISOTROPIC);
  d.dc->SetWindowExt(100, 100);
  d.dc->SetViewportExt(300, 300);
  CPen thin(PS_SOLID, 0, kWhite);
  d.dc->SelectObject(&thin);
  d.dc->MoveTo(10, 10);
  d.dc->LineTo(60, 10);
  // Scaled by 3, the line runs from x 30 to 180 with the end left out, so it ends at 179, and it
  // is a single row high.
  EXPECT_EQ(InkBox(d.image, qRgb(0, 0, 0)), QRect(QPoint(30, 30), QPoint(179, 30)));
}

TEST_F(GdiTest, WidePolylinesKeepTheirWidthAroundCorners) {
  // Three pixels wide: right, then down; the outer corner is filled too.
  Canvas c(40, 40);
  CPen pen(PS_SOLID, 3, kWhite);
  c.dc->SelectObject(&pen);
  const POINT pts[] = {{5, 10}, {25, 10}, {25, 30}};
  c.dc->Polyline(pts, 3);
  // A width of 3 around y = 10 is rows 9 to 11, with 8 and 12 untouched.
  for (int y = 9; y <= 11; ++y) EXPECT_EQ(c.At(15, y), Rgb(kWhite)) << y;
  EXPECT_EQ(c.At(15, 8), qRgb(0, 0, 0));
  EXPECT_EQ(c.At(15, 12), qRgb(0, 0, 0));
  for (int x = 24; x <= 26; ++x) EXPECT_EQ(c.At(x, 20), Rgb(kWhite)) << x;
  EXPECT_EQ(c.At(27, 20), qRgb(0, 0, 0));
  // The 3 x 3 block where the two arms meet, including its outer corner at (26, 9).
  for (int y = 9; y <= 11; ++y)
    for (int x = 24; x <= 26; ++x) EXPECT_EQ(c.At(x, y), Rgb(kWhite)) << x << "," << y;
}

TEST_F(GdiTest, ABitmapMadeFromReusedMemoryStartsBlack) {
  // Same-size bitmaps reuse the pixel memory of deleted ones; they must still start black,
  // whether drawn on in part, read, or filled whole.
  for (int round = 0; round < 3; ++round) {
    {
      // The inner scope fills a bitmap with red and then destroys it, so that memory of the same
      // size is there to be reused by the next one.
      CDC dirty;
      dirty.CreateCompatibleDC(nullptr);
      CBitmap old;
      ASSERT_TRUE(old.CreateCompatibleBitmap(&dirty, 61, 37));
      CBitmap* prev = dirty.SelectObject(&old);
      dirty.FillSolidRect(0, 0, 61, 37, kRed);
      // Takes the bitmap out of the DC before both are destroyed.
      dirty.SelectObject(prev);
    }
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap fresh;
    ASSERT_TRUE(fresh.CreateCompatibleBitmap(&mem, 61, 37));
    CBitmap* prev = mem.SelectObject(&fresh);
    // Round 0 reads before anything is drawn, round 1 draws on a part, and round 2 fills
    // everything through a clip. Each is a different first use of the new bitmap.
    if (round == 0) {
      EXPECT_EQ(mem.GetPixel(30, 20), RGB(0, 0, 0));
    } else if (round == 1) {
      mem.FillSolidRect(0, 0, 5, 5, kGreen);
      EXPECT_EQ(mem.GetPixel(4, 4), kGreen);
      EXPECT_EQ(mem.GetPixel(30, 20), RGB(0, 0, 0));
    } else {
      mem.IntersectClipRect(0, 0, 30, 37);  // a fill of everything, clipped: the rest stays black
      mem.FillSolidRect(0, 0, 61, 37, kGreen);
      // The clip has to go first, since GetPixel gives no colour for a point outside it.
      mem.SelectClipRgn(nullptr);
      EXPECT_EQ(mem.GetPixel(10, 10), kGreen);
      EXPECT_EQ(mem.GetPixel(50, 10), RGB(0, 0, 0));
    }
    // Starts white, so a black corner can come only from the copied bitmap.
    Canvas c(61, 37, kWhite);
    ASSERT_TRUE(c.dc->BitBlt(0, 0, 61, 37, &mem, 0, 0, SRCCOPY));
    EXPECT_EQ(c.At(60, 36), qRgb(0, 0, 0)) << "round " << round;
    mem.SelectObject(prev);
  }
}

TEST_F(GdiTest, NotRasterOperationInvertsOutlineAndFillAndUndoesItself) {
  Canvas c(20, 20);
  // Both colours are needed: on a black page alone, inverting would look the same as drawing in
  // white.
  c.dc->FillSolidRect(10, 0, 10, 20, kWhite);  // left half black, right half white
  // A deep copy, because the canvas image changes with the drawing that follows.
  const QImage before = c.image.copy();
  CPen pen(PS_SOLID, 1, kRed);
  CBrush brush(kGreen);
  c.dc->SelectObject(&pen);
  c.dc->SelectObject(&brush);
  EXPECT_EQ(c.dc->SetROP2(R2_NOT), R2_COPYPEN);
  c.dc->Rectangle(5, 5, 15, 15);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 5 && x < 15 && y >= 5 && y < 15;
      // Sets the top byte on both sides, so that the comparison is about the colour alone.
      const QRgb original = before.pixel(x, y) | 0xFF000000u;
      // The rectangle covers 5 to 14 both ways. Outline and fill alike turn black into white and
      // white into black, and the red and green play no part.
      const QRgb expected = inside ? (original ^ 0x00FFFFFFu) : original;
      ASSERT_EQ(c.At(x, y), expected) << x << "," << y;
    }
  // The second rectangle undoes the first, and the second line undoes the line before it, so the
  // page must be as it was at the start.
  c.dc->Rectangle(5, 5, 15, 15);
  c.dc->MoveTo(0, 17);
  c.dc->LineTo(20, 17);
  c.dc->MoveTo(0, 17);
  c.dc->LineTo(20, 17);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(c.At(x, y), before.pixel(x, y) | 0xFF000000u) << x << "," << y;
}

TEST_F(GdiTest, InvertedShapesTurnEachPixelOverOnce) {
  // Outline and fill overlap; drawn twice, every shape must leave the page as it was, and
  // drawn once it must be the same pixels as the shape drawn normally.
  struct Case {
    const char* name;
    void (*draw)(CDC&);
  };
  // Static because the lambda in the table cannot capture it. Three pixels wide, its outline
  // overlaps the fill, and a pixel turned over twice would show as a hole.
  static CPen wide(PS_SOLID, 3, kWhite);
  const Case cases[] = {
      {"triangle",
       [](CDC& dc) {
         const POINT t[] = {{11, 1}, {3, 9}, {19, 9}};
         dc.Polygon(t, 3);
       }},
      {"ellipse", [](CDC& dc) { dc.Ellipse(2, 2, 20, 14); }},
      {"rectangle with a wide pen",
       [](CDC& dc) {
         dc.SelectObject(&wide);
         dc.Rectangle(4, 4, 18, 12);
       }},
  };
  for (const Case& k : cases) {
    Canvas normal(24, 16);
    // On a black page, drawing in white gives the same pixels as inverting once, so the two images
    // can be compared whole.
    normal.dc->SelectStockObject(WHITE_PEN);
    normal.dc->SelectStockObject(WHITE_BRUSH);
    k.draw(*normal.dc);
    Canvas inverted(24, 16);
    inverted.dc->SetROP2(R2_NOT);
    k.draw(*inverted.dc);
    EXPECT_EQ(inverted.image, normal.image) << k.name;
    // The second drawing must clear the first completely. A leftover pixel would mean that it was
    // turned over an uneven number of times in total.
    k.draw(*inverted.dc);
    EXPECT_TRUE(InkBox(inverted.image, qRgb(0, 0, 0)).isNull()) << k.name;
  }
  // The clip still holds.
  Canvas c(24, 16);
  c.dc->SetROP2(R2_NOT);
  c.dc->IntersectClipRect(0, 0, 10, 16);
  c.dc->Ellipse(2, 2, 20, 14);
  // The ellipse reaches to x 19, but the clip ends at 10, so the last inked column is at most 9.
  EXPECT_LE(InkBox(c.image, qRgb(0, 0, 0)).right(), 9);
}

// ---------------------------------------------------------------------------------------
// Clipping and saved states

TEST_F(GdiTest, ClipRectanglesAreLogicalAndSaveDCKeepsThem) {
  Canvas c(60, 60);
  c.dc->SetMapMode(MM_ANISOTROPIC);
  c.dc->SetWindowExt(10, 10);
  c.dc->SetViewportExt(20, 20);
  // One logical unit is 2 pixels here. The clip is kept in device pixels, so it stays in place
  // when the mapping mode changes below.
  EXPECT_EQ(c.dc->IntersectClipRect(2, 2, 10, 10), SIMPLEREGION);  // device 4..20
  const int saved = c.dc->SaveDC();
  EXPECT_EQ(saved, 1);
  c.dc->SetMapMode(MM_TEXT);
  // Cuts the clip further: 4..20 and 10..50 have 10..20 in common. An intersection can only make
  // the clip smaller.
  c.dc->IntersectClipRect(10, 10, 50, 50);  // device 10..20
  c.dc->SetTextColor(kRed);
  c.dc->SetBkMode(TRANSPARENT);
  c.dc->FillSolidRect(0, 0, 60, 60, kRed);
  EXPECT_EQ(InkBox(c.image, qRgb(0, 0, 0)), QRect(QPoint(10, 10), QPoint(19, 19)));

  // -1 means the most recent save. It brings back the mapping, the colours and the wider clip
  // together.
  ASSERT_TRUE(c.dc->RestoreDC(-1));
  EXPECT_EQ(c.dc->GetMapMode(), MM_ANISOTROPIC);
  EXPECT_EQ(c.dc->GetTextColor(), RGB(0, 0, 0));
  EXPECT_EQ(c.dc->GetBkMode(), OPAQUE);
  // 30 units are 60 pixels, the whole canvas, so what limits the ink to 4..19 is the restored
  // clip.
  c.dc->FillSolidRect(0, 0, 30, 30, kGreen);
  EXPECT_EQ(InkBox(c.image, qRgb(0, 0, 0)), QRect(QPoint(4, 4), QPoint(19, 19)));
  RECT box{};
  EXPECT_EQ(c.dc->GetClipBox(&box), SIMPLEREGION);
  // The box is given in logical units: device 4..20 divided by 2.
  EXPECT_EQ(CRect(box), CRect(2, 2, 10, 10));

  // A null region removes the clip altogether, after which the fill reaches both corners.
  c.dc->SelectClipRgn(nullptr);
  c.dc->FillSolidRect(0, 0, 30, 30, kWhite);
  EXPECT_EQ(c.At(0, 0), Rgb(kWhite));
  EXPECT_EQ(c.At(59, 59), Rgb(kWhite));
  EXPECT_FALSE(c.dc->RestoreDC(-1));  // nothing saved any more
  EXPECT_FALSE(c.dc->RestoreDC(3));
}

TEST_F(GdiTest, RestoreDCPutsBackTheSelectedObjects) {
  Canvas c(10, 10);
  CPen a(PS_SOLID, 1, kRed), b(PS_SOLID, 1, kGreen);
  c.dc->SelectObject(&a);
  c.dc->SaveDC();
  c.dc->SelectObject(&b);
  c.dc->SaveDC();
  c.dc->SelectStockObject(NULL_PEN);
  // Returns to the state of the first save, with pen a, and drops the second save with it. Level 1
  // is then used up, so the same call fails the next time.
  ASSERT_TRUE(c.dc->RestoreDC(1));  // back past both saves
  EXPECT_EQ(c.dc->GetCurrentPen(), &a);
  EXPECT_FALSE(c.dc->RestoreDC(1));
}

// ---------------------------------------------------------------------------------------
// Memory DCs and block transfers

TEST_F(GdiTest, AnisotropicPageOnAMemoryDCBlitsPixelExactToTheScreen) {
  gditest::ScreenGuard screen(1280, 1024, 96);
  // Starts in a colour the page never uses, so a pixel missed by the copy would stand out.
  Canvas target(1280, 1024, RGB(255, 0, 255));
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(target.dc.get()));
  EXPECT_FALSE(mem.Rectangle(0, 0, 10, 10));  // no bitmap yet: nothing to draw on
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(target.dc.get(), GetSystemMetrics(SM_CXSCREEN),
                                            GetSystemMetrics(SM_CYSCREEN)));
  CBitmap* oldBitmap = mem.SelectObject(&bitmap);
  ASSERT_NE(oldBitmap, nullptr);
  // A new memory DC holds a bitmap of 1 x 1 until another is selected.
  EXPECT_EQ(oldBitmap->GetBitmapDimension(), CSize(1, 1));

  EXPECT_EQ(mem.SetMapMode(MM_ANISOTROPIC), MM_TEXT);
  // The factors are 1280 / 1024 = 1.25 in x and 1024 / 768 = 4/3 in y.
  mem.SetWindowExt(1024, 768);
  mem.SetViewportExt(1280, 1024);
  mem.FillSolidRect(0, 0, 1024, 768, kNavy);

  CPen white(PS_SOLID, 0, kWhite), red(PS_SOLID, 0, kRed);
  CBrush green(kGreen), redBrush(kRed);
  CPen* oldPen = mem.SelectObject(&white);
  CBrush* oldBrush = mem.SelectObject(&green);
  // 10 * 1.25 is 12.5 and rounds to 13, and 310 * 4/3 is 413.3 and gives 413. With the right and
  // bottom edges left out, the outline lies at 659 and 412.
  mem.Rectangle(10, 60, 528, 310);  // device 13, 80, 660, 413
  mem.SelectStockObject(NULL_PEN);
  mem.SelectObject(&redBrush);
  // Without a pen the fill stops one pixel earlier still, at 873 and 665, and not at 874 and 666.
  mem.Rectangle(600, 400, 700, 500);  // device 750, 533, 875, 667
  mem.SelectObject(&red);
  const POINT pts[] = {{10, 500}, {110, 500}, {110, 600}};  // device (13,667) (138,667) (138,800)
  mem.Polyline(pts, 3);
  mem.SelectObject(&white);
  mem.MoveTo(800, 100);
  // 900 * 1.25 is 1125, and the end point is not drawn, so the last white pixel is at 1124.
  mem.LineTo(900, 100);  // device row 133, x 1000..1124

  CFont font;
  font.CreatePointFont(120, "Tahoma");
  CFont* oldFont = mem.SelectObject(&font);
  mem.SetBkMode(TRANSPARENT);
  mem.SetTextColor(kWhite);
  RECT textRect{700, 150, 1000, 200};  // device 875, 200, 1250, 267
  mem.DrawText("Waist 2Wo", &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);

  // The source rectangle of the copy goes through this DC's mapping as well. Left in the scaled
  // mode, 1280 units would mean 1600 pixels and the copy would be stretched.
  mem.SetMapMode(MM_TEXT);
  ASSERT_TRUE(target.dc->BitBlt(0, 0, 1280, 1024, &mem, 0, 0, SRCCOPY));
  // The old objects go back before the local pens, brushes, font and bitmap are destroyed, the
  // bitmap last.
  mem.SelectObject(oldPen);
  mem.SelectObject(oldBrush);
  mem.SelectObject(oldFont);
  mem.SelectObject(oldBitmap);

  const QImage& t = target.image;
  auto at = [&](int x, int y) { return t.pixel(x, y) | 0xFF000000u; };
  const QRgb bg = Rgb(kNavy), w = Rgb(kWhite), g = Rgb(kGreen), r = Rgb(kRed);
  struct Probe {
    int x, y;
    QRgb expected;
  };
  // Pairs of points on either side of an edge. A shift of one pixel in any shape makes at least
  // one of them fail.
  const Probe probes[] = {
      // framed rectangle: outline at 13 and 659, 80 and 412; nothing at 660 or 413
      {13, 200, w},
      {12, 200, bg},
      {659, 200, w},
      {660, 200, bg},
      {300, 80, w},
      {300, 79, bg},
      {300, 412, w},
      {300, 413, bg},
      {14, 81, g},
      {658, 411, g},
      {300, 200, g},
      // null-pen rectangle: filled 750..873 x 533..665
      {750, 533, r},
      {873, 665, r},
      {874, 600, bg},
      {800, 666, bg},
      {749, 600, bg},
      {800, 532, bg},
      // polyline: row 667 from x 13, column 138 down to 799; the last point left out
      {13, 667, r},
      {12, 667, bg},
      {100, 667, r},
      {138, 667, r},
      {138, 799, r},
      {138, 800, bg},
      {139, 700, bg},
      // line: row 133 from 1000 to 1124
      {1000, 133, w},
      {1124, 133, w},
      {1125, 133, bg},
      {999, 133, bg},
      {1050, 132, bg},
      {1050, 134, bg},
      // the page covers the whole target
      {0, 0, bg},
      {1279, 1023, bg},
  };
  for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
  // Compares every pixel with the source bitmap, where the probes look at chosen points.
  EXPECT_EQ(t, *vqgdi::BitmapImage(&bitmap));

  // The text lies inside its band, centred on it.
  QImage band = t.copy(865, 190, 395, 87);
  // InkBox answers in the coordinates of the cut-out, which starts at (865, 190), so the box is
  // moved back. The cut-out is 10 pixels larger than the text rectangle on each side, which lets
  // text that runs over the edge be seen.
  const QRect ink = InkBox(band, bg).translated(865, 190);
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), 875);
  EXPECT_LE(ink.right(), 1249);
  EXPECT_GE(ink.top(), 200);
  EXPECT_LE(ink.bottom(), 266);
  // The ink of the letters is not exactly the box they are laid out in, hence the tolerance of a
  // few pixels.
  EXPECT_NEAR(ink.center().x(), (875 + 1250) / 2, 3);
  EXPECT_NEAR(ink.center().y(), (200 + 267) / 2, 4);
}

TEST_F(GdiTest, BitBltMapsBothRectanglesAndStretchesWhenTheyDiffer) {
  // A 4 x 2 source copied to a DC whose logical unit is 3 device pixels.
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap bm;
  ASSERT_TRUE(bm.CreateCompatibleBitmap(&mem, 4, 2));
  mem.SelectObject(&bm);
  mem.FillSolidRect(0, 0, 2, 2, kRed);
  mem.FillSolidRect(2, 0, 2, 2, kGreen);
  Canvas c(30, 12);
  c.dc->SetMapMode(MM_ANISOTROPIC);
  c.dc->SetWindowExt(1, 1);
  c.dc->SetViewportExt(3, 3);
  // The target goes through the mapping, the source does not change: (1, 1) becomes (3, 3) and 4 x
  // 2 becomes 12 x 6. Each source pixel is thus a block of 3 x 3, and red turns to green between
  // columns 8 and 9.
  ASSERT_TRUE(c.dc->BitBlt(1, 1, 4, 2, &mem, 0, 0, SRCCOPY));
  EXPECT_EQ(InkBox(c.image, qRgb(0, 0, 0)), QRect(QPoint(3, 3), QPoint(14, 8)));
  EXPECT_EQ(c.At(3, 3), Rgb(kRed));
  EXPECT_EQ(c.At(8, 8), Rgb(kRed));
  EXPECT_EQ(c.At(9, 3), Rgb(kGreen));
  EXPECT_EQ(c.At(14, 8), Rgb(kGreen));
  EXPECT_EQ(mem.GetPixel(3, 1), kGreen);
  // The source is 4 wide, so column 4 is already outside and has no colour.
  EXPECT_EQ(mem.GetPixel(4, 0), CLR_INVALID);

  // Only DCs with pixels can be sources; unknown operations are refused.
  CDC info;
  // This DC was never created and has no pixels to read from.
  EXPECT_FALSE(c.dc->BitBlt(0, 0, 4, 2, &info, 0, 0, SRCCOPY));
  EXPECT_FALSE(c.dc->BitBlt(0, 0, 4, 2, &mem, 0, 0, 0x00660046));
}

TEST_F(GdiTest, ABitmapDrawsInOneMemoryDCAtATime) {
  CDC a, b, window;
  a.CreateCompatibleDC(nullptr);
  b.CreateCompatibleDC(nullptr);
  CBitmap bm;
  bm.CreateCompatibleBitmap(&a, 8, 8);
  ASSERT_NE(a.SelectObject(&bm), nullptr);
  // The bitmap is still selected in the first DC, so the second refuses it with null.
  EXPECT_EQ(b.SelectObject(&bm), nullptr);
  Canvas c(4, 4);
  EXPECT_EQ(c.dc->SelectObject(&bm), nullptr);  // not a memory DC
  a.DeleteDC();
  // Deleting the first DC releases the bitmap, and the same call now succeeds.
  EXPECT_NE(b.SelectObject(&bm), nullptr);
  BITMAP info{};
  ASSERT_EQ(bm.GetBitmap(&info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 8);
  EXPECT_EQ(info.bmBitsPixel, 32);
}

TEST_F(GdiTest, LoadBitmapDecodesWhatTheLoaderGives) {
  QImage source(3, 2, QImage::Format_RGB32);
  source.fill(qRgb(10, 20, 30));
  QByteArray png;
  {
    // The inner scope ends the buffer's work before the bytes are handed out by the loader.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    source.save(&buffer, "PNG");
  }
  // The loader refers to the local bytes, so it must not stay installed after this test. The
  // previous loader is kept here and put back at the end.
  auto old = vqgdi::SetBitmapLoader([&](UINT id) {
    // An empty result means that there is no such bitmap, and LoadBitmap fails.
    if (id != 130) return std::vector<unsigned char>();
    return std::vector<unsigned char>(png.begin(), png.end());
  });
  CBitmap good, missing, corrupt;
  EXPECT_TRUE(good.LoadBitmap(130));
  EXPECT_EQ(good.GetBitmapDimension(), CSize(3, 2));
  EXPECT_FALSE(missing.LoadBitmap(131));
  // Bytes are found this time but are no image. LoadBitmap must report failure for them just as
  // for a missing one.
  vqgdi::SetBitmapLoader([](UINT) { return std::vector<unsigned char>{1, 2, 3, 4}; });
  EXPECT_FALSE(corrupt.LoadBitmap(130));
  vqgdi::SetBitmapLoader(old);
}

}  // namespace
