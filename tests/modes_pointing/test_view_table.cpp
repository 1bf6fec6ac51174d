// The pointing statistics tables: their rows and cells, what they copy from the plot views'
// announcements (a dash where none were computed), the units of the mode, and the printed
// report, alone and as page 2 of the plot's job.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "modes/pointing/VQPointingLFView.h"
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

const CRect kPane(0, 420, 400, 700);

COLORREF Colour(int id) { return GetDrawResources()->GetColor(id); }

struct Cell {
  std::string text;
  int width;
  int format;
  int colour;  // a VQRES_COLOR_ id
};

void ExpectCells(const VQLargeFontTable& table, const std::vector<std::vector<Cell>>& want) {
  ASSERT_EQ(static_cast<int>(want.size()), table.GetCount());
  for (size_t r = 0; r < want.size(); ++r) {
    const VQLargeFontItem* row = table.GetRow(static_cast<int>(r));
    ASSERT_EQ(static_cast<int>(want[r].size()), row->GetSegmentCount()) << "row " << r;
    for (size_t s = 0; s < want[r].size(); ++s) {
      std::string text;
      int width = 0, format = 0;
      COLORREF colour = 0;
      const int i = static_cast<int>(s);
      row->GetSegmentText(i, text);
      row->GetSegmentWidth(i, width);
      row->GetSegmentFormat(i, format);
      row->GetSegmentColor(i, colour);
      EXPECT_EQ(want[r][s].text, text) << r << "/" << s;
      EXPECT_EQ(want[r][s].width, width) << r << "/" << s;
      EXPECT_EQ(want[r][s].format, format) << r << "/" << s;
      EXPECT_EQ(Colour(want[r][s].colour), colour) << r << "/" << s;
    }
  }
}

// The DrawText records of a printed report, in order.
std::vector<DrawRecord> ReportTexts(VQPointingLFView& view) {
  vqgdi::RecordingSetup setup;
  setup.printer = true;
  setup.bitmap = false;
  CRecordingDC dc(setup);
  view.OnPrint(&dc, nullptr);
  return dc.Records(DrawOp::DrawText);
}

// The text after the one named (the value beside a label), or "?".
std::string After(const std::vector<DrawRecord>& texts, const std::string& label) {
  for (size_t i = 0; i + 1 < texts.size(); ++i)
    if (texts[i].text == label) return texts[i + 1].text;
  return "?";
}

class PointingTable : public pttest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    int type = 0;
    ASSERT_EQ(0, LoadDataFile(vqtest::FixturePath("focusrun.frd"), live, type));
    live.SetPointingDataPresent(1);
    live.SetPointingMode(1);
    live.SetPointingOption(2);
    SetLive(&live);
    ASSERT_EQ(0, LoadDataFile(vqtest::FixturePath("pointing.ptd"), file, type));
    SetCurrent(&file);
  }
  VQPointingLFView* MakeLiveTable() {
    auto* t = Make<VQPointingLFView>(kPane);
    t->OnInitialUpdate();
    t->OnUpdate(nullptr, VQHINT_REFRESH, nullptr);
    return t;
  }
  VQFPointingLFView* MakeFileTable() {
    auto* t = Make<VQFPointingLFView>(kPane);
    t->OnInitialUpdate();
    return t;
  }
  VQSystem live, file;
};

