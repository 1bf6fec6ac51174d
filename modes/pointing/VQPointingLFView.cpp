/*
 * Shows minimum, maximum, mean and standard deviation of a pointing run for X and Y as a
 * large-font table, and prints them as a one-page report. A statistics message carries the plot
 * view itself; CopyStatistics takes its numbers into m_stats, FillStatistics writes them into the
 * table rows, and printing reads the rows again. The other messages keep copies of the run
 * settings, which the report prints. The derived view does the same for an opened file, with its
 * own messages and data set. The table must be built before it is filled, and filling does nothing
 * while the list window or a row is missing.
 */
#include "modes/pointing/VQPointingLFView.h"

#include "core/VQSystem.h"
#include "modes/pointing/VQFPointingView.h"
#include "modes/pointing/VQPointingCalc.h"
#include "modes/pointing/VQPointingHooks.h"
#include "modes/pointing/VQPointingView.h"
#include "platform/win/crt.h"
#include "resources/ids_draw.h"
#include "resources/ids_pointing.h"
#include "shell/VQDrawResources.h"
#include "shell/VQMessages.h"
#include "shell/VQModes.h"
#include "shell/VQReportHeader.h"

namespace {

constexpr int kRows = 6;
constexpr int kStatRows = 4;  // rows 2 to 5
constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER;
const char kReportTitle[] = "VANTRIQ(tm) Rezuredadir Odidurez Pointing Statistics";

// Black (0) stands in when there are no draw resources.
COLORREF Colour(int id) {
  VQDrawResources* res = GetDrawResources();
  return res ? res->GetColor(id) : 0;
}

struct Layout {
  int titleFont, titleFormat, titleWidth;
  int labelFormat, valueFormat;
  int widths[kRows][4];
  const char* labels[kStatRows];
};

// Row 1 is the column titles, rows 2 to 5 the statistics; a statistics row's widths are
// the label's, X's, Y's and the unit's.
const Layout kLive = {
    VQRES_FONT_12,
    DT_CENTER,
    232,
    DT_LEFT,
    DT_LEFT,
    {{232}, {85, 54, 54, 33}, {85, 54, 54, 33}, {85, 54, 54, 33}, {85, 54, 54, 33}, {85, 54, 54, 33}},
    {"Min", "Max", "Mean", "Std Dev"}};
// The last row gives the longer "Std Deviation" 105 instead of 85 and takes part of it back from
// the other cells: 105 + 93 + 93 + 65 = 356, against 351 in the rows above.
const Layout kFile = {
    VQRES_FONT_48,
    DT_LEFT,
    376,
    DT_LEFT,
    DT_RIGHT,
    {{376}, {85, 98, 98, 70}, {85, 98, 98, 70}, {85, 98, 98, 70}, {85, 98, 98, 70}, {105, 93, 93, 65}},
    {"Minimum", "Maximum", "Mean", "Std Deviation"}};

// Cell statistics by row 2..5: the table's statistic and the indexes of its X and Y values.
const int kStatistic[kStatRows] = {VQPointingCalc::kMin, VQPointingCalc::kMax, VQPointingCalc::kMean,
                                   VQPointingCalc::kSDev};

}  // namespace

IMPLEMENT_DYNCREATE(VQPointingLFView, VQLargeFontView)

BEGIN_MESSAGE_MAP(VQPointingLFView, VQLargeFontView)
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_MESSAGE(VQM_PARAMCHANGED, OnParamChanged)
ON_MESSAGE(VQM_RUNSTATE, OnRunStateNotify)
ON_MESSAGE(VQM_PRINTRESULTS, OnPrintResults)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

VQPointingLFView::VQPointingLFView() : VQPointingLFView(false) {}
// The flag selects the table's layout in BuildTable; what sets the file view apart otherwise is in
// the derived class.
VQPointingLFView::VQPointingLFView(bool file) : m_file(file) {}
VQPointingLFView::~VQPointingLFView() = default;

