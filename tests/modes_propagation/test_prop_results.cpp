// Filling the focus-result tables from a data set: current-focus values, dashes without
// results, the live tables with the lens at a waist, the "2Wi" diameters, the beam out of
// range with the live display, M² or K, the file view's one fill.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modes/propagation/VQPropResults.h"
#include "tests/modes_propagation/support_prop.h"

using namespace vqprop;

namespace {

// A row as the result views' rows behave: up to nine segments set and read by index, an
// index outside them ignored.
struct StubRow {
  // AddSegment() fills this by position, so the order of the members matters.
  struct Segment {
    std::string text;
    UINT format = 0;
    int width = 10;
    COLORREF color = 0;
  };
  LOGFONT font{};
  COLORREF back = 0, text = 0;
  std::vector<Segment> segments;

  // The row has no base class: BuildRow() and the fill functions are templates that call these
  // setters by name, so names and argument orders must match their calls.
  void SetFont(const LOGFONT& f) { font = f; }
  void SetBackColor(COLORREF c) { back = c; }
  void SetTextColor(COLORREF c) { text = c; }
  void AddSegment(UINT format, COLORREF color, int width, const std::string& t) {
    // A tenth segment is dropped without a sign.
    if (segments.size() < 9) segments.push_back({t, format, width, color});
  }
  // Guards the setters, so a fill may address a cell that a short row does not have.
  bool In(int i) const { return i >= 0 && i < static_cast<int>(segments.size()); }
  void SetSegmentText(int i, const std::string& t) {
    if (In(i)) segments[i].text = t;
  }
  void SetSegmentColor(int i, COLORREF c) {
    if (In(i)) segments[i].color = c;
  }
  void SetSegmentFormat(int i, UINT f) {
    if (In(i)) segments[i].format = f;
  }
  void SetSegmentWidth(int i, int w) {
    if (In(i)) segments[i].width = w;
  }
};

// The fixture builds the full set of tables on stub rows, then fills them from a live data set.
// Segment 0 of a value row is the label, segments 1 to 3 are X, Y and R, and segment 4 is the
// unit.
class PropResultsTest : public proptest::PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    for (int t = 0; t < kTableCount; ++t)
      for (int r = 0; r < kTableRows; ++r) {
        // The rows are held by unique_ptr so that the plain pointers in the tables stay valid
        // while this vector grows.
        rows.push_back(std::make_unique<StubRow>());
        BuildRow(*rows.back(), t, r, true, *GetDrawResources());
        // Rows are added in order, so tables[t][r] is row r of table t.
        tables[t].push_back(rows.back().get());
      }
  }
  // Unlike the row's setters, this does not check the segment index; ask only for cells the row
  // was built with.
  const std::string& Cell(int table, int row, int seg) { return tables[table][row]->segments[seg].text; }
  // Each call fills the same rows again, so a cell the fill does not touch keeps the text of the
  // fill before.
  void Fill(int display = kDisplayCurrent) {
    FillLiveView(tables, live.System(), display, azimuth, *GetDrawResources());
  }
  VQFocusResults Results() {
    VQFocusResults r = proptest::RampResults();
    for (int a = 0; a < 3; ++a) {
      r.m2[a] = 1.5;
      // The axes get different values, 0.25, 0.5 and 0.75, so a cell filled from the wrong axis is
      // noticed.
      r.ext2Wo[a] = 0.25 * (a + 1);
      r.extZr[a] = 0.2;
      r.intZr[a] = 5.0;
      r.int2Wo[a] = 0.125;
    }
    r.extDivAsymmetry = 1.25;
    return r;
  }

  proptest::LiveSet live;
  std::vector<std::unique_ptr<StubRow>> rows;
  Tables<StubRow> tables;
  // Set by the fill only when there are results; otherwise it keeps its old value.
  float azimuth = 0.0f;
};

