// The program started in the test's process on the simulated scan head, as a user with an
// instrument starts it: the start-up dialogue through its dialogs, the alignment mode with
// the device, then a focus run from the toolbar.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/VQSystem.h"
#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "platform/ui/dlgdriver.h"
#include "platform/ui/uicore.h"
#include "platform/win/resource.h"
#include "resources/ids.h"
#include "shell/VQSplashWnd.h"
#include "tests/shell/support_app.h"

namespace vqtest {
namespace {

using vqui::ModalKind;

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
                 // The start-up picture may still be up: a key press takes it away (and is
                 // swallowed with every press until it has gone).
                 vqui::PressKey(VK_SHIFT);
                 vqui::RunEventLoopUntil([] { return VQSplashWnd::c_pSplashWnd == nullptr; }, 10000);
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

}  // namespace
}  // namespace vqtest
