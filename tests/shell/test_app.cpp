// The program's start-up and shut-down in the test's process: the main window with its
// bars and the alignment mode's panes, the start without a resource library, the orderly
// end, the resolution hint, the tip at start and the help contexts.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/VQMessage.h"
#include "core/VQSystem.h"
#include "platform/ui/grab.h"
#include "platform/ui/uicore.h"
#include "platform/win/module.h"
#include "resources/ids.h"
#include "shell/VQHtmlHelp.h"
#include "tests/shell/support_app.h"
#include "tests/shell/support_views.h"
#include "tests/support/artefacts.h"

namespace vqtest {
namespace {

using vqui::ModalKind;

// Counts the times a file of the folder is replaced by a new version while the counter
// lives (the profile functions write a temporary file and rename it over the old one).
class WriteCounter {
 public:
  WriteCounter(const std::string& folder, std::string name) : m_name(std::move(name)) {
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~WriteCounter() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int Count() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->len > 0 && m_name == e->name) ++m_count;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return m_count;
  }

 private:
  std::string m_name;
  int m_fd = -1;
  int m_count = 0;
};

TEST(AppTest, StartsMaximisedWithBarsAndTheAlignmentPanes) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  VQMainFrame& frame = run.Frame();
  VQViewManager& manager = run.Manager();

  EXPECT_TRUE(frame.IsZoomed());
  CRect window;
  frame.GetWindowRect(&window);
  EXPECT_EQ(Str(window), Str(CRect(0, 0, 1024, 768)));
  EXPECT_EQ(frame.GetWindowText(), "Vantriq PC");
  EXPECT_TRUE(frame.m_bStartupDone);
  EXPECT_EQ(manager.GetMode(), VQMODE_ALIGN);
  EXPECT_NE(manager.GetSystem(0), nullptr);

  // Toolbar: the buttons of the resource, the zoom button with its arrow, the file-name
  // field hidden in a live mode.
  VQToolBar& bar = frame.m_wndToolBar;
  EXPECT_TRUE(bar.IsWindowVisible());
  const int zoom = bar.CommandToIndex(ID_ALIGN_ZOOM);
  ASSERT_GE(zoom, 0);
  EXPECT_TRUE(bar.GetButtonStyle(zoom) & TBSTYLE_DROPDOWN);
  ASSERT_NE(bar.GetFileNameField(), nullptr);
  EXPECT_FALSE(bar.GetFileNameField()->IsWindowVisible());
  // The idle update has run: the current mode's button is checked and disabled.
  const UINT align = bar.GetButtonStyle(bar.CommandToIndex(ID_MODE_ALIGN));
  EXPECT_TRUE(align & TBBS_CHECKED);
  EXPECT_TRUE(align & TBBS_DISABLED);
  EXPECT_FALSE(bar.GetButtonStyle(bar.CommandToIndex(ID_MODE_PROP)) & TBBS_CHECKED);

  // Status bar: fourteen panes, the message pane first, the keyboard indicators last.
  VQStatusBar& status = frame.m_wndStatusBar;
  EXPECT_TRUE(status.IsWindowVisible());
  ASSERT_EQ(status.GetCount(), 14);
  EXPECT_EQ(status.GetItemID(0), ID_SEPARATOR);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(status.GetItemID(i), ID_INDICATOR_BAUD + i - 1);
  EXPECT_EQ(status.GetItemID(11), ID_INDICATOR_CAPS);
  EXPECT_EQ(status.GetItemID(13), ID_INDICATOR_SCRL);
  EXPECT_EQ(status.GetPaneText(0), "Ready");
  // The info panes are filled from the live data set (their formats are used up).
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(status.GetPaneText(i).find("%s"), std::string::npos) << i;

  // The alignment mode's three views fill the panes.
  EXPECT_EQ(frame.m_wndOuterSplitter.GetPane(0, 0), manager.FindView(VQMODE_ALIGN, VQPANE_PLOT));
  EXPECT_EQ(frame.m_wndInnerSplitter.GetPane(0, 0), manager.FindView(VQMODE_ALIGN, VQPANE_SETUP));
  EXPECT_EQ(frame.m_wndInnerSplitter.GetPane(1, 0), manager.FindView(VQMODE_ALIGN, VQPANE_LARGEFONT));
  for (int pane = 0; pane < VQPANE_COUNT; ++pane)
    EXPECT_TRUE(manager.FindView(VQMODE_ALIGN, pane)->IsWindowVisible());
  EXPECT_EQ(frame.GetActiveView(), manager.FindView(VQMODE_ALIGN, VQPANE_PLOT));

  EXPECT_TRUE(vqui::SaveWindowPng(&frame, ArtefactPath("AppTest", "StartedProgram", "png")));
}

TEST(AppTest, WithoutTheResourceLibraryTheProgramEndsBeforeAnyWindow) {
  AppOptions options;
  options.resourceLibrary = false;
  AppRun run(options);
  run.Modals().Answer(ModalKind::MessageBox, IDOK);
  EXPECT_FALSE(run.Start());
  const auto seen = run.Modals().Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Failed to Initialize System");
  EXPECT_EQ(run.App().m_pMainWnd, nullptr);
  EXPECT_EQ(run.App().GetViewManager(), nullptr);
  EXPECT_EQ(GetLogFile(), nullptr);
  run.Stop();
  EXPECT_FALSE(FileExists(run.SettingsPath()));
  EXPECT_FALSE(FileExists(run.LogPath()));
}

