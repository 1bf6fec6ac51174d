// The picture of the pointing plot views, recorded: the charts and the polar plot worked
// from the samples, the captions, the cursor with its readout, time and marker, the mouse
// that drags it, the cursor steps, the context menu and the printed job.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "platform/win/crt.h"
#include "platform/win/numeric.h"
#include "resources/ids_commands.h"
#include "resources/ids_draw.h"
#include "resources/ids_pointing.h"
#include "shell/VQDrawResources.h"
#include "shell/VQMessages.h"
#include "tests/core/test_datafile_util.h"
#include "tests/modes_pointing/support_view.h"
#include "tests/platform_win/temp_dir.h"
#include "tests/support/artefacts.h"

namespace {

using pttest::FileView;
using pttest::LiveView;
using vqgdi::DrawOp;
using vqgdi::DrawRecord;

constexpr LPARAM kPointing = 3;

std::vector<DrawRecord> Of(const std::vector<DrawRecord>& records, DrawOp op, HGDIOBJ pen = nullptr) {
  std::vector<DrawRecord> out;
  for (const DrawRecord& r : records)
    if (r.op == op && (!pen || r.pen == pen)) out.push_back(r);
  return out;
}

const DrawRecord* TextRecord(const std::vector<DrawRecord>& records, const std::string& text) {
  for (const DrawRecord& r : records)
    if (r.op == DrawOp::DrawText && r.text == text) return &r;
  return nullptr;
}

HGDIOBJ Pen(int id) { return GetDrawResources()->GetPen(id)->GetSafeHandle(); }
COLORREF Colour(int id) { return GetDrawResources()->GetColor(id); }

class PointingPlot : public pttest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    int type = 0;
    ASSERT_EQ(0, LoadDataFile(vqtest::FixturePath("focusrun.frd"), results, type));
    results.SetPointingDataPresent(1);
  }
  VQSystem results;  // focus results and pointing data, as during a run
};

