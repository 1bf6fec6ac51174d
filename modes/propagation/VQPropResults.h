// Building and filling the focus-result tables of the propagation mode's result views.
// Row is the result views' row class (a large-font row: segments with text, format, width
// and colour, set by index, and the row's font and colours). The live view keeps the six
// tables and fills them from the live data set at every readings tick; the file view
// keeps the three current-focus tables and fills them once from its file.
//
// A fill writes only what its steps name: texts, formats and widths of the other cells
// stay as they were.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/VQSystem.h"
#include "modes/propagation/VQPropTables.h"
#include "platform/win/crt.h"
#include "shell/VQDrawResources.h"

namespace vqprop {

// The segments of row `index` of `table` as built (the row has its font and colours).
template <class Row>
void BuildRow(Row& row, int table, int index, bool liveView, const VQDrawResources& res) {
  for (const SegmentSpec& s : RowSegments(table, index, liveView))
    row.AddSegment(s.format, res.GetColor(s.colorId), s.width, s.text);
}

template <class Row>
void RecolorRow(Row& row, int table, int index, bool liveView, const VQDrawResources& res) {
  const std::vector<SegmentSpec> specs = RowSegments(table, index, liveView);
  for (size_t i = 0; i < specs.size(); ++i)
    row.SetSegmentColor(static_cast<int>(i), res.GetColor(specs[i].colorId));
}

// Rows 0 to 2: the title, the focal length and the wavelength, in the plot colour.
template <class Row>
void FillHead(std::vector<Row*>& rows, int table, double focalLength, double wavelength, COLORREF plot) {
  const std::string texts[3] = {TableTitle(table), FocalLengthLine(focalLength), WavelengthLine(wavelength)};
  for (int i = 0; i < 3; ++i) {
    rows[i]->SetSegmentText(0, texts[i]);
    rows[i]->SetSegmentColor(0, plot);
  }
}

// The M² (or K) labels of a table: row 4, and row 8 of the transform tables.
template <class Row>
void FillM2Labels(std::vector<Row*>& rows, int table, int m2Display) {
  rows[kRowM2]->SetSegmentText(kSegLabel, M2Label(table, kRowM2, m2Display));
  if (table == kTransform || table == kLiveTransform)
    rows[8]->SetSegmentText(kSegLabel, M2Label(table, 8, m2Display));
}

// The value cells of a current-focus table from the focus run.
template <class Row>
void FillCurrent(std::vector<Row*>& rows, int table, const VQFocusResults& results, int m2Display,
                 bool liveView) {
  for (int row = kRowM2; row < kTableRows; ++row) {
    std::string cells[3];
    const int n = CurrentCells(table, row, results, m2Display, cells);
    for (int i = 0; i < n; ++i) rows[row]->SetSegmentText(kSegX + i, cells[i]);
    // The live view centres the written external divergences.
    if (liveView && table == kExternal && row == 9)
      for (int i = 0; i < 3; ++i) rows[row]->SetSegmentFormat(kSegX + i, kCellCentre);
  }
}

// Dashes in every value cell a table shows when there are no values.
template <class Row>
void FillDashes(std::vector<Row*>& rows, int table) {
  for (int row = kRowM2; row < kTableRows; ++row) {
    if (!DashedRow(table, row)) continue;
    const int cells = RatioRow(table, row) ? 1 : 3;
    for (int i = 0; i < cells; ++i) rows[row]->SetSegmentText(kSegX + i, kDash);
  }
}

// The live tables' cells from the live beam values: an axis's cells hold a value only
// while the lens stands at that axis's waist.
template <class Row>
void FillLive(Tables<Row>& t, VQSystem& system, int m2Display) {
  const bool at[3] = {system.IsLensAtWaistX() != 0, system.IsLensAtWaistY() != 0,
                      system.IsLensAtWaistR() != 0};
  float m2 = 0.0f, extWo = 0.0f, extWe = 0.0f, extDiv = 0.0f, intWo = 0.0f, intWd = 0.0f, intDiv = 0.0f;
  system.GetLiveM2(&m2);
  system.GetLiveExternalWidths(&extWo, &extWe);
  system.GetLiveExternalDivergence(&extDiv);
  system.GetLiveInternalWidths(&intWo, &intWd);
  system.GetLiveInternalDivergence(&intDiv);
  const std::string k = vqwin::FormatC("%3.2f", M2OrK(m2, m2Display));
  const auto cells = [&](std::vector<Row*>& rows, int row, const char* format, double value,
                         const char* absent) {
    const std::string text = vqwin::FormatC(format, value);
    for (int a = 0; a < 3; ++a) rows[row]->SetSegmentText(kSegX + a, at[a] ? text : std::string(absent));
  };
  for (int a = 0; a < 3; ++a) {
    for (int table : {kLiveExternal, kLiveInternal})
      t[table][kRowM2]->SetSegmentText(kSegX + a, at[a] ? k : "");
    t[kLiveTransform][kRowM2]->SetSegmentText(kSegX + a, at[a] ? k : kDash);
  }
  cells(t[kLiveExternal], 5, "%3.3f", extWo, "");
  cells(t[kLiveExternal], 6, "%3.3f", extWe, "");
  cells(t[kLiveExternal], 7, "%3.2f", extDiv, "");
  for (int a = 0; a < 3; ++a)
    if (at[a]) t[kLiveExternal][7]->SetSegmentFormat(kSegX + a, kCellCentre);
  cells(t[kLiveInternal], 5, "%3.3f", intWo, "");
  cells(t[kLiveInternal], 6, "%3.3f", intWd, "");
  cells(t[kLiveInternal], 7, "%3.2f", intDiv, "");
}

// With the lens at no waist and the target live, the live internal table shows the beam
// diameters from the live positions: "2Wi".
template <class Row>
void FillLiveDiameters(std::vector<Row*>& rows, VQSystem& system) {
  const bool atAny = system.IsLensAtWaistX() || system.IsLensAtWaistY() || system.IsLensAtWaistR();
  if (atAny || !system.IsAlignLive()) {
    rows[5]->SetSegmentText(kSegLabel, "2Wo");
    return;
  }
  rows[5]->SetSegmentText(kSegLabel, "2Wi");
  float s[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  system.GetLiveScaledPositions(&s[0], &s[1], &s[2], &s[3]);
  rows[5]->SetSegmentText(kSegX, vqwin::FormatC("%3.3f", 2.0 * s[2]));
  rows[5]->SetSegmentText(kSegX + 1, vqwin::FormatC("%3.3f", 2.0 * s[3]));
  rows[6]->SetSegmentText(kSegX, vqwin::FormatC("%3.3f", 2.0 * s[0]));
  rows[6]->SetSegmentText(kSegX + 1, vqwin::FormatC("%3.3f", 2.0 * s[1]));
}

// The live result view's fill: every table, from the live data set. With the live display
// and the beam out of range only the live tables show dashes: the current-focus tables
// keep the run's results (a report printed then shows them). The report azimuth follows
// the results the current-focus tables show.
template <class Row>
void FillLiveView(Tables<Row>& t, VQSystem& system, int displaySelect, float& reportAzimuth,
                  const VQDrawResources& res) {
  const COLORREF plot = res.GetColor(VQRES_COLOR_PLOT);
  int m2Display = 1;
  system.GetM2Display(m2Display);
  const bool current = system.HasResults() != 0;
  const bool live = current && !(displaySelect == kDisplayLive && !system.IsBeamInRange());
  VQFocusResults results;
  system.GetFocusResults(results);
  double focalLength = 0.0, wavelength = 0.0;
  system.GetFocalLength(focalLength);
  system.GetWavelength(wavelength);
  if (current) reportAzimuth = static_cast<float>(results.azimuth);
  for (int table = 0; table < kTableCount; ++table) {
    FillHead(t[table], table, focalLength, wavelength, plot);
    for (int row = kRowHeader; row < kTableRows; ++row) RecolorRow(*t[table][row], table, row, true, res);
    FillM2Labels(t[table], table, m2Display);
  }
  t[kExternal][kRowTitle]->SetSegmentWidth(0, 500);
  t[kExternal][kRowTitle]->SetSegmentFormat(0, kCellWrapped);
  for (int table : {kExternal, kInternal, kTransform}) {
    if (current) FillCurrent(t[table], table, results, m2Display, true);
    else FillDashes(t[table], table);
  }
  if (live) {
    t[kLiveExternal][kRowTitle]->SetSegmentWidth(0, 400);
    t[kLiveExternal][kRowTitle]->SetSegmentFormat(0, kCellLeft);
    FillLive(t, system, m2Display);
  } else {
    for (int table : {kLiveInternal, kLiveExternal, kLiveTransform}) FillDashes(t[table], table);
  }
  FillLiveDiameters(t[kLiveInternal], system);
}

// The file view's one fill of its three tables from its file's data set.
template <class Row>
void FillFileViewOnce(Tables<Row>& t, const VQSystem& file, const VQDrawResources& res) {
  const COLORREF plot = res.GetColor(VQRES_COLOR_PLOT);
  int m2Display = 1;
  file.GetM2Display(m2Display);
  VQFocusResults results;
  file.GetFocusResults(results);
  double focalLength = 0.0, wavelength = 0.0;
  file.GetFocalLength(focalLength);
  file.GetWavelength(wavelength);
  for (int table = 0; table < kCurrentTableCount; ++table) {
    FillHead(t[table], table, focalLength, wavelength, plot);
    FillM2Labels(t[table], table, m2Display);
    if (file.HasResults()) FillCurrent(t[table], table, results, m2Display, false);
    else FillDashes(t[table], table);
  }
}

// The file view's later fills: colours again, and the M² rows from the file's data set.
template <class Row>
void FillFileView(Tables<Row>& t, const VQSystem& file, const VQDrawResources& res) {
  int m2Display = 1;
  file.GetM2Display(m2Display);
  VQFocusResults results;
  file.GetFocusResults(results);
  for (int table = 0; table < kCurrentTableCount; ++table) {
    for (int row = 0; row < kTableRows; ++row) RecolorRow(*t[table][row], table, row, false, res);
    FillM2Labels(t[table], table, m2Display);
    if (!file.HasResults()) continue;
    for (int row : {kRowM2, 8}) {
      if (row == 8 && table != kTransform) continue;
      std::string cells[3];
      const int n = CurrentCells(table, row, results, m2Display, cells);
      for (int i = 0; i < n; ++i) t[table][row]->SetSegmentText(kSegX + i, cells[i]);
    }
  }
}

}  // namespace vqprop
