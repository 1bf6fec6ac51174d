// The printed propagation report on a recording printer DC: its title, sections and rows,
// the columns the screen widths become, the stripped transform labels, the asymmetry
// values over their labels' cells, and the DC left as it was.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "modes/propagation/VQPropReport.h"
#include "modes/propagation/VQPropTables.h"
#include "platform/ui/recdc.h"
#include "shell/VQDrawResources.h"
#include "tests/modes_propagation/support_prop.h"

using vqgdi::DrawOp;
using vqgdi::DrawRecord;

namespace {

// PrintPropReport() asks a callback for the segments of each table row, so Rows() can feed it
// without a view or a data set. The tests then read the report back from the DrawText and LineTo
// records of the DC.
class PropReportTest : public proptest::PlotTest {
 protected:
  // The live view's current-focus tables as built, every value cell holding "v<row>".
  static std::vector<VQReportSegment> Rows(int table, int row) {
    std::vector<VQReportSegment> out;
    // The last argument picks the live view's layout, whose divergence row is wider than the file
    // view's.
    const auto specs = vqprop::RowSegments(table, row, true);
    for (size_t i = 0; i < specs.size(); ++i) {
      std::string text = specs[i].text;
      // Only empty cells right of the label, from row 4 down, get a marker made of table and row
      // number. Labels, units and cells with a text of their own stay as built.
      if (row >= 4 && text.empty() && i > 0) text = "v" + std::to_string(table) + "." + std::to_string(row);
      out.push_back({text, specs[i].format, specs[i].width});
    }
    return out;
  }
  static std::vector<DrawRecord> Texts(const CRecordingDC& dc) { return dc.Records(DrawOp::DrawText); }
};

TEST_F(PropReportTest, SectionsRowsAndColumns) {
  vqgdi::RecordingSetup setup;
  setup.printer = true;
  // The boxes below are in MM_LOENGLISH units of 0.01 inch, so the expected numbers do not follow
  // from this resolution.
  setup.dpi = 300;
  CRecordingDC dc(setup);
  PrintPropReport(&dc, Rows, 12.0f);
  const auto texts = Texts(dc);
  ASSERT_FALSE(texts.empty());
  const DrawRecord& title = texts[0];
  EXPECT_EQ(title.text, "VantriqPC Propagation Report");
  EXPECT_EQ(title.rect.left, 20);
  EXPECT_EQ(title.rect.right, 720);
  // In this map mode y grows upwards, so positions down the page are negative and a lower line has
  // the smaller top.
  EXPECT_EQ(title.rect.top, -10);
  EXPECT_EQ(title.mapMode, MM_LOENGLISH);
  EXPECT_EQ(title.font, GetDrawResources()->GetFont(VQRES_FONT_10_BOLD)->m_hObject);
  EXPECT_EQ(title.textColor, RGB(0, 0, 0));
  EXPECT_EQ(title.bkMode, TRANSPARENT);

  // Rows by section, each row's cells in the order drawn.
  std::map<std::string, std::vector<std::vector<DrawRecord>>> sections;
  std::string section;
  // The title at index 0 is skipped. A heading switches the current section, and each text after
  // it is filed there.
  for (size_t i = 1; i < texts.size(); ++i) {
    const DrawRecord& t = texts[i];
    if (t.text == "DATA" || t.text == "EXTERNAL" || t.text == "TRANSFORM" || t.text == "INTERNAL") {
      section = t.text;
      EXPECT_EQ(t.font, GetDrawResources()->GetFont(VQRES_FONT_10_BOLD)->m_hObject) << t.text;
      continue;
    }
    auto& rows = sections[section];
    // Cells of a row share their top edge, so a different top starts a new row. This relies on a
    // row's cells being drawn one after another.
    if (rows.empty() || rows.back().front().rect.top != t.rect.top) rows.emplace_back();
    rows.back().push_back(t);
  }
  ASSERT_EQ(sections["DATA"].size(), 2u);
  // The eight rows are table rows 5 to 9 and 11 to 13: the M² row is printed in DATA and the blank
  // row 10 is left out.
  ASSERT_EQ(sections["EXTERNAL"].size(), 8u);
  ASSERT_EQ(sections["TRANSFORM"].size(), 4u);
  ASSERT_EQ(sections["INTERNAL"].size(), 8u);

  // The usual columns: label 20-160, X 160-280, Y 280-400, R 400-520, unit 520-594.
  const auto& m2 = sections["DATA"][1];
  ASSERT_EQ(m2.size(), 5u);
  EXPECT_EQ(m2[0].text, "M\xB2");
  // Six edges bound five cells: cell i runs from edges[i] to edges[i + 1], so there is neither gap
  // nor overlap.
  const int edges[] = {20, 160, 280, 400, 520, 594};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(m2[i].rect.left, edges[i]) << i;
    EXPECT_EQ(m2[i].rect.right, edges[i + 1]) << i;
    EXPECT_EQ(m2[i].format & (DT_VCENTER | DT_SINGLELINE), DT_VCENTER | DT_SINGLELINE);
  }
  EXPECT_EQ(sections["DATA"][0][1].text, "X  ");
  EXPECT_EQ(sections["DATA"][0][1].font, GetDrawResources()->GetFont(VQRES_FONT_10_BOLD)->m_hObject);
  EXPECT_EQ(m2[1].font, GetDrawResources()->GetFont(VQRES_FONT_10B)->m_hObject);

