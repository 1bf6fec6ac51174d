// The view manager in the running program: which views a message reaches, the main frame's
// relays, the data set of a mode, the panes of a mode and their sizes kept per mode, the
// empty panes of a mode without views, and the halved panes before the end of start-up.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "core/VQViewHooks.h"
#include "platform/ui/uicore.h"
#include "resources/ids.h"
#include "shell/VQADoc.h"
#include "tests/shell/support_app.h"
#include "tests/shell/support_views.h"

namespace vqtest {
namespace {

// Starts the program for each test, opens a profile file as a further mode and drives the view
// manager, reading the outcome mostly from a shared log in which the views note what reaches them.
// The log keeps growing, so a test clears it before the step it measures. Pane sizes are read from
// the two splitters, and the sizes remembered for a mode from the data set that belongs to it. The
// limit on open files is tested on a run of its own, without the profile file, so that all places
// are free at its start.
const std::vector<std::string> kAlignViews = {"VQAlignView", "VQAlignParamSetup", "VQAlignLFView"};
const std::vector<std::string> kFileViews = {"VQFAlignView", "VQFAlignParamSetup", "VQFAlignLFView"};
// The order counts, because whole vectors are compared: the live modes first, the file mode last,
// and three views per mode, which makes 4 x 3 = 12.
const std::vector<std::string> kEveryView = {"VQAlignView",    "VQAlignParamSetup",    "VQAlignLFView",
                                             "VQPropView",     "VQPropParamSetup",     "VQExtPropLFView",
                                             "VQPointingView", "VQPointingParamSetup", "VQPointingLFView",
                                             "VQFAlignView",   "VQFAlignParamSetup",   "VQFAlignLFView"};

// The program with a profile file open (its views after the live modes').
class ViewManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.Start());
    // Not deleted here once AddOpenFile has accepted it; after a refusal the caller still has to
    // delete it, as the limit test does.
    auto* system = new VQSystem;
    int type = 0;
    const std::string path = std::string(VQ_CORE_FIXTURES) + "profile.prd";
    // Loading comes first because it fills in the type that AddFileViews needs further down.
    ASSERT_EQ(LoadDataFile(path, *system, type), 0);
    fileMode = run.Manager().AddOpenFile(path, system);
    ASSERT_GE(fileMode, VQMODE_FIRST_FILE);
    run.Manager().AddFileViews(fileMode, type);
    // Drops what the views noted during start-up and opening, so that each test begins with an
    // empty log.
    ViewNotes().clear();
  }
  VQViewManager& Manager() { return run.Manager(); }
  int OuterWidth() {
    int current = 0, minimum = 0;
    run.Frame().m_wndOuterSplitter.GetColumnInfo(0, current, minimum);
    return current;
  }
  int InnerHeight() {
    int current = 0, minimum = 0;
    run.Frame().m_wndInnerSplitter.GetRowInfo(0, current, minimum);
    return current;
  }
  // The user drags the splitter bars to these sizes.
  void Drag(int width, int height) {
    // SetColumnInfo and SetRowInfo merely record the wanted size; RecalcLayout applies it, and
    // without that call the current sizes read back would be the old ones. The 10 is the minimum
    // size.
    run.Frame().m_wndOuterSplitter.SetColumnInfo(0, width, 10);
    run.Frame().m_wndOuterSplitter.RecalcLayout();
    run.Frame().m_wndInnerSplitter.SetRowInfo(0, height, 10);
    run.Frame().m_wndInnerSplitter.RecalcLayout();
  }

  AppRun run;
  int fileMode = -1;
};

// Four of the messages reach all twelve views whatever the mode; the two file messages and the
// print message stay with the views of the current mode, which may be a live one or the file's.
TEST_F(ViewManagerTest, SendToViewsReachesEveryViewOrOnlyTheCurrentModes) {
  const struct {
    UINT message;
    int mode;  // 0: the file mode
    const std::vector<std::string>* views;
  } cases[] = {
      {VQM_PARAMCHANGED, VQMODE_ALIGN, &kEveryView},
      {VQM_SETITEM, VQMODE_PROP, &kEveryView},
      {VQM_RUNSTATE, VQMODE_ALIGN, &kEveryView},
      {VQM_SECMOMREFRESH, VQMODE_ALIGN, &kEveryView},
      {VQM_FILEPARAMCHANGED, VQMODE_ALIGN, &kAlignViews},
      {VQM_FILESETITEM, VQMODE_ALIGN, &kAlignViews},
      {VQM_PRINTRESULTS, VQMODE_ALIGN, &kAlignViews},
      {VQM_FILEPARAMCHANGED, 0, &kFileViews},
      {VQM_PRINTRESULTS, 0, &kFileViews},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + " in mode " + std::to_string(c.mode));
    // The file mode's number is known only at run time, so the table holds 0 in its place.
    Manager().SwitchMode(c.mode ? c.mode : fileMode);
    // Cleared after the switch and for each case, since some cases send the same message with the
    // same number: VQM_PRINTRESULTS in the file mode would otherwise still count the align views
    // from before.
    ViewNotes().clear();
    Manager().SendToViews(c.message, 15001, 7);
    EXPECT_EQ(ViewsThatGot(c.message, 15001), *c.views);
  }
}

