// Text on device contexts: DrawText placement, lines, prefixes and clipping, TextOut
// alignment, metrics, and text under the mapping modes (never stretched). Placements are
// checked by rendering the same text with TextOut at the position worked out by hand.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <functional>
#include <string>

#include "platform/ui/gdi.h"
#include "platform/ui/private/gdi_qt.h"
#include "tests/platform_ui/test_gdi_util.h"

using gditest::Canvas;
using gditest::InkBox;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Tests draw the same text twice, once through the call under test and once in a plainer way, and
// compare whole images. Render gives each drawing a fresh canvas with the same font and colours,
// so a difference can only come from the calls made in draw. Make alone serves for measuring and
// for looking at the DC afterwards.
class GdiTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gditest::EnsureApp();
    // 12 points at the 96 dpi set by screen_ are 12 * 96 / 72 = 16 pixels; the negative sign means
    // character height, not cell height.
    ASSERT_TRUE(font_.CreatePointFont(120, "Tahoma"));  // -16
  }

  // A canvas with the test font, white transparent text and the given mapping.
  std::unique_ptr<Canvas> Make(int w, int h, CFont* font = nullptr) {
    auto c = std::make_unique<Canvas>(w, h);
    // Without a font of its own, the caller gets the fixture's 12 point one. The DC only borrows
    // it, so a font passed in must outlive the canvas.
    c->dc->SelectObject(font ? font : &font_);
    c->dc->SetTextColor(kWhite);
    c->dc->SetBkMode(TRANSPARENT);
    return c;
  }

  QImage Render(int w, int h, const std::function<void(CDC&)>& draw, CFont* font = nullptr) {
    auto c = Make(w, h, font);
    draw(*c->dc);
    return c->image;
  }

  gditest::ScreenGuard screen_{1024, 768, 96};
  CFont font_;
};

