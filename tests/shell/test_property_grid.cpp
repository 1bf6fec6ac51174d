// The property grid on a panel of its own (a form on a test template with the grid and the
// description box) holding one row of every kind, driven by clicks and keys: the rows and
// their hidden editors, one editor switch per selection, the help texts, what every kind
// reports and how it takes a value, the fixed lists, the editors' places, the colours of
// the selection after a system-colour change, and what the panel frees when it goes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dlgdriver.h"
#include "platform/ui/grab.h"
#include "platform/ui/recdc.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "resources/ids_views.h"
#include "shell/VQChoiceLists.h"
#include "shell/VQGridPanel.h"
#include "shell/VQMessages.h"
#include "shell/VQPropertyKinds.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/shell/support_frame.h"
#include "tests/support/artefacts.h"

namespace {

// The fixture registers the template under this id and TestPanel hands the same id to its base
// class.
constexpr UINT kPanelTemplate = 5400;
constexpr UINT kTemplateList = 10210;  // a pinhole list that the template makes

// Single selection keeps at most one row, and so one editor, active. The owner-draw style is what
// sends the painting of the rows through the grid's DrawItem.
constexpr DWORD kGridStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                             LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER;
const VQDialogItem kPanelItems[] = {
    {kListViewClass, "", IDC_PROPERTY_GRID, kGridStyle, 0, 0, 240, 290},
    {kStaticClass, "", IDC_PROPERTY_HELP, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 294, 240, 26},
    {kComboBoxClass, "", kTemplateList, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 324, 80,
     60},
};
// The 3 is the number of entries in kPanelItems and has to follow any change to that array.
const VQDialogTemplate kPanel = {WS_CHILD, 0, 0, 0, 240, 340, "", nullptr, 0, kPanelItems, 3};

// Rows whose deletion and editor switches are counted.
int g_deleted = 0;
std::vector<std::pair<UINT, BOOL>> g_switches;  // (row id, shown) of every ShowEditor
// Wraps a row kind without changing its behaviour. The destructor count shows that the panel frees
// its rows, and the log of ShowEditor shows the order in which editors are hidden and shown.
template <class Kind>
class Counted : public Kind {
 public:
  using Kind::Kind;
  ~Counted() override { ++g_deleted; }
  BOOL ShowEditor(BOOL show, CWnd* parent, const RECT& cell, int flag) override {
    // Recorded before the call is passed on, so the log has the order of the requests even if one
    // of them leads to another.
    g_switches.push_back({this->GetId(), show});
    return Kind::ShowEditor(show, parent, cell, flag);
  }
};

// The rows of the panel, in display order.
enum Row : int {
  kHeader,
  kButton,
  kSpin,
  kOnOff,
  kToggle,
  kPlane,
  kPinhole,
  kResultSelect,
  kZoom,
  kDataSelect,
  kDiameter,
  kDisplaySelect,
  kPropagation,
  kFullScale,
  kFilter,
  kPointingOption,
  kPointingMode,
  kTruncation,
  kNumber,
  kRowCount
};
// In the order of Row, like kNames, so a new row needs an entry at the same place in all three.
// The spin row's edit uses its id plus one, 15004, which must stay free here.
constexpr UINT kIds[kRowCount] = {0,     15013, 15003, 15009, 15017, 15002, 15001, 15016, 15000, 15054,
                                  15160, 15053, 15050, 15110, 15102, 15101, 15100, 15158, 15105};
constexpr const char* kNames[kRowCount] = {"Plot :",
                                           "Find Pinhole",
                                           "Width",
                                           "Power Density Plot",
                                           "Profile Plot",
                                           "Profile Plane",
                                           "Pinhole Select",
                                           "Large Font Option",
                                           "Alignment Zoom",
                                           "Data Select",
                                           "Waist Diameter",
                                           "Display Select",
                                           "2D Select",
                                           "Vertical Full Scale",
                                           "Filter",
                                           "Option",
                                           "Mode",
                                           "Truncation",
                                           "Translation Distance (m)"};

// What the panel heard: VQM_ITEMCHANGED with the value as the kind gives it.
struct Report {
  // The row that sent the message. It also decides which of the other fields hold something.
  UINT id;
  LPARAM value;
  int pos = 0, delta = 0;  // spin rows: the record
  float number = 0;        // numeric rows: the float
};

// Panel with one row of each kind. It stands between the grid and VQGridPanel, notes what arrives,
// and then lets the base class handle it as usual.
class TestPanel : public VQGridPanel {
  DECLARE_DYNCREATE(TestPanel)
 public:
  static BOOL s_filePanel;  // the next panel is a file mode's
  // The panel is made through its runtime class, which uses the constructor without arguments. The
  // choice between live and file panel therefore has to come in by the static flag.
  TestPanel() : VQGridPanel(kPanelTemplate, s_filePanel) {}
  VQPinholeCombo templateList;
  std::vector<Report> reports;
  VQPropertyItem* rows[kRowCount] = {};

