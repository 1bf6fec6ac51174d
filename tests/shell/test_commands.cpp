// The command map's update rules through the frame's routing (active view, frame,
// application, view manager), over the live data set with and without a device, with and
// without focus results, in each live mode and in a file mode; and the simple commands:
// modes, zoom, run and hold, cursor steps, the context items.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"
#include "platform/ui/cmdui.h"
#include "resources/ids.h"
#include "tests/shell/support_app.h"
#include "tests/shell/support_views.h"

namespace vqtest {
namespace {

std::string Fixture(const char* name) { return std::string(VQ_CORE_FIXTURES) + name; }

// What an update handler did to a command: enabled (-1 untouched), checked (-1 untouched).
struct Probe : CCmdUI {
  int enabled = -1;
  int checked = -1;
  void Enable(BOOL on) override {
    enabled = on ? 1 : 0;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked = check; }
  void SetRadio(BOOL) override {}
  void SetText(LPCSTR) override {}
};

// The state of a command as a menu would show it: "E" enabled or "D" disabled, then "+"
// checked, "-" unchecked or "." mark untouched.
std::string State(VQMainFrame& frame, UINT id) {
  Probe probe;
  probe.m_nID = id;
  probe.DoUpdate(&frame, TRUE);
  std::string s = probe.enabled == 0 ? "D" : "E";
  s += probe.checked < 0 ? "." : probe.checked ? "+" : "-";
  return s;
}

// A device object for the live data set: the rules look only at whether there is one.
void GiveDevice(VQSystem& live) { live.AttachDevice(new VQUsbDevice(&live)); }

// A focus run's results in the live data set, as the reader stores them from a file.
void GiveResults(VQSystem& live) {
  int type = 0;
  ASSERT_EQ(LoadDataFile(Fixture("focusrun.frd"), live, type), 0);
  ASSERT_TRUE(live.HasResults());
}

int OpenFixture(AppRun& run, const char* name) {
  auto* system = new VQSystem;
  int type = 0;
  EXPECT_EQ(LoadDataFile(Fixture(name), *system, type), 0);
  const int mode = run.Manager().AddOpenFile(Fixture(name), system);
  run.Manager().AddFileViews(mode, type);
  return mode;
}

struct Row {
  UINT id;
  const char* expected;
};

void ExpectStates(VQMainFrame& frame, const std::vector<Row>& rows) {
  for (const Row& r : rows) EXPECT_EQ(State(frame, r.id), r.expected) << "command " << r.id;
}

TEST(CommandUpdateTest, WithoutADeviceOnlyTheFileModeAndHelpCommandsStay) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_EQ(run.Live().GetDevice(), nullptr);
  ExpectStates(run.Frame(), {
                                {ID_DATA_SAVE, "E."},
                                {ID_DATA_OPEN, "E."},
                                {ID_DATA_CLOSE, "D."},
                                {ID_DATA_CLOSE_ALL, "D."},
                                {ID_DATA_QUICK_SAVE, "E."},
                                {ID_DATA_PRINT, "E."},
                                {ID_DATA_PRINT_PREVIEW, "D."},
                                {ID_MODE_ALIGN, "D+"},
                                {ID_MODE_PROP, "E-"},
                                {ID_MODE_POINTING, "E-"},
                                {ID_MODE_SECMOM, "E-"},
                                {ID_MODE_USERSETUP, "E-"},
                                {ID_CUSTOMIZE, "D."},
                                {ID_ALIGN_ZOOM, "D."},
                                {ID_RUN, "D."},
                                {ID_HOLD, "D."},
                                {ID_FOCUS_RUN, "D."},
                                {ID_MULTI_FOCUS_RUN, "D."},
                                {ID_MOVE_LENS, "D."},
                                {ID_CLIP_LEVELS, "D."},
                                {ID_SPECIAL_WEIGHTS, "D."},
                                {ID_DEVICE_RESET, "D."},
                                {ID_STATISTICS_WIZARD, "E."},
                                {ID_FOCUS_REFIT, "D."},
                                {ID_MULTI_FOCUS_CHOICE, "D."},
                                {ID_WAVELENGTH, "D."},
                                {ID_ACCESSORIES, "D."},
                                {ID_OPTIONS, "D."},
                                {ID_MOVE_TO_WAIST_X, "D."},
                                {ID_MOVE_TO_WAIST_R, "D."},
                                {ID_CURSOR_PREV, "D."},
                                {ID_CURSOR_NEXT, "D."},
                                {ID_HELP_TOPIC7, "E."},
                                {ID_HELP_TOPIC8, "E."},
                                {ID_HELP_SUPPORT_MAIL, "E."},
                                {ID_HELP_HOME_PAGE, "E."},
                                {ID_TIP_OF_THE_DAY, "E."},
                                {ID_HELP_CONTENTS, "E."},
                                {ID_INDICATOR_LENSPOS, "D."},
                                {ID_OPEN_FILE_FIRST, "E."},
                                {ID_APP_ABOUT, "E."},
                                {ID_APP_EXIT, "E."},
                            });
}

TEST(CommandUpdateTest, WithADeviceByModeAndFocusResults) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  VQMainFrame& frame = run.Frame();
  VQViewManager& manager = run.Manager();
  GiveDevice(run.Live());

