// The propagation plot views in the running program: the live view from start-up in every
// mode, the panel's rows as the view manager passes them on (3D only with the external
// plot, the lens moved to the cursor), run and hold, cursor steps, the context menu, pane
// sizes kept per mode, the focus-run sections of a saved file, the two-page print job, and
// the file view of an opened focus-run file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "core/VQSystem.h"
#include "modes/propagation/VQFPropView.h"
#include "modes/propagation/VQPropView.h"
#include "platform/ui/grab.h"
#include "platform/ui/menu.h"
#include "platform/ui/recdc.h"
#include "platform/ui/uicore.h"
#include "platform/win/textfile.h"
#include "resources/ids_commands.h"
#include "resources/ids_frame.h"
#include "resources/ids_prop.h"
#include "resources/ids_strings.h"
#include "shell/VQDrawResources.h"
#include "tests/modes_propagation/support_prop.h"
#include "tests/platform_ui/test_gdi_util.h"
#include "tests/shell/support_app.h"
#include "tests/support/artefacts.h"

using proptest::TextRecord;
using vqui::ModalKind;

namespace {

// Each test starts its own program through AppRun, attaches a FakeDevice to the live data set and
// drives the plot view with the messages the panel, menu and frame would send. Results are read
// back from the view, the data set, the device's call list and the modal requests seen. Run()
// copies the points to the device, so a test that wants other points changes them before calling
// it.
class PropProgramTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so the tests can take a started program
  // for granted. The fixture keeps only a plain pointer to the device and does not delete it.
  void SetUp() override {
    ASSERT_TRUE(run.Start());
    device = new FakeDevice(&run.Live());
    run.Live().AttachDevice(device);
    points = proptest::RampPoints();
  }
  // The view is looked up afresh on each call. DYNAMIC_DOWNCAST gives null for a missing view or
  // one of another class, which the first test checks before the others rely on it.
  VQPropView* Live() {
    return DYNAMIC_DOWNCAST(VQPropView, run.Manager().FindView(VQMODE_PROP, VQPANE_PLOT));
  }
  // A focus run on the scripted device, then the refresh the measurement command gives.
  void Run(int select2D = 2) {
    // The script must be on the device before RunFocus() is called, and the scan range is set
    // before the results are refreshed.
    device->points = points;
    device->results = proptest::RampResults();
    VQSystem& live = run.Live();
    live.RunFocus();
    live.SetFocusScanRange(proptest::kRampFar, proptest::kRampNear);
    live.RefreshFocusResults();
    // Absolute lens counts are the position within a segment plus VQLENS_SEGMENT for each segment:
    // base 1600 in segment 1 gives 3200.
    live.MoveLens(points.basePosition + VQLENS_SEGMENT * points.segment[0]);
    // The selection is 1 for the external plot and 2 for the internal one. The next call shows
    // both cursors, so a test that hides them starts from a known state.
    live.SetProp2DSelect(select2D);
    live.SetPropCursor(1, 1);
    // The views take over the values set above at this refresh. A test that changes the data set
    // directly after Run() has to send the hint again.
    run.Manager().UpdateAllViews(VQHINT_REFRESH);
  }
  // SendMessage returns only after the view has handled the row, so the effects can be checked on
  // the next line. Any message box the row raises must have its answer queued beforehand.
  LRESULT Param(UINT row, int value) {
    return Live()->SendMessage(VQM_PARAMCHANGED, row, static_cast<LPARAM>(value));
  }
  // The message boxes seen so far, by string.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    // The cast lets this const method reach Modals(); the list is only read.
    for (const vqui::ModalRequest& r : const_cast<vqtest::AppRun&>(run).Modals().Seen())
      if (r.kind == ModalKind::MessageBox) out.push_back(r.text);
    return out;
  }

  vqtest::AppRun run;
  FakeDevice* device = nullptr;
  // Copied to the device by Run(); a change made after that has no effect on the run.
  VQFocusPoints points;
};