  // The base class connects its own controls first; the extra list is added to the same exchange
  // and so is handled on each UpdateData as well.
  void DoDataExchange(CDataExchange* pDX) override {
    VQGridPanel::DoDataExchange(pDX);
    DDX_Control(pDX, kTemplateList, templateList);
  }
  void BuildRows() override {
    // The header has id 0, no editor and no help text. The tests rely on all three.
    rows[kHeader] = m_rows.AddRow(new Counted<VQTextItem>(0), kNames[kHeader]);
    // "Start..." is the caption of the button and "Find" the text that stays in the value cell
    // beside it.
    rows[kButton] =
        m_rows.AddButtonRow(new Counted<VQButtonItem>(15013), kNames[kButton], "Start...", "Find");
    auto* spin = new Counted<VQSpinItem>(15003);
    // Range and position are set before the row is added, while the spin has no window yet. The
    // up-down control made later takes them over as its start values.
    spin->SetRange(1, 100);
    spin->SetPos(1);
    rows[kSpin] = m_rows.AddRow(spin, kNames[kSpin]);
    Add(kOnOff, new Counted<VQOnOffItem>(kIds[kOnOff]));
    Add(kToggle, new Counted<VQToggleItem>(kIds[kToggle]));
    Add(kPlane, new Counted<VQPlaneItem>(kIds[kPlane]));
    Add(kPinhole, new Counted<VQPinholeItem>(kIds[kPinhole]));
    Add(kResultSelect, new Counted<VQResultSelectItem>(kIds[kResultSelect]));
    Add(kZoom, new Counted<VQZoomItem>(kIds[kZoom]));
    // The second argument decides whether the list offers Transform: with 1 it has three entries,
    // with 0 it stops after Internal.
    Add(kDataSelect, new Counted<VQDataSelectItem>(kIds[kDataSelect], 1));
    Add(kDiameter, new Counted<VQDataSelectItem>(kIds[kDiameter], 0));
    Add(kDisplaySelect, new Counted<VQDisplaySelectItem>(kIds[kDisplaySelect]));
    Add(kPropagation, new Counted<VQPropagationItem>(kIds[kPropagation]));
    Add(kFullScale, new Counted<VQFullScaleItem>(kIds[kFullScale]));
    Add(kFilter, new Counted<VQFilterItem>(kIds[kFilter]));
    Add(kPointingOption, new Counted<VQPointingOptionItem>(kIds[kPointingOption]));
    Add(kPointingMode, new Counted<VQPointingModeItem>(kIds[kPointingMode]));
    Add(kTruncation, new Counted<VQTruncationItem>(kIds[kTruncation]));
    // At most two integer digits and two decimals, with a minus sign allowed.
    Add(kNumber, new Counted<VQNumberItem>(kIds[kNumber], 2, 2, TRUE));
  }
  // Keeps the row pointer under its Row index for direct access by the tests. The rows are freed
  // together with the panel, so these pointers must not be used after it closes.
  void Add(Row row, VQPropertyItem* item) { rows[row] = m_rows.AddRow(item, kNames[row]); }

  // What reaches the panel from the grid, before the panel's own handling.
  int gridNotices = 0;
  // Counts the notice and then calls the base handler, which this map entry would otherwise
  // replace. Without that call no editor would be switched and no help shown.
  void OnGridNotice(NMHDR* pNMHDR, LRESULT* pResult) {
    ++gridNotices;
    OnGridItemChanged(pNMHDR, pResult);
  }

  // What lParam means depends on the row. For most kinds it is the value itself; for the spin row
  // and the numeric row it is an address, and the data behind it is copied while the message
  // lasts.
  LRESULT OnItemChanged(WPARAM wParam, LPARAM lParam) override {
    Report r{static_cast<UINT>(wParam), lParam};
    if (r.id == kIds[kSpin]) {
      const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
      // The position before the step and the step are kept apart; the position the user asked for
      // is their sum.
      r.pos = nm->iPos;
      r.delta = nm->iDelta;
    } else if (r.id == kIds[kNumber]) {
      r.number = *reinterpret_cast<const float*>(lParam);
    }
    reports.push_back(r);
    return VQGridPanel::OnItemChanged(wParam, lParam);  // on to the main window
  }
  DECLARE_MESSAGE_MAP()
};
BOOL TestPanel::s_filePanel = FALSE;
IMPLEMENT_DYNCREATE(TestPanel, VQGridPanel)

// The main window: what the panels pass on to it.
class MainWindow : public CFrameWnd {
 public:
  std::vector<std::pair<UINT, WPARAM>> relayed;  // (message, row id)
  // Looks at the messages ahead of the message map, so a relay is noted whether or not the frame
  // has a handler for it.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == VQM_ITEMCHANGED || message == VQM_FILEITEMCHANGED) relayed.push_back({message, wParam});
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};
BEGIN_MESSAGE_MAP(TestPanel, VQGridPanel)
ON_MESSAGE(VQM_ITEMCHANGED, OnItemChanged)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROPERTY_GRID, OnGridNotice)
END_MESSAGE_MAP()

class PropertyGridTest : public vqtest::UiTest {
 protected:
  // The resource library is loaded before the panel is opened, because the row help texts come
  // from its strings.
  void SetUp() override {
    UiTest::SetUp();
    resources = LoadLibrary("VQRes.dll");
    ASSERT_NE(resources, nullptr);
    Open();
  }
  // Separate from SetUp, so that a test can close one panel and open another of a different kind
  // in the same fixture.
  void Open() {
    g_deleted = 0;
    frame = new MainWindow;
    panel = static_cast<TestPanel*>(
        vqtest::ShowViewInFrame(*frame, app, RUNTIME_CLASS(TestPanel), doc, 560, 760));
    ASSERT_NE(panel, nullptr);
    // Selection events from the opening itself are dropped, and each test counts from zero.
    g_switches.clear();
    panel->gridNotices = 0;
  }
  // The application's pointer to the main window is cleared before the window goes. The frame was
  // made with new but is not deleted here, because a frame window deletes itself when it is
  // destroyed.
  void TearDownPanel() {
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    frame = nullptr;
  }
  void TearDown() override {
    app.m_pMainWnd = nullptr;
    // A test that closed the window itself has set frame to null, which keeps it from being
    // destroyed twice.
    if (frame) frame->DestroyWindow();
    // Set back for the next test, which would otherwise start with a file panel.
    TestPanel::s_filePanel = FALSE;
    if (resources) FreeLibrary(resources);
    UiTest::TearDown();
  }