  // Alignment, no results: the profile is live, so run is marked and off, hold on.
  ExpectStates(frame, {
                          {ID_DATA_PRINT_PREVIEW, "E."},
                          {ID_CUSTOMIZE, "E."},
                          {ID_ALIGN_ZOOM, "E."},
                          {ID_RUN, "D+"},
                          {ID_HOLD, "E-"},
                          {ID_FOCUS_RUN, "E."},
                          {ID_MOVE_LENS, "D."},
                          {ID_INDICATOR_LENSPOS, "D."},
                          {ID_SPECIAL_WEIGHTS, "E-"},
                          {ID_MOVE_TO_WAIST_X, "D-"},
                          {ID_CURSOR_NEXT, "D."},
                          {ID_DATA_CLOSE, "D."},
                          {ID_WAVELENGTH, "E."},
                          {ID_DEVICE_RESET, "E."},
                      });
  run.Live().SetProfileLive(0);
  ExpectStates(frame, {{ID_RUN, "E-"}, {ID_HOLD, "D+"}});

  // Propagation: the cursor steps follow the plot shown and what it has to show.
  manager.SwitchMode(VQMODE_PROP);
  ExpectStates(frame, {{ID_MODE_PROP, "D+"}, {ID_MODE_ALIGN, "E-"}, {ID_CURSOR_NEXT, "D."}, {ID_RUN, "E-"}});
  GiveResults(run.Live());
  run.Live().SetProp2DSelect(1);
  run.Live().SetPropCursor(1, 1);
  ExpectStates(
      frame,
      {{ID_CURSOR_NEXT, "E."}, {ID_CURSOR_PREV, "E."}, {ID_MOVE_LENS, "E."}, {ID_INDICATOR_LENSPOS, "E."}});
  run.Live().SetPropCursor(1, 0);
  ExpectStates(frame, {{ID_CURSOR_NEXT, "D."}});
  run.Live().SetProp2DSelect(2);
  EXPECT_EQ(State(frame, ID_CURSOR_NEXT), run.Live().HasFocusPoints() ? "E." : "D.");
  // At a waist its command is marked and off; away from it, unmarked and on.
  for (UINT id : {ID_MOVE_TO_WAIST_X, ID_MOVE_TO_WAIST_Y, ID_MOVE_TO_WAIST_R}) {
    const int at = id == ID_MOVE_TO_WAIST_X   ? run.Live().IsLensAtWaistX()
                   : id == ID_MOVE_TO_WAIST_Y ? run.Live().IsLensAtWaistY()
                                              : run.Live().IsLensAtWaistR();
    EXPECT_EQ(State(frame, id), at ? "D+" : "E-") << id;
  }

  // Pointing: run while no run is in progress, hold while one is; the cursor by its flag.
  manager.SwitchMode(VQMODE_POINTING);
  ExpectStates(frame, {{ID_RUN, "E-"}, {ID_HOLD, "D+"}, {ID_CURSOR_NEXT, "E."}});
  run.Live().SetPointingRunning(1);
  run.Live().SetPointingCursor(0);
  ExpectStates(frame, {{ID_RUN, "D+"}, {ID_HOLD, "E-"}, {ID_CURSOR_NEXT, "D."}});
  run.Live().SetPointingRunning(0);