TEST_F(PropResultsTest, CurrentFocusValuesAndTheirHead) {
  live.Run(proptest::RampPoints(), Results());
  live.System().SetFocalLength(100.0);
  Fill();
  EXPECT_EQ(Cell(kExternal, 0, 0), "External Focus Results");
  // The title is built 349 wide; filling the live view with the current focus widens it to 500.
  EXPECT_EQ(tables[kExternal][0]->segments[0].width, 500);
  EXPECT_EQ(tables[kExternal][0]->segments[0].format, kCellWrapped);
  EXPECT_EQ(Cell(kInternal, 1, 0), "Focal length = 100.00 mm");
  EXPECT_EQ(Cell(kExternal, 4, 1), "1.50");
  // Segment 3 is R, the third axis: 0.25 x 3 = 0.750.
  EXPECT_EQ(Cell(kExternal, 5, 3), "0.750");
  EXPECT_EQ(Cell(kExternal, 7, 1), "0.100") << "Zo shown negated";
  EXPECT_EQ(Cell(kExternal, 13, 1), "1.250");
  EXPECT_EQ(tables[kExternal][9]->segments[1].format, kCellCentre);
  EXPECT_EQ(tables[kInternal][9]->segments[1].format, kCellRight);
  EXPECT_EQ(Cell(kTransform, 9, 2), "0.125") << "\"N 2Wo\" is the internal 2Wo";
  EXPECT_FLOAT_EQ(azimuth, 12.0f);
}

TEST_F(PropResultsTest, WithoutResultsEveryValueCellIsDashed) {
  live.System().SetFocalLength(50.0);
  // Switches the M² rows to K, which the labels further down show.
  live.System().SetM2Display(0);
  Fill();
  EXPECT_EQ(Cell(kInternal, 1, 0), "Focal length = 50.00 mm") << "the head is current";
  for (int t = 0; t < kTableCount; ++t)
    for (int r = 4; r < kTableRows; ++r) {
      // The live internal rows 5 and 6 show the "2Wi" diameters (the lens at no waist).
      if (!DashedRow(t, r) || (t == kLiveInternal && (r == 5 || r == 6))) continue;
      EXPECT_EQ(Cell(t, r, 1), kDash) << t << "/" << r;
    }
  EXPECT_EQ(Cell(kLiveInternal, 5, 0), "2Wi");
  EXPECT_EQ(Cell(kExternal, 12, 1), kDash);
  EXPECT_EQ(Cell(kExternal, 4, 0), "K");
  EXPECT_EQ(Cell(kTransform, 8, 0), "I     K");
  EXPECT_EQ(Cell(kLiveTransform, 8, 0), "I     M\xB2");
  EXPECT_FLOAT_EQ(azimuth, 0.0f) << "no results: the report azimuth stays";
}

TEST_F(PropResultsTest, LiveCellsOnlyForTheAxisWhoseWaistTheLensIsAt) {
  VQFocusPoints points = proptest::RampPoints();
  points.waistLocation[0] = 1000;  // the lens stands at 1000 in segment 0: the X waist
  // The order of the next two calls matters: set after the run, the wavelength would leave no
  // results to fill from.
  float step = 2.0f;
  live.System().SetWavelength(1064.0, &step, 0);  // before the run: a new wavelength clears results
  live.Run(points, Results());
  {
    // The lock covers only the change of the readings and is released at the closing brace, before
    // Grab() takes them in.
    auto lock = live.Device().Lock();
    for (float& s : live.Device().scaled) s = 0.4f;
  }
  live.Grab();
  Fill(kDisplayLive);
  float m2 = -1.0f;
  live.System().GetLiveM2(&m2);
  // The expected text is formatted from the data set's own live value, so the test checks that the
  // cell shows that value, not how it is calculated.
  EXPECT_EQ(Cell(kLiveExternal, 4, 1), vqwin::FormatC("%3.2f", m2));
  // Y and R are blank and not dashed, because the lens stands at the waist of X only.
  EXPECT_EQ(Cell(kLiveExternal, 4, 2), "");
  EXPECT_EQ(Cell(kLiveExternal, 5, 3), "");
  EXPECT_NE(Cell(kLiveExternal, 5, 1), "");
  EXPECT_EQ(tables[kLiveExternal][7]->segments[1].format, kCellCentre);
  EXPECT_EQ(Cell(kLiveTransform, 4, 2), kDash);
  EXPECT_EQ(Cell(kLiveTransform, 6, 1), kDash);
  EXPECT_EQ(Cell(kLiveInternal, 5, 0), "2Wo");
  // The live display sets the title to 400, against 500 for the current focus.
  EXPECT_EQ(tables[kLiveExternal][0]->segments[0].width, 400);
}

