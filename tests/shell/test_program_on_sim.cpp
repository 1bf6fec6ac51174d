// The program started in the test's process on the simulated scan head, as a user with an
// instrument starts it: the start-up dialogue through its dialogs, the alignment mode with
// the device, then a focus run from the toolbar.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/VQSystem.h"
#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "platform/ui/dlgdriver.h"
#include "platform/ui/uicore.h"
#include "platform/usb/recording.h"
#include "platform/win/resource.h"
#include "resources/ids.h"
#include "shell/VQSplashWnd.h"
#include "tests/shell/support_app.h"

namespace vqtest {
namespace {

using vqui::ModalKind;

// The number of the program's message with this text (0 for another text).
unsigned MessageOf(const std::string& text) {
  for (unsigned id = 10000; id < 10100; ++id)
    if (vqwin::LoadResourceString(id) == text) return id;
  return 0;
}

TEST(ProgramOnSimHead, GoesThroughTheStartUpDialogueAndRunsAFocusScanFromTheToolbar) {
  Watchdog dog(60, "program on the simulated head");
  auto head = std::make_shared<headsim::SimDriver>(headsim::PresetRoundBeam());
  AppOptions options;
  options.head = head;
  AppRun run(options);
  run.Modals().Answer(ModalKind::Dialog, IDOK);      // the head was found
  run.Modals().Answer(ModalKind::MessageBox, IDOK);  // a head new to the settings
  run.Modals().Answer(ModalKind::Dialog, IDOK);      // the reminder
  std::string range;
  run.Modals().Run(ModalKind::Dialog, [&range](vqui::ModalRun& modal) {
    CWnd* dlg = modal.Request().window;
    modal.When([dlg] { return dlg->IsWindowVisible() != 0; },
               [dlg, &range] {
                 range = dlg->GetDlgItemText(IDC_WL_RANGE);
                 // The start-up picture, still up, would swallow the first press.
                 VQSplashWnd::HideSplashScreen();
                 vqui::ClickItem(dlg, IDOK);  // the offered 632.8 nm
               });
  });
  ASSERT_TRUE(run.Start());
  EXPECT_EQ(run.Modals().Pending(), 0u);
  EXPECT_EQ(range, "Wavelength (400.0 - 1100.0) nm:");

  VQSystem& live = run.Live();
  EXPECT_EQ(run.Manager().GetMode(), VQMODE_ALIGN);
  ASSERT_NE(live.GetDevice(), nullptr);
  EXPECT_EQ(live.GetDevice()->IsOpen(), 1);
  EXPECT_EQ(live.IsDataGrabberStarted(), 1);
  EXPECT_EQ(live.IsWavelengthConfirmed(), 1);
  EXPECT_EQ(live.HasResults(), 0);

  // The focus button, enabled now that the data set has a device.
  run.Idle();
  VQToolBar& bar = run.Frame().m_wndToolBar;
  const int button = bar.CommandToIndex(ID_FOCUS_RUN);
  ASSERT_GE(button, 0);
  CRect rect;
  bar.GetItemRect(button, &rect);
  vqui::ClickAt(&bar, rect.CenterPoint());
  run.Idle();

  ASSERT_EQ(live.HasResults(), 1);
  EXPECT_EQ(live.IsLensAtWaistR(), 1) << "the lens waits at the R waist";
  EXPECT_EQ(run.Manager().GetMode(), VQMODE_ALIGN) << "a successful run leaves the mode";
  VQFocusResults results;
  live.GetFocusResults(results);
  EXPECT_EQ(results.error, 0);
  const double truth = head->GetTruth().external[2].m2;
  EXPECT_NEAR(results.m2[2], truth, 0.05 * truth);
  EXPECT_EQ(run.Modals().Pending(), 0u);
}

// A change of lens chosen in the start-up wavelength dialog ends the program: with the
// lens selected in the head (10066), or with the selection failed (10067, then 10066).
TEST(ProgramOnSimHead, ALensChangeAtStartUpEndsTheProgram) {
  struct Case {
    const char* what;
    bool failSwitch;
    std::vector<unsigned> messages;
  };
  for (const Case& c : {Case{"switched", false, {IDS_ACCESSORY_RESTART}},
                        Case{"switch failed", true, {IDS_ACCESSORY_SELECT_FAILED, IDS_ACCESSORY_RESTART}}}) {
    SCOPED_TRACE(c.what);
    Watchdog dog(60, "lens change at start-up");
    auto head = std::make_shared<vqusb::RecordingDriver>(
        std::make_shared<headsim::SimDriver>(headsim::PresetRoundBeam()));
    AppOptions options;
    options.head = head;
    AppRun run(options);
    run.Modals().Answer(ModalKind::Dialog, IDOK);
    run.Modals().Answer(ModalKind::MessageBox, IDOK);
    run.Modals().Answer(ModalKind::Dialog, IDOK);
    run.Modals().Run(ModalKind::Dialog, [](vqui::ModalRun& modal) {
      CWnd* dlg = modal.Request().window;
      modal.When([dlg] { return dlg->IsWindowVisible() != 0; },
                 [dlg] {
                   VQSplashWnd::HideSplashScreen();
                   vqui::ClickItem(dlg, IDC_WL_CHANGE_LENS);
                 });
    });
    run.Modals().Run(ModalKind::Dialog, [](vqui::ModalRun& modal) {
      CWnd* list = modal.Request().window;
      modal.When([list] { return list->IsWindowVisible() != 0; },
                 [list] {
                   vqui::ChooseItemEntry(list, IDC_LENS_LIST, 1);
                   vqui::ClickItem(list, IDOK);
                 });
    });
    run.Modals().Run(ModalKind::PropertySheet, [&](vqui::ModalRun& modal) {
      if (c.failSwitch) head->FailAll(vqusb::CallMatch::Request(0xB6, vqusb::kDirectionOut));
      modal.End(ID_WIZFINISH);
    });
    for (size_t i = 0; i < c.messages.size(); ++i) run.Modals().Answer(ModalKind::MessageBox, IDOK);

    run.Start();
    const auto seen = run.Modals().Seen();
    ASSERT_EQ(seen.size(), 6 + c.messages.size());
    std::vector<unsigned> shown;
    for (size_t i = 6; i < seen.size(); ++i) shown.push_back(MessageOf(seen[i].text));
    EXPECT_EQ(shown, c.messages);
    EXPECT_TRUE(!run.App().m_pMainWnd || !run.App().m_pMainWnd->m_hWnd) << "the main window is closed";
    EXPECT_EQ(run.Live().IsDataGrabberStarted(), 0);
    ASSERT_NE(run.Live().GetDevice(), nullptr) << "the device stays until the data set goes";
    head->ClearFaults();
  }
}

}  // namespace
}  // namespace vqtest