TEST_F(ViewManagerTest, TheFrameRelaysTheViewsNoticesThroughTheViewManager) {
  // SetUp opened the file without switching to it, so the align mode is current and its three
  // views are the ones that get the file and print notices.
  const struct {
    UINT sent;
    UINT relayed;
    const std::vector<std::string>* views;
  } cases[] = {
      {VQM_ITEMCHANGED, VQM_PARAMCHANGED, &kEveryView},
      {VQM_FILEITEMCHANGED, VQM_FILEPARAMCHANGED, &kAlignViews},
      {VQM_PRINTRESULTS, VQM_PRINTRESULTS, &kAlignViews},
  };
  for (const auto& c : cases) {
    ViewNotes().clear();
    // The sending view travels as lParam and must arrive unchanged, so that a receiver can tell
    // who made the change.
    const LPARAM view = reinterpret_cast<LPARAM>(Manager().FindView(VQMODE_ALIGN, VQPANE_PLOT));
    EXPECT_EQ(run.Frame().SendMessage(c.sent, 15012, view), 1);
    EXPECT_EQ(ViewsThatGot(c.relayed, 15012), *c.views);
    for (const ViewNote& n : ViewNotes()) {
      // The log may hold other messages as well; only the relayed one has to carry the sender.
      if (n.message == c.relayed) {
        EXPECT_EQ(n.lParam, view);
      }
    }
  }
}

TEST_F(ViewManagerTest, SendToViewsFromAnotherThreadIsDeliveredOnTheUserInterfaceThread) {
  // A plain bool is enough, as it is read after the join.
  bool sent = false;
  std::thread server([&] {
    Manager().SendToViews(VQM_PARAMCHANGED, 15101, 2);
    sent = true;
  });
  // The loop has to run before the join: the views are reached on this thread, so joining first
  // would hold up the very messages being waited for. It gives up after 5 s.
  EXPECT_TRUE(
      vqui::RunEventLoopUntil([&] { return ViewsThatGot(VQM_PARAMCHANGED, 15101).size() == 12; }, 5000));
  server.join();
  EXPECT_TRUE(sent);
}

TEST_F(ViewManagerTest, TheCoresHooksReachTheLiveDataSetAndPostHintsFromOtherThreads) {
  EXPECT_EQ(vqcore::LiveSystem(), Manager().GetSystem(0));
  std::thread worker([] { vqcore::UpdateAllViews(VQHINT_STAGEMOVED); });  // returns at once
  // Joined before the event loop runs, which works because the hook just posts the hint and does
  // not wait for its delivery.
  worker.join();
  const auto stageMoved = [] {
    size_t n = 0;
    // An update hint is noted with message 0 and the hint in lParam.
    for (const ViewNote& note : ViewNotes()) n += note.message == 0 && note.lParam == VQHINT_STAGEMOVED;
    return n;
  };
  // Still nothing here, which proves that the hint was posted and not carried out on the worker's
  // thread.
  EXPECT_EQ(stageMoved(), 0u);
  EXPECT_TRUE(vqui::RunEventLoopUntil([&] { return stageMoved() == kEveryView.size(); }, 5000));
  run.Stop();
  // Stopping the program withdraws the hook, so the core no longer sees a live data set.
  EXPECT_EQ(vqcore::LiveSystem(), nullptr);
}

TEST_F(ViewManagerTest, EachModeHasItsDataSet) {
  // -2 asks for the current mode's data set and 0 for the live one; in a live mode both are the
  // same object. The numbers 1 and -1 have none.
  EXPECT_EQ(Manager().GetSystem(-2), Manager().GetSystem(0));
  EXPECT_EQ(Manager().GetSystem(1), nullptr);
  EXPECT_EQ(Manager().GetSystem(-1), nullptr);
  Manager().SwitchMode(fileMode);
  ASSERT_NE(Manager().GetSystem(-2), nullptr);
  EXPECT_NE(Manager().GetSystem(-2), Manager().GetSystem(0));
  // A data set loaded from a file has no device, so users of the current data set must allow for
  // null here.
  EXPECT_EQ(Manager().GetSystem(-2)->GetDevice(), nullptr);
  // The preset text tells a path that was written from one that was left alone; further down it
  // has to survive the call.
  std::string path = "unchanged";
  Manager().GetCurrentFilePath(path);
  EXPECT_EQ(path, std::string(VQ_CORE_FIXTURES) + "profile.prd");
  // A file mode without its record has no data set.
  Manager().SwitchMode(fileMode + 50);
  EXPECT_EQ(Manager().GetSystem(-2), nullptr);
  path = "unchanged";
  Manager().GetCurrentFilePath(path);
  EXPECT_EQ(path, "unchanged");
}

