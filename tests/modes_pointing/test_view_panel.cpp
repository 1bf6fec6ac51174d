// The pointing panels: their rows with kinds and first texts, the refresh of the live panel
// and the one load of the file panel, the full-scale row's unit, rows set by the view
// manager's requests, the help box, what a change sends, and the pane sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "modes/pointing/VQPointingParamSetup.h"
#include "platform/ui/dlgdriver.h"
#include "platform/ui/grab.h"
#include "resources/ids_pointing.h"
#include "resources/ids_views.h"
#include "shell/VQChoiceLists.h"
#include "shell/VQMessages.h"
#include "shell/VQPropertyKinds.h"
#include "tests/core/test_datafile_util.h"
#include "tests/modes_pointing/support_view.h"
#include "tests/support/artefacts.h"

namespace {

const CRect kPane(0, 0, 300, 400);

// A row as the grid shows it: name, value and the row's id.
struct Shown {
  std::string name, value;
  UINT id;
  bool operator==(const Shown& o) const { return name == o.name && value == o.value && id == o.id; }
};
std::ostream& operator<<(std::ostream& os, const Shown& s) {
  return os << "{" << s.name << ", " << s.value << ", " << s.id << "}";
}

std::vector<Shown> Rows(VQGridPanel& panel) {
  std::vector<Shown> out;
  VQPropertyGrid& grid = panel.m_grid;
  for (int row = 0; row < grid.GetItemCount(); ++row) {
    VQPropertyItem* item = grid.GetRowItem(row);
    std::string value;
    if (!item || !item->GetValueText(1, value)) value = grid.GetItemText(row, 1);
    out.push_back({grid.GetItemText(row, 0), value, item ? item->GetId() : 999u});
  }
  return out;
}

class PointingPanel : public pttest::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    live.SetPointingMode(1);
    live.SetPointingOption(2);
    live.SetPointingCursor(0);
    SetLive(&live);
  }
  VQPointingParamSetup* MakeLive() {
    auto* p = Make<VQPointingParamSetup>(kPane);
    p->OnInitialUpdate();
    return p;
  }
  VQFPointingParamSetup* MakeFile() {
    int type = 0;
    EXPECT_EQ(0, LoadDataFile(vqtest::FixturePath("pointing.ptd"), file, type));
    SetCurrent(&file);
    auto* p = Make<VQFPointingParamSetup>(CRect(310, 0, 610, 400));
    p->OnInitialUpdate();
    return p;
  }
  VQSystem live, file;
};

TEST_F(PointingPanel, TheLivePanelsRowsAndTheirRefresh) {
  VQPointingParamSetup* panel = MakeLive();
  // Before the first refresh: the lists on their first entries, the start positions.
  const std::vector<Shown> built = {
      {"Plot :", "", 0},
      {"Mode", "Angular", VQROW_PT_MODE},
      {"Option", "Absolute", VQROW_PT_OPTION},
      {"Filter", "None", VQROW_PT_FILTER},
      {"Cursor", "On", VQROW_PT_CURSOR},
      {"Translation Distance (m)", "0.00", VQROW_PT_DISTANCE},
      {"Vertical Full Scale", "Auto", VQROW_PT_FULL_SCALE},
      {"Pointing stability run", "", VQROW_PT_START},
      {"Duration :", "", 0},
      {"Hours", "0", VQROW_PT_HOURS},
      {"Minutes", "1", VQROW_PT_MINUTES},
  };
  EXPECT_EQ(built, Rows(*panel));
  const std::vector<VQPropertyItem*>& items = panel->m_rows.Items();
  ASSERT_EQ(11u, items.size());
  EXPECT_NE(nullptr, dynamic_cast<VQPointingModeItem*>(items[1]));
  EXPECT_NE(nullptr, dynamic_cast<VQPointingOptionItem*>(items[2]));
  EXPECT_NE(nullptr, dynamic_cast<VQFilterItem*>(items[3]));
  EXPECT_NE(nullptr, dynamic_cast<VQToggleItem*>(items[4]));
  EXPECT_NE(nullptr, dynamic_cast<VQNumberItem*>(items[5]));
  EXPECT_NE(nullptr, dynamic_cast<VQFullScaleItem*>(items[6]));
  EXPECT_NE(nullptr, dynamic_cast<VQButtonItem*>(items[7]));
  EXPECT_NE(nullptr, dynamic_cast<VQSpinItem*>(items[9]));
  EXPECT_NE(nullptr, dynamic_cast<VQSpinItem*>(items[10]));

  live.SetPointingMode(2);
  live.SetPointingOption(1);
  live.SetPointingFilter(3);
  live.SetPointingCursor(1);
  live.SetPointingHours(5);
  live.SetPointingMinutes(7);
  live.SetPointingFullScale(4, 16);  // the panel shows the translational code
  live.SetTransDistance(1.5f);       // not shown: the row keeps what was typed
  panel->OnUpdate(nullptr, VQHINT_REFRESH, nullptr);
  const std::vector<Shown> refreshed = {
      {"Plot :", "", 0},
      {"Mode", "Translational", VQROW_PT_MODE},
      {"Option", "Absolute", VQROW_PT_OPTION},
      {"Filter", "80 %", VQROW_PT_FILTER},
      {"Cursor", "On", VQROW_PT_CURSOR},
      {"Translation Distance (m)", "0.00", VQROW_PT_DISTANCE},
      {"Vertical Full Screen (mm)", "0.16", VQROW_PT_FULL_SCALE},
      {"Pointing stability run", "", VQROW_PT_START},
      {"Duration :", "", 0},
      {"Hours", "5", VQROW_PT_HOURS},
      {"Minutes", "7", VQROW_PT_MINUTES},
  };
  EXPECT_EQ(refreshed, Rows(*panel));
  // Other hints leave the rows.
  live.SetPointingFilter(1);
  panel->OnUpdate(nullptr, VQHINT_LAYOUT, nullptr);
  EXPECT_EQ("80 %", Rows(*panel)[3].value);

  // The mode row's change relabels the full-scale row and keeps its entry.
  panel->SendMessage(VQM_PARAMCHANGED, VQROW_PT_MODE, 1);
  EXPECT_EQ((Shown{"Vertical Full Screen (mr)", "0.16", VQROW_PT_FULL_SCALE}), Rows(*panel)[6]);
  panel->SendMessage(VQM_PARAMCHANGED, VQROW_PT_MODE, 2);
  EXPECT_EQ("Vertical Full Screen (mm)", Rows(*panel)[6].name);
  ASSERT_TRUE(vqui::ClickListEntry(&panel->m_grid, 7));  // the start button shows on its row
  pttest::SaveWindowShot(panel, "PointingPanel", "live-panel");
}