// Puts kRows empty strings into the list and builds the same number of rows in m_table (title,
// column titles, four statistics) before the two are attached. A row added to one side needs its
// counterpart on the other. Value cells stay empty until FillStatistics runs.
void VQPointingLFView::BuildTable() {
  const Layout& l = m_file ? kFile : kLive;
  BeginTable();
  for (int i = 0; i < kRows; ++i) AddRowString("");
  m_table.AddRow(l.titleFont)
      ->AddSegment(l.titleFormat, Colour(VQRES_COLOR_PLOT), l.titleWidth, "Statistics");
  VQLargeFontItem* titles = m_table.AddRow(VQRES_FONT_12);
  titles->AddSegment(m_file ? DT_CENTER : DT_LEFT, Colour(VQRES_COLOR_PLOT), l.widths[1][0], "");
  titles->AddSegment(l.valueFormat, Colour(VQRES_COLOR_X), l.widths[1][1], "X  ");
  titles->AddSegment(l.valueFormat, Colour(VQRES_COLOR_Y), l.widths[1][2], "Y  ");
  titles->AddSegment(DT_CENTER, Colour(VQRES_COLOR_PLOT), l.widths[1][3], "Dim");
  for (int r = 0; r < kStatRows; ++r) {
    const int* w = l.widths[r + 2];
    VQLargeFontItem* row = m_table.AddRow(VQRES_FONT_12);
    row->AddSegment(l.labelFormat, Colour(VQRES_COLOR_PLOT), w[0], l.labels[r]);
    row->AddSegment(l.valueFormat, Colour(VQRES_COLOR_X), w[1], "");
    row->AddSegment(l.valueFormat, Colour(VQRES_COLOR_Y), w[2], "");
    row->AddSegment(DT_CENTER, Colour(VQRES_COLOR_PLOT), w[3], "mm");
  }
  AttachTable(m_table);
}

// The settings come with the first refresh at the end of the start-up.
void VQPointingLFView::OnInitialUpdate() {
  VQLargeFontView::OnInitialUpdate();
  BuildTable();
  FillStatistics();
}

// Asks the live data set at each call, so the unit is right even when m_mode has not caught up;
// m_mode counts when there is no live data set.
int VQPointingLFView::UnitMode() const {
  int mode = m_mode;
  if (VQSystem* live = vqpointing::LiveSystem()) live->GetPointingMode(mode);
  return mode;
}

VQSystem* VQPointingLFView::ReportSystem() const { return vqpointing::LiveSystem(); }

// Rewrites the texts, units and colours of the existing rows without adding any, so it can be
// called as often as needed. The colours are fetched anew each time, so a changed colour shows at
// the next fill.
void VQPointingLFView::FillStatistics() {
  if (!m_list.m_hWnd || m_table.GetCount() < kRows) return;
  BeginTableUpdate();
  const char* unit = UnitMode() == 1 ? "mr" : "mm";
  const COLORREF plot = Colour(VQRES_COLOR_PLOT), x = Colour(VQRES_COLOR_X), y = Colour(VQRES_COLOR_Y);
  m_table.GetRow(0)->SetSegmentColor(0, plot);
  VQLargeFontItem* titles = m_table.GetRow(1);
  titles->SetSegmentColor(1, x);
  titles->SetSegmentColor(2, y);
  titles->SetSegmentColor(3, plot);
  for (int r = 0; r < kStatRows; ++r) {
    VQLargeFontItem* row = m_table.GetRow(r + 2);
    const int s = kStatistic[r];
    // m_stats holds X and Y pairs in row order: r = 2, the mean, takes elements 4 and 5.
    row->SetSegmentText(1, VQPointingCalc::StatText(m_stats[2 * r], s, m_statsPresent != 0));
    row->SetSegmentText(2, VQPointingCalc::StatText(m_stats[2 * r + 1], s, m_statsPresent != 0));
    row->SetSegmentText(3, unit);
    row->SetSegmentColor(0, plot);
    row->SetSegmentColor(1, x);
    row->SetSegmentColor(2, y);
    row->SetSegmentColor(3, plot);
  }
  ShowTable(m_table);  // the item data again, redraw on, repainted at once
}

