// The main frame: the status panes' texts and tips from the current data set, the zoom
// drop-down, the file-name field and the idle prompt of a file mode, the closing rule,
// help requests without a help id, the single-instance message and the opened files in
// the menu.
#include <gtest/gtest.h>

#include <string>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"
#include "platform/ui/menu.h"
#include "platform/ui/uicore.h"
#include "resources/ids.h"
#include "tests/shell/support_app.h"
#include "tests/shell/support_views.h"

namespace vqtest {
namespace {

using vqui::ModalKind;

// The name is appended without a separator, so the macro's path has to end with one.
std::string Fixture(const char* name) { return std::string(VQ_CORE_FIXTURES) + name; }

// Loads the file, registers it with the manager and adds the views for its type. It does not
// switch to the new mode; a caller that needs the file to be current passes the result to
// SwitchMode.
int OpenFixture(AppRun& run, const char* name) {
  // Handed to the manager by AddOpenFile and not deleted here.
  auto* system = new VQSystem;
  int type = 0;
  EXPECT_EQ(LoadDataFile(Fixture(name), *system, type), 0);
  const int mode = run.Manager().AddOpenFile(Fixture(name), system);
  run.Manager().AddFileViews(mode, type);
  return mode;
}

TEST(MainFrameTest, StatusPanesShowTheCurrentDataSetWithTheirTips) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  run.Manager().SwitchMode(OpenFixture(run, "focusrun.frd"));
  // Panes are refreshed during idle processing, so one idle pass has to run between the switch and
  // the reading of the texts.
  run.Idle();
  VQStatusBar& bar = run.Frame().m_wndStatusBar;
  const struct {
    UINT id;
    const char* text;
    const char* tip;
  } cases[] = {
      {ID_INDICATOR_BAUD, "9600 baud", "Baud rate of the remote-control port"},
      {ID_INDICATOR_OPTICS, "f 25.40 mm  632.8 nm", "Focal length and wavelength"},
      {ID_INDICATOR_HEAD, "Head VQ-1042", "Scan head, serial number VQ-1042"},
      {ID_INDICATOR_LENS, "Singlet Singlet f250", "Lens, serial number L-77"},
      {ID_INDICATOR_DETECTOR, "Silicon", "Silicon detector, 400.0 to 1100.0 nm, serial number D-5"},
      {ID_INDICATOR_SPWTS, "Sp.Wts.On", "Special weights (double-click to change)"},
      {ID_INDICATOR_ALIGNED, "Beam OK", "Beam  in range"},
      {ID_INDICATOR_WAVELENGTH, "632.8 nm", "Wavelength (double-click to change)"},
      {ID_INDICATOR_CLIP, "Clip 16.0/84.0 %", "Low and high clip levels (double-click to change)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const int index = bar.CommandToIndex(c.id);
    // Pane 0 holds the message text and a missing id gives -1, so a real indicator has an index
    // above 0.
    ASSERT_GT(index, 0);
    EXPECT_EQ(bar.GetPaneText(index), c.text);
    EXPECT_EQ(bar.m_tip.GetText(&bar, c.id), c.tip);
    // The pane is as wide as its text in the bar's font.
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(index, id, style, width);
    CDC dc;
    dc.SelectObject(bar.GetFont());
    // The expected width is measured with the bar's own font, so it holds whatever font the system
    // supplies.
    EXPECT_EQ(width, dc.GetTextExtent(c.text).cx);
  }
  // A menu item with a pane's id follows the view manager's rules, not the pane's.
  EXPECT_NE(bar.GetPaneText(bar.CommandToIndex(ID_INDICATOR_LENSPOS)).find("Lens "), std::string::npos);
}

TEST(MainFrameTest, ZoomDropDownSetsTheChosenZoomAndAClosedOneNothing) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  run.Live().AttachDevice(new VQUsbDevice(&run.Live()));
  VQToolBar& bar = run.Frame().m_wndToolBar;
  CRect button;
  ASSERT_TRUE(bar.GetToolBarCtrl().GetRect(ID_ALIGN_ZOOM, &button));
  // The cases build on one another and must keep their order: the second closes the menu without a
  // choice and expects the 8 set by the first.
  const struct {
    int answer;
    int zoom;
  } cases[] = {{ID_ZOOM_8X, 8}, {0, 8}, {ID_ZOOM_1X, 1}, {ID_ZOOM_16X, 16}};
  for (const auto& c : cases) {
    std::string items;
    // Queued before the notification is sent, because SendMessage does not return until the pop-up
    // has ended. The value given to End acts as the chosen command, with 0 for none.
    run.Modals().Run(ModalKind::PopupMenu, [&, answer = c.answer](vqui::ModalRun& modal) {
      items = modal.Request().text;
      modal.End(answer);
    });
    // Dropped for each case, or a refresh noted in an earlier one would count for the case that
    // makes no choice.
    ViewNotes().clear();
    // Built by hand as the toolbar would send it when the arrow beside the button is pressed. The
    // reply 0 is TBDDRET_DEFAULT, which tells the toolbar that the drop-down was handled.
    NMTOOLBAR notice{};
    notice.hdr.hwndFrom = bar.m_hWnd;
    notice.hdr.idFrom = AFX_IDW_TOOLBAR;
    notice.hdr.code = TBN_DROPDOWN;
    notice.iItem = ID_ALIGN_ZOOM;
    notice.rcButton = button;
    EXPECT_EQ(run.Frame().SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, reinterpret_cast<LPARAM>(&notice)), 0);
    int zoom = 0;
    run.Live().GetAlignZoom(zoom);
    EXPECT_EQ(zoom, c.zoom);
    // A choice refreshes every view; no choice leaves them alone.
    bool refreshed = false;
    for (const ViewNote& n : ViewNotes()) refreshed |= n.message == 0 && n.lParam == VQHINT_REFRESH;
    EXPECT_EQ(refreshed, c.answer != 0);
  }
}