// The view manager's requests select a row, give its editor the focus and set a value
// unless it is -1; they send no change and answer 1 whether a row has the id or not.
TEST_F(PointingPanel, RowsSetByRequestSendNoChange) {
  VQPointingParamSetup* panel = MakeLive();
  VQPropertyGrid& grid = panel->m_grid;
  // The distance row's edit reports the text it was made with, as it reports every text.
  EXPECT_EQ(1, main->Count(VQM_ITEMCHANGED, VQROW_PT_DISTANCE));
  main->received.clear();
  struct Case {
    UINT row;
    LPARAM value;
    int selected;  // -1: the selection stays
    const char* shown;
  };
  const Case cases[] = {
      {VQROW_PT_AUX, 1, -1, nullptr},     {9999, -1, -1, nullptr},
      {VQROW_PT_DISTANCE, -1, 5, "0.00"}, {VQROW_PT_DISTANCE, 7, 5, "0.00"},
      {VQROW_PT_CURSOR, 0, 4, "Off"},     {VQROW_PT_FULL_SCALE, 32, 6, "0.32"},
      {VQROW_PT_MINUTES, 45, 10, "45"},   {VQROW_PT_FILTER, 2, 3, "90 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const int before = grid.GetSelectedRow();
    EXPECT_EQ(1, panel->SendMessage(VQM_SETITEM, c.row, c.value));
    EXPECT_EQ(c.selected < 0 ? before : c.selected, grid.GetSelectedRow());
    if (c.shown) {
      EXPECT_EQ(c.shown, Rows(*panel)[c.selected].value);
    }
  }
  // The distance row's edit has the focus after its request.
  panel->SendMessage(VQM_SETITEM, VQROW_PT_DISTANCE, -1);
  EXPECT_EQ(static_cast<CWnd*>(static_cast<VQNumberItem*>(panel->m_rows.Items()[5])->GetEdit()),
            CWnd::GetFocus());
  EXPECT_TRUE(main->received.empty());
  // A file panel's request is not the live panel's.
  EXPECT_EQ(0, panel->SendMessage(VQM_FILESETITEM, VQROW_PT_FILTER, 0));
  EXPECT_EQ("90 %", Rows(*panel)[3].value);
}

// A click on a row shows its help text; a change goes to the main window as it came.
TEST_F(PointingPanel, HelpBoxAndChanges) {
  VQPointingParamSetup* panel = MakeLive();
  CWnd* help = panel->GetDlgItem(static_cast<int>(IDC_PROPERTY_HELP));
  ASSERT_NE(nullptr, help);
  struct Case {
    int row;
    UINT text;  // 0: empty
  };
  for (const Case& c :
       {Case{2, VQROW_PT_OPTION}, Case{0, 0}, Case{9, VQROW_PT_HOURS}, Case{7, VQROW_PT_START}}) {
    ASSERT_TRUE(vqui::ClickListEntry(&panel->m_grid, c.row));
    EXPECT_EQ(c.text ? vqui::LoadResourceString(c.text) : std::string(), help->GetWindowText()) << c.row;
  }
  // Rows are 22 pixels high.
  CRect first, second;
  panel->m_grid.GetItemRect(1, &first, LVIR_BOUNDS);
  panel->m_grid.GetItemRect(2, &second, LVIR_BOUNDS);
  EXPECT_EQ(22, second.top - first.top);

  // The minutes at 59 send nothing when moved up; a step inside the range sends the
  // control's record, which the main window relays to every view.
  panel->SendMessage(VQM_SETITEM, VQROW_PT_MINUTES, 59);
  ASSERT_TRUE(vqui::ClickListEntry(&panel->m_grid, 10));
  // The hours' edit has the minutes' id too (a spin's edit takes its row id + 1).
  CWnd* spin = static_cast<VQSpinItem*>(panel->m_rows.Items()[10])->GetSpin();
  ASSERT_NE(nullptr, spin);
  CRect rc;
  spin->GetClientRect(&rc);
  vqui::ClickAt(spin, CPoint(rc.Width() / 2, rc.Height() / 4));
  EXPECT_EQ(0, main->Count(VQM_ITEMCHANGED, VQROW_PT_MINUTES));
  vqui::ClickAt(spin, CPoint(rc.Width() / 2, rc.Height() * 3 / 4));
  EXPECT_EQ(1, main->Count(VQM_ITEMCHANGED, VQROW_PT_MINUTES));

  main->received.clear();
  EXPECT_EQ(0, panel->SendMessage(VQM_ITEMCHANGED, VQROW_PT_FILTER, 2));
  ASSERT_EQ(1u, main->received.size());
  EXPECT_EQ(static_cast<UINT>(VQM_ITEMCHANGED), main->received[0].message);
  EXPECT_EQ(static_cast<LPARAM>(2), main->received[0].lParam);
}

TEST_F(PointingPanel, TheFilePanelLoadsItsFileOnce) {
  VQFPointingParamSetup* panel = MakeFile();
  const std::vector<Shown> shown = {
      {"Plot :", "", 0},
      {"Mode", "Angular", VQROW_PT_MODE},
      {"Option", "Relative", VQROW_PT_OPTION},
      {"Filter", "90 %", VQROW_PT_FILTER},
      {"Cursor", "On", VQROW_PT_CURSOR},
      {"Translation Distance (m)", "1.23", VQROW_PT_DISTANCE},
      {"Vertical Full Screen (mr)", "Auto", VQROW_PT_FULL_SCALE},
      {"Close Window", "", VQROW_PT_CLOSE},
  };
  EXPECT_EQ(shown, Rows(*panel));
  // Refreshes and the live mode's messages leave it.
  file.SetPointingFilter(0);
  panel->OnUpdate(nullptr, VQHINT_REFRESH, nullptr);
  panel->SendMessage(VQM_PARAMCHANGED, VQROW_PT_MODE, 2);
  EXPECT_EQ(shown, Rows(*panel));
  panel->SendMessage(VQM_FILEPARAMCHANGED, VQROW_PT_MODE, 2);
  EXPECT_EQ("Vertical Full Screen (mm)", Rows(*panel)[6].name);
  // Its requests are the file mode's; the live rows are not there.
  for (UINT row : {VQROW_PT_HOURS, VQROW_PT_MINUTES, VQROW_PT_START}) {
    const int before = panel->m_grid.GetSelectedRow();
    EXPECT_EQ(1, panel->SendMessage(VQM_FILESETITEM, row, -1));
    EXPECT_EQ(before, panel->m_grid.GetSelectedRow());
  }
  EXPECT_EQ(0, panel->SendMessage(VQM_SETITEM, VQROW_PT_FILTER, 1));
  EXPECT_EQ(1, panel->SendMessage(VQM_FILESETITEM, VQROW_PT_FILTER, 1));
  EXPECT_EQ("95 %", Rows(*panel)[3].value);
  // Its changes go out as the file mode's.
  main->received.clear();
  panel->SendMessage(VQM_ITEMCHANGED, VQROW_PT_CLOSE, 0);
  EXPECT_EQ(1, main->Count(VQM_FILEITEMCHANGED, VQROW_PT_CLOSE));
  pttest::SaveWindowShot(panel, "PointingPanel", "file-panel");
}

// The live panel keeps its height with the stored width in the pointing pane size; a file
// panel its height in its file's pane size, from the second size on.
TEST_F(PointingPanel, PaneHeights) {
  VQPointingParamSetup* panel = MakeLive();
  VQFPointingParamSetup* filePanel = MakeFile();
  live.SetPointingPaneSize(250, 300);
  file.SetAlignPaneSize(260, 310);
  panel->MoveWindow(0, 0, 300, 444);
  filePanel->MoveWindow(0, 0, 300, 455);
  int w = 0, h = 0;
  live.GetPointingPaneSize(w, h);
  EXPECT_EQ(250, w);
  EXPECT_EQ(444, h);
  file.GetAlignPaneSize(w, h);
  EXPECT_EQ(260, w);
  EXPECT_EQ(455, h);
}

}  // namespace