TEST(AppTest, ShutDownEndsViewsDataSetLogAndLibraryAndSavesTheSettingsOnce) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_NE(GetModuleHandle("VQRes.dll"), nullptr);
  ASSERT_NE(GetLogFile(), nullptr);
  EXPECT_GT(LiveFakeViews(), 0);
  run.Live().SetPointingFilter(3);  // a setting the settings file keeps
  int atExit = 0;
  {
    WriteCounter writes(run.ProgramFolder(), "VantriqPC.ini");
    run.Stop();
    atExit = writes.Count();
  }
  EXPECT_EQ(LiveFakeViews(), 0);
  EXPECT_EQ(run.App().GetViewManager(), nullptr);
  EXPECT_EQ(run.App().m_pMainWnd, nullptr);
  EXPECT_EQ(GetLogFile(), nullptr);
  EXPECT_EQ(GetModuleHandle("VQRes.dll"), nullptr);
  EXPECT_TRUE(FileExists(run.LogPath()));
  const std::string saved = ReadWholeFile(run.SettingsPath());
  EXPECT_NE(saved.find("Filter=3"), std::string::npos) << saved;

  // One save of a data set writes the file this many times: the shut-down saved once.
  int once = 0;
  {
    VQSystem reference;
    reference.LoadSettings();
    WriteCounter writes(run.ProgramFolder(), "VantriqPC.ini");
    reference.SaveSettings();
    once = writes.Count();
  }
  EXPECT_GT(once, 0);
  EXPECT_EQ(atExit, once);
}

TEST(AppTest, ResolutionHintOnAnyOtherScreenWhileTheOptionIsOn) {
  struct Case {
    int width, height;
    const char* settings;
    int answerCheck;  // -1: no hint expected
    const char* stored;
  } const cases[] = {
      {1024, 768, "", -1, "Resolution=1"},
      {1280, 1024, "", 0, "Resolution=0"},
      {1280, 1024, "[Options]\r\nResolution=0\r\n", -1, "Resolution=0"},
      {800, 600, "", 1, "Resolution=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.settings);
    AppOptions options;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    options.settings = c.settings;
    AppRun run(options);
    std::string hint;
    if (c.answerCheck >= 0)
      run.Modals().Run(ModalKind::Dialog, [&, check = c.answerCheck](vqui::ModalRun& modal) {
        hint = modal.Request().window->GetDlgItemText(IDC_INFO_TEXT);
        modal.Request().window->CheckDlgButton(IDC_INFO_CHECK, check);
        modal.Request().window->SendMessage(WM_COMMAND, IDOK, 0);
      });
    ASSERT_TRUE(run.Start());
    if (c.answerCheck >= 0) {
      EXPECT_EQ(hint, vqui::LoadResourceString(IDS_RESOLUTION_HINT));
    }
    run.Stop();
    EXPECT_NE(ReadWholeFile(run.SettingsPath()).find(c.stored), std::string::npos);
  }
}

TEST(AppTest, TipOfTheDayOpensAtStartOnlyWhenTheSettingAsksForIt) {
  const struct {
    const char* settings;
    bool tip;
  } cases[] = {
      {"", false},
      {"[Tip]\r\nStartUp=0\r\n", false},
      {"[Tip]\r\nStartUp=7\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    AppOptions options;
    options.settings = c.settings;
    options.tips = "The first tip.\n";
    AppRun run(options);
    int modeWhenShown = 0;
    if (c.tip)
      run.Modals().Run(ModalKind::Dialog, [&](vqui::ModalRun& modal) {
        EXPECT_EQ(modal.Request().id, IDD_TIP);
        modeWhenShown = run.App().GetViewManager()->GetMode();
        modal.End(IDCANCEL);
      });
    ASSERT_TRUE(run.Start());
    if (c.tip) {
      EXPECT_EQ(modeWhenShown, VQMODE_ALIGN);
    }
  }
}

}  // namespace
}  // namespace vqtest

namespace vqtest {
namespace {

// The application's help over an HTML Help control that notes what it is asked.
TEST(AppHelpTest, ContextsOneToEightOpenTheirTopicAndAnythingElseTheDefault) {
  const std::string log = NewTempFolder("helplog") + "calls.txt";
  ::setenv("VQ_TEST_HELP_LOG", log.c_str(), 1);
  AppOptions options;
  options.registry = std::string(
                         "REGEDIT4\r\n\r\n[HKEY_CLASSES_ROOT\\CLSID\\{ADB880A6-D8FF-11CF-9377-"
                         "00AA003B7A11}\\InprocServer32]\r\n@=\"") +
                     VQ_TEST_HH_RECORDER + "\"\r\n";
  AppRun run(options);
  ResetHtmlHelpLoaderForTesting();
  ASSERT_TRUE(run.Start());
  VQApp& app = run.App();
  for (DWORD_PTR data : {0u, 1u, 5u, 8u, 9u, 0x20087u}) app.WinHelp(data, HELP_CONTEXT);
  run.Frame().SendMessage(WM_COMMAND, ID_HELP_TOPIC7, 0);
  run.Frame().SendMessage(WM_COMMAND, ID_HELP_TOPIC8, 0);
  run.Frame().SendMessage(WM_COMMAND, ID_HELP_CONTENTS, 0);
  run.Frame().SendMessage(WM_COMMANDHELP, 0, 3);  // a window's help id
  EXPECT_EQ(ReadWholeFile(log),
            "VantriqPC.chm 0 0\n"
            "VantriqPC.chm 15 1\n"
            "VantriqPC.chm 15 5\n"
            "VantriqPC.chm 15 8\n"
            "VantriqPC.chm 0 0\n"
            "VantriqPC.chm 0 0\n"
            "VantriqPC.chm 15 7\n"
            "VantriqPC.chm 15 8\n"
            "VantriqPC.chm 0 0\n"
            "VantriqPC.chm 15 3\n");
  run.Stop();
  ResetHtmlHelpLoaderForTesting();
  ::unsetenv("VQ_TEST_HELP_LOG");
}

}  // namespace
}  // namespace vqtest
