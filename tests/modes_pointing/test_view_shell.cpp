// The pointing views in the program: the view manager makes them by class name for the
// live mode and for a pointing file; the start row and the context menu's start command
// reach the run command through the disabled-command gate, so during a run they do nothing;
// the print command's second choice prints the statistics report.
#include <gtest/gtest.h>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"
#include "modes/pointing/VQFPointingView.h"
#include "modes/pointing/VQPointingLFView.h"
#include "modes/pointing/VQPointingParamSetup.h"
#include "modes/pointing/VQPointingView.h"
#include "platform/ui/dlgdriver.h"
#include "platform/ui/grab.h"
#include "platform/ui/uicore.h"
#include "platform/win/textfile.h"
#include "resources/ids.h"
#include "tests/core/test_datafile_util.h"
#include "tests/modes_pointing/support_view.h"
#include "tests/platform_win/temp_dir.h"
#include "tests/shell/support_app.h"
#include "tests/support/artefacts.h"

namespace {

using vqui::ModalKind;

TEST(PointingInTheProgram, StartRowAndContextStartReachRunOnlyWhileNoRunIsInProgress) {
  vqtest::AppRun run;
  ASSERT_TRUE(run.Start());
  VQViewManager& manager = run.Manager();
  auto* plot = DYNAMIC_DOWNCAST(VQPointingView, manager.FindView(VQMODE_POINTING, VQPANE_PLOT));
  ASSERT_NE(plot, nullptr);
  EXPECT_NE(nullptr, DYNAMIC_DOWNCAST(VQPointingParamSetup, manager.FindView(VQMODE_POINTING, VQPANE_SETUP)));
  EXPECT_NE(nullptr, DYNAMIC_DOWNCAST(VQPointingLFView, manager.FindView(VQMODE_POINTING, VQPANE_LARGEFONT)));
  run.Live().AttachDevice(new VQUsbDevice(&run.Live()));  // the run command needs a device
  manager.SwitchMode(VQMODE_POINTING);

  struct Case {
    const char* name;
    int running;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"start row", 0, [&] { plot->SendMessage(VQM_PARAMCHANGED, VQROW_PT_START, 0); }},
      {"context start", 0, [&] { run.Frame().SendMessage(WM_COMMAND, ID_CTX_POINTING_START, 0); }},
      {"start row during a run", 1, [&] { plot->SendMessage(VQM_PARAMCHANGED, VQROW_PT_START, 0); }},
      {"context start during a run", 1,
       [&] { run.Frame().SendMessage(WM_COMMAND, ID_CTX_POINTING_START, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run.Live().SetPointingRunning(c.running);
    const size_t seen = run.Modals().Seen().size();
    // Without focus results the start checks refuse with their message: the run came.
    if (!c.running) run.Modals().Answer(ModalKind::MessageBox, IDOK);
    c.press();
    const std::vector<vqui::ModalRequest> now = run.Modals().Seen();
    ASSERT_EQ(seen + (c.running ? 0 : 1), now.size());
    if (!c.running) {
      EXPECT_EQ(vqui::LoadResourceString(IDS_POINTING_NEEDS_FOCUS), now.back().text);
    }
  }
  run.Live().SetPointingRunning(0);
}

// A pointing file opened as the view manager opens one: its three file views take the
// file's data set as the current mode's.
TEST(PointingInTheProgram, AFileModeOfTypeThreeShowsTheFile) {
  vqtest::AppRun run;
  ASSERT_TRUE(run.Start());
  VQViewManager& manager = run.Manager();
  auto* system = new VQSystem;
  int type = 0;
  const std::string path = vqtest::FixturePath("pointing.ptd");
  ASSERT_EQ(0, LoadDataFile(path, *system, type));
  const int mode = manager.AddOpenFile(path, system);
  manager.AddFileViews(mode, type);
  manager.SwitchMode(mode);
  auto* plot = DYNAMIC_DOWNCAST(VQFPointingView, manager.FindView(mode, VQPANE_PLOT));
  auto* panel = DYNAMIC_DOWNCAST(VQFPointingParamSetup, manager.FindView(mode, VQPANE_SETUP));
  auto* table = DYNAMIC_DOWNCAST(VQFPointingLFView, manager.FindView(mode, VQPANE_LARGEFONT));
  ASSERT_NE(plot, nullptr);
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(table, nullptr);
  plot->OnInitialUpdate();
  CStdioFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
  plot->SendMessage(VQM_READDATAFILE, 0, reinterpret_cast<LPARAM>(&file));
  panel->OnInitialUpdate();
  table->OnInitialUpdate();
  manager.LayoutPanes();
  EXPECT_EQ(5, plot->GetSampleCount());
  EXPECT_EQ("Azimuth =  12\xB0", plot->AzimuthCaption());
  // The file panel's change reaches the plot and the table through the main frame's relay
  // to the current mode.
  run.Frame().SendMessage(VQM_FILEITEMCHANGED, VQROW_PT_FILTER, 0);
  EXPECT_EQ(0, plot->Calc().m_filter);
  EXPECT_EQ(1, plot->Calc().m_statsPresent);
  EXPECT_EQ(VQPointingCalc::StatText(plot->Calc().m_meanX, VQPointingCalc::kMean, true),
            table->CellText(4, 1));
  EXPECT_EQ(1, system->IsModified());
  vqui::ProcessPendingEvents();
  EXPECT_TRUE(
      vqui::SaveWindowPng(&run.Frame(), vqtest::ArtefactPath("PointingInTheProgram", "file-mode", "png")));
  system->SetModified(0);  // closing asks nothing
}

// Saving in the pointing mode: refused during a run and without pointing data.
TEST(PointingInTheProgram, SaveIsRefusedDuringARunAndWithoutData) {
  vqtest::AppRun run;
  ASSERT_TRUE(run.Start());
  run.Manager().SwitchMode(VQMODE_POINTING);
  struct Case {
    int running, data;
    UINT message;  // 0: past the refusals
  };
  for (const Case& c :
       {Case{1, 1, IDS_SAVE_POINTING_RUNNING}, Case{0, 0, IDS_SAVE_NO_POINTING}, Case{0, 1, 0}}) {
    SCOPED_TRACE(c.message);
    run.Live().SetPointingRunning(c.running);
    run.Live().SetPointingDataPresent(c.data);
    run.Modals().Answer(ModalKind::MessageBox, IDOK);
    run.Frame().SendMessage(WM_COMMAND, ID_DATA_SAVE, 0);
    const vqui::ModalRequest seen = run.Modals().Seen().back();
    if (c.message) {
      EXPECT_EQ(vqui::LoadResourceString(c.message), seen.text);
      EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), seen.type & MB_ICONMASK);
    } else {
      EXPECT_NE(vqui::LoadResourceString(IDS_SAVE_NO_POINTING), seen.text);
    }
  }
  run.Live().SetPointingRunning(0);
}

// The print command's choice 2 switches to the pointing mode and prints its table's report.
TEST(PointingInTheProgram, PrintChoiceTwoPrintsThePointingReport) {
  vqtest::AppRun run;
  ASSERT_TRUE(run.Start());
  TempDir dir;
  const std::string pdf = dir.File("report.pdf");
  setenv("VQ_PRINT_PDF", pdf.c_str(), 1);
  run.Modals().Run(ModalKind::Dialog, [](vqui::ModalRun& modal) {
    vqui::ClickItem(modal.Request().window, IDC_PRINT_PANE_FIRST + 2);
    vqui::ClickItem(modal.Request().window, IDOK);
  });
  run.Modals().Answer(ModalKind::PrintDialog, IDOK);
  run.Frame().SendMessage(WM_COMMAND, ID_DATA_PRINT, 0);
  unsetenv("VQ_PRINT_PDF");
  EXPECT_EQ(VQMODE_POINTING, run.Manager().GetMode());
  const std::string bytes = TempDir::Read(pdf);
  EXPECT_NE(std::string::npos, bytes.find("/Type /Page"));
}

}  // namespace
