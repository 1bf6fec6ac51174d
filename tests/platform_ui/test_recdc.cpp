// The recording DC: what it notes of each primitive and of the DC's state, the DCs made
// compatible with it, printer answers, and that it still draws.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/recdc.h"
#include "tests/platform_ui/test_gdi_util.h"

using vqgdi::DrawOp;
using vqgdi::DrawRecord;

namespace {

// Drives a recording DC through ordinary CDC calls, then reads its list of records back by
// position, so the order of calls in a test fixes the index of each expected record. State calls
// such as selecting a pen or setting the raster operation add no record of their own; they show in
// the fields of the primitives drawn after them. DCs made compatible with the recording one write
// into the same list, told apart by number. Where the DC has an image, single pixels are checked
// as well, to show that drawing took place.
class RecordingDCTest : public ::testing::Test {
 protected:
  void SetUp() override { gditest::EnsureApp(); }
  gditest::ScreenGuard screen_{1024, 768, 96};
};

// Seven calls draw and give records 0 to 6: Rectangle, LineTo, Polyline, Polygon, DrawText,
// Ellipse, FillSolidRect. Adding a drawing call in between shifts the indices checked below.
TEST_F(RecordingDCTest, NotesPrimitivesInLogicalUnitsWithTheStateTheyDrewWith) {
  CRecordingDC dc;
  CPen pen(PS_SOLID, 2, RGB(255, 0, 0));
  CBrush brush(RGB(0, 0, 255));
  CFont font;
  font.CreatePointFont(120, "Tahoma");
  // The mode comes first because GDI ignores extents under the fixed mapping modes. The extents
  // scale by 512/1024 and 384/768, one half each way: logical (528, 310) lands on device (264,
  // 155), while the record keeps 528 and 310.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(1024, 768);
  dc.SetViewportExt(512, 384);
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetTextColor(RGB(1, 2, 3));
  dc.SetBkMode(TRANSPARENT);

  dc.Rectangle(10, 60, 528, 310);
  dc.MoveTo(100, 310);
  dc.LineTo(100, 60);
  const POINT poly[] = {{10, 300}, {12, 290}, {14, 280}};
  dc.Polyline(poly, 3);
  // Set for the triangle alone and put back after it, so that record 3 shows the operation in
  // force at the call, not the last one set.
  dc.SetROP2(R2_NOT);
  const POINT triangle[] = {{20, 310}, {13, 317}, {27, 317}};
  dc.Polygon(triangle, 3);
  dc.SetROP2(R2_COPYPEN);
  RECT text{140, 377, 270, 407};
  dc.DrawText("X = 1.000 mm", &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  // The clip is in force for the ellipse only. The text before it and the fill after it must both
  // report clipped as false.
  dc.IntersectClipRect(10, 60, 528, 310);
  dc.Ellipse(20, 70, 40, 90);
  dc.SelectClipRgn(nullptr);
  dc.FillSolidRect(0, 0, 1024, 768, RGB(9, 9, 9));

  const auto& r = dc.Records();
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[0].op, DrawOp::Rectangle);
  EXPECT_EQ(r[0].rect.left, 10);
  EXPECT_EQ(r[0].rect.bottom, 310);
  EXPECT_EQ(r[0].pen, pen.m_hObject);
  EXPECT_EQ(r[0].logPen.lopnWidth.x, 2);
  EXPECT_EQ(r[0].brush, brush.m_hObject);
  EXPECT_EQ(r[0].mapMode, MM_ANISOTROPIC);
  EXPECT_EQ(r[0].windowExt.cx, 1024);
  EXPECT_EQ(r[0].viewportExt.cy, 384);
  EXPECT_EQ(r[1].op, DrawOp::LineTo);
  // MoveTo leaves no record, so the line's record carries its own start: (100, 310) from MoveTo,
  // then (100, 60).
  ASSERT_EQ(r[1].points.size(), 2u);
  EXPECT_EQ(r[1].points[0].y, 310);
  EXPECT_EQ(r[1].points[1].y, 60);
  EXPECT_EQ(r[2].op, DrawOp::Polyline);
  EXPECT_EQ(r[2].points.size(), 3u);
  EXPECT_EQ(r[3].op, DrawOp::Polygon);
  EXPECT_EQ(r[3].rop2, R2_NOT);
  EXPECT_EQ(r[4].op, DrawOp::DrawText);
  EXPECT_EQ(r[4].text, "X = 1.000 mm");
  EXPECT_EQ(r[4].format, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  EXPECT_EQ(r[4].rect.left, 140);
  EXPECT_EQ(r[4].font, font.m_hObject);
  EXPECT_EQ(r[4].textColor, RGB(1, 2, 3));
  EXPECT_EQ(r[4].bkMode, TRANSPARENT);
  EXPECT_FALSE(r[4].clipped);
  EXPECT_EQ(r[5].op, DrawOp::Ellipse);
  EXPECT_TRUE(r[5].clipped);
  EXPECT_EQ(r[5].clipBox.left, 10);
  EXPECT_EQ(r[5].clipBox.bottom, 310);
  EXPECT_EQ(r[6].op, DrawOp::FillSolidRect);
  EXPECT_EQ(r[6].color, RGB(9, 9, 9));
  EXPECT_FALSE(r[6].clipped);

  // Pen, brush and font are declared after the DC and so are destroyed before it; they have to be
  // out of the DC by then.
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldFont);
  // It draws as well: the fill covered the page, at half size.
  ASSERT_NE(dc.Image(), nullptr);
  EXPECT_EQ(dc.Image()->size(), QSize(1024, 768));
  // At half scale the 1024 x 768 fill covers device pixels 0 to 511 across and 0 to 383 down, so
  // (500, 380) is inside and (600, 400) outside. Setting the alpha bits leaves just the colour to
  // compare.
  EXPECT_EQ(dc.Image()->pixel(500, 380) | 0xFF000000u, qRgb(9, 9, 9));
  EXPECT_NE(dc.Image()->pixel(600, 400) | 0xFF000000u, qRgb(9, 9, 9));
}

// The target records as number 0 and the first DC made compatible with it as 1. A source that
// belongs to no recording is given as -1.
TEST_F(RecordingDCTest, CompatibleDCsRecordUnderTheirOwnNumberAndTheTransferNamesItsSource) {
  CRecordingDC target;
  CDC mem;
  mem.CreateCompatibleDC(&target);
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&target, 1024, 768));
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.FillSolidRect(0, 0, 1024, 768, RGB(0, 200, 0));
  CDC other;  // a DC outside the recording notes nothing
  other.CreateCompatibleDC(nullptr);
  other.FillSolidRect(0, 0, 5, 5, 0);
  // Larger than the 1024 x 768 bitmap on purpose: the record must keep the 2000 x 900 asked for,
  // not a size cut down to the pixels that exist.
  target.BitBlt(0, 0, 2000, 900, &mem, 0, 0, SRCCOPY);
  target.BitBlt(0, 0, 1, 1, &other, 0, 0, SRCCOPY);
  mem.SelectObject(old);

  const auto& r = target.Records();
  // The fill on mem and the two transfers; the fill on the outside DC is missing from the list.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].dc, 1);
  EXPECT_EQ(r[0].op, DrawOp::FillSolidRect);
  EXPECT_EQ(r[1].dc, 0);
  EXPECT_EQ(r[1].op, DrawOp::BitBlt);
  EXPECT_EQ(r[1].source, 1);
  EXPECT_EQ(r[1].rect.right, 2000);
  EXPECT_EQ(r[1].srcRect.bottom, 900);
  EXPECT_EQ(r[2].source, -1);
  EXPECT_EQ(target.Records(DrawOp::BitBlt).size(), 2u);
  EXPECT_EQ(target.Image()->pixel(500, 500) | 0xFF000000u, qRgb(0, 200, 0));
  target.ClearRecords();
  EXPECT_TRUE(target.Records().empty());
}

TEST_F(RecordingDCTest, PrinterSetupAnswersAsAPrinterAndRecordsWithoutPixels) {
  vqgdi::RecordingSetup setup;
  setup.printer = true;
  setup.dpi = 6000;
  setup.bitmap = false;
  CRecordingDC dc(setup);
  EXPECT_TRUE(dc.m_bPrinting);
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 6000);
  // 66000 dots at 6000 dpi make a page 11 inches wide.
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 66000);
  EXPECT_EQ(dc.Image(), nullptr);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  EXPECT_EQ(mem.GetDeviceCaps(LOGPIXELSY), 6000);
  // A page of this size cannot be made; drawing on the DC is still noted.
  CBitmap page;
  // 66000 x 49500 is about 3.27 billion pixels. The failed bitmap leaves no record either, so the
  // text drawn next is the single one.
  EXPECT_FALSE(page.CreateCompatibleBitmap(&dc, 66000, 49500));
  RECT rect{0, 0, 100, 20};
  dc.DrawText("Focus run data does not exist", &rect, DT_CENTER);
  ASSERT_EQ(dc.Records().size(), 1u);
  EXPECT_EQ(dc.Records()[0].text, "Focus run data does not exist");
}

}  // namespace