TEST_F(PointingTable, RowsCellsAndHeights) {
  VQPointingLFView* table = MakeLiveTable();
  const int P = VQRES_COLOR_PLOT, X = VQRES_COLOR_X, Y = VQRES_COLOR_Y;
  const int L = DT_LEFT, C = DT_CENTER, R = DT_RIGHT;
  // No run has started: nothing to show.
  ExpectCells(table->Table(), {
                                  {{"Statistics", 232, C, P}},
                                  {{"", 85, L, P}, {"X  ", 54, L, X}, {"Y  ", 54, L, Y}, {"Dim", 33, C, P}},
                                  {{"Min", 85, L, P}, {"-", 54, L, X}, {"-", 54, L, Y}, {"mr", 33, C, P}},
                                  {{"Max", 85, L, P}, {"-", 54, L, X}, {"-", 54, L, Y}, {"mr", 33, C, P}},
                                  {{"Mean", 85, L, P}, {"-", 54, L, X}, {"-", 54, L, Y}, {"mr", 33, C, P}},
                                  {{"Std Dev", 85, L, P}, {"-", 54, L, X}, {"-", 54, L, Y}, {"mr", 33, C, P}},
                              });
  VQFPointingLFView* fileTable = MakeFileTable();
  ExpectCells(fileTable->Table(),
              {
                  {{"Statistics", 376, L, P}},
                  {{"", 85, C, P}, {"X  ", 98, R, X}, {"Y  ", 98, R, Y}, {"Dim", 70, C, P}},
                  {{"Minimum", 85, L, P}, {"-", 98, R, X}, {"-", 98, R, Y}, {"mr", 70, C, P}},
                  {{"Maximum", 85, L, P}, {"-", 98, R, X}, {"-", 98, R, Y}, {"mr", 70, C, P}},
                  {{"Mean", 85, L, P}, {"-", 98, R, X}, {"-", 98, R, Y}, {"mr", 70, C, P}},
                  {{"Std Deviation", 105, L, P}, {"-", 93, R, X}, {"-", 93, R, Y}, {"mr", 65, C, P}},
              });
  // A row is 1.2 times its font's height: 48 points are 64 pixels, 12 points 16.
  EXPECT_EQ(76, fileTable->m_list.GetItemHeight(0));
  for (int i = 1; i < 6; ++i) EXPECT_EQ(19, fileTable->m_list.GetItemHeight(i)) << i;
  EXPECT_EQ(19, table->m_list.GetItemHeight(3));
}

// The live table copies the plot view's statistics at every announcement once a run has
// started; the unit follows the live data set's mode.
TEST_F(PointingTable, TheLiveTableShowsWhatThePlotAnnounces) {
  VQPointingLFView* table = MakeLiveTable();
  LiveView* plot = Make<LiveView>();
  plot->OnUpdate(nullptr, VQHINT_REFRESH, nullptr);
  pttest::FillRamp(plot->calc(), 50, 1.0f, -0.5f);
  plot->SendMessage(VQM_PARAMCHANGED, VQROW_PT_FILTER, 0);  // computes, and announces
  ASSERT_EQ(1, plot->Calc().m_statsPresent);
  EXPECT_EQ("-", table->CellText(2, 1)) << "no run has started";

  plot->hours() = 0, plot->minutes() = 2;
  plot->StartRun();
  pttest::FillRamp(plot->calc(), 50, 1.0f, -0.5f);
  plot->SendMessage(VQM_PARAMCHANGED, VQROW_PT_FILTER, 3);
  const VQPointingCalc& c = plot->Calc();
  ASSERT_EQ(1, c.m_statsPresent);
  const double values[4][2] = {
      {c.m_minX, c.m_minY}, {c.m_maxX, c.m_maxY}, {c.m_meanX, c.m_meanY}, {c.m_sdevX, c.m_sdevY}};
  for (int r = 0; r < 4; ++r) {
    const int statistic = r == 3 ? VQPointingCalc::kSDev : r;
    EXPECT_EQ(VQPointingCalc::StatText(values[r][0], statistic, true), table->CellText(r + 2, 1)) << r;
    EXPECT_EQ(VQPointingCalc::StatText(values[r][1], statistic, true), table->CellText(r + 2, 2)) << r;
    EXPECT_EQ("mr", table->CellText(r + 2, 3));
  }
  // Worked by hand: 0.0123456 rad is 12.346 mr, 0.0015 rad 1.50 mr.
  plot->calc().m_sdevX = 0.0123456;
  plot->calc().m_meanY = 0.0015;
  table->SendMessage(VQM_PARAMCHANGED, VQROW_PT_STATISTICS, reinterpret_cast<LPARAM>(plot));
  EXPECT_EQ("12.346", table->CellText(5, 1));
  EXPECT_EQ("1.50", table->CellText(4, 2));
  // The plot view sets the data set's mode before it announces the new statistics.
  plot->SendMessage(VQM_PARAMCHANGED, VQROW_PT_MODE, 2);
  EXPECT_EQ("mm", table->CellText(3, 3));
  pttest::SaveWindowShot(table, "PointingTable", "live-table");
  // Too few samples for the filter: a dash again, not the start values.
  plot->calc().m_count = 3;
  plot->SendMessage(VQM_PARAMCHANGED, VQROW_PT_FILTER, 1);
  EXPECT_EQ("-", table->CellText(2, 1));
  EXPECT_EQ("-", table->CellText(3, 2));
}

