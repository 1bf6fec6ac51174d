// What the focus-result tables of the propagation mode hold: the six tables of 14 rows
// (internal, external and transform results of the current focus run, and their live
// counterparts), the segments each row is built with, and the texts of the value cells
// of a focus run. The result views build their rows from these and fill them; the
// printed report reads the rows back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/VQRecords.h"
#include "platform/win/win32.h"

namespace vqprop {

// The tables in the order the live result view keeps them; the file view keeps the first
// three.
enum Table : int {
  kInternal = 0,
  kExternal = 1,
  kTransform = 2,
  kLiveInternal = 3,
  kLiveExternal = 4,
  kLiveTransform = 5,
};
constexpr int kTableCount = 6;
constexpr int kCurrentTableCount = 3;
constexpr int kTableRows = 14;

// The rows of each table by index, for the views' row class.
template <class Row>
using Tables = std::array<std::vector<Row*>, kTableCount>;

// Data Select and Display Select.
constexpr int kDataExternal = 1;
constexpr int kDataInternal = 2;
constexpr int kDataTransform = 3;
constexpr int kDisplayCurrent = 1;
constexpr int kDisplayLive = 2;

// The DrawText formats of the cells: left, centred, right, and the wrapped title.
constexpr UINT kCellLeft = 0;
constexpr UINT kCellCentre = 1;
constexpr UINT kCellRight = 2;
constexpr UINT kCellWrapped = 20;  // DT_WORDBREAK | DT_VCENTER

// Rows and their segments: a row's first segment is its label, the X, Y and R cells (when
// it has them) are segments 1 to 3, its unit segment 4.
constexpr int kRowTitle = 0;
constexpr int kRowFocalLength = 1;
constexpr int kRowWavelength = 2;
constexpr int kRowHeader = 3;
constexpr int kRowM2 = 4;
constexpr int kSegLabel = 0;
constexpr int kSegX = 1;  // the ratio rows' one value is segment 1 too
constexpr int kSegUnit = 4;
// "-  ": a value that is not there.
extern const char kDash[];

struct SegmentSpec {
  UINT format;
  int width;    // pixels
  int colorId;  // VQRES_COLOR_PLOT, VQRES_COLOR_X, VQRES_COLOR_Y or VQRES_COLOR_R
  std::string text;
};

// The segments that build row `row` of table `table`; liveView tells the live result
// view (whose divergence rows are laid out wider) from the file view.
std::vector<SegmentSpec> RowSegments(int table, int row, bool liveView);
// The font of a row: VQRES_FONT_24 for the title, VQRES_FONT_12 for the others.
int RowFontId(int row);

// The table the views show for a selection: the live view by Data Select and Display
// Select ((1,1) external, (2,1) internal, (3,1) transform, (1,2) live external, (2,2)
// live internal, any other pair live transform), the file view by Data Select alone (1
// external, 2 internal, 3 transform; any other value transform).
int ShownTable(int dataSelect, int displaySelect);
int ShownFileTable(int dataSelect);

// Titles of the tables, and the two lines under them.
const char* TableTitle(int table);
std::string FocalLengthLine(double mm);
std::string WavelengthLine(double nm);

// The M² row's label: "M²" or "K" (display off) as "%s", in the transform tables
// "E     %s" and, row 8, "I     %s".
std::string M2Label(int table, int row, int m2Display);
// M² or K = 1/M² (0 for an M² of 0).
double M2OrK(double m2, int m2Display);

// The texts of a current-focus table's value cells in row `row` from a focus run: the X,
// Y and R cells (cells[0..2]) or, for the ratio rows, the one value (cells[0]). Answers
// the number of cells the row has (0 for rows without values).
int CurrentCells(int table, int row, const VQFocusResults& results, int m2Display, std::string cells[3]);
// Whether the row's cells are dashed when there are no values: rows 4 to 9 of internal
// and external (and the value of rows 11 to 13), 4 to 11 of transform, 4 to 7 of the
// live internal and external tables, 4 of the live transform table.
bool DashedRow(int table, int row);
// The ratio rows 11 to 13 of the internal and external tables: one value in segment 1.
bool RatioRow(int table, int row);

}  // namespace vqprop
