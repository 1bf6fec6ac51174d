// The propagation panel and the result tables in the running program: the panel's rows
// and values, its requests and pane height, the file panel that keeps its values; the
// table each selection shows, the readings tick, the report as the plot job's second
// page and as a job of its own, and the azimuth each prints; screenshots of both panels
// and the six tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewWidget>
#include <memory>
#include <string>

#include "core/VQSystem.h"
#include "modes/propagation/VQExtPropLFView.h"
#include "modes/propagation/VQFPropView.h"
#include "modes/propagation/VQPropParamSetup.h"
#include "modes/propagation/VQPropView.h"
#include "platform/ui/grab.h"
#include "platform/ui/recdc.h"
#include "resources/ids_commands.h"
#include "resources/ids_prop.h"
#include "shell/VQPropertyKinds.h"
#include "tests/modes_propagation/support_prop.h"
#include "tests/platform_ui/test_gdi_util.h"
#include "tests/shell/support_app.h"
#include "tests/support/artefacts.h"

using vqgdi::DrawOp;
using vqui::ModalKind;
using namespace vqprop;

namespace {

// Each test gets a newly started program with a FakeDevice attached to its live system, so nothing
// carries over from one test to the next. Tests change the data set directly or send messages
// through the manager, then read back what the panes hold. Results exist only after Run(), which
// lets a test look at the state before any measurement.
class PanelsTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.Start());
    // The fixture never deletes the device; it keeps the pointer so that Run() can load points and
    // results into it.
    device = new FakeDevice(&run.Live());
    run.Live().AttachDevice(device);
  }
  // The dynamic_cast gives null for a view of another class as well as for a null view, so
  // asserting on the result checks the pane's class too.
  template <class V>
  V* View(int mode, int pane) {
    return dynamic_cast<V*>(run.Manager().FindView(mode, pane));
  }
  VQPropParamSetup* Panel() { return View<VQPropParamSetup>(VQMODE_PROP, VQPANE_SETUP); }
  VQExtPropLFView* Tables() { return View<VQExtPropLFView>(VQMODE_PROP, VQPANE_LARGEFONT); }
  // Loads the device before RunFocus(), sets the scan range before the results are refreshed, and
  // tells the views last, so that they refill from a complete run.
  void Run() {
    VQFocusResults results = proptest::RampResults();
    // Gives the three axes 0.25, 0.5 and 0.75, so that a mixed-up column shows; the third is the
    // "0.750" read from segment 3 of the external table.
    for (int a = 0; a < 3; ++a) results.ext2Wo[a] = 0.25 * (a + 1);
    device->points = proptest::RampPoints();
    device->results = results;
    VQSystem& live = run.Live();
    live.RunFocus();
    live.SetFocusScanRange(proptest::kRampFar, proptest::kRampNear);
    live.RefreshFocusResults();
    run.Manager().UpdateAllViews(VQHINT_REFRESH);
  }
  // A missing row yields an empty text, so the comparison in the test fails instead of a null item
  // being dereferenced.
  static std::string Value(VQGridPanel* panel, UINT id) {
    VQPropertyItem* item = panel->m_rows.Find(id);
    std::string text;
    if (item) item->GetValueText(1, text);
    return text;
  }
  static std::string Cell(const VQPropResultView* view, int table, int row, int seg) {
    std::string text;
    view->GetTable(table).GetRow(row)->GetSegmentText(seg, text);
    return text;
  }
  // The report printed on a recording printer DC; the header's azimuth text.
  static std::string ReportAzimuth(CView* view, bool asResults) {
    vqgdi::RecordingSetup setup;
    setup.printer = true;
    CRecordingDC dc(setup);
    CPrintInfo info;
    info.m_nCurPage = asResults ? 2 : 1;  // a plot view's page 2 is the results page
    view->OnPrint(&dc, &info);
    const auto texts = dc.Records(DrawOp::TextOut);
    // The value is taken as the text drawn right after its label. Writing the bound as i + 1 <
    // size keeps texts[i + 1] in range and also holds for an empty list, where size() - 1 would
    // wrap around.
    for (size_t i = 0; i + 1 < texts.size(); ++i)
      if (texts[i].text == "Azimuth") return texts[i + 1].text;
    // No expected azimuth looks like this, so a report without the label fails the comparison
    // visibly.
    return "?";
  }

  vqtest::AppRun run;
  FakeDevice* device = nullptr;
};

