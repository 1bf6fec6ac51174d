/*
 * Builds the rows of each table once, then rewrites their cells and swaps the selected table onto
 * the view's one list. A selection or a refresh ends in the derived view's FillResults, which
 * writes the cells and calls Show. The row items belong to m_tables, and m_rows holds pointers to
 * them; it is empty before the rows are built and after OnDestroy. The live view looks its data
 * set up at each use, the file view keeps the pointer taken in FirstFill.
 */
#include "modes/propagation/VQExtPropLFView.h"

#include "core/VQSystem.h"
#include "core/VQViewHooks.h"
#include "modes/propagation/VQPropContextMenu.h"
#include "modes/propagation/VQPropReport.h"
#include "modes/propagation/VQPropResults.h"
#include "resources/ids_prop.h"
#include "shell/VQApp.h"
#include "shell/VQDrawResources.h"
#include "shell/VQMessages.h"
#include "shell/VQViewManager.h"

using namespace vqprop;

namespace {
// The alignment view's notice after every copy of the live readings.
constexpr WPARAM kReadingsTick = 15012;
}  // namespace

IMPLEMENT_DYNAMIC(VQPropResultView, VQLargeFontView)
IMPLEMENT_DYNCREATE(VQExtPropLFView, VQPropResultView)
IMPLEMENT_DYNCREATE(VQFExtPropLFView, VQPropResultView)

BEGIN_MESSAGE_MAP(VQPropResultView, VQLargeFontView)
ON_WM_DESTROY()
ON_WM_CONTEXTMENU()
ON_MESSAGE(VQM_PRINTRESULTS, OnPrintResults)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(VQExtPropLFView, VQPropResultView)
ON_MESSAGE(VQM_PARAMCHANGED, OnParamChanged)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(VQFExtPropLFView, VQPropResultView)
ON_MESSAGE(VQM_FILEPARAMCHANGED, OnFileParamChanged)
END_MESSAGE_MAP()

// ---- both views ---------------------------------------------------------------------------

VQPropResultView::VQPropResultView(int tableCount, bool liveView)
    : m_tableCount(tableCount), m_liveView(liveView) {}

VQSystem* VQPropResultView::SystemOf(int which) {
  VQApp* app = GetVQApp();
  VQViewManager* manager = app ? app->GetViewManager() : nullptr;
  return manager ? manager->GetSystem(which) : nullptr;
}

void VQPropResultView::OnInitialUpdate() {
  VQLargeFontView::OnInitialUpdate();
  const VQDrawResources* res = GetDrawResources();
  // Without drawing resources no row is built and FirstFill is skipped; m_rows stays empty, which
  // OnPrint and the refresh handlers test.
  if (!res) return;
  BeginTable();
  for (int row = 0; row < kTableRows; ++row) AddRowString("");
  for (int table = 0; table < m_tableCount; ++table) {
    for (int row = 0; row < kTableRows; ++row) {
      VQLargeFontItem* item = m_tables[table].AddRow(RowFontId(row));
      BuildRow(*item, table, row, m_liveView, *res);
      // Pushed in row order, so m_rows[table][row] is the item BuildRow has just laid out; OnPrint
      // finds its rows by that index.
      m_rows[table].push_back(item);
    }
  }
  AttachTable(m_tables[0]);  // every table has the rows' heights of the first
  FirstFill();
}

void VQPropResultView::Show(int table) {
  m_shown = table;
  ShowTable(m_tables[table]);
}

void VQPropResultView::Restyle() {
  // Hidden tables take the new resources too, otherwise Show would later attach one with the old
  // fonts. The attached table goes through RestyleTable, which also reaches the list.
  for (int table = 0; table < m_tableCount; ++table)
    if (table != m_shown) m_tables[table].ApplyResources();
  RestyleTable(m_tables[m_shown]);
}

BOOL VQPropResultView::OnPreparePrinting(CPrintInfo* pInfo) {
  pInfo->SetMaxPage(1);
  return DoPreparePrinting(pInfo);
}

void VQPropResultView::OnPrint(CDC* pDC, CPrintInfo*) {
  if (m_rows[kExternal].empty()) return;
  // Reads one row's cells back from its table, so the report repeats the text, formats and widths
  // held there; the table shown on screen plays no part.
  const auto rows = [this](int table, int row) {
    std::vector<VQReportSegment> out;
    const VQLargeFontItem* item = m_rows[table][static_cast<size_t>(row)];
    for (int i = 0; i < item->GetSegmentCount(); ++i) {
      VQReportSegment s;
      int format = 0;
      item->GetSegmentText(i, s.text);
      item->GetSegmentFormat(i, format);
      item->GetSegmentWidth(i, s.width);
      s.format = static_cast<UINT>(format);
      out.push_back(std::move(s));
    }
    return out;
  };
  PrintPropReport(pDC, rows, ReportAzimuth());
}

