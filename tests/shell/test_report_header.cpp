// The printed identification: the report header block from a data set (lines, columns and
// the texts of the odd names and values) and the footer frames of the status panes, on a
// recording DC and on a PDF page; then both as the program prints them, from the current
// mode's data set and the main window's status bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/VQSystem.h"
#include "platform/ui/bars.h"
#include "platform/ui/recdc.h"
#include "platform/ui/ui.h"
#include "platform/win/clock.h"
#include "platform/win/timefmt.h"
#include "resources/ids_draw.h"
#include "shell/VQDrawResources.h"
#include "shell/VQReportHeader.h"
#include "tests/core/test_system_fakes.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/shell/support_app.h"
#include "tests/support/artefacts.h"

namespace {

// One recorded text with its position; the equality lets a whole vector of them be compared in one
// expectation.
struct Line {
  int x, y;
  std::string text;
  bool operator==(const Line& o) const { return x == o.x && y == o.y && text == o.text; }
};
// gtest finds this operator by argument lookup and prints position and text when a comparison of
// lines fails.
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << "(" << l.x << ", " << l.y << ") \"" << l.text << "\"";
}

// Keeps the order of drawing, so a comparison with the result also checks the sequence of the
// calls. Texts drawn with DrawText, as in the footer, are not collected.
std::vector<Line> TextLines(const CRecordingDC& dc) {
  std::vector<Line> out;
  for (const vqgdi::DrawRecord& r : dc.Records(vqgdi::DrawOp::TextOut))
    out.push_back({r.points[0].x, r.points[0].y, r.text});
  return out;
}

// The result belongs to the font and mapping mode the DC has at the moment of the call, so select
// both first.
int LineHeight(CDC& dc) {
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  return tm.tmHeight + tm.tmExternalLeading;
}

class ReportHeaderTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    CreateDrawResources();
    // A fixed wall clock makes the time stamp predictable: this moment is expected as "03/07/2025
    // 14:05:09". The lambda holds the value by copy, so it stays valid after SetUp returns.
    const time_t printed = CTime(2025, 3, 7, 14, 5, 9).GetTime();
    vqwin::SetWallClock([printed] { return printed; });
    data.SetHeadInfo("VQ-Head", 1, "H1234", 1.0);
    data.SetLensInfo("F-100: singlet", 1, "L42", 400.0, 1100.0, 0.0);
    data.SetDetectorInfo("Silicon Detector 2", 1, "D7", 400.0, 1100.0);
    device = new FakeDevice(&data);
    data.AttachDevice(device);  // the data set keeps settings only when a device takes them
    data.ApplyClipLevels(0.16, 0.84);
    data.ApplyWidthAdjustFactor(1.0);
    float step = 2.0f;
    device->focalLength = 100.0f;
    ASSERT_EQ(data.SetWavelength(632.8, &step, 1), 0);
  }
  // The clock is shared by the whole process; dropping the fixed one here keeps it out of later
  // tests. The base class is torn down last, in reverse of SetUp.
  void TearDown() override {
    vqwin::SetWallClock(nullptr);
    DestroyDrawResources();
    UiTest::TearDown();
  }

  // The report page's mapping (y up) in the report font.
  static void PrepareReport(CDC& dc) {
    // In this mode a unit is 0.01 inch and y grows upwards, so a lower line on the page has a
    // smaller y.
    dc.SetMapMode(MM_LOENGLISH);
    dc.SelectObject(GetDrawResources()->GetFont(VQRES_FONT_10B));
  }

  VQSystem data;
  FakeDevice* device = nullptr;
};