TEST_F(PanelsTablesTest, PanelRowsShowTheLiveDataSetAtEveryRefresh) {
  VQPropParamSetup* panel = Panel();
  ASSERT_NE(panel, nullptr);
  const auto& items = panel->m_rows.Items();
  // Must stop the test on a mismatch: the loop below uses the item index on two arrays of seven
  // entries.
  ASSERT_EQ(items.size(), 7u);
  const UINT ids[] = {0,
                      VQROW_PROP_2D_SELECT,
                      VQROW_PROP_DISPLAY_SELECT,
                      VQROW_PROP_DATA_SELECT,
                      VQROW_PROP_3D_PLOT,
                      VQROW_PROP_CURSOR,
                      VQROW_PROP_MOVE_LENS};
  const char* names[] = {"Plot :",  "2D Select",          "Display Select", "Data Select",
                         "3D Plot", "Measurement Cursor", "Move Lens to "};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->GetId(), ids[i]);
    EXPECT_EQ(panel->m_grid.GetItemText(static_cast<int>(i), 0), names[i]);
  }
  EXPECT_EQ(panel->m_grid.GetItemText(6, 1), "cursor location");
  VQSystem& live = run.Live();
  live.SetProp2DSelect(1);
  live.SetPropDataSelect(3);
  live.SetPropDisplaySelect(2);
  live.SetProp3DSelect(1);
  live.SetPropCursor(1, 1);
  run.Manager().UpdateAllViews(VQHINT_REFRESH);
  EXPECT_EQ(Value(panel, VQROW_PROP_2D_SELECT), "External Propagation");
  EXPECT_EQ(Value(panel, VQROW_PROP_DATA_SELECT), "Transform");
  EXPECT_EQ(Value(panel, VQROW_PROP_DISPLAY_SELECT), "Live");
  EXPECT_EQ(Value(panel, VQROW_PROP_3D_PLOT), "On");
  EXPECT_EQ(Value(panel, VQROW_PROP_CURSOR), "On");

  // The view turns the 3D view off with the internal plot: the row shows "Off".
  run.Modals().Answer(ModalKind::MessageBox, IDOK);
  // The 3D row was set to On above, so "Off" can only come from this change. The message box
  // answer is set up beforehand because a box raised inside this call has to be answered before
  // the call returns.
  run.Manager().SendToViews(VQM_PARAMCHANGED, VQROW_PROP_2D_SELECT, 2);
  EXPECT_EQ(Value(panel, VQROW_PROP_3D_PLOT), "Off");

  // A request for the Move row selects it; -1 selects only.
  run.Manager().SendToViews(VQM_SETITEM, VQROW_PROP_MOVE_LENS, -1);
  EXPECT_EQ(panel->m_grid.GetSelectedRow(), 6);
  // Unlike -1, the value 0 is applied as well: row 5 is selected and its earlier "On" becomes
  // "Off".
  run.Manager().SendToViews(VQM_SETITEM, VQROW_PROP_CURSOR, 0);
  EXPECT_EQ(panel->m_grid.GetSelectedRow(), 5);
  EXPECT_EQ(Value(panel, VQROW_PROP_CURSOR), "Off");
}