  VQPropertyGrid& Grid() { return panel->m_grid; }
  // The editors are children of the grid and carry the id of their row, so they are looked up in
  // the grid and not in the panel. The spin row's edit is found under its id plus one.
  CWnd* Editor(UINT id) { return Grid().GetDlgItem(static_cast<int>(id)); }
  void ClickRow(int row) { ASSERT_TRUE(vqui::ClickListEntry(&Grid(), row)); }
  // An arrow of the spin row's up-down control: +1 the upper half, -1 the lower.
  void ClickArrow(int direction) {
    CWnd* spin = Editor(kIds[kSpin]);
    CRect rc;
    spin->GetClientRect(&rc);
    // Aims at the middle of the chosen half: a quarter of the height for the up arrow, three
    // quarters for the down arrow.
    vqui::ClickAt(spin, CPoint(rc.Width() / 2, direction > 0 ? rc.Height() / 4 : rc.Height() * 3 / 4));
  }
  // A rectangle of an editor in the grid's client coordinates.
  CRect InGrid(CWnd* w) {
    CRect r;
    // The window rectangle comes in screen coordinates and is converted so that it can be compared
    // with the cell rectangles.
    w->GetWindowRect(&r);
    Grid().ScreenToClient(&r);
    return r;
  }
  CRect ValueCell(int row) {
    CRect r;
    Grid().GetSubItemRect(row, 1, LVIR_LABEL, r);
    return r;
  }
  // Reads a list as pairs of text and item data, in display order. The item data is the code that
  // the row reports for the entry.
  static std::vector<std::pair<std::string, int>> ListEntries(CComboBox* list) {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < list->GetCount(); ++i) {
      std::string text;
      list->GetLBText(i, text);
      out.push_back({text, static_cast<int>(list->GetItemData(i))});
    }
    return out;
  }

  vqtest::Templates templates{{kPanelTemplate, &kPanel}};
  HMODULE resources = nullptr;
  CWinApp app{"GridTest"};
  CDocument doc;
  MainWindow* frame = nullptr;
  TestPanel* panel = nullptr;
};

// All editors exist from the start but are hidden and disabled, so selecting a row only has to
// place and show one.
TEST_F(PropertyGridTest, ThePanelBuildsEveryRowWithItsEditorHidden) {
  VQPropertyGrid& grid = Grid();
  ASSERT_EQ(grid.GetItemCount(), kRowCount);
  for (int row = 0; row < kRowCount; ++row) {
    EXPECT_EQ(grid.GetItemText(row, 0), kNames[row]) << row;
    ASSERT_EQ(grid.GetRowItem(row), panel->rows[row]) << row;
    EXPECT_EQ(panel->rows[row]->GetId(), kIds[row]) << row;
    if (row == kHeader) continue;
    CWnd* editor = Editor(kIds[row]);
    ASSERT_NE(editor, nullptr) << "row " << row << " has its editor";
    EXPECT_EQ(editor->GetParent(), &grid) << row;
    EXPECT_FALSE(editor->IsWindowVisible()) << row;
    EXPECT_FALSE(editor->IsWindowEnabled()) << row;
  }
  EXPECT_EQ(grid.GetSelectedRow(), -1);
  auto* spin = static_cast<CSpinButtonCtrl*>(Editor(kIds[kSpin]));
  int lower = 0, upper = 0;
  spin->GetRange(lower, upper);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 100);
  // The high word of the up-down control's answer is an error flag, so the low word alone holds
  // the position.
  EXPECT_EQ(LOWORD(spin->GetPos()), 1) << "the start position";
  EXPECT_EQ(Editor(kIds[kButton])->GetWindowText(), "Start...");
}