TEST(MainFrameTest, AFileModeShowsItsPathInTheFieldAndItsNameAsTheIdlePrompt) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  VQMainFrame& frame = run.Frame();
  const int mode = OpenFixture(run, "profile.prd");
  run.Manager().SwitchMode(mode);
  CWnd* field = frame.m_wndToolBar.GetFileNameField();
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->IsWindowVisible());
  // The field shows the full path, while pane 0 shows the file name alone.
  EXPECT_EQ(field->GetWindowText(), Fixture("profile.prd"));
  EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "profile.prd");
  std::string prompt;
  // A command's own prompt is unaffected by the file mode: the file name replaces just the idle
  // text.
  frame.GetMessageString(ID_DATA_OPEN, prompt);
  EXPECT_EQ(prompt, "Opens a data file");

  // Leaving the file mode has to undo both effects, hiding the field and bringing back the
  // standard idle text.
  run.Manager().SwitchMode(VQMODE_ALIGN);
  EXPECT_FALSE(field->IsWindowVisible());
  EXPECT_EQ(frame.m_wndStatusBar.GetPaneText(0), "Ready");
}

TEST(MainFrameTest, ClosingAsksAboutModifiedFilesAndCancelKeepsTheProgram) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  const int first = OpenFixture(run, "profile.prd");
  OpenFixture(run, "pointing.ptd");
  run.Manager().GetOpenFiles()[0]->m_pSystem->SetModified(1);
  run.Manager().GetOpenFiles()[1]->m_pSystem->SetModified(1);
  // No to the first, Cancel to the second: both files stay and so does the window.
  run.Modals().Answer(ModalKind::MessageBox, IDNO);
  // The answers are used in the order they are queued, and both must be waiting before WM_CLOSE,
  // since the boxes run inside that SendMessage.
  run.Modals().Answer(ModalKind::MessageBox, IDCANCEL);
  run.Frame().SendMessage(WM_CLOSE, 0, 0);
  // The No given for the first file must not close it at once, because the later Cancel still
  // calls off the whole closing.
  EXPECT_EQ(run.Manager().GetOpenFileCount(), 2);
  ASSERT_NE(run.App().m_pMainWnd, nullptr);
  EXPECT_NE(run.App().m_pMainWnd->m_hWnd, nullptr);
  EXPECT_EQ(run.Modals().Seen()[0].text, vqui::LoadResourceString(IDS_SAVE_MODIFIED));
  (void)first;

  // Closing without modified files closes them all, then the window.
  run.Manager().GetOpenFiles()[0]->m_pSystem->SetModified(0);
  run.Manager().GetOpenFiles()[1]->m_pSystem->SetModified(0);
  run.Stop();
  EXPECT_EQ(run.App().m_pMainWnd, nullptr);
}