  // Second moments by the acquisition flag; the user setup has neither run nor hold.
  manager.SwitchMode(VQMODE_SECMOM);
  ExpectStates(frame, {{ID_RUN, "D+"}, {ID_HOLD, "E-"}, {ID_CURSOR_PREV, "D."}});
  manager.SwitchMode(VQMODE_USERSETUP);
  ExpectStates(frame, {{ID_RUN, "D+"}, {ID_HOLD, "D+"}, {ID_MODE_USERSETUP, "D+"}, {ID_CURSOR_NEXT, "D."}});

  // Special weights: marked by the setting, whatever else.
  run.Live().AttachDevice(nullptr);
  EXPECT_EQ(State(frame, ID_SPECIAL_WEIGHTS), "D.");
}

TEST(CommandUpdateTest, InAFileModeMeasurementIsOffAndTheFileCommandsOn) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  GiveDevice(run.Live());
  const int mode = OpenFixture(run, "focusrun.frd");
  run.Manager().SwitchMode(mode);
  ASSERT_TRUE(run.Manager().GetSystem(-2)->HasResults());
  ExpectStates(run.Frame(), {
                                {ID_DATA_CLOSE, "E."},
                                {ID_DATA_CLOSE_ALL, "E."},
                                {ID_DATA_SAVE, "E."},
                                {ID_DATA_PRINT, "E."},
                                {ID_DATA_PRINT_PREVIEW, "D."},
                                {ID_RUN, "D."},
                                {ID_HOLD, "D."},
                                {ID_FOCUS_RUN, "D."},
                                {ID_MOVE_LENS, "D."},
                                {ID_MOVE_TO_WAIST_R, "D."},
                                {ID_CURSOR_NEXT, "E."},
                                {ID_CURSOR_PREV, "E."},
                                {ID_MODE_ALIGN, "E-"},
                                {ID_MODE_PROP, "E-"},
                                {ID_STATISTICS_WIZARD, "E."},
                                {ID_WAVELENGTH, "D."},
                                {ID_OPEN_FILE_FIRST, "E."},
                            });
  // The alignment context items are off in a file mode; the propagation ones mostly on.
  ExpectStates(run.Frame(), {{ID_CTX_ALIGN_ZOOM, "D."},
                             {ID_CTX_PROP_DISPLAY_SELECT, "D."},
                             {ID_CTX_PROP_MOVE_LENS, "D."},
                             {ID_CTX_PROP_2D_SELECT, "E."},
                             {ID_CTX_POINTING_START, "D."},
                             {ID_CTX_POINTING_MODE, "E."},
                             {ID_CTX_SECMOM_NOISE_CLIP_ON, "D."},
                             {ID_CTX_SECMOM_MODE, "E."}});
}

TEST(CommandUpdateTest, ContextItemsAreMarkedByTheirSettings) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  VQSystem& live = run.Live();
  live.SetProfileShow(1);
  live.SetPowerDensityShow(0);
  live.SetProp3DSelect(0);
  live.SetPropCursor(1, 0);
  live.SetPointingAuxOption(1);
  live.SetPointingCursor(0);
  ExpectStates(run.Frame(), {
                                {ID_CTX_ALIGN_PROFILE_SHOW, "E+"},
                                {ID_CTX_ALIGN_PROFILE_HIDE, "E-"},
                                {ID_CTX_ALIGN_PD_SHOW, "E-"},
                                {ID_CTX_ALIGN_PD_HIDE, "E+"},
                                {ID_CTX_ALIGN_ZOOM, "E."},
                                {ID_CTX_PROP_3D_SHOW, "E-"},
                                {ID_CTX_PROP_3D_HIDE, "E+"},
                                {ID_CTX_PROP_CURSOR_ON, "E+"},
                                {ID_CTX_PROP_EXT_CURSOR_OFF, "E+"},
                                {ID_CTX_POINTING_AUX_ON, "E+"},
                                {ID_CTX_POINTING_CURSOR_OFF, "E+"},
                                {ID_CTX_SECMOM_NOISE_CLIP_OFF, "E+"},
                                {ID_CTX_SECMOM_BKGND_SUB_ON, "E-"},
                            });
}