TEST_F(PanelsTablesTest, TableShownFollowsTheSelectionsAndTheTick) {
  Run();
  VQExtPropLFView* view = Tables();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetShownTable(), kExternal);
  EXPECT_EQ(Cell(view, kExternal, 5, 3), "0.750");
  run.Manager().SendToViews(VQM_PARAMCHANGED, VQROW_PROP_DATA_SELECT, 3);
  run.Manager().SendToViews(VQM_PARAMCHANGED, VQROW_PROP_DISPLAY_SELECT, 2);
  EXPECT_EQ(view->GetShownTable(), kLiveTransform);
  // Starting from 0, which is neither expected value, means a getter that wrote nothing would fail
  // the checks.
  int data = 0, display = 0;
  run.Live().GetPropDataSelect(data);
  run.Live().GetPropDisplaySelect(display);
  EXPECT_EQ(data, 3);
  EXPECT_EQ(display, 2);
  run.Manager().SendToViews(VQM_PARAMCHANGED, VQROW_PROP_DATA_SELECT, 0);
  EXPECT_EQ(view->GetShownTable(), kLiveTransform) << "any other pair";
  run.Manager().SendToViews(VQM_PARAMCHANGED, VQROW_PROP_DATA_SELECT, 2);
  EXPECT_EQ(view->GetShownTable(), kLiveInternal);

  // The readings tick refills; another row id changes nothing.
  run.Live().SetM2Display(0);
  // SetM2Display() told no view, so the label is still the old one. The unrelated id has to go
  // first: after a refill the label would read "K" and this check would prove nothing.
  run.Manager().SendToViews(VQM_PARAMCHANGED, 15099, 0);
  EXPECT_EQ(Cell(view, kExternal, 4, 0), "M\xB2");
  run.Manager().SendToViews(VQM_PARAMCHANGED, 15012, 0);
  EXPECT_EQ(Cell(view, kExternal, 4, 0), "K");

  // Screenshots of the six tables.
  run.Manager().SwitchMode(VQMODE_PROP);
  const struct {
    int data, display;
    const char* name;
  } shown[] = {{1, 1, "external"},      {2, 1, "internal"},      {3, 1, "transform"},
               {1, 2, "live-external"}, {2, 2, "live-internal"}, {3, 2, "live-transform"}};
  for (const auto& s : shown) {
    // The two selections arrive one at a time, so the pair can be a mixed one in between: going
    // from {3, 1} to {1, 2} passes through {1, 1}. The picture is therefore taken only after both.
    run.Manager().SendToViews(VQM_PARAMCHANGED, VQROW_PROP_DATA_SELECT, s.data);
    run.Manager().SendToViews(VQM_PARAMCHANGED, VQROW_PROP_DISPLAY_SELECT, s.display);
    run.Idle();
    EXPECT_TRUE(vqui::SaveWindowPng(
        view, vqtest::ArtefactPath("PanelsTablesTest", std::string("table-") + s.name, "png")));
  }
  EXPECT_TRUE(vqui::SaveWindowPng(Panel(), vqtest::ArtefactPath("PanelsTablesTest", "live-panel", "png")));
}