TEST(MainFrameTest, HelpWithoutAHelpIdIsAnsweredAndShowsNothing) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  // TRUE reports the request as handled, so it is not passed on, and the empty list of modals
  // shows that nothing opened.
  EXPECT_EQ(run.Frame().SendMessage(WM_COMMANDHELP, 0, 0), TRUE);
  EXPECT_TRUE(run.Modals().Seen().empty());
}

TEST(MainFrameTest, TheSingleInstanceMessageRestoresAndActivatesTheFrame) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  VQMainFrame& frame = run.Frame();
  // Minimised first, so that the message has something to restore.
  frame.ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(frame.IsIconic());
  EXPECT_EQ(frame.SendMessage(VQApp::s_nRegisteredMsg, GetCurrentThreadId(), 0), 1);
  EXPECT_FALSE(frame.IsIconic());
  // Windows brings a minimised window back to the state it had before, here the maximised one.
  EXPECT_TRUE(frame.IsZoomed()) << "restored to its maximised size";
}

TEST(MainFrameTest, TheWindowMenuListsTheOpenedFiles) {
  AppRun run;
  ASSERT_TRUE(run.Start());
  OpenFixture(run, "profile.prd");
  OpenFixture(run, "pointing.ptd");
  CMenu* menu = run.Frame().GetMenu();
  ASSERT_NE(menu, nullptr);
  CMenu* window = nullptr;
  // The pop-up is found by a command it contains, not by position or caption. GetMenuState answers
  // -1 for a menu without that command, and the search ends at the first match.
  for (int i = 0; i < menu->GetMenuItemCount() && !window; ++i)
    if (CMenu* sub = menu->GetSubMenu(i))
      if (sub->GetMenuState(ID_DATA_CLOSE, MF_BYCOMMAND) != static_cast<UINT>(-1)) window = sub;
  ASSERT_NE(window, nullptr);
  // Opening the pop-up twice lists the files once.
  for (int round = 0; round < 2; ++round)
    run.Frame().SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(window->m_hMenu), 0);
  // Two entries of its own, the separator at 2 and the files at 3 and 4 make five. Appending the
  // list again on the second opening would make eight.
  ASSERT_EQ(window->GetMenuItemCount(), 5);
  EXPECT_EQ(window->GetMenuItemID(2), 0u) << "a separator";
  EXPECT_EQ(window->GetMenuString(3, MF_BYPOSITION), "&1 " + Fixture("profile.prd"));
  EXPECT_EQ(window->GetMenuItemID(4), ID_OPEN_FILE_FIRST + 1);
  // Choosing an entry switches to its file.
  run.Frame().SendMessage(WM_COMMAND, ID_OPEN_FILE_FIRST + 1, 0);
  std::string path;
  run.Manager().GetCurrentFilePath(path);
  EXPECT_EQ(path, Fixture("pointing.ptd"));
}

}  // namespace
}  // namespace vqtest