  // The live view's divergence row is shifted right; the asymmetry values stand over the
  // right end of their labels' cells.
  const auto& external = sections["EXTERNAL"];
  EXPECT_EQ(external[0][0].text, "2Wo");
  EXPECT_EQ(external[4][0].text, "Divergence");
  // The wider label ends 24 units further right, at 184 instead of 160, and pushes the whole row
  // along: the unit ends at 618 instead of 594.
  EXPECT_EQ(external[4][0].rect.right, 184);
  EXPECT_EQ(external[4][1].rect.left, 184);
  EXPECT_EQ(external[4][4].rect.right, 618);
  // This row has three cells, a long label, one value and the unit, so the value stands in the R
  // column.
  EXPECT_EQ(external[5][1].rect.left, 400) << "astigmatism value";
  EXPECT_EQ(external[5][2].rect.right, 594);
  // The label's box runs up to 400 and the value's box covers 280 to 400, so the two overlap by
  // 120 units on purpose.
  for (int i : {6, 7}) {
    ASSERT_EQ(external[i].size(), 2u);
    EXPECT_EQ(external[i][0].rect.right, 400);
    EXPECT_EQ(external[i][1].rect.left, 280);
    EXPECT_EQ(external[i][1].rect.right, 400);
  }

  // On screen these labels carry a prefix, such as "T     Zo*"; the report prints only what
  // follows it.
  const char* labels[] = {"Zo*", "Gamma", "Zo", "h1"};
  const char* units[] = {"m", "-", "cts", "mm"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sections["TRANSFORM"][i][0].text, labels[i]);
    EXPECT_EQ(sections["TRANSFORM"][i].back().text, units[i]);
  }
  // Each cell outside DATA is looked at, so an M² label slipping into any other section would
  // show.
  for (const auto& [name, rows] : sections)
    for (const auto& row : rows)
      for (const DrawRecord& cell : row)
        if (name != "DATA") {
          EXPECT_NE(cell.text, "M\xB2") << "the M\xB2 row is printed in DATA only";
        }

  // Lines run down the page one height apart; the rules lie between the sections.
  EXPECT_LT(sections["INTERNAL"].back()[0].rect.top, sections["EXTERNAL"][0][0].rect.top);
  // The count is fixed as well as the ends, because a rule too many would otherwise pass the loop
  // below.
  EXPECT_EQ(dc.Records(DrawOp::LineTo).size(), 4u) << "no rule after INTERNAL";
  for (const DrawRecord& rule : dc.Records(DrawOp::LineTo)) {
    EXPECT_EQ(rule.points[0].x, 10);
    EXPECT_EQ(rule.points[1].x, 710);
    EXPECT_EQ(rule.pen, GetDrawResources()->GetPen(VQRES_PEN_PLOT2)->m_hObject);
  }
}

TEST_F(PropReportTest, LeavesTheDCAsItFoundIt) {
  vqgdi::RecordingSetup setup;
  setup.printer = true;
  CRecordingDC dc(setup);
  // Every setting is given a value the report would not choose itself, so one that is not put back
  // shows up as a difference.
  CPen pen(PS_SOLID, 1, RGB(1, 2, 3));
  CBrush brush(RGB(4, 5, 6));
  CFont font;
  font.CreatePointFont(90, "Tahoma");
  dc.SelectObject(&pen);
  dc.SelectObject(&brush);
  dc.SelectObject(&font);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetTextColor(RGB(7, 8, 9));
  dc.SetBkColor(RGB(10, 11, 12));
  dc.SetBkMode(OPAQUE);
  PrintPropReport(&dc, Rows, 0.0f);
  EXPECT_EQ(dc.GetMapMode(), MM_ANISOTROPIC);
  EXPECT_EQ(dc.GetTextColor(), RGB(7, 8, 9));
  EXPECT_EQ(dc.GetBkColor(), RGB(10, 11, 12));
  EXPECT_EQ(dc.GetBkMode(), OPAQUE);
  // Pointers are compared, so the very same pen, brush and font objects must be selected again,
  // not merely equal ones.
  EXPECT_EQ(dc.GetCurrentPen(), &pen);
  EXPECT_EQ(dc.GetCurrentBrush(), &brush);
  EXPECT_EQ(dc.GetCurrentFont(), &font);
}

}  // namespace