TEST_F(PropProgramTest, LivePlotViewExistsFromStartUpInEveryMode) {
  EXPECT_EQ(run.Manager().GetMode(), VQMODE_ALIGN);
  ASSERT_NE(Live(), nullptr);
  Run();
  // The ramp's lens position of 1000 counts becomes 1000 x 260 / 1600 = 162.5 pixels, cut to 162.
  EXPECT_EQ(Live()->GetInternalCursor(), 162) << "refreshed while hidden";
  CRecordingDC dc;
  Live()->DrawPlot(&dc);
  EXPECT_NE(TextRecord(dc, "Internal Propagation Plot "), nullptr);
}

TEST_F(PropProgramTest, MainWindowShowsThePropagationModeAfterARun) {
  // The external plot is selected because the 3D view is refused with the internal one.
  Run(1);
  run.Live().SetProp3DSelect(1);
  run.Manager().UpdateAllViews(VQHINT_REFRESH);
  run.Manager().SwitchMode(VQMODE_PROP);
  // Idle() lets the pending layout and painting finish before the pixels are read.
  run.Idle();
  const vqui::ClientPixels pixels = vqui::GrabClientPixels(Live());
  ASSERT_GT(pixels.width, 0);
  EXPECT_EQ(pixels.At(200, 60), RGB(255, 255, 255)) << "the plot's box in the plot pane";
  // The picture is kept for looking at; the test checks only that it could be written, not what it
  // shows.
  EXPECT_TRUE(
      vqui::SaveWindowPng(&run.Frame(), vqtest::ArtefactPath("PropProgramTest", "main-window", "png")));
}

TEST_F(PropProgramTest, FooterOfTheStatusBarOnlyOnPaper) {
  Run();
  // Counts only texts in the 10-point font whose box ends at 691, which separates the footer from
  // the other texts on the page. The printer DC and the print info are switched together, so the
  // two counts compare a whole print with a whole screen drawing.
  const auto footerTexts = [&](bool printer) {
    vqgdi::RecordingSetup setup;
    setup.printer = printer;
    CRecordingDC dc(setup);
    CPrintInfo info;
    Live()->DrawPlot(&dc, printer ? &info : nullptr);
    int n = 0;
    for (const vqgdi::DrawRecord& r : proptest::PageRecords(dc, vqgdi::DrawOp::DrawText))
      if (r.font == GetDrawResources()->GetFont(VQRES_FONT_10)->m_hObject && r.rect.bottom == 691) ++n;
    return n;
  };
  EXPECT_EQ(footerTexts(true), 10) << "the ten information panes";
  EXPECT_EQ(footerTexts(false), 0);
}