TEST_F(PointingPlot, BeforeAnyRunTheLiveViewShowsCaptionsOnly) {
  VQSystem fresh;  // with the live defaults of the settings file
  fresh.SetPointingMode(1);
  fresh.SetPointingOption(2);
  fresh.SetPointingCursor(0);
  SetLive(&fresh);
  LiveView* view = Make<LiveView>();
  view->OnUpdate(nullptr, 1, nullptr);
  const std::vector<DrawRecord> records = Record(*view);
  std::vector<std::string> texts = Texts(records);
  std::sort(texts.begin(), texts.end());
  std::vector<std::string> want = {"0.01 mr",    "0.01 mr",
                                   "-0.01 mr",   "-0.01 mr",
                                   "0",          "0",
                                   "X",          "Y",
                                   "+",          "Azimuth",
                                   "Duration =", "Relative Angular Stability",
                                   "Polar Plot", "Filter = None"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(want, texts);
  EXPECT_TRUE(Of(records, DrawOp::Polyline).empty());
  // The frames, and the page copied to the window in one transfer.
  const std::vector<DrawRecord> rects = Of(records, DrawOp::Rectangle);
  ASSERT_EQ(2u, rects.size());
  EXPECT_EQ("(30, 30)-(630, 210)", vqtest::Str(rects[0].rect));
  EXPECT_EQ("(30, 240)-(630, 420)", vqtest::Str(rects[1].rect));
  ASSERT_EQ(1u, Of(records, DrawOp::Ellipse).size());
  EXPECT_EQ("(30, 450)-(210, 630)", vqtest::Str(Of(records, DrawOp::Ellipse)[0].rect));
  const std::vector<DrawRecord> copies = Of(records, DrawOp::BitBlt);
  ASSERT_EQ(1u, copies.size());
  EXPECT_EQ(0, copies[0].dc);
  EXPECT_EQ("(0, 0)-(1024, 768)", vqtest::Str(copies[0].rect));
  EXPECT_EQ(SRCCOPY, copies[0].rop);
}

// Angular, Relative, no filter: the front X grows by a count a sample, so sample i reads
// i x (1 - Zo2 / f) x k / L radians, worked by hand; Y stays 0.
TEST_F(PointingPlot, ChartsAndPolarPlotFollowTheFilteredValues) {
  FileView* view = Make<FileView>();
  VQPointingCalc& c = view->calc();
  pttest::FillRamp(c, 5, 1.0f, 0.0f);
  c.m_mode = VQPointingCalc::kAngular;
  c.m_option = VQPointingCalc::kRelative;
  const std::vector<DrawRecord> records = Record(*view);
  ASSERT_EQ(1, c.m_statsPresent);

  const double step = (1 - static_cast<double>(0.012345f) / 0.0508) * 3.54e-7 / (81.45 * 0.001);
  const double fs = 2e-5;  // 4 steps are 1.3e-5: the start scale 1e-5 doubled once
  EXPECT_DOUBLE_EQ(fs, c.m_fullScale);
  auto P = [&](int i) { return vq::TruncToInt32(i * step * 90.0 / fs); };
  ASSERT_EQ(59, P(4));

  const std::vector<DrawRecord> x = Of(records, DrawOp::Polyline, Pen(VQRES_PEN_X));
  const std::vector<DrawRecord> y = Of(records, DrawOp::Polyline, Pen(VQRES_PEN_Y));
  const std::vector<DrawRecord> r = Of(records, DrawOp::Polyline, Pen(VQRES_PEN_R));
  ASSERT_EQ(1u, x.size());
  ASSERT_EQ(1u, y.size());
  ASSERT_EQ(1u, r.size());
  ASSERT_EQ(6u, x[0].points.size());
  EXPECT_EQ("(30, 120)", vqtest::Str(x[0].points[0]));  // the filter's seed
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(vqtest::Str(POINT{31 + i, 120 - P(i)}), vqtest::Str(x[0].points[i + 1])) << i;
    EXPECT_EQ(vqtest::Str(POINT{31 + i, 330}), vqtest::Str(y[0].points[i + 1])) << i;
    // Positive X to the left of the polar centre.
    EXPECT_EQ(vqtest::Str(POINT{120 - P(i), 540}), vqtest::Str(r[0].points[i + 1])) << i;
  }
  // Each chart is clipped to itself and the marks right of it; the polar plot is not.
  EXPECT_TRUE(x[0].clipped);
  EXPECT_EQ("(30, 30)-(635, 210)", vqtest::Str(x[0].clipBox));
  EXPECT_EQ("(30, 240)-(635, 420)", vqtest::Str(y[0].clipBox));
  EXPECT_FALSE(r[0].clipped);
  // The extremes: minimum 0, maximum P(4), two lines each.
  std::vector<std::string> marks;
  for (const DrawRecord& m : Of(records, DrawOp::LineTo, Pen(VQRES_PEN_X)))
    marks.push_back(vqtest::Str(m.points[0]) + vqtest::Str(m.points[1]));
  EXPECT_EQ((std::vector<std::string>{"(630, 120)(635, 120)", "(630, 121)(635, 121)", "(630, 61)(635, 61)",
                                      "(630, 62)(635, 62)"}),
            marks);
  const DrawRecord* scale = TextRecord(records, "0.02 mr");
  ASSERT_NE(scale, nullptr);
  EXPECT_EQ("(640, 30)-(730, 100)", vqtest::Str(scale->rect));
}

// A fixed full scale below the values: the live polar plot stays within 90 units of its
// centre, the file's runs outside its circle.
TEST_F(PointingPlot, OnlyTheLivePolarPlotStaysInItsCircle) {
  SetLive(&results);
  LiveView* live = Make<LiveView>();
  FileView* file = Make<FileView>();
  for (VQPointingCalc* c : {&live->calc(), &file->calc()}) {
    pttest::FillRamp(*c, 100, 3.0f, -2.0f);
    c->m_mode = VQPointingCalc::kAngular;
    c->m_fullScaleAngular = 1;  // 0.01 mr
  }
  struct Case {
    VQPointingPlotView* view;
    bool inside;
  };
  for (const Case& k : {Case{live, true}, Case{file, false}}) {
    const std::vector<DrawRecord> r = Of(Record(*k.view), DrawOp::Polyline, Pen(VQRES_PEN_R));
    ASSERT_EQ(1u, r.size());
    int furthest = 0;
    for (const POINT& p : r[0].points)
      furthest = std::max({furthest, std::abs(p.x - 120), std::abs(p.y - 540)});
    if (k.inside) EXPECT_EQ(90, furthest);
    else EXPECT_GT(furthest, 90);
  }
}

