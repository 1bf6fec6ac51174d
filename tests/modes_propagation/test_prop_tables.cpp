// What the focus-result tables hold: the table shown for each selection, the rows'
// segments, the value cells of a focus run in their formats, M² or K.
#include <gtest/gtest.h>

#include <string>

#include "modes/propagation/VQPropTables.h"
#include "resources/ids_draw.h"

using namespace vqprop;

namespace {

// Data 1 to 3 with display 1 or 2 picks the matching current or live table. Any other pair ends at
// the last one, the live transform table. A file view looks at the data selection alone, so {1, 3}
// still gives it the external table.
TEST(PropTables, ShownTableForEverySelection) {
  const struct {
    int data, display, live, file;
  } cases[] = {
      {1, 1, kExternal, kExternal},       {2, 1, kInternal, kInternal},
      {3, 1, kTransform, kTransform},     {1, 2, kLiveExternal, kExternal},
      {2, 2, kLiveInternal, kInternal},   {3, 2, kLiveTransform, kTransform},
      {0, 0, kLiveTransform, kTransform}, {4, 1, kLiveTransform, kTransform},
      {1, 3, kLiveTransform, kExternal},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShownTable(c.data, c.display), c.live) << c.data << "," << c.display;
    EXPECT_EQ(ShownFileTable(c.data), c.file) << c.data;
  }
}

TEST(PropTables, RowsAreBuiltFromTheirTemplates) {
  // Widths, formats and texts that the screen and the report rely on.
  const auto seg = [](int table, int row, bool live) { return RowSegments(table, row, live); };
  // Five segments are the full row: label, X, Y, R and unit. The size is asserted first because
  // the lines below index into it.
  ASSERT_EQ(seg(kExternal, 3, true).size(), 5u);
  EXPECT_EQ(seg(kExternal, 3, true)[1].text, "X  ");
  EXPECT_EQ(seg(kExternal, 3, true)[1].colorId, VQRES_COLOR_X);
  EXPECT_EQ(seg(kExternal, 3, true)[4].text, "Dim");
  // Long single-cell rows have widths of their own: 349 for the title and 304 for the line under
  // it and for blank lines.
  EXPECT_EQ(seg(kInternal, 0, true)[0].width, 349);
  EXPECT_EQ(seg(kInternal, 1, true)[0].width, 304);
  EXPECT_EQ(RowFontId(0), VQRES_FONT_24);
  EXPECT_EQ(RowFontId(13), VQRES_FONT_12);

  // One line for each kind of row: the label and its width, the unit and its format. Divergence
  // stands in twice for the external table, since the live view makes its label 100 wide and the
  // file view 85.
  const struct {
    int table, row;
    bool live;
    const char* label;
    int labelWidth;
    const char* unit;
    UINT unitFormat;
  } rows[] = {
      {kInternal, 4, true, "M\xB2", 85, "-", kCellCentre},
      {kInternal, 6, true, "2Wd", 85, "mm", kCellCentre},
      {kExternal, 7, true, "Zo", 85, "m", kCellCentre},
      {kInternal, 7, true, "Zo", 85, "mm", kCellCentre},
      {kExternal, 9, true, "Divergence", 100, "mr", kCellLeft},
      {kExternal, 9, false, "Divergence", 85, "mr", kCellCentre},
      {kLiveInternal, 7, true, "Divergence", 100, "mr", kCellLeft},
      {kTransform, 6, true, "T     Zo*", 85, "m", kCellCentre},
      {kTransform, 10, true, "T     Zo", 85, "cts", kCellCentre},
      {kTransform, 11, true, "      h1", 85, "mm", kCellCentre},
      {kLiveTransform, 8, true, "I     M\xB2", 85, "-", kCellCentre},
  };
  for (const auto& r : rows) {
    const auto s = seg(r.table, r.row, r.live);
    ASSERT_EQ(s.size(), 5u) << r.label;
    EXPECT_EQ(s[0].text, r.label);
    EXPECT_EQ(s[0].width, r.labelWidth) << r.label;
    EXPECT_EQ(s[4].text, r.unit) << r.label;
    EXPECT_EQ(s[4].format, r.unitFormat) << r.label;
    EXPECT_EQ(s[2].colorId, VQRES_COLOR_Y);
    EXPECT_EQ(s[2].format, kCellRight);
  }
  // Of the live transform rows, row 5 starts with dashes while row 4 starts empty, so an unfilled
  // table looks different from line to line.
  EXPECT_EQ(seg(kLiveTransform, 5, true)[1].text, kDash) << "live transform values start as dashes";
  EXPECT_EQ(seg(kLiveTransform, 4, true)[1].text, "");
  // The internal label ends in a blank and the external one does not; the texts are compared
  // exactly.
  EXPECT_EQ(seg(kInternal, 13, true)[0].text, "Div. Asymmetry Thetay/Thetax= ");
  EXPECT_EQ(seg(kExternal, 13, true)[0].text, "Div. Asymmetry Thetay/Thetax=");
  // Astigmatism has a label, one value and a unit. The asymmetry rows below it have no unit, which
  // leaves two segments.
  EXPECT_EQ(seg(kExternal, 11, true).size(), 3u);
  EXPECT_EQ(seg(kExternal, 11, true)[0].width, 231);
  EXPECT_EQ(seg(kExternal, 12, true).size(), 2u);
  EXPECT_EQ(seg(kExternal, 10, true)[0].width, 304) << "blank line";
  EXPECT_EQ(seg(kLiveExternal, 8, true).size(), 1u) << "spare";
  EXPECT_EQ(seg(kTransform, 12, true)[0].width, 231);
}