TEST_F(PropProgramTest, ThreeDViewOnlyWithTheExternalPlot) {
  Run(1);
  run.Live().SetProp3DSelect(1);
  run.Manager().UpdateAllViews(VQHINT_REFRESH);
  ASSERT_EQ(Live()->Get3DView(), 1);
  // The answer is queued first because the box is modal: Param() could not return without it.
  run.Modals().Answer(ModalKind::MessageBox, IDOK);
  Param(VQROW_PROP_2D_SELECT, 2);
  EXPECT_EQ(Live()->GetSelect2D(), 2) << "the internal plot stays selected";
  EXPECT_EQ(Live()->Get3DView(), 0);
  // Starting from -1 shows that the getters really wrote the values, since 0 is an expected
  // result.
  int show3D = -1, select = -1;
  run.Live().GetProp3DSelect(show3D);
  run.Live().GetProp2DSelect(select);
  EXPECT_EQ(show3D, 0);
  EXPECT_EQ(select, 2);
  EXPECT_EQ(run.Manager().GetMode(), VQMODE_PROP) << "the context command switched to the mode";

  // The second refusal: with the internal plot selected, asking for the 3D view raises a box and
  // changes neither the data set nor the view.
  run.Modals().Answer(ModalKind::MessageBox, IDOK);
  Param(VQROW_PROP_3D_PLOT, 1);
  run.Live().GetProp3DSelect(show3D);
  EXPECT_EQ(show3D, 0);
  EXPECT_EQ(Live()->Get3DView(), 0);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The mask keeps only the icon bits, so the box's buttons do not affect the comparison.
  EXPECT_EQ(run.Modals().Seen()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));

  Param(VQROW_PROP_2D_SELECT, 1);  // external: the 3D view may come on
  Param(VQROW_PROP_3D_PLOT, 1);
  run.Live().GetProp3DSelect(show3D);
  // The same row that was refused above now takes effect, and the count of boxes stays at two
  // because nothing is reported.
  EXPECT_EQ(show3D, 1);
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(PropProgramTest, MoveRowMovesTheLensToTheInternalCursor) {
  points.basePosition = 1600;
  points.segment[0] = 1;  // the lens at 3200 counts: the cursor at 518
  Run();
  // The lens at 3200 counts would give 3200 x 260 / 1600 = 520, but the internal cursor's range
  // ends at 518. The later move therefore goes to a slightly different place than where the lens
  // stands.
  ASSERT_EQ(Live()->GetInternalCursor(), 518);
  // Run() moves the lens itself, so its calls are dropped before counting.
  device->ClearCalls();
  Param(VQROW_PROP_MOVE_LENS, 0);
  EXPECT_EQ(device->CountOf("MoveLens"), 1);
  // The division gives 3187.7, cut to 3187. The device is told the position within the segment,
  // 3187 - 1600 = 1587.
  EXPECT_EQ(device->Calls().back(), "MoveLens(1587)") << "518 x 1600 / 260 = 3187, in the second segment";

  // During a pointing run: message 10057 and no move.
  run.Live().SetPointingRunning(1);
  device->ClearCalls();
  run.Modals().Answer(ModalKind::MessageBox, IDOK);
  Param(VQROW_PROP_MOVE_LENS, 0);
  EXPECT_EQ(device->CountOf("MoveLens"), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  // Pointing is ended here so that the checks below are refused for their own reasons and not for
  // this one.
  run.Live().SetPointingRunning(0);

  // The external plot, or no results: nothing.
  Param(VQROW_PROP_2D_SELECT, 1);
  Param(VQROW_PROP_MOVE_LENS, 0);
  Param(VQROW_PROP_2D_SELECT, 2);
  run.Live().ResetResults();
  Param(VQROW_PROP_MOVE_LENS, 0);
  // The calls were last cleared before the pointing case, so this one count covers all three
  // refusals. The last two are silent: the box count stays at one.
  EXPECT_EQ(device->CountOf("MoveLens"), 0);
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(PropProgramTest, RunAndHoldOnlyInThePropagationMode) {
  VQSystem& live = run.Live();
  // The mode travels in LPARAM. A message for another mode returns 0 and leaves the live state
  // alone.
  EXPECT_EQ(Live()->SendMessage(VQM_RUNSTATE, 0, VQMODE_ALIGN), 0);
  EXPECT_EQ(live.IsAlignLive(), 1);
  // WPARAM 0 holds and 1 runs. Holding stops alignment, profile and power density together.
  EXPECT_EQ(Live()->SendMessage(VQM_RUNSTATE, 0, VQMODE_PROP), 1);
  EXPECT_EQ(live.IsAlignLive(), 0);
  EXPECT_EQ(live.IsProfileLive(), 0);
  EXPECT_EQ(live.IsPowerDensityLive(), 0);
  EXPECT_EQ(Live()->SendMessage(VQM_RUNSTATE, 1, VQMODE_PROP), 1);
  EXPECT_EQ(live.IsAlignLive(), 1);
}

TEST_F(PropProgramTest, CursorStepsWithinTheirRanges) {
  points.basePosition = 1600;
  points.segment[0] = 1;
  Run();
  VQPropView* view = Live();
  // Direction 1 steps up and 0 steps down; the result tells whether the view took the step.
  const auto step = [&](int direction, int mode) {
    return view->SendMessage(VQM_CURSORSTEP, static_cast<WPARAM>(direction), mode);
  };
  EXPECT_EQ(step(1, VQMODE_ALIGN), 0) << "not in another mode";
  // A step at the end of the range still counts as handled and returns 1, though the cursor stays
  // where it is.
  EXPECT_EQ(step(1, VQMODE_PROP), 1);
  EXPECT_EQ(view->GetInternalCursor(), 518) << "the end of the internal range";
  EXPECT_EQ(step(0, VQMODE_PROP), 1);
  EXPECT_EQ(view->GetInternalCursor(), 517) << "a step may leave it odd";
  CRecordingDC dc;
  view->DrawPlot(&dc);
  // Two pixels share one sample, 517 / 2 = 516 / 2 = 258, so the text is the same for both.
  EXPECT_NE(TextRecord(dc, "X = 0.801 mm"), nullptr) << "517 and 516 share sample 258";

  Param(VQROW_PROP_2D_SELECT, 1);
  for (int i = 0; i < 3; ++i) step(0, VQMODE_PROP);
  EXPECT_EQ(view->GetExternalCursor(), 0);
  // More steps than the range holds, so the last ones must be stopped at 520.
  for (int i = 0; i < 525; ++i) step(1, VQMODE_PROP);
  EXPECT_EQ(view->GetExternalCursor(), 520);
  Param(VQROW_PROP_CURSOR, 0);
  EXPECT_EQ(step(0, VQMODE_PROP), 0) << "no step for a hidden cursor";
  EXPECT_EQ(view->GetExternalCursor(), 520);
}

TEST_F(PropProgramTest, ContextMenuIsTheFirstSubMenuAndItsCommandsReachTheCommandMap) {
  Run();
  run.Manager().SwitchMode(VQMODE_PROP);
  run.Modals().Answer(ModalKind::PopupMenu, ID_CTX_PROP_CURSOR_OFF);
  // Both coordinates as 0xFFFF are how Windows marks a context menu opened from the keyboard, with
  // no mouse position.
  Live()->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Live()->m_hWnd), MAKELPARAM(0xFFFF, 0xFFFF));
  run.Idle();
  // The menu carries every propagation context command.
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_CONTEXT));
  std::vector<UINT> items;
  // A std::function is needed because the lambda calls itself for nested submenus. A null menu
  // ends the loop at once.
  const std::function<void(CMenu*)> collect = [&](CMenu* m) {
    for (int i = 0; m && i < m->GetMenuItemCount(); ++i) {
      if (CMenu* sub = m->GetSubMenu(i)) collect(sub);
      else items.push_back(m->GetMenuItemID(i));
    }
  };
  collect(menu.GetSubMenu(0));
  menu.DestroyMenu();
  // The loop counts through the command numbers, so every number between the two ends must belong
  // to a context command in the menu.
  for (UINT id = ID_CTX_PROP_2D_SELECT; id <= ID_CTX_PROP_MOVE_LENS; ++id)
    EXPECT_NE(std::find(items.begin(), items.end(), id), items.end()) << id;
  int internalShown = -1, externalShown = -1;
  run.Live().GetPropCursor(internalShown, externalShown);
  // Run() had switched both cursors on, so zeros here prove that the menu's answer reached the
  // command.
  EXPECT_EQ(internalShown, 0);
  EXPECT_EQ(externalShown, 0);
}

