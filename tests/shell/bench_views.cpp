// One redraw of the shared view parts at 1920 x 1080: a property grid with twenty rows
// (one editor shown) and a large-font list with twelve rows of nine cells, each
// invalidated and painted at once as the views refresh them. Target: under 2 ms each.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/ui/ui.h"
#include "resources/ids_draw.h"
#include "shell/VQChoiceLists.h"
#include "shell/VQDrawResources.h"
#include "shell/VQGridPanel.h"
#include "shell/VQLargeFontView.h"
#include "shell/VQPropertyKinds.h"

namespace {

// The platform is chosen before the application exists, because Qt reads the variable when the
// application is constructed. The last argument 0 keeps a value already set, so a run can pick
// another platform from outside.
void Start() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  vqui::EnsureApplication();
  vqgdi::SetScreenMetrics(vqgdi::ScreenMetrics{1920, 1080, 96, 96});
}

// The owner-drawn grid asks its parent for the row height through WM_MEASUREITEM, so the parent
// needs this handler and must exist before the grid is created.
class Host : public CWnd {
 public:
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT mi) { VQPropertyRows::MeasureRow(mi); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Host, CWnd)
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

void BM_PropertyGridRedraw(benchmark::State& state) {
  Start();
  Host host;
  host.CreateEx(0, nullptr, "Grid", WS_POPUP, 0, 0, 1920, 1080, nullptr, nullptr);
  host.ShowWindow(SW_SHOW);
  VQPropertyGrid grid;
  grid.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED,
              CRect(0, 0, 1920, 1080), &host, 10200);
  VQPropertyRows rows;
  rows.InitGrid(&grid);
  rows.AddHeader("Plot :");
  // Nineteen rows and the header make twenty. The remainder of i by 3 gives 7 on/off rows, 6
  // full-scale rows and 6 button rows.
  for (UINT i = 0; i < 19; ++i) {
    if (i % 3 == 0) rows.AddRow(new VQOnOffItem(15100 + i), "Option");
    else if (i % 3 == 1) rows.AddRow(new VQFullScaleItem(15100 + i), "Vertical Full Scale");
    else rows.AddButtonRow(new VQButtonItem(15100 + i), "Find Pinhole", "Start...", "Find");
  }
  grid.SelectRow(1);
  for (auto _ : state) {
    // Invalidate only marks the area; UpdateWindow paints before it returns, which puts the paint
    // inside the timed iteration.
    grid.Invalidate(TRUE);
    grid.UpdateWindow();
  }
  rows.DeleteAll();
  host.DestroyWindow();
}
BENCHMARK(BM_PropertyGridRedraw)->Unit(benchmark::kMillisecond);

void BM_LargeFontListRedraw(benchmark::State& state) {
  Start();
  CreateDrawResources();
  VQDrawResources* res = GetDrawResources();
  CWnd host;
  host.CreateEx(0, nullptr, "Results", WS_POPUP, 0, 0, 1920, 1080, nullptr, nullptr);
  host.ShowWindow(SW_SHOW);
  VQLargeFontListBox list;
  list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT,
              CRect(0, 0, 1920, 1080), &host, 10400);
  list.SetBkColor(res->GetColor(VQRES_COLOR_BKGND));
  VQLargeFontTable table;
  for (int r = 0; r < 12; ++r) {
    list.AddString("row");
    VQLargeFontItem* row = table.AddRow(r == 0 ? VQRES_FONT_24 : VQRES_FONT_12);
    row->AddSegment(DT_LEFT, res->GetColor(VQRES_COLOR_PLOT), 200, "Internal 2Wo");
    // The cells take 200 + 8 x 180 = 1640 of the 1920 pixels. In row 0, cell 1 shows 0.125000; c %
    // 3 rotates through three neighbouring colours.
    for (int c = 1; c < 9; ++c)
      row->AddSegment(DT_RIGHT, res->GetColor(VQRES_COLOR_X + c % 3), 180,
                      std::to_string(0.125 * c * (r + 1)));
    list.SetItemHeight(r, static_cast<UINT>(VQLargeFontTable::RowHeight(row->GetFont())));
    // The item data is a bare pointer to a row obtained from the table. The table is declared
    // after the list and so is destroyed first, which is why the list is emptied before the
    // function ends.
    list.SetItemData(r, reinterpret_cast<DWORD_PTR>(row));
  }
  for (auto _ : state) {
    list.Invalidate(TRUE);
    list.UpdateWindow();
  }
  list.ResetContent();
  host.DestroyWindow();
  DestroyDrawResources();
}
BENCHMARK(BM_LargeFontListRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