TEST_F(GdiTextTest, DrawTextPlacesTheTextAsItsFormatSays) {
  const RECT box{10, 10, 190, 50};  // 180 x 40
  // Measuring needs no room to draw, so a canvas of one pixel will do; it lives until the end of
  // this statement.
  const CSize ext = Make(1, 1)->dc->GetTextExtent("Ab");
  ASSERT_GT(ext.cx, 0);
  ASSERT_GT(ext.cy, 0);
  // The text must be lower than the box, or the centred and bottom positions below would no longer
  // lie inside it.
  ASSERT_LT(ext.cy, 40);
  struct Case {
    const char* name;
    UINT format;
    int x, y;
  };
  // Halves are dropped: for a text 21 pixels wide, cx would be 10 + 159 / 2 = 89.
  const int cx = 10 + (180 - ext.cx) / 2, cy = 10 + (40 - ext.cy) / 2;
  // Vertical flags count only together with DT_SINGLELINE, so the last two cases expect the text
  // at the top, y = 10.
  const Case cases[] = {
      {"left top", DT_LEFT | DT_TOP, 10, 10},
      {"centre", DT_CENTER, cx, 10},
      {"right", DT_RIGHT, 190 - ext.cx, 10},
      {"vertical centre, single line", DT_VCENTER | DT_SINGLELINE, 10, cy},
      {"bottom, single line", DT_BOTTOM | DT_SINGLELINE, 10, 50 - ext.cy},
      {"centred both ways", DT_CENTER | DT_VCENTER | DT_SINGLELINE, cx, cy},
      {"right bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 190 - ext.cx, 50 - ext.cy},
      {"vertical centre needs single line", DT_VCENTER, 10, 10},
      {"word break with vertical centre stays on top", DT_WORDBREAK | DT_VCENTER, 10, 10},
  };
  for (const Case& k : cases) {
    int answer = 0;
    const QImage drawn = Render(200, 60, [&](CDC& dc) {
      RECT r = box;
      answer = dc.DrawText("Ab", &r, k.format);
    });
    const QImage expected = Render(200, 60, [&](CDC& dc) { dc.TextOut(k.x, k.y, "Ab"); });
    // Two blank images would also be equal, so make sure that something was drawn.
    EXPECT_FALSE(InkBox(drawn, qRgb(0, 0, 0)).isNull()) << k.name;
    EXPECT_EQ(drawn, expected) << k.name;
    // For a text moved down, DrawText answers the distance from the rectangle's top to the text's
    // bottom, not just the text's height. At the bottom of the box that is 50 - ext.cy - 10 +
    // ext.cy = 40, the full height of the box.
    const bool offset = (k.format & DT_SINGLELINE) && (k.format & (DT_VCENTER | DT_BOTTOM));
    EXPECT_EQ(answer, offset ? k.y - 10 + ext.cy : ext.cy) << k.name;
  }
}

TEST_F(GdiTextTest, TextOutDrawsInItsCellAndAlignsToItsReferencePoint) {
  const CSize ext = Make(1, 1)->dc->GetTextExtent("Ab");
  TEXTMETRIC tm{};
  Make(1, 1)->dc->GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmHeight, ext.cy);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  const QImage plain = Render(200, 80, [](CDC& dc) { dc.TextOut(20, 20, "Ab"); });
  const QRect ink = InkBox(plain, qRgb(0, 0, 0));
  EXPECT_GE(ink.left(), 20);
  // QRect's right and bottom are the last pixels inside, so they must stay below the cell's outer
  // edge.
  EXPECT_LT(ink.right(), 20 + ext.cx);
  EXPECT_GE(ink.top(), 20);
  EXPECT_LT(ink.bottom(), 20 + ext.cy);
  struct Case {
    UINT align;
    int x, y;
  };
  // Each reference point is moved by just as much as its alignment shifts the text, so all cases
  // must give the same picture as the plain text at 20, 20.
  const Case cases[] = {
      {TA_RIGHT | TA_TOP, 20 + ext.cx, 20},
      {TA_CENTER | TA_TOP, 20 + ext.cx / 2, 20},
      {TA_LEFT | TA_BOTTOM, 20, 20 + ext.cy},
      {TA_LEFT | TA_BASELINE, 20, 20 + tm.tmAscent},
  };
  for (const Case& k : cases) {
    const QImage aligned = Render(200, 80, [&](CDC& dc) {
      dc.SetTextAlign(k.align);
      dc.TextOut(k.x, k.y, "Ab");
    });
    EXPECT_EQ(aligned, plain) << "align " << k.align;
  }
  auto c = Make(200, 80);
  c->dc->SetTextAlign(TA_UPDATECP);
  c->dc->MoveTo(20, 20);
  // With TA_UPDATECP the coordinates given here are ignored: the text starts at the current
  // position, 20, 20, and moves it right by the text's width.
  c->dc->TextOut(0, 0, "Ab");
  EXPECT_EQ(c->dc->GetCurrentPosition(), CPoint(20 + ext.cx, 20));
  EXPECT_EQ(c->image, plain);
}