TEST_F(PointingPlot, CaptionsFollowTheSettings) {
  FileView* view = Make<FileView>();
  VQPointingCalc& c = view->calc();
  pttest::FillRamp(c, 600, 0.5f, 0.25f);
  view->azimuth() = 44.6f;
  struct Case {
    int mode, option, filter, hours, minutes;
    const char* title;
    const char* filterText;
    const char* duration;
  };
  const Case cases[] = {
      {1, 2, 0, 0, 2, "Relative Angular Stability", "Filter = None", "Duration =2 min(s)"},
      {2, 1, 1, 1, 0, "Absolute Translational Stability", "Filter = 95%", "Duration = 1 hr(s) "},
      {2, 2, 2, 23, 59, "Relative Translational Stability", "Filter = 90%", "Duration = 23 hr(s) 59 min(s)"},
      {1, 1, 3, 0, 0, "Absolute Angular Stability", "Filter = 80%", "Duration ="},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    c.m_mode = k.mode;
    c.m_option = k.option;
    c.m_filter = k.filter;
    view->hours() = k.hours;
    view->minutes() = k.minutes;
    const std::vector<DrawRecord> records = Record(*view);
    for (const char* t : {k.title, k.filterText, k.duration, "Azimuth =  45\xB0"})
      EXPECT_NE(TextRecord(records, t), nullptr) << t;
    const DrawRecord* distance = TextRecord(records, "Translational Distance = 0.00 m");
    EXPECT_EQ(k.mode == 2, distance != nullptr);
    if (distance) {
      EXPECT_EQ("(90, 0)-(770, 30)", vqtest::Str(distance->rect));
    }
    const char* unit = k.mode == 1 ? " mr" : " mm";
    EXPECT_NE(TextRecord(records, view->FullScaleCaption(false)), nullptr);
    EXPECT_NE(view->FullScaleCaption(false).find(unit), std::string::npos);
  }

  // The live view places its azimuth and distance low on the page and shows the azimuth
  // only once a run has started with focus results.
  SetLive(&results);
  LiveView* live = Make<LiveView>();
  live->calc().m_mode = 2;
  std::vector<DrawRecord> records = Record(*live);
  EXPECT_EQ("(220, 595)-(640, 650)", vqtest::Str(TextRecord(records, "Azimuth")->rect));
  EXPECT_EQ("(240, 595)-(660, 650)",
            vqtest::Str(TextRecord(records, "Translational Distance = 0.00 m")->rect));
  live->hours() = 0;
  live->minutes() = 2;
  live->StartRun();
  EXPECT_NE(TextRecord(Record(*live), "Azimuth =  46\xB0"), nullptr);
}