// Moves the selection over a list row, the spin row and the header, and checks each time the
// editor requests, the visible windows, the help text and the number of notices that reach the
// panel.
TEST_F(PropertyGridTest, ASelectionSwitchesTheEditorOnceAndShowsTheRowsHelp) {
  vqtest::Watchdog dog(30, "selection");
  ClickRow(kPinhole);
  // Nothing was selected before, so there is no request to hide an editor.
  EXPECT_EQ(g_switches, (std::vector<std::pair<UINT, BOOL>>{{kIds[kPinhole], TRUE}}))
      << "the first selection shows the first editor";
  EXPECT_EQ(Grid().GetSelectedRow(), kPinhole);
  EXPECT_TRUE(Editor(kIds[kPinhole])->IsWindowVisible());
  EXPECT_TRUE(Editor(kIds[kPinhole])->IsWindowEnabled());
  const std::string help = vqwin::LoadResourceString(kIds[kPinhole]);
  EXPECT_FALSE(help.empty());
  EXPECT_EQ(panel->GetDlgItemText(IDC_PROPERTY_HELP), help);
  EXPECT_EQ(panel->gridNotices, 1);

  g_switches.clear();
  ClickRow(kSpin);
  // The order matters: the old editor is hidden before the new one is shown. Both belong to one
  // change of selection, which raises the notice count by one and not by two.
  EXPECT_EQ(g_switches, (std::vector<std::pair<UINT, BOOL>>{{kIds[kPinhole], FALSE}, {kIds[kSpin], TRUE}}))
      << "one switch: the old editor hidden, the new one shown";
  EXPECT_FALSE(Editor(kIds[kPinhole])->IsWindowVisible());
  EXPECT_TRUE(Editor(kIds[kSpin])->IsWindowVisible());
  EXPECT_TRUE(Editor(kIds[kSpin] + 1)->IsWindowVisible()) << "the spin's edit too";
  EXPECT_EQ(panel->GetDlgItemText(IDC_PROPERTY_HELP), vqwin::LoadResourceString(kIds[kSpin]));
  EXPECT_EQ(panel->gridNotices, 2);

  g_switches.clear();
  ClickRow(kSpin);
  EXPECT_TRUE(g_switches.empty()) << "a click on the selected row changes nothing";
  EXPECT_EQ(panel->gridNotices, 2) << "and does not reach the panel";

  ClickRow(kHeader);
  EXPECT_EQ(g_switches, (std::vector<std::pair<UINT, BOOL>>{{kIds[kSpin], FALSE}, {0, TRUE}}))
      << "the header is asked and has no editor";
  // Walks through all children of the grid and leaves out the column header, which is a visible
  // child too but no editor.
  int visible = 0;
  for (CWnd* c = Grid().GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
    if (c->IsWindowVisible() && c != Grid().GetHeaderCtrl()) ++visible;
  EXPECT_EQ(visible, 0) << "no editor is shown";
  EXPECT_FALSE(Editor(kIds[kSpin])->IsWindowVisible());
  EXPECT_FALSE(Editor(kIds[kSpin] + 1)->IsWindowVisible());
  EXPECT_EQ(panel->GetDlgItemText(IDC_PROPERTY_HELP), "") << "a header has no help";
  EXPECT_EQ(Grid().GetSelectedRow(), kHeader);
}

TEST_F(PropertyGridTest, TabGivesTheSelectedRowsEditorTheFocus) {
  vqtest::Watchdog dog(30, "tab");
  Grid().SetFocus();
  vqui::PressKey(VK_TAB);
  EXPECT_EQ(CWnd::GetFocus(), &Grid()) << "no row selected: the grid keeps the key and the focus";
  ClickRow(kZoom);
  // Selecting a row shows its editor but leaves the focus in the grid; the Tab key is what moves
  // it on.
  ASSERT_EQ(CWnd::GetFocus(), &Grid());
  vqui::PressKey(VK_TAB);
  EXPECT_EQ(CWnd::GetFocus(), Editor(kIds[kZoom]));
  ClickRow(kNumber);
  // The Tab before this left the focus in the zoom list, so it is set on the grid again to have
  // the same start for the numeric row.
  Grid().SetFocus();
  vqui::PressKey(VK_TAB);
  EXPECT_EQ(CWnd::GetFocus(), Editor(kIds[kNumber]));
}

// Drives each kind as a user would and compares the reported codes. They are the codes stored with
// the entries and not their positions: the fourth result entry reports 8.
TEST_F(PropertyGridTest, EveryKindReportsWhatTheUserChoseAsItsValue) {
  vqtest::Watchdog dog(60, "reports");
  struct Case {
    const char* what;
    Row row;
    std::function<void()> act;
    std::vector<LPARAM> values;  // the values reported, in order (spin rows: iPos + iDelta)
  };
  auto choose = [&](Row row, int entry) {
    // Row and entry are captured by value, because the action runs after choose has returned.
    return [this, row, entry] {
      ASSERT_TRUE(vqui::ChooseItemEntry(&Grid(), static_cast<int>(kIds[row]), entry));
    };
  };
  // The spin cases build on one another. The row starts at its lower bound 1, goes up to 2, is set
  // to 100 and steps down to 99, so their order cannot be changed freely.
  const Case cases[] = {
      {"On/Off: Off", kOnOff, choose(kOnOff, 1), {0}},
      {"On/Off: Off again", kOnOff, choose(kOnOff, 1), {0}},
      {"On/Off: On", kOnOff, choose(kOnOff, 0), {1}},
      {"Pinhole: 50 um", kPinhole, choose(kPinhole, 1), {2}},
      {"Result: Internal 2Wi", kResultSelect, choose(kResultSelect, 3), {8}},
      {"Zoom: 16 X", kZoom, choose(kZoom, 4), {16}},
      {"Data Select: Transform", kDataSelect, choose(kDataSelect, 2), {3}},
      {"Full Scale: Auto", kFullScale, choose(kFullScale, 0), {0}},
      {"Full Scale: 655.36", kFullScale, choose(kFullScale, 17), {65536}},
      {"Truncation: Wide", kTruncation, choose(kTruncation, 1), {2}},
      {"Truncation: Narrow", kTruncation, choose(kTruncation, 2), {1}},
      {"Filter: 80 %", kFilter, choose(kFilter, 3), {3}},
      {"a click on the button", kButton, [&] { vqui::Click(Editor(kIds[kButton])); }, {0}},
      {"the spin's down arrow at the lower bound", kSpin, [&] { ClickArrow(-1); }, {}},
      {"the spin's up arrow", kSpin, [&] { ClickArrow(+1); }, {2}},
      {"the up arrow at the upper bound",
       kSpin,
       [&] {
         // Setting the value from the program sends no report, which is why the case can expect an
         // empty list although the position changes.
         panel->rows[kSpin]->SetValue(100);
         ClickArrow(+1);
       },
       {}},
      {"the down arrow from the upper bound", kSpin, [&] { ClickArrow(-1); }, {99}},
      {"a notice of a step past the bound",
       kSpin,
       [&] {
         // As a control that asks at its bound would send it.
         CWnd* spin = Editor(kIds[kSpin]);
         // Position 1 and step -1 ask for 0, which lies below the lower bound of 1. The row has to
         // drop such a notice itself.
         NMUPDOWN nm{{spin->m_hWnd, kIds[kSpin], UDN_DELTAPOS}, 1, -1};
         Grid().SendMessage(WM_NOTIFY, kIds[kSpin], reinterpret_cast<LPARAM>(&nm));
       },
       {}},
  };
  for (const Case& c : cases) {
    if (Grid().GetSelectedRow() != c.row) ClickRow(c.row);
    // Cleared after the row has been selected, so only reports caused by the action are compared.
    panel->reports.clear();
    c.act();
    std::vector<LPARAM> got;
    for (const Report& r : panel->reports) {
      EXPECT_EQ(r.id, kIds[c.row]) << c.what;
      // For the up arrow at position 1 this gives 1 + 1 = 2, the position after the step.
      got.push_back(r.id == kIds[kSpin] ? r.pos + r.delta : r.value);
    }
    EXPECT_EQ(got, c.values) << c.what;
  }
  // Still 99 from the last arrow click: the notice past the bound neither reported nor moved
  // anything.
  EXPECT_EQ(LOWORD(static_cast<CSpinButtonCtrl*>(Editor(kIds[kSpin]))->GetPos()), 99);
  std::string text;
  ASSERT_TRUE(panel->rows[kSpin]->GetValueText(1, text));
  EXPECT_EQ(text, "99");
}

TEST_F(PropertyGridTest, TheNumericRowReportsItsNumberAfterEveryKeystroke) {
  vqtest::Watchdog dog(30, "numeric row");
  ClickRow(kNumber);
  vqui::Click(Editor(kIds[kNumber]));
  panel->reports.clear();
  // Six keys lead to seven reports. The minus alone reads as zero and "-1." as -1; the 7 first
  // gives -1.257 and then the restored -1.25.
  vqui::TypeText("-1.257");
  std::vector<float> numbers;
  for (const Report& r : panel->reports) numbers.push_back(r.number);
  // "7" is a third decimal: the edit takes it, the rule puts the text back, both reported.
  EXPECT_EQ(numbers, (std::vector<float>{-0.0f, -1.0f, -1.0f, -1.2f, -1.25f, -1.257f, -1.25f}));
  std::string text;
  ASSERT_TRUE(panel->rows[kNumber]->GetValueText(1, text));
  EXPECT_EQ(text, "-1.25");
}

// The two ways of setting a value differ: VQM_SETITEM also selects the row, while SetValue leaves
// the selection alone. The selected column of the table follows this from case to case.
TEST_F(PropertyGridTest, ValuesSetByThePanelAndByVQM_SETITEM) {
  vqtest::Watchdog dog(30, "values");
  auto shown = [&](Row row) {
    std::string text;
    panel->rows[row]->GetValueText(1, text);
    return text;
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    Row row;
    std::string text;  // the row's value text afterwards
    int selected;      // the grid's selected row afterwards
  };
  // The cases run on the same panel and each starts where the last one ended. A request that is
  // ignored therefore expects the row that was selected before it.
  const Case cases[] = {
      {"0 selects Off", [&] { panel->SendMessage(VQM_SETITEM, kIds[kOnOff], 0); }, kOnOff, "Off", kOnOff},
      {"-1 selects only", [&] { panel->SendMessage(VQM_SETITEM, kIds[kPlane], -1); }, kPlane, "Focal Plane",
       kPlane},
      {"a value no entry has", [&] { panel->SendMessage(VQM_SETITEM, kIds[kOnOff], 5); }, kOnOff, "Off",
       kOnOff},
      {"an id no row has", [&] { panel->SendMessage(VQM_SETITEM, 15999, 1); }, kOnOff, "Off", kOnOff},
      {"Transform where there is none", [&] { panel->rows[kDiameter]->SetValue(3); }, kDiameter, "External",
       kOnOff},
      {"Internal", [&] { panel->rows[kDiameter]->SetValue(2); }, kDiameter, "Internal", kOnOff},
      {"a live panel leaves the file modes' request",
       [&] { panel->SendMessage(VQM_FILESETITEM, kIds[kTruncation], 1); }, kTruncation, "Off", kOnOff},
      {"a spin row's position", [&] { panel->SendMessage(VQM_SETITEM, kIds[kSpin], 42); }, kSpin, "42",
       kSpin},
      {"50 um", [&] { panel->rows[kPinhole]->SetValue(2); }, kPinhole, "50 um", kSpin},
      {"the large pinholes",
       [&] { static_cast<VQPinholeItem*>(panel->rows[kPinhole])->SetLargePinholes(TRUE); }, kPinhole,
       "500 um", kSpin},
      {"the small ones again",
       [&] { static_cast<VQPinholeItem*>(panel->rows[kPinhole])->SetLargePinholes(FALSE); }, kPinhole,
       "50 um", kSpin},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(shown(c.row), c.text) << c.what;
    EXPECT_EQ(Grid().GetSelectedRow(), c.selected) << c.what;
  }
  // The answer is 1 even for an id that belongs to no row, so it cannot be used to find out
  // whether a row was set.
  EXPECT_EQ(panel->SendMessage(VQM_SETITEM, 15999, 1), 1) << "the panel answers 1";
  EXPECT_EQ(panel->GetDlgItemText(kIds[kSpin] + 1), "") << "the edit is the grid's child, not the panel's";
  EXPECT_EQ(Editor(kIds[kSpin] + 1)->GetWindowText(), "42");
  EXPECT_EQ(CWnd::GetFocus(), Editor(kIds[kSpin] + 1)) << "the selected row's editor has the focus";
  // The report list still holds messages from the cases above and is emptied before the single
  // report is counted.
  panel->reports.clear();
  EXPECT_TRUE(static_cast<VQNumberItem*>(panel->rows[kNumber])->SetText("1.25"));
  ASSERT_EQ(panel->reports.size(), 1u) << "the program's text is reported too";
  EXPECT_EQ(panel->reports[0].number, 1.25f);

  // Rows whose editors do not exist yet.
  VQSpinItem spin(15005);
  spin.SetRange(0, 1575);
  spin.SetPos(0);
  spin.SetValue(7);
  EXPECT_EQ(spin.GetStartPos(), 0) << "SetValue does not touch the start position";
  std::string text;
  EXPECT_FALSE(spin.GetValueText(1, text));
  VQNumberItem number(15105, 2, 2, TRUE);
  EXPECT_FALSE(number.SetText("1.5"));
  VQPinholeItem pinhole(15001);
  pinhole.SetLargePinholes(TRUE);
  EXPECT_FALSE(pinhole.GetValueText(1, text));
  VQButtonItem button(15015);
  EXPECT_FALSE(button.SetText("Reset"));
}

// Compares texts, codes and order of each fixed list, then the cell text of the first entry, and
// last the lists that are made by a template or with sorting on.
TEST_F(PropertyGridTest, EveryListHoldsItsTextsAndCodesInOrder) {
  using Entries = std::vector<std::pair<std::string, int>>;
  const Entries onOff{{"On", 1}, {"Off", 0}};
  Entries fullScale{{"Auto", 0}};
  const char* scales[] = {"0.01", "0.02",  "0.04",  "0.08",  "0.16",  "0.32",   "0.64",   "1.28",  "2.56",
                          "5.12", "10.24", "20.48", "40.96", "81.92", "163.84", "327.68", "655.36"};
  // The code is the scale times one hundred and doubles with each entry: "0.01" has 1, "0.02" has
  // 2 and "655.36" has 1 << 16 = 65536. "Auto" keeps 0 for itself.
  for (int i = 0; i < 17; ++i) fullScale.push_back({scales[i], 1 << i});
  // Codes do not always rise with the position. "Wide" has 2 and stands before "Narrow" with 1, so
  // an entry must be found by its item data.
  const struct {
    Row row;
    Entries entries;
  } lists[] = {
      {kOnOff, onOff},
      {kToggle, onOff},
      {kPlane, {{"Focal Plane", 1}, {"Reference Plane", 0}}},
      {kPinhole, {{"10 um", 1}, {"50 um", 2}}},
      {kResultSelect,
       {{"Off", 0},
        {"M\xB2 / K", 1},
        {"Internal 2Wo", 2},
        {"Internal 2Wi", 8},
        {"Internal 2Wd", 3},
        {"Internal Divergence", 4},
        {"External 2Wo", 5},
        {"External 2We", 6},
        {"External Divergence", 7}}},
      {kZoom, {{"1  X", 1}, {"2  X", 2}, {"4  X", 4}, {"8  X", 8}, {"16 X", 16}}},
      {kDataSelect, {{"External", 1}, {"Internal", 2}, {"Transform", 3}}},
      {kDiameter, {{"External", 1}, {"Internal", 2}}},
      {kDisplaySelect, {{"Current Focus", 1}, {"Live", 2}}},
      {kPropagation, {{"External Propagation", 1}, {"Internal Propagation", 2}}},
      {kFullScale, fullScale},
      {kFilter, {{"None", 0}, {"95 %", 1}, {"90 %", 2}, {"80 %", 3}}},
      {kPointingOption, {{"Absolute", 1}, {"Relative", 2}}},
      {kPointingMode, {{"Angular", 1}, {"Translational", 2}}},
      {kTruncation, {{"Off", 0}, {"Wide", 2}, {"Narrow", 1}}},
  };
  for (const auto& l : lists) {
    auto* list = static_cast<CComboBox*>(Editor(kIds[l.row]));
    ASSERT_NE(list, nullptr) << l.row;
    EXPECT_EQ(ListEntries(list), l.entries) << kNames[l.row];
    // The first entry is selected from the start, whatever its code, which is why an On/Off row
    // begins with On.
    EXPECT_EQ(list->GetCurSel(), 0) << kNames[l.row];
    std::string text;
    ASSERT_TRUE(panel->rows[l.row]->GetValueText(1, text));
    EXPECT_EQ(text, l.entries[0].first) << "the value cell shows the selected entry";
    // Column 0 is the name and is not supplied by the row item, so the call answers FALSE for it.
    EXPECT_FALSE(panel->rows[l.row]->GetValueText(0, text)) << "but not the name";
  }

  // A list the template made is filled when the panel takes it, once.
  EXPECT_EQ(ListEntries(&panel->templateList), (Entries{{"10 um", 1}, {"50 um", 2}}));
  // Both directions run the data exchange over the list again. A second filling would show as four
  // entries.
  panel->UpdateData(FALSE);
  panel->UpdateData(TRUE);
  EXPECT_EQ(panel->templateList.GetCount(), 2);
  // A list made with CBS_SORT keeps its order all the same.
  VQTruncationCombo sorted;
  ASSERT_TRUE(sorted.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 80, 100), panel, 10220));
  EXPECT_EQ(ListEntries(&sorted), (Entries{{"Off", 0}, {"Wide", 2}, {"Narrow", 1}}));
  // The list is a child of the panel but lives on this stack, so its window is closed before the
  // object goes.
  sorted.DestroyWindow();
}