// ---- the simple commands -------------------------------------------------------------------

void Command(AppRun& run, UINT id) { run.Frame().SendMessage(WM_COMMAND, id, 0); }

TEST(SimpleCommandTest, ModesZoomRunHoldAndCursorReachTheViews) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  GiveDevice(run.Live());
  VQViewManager& manager = run.Manager();

  Command(run, ID_MODE_PROP);
  EXPECT_EQ(manager.GetMode(), VQMODE_PROP);
  Command(run, ID_MODE_PROP);  // disabled in its own mode: nothing happens
  Command(run, ID_MODE_USERSETUP);
  EXPECT_EQ(manager.GetMode(), VQMODE_USERSETUP);
  Command(run, ID_MODE_ALIGN);

  // The zoom steps 1, 2, 4, 8, 16 and round again.
  std::vector<int> zooms;
  for (int i = 0; i < 6; ++i) {
    Command(run, ID_ALIGN_ZOOM);
    int z = 0;
    run.Live().GetAlignZoom(z);
    zooms.push_back(z);
  }
  EXPECT_EQ(zooms, (std::vector<int>{2, 4, 8, 16, 1, 2}));

  ViewNotes().clear();
  run.Live().SetProfileLive(0);
  Command(run, ID_RUN);
  // Every view gets the run state with the current mode, the hidden ones of other modes too.
  EXPECT_EQ(ViewsThatGot(VQM_RUNSTATE, 1).size(), 9u);
  for (const ViewNote& n : ViewNotes()) {
    if (n.message == VQM_RUNSTATE) {
      EXPECT_EQ(n.lParam, VQMODE_ALIGN);
    }
  }

  manager.SwitchMode(VQMODE_POINTING);
  ViewNotes().clear();
  Command(run, ID_CURSOR_NEXT);
  Command(run, ID_CURSOR_PREV);
  EXPECT_EQ(ViewsThatGot(VQM_CURSORSTEP, 1).size(), 9u);
  EXPECT_EQ(ViewsThatGot(VQM_CURSORSTEP, 0).size(), 9u);
}

TEST(SimpleCommandTest, SecondMomentsModeIsRefusedDuringAPointingRunAwayFromTheRWaist) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  GiveDevice(run.Live());
  GiveResults(run.Live());
  run.Live().SetPointingRunning(1);
  ASSERT_FALSE(run.Live().IsLensAtWaistR()) << "the fixture's lens stands away from the R waist";
  run.Modals().Answer(vqui::ModalKind::MessageBox, IDOK);
  Command(run, ID_MODE_SECMOM);
  EXPECT_EQ(run.Manager().GetMode(), VQMODE_ALIGN);
  ASSERT_EQ(run.Modals().Seen().size(), 1u);
  EXPECT_EQ(run.Modals().Seen()[0].text, vqui::LoadResourceString(IDS_LENS_MOVE_REFUSED));
  EXPECT_TRUE(run.Modals().Seen()[0].type & MB_ICONSTOP);
}