TEST_F(PanelsTablesTest, ReportAzimuthIsTheLastShownResultsOrTheFiles) {
  VQPropView* plot = View<VQPropView>(VQMODE_PROP, VQPANE_PLOT);
  run.Manager().SwitchMode(VQMODE_PROP);
  // Has to run before Run(). The number is padded to three characters, hence two spaces before 0
  // and one before 12.
  EXPECT_EQ(ReportAzimuth(Tables(), false), "  0") << "before any results";
  Run();
  EXPECT_EQ(ReportAzimuth(Tables(), false), " 12");
  EXPECT_EQ(ReportAzimuth(plot, true), " 12") << "the plot job's second page is the report";

  // A file mode prints its file's azimuth.
  std::unique_ptr<VQSystem> file = proptest::FileSetFrom(run.Live());
  // Differs from the external table the live view starts with, so finding kInternal below shows
  // that the file's own setting was used.
  file->SetPropDataSelect(2);
  file->SetAlignPaneSize(333, 222);
  // Taken before release() empties the unique_ptr; the pane size is read through it further down.
  VQSystem* fileSystem = file.get();
  const int mode = run.Manager().AddOpenFile(run.Folder() + "run.frd", file.release());
  run.Manager().AddFileViews(mode, VQFILE_FRD);
  run.Manager().SwitchMode(mode);
  // The message that makes an MFC view run OnInitialUpdate is sent by hand to each pane, once all
  // the file's views have been added.
  for (int pane = 0; pane < VQPANE_COUNT; ++pane)
    run.Manager().FindView(mode, pane)->SendMessage(WM_INITIALUPDATE, 0, 0);
  auto* fileTables = View<VQFExtPropLFView>(mode, VQPANE_LARGEFONT);
  ASSERT_NE(fileTables, nullptr);
  EXPECT_EQ(fileTables->GetShownTable(), kInternal) << "Data Select from the file";
  EXPECT_EQ(Cell(fileTables, kTransform, 9, 0), "N     2Wo");
  EXPECT_EQ(ReportAzimuth(fileTables, false), " 12");
  EXPECT_EQ(ReportAzimuth(View<VQFPropView>(mode, VQPANE_PLOT), true), " 12");

  // The file panel shows its file's values and keeps them when the live settings change.
  auto* filePanel = View<VQFPropParamSetup>(mode, VQPANE_SETUP);
  ASSERT_NE(filePanel, nullptr);
  EXPECT_EQ(filePanel->m_rows.Items().size(), 6u);
  EXPECT_EQ(Value(filePanel, VQROW_PROP_DATA_SELECT), "Internal");
  // Lets pending work run before the size is read, so a height stored by the panel's placement
  // would show up in place of 222.
  run.Idle();
  int width = 0, height = 0;
  fileSystem->GetAlignPaneSize(width, height);
  EXPECT_EQ(height, 222) << "the panel's first placement stores nothing";
  // The live set now holds 1 and the file 2, so a file panel that read the live set at the refresh
  // would no longer say "Internal".
  run.Live().SetPropDataSelect(1);
  run.Manager().UpdateAllViews(VQHINT_REFRESH);
  EXPECT_EQ(Value(filePanel, VQROW_PROP_DATA_SELECT), "Internal");
  // The file set was built from the live one after Run(), so the same cell must agree in both
  // tables.
  EXPECT_EQ(Cell(fileTables, kInternal, 5, 1), Cell(Tables(), kInternal, 5, 1))
      << "its own values after a refresh";
  run.Idle();
  EXPECT_TRUE(vqui::SaveWindowPng(filePanel, vqtest::ArtefactPath("PanelsTablesTest", "file-panel", "png")));
}

TEST_F(PanelsTablesTest, PrintJobsToPdf) {
  Run();
  run.Manager().SwitchMode(VQMODE_PROP);
  {
    // The PDF and the dialog answer are prepared before the command, because SendMessage returns
    // only after the command has been handled and the pages are counted straight away. The block
    // ends this PdfFile before the next job makes its own.
    gditest::PdfFile pdf;
    run.Modals().Answer(ModalKind::PrintDialog, IDOK);
    Tables()->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(pdf.PageCount(), 1) << "the result view's own job";
    vqtest::WriteWholeFile(vqtest::ArtefactPath("PanelsTablesTest", "report", "pdf"),
                           pdf.Contents().toStdString());
  }
  {
    gditest::PdfFile pdf;
    run.Modals().Answer(ModalKind::PrintDialog, IDOK);
    View<VQPropView>(VQMODE_PROP, VQPANE_PLOT)->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    EXPECT_EQ(pdf.PageCount(), 2) << "the plot, then the report";
    vqtest::WriteWholeFile(vqtest::ArtefactPath("PanelsTablesTest", "plot-and-report", "pdf"),
                           pdf.Contents().toStdString());
  }
  // Stays -1 if no preview with pages ever appears, which sets that case apart from a wrong page
  // count.
  int previewPages = -1;
  // Registered before the command below, since the preview is modal and the test cannot act again
  // until it closes. The first function is the condition to wait for, the second closes the
  // preview once it holds.
  run.Modals().Run(ModalKind::PrintPreview, [&](vqui::ModalRun& modal) {
    modal.When(
        [&] {
          // Looks for a preview widget inside the visible top-level windows and accepts it only
          // with a page count above zero; until then the condition stays false.
          for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = w->isVisible() ? w->findChild<QPrintPreviewWidget*>() : nullptr)
              if (preview->pageCount() > 0) {
                // Stored while the preview is still open, as the widget is not used again after
                // the dialog ends.
                previewPages = preview->pageCount();
                return true;
              }
          return false;
        },
        [&] { modal.End(IDCANCEL); });
  });
  View<VQPropView>(VQMODE_PROP, VQPANE_PLOT)->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  EXPECT_EQ(previewPages, 2);
}

}  // namespace