// Each editor is placed when its row is selected, so the row is clicked first and its cell
// measured afterwards.
TEST_F(PropertyGridTest, TheEditorsLieOverTheirValueCells) {
  ClickRow(kButton);
  CRect cell = ValueCell(kButton);
  // The button covers the last 40 pixels of the cell and leaves the rest for the cell's own text.
  EXPECT_EQ(vqtest::Str(InGrid(Editor(kIds[kButton]))),
            vqtest::Str(CRect(cell.right - 40, cell.top, cell.right, cell.bottom)));
  EXPECT_EQ(Editor(kIds[kButton])->GetWindowText(), "Start...");
  EXPECT_EQ(Grid().GetItemText(kButton, 1), "Find") << "the cell keeps the panel's text beside the button";
  std::string text;
  EXPECT_FALSE(panel->rows[kButton]->GetValueText(1, text));

  ClickRow(kSpin);
  cell = ValueCell(kSpin);
  EXPECT_EQ(vqtest::Str(InGrid(Editor(kIds[kSpin]))),
            vqtest::Str(CRect(cell.right - 20, cell.top, cell.right, cell.bottom)));
  // The edit ends where the 20 pixels of the arrows begin. It starts one pixel inside the cell and
  // ends one pixel above its bottom.
  EXPECT_EQ(vqtest::Str(InGrid(Editor(kIds[kSpin] + 1))),
            vqtest::Str(CRect(cell.left + 1, cell.top, cell.right - 20, cell.bottom - 1)));
  EXPECT_EQ(static_cast<CSpinButtonCtrl*>(Editor(kIds[kSpin]))->GetBuddy(), Editor(kIds[kSpin] + 1));

  ClickRow(kPlane);
  cell = ValueCell(kPlane);
  auto* list = static_cast<CComboBox*>(Editor(kIds[kPlane]));
  const CRect box = InGrid(list);
  EXPECT_EQ(box.left, cell.left + 1);
  EXPECT_EQ(box.top, cell.top);
  // The list is as wide as the cell but starts one pixel further right, so it reaches one pixel
  // past the cell.
  EXPECT_EQ(box.Width(), cell.Width());
  CRect dropped;
  list->GetDroppedControlRect(&dropped);
  EXPECT_EQ(dropped.Height(), 180) << "the opened list";

  ClickRow(kNumber);
  cell = ValueCell(kNumber);
  EXPECT_EQ(vqtest::Str(InGrid(Editor(kIds[kNumber]))),
            vqtest::Str(CRect(cell.left + 1, cell.top, cell.left + 1 + cell.Width(), cell.bottom - 1)));
  EXPECT_FALSE(Editor(kIds[kNumber])->GetStyle() & WS_BORDER);

  CRect row;
  Grid().GetItemRect(0, &row, LVIR_BOUNDS);
  // The colour test below steps down by the same 22 pixels to reach the next row.
  EXPECT_EQ(row.Height(), 22);
  CRect client;
  Grid().GetClientRect(&client);
  // Integer halves: with an odd client width one pixel at the right belongs to neither column.
  EXPECT_EQ(Grid().GetColumnWidth(0), client.Width() / 2);
  EXPECT_EQ(Grid().GetColumnWidth(1), client.Width() / 2);
}