TEST(SimpleCommandTest, ContextItemsSwitchToTheirModeAndSelectOrSetTheRow) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  GiveDevice(run.Live());
  VQViewManager& manager = run.Manager();

  ViewNotes().clear();
  Command(run, ID_CTX_POINTING_AUX_ON);
  EXPECT_EQ(manager.GetMode(), VQMODE_POINTING);
  int aux = 0;
  run.Live().GetPointingAuxOption(aux);
  EXPECT_EQ(aux, 1);
  // Select the row with the value, then the change, to every view; then a refresh.
  std::vector<std::pair<UINT, LPARAM>> order;
  for (const ViewNote& n : ViewNotes())
    if (n.view == "VQPointingParamSetup") order.emplace_back(n.message, n.lParam);
  const std::vector<std::pair<UINT, LPARAM>> expected = {
      {0, VQHINT_LAYOUT}, {VQM_SETITEM, 1}, {VQM_PARAMCHANGED, 1}, {0, VQHINT_REFRESH}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(ViewsThatGot(VQM_SETITEM, IDS_HELP_PT_AUX).size(), 9u);

  // A press selects the row only, then sends the change with -1.
  ViewNotes().clear();
  Command(run, ID_CTX_ALIGN_CALIBRATE);
  EXPECT_EQ(manager.GetMode(), VQMODE_ALIGN);
  for (const ViewNote& n : ViewNotes())
    if (n.message == VQM_SETITEM || n.message == VQM_PARAMCHANGED) {
      EXPECT_EQ(n.wParam, IDS_HELP_ALIGN_CALIBRATE);
      EXPECT_EQ(n.lParam, -1);
    }
  EXPECT_EQ(ViewsThatGot(VQM_PARAMCHANGED, IDS_HELP_ALIGN_CALIBRATE).size(), 9u);

  // In a file mode there is no switch, and the file messages reach its views only.
  const int mode = OpenFixture(run, "profile.prd");
  manager.SwitchMode(mode);
  ViewNotes().clear();
  Command(run, ID_CTX_PROP_2D_SELECT);
  EXPECT_EQ(manager.GetMode(), mode);
  EXPECT_EQ(ViewsThatGot(VQM_FILESETITEM, IDS_HELP_PROP_2D_SELECT),
            (std::vector<std::string>{"VQFAlignView", "VQFAlignParamSetup", "VQFAlignLFView"}));
  EXPECT_TRUE(ViewsThatGot(VQM_SETITEM, IDS_HELP_PROP_2D_SELECT).empty());
}

}  // namespace
}  // namespace vqtest

namespace vqtest {
namespace {

TEST(PrintCommandTest, TheChosenViewGetsThePrintCommand) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  run.Live().AttachDevice(new VQUsbDevice(&run.Live()));
  const struct {
    UINT command;
    int offset;  // the radio button after the first
    const char* view;
    int mode;
  } cases[] = {
      {ID_DATA_PRINT, 0, "VQAlignView", VQMODE_ALIGN},
      {ID_DATA_PRINT, 1, "VQExtPropLFView", VQMODE_PROP},
      {ID_DATA_PRINT_PREVIEW, 2, "VQPointingLFView", VQMODE_POINTING},
      {ID_DATA_PRINT, 3, nullptr, VQMODE_SECMOM},  // no views in this build: nothing is printed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    run.Manager().SwitchMode(VQMODE_ALIGN);
    ViewNotes().clear();
    run.Modals().Run(vqui::ModalKind::Dialog, [offset = c.offset](vqui::ModalRun& modal) {
      EXPECT_EQ(modal.Request().id, IDD_PRINT_PANE);
      EXPECT_EQ(modal.Request().window->SendMessage(WM_COMMANDHELP, 0, 0), TRUE) << "F1 shows nothing";
      modal.Request().window->CheckRadioButton(IDC_PRINT_PANE_FIRST, IDC_PRINT_PANE_FIRST + 3,
                                               IDC_PRINT_PANE_FIRST + offset);
      modal.Request().window->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PRINT_PANE_FIRST + offset, BN_CLICKED),
                                          0);
      modal.Request().window->SendMessage(WM_COMMAND, IDOK, 0);
    });
    run.Frame().SendMessage(WM_COMMAND, c.command, 0);
    const UINT printed = c.command == ID_DATA_PRINT ? ID_FILE_PRINT : ID_FILE_PRINT_PREVIEW;
    EXPECT_EQ(ViewsThatGot(WM_COMMAND, printed),
              c.view ? std::vector<std::string>{c.view} : std::vector<std::string>{});
    EXPECT_EQ(run.Manager().GetMode(), c.mode);
  }
  // Cancel prints nothing.
  ViewNotes().clear();
  run.Modals().Answer(vqui::ModalKind::Dialog, IDCANCEL);
  run.Frame().SendMessage(WM_COMMAND, ID_DATA_PRINT, 0);
  EXPECT_TRUE(ViewsThatGot(WM_COMMAND, ID_FILE_PRINT).empty());
}

}  // namespace
}  // namespace vqtest