// The cursor's time is the share of the duration; its values are the filter's before the
// sample, and a dash where no sample sits.
TEST_F(PointingPlot, CursorReadoutTimeAndMarker) {
  FileView* view = Make<FileView>();
  VQPointingCalc& c = view->calc();
  pttest::FillRamp(c, 600, 0.5f, -0.25f);
  c.m_mode = VQPointingCalc::kTranslational;
  view->cursorOn() = 1;
  struct Case {
    int hours, minutes, count, cursor;
    const char* time;
    bool dash;
  };
  const Case cases[] = {
      {0, 2, 600, 300, "Time = 00:01:00", false},
      {0, 2, 600, 0, "Time = 00:00:00", false},
      {23, 59, 600, 600, "Time = 23:59:00", true},
      {0, 2, 200, 250, "Time = 00:00:50", true},
      {0, 2, 200, 199, "Time = 00:00:39", false},
      {2000000000, 59, 600, 600, "Time = 2000000000:59:00", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.time);
    view->hours() = k.hours;
    view->minutes() = k.minutes;
    c.m_count = k.count;
    view->SetCursorIndex(k.cursor);
    const std::vector<DrawRecord> records = Record(*view);
    const DrawRecord* time = TextRecord(records, k.time);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ("(220, 427)-(370, 457)", vqtest::Str(time->rect));
    const std::string x = k.dash ? "X = -" : vqwin::FormatC("X = %4.3f", c.m_trace[k.cursor].xBefore * 1000);
    const std::string y = k.dash ? "Y = -" : vqwin::FormatC("Y = %4.3f", c.m_trace[k.cursor].yBefore * 1000);
    const DrawRecord* xr = TextRecord(records, x);
    const DrawRecord* yr = TextRecord(records, y);
    ASSERT_NE(xr, nullptr) << x;
    ASSERT_NE(yr, nullptr) << y;
    EXPECT_EQ(Colour(VQRES_COLOR_X), xr->textColor);
    EXPECT_EQ(Colour(VQRES_COLOR_Y), yr->textColor);
    EXPECT_EQ(static_cast<UINT>(DT_RIGHT), xr->format);
    EXPECT_EQ(Colour(VQRES_COLOR_PLOT), TextRecord(records, view->FilterCaption())->textColor);

    // The marker inverts what lies under it, and its rectangle is where the mouse takes it.
    const int m = k.cursor;
    const std::vector<DrawRecord> marker = Of(records, DrawOp::Polygon);
    ASSERT_EQ(2u, marker.size());
    EXPECT_EQ(R2_NOT, marker[0].rop2);
    EXPECT_EQ(R2_NOT, marker[1].rop2);
    EXPECT_EQ(vqtest::Str(POINT{m + 30, 420}), vqtest::Str(marker[0].points[0]));
    EXPECT_EQ(vqtest::Str(POINT{m + 23, 427}), vqtest::Str(marker[0].points[1]));
    EXPECT_EQ(vqtest::Str(POINT{m + 37, 427}), vqtest::Str(marker[0].points[2]));
    // The line up to the top of the X chart, its end excluded.
    EXPECT_EQ(vqtest::Str(POINT{m + 30, 420}), vqtest::Str(marker[1].points[0]));
    EXPECT_EQ(vqtest::Str(POINT{m + 30, 31}), vqtest::Str(marker[1].points[1]));
    EXPECT_EQ(vqtest::Str(CRect(m + 23, 420, m + 37, 427)), vqtest::Str(view->GetMarkerRect()));
  }
  view->cursorOn() = 0;
  const std::vector<DrawRecord> off = Record(*view);
  EXPECT_TRUE(Of(off, DrawOp::Polygon).empty());
  EXPECT_EQ(nullptr, TextRecord(off, "X = -"));
}

// On a screen twice the page's size, a press on the marker takes the mouse; the drag sets
// the cursor from the page x, held on the charts; the release or a lost capture ends it.
TEST_F(PointingPlot, MouseDragsTheCursorAlongTheCharts) {
  vqgdi::SetScreenMetrics(vqgdi::ScreenMetrics{2048, 1536, 96, 96});
  FileView* view = Make<FileView>();
  pttest::FillRamp(view->calc(), 600, 1.0f, 1.0f);
  view->SetCursorIndex(100);
  auto at = [](int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); };

  // The cursor off: a press does nothing.
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(2 * 130, 2 * 423));
  EXPECT_EQ(0, view->IsDragging());

  view->cursorOn() = 1;
  Record(*view);                                                        // the marker is drawn at 100
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(2 * 160, 2 * 423));  // beside it
  EXPECT_EQ(0, view->IsDragging());
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(2 * 124, 2 * 421));
  EXPECT_EQ(1, view->IsDragging());
  EXPECT_EQ(view, CWnd::GetCapture());
  struct Move {
    int screenX, index;
  };
  for (const Move& m :
       {Move{2 * 500, 470}, Move{1001, 470}, Move{0, 0}, Move{5000, 600}, Move{2 * 331, 301}}) {
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(m.screenX, 800));
    EXPECT_EQ(m.index, view->GetCursorIndex()) << m.screenX;
  }
  view->SendMessage(WM_LBUTTONUP, 0, at(2 * 331, 800));
  EXPECT_EQ(0, view->IsDragging());
  EXPECT_EQ(nullptr, CWnd::GetCapture());
  view->SendMessage(WM_MOUSEMOVE, 0, at(2 * 100, 800));
  EXPECT_EQ(301, view->GetCursorIndex());

  // Another window takes the mouse during a drag.
  Record(*view);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(2 * 331, 2 * 424));
  ASSERT_EQ(1, view->IsDragging());
  main->SetCapture();
  EXPECT_EQ(0, view->IsDragging());
  ReleaseCapture();
}