TEST_F(PropertyGridTest, TheSelectionTakesTheNewSystemColours) {
  const int indexes[] = {COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
  // The colours are saved before they are changed, because SetSysColors acts beyond this window
  // and they have to be put back.
  const COLORREF before[] = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT)};
  const COLORREF changed[] = {RGB(170, 20, 40), RGB(250, 250, 0)};
  ClickRow(kFilter);
  const CRect name = [&] {
    CRect r;
    Grid().GetSubItemRect(kFilter, 0, LVIR_LABEL, r);
    return r;
  }();
  // Grabs the grid anew on each call, so every reading shows the colours in force at that moment.
  auto pixel = [&](int x, int y) { return vqui::GrabClientPixels(&Grid()).At(x, y); };
  // Near the bottom of the row, where the background is not covered by letters.
  const int y = name.bottom - 3;  // below the text
  EXPECT_EQ(pixel(name.right - 10, y), before[0]);

  ASSERT_TRUE(SetSysColors(2, indexes, changed));
  const COLORREF inName = pixel(name.right - 10, y);
  const COLORREF inValue = pixel(ValueCell(kFilter).right - 30, y);
  // The right edge of a rectangle is exclusive, so this is the first pixel after the name cell,
  // where a gap or a grid line would show.
  const COLORREF atEdge = pixel(name.right, y);
  // One row height further down, in a row that is not selected and must keep the window colour.
  const COLORREF unselected = pixel(name.right - 10, y + 22);
  // The samples are taken first and the colours restored before anything is compared, so a failing
  // check leaves the system colours as they were.
  SetSysColors(2, indexes, before);
  EXPECT_EQ(inName, changed[0]);
  EXPECT_EQ(inValue, changed[0]);
  EXPECT_EQ(atEdge, changed[0]) << "no border line between the cells of the row";
  EXPECT_EQ(unselected, GetSysColor(COLOR_WINDOW));
}