TEST_F(GdiTextTest, DrawTextBreaksLinesAtLineEndsAndAtBlanks) {
  const CSize word = Make(1, 1)->dc->GetTextExtent("aaa");
  const CSize two = Make(1, 1)->dc->GetTextExtent("aaa aaa");
  const int h = word.cy;
  const QImage threeLines = Render(200, 100, [&](CDC& dc) {
    dc.TextOut(5, 5, "aaa");
    dc.TextOut(5, 5 + h, "aaa");
    dc.TextOut(5, 5 + 2 * h, "aaa");
  });
  int answer = 0;
  // The rectangle is one pixel too narrow for two words.
  EXPECT_EQ(Render(200, 100,
                   [&](CDC& dc) {
                     RECT r{5, 5, 5 + two.cx - 1, 95};
                     answer = dc.DrawText("aaa aaa aaa", &r, DT_WORDBREAK);
                   }),
            threeLines);
  EXPECT_EQ(answer, 3 * h);
  EXPECT_EQ(Render(200, 100,
                   [&](CDC& dc) {
                     RECT r{5, 5, 195, 95};
                     // A lone line feed and a carriage return with line feed each end one line;
                     // counting the pair twice would give a fourth, empty line.
                     answer = dc.DrawText("aaa\naaa\r\naaa", &r, 0);
                   }),
            threeLines);
  EXPECT_EQ(answer, 3 * h);

  // DT_CALCRECT measures without drawing.
  auto c = Make(200, 100);
  // The width sets where lines break, but the height of one pixel is only a starting value: the
  // call sets bottom to fit three lines and pulls right in to the widest line, a single word.
  RECT r{5, 5, 5 + two.cx - 1, 6};
  EXPECT_EQ(c->dc->DrawText("aaa aaa aaa", &r, DT_WORDBREAK | DT_CALCRECT), 3 * h);
  EXPECT_EQ(r.bottom, 5 + 3 * h);
  EXPECT_EQ(r.right, 5 + word.cx);
  RECT one{5, 5, 6, 6};
  // A single line doesn't break at the given width; the rectangle grows from one pixel to the
  // whole text.
  c->dc->DrawText("aaa aaa", &one, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(CRect(one), CRect(5, 5, 5 + two.cx, 5 + h));
  EXPECT_TRUE(InkBox(c->image, qRgb(0, 0, 0)).isNull());

  // A word wider than the rectangle keeps its line.
  RECT narrow{5, 5, 10, 95};
  EXPECT_EQ(c->dc->DrawText("abcdefgh", &narrow, DT_WORDBREAK | DT_NOCLIP), h);
}

TEST_F(GdiTextTest, DrawTextClipsToItsRectangleUnlessToldNotTo) {
  const std::string wide = "WWWWWWWWWWWW";
  for (UINT format : {0u, static_cast<UINT>(DT_NOCLIP)}) {
    const QImage image = Render(300, 60, [&](CDC& dc) {
      RECT r{10, 10, 40, 30};
      dc.DrawText(wide, &r, format);
    });
    const QRect ink = InkBox(image, qRgb(0, 0, 0));
    ASSERT_FALSE(ink.isNull());
    if (format == DT_NOCLIP) {
      EXPECT_GT(ink.right(), 60);
    } else {
      // A RECT leaves out its right and bottom edges, so 40 and 30 there become 39 and 29 as the
      // last pixels here.
      EXPECT_TRUE(QRect(QPoint(10, 10), QPoint(39, 29)).contains(ink))
          << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
    }
  }
  // The clip of the DC still holds afterwards, and a DC clip also limits the text.
  auto c = Make(300, 60);
  // The text's rectangle reaches to 200, so only this clip can stop the ink at column 19.
  c->dc->IntersectClipRect(0, 0, 20, 60);
  RECT r{10, 10, 200, 30};
  c->dc->DrawText(wide, &r, 0);
  EXPECT_LE(InkBox(c->image, qRgb(0, 0, 0)).right(), 19);
  // This block lies wholly outside the DC's clip. It would show up if DrawText had dropped that
  // clip when it finished with its own.
  c->dc->FillSolidRect(100, 40, 10, 10, kWhite);
  EXPECT_TRUE(InkBox(c->image.copy(90, 30, 40, 30), qRgb(0, 0, 0)).isNull());
}

TEST_F(GdiTextTest, AmpersandPrefixesUnderlineTheirLetterUnlessSwitchedOff) {
  auto draw = [&](const char* text, UINT format) {
    return Render(200, 40, [&](CDC& dc) {
      RECT r{10, 5, 190, 35};
      dc.DrawText(text, &r, format);
    });
  };
  auto plain = [&](const char* text) { return Render(200, 40, [&](CDC& dc) { dc.TextOut(10, 5, text); }); };
  EXPECT_EQ(draw("A&&B", 0), plain("A&B"));
  EXPECT_EQ(draw("&Save", DT_NOPREFIX), plain("&Save"));
  EXPECT_EQ(draw("&Save", DT_HIDEPREFIX), plain("Save"));

  // "&Save" is "Save" plus a line below the S only.
  const QImage underlined = draw("&Save", 0);
  const QImage save = plain("Save");
  // Without this, a missing underline would pass, as the loop below checks only pixels that
  // differ.
  ASSERT_NE(underlined, save);
  TEXTMETRIC tm{};
  Make(1, 1)->dc->GetTextMetrics(&tm);
  const int sWidth = Make(1, 1)->dc->GetTextExtent("S").cx;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x)
      if (underlined.pixel(x, y) != save.pixel(x, y)) {
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 10 + sWidth);
        // The baseline lies tmAscent below the top of the text at 5, so no pixel above it may
        // change.
        EXPECT_GE(y, 5 + tm.tmAscent);
      }
}