TEST(PropTables, CurrentCellsInTheirFormats) {
  VQFocusResults r;
  // Where the values differ by axis, a cell taken from the wrong one fails; the index runs X, Y,
  // R.
  for (int a = 0; a < 3; ++a) {
    r.m2[a] = 1.25 * (a + 1);
    r.ext2Wo[a] = 0.5 + a;
    r.extZo[a] = -0.1 * (a + 1);
    r.extDivergence[a] = 1.234;
    r.int2Wo[a] = 0.0125 * (a + 1);
    r.zoStar[a] = 0.75;
    r.gamma[a] = 2.5;
    r.h1[a] = 12.34;
    r.waistPosition[a] = 1600 + a;
  }
  // A zero M² has no reciprocal, so this checks that K is shown as 0.00 instead of the result of a
  // division by zero.
  r.m2[2] = 0.0;
  r.extAstigmatism = 12.34;
  // 1.0625 is exact in binary and lies halfway between two texts of three decimals; the even one,
  // 1.062, is expected.
  r.intWaistAsymmetry = 1.0625;
  // The count is the number of cells a row fills: three for the axes, one for a single value, none
  // for a blank line. K is the reciprocal of M², so 1.25 gives 0.80. A null text means that the
  // cell is not compared.
  const struct {
    int table, row, m2;
    int count;
    const char* x;
    const char* r;
  } cases[] = {
      {kExternal, 4, 1, 3, "1.25", "0.00"},    {kInternal, 4, 0, 3, "0.80", "0.00"},  // K, and K of M² 0
      {kTransform, 8, 0, 3, "0.80", "0.00"},   {kExternal, 5, 1, 3, "0.500", "2.500"},
      {kExternal, 7, 1, 3, "0.100", "0.300"},  // negated
      {kExternal, 9, 1, 3, "1.23", "1.23"},    {kTransform, 5, 1, 3, "0.500", "2.500"},
      {kTransform, 9, 1, 3, "0.013", "0.038"},  // "N 2Wo" is the internal 2Wo
      {kTransform, 6, 1, 3, "0.750", "0.750"}, {kTransform, 7, 1, 3, "2.50", "2.50"},
      {kTransform, 10, 1, 3, "1600", "1602"},  {kTransform, 11, 1, 3, "12.3", "12.3"},
      {kExternal, 11, 1, 1, "12.3", nullptr},  {kInternal, 12, 1, 1, "1.062", nullptr},
      {kExternal, 10, 1, 0, nullptr, nullptr}, {kTransform, 12, 1, 0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    // Fresh strings for each case, so no text is carried over from the row before.
    std::string cells[3];
    ASSERT_EQ(CurrentCells(c.table, c.row, r, c.m2, cells), c.count) << c.table << "/" << c.row;
    if (c.x) {
      EXPECT_EQ(cells[0], c.x) << c.table << "/" << c.row;
    }
    if (c.r) {
      EXPECT_EQ(cells[2], c.r) << c.table << "/" << c.row;
    }
  }
  // In the transform table the M² rows exist twice, and only the last part of the label changes to
  // K; the leading letter stays.
  EXPECT_EQ(M2Label(kExternal, 4, 1), "M\xB2");
  EXPECT_EQ(M2Label(kInternal, 4, 0), "K");
  EXPECT_EQ(M2Label(kTransform, 4, 0), "E     K");
  EXPECT_EQ(M2Label(kTransform, 8, 0), "I     K");
  EXPECT_EQ(M2Label(kLiveTransform, 8, 0), "I     M\xB2") << "the live transform table keeps its label";
}

}  // namespace
