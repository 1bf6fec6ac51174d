// The information and confirmation dialogs on their templates from the resource library:
// the time-out that closes as OK does, the Esc and close box that do nothing, the hidden
// OK button that Enter cannot press, and the check box read back after Cancel.
#include <gtest/gtest.h>

#include "platform/ui/dlgdriver.h"
#include "platform/ui/grab.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "resources/ids_dialogs.h"
#include "shell/VQConfirmDlg.h"
#include "shell/VQInfoDlg.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/support/artefacts.h"

namespace {

// Runs each dialog through DoModal, with a script registered beforehand because that call does not
// return until the dialog closes. The script waits for the window to be visible, acts on it from
// inside the modal loop and leaves what it saw in local variables, which are checked after DoModal
// returns together with the dialog's own result fields. The fixture loads the resource library
// before each test and frees it afterwards.
class SmallDialogTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    resources = LoadLibrary("VQRes.dll");
    ASSERT_NE(resources, nullptr);
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp failed, and then the handle is still null.
    if (resources) FreeLibrary(resources);
    UiTest::TearDown();
  }
  HMODULE resources = nullptr;
  // The first test expects this same string as the information dialog's title.
  CWinApp app{"Beam Analyzer"};
};

TEST_F(SmallDialogTest, TheInformationDialogIgnoresEscAndClosesAsOkAtItsTimeOut) {
  vqtest::Watchdog dog(30, "information dialog");
  VQInfoDlg dlg;
  dlg.SetText("The beam is out of range.");
  // With OK hidden and Esc, close box and Enter ignored, the time-out is the sole way out of this
  // dialog.
  dlg.m_bShowOK = 0;
  dlg.SetTimeout(150);
  vqtest::ScriptedModals modals;
  std::string title, text;
  bool stayedAfterEsc = false, stayedAfterClose = false, stayedAfterEnter = false;
  modals.Run(vqui::ModalKind::Dialog, [&](vqui::ModalRun& run) {
    run.When([&] { return dlg.IsWindowVisible() != 0; },
             [&] {
               title = dlg.GetWindowText();
               text = dlg.GetDlgItemText(IDC_INFO_TEXT);
               vqui::PressKey(VK_ESCAPE);
               stayedAfterEsc = dlg.IsWindowVisible() != 0;
               // SendMessage returns after the window has handled the message, so the visibility
               // read next already reflects it.
               dlg.SendMessage(WM_CLOSE);
               stayedAfterClose = dlg.IsWindowVisible() != 0;
               vqui::PressKey(VK_RETURN);
               stayedAfterEnter = dlg.IsWindowVisible() != 0;
               vqui::ClickItem(&dlg, IDC_INFO_CHECK);  // clears it
             });
  });
  EXPECT_EQ(dlg.DoModal(), IDOK) << "the time-out closes it as OK";
  EXPECT_EQ(title, "Beam Analyzer");
  EXPECT_EQ(text, "The beam is out of range.");
  EXPECT_TRUE(stayedAfterEsc);
  EXPECT_TRUE(stayedAfterClose);
  EXPECT_TRUE(stayedAfterEnter) << "a hidden OK button is not pressed";
  // The box starts set and the script clears it; 0 therefore shows that the time-out stored the
  // control's state instead of leaving the starting value.
  EXPECT_EQ(dlg.m_nCheck, 0) << "the time-out stores the check box as OK does";
}

TEST_F(SmallDialogTest, TheInformationDialogsCheckBoxCanBeHiddenAndOkCloses) {
  vqtest::Watchdog dog(30, "information dialog OK");
  VQInfoDlg dlg;
  dlg.m_bShowCheck = 0;
  vqtest::ScriptedModals modals;
  // Both start at the opposite of what is expected, so a script that never ran would fail the
  // checks.
  bool checkShown = true, checkEnabled = true;
  modals.Run(vqui::ModalKind::Dialog, [&](vqui::ModalRun& run) {
    run.When([&] { return dlg.IsWindowVisible() != 0; },
             [&] {
               checkShown = dlg.GetDlgItem(IDC_INFO_CHECK)->IsWindowVisible() != 0;
               checkEnabled = dlg.GetDlgItem(IDC_INFO_CHECK)->IsWindowEnabled() != 0;
               EXPECT_EQ(dlg.SendMessage(WM_COMMANDHELP), TRUE) << "help is answered, none shown";
               // OK is left visible here, so Enter presses it, unlike in the time-out test.
               vqui::PressKey(VK_RETURN);
             });
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(checkShown);
  EXPECT_FALSE(checkEnabled);
  // A hidden check box keeps its starting value of 1.
  EXPECT_EQ(dlg.m_nCheck, 1);
}

TEST_F(SmallDialogTest, TheConfirmationKeepsTheCheckBoxAfterCancel) {
  vqtest::Watchdog dog(30, "confirmation dialog");
  VQConfirmDlg dlg;
  dlg.SetText("Start the focus run?");
  vqtest::ScriptedModals modals;
  modals.Run(vqui::ModalKind::Dialog, [&](vqui::ModalRun& run) {
    run.When([&] { return dlg.IsWindowVisible() != 0; },
             [&] {
               EXPECT_EQ(dlg.GetDlgItemText(IDC_CONFIRM_TEXT), "Start the focus run?");
               // Saved before the clicks, so the picture shows the dialog as it opens, with its
               // check box still set.
               vqui::SaveWindowPng(&dlg, vqtest::ArtefactPath("ConfirmDialog", "Question", "png"));
               vqui::ClickItem(&dlg, IDC_CONFIRM_CHECK);
               vqui::ClickItem(&dlg, IDCANCEL);
             });
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_nCheck, 0) << "read back after Cancel too";

  // A fresh object starts with the box set again: the 0 stored by the first dialog does not carry
  // over, and Enter closes this one with 1.
  VQConfirmDlg again;
  modals.Run(vqui::ModalKind::Dialog, [&](vqui::ModalRun& run) {
    run.When([&] { return again.IsWindowVisible() != 0; }, [&] { vqui::PressKey(VK_RETURN); });
  });
  EXPECT_EQ(again.DoModal(), IDOK);
  EXPECT_EQ(again.m_nCheck, 1);
}

}  // namespace