TEST_F(PropProgramTest, PaneSizesAreKeptPerModeAcrossModeSwitches) {
  run.Manager().SwitchMode(VQMODE_PROP);
  auto& outer = run.Frame().m_wndOuterSplitter;
  auto& inner = run.Frame().m_wndInnerSplitter;
  // The user drags both bars: the plot view keeps the width, the panel the height.
  outer.SetColumnInfo(0, 612, 10);
  // A splitter only stores the size given to SetColumnInfo or SetRowInfo; RecalcLayout applies it
  // to the panes, as a dragged bar would.
  outer.RecalcLayout();
  inner.SetRowInfo(0, 321, 10);
  inner.RecalcLayout();
  run.Idle();
  int width = 0, height = 0;
  run.Live().GetPropPaneSize(width, height);
  EXPECT_EQ(width, 612);
  EXPECT_EQ(height, 321);
  run.Manager().SwitchMode(VQMODE_ALIGN);
  run.Idle();
  run.Live().GetPropPaneSize(width, height);
  EXPECT_EQ(width, 612) << "the hidden propagation views keep their mode's sizes";
  EXPECT_EQ(height, 321);
  run.Manager().SwitchMode(VQMODE_PROP);
  run.Idle();
  int current = 0, minimum = 0;
  // Coming back to the mode must restore the stored sizes to the splitters themselves, not just
  // keep them in the data set.
  outer.GetColumnInfo(0, current, minimum);
  EXPECT_EQ(current, 612);
  inner.GetRowInfo(0, current, minimum);
  EXPECT_EQ(current, 321);
}