TEST_F(GdiTextTest, OpaqueTextFillsItsCellWithTheBackgroundColour) {
  const COLORREF blue = RGB(0, 0, 200);
  const CSize ext = Make(1, 1)->dc->GetTextExtent("Ab");
  auto c = Make(200, 60);
  c->dc->SetBkMode(OPAQUE);
  c->dc->SetBkColor(blue);
  RECT r{10, 10, 190, 50};
  c->dc->DrawText("Ab", &r, DT_CENTER);
  const int x0 = 10 + (180 - ext.cx) / 2;
  EXPECT_EQ(c->At(x0, 10), gditest::Rgb(blue));
  EXPECT_EQ(c->At(x0 + ext.cx - 1, 10 + ext.cy - 1), gditest::Rgb(blue));
  EXPECT_EQ(c->At(x0 - 1, 10), qRgb(0, 0, 0));
  EXPECT_EQ(c->At(x0, 10 + ext.cy), qRgb(0, 0, 0));
  // The background covers the text's cell only, not the 180 x 40 rectangle the text was placed in.
  EXPECT_EQ(InkBox(c->image, qRgb(0, 0, 0)), QRect(x0, 10, ext.cx, ext.cy));
}

TEST_F(GdiTextTest, MappedTextKeepsItsShapeAndTakesItsHeightFromTheYFactor) {
  // x three times, y once: the glyphs are exactly those of the unmapped font.
  const QImage wideMapped = Render(400, 60, [](CDC& dc) {
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(300, 100);
    dc.TextOut(10, 10, "MMMM");
  });
  // The position is mapped, 10 * 3 = 30, but the glyphs aren't widened.
  EXPECT_EQ(wideMapped, Render(400, 60, [](CDC& dc) { dc.TextOut(30, 10, "MMMM"); }));
  auto c = Make(1, 1);
  const CSize plain = c->dc->GetTextExtent("MMMM");
  c->dc->SetMapMode(MM_ANISOTROPIC);
  c->dc->SetWindowExt(100, 100);
  c->dc->SetViewportExt(300, 100);
  // Extents come back in logical units: the unchanged pixel width is divided by the x factor of 3
  // and rounded, so 50 pixels would be 17 units.
  EXPECT_EQ(c->dc->GetTextExtent("MMMM"), CSize(MulDiv(plain.cx, 1, 3), plain.cy));

  // y twice: a -16 font draws as the unmapped -32 font does.
  CFont big;
  LOGFONT lf{};
  font_.GetLogFont(&lf);
  lf.lfHeight = -32;
  big.CreateFontIndirect(&lf);
  const QImage tall = Render(200, 100, [](CDC& dc) {
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(100, 200);
    dc.TextOut(10, 10, "Ag");
  });
  // The doubled y scale moves the text's top from 10 to 20 and doubles the font's height.
  EXPECT_EQ(tall, Render(
                      200, 100, [](CDC& dc) { dc.TextOut(10, 20, "Ag"); }, &big));
  TEXTMETRIC mapped{}, unmapped{};
  {
    auto m = Make(1, 1);
    m->dc->SetMapMode(MM_ANISOTROPIC);
    m->dc->SetWindowExt(100, 100);
    m->dc->SetViewportExt(100, 200);
    m->dc->GetTextMetrics(&mapped);
  }
  Make(1, 1, &big)->dc->GetTextMetrics(&unmapped);
  EXPECT_EQ(mapped.tmHeight, MulDiv(unmapped.tmHeight, 1, 2));
}