// Copies the numbers instead of keeping the plot view, so the table can be refilled later without
// depending on that view.
void VQPointingLFView::CopyStatistics(const VQPointingPlotView& plot) {
  const VQPointingCalc& c = plot.Calc();
  // A live plot view that never started a run has nothing to show.
  const bool started = !plot.IsKindOf(RUNTIME_CLASS(VQPointingView)) ||
                       static_cast<const VQPointingView&>(plot).IsRunStarted();
  // The order must match kStatistic and the row labels, X before Y in each pair, because
  // FillStatistics finds the values by position.
  const double values[8] = {c.m_minX,  c.m_minY,  c.m_maxX,  c.m_maxY,
                            c.m_meanX, c.m_meanY, c.m_sdevX, c.m_sdevY};
  for (int i = 0; i < 8; ++i) m_stats[i] = started ? values[i] : 0.0;
  m_statsPresent = started && c.m_statsPresent ? 1 : 0;
}

void VQPointingLFView::ApplySetting(WPARAM row, LPARAM value) {
  switch (row) {
    case VQROW_PT_MODE: m_mode = static_cast<int>(value); break;
    case VQROW_PT_OPTION: m_option = static_cast<int>(value); break;
    case VQROW_PT_FILTER: m_filter = static_cast<int>(value); break;
    case VQROW_PT_DISTANCE:
      // Mode, option and filter travel in the message value itself, but the distance comes as the
      // address of a float. It is read at once, so the address need only hold while the message is
      // handled; null keeps the previous distance.
      if (value) m_transDistance = *reinterpret_cast<const float*>(value);
      break;
    default: break;
  }
}

LRESULT VQPointingLFView::OnParamChanged(WPARAM row, LPARAM value) {
  if (row == VQROW_PT_STATISTICS && m_list.m_hWnd) {
    // The cast gives null for any object that is not a live plot view, and the table then keeps
    // its numbers. The sender must pass a CObject pointer, since the value is reinterpreted before
    // its class can be checked.
    if (auto* plot = DYNAMIC_DOWNCAST(VQPointingView, reinterpret_cast<CObject*>(value))) {
      CopyStatistics(*plot);
      FillStatistics();
    }
  }
  ApplySetting(row, value);
  return 0;
}

LRESULT VQPointingLFView::OnRunStateNotify(WPARAM run, LPARAM mode) {
  if (mode != VQMODE_POINTING) return 0;
  // Duration and azimuth are taken as a run starts. OnUpdate reads the duration again but not the
  // azimuth, so the report keeps the one from the run's start.
  if (run == 1) {
    if (VQSystem* live = vqpointing::LiveSystem()) {
      live->GetPointingHours(m_hours);
      live->GetPointingMinutes(m_minutes);
      live->GetLiveAzimuth(&m_azimuth);
    }
  }
  return 1;
}

void VQPointingLFView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint != VQHINT_REFRESH || !m_list.m_hWnd) return;
  RestyleTable(m_table);
  FillStatistics();
  // These copies serve the printed report. The fill above does not wait for them, because UnitMode
  // asks the live data set itself.
  if (VQSystem* live = vqpointing::LiveSystem()) {
    live->GetPointingHours(m_hours);
    live->GetPointingMinutes(m_minutes);
    live->GetPointingMode(m_mode);
    live->GetPointingOption(m_option);
    live->GetPointingFilter(m_filter);
    live->GetTransDistance(m_transDistance);
  }
}

// Answers an empty text when the table has no such row.
std::string VQPointingLFView::CellText(int row, int segment) const {
  std::string text;
  if (const VQLargeFontItem* item = m_table.GetRow(row)) item->GetSegmentText(segment, text);
  return text;
}

// Draws the report on a device context that the sender supplies, outside this view's own print
// job. OnPrint ignores the print info, and the answer is 1 even when nothing could be drawn.
LRESULT VQPointingLFView::OnPrintResults(WPARAM dc, LPARAM info) {
  OnPrint(reinterpret_cast<CDC*>(dc), reinterpret_cast<CPrintInfo*>(info));
  return 1;
}