TEST_F(ReportHeaderTest, TheHeaderBlockHasItsLinesAndColumns) {
  CRecordingDC dc;
  PrepareReport(dc);
  // Measured after PrepareReport, since the height depends on the font and mapping selected there.
  const int h = LineHeight(dc);
  CFont* font = dc.GetCurrentFont();
  CPen* pen = dc.GetCurrentPen();
  CBrush* brush = dc.GetCurrentBrush();
  int y = -40;
  // The y goes in as the first line's position and comes back moved below the block. With x = 50
  // the columns at 60, 250 and 450 lie 10, 200 and 400 to the right of it.
  DrawReportHeader(&dc, 50, y, 45.0f, data, &data);
  EXPECT_EQ(y, -40 - 6 * h) << "the line below the block";
  // Listed in drawing order, not by rows: the third column follows the first five rows of the
  // other two, and the revision line comes last. "F-100: singlet" is cut at its colon, "Silicon
  // Detector 2" at its last blank, and the clip level 0.16 prints as 16.0%.
  const std::vector<Line> expected = {
      {60, -40, "TimeStamp"},
      {250, -40, "03/07/2025 14:05:09"},
      {60, -40 - h, "Scan Head"},
      {250, -40 - h, "S/N H1234"},
      {60, -40 - 2 * h, "Lens-F-100:"},
      {250, -40 - 2 * h, "S/N L42"},
      {60, -40 - 3 * h, "Clip Levels"},
      {250, -40 - 3 * h, "16.0% / 84.0%"},
      {60, -40 - 4 * h, "Azimuth"},
      {250, -40 - 4 * h, " 45"},
      {450, -40 - h, "Detr-Silicon Detector S/N D7"},
      {450, -40 - 2 * h, "f=100.00mm @ 632.8nm"},
      {450, -40 - 3 * h, "( 2.00)"},
      {60, -40 - 5 * h, "Software Revision 3.03"},
      {250, -40 - 5 * h, "hwlink Revision 1.00"},
  };
  EXPECT_EQ(TextLines(dc), expected);
  for (const vqgdi::DrawRecord& r : dc.Records()) EXPECT_EQ(r.font, font->m_hObject) << "the caller's font";
  EXPECT_EQ(dc.GetCurrentFont(), font) << "the header selects nothing";
  EXPECT_EQ(dc.GetCurrentPen(), pen);
  EXPECT_EQ(dc.GetCurrentBrush(), brush);
}

TEST_F(ReportHeaderTest, NamesWithoutTheirMarksAndAFileWithoutInstrument) {
  VQSystem file;  // a data set of an opened file: no device
  file.SetLensInfo("Doublet250", 2, "L9", 400.0, 1100.0, 0.0);
  file.SetDetectorInfo("Pyroelectric", 3, "P1", 400.0, 1100.0);
  VQSystem live;  // the live one has lost its device
  CRecordingDC dc;
  PrepareReport(dc);
  int y = 0;
  // 44.5 is exact in binary, so the half goes to the even neighbour 44; 45.5 would give 46.
  DrawReportHeader(&dc, 0, y, 44.5f, file, &live);
  std::vector<std::string> texts;
  for (const Line& l : TextLines(dc)) texts.push_back(l.text);
  auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
  EXPECT_TRUE(has("Lens-Doublet250:")) << "a name without a colon, whole";
  EXPECT_TRUE(has("Detr-Pyroelectric S/N P1")) << "a name without a blank, whole";
  EXPECT_TRUE(has("hwlink Revision ")) << "no device, no version";
  EXPECT_TRUE(has(" 44")) << "rounded as the C library rounds halves";
  dc.ClearRecords();
  // Without a live data set the block still has its full fifteen texts. The y simply runs on from
  // the first call.
  DrawReportHeader(&dc, 0, y, 0.0f, file, nullptr);
  EXPECT_EQ(TextLines(dc).size(), 15u);
}

// A status bar with the panes' texts.
class Panes {
 public:
  // The order matters: the owner window must exist before the bar is created in it, and the panes
  // must exist before they can take texts. The ids merely have to differ from pane to pane.
  explicit Panes(const std::vector<std::string>& texts) {
    owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 600, 200, nullptr, nullptr);
    bar.Create(&owner);
    std::vector<UINT> ids;
    for (size_t i = 0; i < texts.size(); ++i) ids.push_back(static_cast<UINT>(30000 + i));
    bar.SetIndicators(ids.data(), static_cast<int>(ids.size()));
    for (size_t i = 0; i < texts.size(); ++i) bar.SetPaneText(static_cast<int>(i), texts[i].c_str());
  }
  // Destroying the owner window takes its child bar along, while both C++ objects are still alive.
  ~Panes() { owner.DestroyWindow(); }
  CWnd owner;
  CStatusBar bar;
};