TEST_F(PropertyGridTest, ClosingThePanelFreesEveryRowAndEditor) {
  ClickRow(kSpin);
  std::vector<HWND> windows;
  // Window handles are kept instead of the CWnd pointers, since the objects are gone after the
  // close while a handle can still be tested.
  for (CWnd* c = Grid().GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) windows.push_back(c->m_hWnd);
  // 18 rows have an editor, the spin row has a second one, and the column header adds one more: 20
  // windows for 19 rows.
  EXPECT_EQ(windows.size(), static_cast<size_t>(kRowCount) + 1)
      << "one editor a row (two for the spin), the header";
  frame->DestroyWindow();
  frame = nullptr;
  EXPECT_EQ(g_deleted, kRowCount);
  for (HWND h : windows) EXPECT_FALSE(IsWindow(h));
}

// Calls DrawItem directly with a recording device context, so the drawing calls can be checked one
// by one without reading pixels.
TEST_F(PropertyGridTest, AnEmptyGridSaysSoAndAHeaderPaintsOnlyItsName) {
  CRecordingDC dc;
  // An item number of -1 is how an owner-drawn control is asked to paint when it has no items. The
  // grid of this test has rows, so the request is made up by hand.
  DRAWITEMSTRUCT di{ODT_LISTVIEW,
                    IDC_PROPERTY_GRID,
                    static_cast<UINT>(-1),
                    ODA_DRAWENTIRE,
                    0,
                    Grid().m_hWnd,
                    dc.m_hDC,
                    CRect(0, 20, 400, 42),
                    0};
  Grid().DrawItem(&di);
  auto texts = dc.Records(vqgdi::DrawOp::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "There are no items to show in the list");
  // The whole format word is compared, so any further flag beside the centring would fail.
  EXPECT_EQ(texts[0].format, static_cast<UINT>(DT_CENTER));
  EXPECT_EQ(vqtest::Str(texts[0].rect), vqtest::Str(CRect(0, 20, 400, 42)));

  dc.ClearRecords();
  di.itemID = kHeader;
  // Even marked as selected and focused the header gets no highlight. The state stays in the
  // structure and also applies to the On/Off row painted below.
  di.itemState = ODS_SELECTED | ODS_FOCUS;
  Grid().GetItemRect(kHeader, &di.rcItem, LVIR_BOUNDS);
  Grid().DrawItem(&di);
  EXPECT_TRUE(dc.Records(vqgdi::DrawOp::Rectangle).empty()) << "no fill, no highlight";
  texts = dc.Records(vqgdi::DrawOp::DrawText);
  ASSERT_EQ(texts.size(), 1u) << "the value cell stays unpainted";
  EXPECT_EQ(texts[0].text, "Plot :");
  EXPECT_EQ(texts[0].logFont.lfWeight, FW_BOLD);

  dc.ClearRecords();
  di.itemID = kOnOff;
  Grid().GetItemRect(kOnOff, &di.rcItem, LVIR_BOUNDS);
  Grid().DrawItem(&di);
  const auto fills = dc.Records(vqgdi::DrawOp::Rectangle);
  texts = dc.Records(vqgdi::DrawOp::DrawText);
  ASSERT_EQ(fills.size(), 2u);
  ASSERT_EQ(texts.size(), 2u);
  // Name and value cell are painted the same way, each with a fill of its own and then its text.
  for (int column = 0; column < 2; ++column) {
    CRect cell;
    Grid().GetSubItemRect(kOnOff, column, LVIR_LABEL, cell);
    // The fill reaches 3 pixels past the cell, which closes the gap to the next column and gives
    // the row one unbroken bar.
    EXPECT_EQ(vqtest::Str(fills[column].rect),
              vqtest::Str(CRect(cell.left, cell.top, cell.right + 3, cell.bottom)));
    // Without a pen the fill has no outline, so no line appears between the two cells.
    EXPECT_EQ(fills[column].logPen.lopnStyle, static_cast<UINT>(PS_NULL));
    EXPECT_EQ(fills[column].logBrush.lbColor, GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(texts[column].textColor, GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(texts[column].format, 0u);
  }
  EXPECT_EQ(texts[0].text, "Power Density Plot");
  EXPECT_EQ(texts[1].text, "On") << "the list's selected entry";
}

// Both panel kinds get the same clicks. A live panel passes on VQM_ITEMCHANGED and obeys
// VQM_SETITEM, a file panel passes on VQM_FILEITEMCHANGED and obeys VQM_FILESETITEM.
TEST_F(PropertyGridTest, LivePanelsAndFilePanelsPassTheirRowsOnAndAnswerTheirOwnRequests) {
  vqtest::Watchdog dog(30, "relays");
  ClickRow(kOnOff);
  ASSERT_TRUE(vqui::ChooseItemEntry(&Grid(), static_cast<int>(kIds[kOnOff]), 1));
  EXPECT_EQ(frame->relayed, (std::vector<std::pair<UINT, WPARAM>>{{VQM_ITEMCHANGED, kIds[kOnOff]}}));

  TearDownPanel();
  // Set between closing the old panel and opening the new one, because the flag is read once, in
  // the panel's constructor.
  TestPanel::s_filePanel = TRUE;
  Open();
  ClickRow(kOnOff);
  ASSERT_TRUE(vqui::ChooseItemEntry(&Grid(), static_cast<int>(kIds[kOnOff]), 1));
  EXPECT_EQ(frame->relayed, (std::vector<std::pair<UINT, WPARAM>>{{VQM_FILEITEMCHANGED, kIds[kOnOff]}}));
  EXPECT_EQ(panel->SendMessage(VQM_SETITEM, kIds[kZoom], 16), 0) << "the live modes' request";
  // The ignored request has not moved the selection either; the next one, with the file modes'
  // message, does.
  EXPECT_EQ(Grid().GetSelectedRow(), kOnOff);
  EXPECT_EQ(panel->SendMessage(VQM_FILESETITEM, kIds[kZoom], 16), 1);
  EXPECT_EQ(Grid().GetSelectedRow(), kZoom);
  std::string text;
  panel->rows[kZoom]->GetValueText(1, text);
  EXPECT_EQ(text, "16 X");
}

TEST_F(PropertyGridTest, Screenshots) {
  ClickRow(kResultSelect);
  auto* list = static_cast<CComboBox*>(Editor(kIds[kResultSelect]));
  list->ShowDropDown(TRUE);
  // Lets the opened list be painted before the picture is taken; otherwise the image could still
  // show it closed.
  vqui::ProcessPendingEvents();
  EXPECT_TRUE(vqui::SaveWindowPng(frame, vqtest::ArtefactPath("PropertyGrid", "OpenList", "png")));
  list->ShowDropDown(FALSE);
  ClickRow(kSpin);
  vqui::ProcessPendingEvents();
  EXPECT_TRUE(vqui::SaveWindowPng(frame, vqtest::ArtefactPath("PropertyGrid", "SpinEditor", "png")));
}

}  // namespace