TEST_F(ViewManagerTest, SwitchModeShowsTheModesViewsAndKeepsEachModesPaneSizes) {
  VQMainFrame& frame = run.Frame();
  EXPECT_EQ(OuterWidth(), 300);
  EXPECT_EQ(InnerHeight(), 400);

  Manager().SwitchMode(VQMODE_PROP);
  EXPECT_EQ(frame.m_wndOuterSplitter.GetPane(0, 0), Manager().FindView(VQMODE_PROP, VQPANE_PLOT));
  EXPECT_EQ(frame.m_wndInnerSplitter.GetPane(1, 0), Manager().FindView(VQMODE_PROP, VQPANE_LARGEFONT));
  EXPECT_FALSE(Manager().FindView(VQMODE_ALIGN, VQPANE_PLOT)->IsWindowVisible());
  EXPECT_EQ(frame.GetActiveView(), Manager().FindView(VQMODE_PROP, VQPANE_PLOT));
  // Both sizes differ from the 300 and 400 that the align mode keeps, so a mix-up between modes
  // would show.
  Drag(450, 250);
  int width = 0, height = 0;
  // The dragged sizes are in the live data set before the mode is left, not just after the next
  // switch.
  run.Live().GetPropPaneSize(width, height);
  EXPECT_EQ(width, 450);
  EXPECT_EQ(height, 250);

  Manager().SwitchMode(VQMODE_ALIGN);
  EXPECT_EQ(OuterWidth(), 300);
  EXPECT_EQ(InnerHeight(), 400);
  Manager().SwitchMode(fileMode);
  Drag(520, 150);  // the file's own sizes, in its own data set
  Manager().SwitchMode(VQMODE_PROP);
  EXPECT_EQ(OuterWidth(), 450);
  EXPECT_EQ(InnerHeight(), 250);
  Manager().SwitchMode(fileMode);
  EXPECT_EQ(OuterWidth(), 520);
  EXPECT_EQ(InnerHeight(), 150);
  // The file's 520 went to the file's data set, so the align width in the live one is still 300.
  run.Live().GetAlignPaneSize(width, height);
  EXPECT_EQ(width, 300);

  // The layout is announced to every view.
  ViewNotes().clear();
  Manager().LayoutPanes();
  // A layout is announced as an update with hint 0, so it reaches the hidden views too.
  EXPECT_EQ(ViewsThatGot(0, 0).size(), kEveryView.size());
  // A switch to the current mode changes nothing.
  ViewNotes().clear();
  Manager().SwitchMode(fileMode);
  EXPECT_TRUE(ViewNotes().empty());
}

TEST_F(ViewManagerTest, AModeWithoutViewsShowsEmptyPanes) {
  VQMainFrame& frame = run.Frame();
  // Goes through a mode with views first, so that there are real views in the panes for the next
  // switch to take out and hide.
  Manager().SwitchMode(VQMODE_POINTING);
  Manager().SwitchMode(VQMODE_SECMOM);
  EXPECT_EQ(Manager().FindView(VQMODE_SECMOM, VQPANE_PLOT), nullptr);
  // The plot pane is in the outer splitter and the other two in the inner one; each must hold a
  // plain VQAView, since the splitters may not be left without a pane.
  for (CWnd* pane : {frame.m_wndOuterSplitter.GetPane(0, 0), frame.m_wndInnerSplitter.GetPane(0, 0),
                     frame.m_wndInnerSplitter.GetPane(1, 0)}) {
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->IsKindOf(RUNTIME_CLASS(VQAView)));
    EXPECT_TRUE(pane->IsWindowVisible());
  }
  for (int pane = 0; pane < VQPANE_COUNT; ++pane)
    EXPECT_FALSE(Manager().FindView(VQMODE_POINTING, pane)->IsWindowVisible());
  // And a mode with views takes the panes back.
  Manager().SwitchMode(VQMODE_ALIGN);
  EXPECT_EQ(frame.m_wndOuterSplitter.GetPane(0, 0), Manager().FindView(VQMODE_ALIGN, VQPANE_PLOT));
}

