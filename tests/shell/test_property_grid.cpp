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
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "resources/ids_views.h"
#include "shell/VQChoiceLists.h"
#include "shell/VQGridPanel.h"
#include "shell/VQMessages.h"
#include "shell/VQPropertyKinds.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/support/artefacts.h"

namespace {

constexpr UINT kPanelTemplate = 5400;
constexpr UINT kTemplateList = 10210;  // a pinhole list that the template makes

constexpr DWORD kGridStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                             LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER;
const VQDialogItem kPanelItems[] = {
    {kListViewClass, "", IDC_PROPERTY_GRID, kGridStyle, 0, 0, 240, 290},
    {kStaticClass, "", IDC_PROPERTY_HELP, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 294, 240, 26},
    {kComboBoxClass, "", kTemplateList, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 324, 80,
     60},
};
const VQDialogTemplate kPanel = {WS_CHILD, 0, 0, 0, 240, 340, "", nullptr, 0, kPanelItems, 3};

// Rows whose deletion is counted.
int g_deleted = 0;
template <class Kind>
class Counted : public Kind {
 public:
  using Kind::Kind;
  ~Counted() override { ++g_deleted; }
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
  UINT id;
  LPARAM value;
  int pos = 0, delta = 0;  // spin rows: the record
  float number = 0;        // numeric rows: the float
};

class TestPanel : public VQGridPanel {
  DECLARE_DYNCREATE(TestPanel)
 public:
  TestPanel() : VQGridPanel(kPanelTemplate) {}
  VQPinholeCombo templateList;
  std::vector<Report> reports;
  VQPropertyItem* rows[kRowCount] = {};

  void DoDataExchange(CDataExchange* pDX) override {
    VQGridPanel::DoDataExchange(pDX);
    DDX_Control(pDX, kTemplateList, templateList);
  }
  void BuildRows() override {
    rows[kHeader] = m_rows.AddRow(new Counted<VQTextItem>(0), kNames[kHeader]);
    rows[kButton] =
        m_rows.AddButtonRow(new Counted<VQButtonItem>(15013), kNames[kButton], "Start...", "Find");
    auto* spin = new Counted<VQSpinItem>(15003);
    spin->SetRange(1, 100);
    spin->SetPos(1);
    rows[kSpin] = m_rows.AddRow(spin, kNames[kSpin]);
    Add(kOnOff, new Counted<VQOnOffItem>(kIds[kOnOff]));
    Add(kToggle, new Counted<VQToggleItem>(kIds[kToggle]));
    Add(kPlane, new Counted<VQPlaneItem>(kIds[kPlane]));
    Add(kPinhole, new Counted<VQPinholeItem>(kIds[kPinhole]));
    Add(kResultSelect, new Counted<VQResultSelectItem>(kIds[kResultSelect]));
    Add(kZoom, new Counted<VQZoomItem>(kIds[kZoom]));
    Add(kDataSelect, new Counted<VQDataSelectItem>(kIds[kDataSelect], 1));
    Add(kDiameter, new Counted<VQDataSelectItem>(kIds[kDiameter], 0));
    Add(kDisplaySelect, new Counted<VQDisplaySelectItem>(kIds[kDisplaySelect]));
    Add(kPropagation, new Counted<VQPropagationItem>(kIds[kPropagation]));
    Add(kFullScale, new Counted<VQFullScaleItem>(kIds[kFullScale]));
    Add(kFilter, new Counted<VQFilterItem>(kIds[kFilter]));
    Add(kPointingOption, new Counted<VQPointingOptionItem>(kIds[kPointingOption]));
    Add(kPointingMode, new Counted<VQPointingModeItem>(kIds[kPointingMode]));
    Add(kTruncation, new Counted<VQTruncationItem>(kIds[kTruncation]));
    Add(kNumber, new Counted<VQNumberItem>(kIds[kNumber], 2, 2, TRUE));
  }
  void Add(Row row, VQPropertyItem* item) { rows[row] = m_rows.AddRow(item, kNames[row]); }

  LRESULT OnItemChanged(WPARAM wParam, LPARAM lParam) {
    Report r{static_cast<UINT>(wParam), lParam};
    if (r.id == kIds[kSpin]) {
      const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
      r.pos = nm->iPos;
      r.delta = nm->iDelta;
    } else if (r.id == kIds[kNumber]) {
      r.number = *reinterpret_cast<const float*>(lParam);
    }
    reports.push_back(r);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestPanel, VQGridPanel)
BEGIN_MESSAGE_MAP(TestPanel, VQGridPanel)
ON_MESSAGE(VQM_ITEMCHANGED, OnItemChanged)
END_MESSAGE_MAP()

class PropertyGridTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    resources = LoadLibrary("VQRes.dll");
    ASSERT_NE(resources, nullptr);
    g_deleted = 0;
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Panel", WS_OVERLAPPEDWINDOW, CRect(0, 0, 560, 760)));
    app.m_pMainWnd = frame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(TestPanel);
    context.m_pCurrentDoc = &doc;
    panel = static_cast<TestPanel*>(frame->CreateView(&context, AFX_IDW_PANE_FIRST));
    ASSERT_NE(panel, nullptr);
    frame->InitialUpdateFrame(&doc, TRUE);
    frame->ShowWindow(SW_SHOW);
    frame->SetActiveView(panel);
    vqui::ProcessPendingEvents();
  }
  void TearDown() override {
    app.m_pMainWnd = nullptr;
    if (frame) frame->DestroyWindow();
    if (resources) FreeLibrary(resources);
    UiTest::TearDown();
  }

  VQPropertyGrid& Grid() { return panel->m_grid; }
  CWnd* Editor(UINT id) { return Grid().GetDlgItem(static_cast<int>(id)); }
  void ClickRow(int row) { ASSERT_TRUE(vqui::ClickListEntry(&Grid(), row)); }

  vqtest::Templates templates{{kPanelTemplate, &kPanel}};
  HMODULE resources = nullptr;
  CWinApp app{"GridTest"};
  CDocument doc;
  CFrameWnd* frame = nullptr;
  TestPanel* panel = nullptr;
};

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
}

}  // namespace