TEST_F(PropProgramTest, SavedFileGetsTheFocusRunSectionsOfTheLiveDataSet) {
  Run();
  const std::string text = vqtest::Written([&](CStdioFile& file) {
    // The view gets the open file as a pointer in LPARAM and writes into it; Written() then hands
    // back the text for searching.
    EXPECT_EQ(Live()->SendMessage(VQM_WRITEDATAFILE, 0, reinterpret_cast<LPARAM>(&file)), 0);
  });
  for (const char* section :
       {"Type\t1\r\n", "[INTERNAL FOCUS RESULTS]", "[EXTERNAL FOCUS RESULTS]", "[TRANSFORM FOCUS RESULTS]",
        "[INTERNAL FOCUS POINTS]", "[EXTERNAL FOCUS POINTS]"})
    EXPECT_NE(text.find(section), std::string::npos) << section;
  EXPECT_NE(text.find("\t1136.0\t"), std::string::npos) << "live widths in tenths";
}

TEST_F(PropProgramTest, PlotPrintsTwoPagesPlotThenResults) {
  Run();
  run.Manager().SwitchMode(VQMODE_PROP);
  gditest::PdfFile pdf;
  ASSERT_TRUE(pdf.Valid());
  // The print dialog is answered in advance, as it opens while the command is being handled.
  run.Modals().Answer(ModalKind::PrintDialog, IDOK);
  Live()->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  run.Idle();
  EXPECT_EQ(pdf.PageCount(), 2);
  const std::string copy =
      vqtest::ArtefactPath("PropProgramTest.PlotPrintsTwoPagesPlotThenResults", "plot", "pdf");
  vqtest::WriteWholeFile(copy, pdf.Contents().toStdString());
}

TEST_F(PropProgramTest, FileViewDrawsItsFileAndKeepsItsStoredSizeAtTheFirstPlacement) {
  Run(1);
  std::unique_ptr<VQSystem> file = proptest::FileSetFrom(run.Live());
  file->SetAlignPaneSize(345, 456);
  // release() below empties the unique_ptr and passes the data set to the manager, so a plain
  // pointer is kept for reading the pane sizes.
  VQSystem* fileSystem = file.get();
  const int mode = run.Manager().AddOpenFile(run.Folder() + "run.frd", file.release());
  ASSERT_GE(mode, VQMODE_FIRST_FILE);
  run.Manager().AddFileViews(mode, VQFILE_FRD);
  auto* view = DYNAMIC_DOWNCAST(VQFPropView, run.Manager().FindView(mode, VQPANE_PLOT));
  ASSERT_NE(view, nullptr);
  run.Manager().SwitchMode(mode);
  // The initial update is called by hand after the switch; the file's stored width of 345 must
  // survive both and the layout in Idle().
  view->OnInitialUpdate();
  run.Idle();
  int width = 0, height = 0;
  fileSystem->GetAlignPaneSize(width, height);
  EXPECT_EQ(width, 345) << "the first placement stores nothing";
  EXPECT_EQ(view->GetSelect2D(), 1);
  CRecordingDC dc;
  view->DrawPlot(&dc);
  EXPECT_NE(TextRecord(dc, "External Propagation Plot "), nullptr);

  run.Frame().m_wndOuterSplitter.SetColumnInfo(0, 501, 10);
  run.Frame().m_wndOuterSplitter.RecalcLayout();
  run.Idle();
  // Only the column was dragged, so the width becomes 501 while the height keeps the stored 456.
  fileSystem->GetAlignPaneSize(width, height);
  EXPECT_EQ(width, 501);
  EXPECT_EQ(height, 456);

  // Every file view steps its cursor, whichever mode is current.
  run.Manager().SwitchMode(VQMODE_ALIGN);
  // The live view returns 0 for this same message in the alignment mode; the file view takes it
  // and moves from 0 to 1.
  EXPECT_EQ(view->SendMessage(VQM_CURSORSTEP, 1, VQMODE_ALIGN), 1);
  EXPECT_EQ(view->GetExternalCursor(), 1);
  // The file's Close row closes its file.
  run.Manager().SwitchMode(mode);
  // Closing removes the file from the manager, so neither the view nor the data set pointer is
  // used after this.
  view->SendMessage(VQM_FILEPARAMCHANGED, VQROW_PROP_CLOSE, 0);
  run.Idle();
  EXPECT_EQ(run.Manager().GetOpenFileCount(), 0);
}

}  // namespace