// The file table copies from the file plot view and shows the unit of its own mode.
TEST_F(PointingTable, TheFileTableFollowsItsFilePlot) {
  VQFPointingLFView* table = MakeFileTable();
  FileView* plot = Make<FileView>();
  plot->OnInitialUpdate();
  pttest::FillRamp(plot->calc(), 80, 0.5f, 0.25f);
  plot->SendMessage(VQM_FILEPARAMCHANGED, VQROW_PT_FILTER, 2);  // relayed to the table too
  ASSERT_EQ(1, plot->Calc().m_statsPresent);
  EXPECT_EQ(VQPointingCalc::StatText(plot->Calc().m_maxX, VQPointingCalc::kMax, true), table->CellText(3, 1));
  EXPECT_EQ("mr", table->CellText(2, 3));
  main->SendMessage(VQM_FILEITEMCHANGED, VQROW_PT_MODE, 2);
  EXPECT_EQ("mm", table->CellText(2, 3));
  EXPECT_EQ(VQPointingCalc::StatText(plot->Calc().m_maxX, VQPointingCalc::kMax, true), table->CellText(3, 1));
  // The live mode's messages are not the file table's.
  table->SendMessage(VQM_PARAMCHANGED, VQROW_PT_MODE, 1);
  EXPECT_EQ("mm", table->CellText(2, 3));
  EXPECT_EQ(0, table->SendMessage(VQM_RUNSTATE, 1, 3));
  pttest::SaveWindowShot(table, "PointingTable", "file-table");
}

