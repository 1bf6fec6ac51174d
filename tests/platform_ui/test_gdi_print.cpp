// Printer DCs: a two-page job to the PDF file that $VQ_PRINT_PDF names, the page set-up
// and device caps, documents and pages out of order, and memory DCs for the printer.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <cstdlib>

#include "platform/ui/gdi.h"
#include "platform/ui/private/gdi_qt.h"
#include "tests/platform_ui/test_gdi_util.h"

namespace {

// Each test starts with an application, a 1024 x 768 screen at 96 dpi and a PDF target that SetUp
// has checked; Pdf() reads the file's bytes as they stand at that moment, so call it after the
// document has ended.
class PdfPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gditest::EnsureApp();
    ASSERT_TRUE(pdf_.Valid());
  }
  QByteArray Pdf() const { return pdf_.Contents(); }

  gditest::ScreenGuard screen_{1024, 768, 96};
  gditest::PdfFile pdf_;
};

TEST_F(PdfPrintTest, TwoPageJobWritesTwoLandscapeLetterPages) {
  CDC dc;
  ASSERT_TRUE(dc.CreatePrinterDC());
  EXPECT_TRUE(dc.m_bPrinting);
  EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), vqgdi::kPdfResolution);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), vqgdi::kPdfResolution);
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 11 * vqgdi::kPdfResolution);
  // 8.5 inches written as 85 / 10, multiplied first, so that the whole-number arithmetic doesn't
  // lose the half inch.
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALHEIGHT), 85 * vqgdi::kPdfResolution / 10);
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETX), vqgdi::kPdfResolution / 4);
  // The printable width is the 11 inches of paper less a quarter-inch margin on both sides: 10.5
  // inches.
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 105 * vqgdi::kPdfResolution / 10);

  ASSERT_GT(dc.StartDoc("VantriqPC"), 0);
  // Page 1: a plot composed on a memory DC for the printer, copied in one transfer.
  ASSERT_GT(dc.StartPage(), 0);
  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(&dc));
  EXPECT_EQ(mem.GetDeviceCaps(LOGPIXELSX), vqgdi::kPdfResolution);
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 330, 248));
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.SetMapMode(MM_ANISOTROPIC);
  mem.SetWindowExt(1024, 768);
  // The page's 1024 x 768 units shrink to the bitmap's 330 x 248 pixels: the frame's right edge at
  // 528 lands near 528 * 330 / 1024 = 170.
  mem.SetViewportExt(330, 248);
  mem.FillSolidRect(0, 0, 1024, 768, RGB(0, 0, 0));
  CPen pen(PS_SOLID, 2, RGB(255, 255, 255));
  CPen* oldPen = mem.SelectObject(&pen);
  mem.Rectangle(10, 60, 528, 310);
  mem.SelectObject(oldPen);
  // Back to pixels before the copy: under the plot mapping, a source width of 330 units would
  // cover only about 106 pixels of the bitmap.
  mem.SetMapMode(MM_TEXT);
  EXPECT_TRUE(dc.BitBlt(0, 0, 330, 248, &mem, 0, 0, SRCCOPY));
  // The bitmap is declared after mem and so is destroyed before it; it has to be selected out
  // first.
  mem.SelectObject(old);
  EXPECT_GT(dc.EndPage(), 0);
  // Page 2: a report page in hundredths of an inch.
  ASSERT_GT(dc.StartPage(), 0);
  dc.SetMapMode(MM_LOENGLISH);
  CFont font;
  font.CreatePointFont(100, "Tahoma");
  CFont* oldFont = dc.SelectObject(&font);
  // In MM_LOENGLISH y grows upwards, so places down the page are negative and top is the larger
  // number: this band runs from 0.1 to 0.4 inch below the origin and is 7 inches wide.
  RECT r{20, -10, 720, -40};
  EXPECT_GT(dc.DrawText("REPORT", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
  dc.MoveTo(20, -50);
  EXPECT_TRUE(dc.LineTo(720, -50));
  dc.SelectObject(oldFont);
  EXPECT_GT(dc.EndPage(), 0);
  EXPECT_EQ(dc.GetPageCount(), 2);
  EXPECT_GT(dc.EndDoc(), 0);
  dc.DeleteDC();

  const QByteArray pdf = Pdf();
  ASSERT_FALSE(pdf.isEmpty());
  EXPECT_TRUE(pdf.startsWith("%PDF"));
  EXPECT_EQ(pdf_.PageCount(), 2);
  EXPECT_TRUE(pdf.contains("/FontFile")) << "the report text is in the file";
  const QRegularExpression media(
      "/MediaBox\\s*\\[\\s*0\\s+0\\s+(\\d+(?:\\.\\d+)?)\\s+(\\d+(?:\\.\\d+)?)\\s*\\]");
  auto it = media.globalMatch(QString::fromLatin1(pdf));
  int boxes = 0;
  while (it.hasNext()) {
    const auto m = it.next();
    EXPECT_NEAR(m.captured(1).toDouble(), 792.0, 0.5);  // 11 inches wide
    EXPECT_NEAR(m.captured(2).toDouble(), 612.0, 0.5);  // 8.5 inches high
    ++boxes;
  }
  // Guards against a pattern that matches nothing, which would skip the size checks. One box is
  // enough because PDF pages may inherit a shared one; the page count is checked separately.
  EXPECT_GE(boxes, 1);
}

TEST_F(PdfPrintTest, DocumentAndPageCallsOutOfOrderAnswerErrors) {
  CDC dc;
  EXPECT_LT(dc.StartDoc("x"), 0);  // not a printer DC
  ASSERT_TRUE(dc.CreatePrinterDC());
  EXPECT_LT(dc.StartPage(), 0);
  EXPECT_LT(dc.EndPage(), 0);
  EXPECT_LT(dc.EndDoc(), 0);
  ASSERT_GT(dc.StartDoc("x"), 0);
  EXPECT_LT(dc.StartDoc("x"), 0);  // one document at a time
  ASSERT_GT(dc.StartPage(), 0);
  // Ending the document with a page still open succeeds, and that page counts in the file.
  EXPECT_GT(dc.EndDoc(), 0);
  EXPECT_LT(dc.EndDoc(), 0);
  EXPECT_EQ(pdf_.PageCount(), 1);
}

TEST_F(PdfPrintTest, ACallersPrinterIsUsedAsSetUp) {
  QPrinter printer(QPrinter::HighResolution);
  ASSERT_TRUE(vqgdi::ConfigurePrinter(printer));
  printer.setPageOrientation(QPageLayout::Portrait);  // as a print dialog might
  CDC dc;
  ASSERT_TRUE(dc.AttachPrinter(&printer, TRUE));
  EXPECT_EQ(dc.GetPrinter(), &printer);
  ASSERT_GT(dc.StartDoc("x"), 0);
  // Portrait was set after ConfigurePrinter, so a width of 8.5 inches instead of 11 shows that
  // attaching kept the caller's orientation.
  EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 85 * vqgdi::kPdfResolution / 10);
  dc.StartPage();
  dc.EndPage();
  dc.EndDoc();
}

TEST(PrinterDCTest, WithoutPdfFileOrPrinterThereIsNoPrinterDC) {
  gditest::EnsureApp();
  // With a PDF target or an installed printer a printer DC could be made, so the failure expected
  // below can only be tested where there is neither.
  if (std::getenv("VQ_PRINT_PDF")) GTEST_SKIP() << "VQ_PRINT_PDF is set";
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  CDC dc;
  EXPECT_FALSE(dc.CreatePrinterDC());
  EXPECT_EQ(dc.m_hDC, nullptr);
  EXPECT_EQ(vqgdi::CreateApplicationPrinter(), nullptr);
}

}  // namespace
