// The small dialogs: the tip of the day over its file and settings, the move-lens dialog,
// the notes editor, the choice dialogs, the About box with its system-information button,
// and the help commands that open the registry's addresses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "core/VQDataFile.h"
#include "core/VQSettingsHelpers.h"
#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"
#include "hwlink/hwlink.h"
#include "platform/ui/dlgdriver.h"
#include "platform/ui/grab.h"
#include "platform/ui/uicore.h"
#include "resources/ids.h"
#include "shell/VQAboutDlg.h"
#include "shell/VQChoiceDlgs.h"
#include "shell/VQMoveLensDlg.h"
#include "shell/VQNotesDlg.h"
#include "shell/VQTipDlg.h"
#include "shell/VQWebAddress.h"
#include "tests/shell/support_app.h"
#include "tests/support/artefacts.h"

namespace vqtest {
namespace {

using vqui::ModalKind;
using vqui::ModalRun;

// ---- tip of the day ------------------------------------------------------------------------

std::string FileTime(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  // ctime ends its text with a newline, which the loop below takes off so the result compares
  // equal to the stamp in the settings. The text is copied at once because ctime reuses one
  // buffer.
  std::string s = std::ctime(&st.st_ctime);
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string Setting(const char* key) {
  std::string value;
  IniReadString(VQINI_TIP, key, value);
  return value;
}

// Offsets the tests rely on: the first tip runs from 7 up to 18, the second from 40 to 52, the
// third from 69 to 80, newlines included. Blank lines and lines opening with a semicolon, a space
// or a tab do not count as tips.
const char kTips[] =
    "; tips\n"
    "First tip.\n"
    "\n"
    " an indented comment\n"
    "Second tip.\n"
    "\tanother comment\n"
    "Third tip.\n";

TEST(TipTest, ContinuesBehindTheLastTipShownAndWrapsToTheFirst) {
  AppOptions options;
  options.tips = kTips;
  AppRun run(options);
  const std::string tips = run.ProgramFolder() + "vqtips.txt";
  const std::string text = kTips;
  // Start 40 plus 12 for the line with its newline gives 52, the beginning of the next line.
  // Reading on from there passes the tab comment and reaches the third tip.
  const long behindSecond = static_cast<long>(text.find("Second tip.\n") + 12);
  // A stored position is used only while the stored stamp equals the file's time, so both are
  // written before the dialog is made.
  IniWriteString(VQINI_TIP, "TimeStamp", FileTime(tips));
  IniWriteInt(VQINI_TIP, "FilePos", static_cast<int>(behindSecond));
  {
    VQTipDlg tip;
    EXPECT_EQ(tip.m_strTip, "Third tip.");
    std::string next;
    tip.GetNextTipString(next);
    EXPECT_EQ(next, "First tip.");
  }
  // The first tip starts at 7 and takes 11 characters, so 18 is stored. The setting is read after
  // the dialog's scope has closed; the second dialog then goes on from 18, past the blank line and
  // the indented comment.
  EXPECT_EQ(Setting("FilePos"), std::to_string(text.find("First tip.\n") + 11));
  {
    VQTipDlg tip;
    EXPECT_EQ(tip.m_strTip, "Second tip.");
  }
}

TEST(TipTest, ANewTipsFileStartsAtItsFirstTip) {
  AppOptions options;
  options.tips = kTips;
  AppRun run(options);
  IniWriteString(VQINI_TIP, "TimeStamp", "Mon Jan  1 00:00:00 2001");
  // Position 40 is the start of the second tip. If it were used in spite of the differing stamp,
  // the second tip would show here instead of the first.
  IniWriteInt(VQINI_TIP, "FilePos", 40);
  VQTipDlg tip;
  EXPECT_EQ(tip.m_strTip, "First tip.");
  EXPECT_EQ(Setting("TimeStamp"), FileTime(run.ProgramFolder() + "vqtips.txt"));
}

TEST(TipTest, AFileWithoutTipsEndsItsSearchAndALongLineComesInPieces) {
  {
    AppOptions options;
    // A comment, a blank line and an indented line: the search finds no tip on its way round and
    // has to stop by itself.
    options.tips = "; only\n\n comments\n";
    AppRun run(options);
    VQTipDlg tip;
    EXPECT_EQ(tip.m_strTip, "");
    std::string next = "kept";
    tip.GetNextTipString(next);
    EXPECT_EQ(next, "kept");
  }
  {
    AppOptions options;
    // One line of 1500 characters. A read takes at most 999 of them, so the a's fill the first
    // piece exactly and the next read continues in the middle of the line with the 501 b's.
    options.tips = std::string(999, 'a') + std::string(501, 'b') + "\n";
    AppRun run(options);
    VQTipDlg tip;
    EXPECT_EQ(tip.m_strTip, std::string(999, 'a'));
    std::string next;
    tip.GetNextTipString(next);
    EXPECT_EQ(next, std::string(501, 'b'));
  }
}

TEST(TipTest, WithoutATipsFileTheDialogSaysSoAndNextIsOff) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  IniWriteInt(VQINI_TIP, "StartUp", 1);
  // The handler is set up before the command is sent, because the dialog is modal and SendMessage
  // comes back only after it has ended.
  run.Modals().Run(ModalKind::Dialog, [](ModalRun& modal) {
    CWnd* dialog = modal.Request().window;
    EXPECT_FALSE(dialog->GetDlgItem(IDC_TIP_NEXT)->IsWindowEnabled());
    EXPECT_EQ(static_cast<VQTipDlg*>(dialog)->m_strTip, vqui::LoadResourceString(IDS_NO_TIPS_FILE));
    EXPECT_TRUE(dialog->IsDlgButtonChecked(IDC_TIP_STARTUP));
    vqui::ClickItem(dialog, IDC_TIP_STARTUP);
    vqui::ClickItem(dialog, IDOK);
  });
  run.Frame().SendMessage(WM_COMMAND, ID_TIP_OF_THE_DAY, 0);
  EXPECT_EQ(Setting("StartUp"), "0");
  EXPECT_EQ(Setting("FilePos"), "");

  // Cancel stores nothing.
  run.Modals().Run(ModalKind::Dialog, [](ModalRun& modal) {
    vqui::ClickItem(modal.Request().window, IDC_TIP_STARTUP);
    modal.Request().window->SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  run.Frame().SendMessage(WM_COMMAND, ID_TIP_OF_THE_DAY, 0);
  EXPECT_EQ(Setting("StartUp"), "0");
}

TEST(TipTest, NextShowsTheFollowingTip) {
  AppOptions options;
  options.tips = kTips;
  AppRun run(options);
  ASSERT_TRUE(run.Start());
  run.Modals().Run(ModalKind::Dialog, [](ModalRun& modal) {
    auto* tip = static_cast<VQTipDlg*>(modal.Request().window);
    EXPECT_EQ(tip->m_strTip, "First tip.");
    vqui::ClickItem(tip, IDC_TIP_NEXT);
    EXPECT_EQ(tip->m_strTip, "Second tip.");
    EXPECT_TRUE(vqui::SaveWindowPng(tip, ArtefactPath("TipTest", "SecondTip", "png")));
    modal.End(IDOK);
  });
  run.Frame().SendMessage(WM_COMMAND, ID_TIP_OF_THE_DAY, 0);
}

// ---- move lens -----------------------------------------------------------------------------

// A stand-in of the device library that answers every command with success (and its
// version text).
uint16_t VersionLibrary(uint16_t command, char*, void* record, int32_t, int32_t) {
  // Only the version command writes to the record: four characters and a terminator, within the 16
  // bytes allowed. The zero returned below means success.
  if (command == vqxGET_DLL_VERSION) std::snprintf(static_cast<char*>(record), 16, "1.00");
  return 0;
}

TEST(MoveLensTest, StartsAtTheRWaistAndChecksOnlyACustomPosition) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  VQSystem& live = run.Live();
  // A run whose X and R waists lie together, and the lens moved there.
  int type = 0;
  // The fields are the X, Y and R waists in that order, so X and R share 1200 while Y stands apart
  // at 1500.
  live.ParseDataLine(VQSECTION_TRANSFORM_FOCUS_RESULTS, "WaistLocations\t1200\t1500\t1200", type);
  live.AttachDevice(new VQUsbDevice(&live, &VersionLibrary));
  live.MoveLens(-3);
  ASSERT_TRUE(live.IsLensAtWaistX() && live.IsLensAtWaistR() && !live.IsLensAtWaistY());
  VQMoveLensDlg dialog;
  run.Modals().Run(ModalKind::Dialog, [&](ModalRun& modal) {
    CWnd* d = modal.Request().window;
    // The lens is at both waists, yet only one radio can be marked: R goes before X.
    EXPECT_TRUE(d->IsDlgButtonChecked(IDC_MOVE_R_WAIST));
    EXPECT_FALSE(d->IsDlgButtonChecked(IDC_MOVE_X_WAIST));
    EXPECT_FALSE(d->GetDlgItem(IDC_MOVE_POSITION)->IsWindowVisible());
    EXPECT_NE(d->GetDlgItemText(IDC_MOVE_CUSTOM).find(" ( 0 - 3200 )"), std::string::npos);
    vqui::ClickItem(d, IDC_MOVE_CUSTOM);
    EXPECT_TRUE(d->GetDlgItem(IDC_MOVE_POSITION)->IsWindowVisible());
    // One above the upper limit, the smallest whole number too large to accept. The 3200 entered
    // next is the limit itself and is taken.
    vqui::SetItemText(d, IDC_MOVE_POSITION, "3201");
    vqui::ClickItem(d, IDOK);  // refused: the range message, the dialog stays
    vqui::SetItemText(d, IDC_MOVE_POSITION, "3200");
    vqui::ClickItem(d, IDOK);
  });
  // Prepared before DoModal, since the range message opens while the dialog's handler is still
  // running, at its first click on OK.
  run.Modals().Answer(ModalKind::MessageBox, IDOK);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.m_nTarget, -5);
  EXPECT_EQ(dialog.m_nPosition, 3200);

  // Another target takes the position unchecked.
  VQMoveLensDlg waist;
  run.Modals().Run(ModalKind::Dialog, [&](ModalRun& modal) {
    CWnd* d = modal.Request().window;
    vqui::ClickItem(d, IDC_MOVE_CUSTOM);
    vqui::SetItemText(d, IDC_MOVE_POSITION, "99999");
    vqui::ClickItem(d, IDC_MOVE_X_WAIST);
    vqui::ClickItem(d, IDOK);
  });
  EXPECT_EQ(waist.DoModal(), IDOK);
  EXPECT_EQ(waist.m_nTarget, -1);
}

// ---- notes ---------------------------------------------------------------------------------

TEST(NotesTest, OkWritesTheTextAsItIsOrReportsAFileThatCannotBeMade) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  const std::string notes = run.Folder() + "run.frd.txt";
  // The CR LF pair in the first text must reach the file unchanged, the second case must leave an
  // empty file, and the third names a folder that does not exist, so its file cannot be created.
  const struct {
    std::string path;
    std::string text;
    bool message;
  } cases[] = {
      {notes, "Beam after the new\r\nmirror", false},
      {notes, "", false},
      {run.Folder() + "no/such/folder.txt", "lost", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Old contents are written before each case, so the empty text proves that the file was cut to
    // nothing and was not merely absent.
    WriteWholeFile(notes, "old notes that are replaced");
    VQNotesDlg dialog;
    dialog.SetFileName(c.path);
    run.Modals().Run(ModalKind::Dialog, [&](ModalRun& modal) {
      CWnd* d = modal.Request().window;
      EXPECT_EQ(CWnd::GetFocus(), d->GetDlgItem(IDC_NOTES_TEXT));
      d->SetDlgItemText(IDC_NOTES_TEXT, c.text.c_str());
      vqui::ClickItem(d, IDOK);
    });
    if (c.message) run.Modals().Answer(ModalKind::MessageBox, IDOK);
    // The failing case ends with IDOK as well: the dialog reports the error and still closes.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    if (c.message) {
      EXPECT_EQ(run.Modals().Seen().back().text, vqui::LoadResourceString(IDS_FILE_WRITE_FAILED));
    } else {
      EXPECT_EQ(ReadWholeFile(c.path), c.text);
    }
  }
}

// ---- choice dialogs ------------------------------------------------------------------------

TEST(ChoiceTest, TheClickedRadioIsTheChoice) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  // The print choices do not follow the order of the radios: offsets 0, 1, 2 and 3 give 1, 4, 2
  // and 3. For the other two dialogs the tested choices are the offset plus one.
  const struct {
    UINT firstRadio;
    int offset;
    int choice;
  } cases[] = {
      {IDC_PRINT_PANE_FIRST, 0, 1}, {IDC_PRINT_PANE_FIRST, 1, 4},  {IDC_PRINT_PANE_FIRST, 2, 2},
      {IDC_PRINT_PANE_FIRST, 3, 3}, {IDC_MULTI_FOCUS_FIRST, 1, 2}, {IDC_SETUP_FILE_FIRST, 1, 2},
      {IDC_SETUP_FILE_FIRST, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.firstRadio) + "+" + std::to_string(c.offset));
    VQPrintPaneDlg print;
    VQMultiFocusChoiceDlg multi;
    VQSetupFileTypeDlg setup;
    VQChoiceDlg& dialog = c.firstRadio == IDC_PRINT_PANE_FIRST    ? static_cast<VQChoiceDlg&>(print)
                          : c.firstRadio == IDC_MULTI_FOCUS_FIRST ? static_cast<VQChoiceDlg&>(multi)
                                                                  : static_cast<VQChoiceDlg&>(setup);
    run.Modals().Run(ModalKind::Dialog, [&](ModalRun& modal) {
      CWnd* d = modal.Request().window;
      EXPECT_TRUE(d->IsDlgButtonChecked(c.firstRadio));
      EXPECT_FALSE(d->IsDlgButtonChecked(c.firstRadio + 1));
      vqui::ClickItem(d, c.firstRadio + c.offset);
      // Just the first two radios of a group are compared. For offset 2 or 3 both of them must be
      // off.
      for (int i = 0; i < 2; ++i) EXPECT_EQ(d->IsDlgButtonChecked(c.firstRadio + i) != 0, i == c.offset);
      vqui::ClickItem(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_nChoice, c.choice);
  }
}

// ---- About and the help addresses ----------------------------------------------------------

// A program that notes its arguments, one a line, in the file beside it.
std::string RecordingProgram(const std::string& path, const std::string& log) {
  // The log path stands in single quotes inside the script and so must not contain one. Each start
  // appends its arguments and then "end"; a start without arguments adds "end" alone.
  WriteWholeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log +
                           "'; done\necho end >> '" + log + "'\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

// The started program runs on its own, so its log is polled every 10 ms until "end" turns up or
// the time is over. Arguments recorded for this helper must not contain "end", or the wait
// finishes too early.
bool WaitForFile(const std::string& path, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (ReadWholeFile(path).find("end") != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Both parameters are value lines without a closing line break, which is added here. A caller
// joins several values with CR LF; an empty string leaves its key without values.
std::string Registry(const std::string& productValues, const std::string& systemInfo) {
  return "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisvane\\Vantriq PC\\ProductInformation]\r\n" +
         productValues + "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSInfo]\r\n" +
         systemInfo + "\r\n";
}

TEST(AboutTest, ShowsTheCompanyAndLibraryVersionAndStartsTheSystemInformationDirectly) {
  const std::string folder = NewTempFolder("about");
  // A name a command interpreter would split: run directly, it is just a file name.
  const std::string program = RecordingProgram(folder + "info;touch pwned", folder + "info.log");
  AppOptions options;
  options.registry = Registry("\"Company\"=\"Brisvane Optics\"", "\"Path\"=\"" + program + "\"");
  AppRun run(options);
  ASSERT_TRUE(run.Start());
  run.Modals().Run(ModalKind::Dialog, [&](ModalRun& modal) {
    CWnd* d = modal.Request().window;
    EXPECT_EQ(d->GetDlgItemText(IDC_ABOUT_COMPANY), "Brisvane Optics");
    EXPECT_EQ(d->GetDlgItemText(IDC_ABOUT_VERSION), "") << "no device, no library version";
    EXPECT_TRUE(vqui::SaveWindowPng(d, ArtefactPath("AboutTest", "About", "png")));
    vqui::ClickItem(d, IDC_ABOUT_SYSINFO);
    modal.End(IDOK);
  });
  run.Frame().SendMessage(WM_COMMAND, ID_APP_ABOUT, 0);
  EXPECT_TRUE(WaitForFile(folder + "info.log", 5000));
  // A lone "end" means one start without arguments. An interpreter would have split the name at
  // the semicolon and run touch, whose file the next two checks look for in both folders.
  EXPECT_EQ(ReadWholeFile(folder + "info.log"), "end\n");
  EXPECT_FALSE(FileExists(folder + "pwned"));
  EXPECT_FALSE(FileExists(run.ProgramFolder() + "pwned"));

  run.Live().AttachDevice(new VQUsbDevice(&run.Live(), &VersionLibrary));
  VQAboutDlg about;
  run.Modals().Run(ModalKind::Dialog, [](ModalRun& modal) {
    EXPECT_EQ(modal.Request().window->GetDlgItemText(IDC_ABOUT_VERSION), "1.00");
    modal.End(IDOK);
  });
  about.DoModal();
  std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(HelpAddressTest, OnlyWebAndMailAddressesAreOpened) {
  const struct {
    const char* address;
    bool opened;
  } cases[] = {
      {"https://www.example.com/vantriq", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"mailto:support@example.com", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"xterm", false},
      {"javascript:alert(1)", false},
      {"https:///etc/passwd", false},
      {"https://a.com/ -e sh", false},
      {"mailto:", false},
      {"http:", false},
      {"smb://server/share", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.address), c.opened ? 1 : 0) << c.address;

  // The commands through the desktop's address handler: the home page and the support
  // address, each opened as one argument; a program in their place is not started.
  const std::string folder = NewTempFolder("help");
  ::setenv("VQ_URL_HANDLER", RecordingProgram(folder + "handler", folder + "handler.log").c_str(), 1);
  const std::string notStarted = RecordingProgram(folder + "program", folder + "program.log");
  {
    AppOptions options;
    // Neither value is a web or mail address: one is a bare path, the other a file address. Both
    // commands must end without starting the handler or the program.
    options.registry = Registry(
        "\"HomePage\"=\"" + notStarted + "\"\r\n\"TechSupportEmail\"=\"file://" + notStarted + "\"", "");
    AppRun run(options);
    ASSERT_TRUE(run.Start());
    run.Frame().SendMessage(WM_COMMAND, ID_HELP_HOME_PAGE, 0);
    run.Frame().SendMessage(WM_COMMAND, ID_HELP_SUPPORT_MAIL, 0);
  }
  {
    AppOptions options;
    options.registry = Registry("\"HomePage\"=\"https://www.example.com/vantriq?a=1&b=2\"", "");
    AppRun run(options);
    ASSERT_TRUE(run.Start());
    run.Frame().SendMessage(WM_COMMAND, ID_HELP_HOME_PAGE, 0);
  }
  EXPECT_TRUE(WaitForFile(folder + "handler.log", 5000));
  // Starts append to the log, so this exact text also shows that the two refused commands of the
  // first run never reached the handler, and that the ampersand did not split the address.
  EXPECT_EQ(ReadWholeFile(folder + "handler.log"), "https://www.example.com/vantriq?a=1&b=2\nend\n");
  EXPECT_FALSE(FileExists(folder + "program.log"));
  ::unsetenv("VQ_URL_HANDLER");
  std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
}  // namespace vqtest