// The report: title, header, "DATA", the mode line, the settings and the table's rows at
// the column edges that the cell widths give on paper.
TEST_F(PointingTable, TheReportsLinesAndColumns) {
  VQPointingLFView* table = MakeLiveTable();
  struct Duration {
    int hours, minutes;
    const char* text;
  };
  for (const Duration& d : {Duration{0, 30, "30 min(s)"}, Duration{2, 0, "2 hr(s) "},
                            Duration{1, 5, "1 hr(s) 5 min(s)"}, Duration{0, 0, ""}}) {
    live.SetPointingHours(d.hours);
    live.SetPointingMinutes(d.minutes);
    table->OnUpdate(nullptr, VQHINT_REFRESH, nullptr);
    EXPECT_EQ(d.text, After(ReportTexts(*table), "Duration"));
  }
  live.SetPointingFilter(2);
  live.SetPointingMode(1);
  table->OnUpdate(nullptr, VQHINT_REFRESH, nullptr);
  std::vector<DrawRecord> texts = ReportTexts(*table);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ("VANTRIQ(tm) Rezuredadir Odidurez Pointing Statistics", texts[0].text);
  EXPECT_EQ(static_cast<UINT>(DT_SINGLELINE | DT_VCENTER | DT_CENTER), texts[0].format);
  EXPECT_EQ(20, texts[0].rect.left);
  EXPECT_EQ(-10, texts[0].rect.top);
  EXPECT_EQ(MM_LOENGLISH, texts[0].mapMode);
  EXPECT_EQ(0u, texts[0].textColor);
  EXPECT_EQ("90 %", After(texts, "Filter"));
  EXPECT_EQ("?", After(texts, "Translational Distance"));
  EXPECT_EQ("Relative Angular Stability Statistics", After(texts, "DATA"));
  // The live table's column edges: 20, 220, 347, 474, 551.
  std::vector<int> edges;
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i].text == "Min")
      for (size_t k = i; k < i + 4; ++k)
        edges.push_back(texts[k].rect.left), edges.push_back(texts[k].rect.right);
  EXPECT_EQ((std::vector<int>{20, 220, 220, 347, 347, 474, 474, 551}), edges);

  live.SetPointingMode(2);
  const float distance = 1.234f;
  table->SendMessage(VQM_PARAMCHANGED, VQROW_PT_DISTANCE, reinterpret_cast<LPARAM>(&distance));
  table->SendMessage(VQM_PARAMCHANGED, VQROW_PT_MODE, 2);
  texts = ReportTexts(*table);
  EXPECT_EQ("1.23 m", After(texts, "Translational Distance"));
  EXPECT_EQ("Translational Distance", After(texts, "90 %"));

  // The file table's: 20, 220, 450, 680, 844, and 20, 267, 485, 703, 855 for its last row.
  VQFPointingLFView* fileTable = MakeFileTable();
  texts = ReportTexts(*fileTable);
  for (const char* label : {"Maximum", "Std Deviation"}) {
    edges.clear();
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i].text == label)
        for (size_t k = i; k < i + 4; ++k) edges.push_back(texts[k].rect.left);
    edges.push_back(0);
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i].text == label) edges.back() = texts[i + 3].rect.right;
    EXPECT_EQ(std::string(label) == "Maximum" ? (std::vector<int>{20, 220, 450, 680, 844})
                                              : (std::vector<int>{20, 267, 485, 703, 855}),
              edges)
        << label;
  }
  EXPECT_EQ("1 hr(s) 30 min(s)", After(texts, "Duration"));
}

// Printed from the plot view: the plot, then the table's report; from the table: the report
// alone. Angular and Translational, kept as PDF files.
TEST_F(PointingTable, PrintedJobsToPdf) {
  VQPointingLFView* table = MakeLiveTable();
  LiveView* plot = Make<LiveView>();
  plot->OnUpdate(nullptr, VQHINT_REFRESH, nullptr);
  plot->hours() = 0, plot->minutes() = 2;
  plot->StartRun();
  table->SendMessage(VQM_RUNSTATE, 1, 3);
  pttest::FillRamp(plot->calc(), 600, 0.5f, -0.25f);
  plot->cursorOn() = 1;
  plot->SetCursorIndex(300);
  TempDir dir;
  auto print = [&](CView* view, const std::string& name) {
    const std::string pdf = dir.File(name + ".pdf");
    setenv("VQ_PRINT_PDF", pdf.c_str(), 1);
    {
      vqtest::ScriptedModals modals;
      modals.Answer(vqui::ModalKind::PrintDialog, IDOK);
      view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    }
    unsetenv("VQ_PRINT_PDF");
    const std::string bytes = TempDir::Read(pdf);
    TempDir::Write(vqtest::ArtefactPath("PointingTable", name, "pdf"), bytes);
    size_t pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos;
         at = bytes.find("/Type /Page", at + 1))
      pages += bytes.compare(at, 12, "/Type /Pages") != 0;
    return pages;
  };
  for (int mode : {1, 2}) {
    const std::string name = mode == 1 ? "angular" : "translational";
    plot->SendMessage(VQM_PARAMCHANGED, VQROW_PT_MODE, mode);
    EXPECT_EQ(2u, print(plot, "plot-and-report-" + name)) << name;
    EXPECT_EQ(1u, print(table, "report-" + name)) << name;
  }
}

}  // namespace