TEST_F(ViewManagerTest, UpdateAllViewsReachesHiddenViewsAndRemovedViewsLeaveNoSlot) {
  // No mode switch is needed: the views of the hidden modes get the hint as well, in the order of
  // kEveryView.
  Manager().UpdateAllViews(VQHINT_STAGEMOVED);
  std::vector<std::string> got;
  for (const ViewNote& n : ViewNotes())
    if (n.message == 0 && n.lParam == VQHINT_STAGEMOVED) got.push_back(n.view);
  EXPECT_EQ(got, kEveryView);

  const int before = LiveFakeViews();
  Manager().RemoveView(fileMode, VQPANE_SETUP);
  // The view object itself is destroyed, not just taken out of the manager's table, and a later
  // send reaches the remaining eleven.
  EXPECT_EQ(LiveFakeViews(), before - 1);
  EXPECT_EQ(Manager().FindView(fileMode, VQPANE_SETUP), nullptr);
  ViewNotes().clear();
  Manager().SendToViews(VQM_PARAMCHANGED, 1, 1);
  EXPECT_EQ(ViewsThatGot(VQM_PARAMCHANGED, 1).size(), kEveryView.size() - 1);
}

TEST_F(ViewManagerTest, BeforeTheEndOfStartUpBothSplittersAreHalved) {
  VQMainFrame& frame = run.Frame();
  frame.m_bStartupDone = 0;
  // Restored first, because a maximised frame would not simply take the size given next.
  frame.ShowWindow(SW_RESTORE);
  frame.MoveWindow(0, 0, 800, 600);
  CRect client;
  frame.GetClientRect(&client);
  EXPECT_EQ(OuterWidth(), client.Width() / 2);
  CRect inner;
  frame.m_wndInnerSplitter.GetWindowRect(&inner);
  // The height is half of the frame's client area, not half of the inner splitter's own window; 0
  // is expected if that window has no height.
  EXPECT_EQ(InnerHeight(), inner.Height() > 0 ? client.Height() / 2 : 0);

  frame.m_bStartupDone = 1;
  // With the flag set, the layout goes back to the sizes kept for the mode, and the following
  // resize must not halve them again.
  Manager().LayoutPanes();
  const int width = OuterWidth();
  frame.MoveWindow(0, 0, 900, 700);
  EXPECT_EQ(OuterWidth(), width) << "after start-up the mode's own width stays";
}

}  // namespace
}  // namespace vqtest

namespace vqtest {
namespace {

// Ten files at most, whichever command opens the eleventh; a path open already (in any
// letter case) only switches to its mode.
TEST(OpenFileLimitTest, TheEleventhFileIsRefusedByEveryOpeningCommand) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  VQViewManager& manager = run.Manager();
  int first = -1;
  for (int i = 0; i < VQViewManager::kMaxOpenFiles; ++i) {
    const int mode = manager.AddOpenFile("/data/run" + std::to_string(i) + ".frd", new VQSystem);
    ASSERT_GE(mode, VQMODE_FIRST_FILE);
    // Kept to show at the end that reopening the first path returns to this very mode.
    if (i == 0) first = mode;
  }
  auto* spare = new VQSystem;
  EXPECT_EQ(manager.AddOpenFile("/data/eleventh.frd", spare), -1);
  // A refused data set stays with the caller, so it is deleted here.
  delete spare;

  // Puts the path first in the recent list, so that the first recent-file command tries to open
  // it.
  run.App().AddToRecentFileList("/data/eleventh.frd");
  const auto refusals = [&] {
    size_t n = 0;
    // Seen() gathers all modals of the run, so the count is a running total: one refusal from each
    // of the three ways in makes 3. The text and the stop icon must both match.
    for (const auto& r : run.Modals().Seen())
      if (r.text == vqui::LoadResourceString(IDS_TOO_MANY_FILES) && (r.type & MB_ICONSTOP)) ++n;
    return n;
  };
  // Each answer is queued before its command, because the message box runs inside SendMessage and
  // would otherwise wait for an operator.
  run.Modals().Answer(vqui::ModalKind::MessageBox, IDOK);  // the open command, before its dialog
  run.Frame().SendMessage(WM_COMMAND, ID_DATA_OPEN, 0);
  run.Modals().Answer(vqui::ModalKind::MessageBox, IDOK);  // a recent file
  run.Frame().SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1, 0);
  run.Modals().Answer(vqui::ModalKind::MessageBox, IDOK);  // the wizards' way in
  EXPECT_EQ(manager.OpenDataFile("/data/eleventh.frd"), 0);
  EXPECT_EQ(refusals(), 3u);
  EXPECT_EQ(manager.GetOpenFileCount(), VQViewManager::kMaxOpenFiles);

  // A file open already is not opened again: its mode comes up.
  EXPECT_EQ(manager.OpenDataFile("/DATA/RUN0.FRD"), 1);
  EXPECT_EQ(manager.GetMode(), first);
  EXPECT_EQ(refusals(), 3u);
}

}  // namespace
}  // namespace vqtest