TEST_F(GdiTextTest, LowEnglishRectanglesWithTopAboveBottomPlaceTextInTheirBand) {
  CFont report, screen;
  LOGFONT lf{};
  font_.GetLogFont(&lf);
  lf.lfHeight = -14;  // hundredths of an inch: 13 pixels at 96 dpi
  report.CreateFontIndirect(&lf);
  lf.lfHeight = -13;
  screen.CreateFontIndirect(&lf);
  int answer = 0;
  const QImage mapped = Render(
      800, 60,
      [&](CDC& dc) {
        dc.SetMapMode(MM_LOENGLISH);
        // Each value is multiplied by 96 / 100 and rounded, and y changes sign: 720 gives 691.2,
        // so 691, and -10 gives 9.6, so 10.
        RECT r{20, -10, 720, -40};  // device 19, 10, 691, 38
        answer = dc.DrawText("VANTRIQ REPORT", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      },
      &report);
  EXPECT_EQ(mapped, Render(
                        800, 60,
                        [](CDC& dc) {
                          RECT r{19, 10, 691, 38};
                          dc.DrawText("VANTRIQ REPORT", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                        },
                        &screen));
  EXPECT_GT(answer, 0);
  auto c = Make(1, 1, &report);
  c->dc->SetMapMode(MM_LOENGLISH);
  TEXTMETRIC tm{};
  c->dc->GetTextMetrics(&tm);
  // The height is in hundredths of an inch and positive although y grows upwards; it exceeds 14
  // because a cell also holds the leading above the characters.
  EXPECT_GT(tm.tmHeight, 14);
  EXPECT_EQ(c->dc->GetTextExtent("x").cy, tm.tmHeight);
}

TEST_F(GdiTextTest, TextsAreWindows1252) {
  LOGFONT lf{};
  font_.GetLogFont(&lf);
  // Widths measured by Qt itself at the same 16 pixels serve as the reference for the DC's.
  const QFontMetrics fm(vqgdi::MakeQFont(lf, 16));
  auto c = Make(1, 1);
  EXPECT_EQ(c->dc->GetTextExtent("M\xB2").cx, fm.horizontalAdvance(QString::fromUtf8("M\xC2\xB2")));
  // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so it tells the
  // two encodings apart.
  EXPECT_EQ(c->dc->GetTextExtent("\x80").cx, fm.horizontalAdvance(QString::fromUtf8("\xE2\x82\xAC")));
  // The literal is split because a hex escape takes in every hex digit that follows: joined up,
  // the letter a would become part of the escape.
  EXPECT_EQ(vqgdi::ToQString("\x93"
                             "a\xB0"),
            QString::fromUtf8("\xE2\x80\x9C"
                              "a\xC2\xB0"));
  EXPECT_EQ(vqgdi::FromQString(QString::fromUtf8("M\xC2\xB2 \xE2\x82\xAC")), "M\xB2 \x80");
  char face[LF_FACESIZE] = {};
  EXPECT_EQ(c->dc->GetTextFace(LF_FACESIZE, face), 6);
  EXPECT_STREQ(face, "Tahoma");
}

TEST_F(GdiTextTest, BoldAndCellHeightFontsMeasureAsDescribed) {
  LOGFONT lf{};
  font_.GetLogFont(&lf);
  lf.lfWeight = FW_BOLD;
  CFont bold;
  bold.CreateFontIndirect(&lf);
  TEXTMETRIC tm{};
  Make(1, 1, &bold)->dc->GetTextMetrics(&tm);
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
  // Equal widths are allowed, since a bold face needn't be wider.
  EXPECT_GE(Make(1, 1, &bold)->dc->GetTextExtent("WWWW").cx, Make(1, 1)->dc->GetTextExtent("WWWW").cx);

  // A positive height is the cell height.
  lf.lfWeight = FW_NORMAL;
  lf.lfHeight = 20;
  CFont cell;
  cell.CreateFontIndirect(&lf);
  Make(1, 1, &cell)->dc->GetTextMetrics(&tm);
  // Here 20 already includes the leading, unlike the negative heights above; one pixel either way
  // allows for rounding to a real font size.
  EXPECT_NEAR(tm.tmHeight, 20, 1);
}

}  // namespace