TEST_F(ReportHeaderTest, TheFooterFramesEveryInformationPane) {
  std::vector<std::string> texts{"Ready"};
  for (int i = 1; i <= 10; ++i) texts.push_back("Pane " + std::to_string(i));
  texts[4] = "";  // an empty pane still has its frame
  for (const char* k : {"CAP", "NUM", "SCRL"}) texts.push_back(k);
  Panes panes(texts);
  ASSERT_EQ(panes.bar.GetCount(), 14);

  CRecordingDC dc;
  CFont* font = dc.GetCurrentFont();
  CPen* pen = dc.GetCurrentPen();
  CBrush* brush = dc.GetCurrentBrush();
  // An unusual colour, so that the check at the end can tell a restored colour from a default one.
  dc.SetTextColor(RGB(1, 2, 3));
  PrintStatusBarFooter(&dc, 691, &panes.bar);
  const auto frames = dc.Records(vqgdi::DrawOp::Rectangle);
  const auto labels = dc.Records(vqgdi::DrawOp::DrawText);
  ASSERT_EQ(frames.size(), 10u) << "every pane but the message pane and the key indicators";
  ASSERT_EQ(labels.size(), 10u);
  // A second DC with the footer's font gives the expected widths without touching the state or
  // records of the one under test.
  CDC measure;
  measure.SelectObject(GetDrawResources()->GetFont(VQRES_FONT_10));
  const int top = 691 - LineHeight(measure);
  LOGPEN plotPen{};
  GetDrawResources()->GetPen(VQRES_PEN_PLOT2)->GetLogPen(&plotPen);
  // Tracks where the text starts; its frame begins 3 units further left. A text 40 wide gives a
  // frame from 3 to 52, then the next text starts at 55 and its frame at 52.
  int left = 6;
  for (size_t i = 0; i < frames.size(); ++i) {
    // Index i + 1 skips the message pane, which gets no frame.
    const int right = left + measure.GetTextExtent(texts[i + 1]).cx + 6;
    EXPECT_EQ(vqtest::Str(frames[i].rect), vqtest::Str(CRect(left - 3, top, right, 691))) << i;
    EXPECT_EQ(vqtest::Str(labels[i].rect), vqtest::Str(CRect(left, top, right, 691))) << i;
    EXPECT_EQ(labels[i].text, texts[i + 1]);
    EXPECT_EQ(labels[i].format, static_cast<UINT>(DT_SINGLELINE | DT_VCENTER | DT_LEFT));
    EXPECT_EQ(labels[i].textColor, GetDrawResources()->GetColor(VQRES_COLOR_PLOT));
    EXPECT_EQ(labels[i].bkMode, TRANSPARENT);
    EXPECT_EQ(labels[i].font, GetDrawResources()->GetFont(VQRES_FONT_10)->m_hObject);
    EXPECT_EQ(frames[i].logPen.lopnWidth.x, plotPen.lopnWidth.x);
    EXPECT_EQ(frames[i].logPen.lopnColor, plotPen.lopnColor);
    // A null brush leaves the inside of the frame unpainted.
    EXPECT_EQ(frames[i].logBrush.lbStyle, static_cast<UINT>(BS_NULL));
    if (i > 0) EXPECT_EQ(frames[i].rect.left, frames[i - 1].rect.right) << "neighbours share their edge";
    left = right + 3;
  }
  // Frame 3 belongs to texts[4]: 3 units before the text, no width, 6 after it.
  EXPECT_EQ(frames[3].rect.right - frames[3].rect.left, 9) << "the empty pane's frame";
  EXPECT_EQ(dc.GetCurrentFont(), font) << "the footer restores what it selected";
  EXPECT_EQ(dc.GetCurrentPen(), pen);
  EXPECT_EQ(dc.GetCurrentBrush(), brush);
  EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);

  // The message pane and three key indicators are all there is, so nothing remains to be framed.
  Panes few({"Ready", "CAP", "NUM", "SCRL"});
  dc.ClearRecords();
  PrintStatusBarFooter(&dc, 691, &few.bar);
  EXPECT_TRUE(dc.Records().empty()) << "four panes: no frames";
  PrintStatusBarFooter(&dc, 691, nullptr);
  EXPECT_TRUE(dc.Records().empty());
}

