/*
 * Describes the focus-result tables as plain data from which the views build and fill their rows.
 * RowSegments lays a row out: the four heading rows directly, the others after RowKind has sorted
 * them and Texts or RatioLabel has named them. Later fills take their values from CurrentCells,
 * their dashes from DashedRow and RatioRow, and their changing labels from M2Label. The functions
 * keep no state, but their row numbers depend on each other: the cells that CurrentCells answers
 * must fit the segments that RowSegments gave the row.
 */
#include "modes/propagation/VQPropTables.h"

#include "platform/win/crt.h"
#include "resources/ids_draw.h"

using vqwin::FormatC;

namespace vqprop {

// The extern declaration in the header gives this const array external linkage. The trailing
// spaces hold the dash off the right edge of a right-aligned cell, as in the column headings.
const char kDash[] = "-  ";

namespace {

constexpr int kPlot = VQRES_COLOR_PLOT;
// Indexed by axis in the order X, Y, R, like the value cells.
const int kAxisColors[3] = {VQRES_COLOR_X, VQRES_COLOR_Y, VQRES_COLOR_R};

// Label and unit of a value row; a null label marks a row of another kind.
struct RowText {
  const char* label;
  const char* unit;
};

enum class Kind { Quantity, Divergence, Blank, RatioUnit, Ratio, Spare };

// Meant for rows from 4 on; RowSegments deals with rows 0 to 3 before it asks. Answering Quantity
// requires that Texts has a label for the row, since a null label must not reach the std::string
// of a segment.
Kind RowKind(int table, int row) {
  const bool current = table == kInternal || table == kExternal;
  const bool transform = table == kTransform || table == kLiveTransform;
  if (transform) return row <= 11 ? Kind::Quantity : Kind::Spare;
  if (current) {
    if (row == 9) return Kind::Divergence;
    if (row == 10) return Kind::Blank;
    if (row == 11) return Kind::RatioUnit;
    if (row >= 12) return Kind::Ratio;
    return Kind::Quantity;
  }
  if (row == 7) return Kind::Divergence;
  return row >= 8 ? Kind::Spare : Kind::Quantity;
}

RowText Texts(int table, int row) {
  // Entry 0 is row 4, so row 7 takes entry 3, Zo. The byte B2 is the superscript two in Latin-1
  // and Windows-1252. The live internal and external tables use only the first three entries,
  // because RowKind ends their quantities at row 6.
  static const RowText kInternalRows[] = {
      {"M\xB2", "-"}, {"2Wo", "mm"}, {"2Wd", "mm"}, {"Zo", "mm"}, {"Zr", "mm"}};
  static const RowText kExternalRows[] = {
      {"M\xB2", "-"}, {"2Wo", "mm"}, {"2We", "mm"}, {"Zo", "m"}, {"Zr", "m"}};
  static const RowText kTransformRows[] = {{"E     M\xB2", "-"}, {"X     2Wo", "mm"},  {"T     Zo*", "m"},
                                           {"      Gamma", "-"}, {"I     M\xB2", "-"}, {"N     2Wo", "mm"},
                                           {"T     Zo", "cts"},  {"      h1", "mm"}};
  switch (table) {
    case kInternal:
    case kLiveInternal: return row >= 4 && row <= 8 ? kInternalRows[row - 4] : RowText{nullptr, nullptr};
    case kExternal:
    case kLiveExternal: return row >= 4 && row <= 8 ? kExternalRows[row - 4] : RowText{nullptr, nullptr};
    default: return row >= 4 && row <= 11 ? kTransformRows[row - 4] : RowText{nullptr, nullptr};
  }
}

const char* RatioLabel(int table, int row) {
  switch (row) {
    case 11: return "Astigmatism(Zoy-Zox)/Zrr=";
    case 12: return "Waist Asymmetry(2Woy/2Wox)=";
    default: return table == kInternal ? "Div. Asymmetry Thetay/Thetax= " : "Div. Asymmetry Thetay/Thetax=";
  }
}

}  // namespace

int RowFontId(int row) { return row == kRowTitle ? VQRES_FONT_24 : VQRES_FONT_12; }

// The widths line up across the kinds of row: 85 + 3 * 73 + 45 = 349, the title's width, and 304
// is that without the unit cell. A ratio label takes 231 = 85 + 2 * 73, which puts its value in
// the R column.
std::vector<SegmentSpec> RowSegments(int table, int row, bool liveView) {
  if (row == kRowTitle) return {{kCellCentre, 349, kPlot, ""}};
  if (row == kRowFocalLength || row == kRowWavelength) return {{kCellCentre, 304, kPlot, ""}};
  if (row == kRowHeader)
    return {{kCellCentre, 85, kPlot, ""},
            {kCellRight, 73, VQRES_COLOR_X, "X  "},
            {kCellRight, 73, VQRES_COLOR_Y, "Y  "},
            {kCellRight, 73, VQRES_COLOR_R, "R  "},
            {kCellCentre, 45, kPlot, "Dim"}};
  const auto values = [](const char* label, int labelWidth, UINT labelFormat, const char* unit,
                         UINT unitFormat, const char* cell) {
    std::vector<SegmentSpec> s{{labelFormat, labelWidth, kPlot, label}};
    for (int axis = 0; axis < 3; ++axis) s.push_back({kCellRight, 73, kAxisColors[axis], cell});
    s.push_back({unitFormat, 45, kPlot, unit});
    return s;
  };
  switch (RowKind(table, row)) {
    case Kind::Quantity: {
      const RowText t = Texts(table, row);
      // The live transform table's values start as dashes below its M² row.
      const char* cell = table == kLiveTransform && row >= 5 ? kDash : "";
      return values(t.label, 85, kCellLeft, t.unit, kCellCentre, cell);
    }
    case Kind::Divergence:
      // The wider label moves the value cells 15 pixels to the right of those in the rows around
      // it.
      if (liveView) return values("Divergence", 100, kCellLeft, "mr", kCellLeft, "");
      return values("Divergence", 85, kCellLeft, "mr", kCellCentre, "");
    case Kind::Blank: return {{kCellCentre, 304, kPlot, ""}};
    case Kind::RatioUnit:
      return {{kCellLeft, 231, kPlot, RatioLabel(table, row)},
              {kCellRight, 73, kPlot, ""},
              {kCellCentre, 45, kPlot, "%"}};
    case Kind::Ratio: return {{kCellLeft, 231, kPlot, RatioLabel(table, row)}, {kCellRight, 73, kPlot, ""}};
    case Kind::Spare: break;
  }
  // A spare row has this one segment, so nothing may be written to segment 1. CurrentCells answers
  // 0 and DashedRow false for such rows.
  return {{kCellLeft, 231, kPlot, ""}};
}

int ShownTable(int dataSelect, int displaySelect) {
  if (displaySelect == kDisplayCurrent) {
    if (dataSelect == kDataExternal) return kExternal;
    if (dataSelect == kDataInternal) return kInternal;
    if (dataSelect == kDataTransform) return kTransform;
  } else if (displaySelect == kDisplayLive) {
    if (dataSelect == kDataExternal) return kLiveExternal;
    if (dataSelect == kDataInternal) return kLiveInternal;
  }
  // The live display with transform data ends here, as do unknown values of either selection.
  return kLiveTransform;
}

int ShownFileTable(int dataSelect) {
  if (dataSelect == kDataExternal) return kExternal;
  if (dataSelect == kDataInternal) return kInternal;
  return kTransform;
}

const char* TableTitle(int table) {
  // The table number is the index, so the titles must follow the order of the Table enum.
  static const char* const kTitles[kTableCount] = {"Internal Focus Results",  "External Focus Results",
                                                   "Transform Focus Results", "Live Internal Results",
                                                   "Live External Results",   "Live Transform Results"};
  return table >= 0 && table < kTableCount ? kTitles[table] : "";
}

// The field width pads short numbers: 7.5 gives " 7.50", while 100 gives "100.00".
std::string FocalLengthLine(double mm) { return FormatC("Focal length = %5.2f mm", mm); }
std::string WavelengthLine(double nm) { return FormatC("Wavelength = %5.1f nm", nm); }

std::string M2Label(int table, int row, int m2Display) {
  const char* name = m2Display ? "M\xB2" : "K";
  if (table == kTransform || table == kLiveTransform) {
    // This label stays M² in both displays; row 4 of the same table follows m2Display.
    if (row == 8 && table == kLiveTransform) return "I     M\xB2";
    return FormatC(row == 8 ? "I     %s" : "E     %s", name);
  }
  return name;
}

double M2OrK(double m2, int m2Display) {
  if (m2Display) return m2;
  // The test avoids a division by zero. With K shown, an M² of 1.25 becomes 0.8 and prints as
  // "0.80".
  return m2 == 0.0 ? 0.0 : 1.0 / m2;
}

// Row 11 counts although it has a unit cell, as its value also stands alone in segment 1.
// FillDashes relies on this: three dashes would overwrite the unit of row 11 and run past the last
// segment of rows 12 and 13.
bool RatioRow(int table, int row) { return (table == kInternal || table == kExternal) && row >= 11; }

bool DashedRow(int table, int row) {
  // For the current-focus tables these are the rows where CurrentCells answers more than 0. Keep
  // the two in step, or a fill without results leaves old values standing. The live transform
  // table needs row 4 alone, because its rows 5 to 11 are built with dashes.
  switch (table) {
    case kInternal:
    case kExternal: return (row >= 4 && row <= 9) || row >= 11;
    case kTransform: return row >= 4 && row <= 11;
    case kLiveInternal:
    case kLiveExternal: return row >= 4 && row <= 7;
    default: return row == kRowM2;
  }
}

// Strings in cells beyond the answered count are left untouched, so a caller must read no further
// than that.
int CurrentCells(int table, int row, const VQFocusResults& r, int m2Display, std::string cells[3]) {
  const auto three = [&](const char* format, const double v[3], double sign = 1.0) {
    for (int axis = 0; axis < 3; ++axis) cells[axis] = FormatC(format, sign * v[axis]);
    return 3;
  };
  const auto one = [&](const char* format, double v) {
    cells[0] = FormatC(format, v);
    return 1;
  };
  // Handled before the switch because row 8 of the transform table repeats the M² values of row 4.
  if (row == kRowM2 || (table == kTransform && row == 8)) {
    const double k[3] = {M2OrK(r.m2[0], m2Display), M2OrK(r.m2[1], m2Display), M2OrK(r.m2[2], m2Display)};
    return three("%3.2f", k);
  }
  switch (table) {
    case kExternal:
      switch (row) {
        case 5: return three("%3.3f", r.ext2Wo);
        case 6: return three("%3.3f", r.ext2We);
        // A stored 1.25 prints as "-1.250"; the internal Zo keeps its stored sign.
        case 7: return three("%3.3f", r.extZo, -1.0);  // the data set keeps Zo with the opposite sign
        case 8: return three("%3.3f", r.extZr);
        case 9: return three("%3.2f", r.extDivergence);
        case 11: return one("%3.1f", r.extAstigmatism);
        case 12: return one("%3.3f", r.extWaistAsymmetry);
        case 13: return one("%3.3f", r.extDivAsymmetry);
        default: return 0;
      }
    case kInternal:
      switch (row) {
        case 5: return three("%3.3f", r.int2Wo);
        case 6: return three("%3.3f", r.int2Wd);
        case 7: return three("%3.3f", r.intZo);
        case 8: return three("%3.3f", r.intZr);
        case 9: return three("%3.2f", r.intDivergence);
        case 11: return one("%3.1f", r.intAstigmatism);
        case 12: return one("%3.3f", r.intWaistAsymmetry);
        case 13: return one("%3.3f", r.intDivAsymmetry);
        default: return 0;
      }
    case kTransform:
      switch (row) {
        case 5: return three("%3.3f", r.ext2Wo);
        case 6: return three("%3.3f", r.zoStar);
        case 7: return three("%3.2f", r.gamma);
        case 9: return three("%3.3f", r.int2Wo);
        case 10:
          // Positions print as whole counts with %d, so they cannot go through three, which
          // formats doubles.
          for (int axis = 0; axis < 3; ++axis) cells[axis] = FormatC("%d", r.waistPosition[axis]);
          return 3;
        case 11: return three("%3.1f", r.h1);
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace vqprop