LRESULT VQPropResultView::OnPrintResults(WPARAM dc, LPARAM info) {
  OnPrint(reinterpret_cast<CDC*>(dc), reinterpret_cast<CPrintInfo*>(info));
  return 1;
}

void VQPropResultView::OnDestroy() {
  VQLargeFontView::OnDestroy();
  // The list is emptied before the table attached to it, and the pointers in m_rows go before
  // DeleteAll ends the items they point to. The loop covers kTableCount, so for a file view it
  // also passes over tables that were never filled.
  ClearList();
  for (int table = 0; table < kTableCount; ++table) {
    m_rows[table].clear();
    m_tables[table].DeleteAll();
  }
}

void VQPropResultView::OnContextMenu(CWnd*, CPoint point) { VQPropTrackContextMenu(*this, point); }

// ---- the live view --------------------------------------------------------------------------

VQSystem* VQExtPropLFView::Live() {
  if (VQSystem* live = SystemOf(0)) return live;
  return vqcore::LiveSystem();
}

void VQExtPropLFView::FirstFill() {
  // The cells stay as built until the first refresh fills them.
  EndTableUpdate();
  Show(ShownTable(m_dataSelect, m_displaySelect));
}

void VQExtPropLFView::FillResults() {
  VQSystem* live = Live();
  const VQDrawResources* res = GetDrawResources();
  // A readings tick can come while there are no rows. Testing one table is enough because they are
  // built and cleared together.
  if (!live || !res || m_rows[0].empty()) return;
  BeginTableUpdate();
  FillLiveView(m_rows, *live, m_displaySelect, m_reportAzimuth, *res);
  Show(ShownTable(m_dataSelect, m_displaySelect));
}

void VQExtPropLFView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint != VQHINT_REFRESH || m_rows[0].empty()) return;
  if (VQSystem* live = Live()) {
    live->GetPropDataSelect(m_dataSelect);
    live->GetPropDisplaySelect(m_displaySelect);
  }
  Restyle();
  FillResults();
}

// The view's copy of a selection changes even without a live data set, but FillResults then
// returns before Show and the old table stays. The readings tick arrives by the same message as
// the panel rows, and its value is ignored.
LRESULT VQExtPropLFView::OnParamChanged(WPARAM row, LPARAM value) {
  VQSystem* live = Live();
  const int v = static_cast<int>(value);
  if (row == VQROW_PROP_DATA_SELECT) {
    m_dataSelect = v;
    if (live) live->SetPropDataSelect(v);
    FillResults();
  } else if (row == VQROW_PROP_DISPLAY_SELECT) {
    m_displaySelect = v;
    if (live) live->SetPropDisplaySelect(v);
    FillResults();
  } else if (row == kReadingsTick) {
    FillResults();
  }
  return 0;
}

// ---- the file view --------------------------------------------------------------------------

void VQFExtPropLFView::FirstFill() {
  EndTableUpdate();
  // The open command makes the view while its file's mode is current: that data set is
  // the file's for as long as the view lives.
  m_file = SystemOf(-2);
  const VQDrawResources* res = GetDrawResources();
  if (m_file && res) {
    // The stored selection has to be read before FillResults, which picks the table by it.
    m_file->GetPropDataSelect(m_dataSelect);
    FillFileViewOnce(m_rows, *m_file, *res);
  }
  FillResults();
}

void VQFExtPropLFView::FillResults() {
  const VQDrawResources* res = GetDrawResources();
  BeginTableUpdate();
  if (m_file && res) FillFileView(m_rows, *m_file, *res);
  // Runs even without a data set or resources, so a new selection still changes the table; the
  // live view returns early instead.
  Show(ShownFileTable(m_dataSelect));
}

void VQFExtPropLFView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint != VQHINT_REFRESH || m_rows[0].empty()) return;
  Restyle();
  FillResults();
}

LRESULT VQFExtPropLFView::OnFileParamChanged(WPARAM row, LPARAM value) {
  if (row == VQROW_PROP_DATA_SELECT) {
    m_dataSelect = static_cast<int>(value);
    FillResults();
  }
  return 0;
}

// Read from the data set at print time; 0 when there is none.
float VQFExtPropLFView::ReportAzimuth() {
  float azimuth = 0.0f;
  if (m_file) m_file->GetLiveAzimuth(&azimuth);
  return azimuth;
}