TEST_F(ReportHeaderTest, HeaderAndFooterOnAPdfPage) {
  const std::string path = vqtest::ArtefactPath("ReportHeader", "Page", "pdf");
  // A file left by an earlier run must not satisfy the checks below.
  std::remove(path.c_str());
  const char* old = std::getenv("VQ_PRINT_PDF");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string oldPath = old ? old : "";
  setenv("VQ_PRINT_PDF", path.c_str(), 1);
  std::vector<std::string> texts{
      "Ready",   "0 baud",   "f 100.00 mm  632.8 nm", "Head H1234", "Lens F-100", "Silicon", "Sp.Wts.Off",
      "Beam OK", "632.8 nm", "Clip 16.0/84.0 %",      "Lens 1200",  "CAP",        "NUM",     "SCRL"};
  Panes panes(texts);
  {
    // The block ends the DC's life before the file is read back.
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC());
    ASSERT_GT(dc.StartDoc("VantriqPC"), 0);
    ASSERT_GT(dc.StartPage(), 0);
    PrepareReport(dc);
    int y = -50;
    DrawReportHeader(&dc, 50, y, 45.0f, data, &data);
    EXPECT_LT(y, -50);
    // The plots' page: 1024 x 768 units over a page 11 inches wide.
    dc.SetMapMode(MM_ANISOTROPIC);
    // The extents take effect because the anisotropic mode is set first; the fixed modes ignore
    // them.
    dc.SetWindowExt(1024, 768);
    // 33 / 4 stands for 8.25 inches and works in integers because the resolution is multiplied
    // first: 600 dpi gives 4950. 11 to 8.25 equals 1024 to 768, so a unit is equally long both
    // ways.
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX) * 11, dc.GetDeviceCaps(LOGPIXELSY) * 33 / 4);
    PrintStatusBarFooter(&dc, 691, &panes.bar);
    EXPECT_GT(dc.EndPage(), 0);
    EXPECT_GT(dc.EndDoc(), 0);
  }
  // A variable that was unset is removed again rather than left as an empty string.
  if (old) setenv("VQ_PRINT_PDF", oldPath.c_str(), 1);
  else unsetenv("VQ_PRINT_PDF");
  const std::string pdf = vqtest::ReadWholeFile(path);
  EXPECT_EQ(pdf.compare(0, 4, "%PDF"), 0);
  // An embedded font program shows up under this key; the search also matches the longer FontFile2
  // and FontFile3.
  EXPECT_NE(pdf.find("/FontFile"), std::string::npos) << "the texts are on the page";
}

// A plain test without the fixture: the running program supplies the resources, data set and
// status bar.
TEST(ReportHeaderProgramTest, TheProgramPrintsTheCurrentDataSetAndItsOwnStatusBar) {
  vqtest::AppRun run;
  ASSERT_TRUE(run.Start());
  run.Idle();
  CRecordingDC dc;
  dc.SetMapMode(MM_LOENGLISH);
  dc.SelectObject(GetDrawResources()->GetFont(VQRES_FONT_10B));
  int y = 0;
  DrawReportHeader(&dc, 0, y, 45.0f);
  std::vector<std::string> texts;
  for (const Line& l : TextLines(dc)) texts.push_back(l.text);
  ASSERT_EQ(texts.size(), 15u);
  // The time stamp's label and value take the first two places, so the second row starts at index
  // 2.
  EXPECT_EQ(texts[2], "Scan Head");
  EXPECT_EQ(texts.back(), "hwlink Revision ") << "the program runs without an instrument here";

  dc.ClearRecords();
  // Back to pixels with y downwards, after the header's upward mapping.
  dc.SetMapMode(MM_TEXT);
  PrintStatusBarFooter(&dc, 691);
  const auto labels = dc.Records(vqgdi::DrawOp::DrawText);
  VQStatusBar& bar = run.Frame().m_wndStatusBar;
  ASSERT_EQ(bar.GetCount(), 14);
  ASSERT_EQ(labels.size(), 10u) << "the ten information panes";
  // Compared with the bar's own texts at this moment, so the test fixes no wording; label 0
  // belongs to pane 1, after the message pane.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(labels[static_cast<size_t>(i)].text, bar.GetPaneText(i + 1)) << i;
}

}  // namespace