// Steps move a shown cursor that is not being dragged, held within 0..600; the live view
// takes them in its own mode only, a file view in any.
TEST_F(PointingPlot, CursorStepsMoveAShownCursor) {
  SetLive(&results);
  LiveView* live = Make<LiveView>();
  FileView* file = Make<FileView>();
  auto step = [](CWnd* v, WPARAM dir, LPARAM mode) { return v->SendMessage(VQM_CURSORSTEP, dir, mode); };

  EXPECT_EQ(0, step(live, 1, kPointing));  // the cursor is off
  live->cursorOn() = file->cursorOn() = 1;
  EXPECT_EQ(0, step(live, 1, 1));
  EXPECT_EQ(0, live->GetCursorIndex());
  EXPECT_EQ(1, step(live, 1, kPointing));
  EXPECT_EQ(1, live->GetCursorIndex());
  EXPECT_EQ(1, step(live, 0, kPointing));
  EXPECT_EQ(1, step(live, 0, kPointing));
  EXPECT_EQ(0, live->GetCursorIndex());
  EXPECT_EQ(1, step(file, 1, 1));
  EXPECT_EQ(1, file->GetCursorIndex());
  file->SetCursorIndex(600);
  EXPECT_EQ(1, step(file, 1, 4));
  EXPECT_EQ(600, file->GetCursorIndex());
  file->SetCursorIndex(-7);
  EXPECT_EQ(0, file->GetCursorIndex());
}

// The context menu opens at the point, or at the view's corner from the keyboard; its
// commands go to the main window.
TEST_F(PointingPlot, ContextMenuCommandsGoToTheMainWindow) {
  FileView* view = Make<FileView>();
  vqtest::ScriptedModals modals;
  modals.Answer(vqui::ModalKind::PopupMenu, ID_CTX_POINTING_FILTER);
  modals.Answer(vqui::ModalKind::PopupMenu, 0);
  view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->GetSafeHwnd()), MAKELPARAM(10, 10));
  view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->GetSafeHwnd()), static_cast<LPARAM>(-1));
  vqui::ProcessPendingEvents();
  EXPECT_EQ(1, main->Count(WM_COMMAND, ID_CTX_POINTING_FILTER));
}

// Printing: the plot on page 1 with the footer ending at 691, the report page asked of the
// main window for page 2; the screen picture has no footer.
TEST_F(PointingPlot, PrintedJobIsThePlotWithItsFooterThenTheReport) {
  SetLive(&results);
  LiveView* view = Make<LiveView>();
  pttest::FillRamp(view->calc(), 600, 0.5f, 0.25f);
  view->cursorOn() = 1;
  view->SetCursorIndex(300);
  std::vector<int> footers;
  vqpointing::SetPrintFooter([&](CDC* dc, int bottom) {
    footers.push_back(bottom);
    CRect box(6, bottom - 20, 1018, bottom);
    dc->DrawText("status bar", &box, DT_SINGLELINE | DT_VCENTER);
  });
  Record(*view);
  EXPECT_TRUE(footers.empty());
  const std::vector<DrawRecord> paper = Record(*view, true);
  EXPECT_EQ(std::vector<int>{691}, footers);
  // The page is 11 inches across at the printer's resolution, copied in its pixels.
  const std::vector<DrawRecord> copies = Of(paper, DrawOp::BitBlt);
  ASSERT_EQ(1u, copies.size());
  EXPECT_EQ("(0, 0)-(1056, 792)", vqtest::Str(copies[0].rect));

  TempDir dir;
  const std::string pdf = dir.File("plot.pdf");
  setenv("VQ_PRINT_PDF", pdf.c_str(), 1);
  {
    vqtest::ScriptedModals modals;
    modals.Answer(vqui::ModalKind::PrintDialog, IDOK);
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  }
  unsetenv("VQ_PRINT_PDF");
  int reports = 0;
  for (const pttest::Received& r : main->received) reports += r.message == VQM_PRINTRESULTS;
  EXPECT_EQ(1, reports);
  EXPECT_EQ((std::vector<int>{691, 691}), footers);
  const std::string bytes = TempDir::Read(pdf);
  ASSERT_FALSE(bytes.empty());
  size_t pages = 0;
  for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    pages += bytes.compare(at, 12, "/Type /Pages") != 0;
  EXPECT_EQ(2u, pages);
  TempDir::Write(vqtest::ArtefactPath("PointingPlot", "printed-plot-and-report", "pdf"), bytes);
}

}  // namespace