TEST_F(PropResultsTest, NoWaistWithLiveAlignmentShowsTheDiameters) {
  {
    auto lock = live.Device().Lock();
    // Four different readings, so two that are mixed up would change the cells below.
    const float scaled[4] = {0.25f, 0.5f, 0.125f, 1.0f};
    std::copy(scaled, scaled + 4, live.Device().scaled);
  }
  live.Grab();
  Fill(kDisplayLive);  // also without results
  EXPECT_EQ(Cell(kLiveInternal, 5, 0), "2Wi");
  EXPECT_EQ(Cell(kLiveInternal, 5, 1), "0.250");
  EXPECT_EQ(Cell(kLiveInternal, 5, 2), "2.000");
  EXPECT_EQ(Cell(kLiveInternal, 6, 1), "0.500");
  EXPECT_EQ(Cell(kLiveInternal, 6, 2), "1.000");
  // The diameters cover X and Y only, so nothing overwrites the dash in the R cell.
  EXPECT_EQ(Cell(kLiveInternal, 5, 3), kDash) << "R as the dashes left it";
  // With alignment on hold there are no live diameters to show, and the same rows return to their
  // waist label.
  live.System().SetAlignLive(0);
  Fill(kDisplayLive);
  EXPECT_EQ(Cell(kLiveInternal, 5, 0), "2Wo");
}

TEST_F(PropResultsTest, BeamOutOfRangeDashesOnlyTheLiveTables) {
  live.Run(proptest::RampPoints(), Results());
  {
    auto lock = live.Device().Lock();
    live.Device().positions[0] = 20000.0f;  // off the detector
  }
  live.Grab();
  // Makes sure the position really counts as out of range; without that the dashes below would
  // prove nothing.
  ASSERT_EQ(live.System().IsBeamInRange(), 0);
  Fill(kDisplayLive);
  EXPECT_EQ(Cell(kLiveExternal, 4, 1), kDash);
  EXPECT_EQ(Cell(kLiveInternal, 7, 2), kDash);
  EXPECT_EQ(Cell(kExternal, 5, 3), "0.750") << "the current focus keeps its results";
  EXPECT_FLOAT_EQ(azimuth, 12.0f);
}

TEST_F(PropResultsTest, FileViewFillsOnceAndThenOnlyItsM2Rows) {
  std::unique_ptr<VQSystem> file;
  {
    live.Run(proptest::RampPoints(), Results());
    // The copy is taken after the run, so the file set carries its results.
    file = proptest::FileSetFrom(live.System());
  }
  Tables<StubRow> fileTables;
  std::vector<std::unique_ptr<StubRow>> fileRows;
  // A file has only the current-focus tables, built with the file view's row layout.
  for (int t = 0; t < kCurrentTableCount; ++t)
    for (int r = 0; r < kTableRows; ++r) {
      fileRows.push_back(std::make_unique<StubRow>());
      BuildRow(*fileRows.back(), t, r, false, *GetDrawResources());
      fileTables[t].push_back(fileRows.back().get());
    }
  // The first call fills all values and is made once; the second is the one repeated on each
  // refresh and must come after it.
  FillFileViewOnce(fileTables, *file, *GetDrawResources());
  FillFileView(fileTables, *file, *GetDrawResources());
  EXPECT_EQ(fileTables[kExternal][5]->segments[1].text, "0.250");
  EXPECT_EQ(fileTables[kTransform][9]->segments[0].text, "N     2Wo");
  EXPECT_EQ(fileTables[kExternal][0]->segments[0].width, 349) << "the file view changes no title";
  EXPECT_EQ(fileTables[kExternal][9]->segments[1].format, kCellRight);
  file->SetM2Display(0);
  // The repeated fill alone has to bring the change: with M² at 1.5, K is 1 / 1.5 = 0.67.
  FillFileView(fileTables, *file, *GetDrawResources());
  EXPECT_EQ(fileTables[kExternal][4]->segments[0].text, "K");
  EXPECT_EQ(fileTables[kExternal][4]->segments[1].text, "0.67");
  EXPECT_EQ(fileTables[kTransform][8]->segments[0].text, "I     K");
}

}  // namespace