BOOL VQPointingLFView::OnPreparePrinting(CPrintInfo* pInfo) {
  // The page limit has to be set before DoPreparePrinting, which shows the print dialog with that
  // range.
  pInfo->SetMaxPage(1);
  return DoPreparePrinting(pInfo);
}

// Draws the whole report from the copied settings and the table's current cells. The device
// context may belong to another sender, so each changed attribute and selected object is
// remembered and put back at the end.
void VQPointingLFView::OnPrint(CDC* pDC, CPrintInfo*) {
  VQDrawResources* res = GetDrawResources();
  if (!pDC || !res) return;
  // In this mode a unit is 0.01 inch and y grows upwards, so lines further down have more negative
  // coordinates; left 20 and right 620 span six inches.
  const int oldMode = pDC->SetMapMode(MM_LOENGLISH);
  const int oldBkMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF oldText = pDC->SetTextColor(0);
  CPen* oldPen = pDC->SelectObject(res->GetPen(VQRES_PEN_PLOT2));
  const COLORREF oldBk = pDC->SetBkColor(res->GetColor(VQRES_COLOR_BKGND));
  CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
  CFont* oldFont = pDC->SelectObject(res->GetFont(VQRES_FONT_10B));
  // Read after the map mode and the font are set, because the metrics come in logical units of the
  // selected font; h is the line step for the whole page.
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  const int h = tm.tmHeight + tm.tmExternalLeading;

  // The text rectangle walks down the page: y grows upwards.
  CRect r(20, -10, 620, -10 - h);
  // With h = 17, a line from -10 to -27 is followed by one from -27 to -44.
  auto next = [&] { r.top -= h, r.bottom -= h; };
  auto text = [&](const std::string& s, int left, int right, UINT align = DT_LEFT) {
    CRect t(left, r.top, right, r.bottom);
    pDC->DrawText(s, &t, kLine | align);
  };
  pDC->SelectObject(res->GetFont(VQRES_FONT_10_BOLD));
  text(kReportTitle, 20, 620, DT_CENTER);
  // Moves just the bottom edge, which leaves one empty line between the title and the report
  // header.
  r.bottom -= h;

  pDC->SelectObject(res->GetFont(VQRES_FONT_10B));
  int y = r.bottom;
  VQSystem* current = ReportSystem();
  if (current) DrawReportHeader(pDC, 10, y, m_azimuth, *current, vqpointing::LiveSystem());
  else DrawReportHeader(pDC, 10, y, m_azimuth);

  r.top = y - h;
  r.bottom = r.top - h;
  pDC->SelectObject(res->GetFont(VQRES_FONT_10_BOLD));
  text("DATA", 20, 600, DT_CENTER);
  next();
  // The rule runs through the middle of an otherwise empty text line, hence half a line below its
  // top.
  pDC->MoveTo(10, r.top - h / 2);
  pDC->LineTo(610, r.top - h / 2);
  next();
  text(vqwin::FormatC("%s %s Stability Statistics", m_option == 1 ? "Absolute" : "Relative",
                      m_mode == 1 ? "Angular" : "Translational"),
       10, 610);
  next();

  pDC->SelectObject(res->GetFont(VQRES_FONT_10B));
  text("Filter", 20, 220);
  text(m_filter == 0 ? std::string("None") : vqwin::FormatC("%d %%", VQPointingCalc::FilterPercent(m_filter)),
       220, 420);
  next();
  // The distance is left out for an angular report.
  if (m_mode != 1) {
    text("Translational Distance", 80, 280);
    text(vqwin::FormatC("%3.2f m", m_transDistance), 280, 480);
    next();
  }
  std::string duration;
  // A part that is zero is dropped: 2 hours and 0 minutes print as "2 hr(s) ", and a duration of
  // zero prints as nothing.
  if (m_hours != 0) duration = vqwin::FormatC("%d hr(s) ", m_hours);
  if (m_minutes != 0) duration += vqwin::FormatC("%d min(s)", m_minutes);
  text("Duration", 20, 220);
  text(duration, 220, 420);
  next();

  // The table as its rows hold it now, without the title row.
  for (int i = 1; i < m_table.GetCount(); ++i) {
    pDC->SelectObject(res->GetFont(i == 1 ? VQRES_FONT_10_BOLD : VQRES_FONT_10B));
    const VQLargeFontItem* row = m_table.GetRow(i);
    int left = 20;
    for (int s = 0; s < row->GetSegmentCount(); ++s) {
      int width = 0, format = 0;
      std::string cell;
      row->GetSegmentWidth(s, width);
      row->GetSegmentFormat(s, format);
      row->GetSegmentText(s, cell);
      // Scales table widths to page units so that a label of 85 becomes 200 and the values line up
      // with the settings column at 220. It multiplies first because the division is integral: 54
      // gives 127 and 33 gives 77, so the live table's cells start at 20, 220, 347 and 474.
      const int right = left + width * 200 / 85;
      text(cell, left, right, static_cast<UINT>(format));
      left = right;
    }
    next();
  }

  pDC->SelectObject(oldFont);
  // The stock brush call answers a general GDI object, so the old brush goes back through its
  // handle; it is null when there was none to restore.
  if (oldBrush) pDC->SelectObject(oldBrush->GetSafeHandle());
  pDC->SelectObject(oldPen);
  pDC->SetBkColor(oldBk);
  pDC->SetTextColor(oldText);
  pDC->SetBkMode(oldBkMode);
  pDC->SetMapMode(oldMode);
}

void VQPointingLFView::OnContextMenu(CWnd*, CPoint point) { vqpointing::TrackContextMenu(*this, point); }

void VQPointingLFView::OnDestroy() {
  VQLargeFontView::OnDestroy();
  // The list is emptied before the table's rows are deleted, so no list entry outlives the row
  // attached to it.
  ClearList();
  m_table.DeleteAll();
}

// ---- the file's table ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VQFPointingLFView, VQPointingLFView)

// The live mode's messages are not this view's.
BEGIN_MESSAGE_MAP(VQFPointingLFView, VQPointingLFView)
ON_MESSAGE(VQM_PARAMCHANGED, OnLiveMessage)
ON_MESSAGE(VQM_RUNSTATE, OnLiveMessage)
ON_MESSAGE(VQM_FILEPARAMCHANGED, OnFileParamChanged)
END_MESSAGE_MAP()

VQFPointingLFView::VQFPointingLFView() : VQPointingLFView(true) {}

// Heads the report of a file with the data set of the mode shown now instead of the live one.
VQSystem* VQFPointingLFView::ReportSystem() const { return vqpointing::CurrentSystem(); }

void VQFPointingLFView::OnInitialUpdate() {
  // Calls the large-font base directly: the live table's version would build the table itself, and
  // this one would then add the rows a second time. The settings are read before the fill, and
  // without a current data set the members keep their initial values.
  VQLargeFontView::OnInitialUpdate();
  BuildTable();
  if (VQSystem* file = vqpointing::CurrentSystem()) {
    file->GetPointingFilter(m_filter);
    file->GetPointingMode(m_mode);
    file->GetPointingOption(m_option);
    file->GetTransDistance(m_transDistance);
    file->GetPointingHours(m_hours);
    file->GetPointingMinutes(m_minutes);
    file->GetLiveAzimuth(&m_azimuth);
  }
  FillStatistics();
}

// Leaves the settings alone, because the inherited version would replace the file's values with
// those of the live data set.
void VQFPointingLFView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint != VQHINT_REFRESH || !m_list.m_hWnd) return;
  RestyleTable(m_table);
  FillStatistics();
}

// The statistics are taken also before the list exists; the fill waits for it.
LRESULT VQFPointingLFView::OnFileParamChanged(WPARAM row, LPARAM value) {
  if (row == VQROW_PT_STATISTICS) {
    if (auto* plot = DYNAMIC_DOWNCAST(VQFPointingView, reinterpret_cast<CObject*>(value))) {
      CopyStatistics(*plot);
      FillStatistics();
    }
  }
  ApplySetting(row, value);
  // Of these settings the table shows just the unit that goes with the mode; option, filter and
  // distance appear on the printed page, so they need no refill.
  if (row == VQROW_PT_MODE) FillStatistics();
  return 0;
}
