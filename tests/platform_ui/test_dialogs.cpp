// Dialogs from templates run through the modal hook and driven as a user drives them:
// the values exchanged in both directions, the checks that keep the dialog open, and the
// keyboard (tab order, Enter, Esc, arrows in a group) as on Windows.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <string>
#include <vector>

#include "platform/ui/dlgdriver.h"
#include "platform/ui/grab.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/support/artefacts.h"

namespace {

// Runs one settings dialog, built from a template held in memory, while scripts type, click and
// press keys in it from inside its own modal loop. DoModal returns only after the dialog has
// ended, so a script is registered before that call and leaves its findings in local variables,
// which are checked afterwards together with the dialog's members. The template's item order and
// group flags decide the tab order and the radio index. Further cases cover a nested message box,
// a modeless dialog, a missing template and an owner destroyed under its dialog.
constexpr UINT kSettingsId = 5000;
// The ids run on from 1001, so kModeA is 1006 and kModeB 1007. Focus follows the item order of the
// template, not these values.
enum : UINT { kName = 1001, kCount, kGain, kPower, kLive, kModeA, kModeB, kChoice };
constexpr DWORD kEdit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | WS_VISIBLE;

// The order of the items is the tab order that the keyboard test expects. WS_GROUP on kModeA opens
// the radio group and WS_GROUP on the combo box closes it, so an item put between them without the
// flag would join the group. kModeB has no WS_TABSTOP: Tab stops once in the group and the arrows
// do the rest.
const VQDialogItem kSettingsItems[] = {
    {"STATIC", "&Name:", 0xFFFF, WS_VISIBLE, 7, 9, 40, 8},
    {"EDIT", "", kName, kEdit | WS_GROUP, 50, 7, 90, 12},
    {"STATIC", "&Count:", 0xFFFF, WS_VISIBLE, 7, 25, 40, 8},
    {"EDIT", "", kCount, kEdit, 50, 23, 90, 12},
    {"EDIT", "", kGain, kEdit, 50, 39, 90, 12},
    {"EDIT", "", kPower, kEdit, 50, 55, 90, 12},
    {"BUTTON", "&Live", kLive, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 7, 71, 60, 10},
    {"BUTTON", "Mode &A", kModeA, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 7, 85, 60, 10},
    {"BUTTON", "Mode &B", kModeB, BS_AUTORADIOBUTTON | WS_VISIBLE, 70, 85, 60, 10},
    {"COMBOBOX", "", kChoice, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 7, 99, 90,
     60},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 150, 7, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 150, 24, 50, 14},
};
// No WS_VISIBLE here: the modeless test has to show the window itself. The item count is computed
// from the array, so a row added above is picked up without a change here.
const VQDialogTemplate kSettings = {WS_POPUP | WS_CAPTION | DS_MODALFRAME,
                                    0,
                                    0,
                                    0,
                                    210,
                                    120,
                                    "Settings",
                                    nullptr,
                                    0,
                                    kSettingsItems,
                                    sizeof kSettingsItems / sizeof kSettingsItems[0]};

class SettingsDlg : public CDialog {
 public:
  SettingsDlg() : CDialog(kSettingsId) {}
  std::string name = "beam";
  int count = 5;
  // One third has no finite decimal form, so the text shown reveals how many digits the exchange
  // writes for a double and, in power, for a float.
  double gain = 1.0 / 3.0;
  float power = 1.0f / 3.0f;
  int live = 0;
  int mode = 0;
  int choice = 0;
  // The strings go in before the base call, because that call writes the members into the controls
  // and DDX_CBIndex can select entry 0 only in a list that is already filled.
  BOOL OnInitDialog() override {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kChoice));
    for (const char* s : {"Off", "Wide", "Narrow"}) combo->AddString(s);
    return CDialog::OnInitDialog();
  }
  // One routine serves both directions; pDX decides which. Each DDV check directly follows the DDX
  // line of its own field, since a failed check sends the focus to the control exchanged last. A
  // failure also stops the run there: with gain at 5.0001, name and count have already been stored
  // while power and the rest have not.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kName, name);
    DDX_Text(pDX, kCount, count);
    DDV_MinMaxInt(pDX, count, 0, 100);
    DDX_Text(pDX, kGain, gain);
    DDV_MinMaxDouble(pDX, gain, -5.0, 5.0);
    DDX_Text(pDX, kPower, power);
    DDX_Check(pDX, kLive, live);
    DDX_Radio(pDX, kModeA, mode);
    DDX_CBIndex(pDX, kChoice, choice);
  }
};

class DialogTest : public vqtest::UiTest {
 protected:
  // Ties the id to the template for the life of the fixture, so DoModal and Create find it by
  // number.
  vqtest::Templates templates{{kSettingsId, &kSettings}};
};

// Runs the script once the dialog shows.
void WhenShown(vqtest::ScriptedModals& modals, CDialog& dlg, std::function<void(vqui::ModalRun&)> script) {
  // The script is copied into both lambdas, because this function has returned long before DoModal
  // starts the run. The dialog is held by reference and must therefore outlive its modal loop.
  modals.Run(vqui::ModalKind::Dialog, [&dlg, script](vqui::ModalRun& run) {
    run.When([&dlg] { return dlg.IsWindowVisible() != 0; }, [&run, script] { script(run); });
  });
}

TEST_F(DialogTest, ADrivenDialogGivesBackWhatWasTypedClickedAndChosen) {
  vqtest::Watchdog dog(30, "settings dialog");
  SettingsDlg dlg;
  vqtest::ScriptedModals modals;
  std::vector<std::string> shown;
  WhenShown(modals, dlg, [&](vqui::ModalRun&) {
    // Read before anything is typed, so these are the texts that the initial exchange wrote from
    // the members.
    for (UINT id : {kName, kCount, kGain, kPower}) shown.push_back(dlg.GetDlgItemText(static_cast<int>(id)));
    vqui::SetItemText(&dlg, kName, "Focus 2");
    vqui::SetItemText(&dlg, kCount, "42");
    // The blanks around the number are deliberate: the entry must still be read as -2.5.
    vqui::SetItemText(&dlg, kGain, " -2.5 ");
    vqui::SetItemText(&dlg, kPower, "1e-3");
    vqui::ClickItem(&dlg, kLive);
    vqui::ClickItem(&dlg, kModeB);
    vqui::ChooseItemEntry(&dlg, kChoice, 2);
    // The picture has to be taken before OK is clicked, as the window does not outlast the modal
    // loop.
    vqui::SaveWindowPng(&dlg, vqtest::ArtefactPath("Dialog", "Settings", "png"));
    vqui::ClickItem(&dlg, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // Doubles are written with 15 significant digits, floats with 6.
  EXPECT_EQ(shown, (std::vector<std::string>{"beam", "5", "0.333333333333333", "0.333333"}));
  EXPECT_EQ(dlg.name, "Focus 2");
  EXPECT_EQ(dlg.count, 42);
  EXPECT_EQ(dlg.gain, -2.5);
  // The float literal matters: 0.001 has no exact binary form, and the double 1e-3 would not
  // compare equal to the nearest float.
  EXPECT_EQ(dlg.power, 1e-3f);
  EXPECT_EQ(dlg.live, 1);
  EXPECT_EQ(dlg.mode, 1);
  EXPECT_EQ(dlg.choice, 2);
  EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window goes with the modal loop";
}

// One row of the table below: the control, the text put into it, and the exact message expected in
// the box.
struct BadEntry {
  UINT id;
  const char* text;
  const char* prompt;
};

TEST_F(DialogTest, AnEntryThatFailsItsCheckKeepsTheDialogOpenOnThatField) {
  vqtest::Watchdog dog(60, "failed checks");
  // The rows separate text that is no number from a number out of range. 99999999999 exceeds a
  // 32-bit int (2147483647), so it gets the plain message and not the range one. 1e999 is too
  // large for a double, while 1e39 would fit a double but not a float, whose limit is about
  // 3.4e38, hence its use on kPower. The C library's strtod accepts inf, nan and 0x10, yet the
  // exchange must refuse them.
  const BadEntry cases[] = {
      {kCount, "", "Enter a whole number."},
      {kCount, "12abc", "Enter a whole number."},
      {kCount, "1.5", "Enter a whole number."},
      {kCount, "99999999999", "Enter a whole number."},
      {kCount, "101", "Enter a whole number from 0 to 100."},
      {kCount, "-1", "Enter a whole number from 0 to 100."},
      {kGain, "", "Enter a number."},
      {kGain, "abc", "Enter a number."},
      {kGain, "inf", "Enter a number."},
      {kGain, "nan", "Enter a number."},
      {kGain, "0x10", "Enter a number."},
      {kGain, "1.5.2", "Enter a number."},
      {kGain, "1e999", "Enter a number."},
      {kGain, "5.0001", "Enter a number from -5 to 5."},
      {kPower, "1e39", "Enter a number."},
  };
  for (const BadEntry& c : cases) {
    SCOPED_TRACE(std::string("entry \"") + c.text + "\"");
    // A new dialog for each row, so a count stored by an earlier row (101, say) cannot carry over
    // into the check for 5.
    SettingsDlg dlg;
    vqtest::ScriptedModals modals;
    bool stayed = false;
    CWnd* focusAfter = nullptr;
    std::string prompt;
    WhenShown(modals, dlg, [&](vqui::ModalRun& run) {
      vqui::SetItemText(&dlg, c.id, c.text);
      // The failed exchange opens the message box inside this click. The second script below
      // answers it, and the lines after this one see the state once the box has gone.
      vqui::ClickItem(&dlg, IDOK);
      stayed = dlg.IsWindowVisible() != 0;
      focusAfter = CWnd::GetFocus();
      int start = -1, end = -1;
      // The selection must span the whole entry, so that typing replaces it: 0 to 5 for "12abc",
      // and 0 to 0 for the empty text.
      static_cast<CEdit*>(dlg.GetDlgItem(static_cast<int>(c.id)))->GetSel(start, end);
      EXPECT_EQ(start, 0);
      EXPECT_EQ(end, static_cast<int>(std::string(c.text).size())) << "the entry is selected";
      // The refused OK has left the dialog open, so the script must end it or DoModal would not
      // return.
      run.End(IDCANCEL);
    });
    modals.Run(vqui::ModalKind::MessageBox, [&](vqui::ModalRun& run) {
      prompt = run.Request().text;
      EXPECT_TRUE(run.Request().type & MB_ICONEXCLAMATION);
      run.End(IDOK);
    });
    // The box comes before the dialog's own script ends it: order the steps that way.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(prompt, c.prompt);
    EXPECT_NE(focusAfter, nullptr);
    // A text that is no number leaves the member as it was (a range check comes after the
    // value is taken, as the exchange goes field by field).
    if (c.id == kCount && std::string(c.prompt).find("from") == std::string::npos) {
      EXPECT_EQ(dlg.count, 5);
    }
  }
}

TEST_F(DialogTest, TabOrderEnterAndEscapeWorkAsOnWindows) {
  vqtest::Watchdog dog(30, "dialog keys");
  {
    SettingsDlg dlg;
    vqtest::ScriptedModals modals;
    std::vector<int> forward, backward;
    WhenShown(modals, dlg, [&](vqui::ModalRun& run) {
      // Without kGain eight tab stops remain, which is why the loop below makes eight steps.
      dlg.GetDlgItem(kGain)->EnableWindow(FALSE);  // disabled controls are passed over
      for (int i = 0; i < 8; ++i) {
        // The focus is noted before each Tab, so the first entry is where the dialog started and
        // the eighth Tab wraps back to kName. The backward loop notes it after each Shift+Tab, so
        // it begins with IDCANCEL.
        forward.push_back(CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0);
        vqui::PressKey(VK_TAB);
      }
      for (int i = 0; i < 3; ++i) {
        vqui::PressKey(VK_TAB, true);
        backward.push_back(CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : 0);
      }
      run.End(IDCANCEL);
    });
    dlg.DoModal();
    // The first tab stop has the focus at the start; Tab wraps round.
    EXPECT_EQ(forward, (std::vector<int>{kName, kCount, kPower, kLive, kModeA, kChoice, IDOK, IDCANCEL}));
    EXPECT_EQ(backward, (std::vector<int>{IDCANCEL, IDOK, kChoice}));
  }
  {
    // Enter in an edit presses the default button: the dialog takes the values.
    SettingsDlg dlg;
    vqtest::ScriptedModals modals;
    WhenShown(modals, dlg, [&](vqui::ModalRun&) {
      vqui::SetItemText(&dlg, kCount, "17");
      vqui::PressKey(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.count, 17);
  }
  {
    // Enter on a focused push button presses that button; Esc is Cancel.
    SettingsDlg dlg;
    vqtest::ScriptedModals modals;
    WhenShown(modals, dlg, [&](vqui::ModalRun&) {
      dlg.GetDlgItem(IDCANCEL)->SetFocus();
      vqui::PressKey(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  {
    SettingsDlg dlg;
    vqtest::ScriptedModals modals;
    WhenShown(modals, dlg, [&](vqui::ModalRun&) {
      // 99 lies within the allowed range, so if count stays at 5 it is Cancel that kept the value
      // out and not a check.
      vqui::SetItemText(&dlg, kCount, "99");
      vqui::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.count, 5) << "Cancel stores nothing";
  }
  {
    // The arrows move through a group of radio buttons and check them; Alt and a
    // mnemonic presses a button; Space toggles a check box.
    SettingsDlg dlg;
    vqtest::ScriptedModals modals;
    WhenShown(modals, dlg, [&](vqui::ModalRun&) {
      dlg.GetDlgItem(kModeA)->SetFocus();
      vqui::PressKey(VK_DOWN);
      EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), static_cast<int>(kModeB));
      // The flags after the key are Shift, Ctrl and Alt. The mnemonic also moves the focus to the
      // check box, so the two Spaces land there and live goes 1, 0, 1. Enter on a check box then
      // presses the default button, OK.
      vqui::PressKey('L', false, false, true);
      vqui::PressKey(VK_SPACE);
      vqui::PressKey(VK_SPACE);
      vqui::PressKey(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.mode, 1);
    EXPECT_EQ(dlg.live, 1) << "Alt+L checked it, two Spaces on it left it checked";
  }
}

TEST_F(DialogTest, TheOwnerWaitsDisabledAndWhatTheDialogOpensCanBeUsed) {
  vqtest::Watchdog dog(30, "nested modals");
  CWinApp app("Nested");
  // Made with new and never deleted here: a frame window deletes itself when its window is
  // destroyed.
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
  // The dialog is given no parent, so the main window of the application becomes its owner and is
  // the one disabled.
  app.m_pMainWnd = frame;
  frame->ShowWindow(SW_SHOW);
  SettingsDlg dlg;
  vqtest::ScriptedModals modals;
  // Both flags start at the opposite of what is expected, so a script that never ran would fail
  // the test.
  bool frameEnabled = true, boxEnabled = false;
  int answer = 0;
  WhenShown(modals, dlg, [&](vqui::ModalRun& run) {
    frameEnabled = frame->IsWindowEnabled() != 0;
    // This call blocks in a loop of its own until the second script presses Yes; only then is the
    // dialog ended.
    answer = AfxMessageBox("Replace the file?", MB_YESNO);
    run.End(IDCANCEL);
  });
  modals.Run(vqui::ModalKind::MessageBox, [&](vqui::ModalRun& run) {
    // The test clicks the real button instead of ending the run, so it must wait until the box is
    // the active modal widget.
    run.When([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
             [&] {
               auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
               boxEnabled = box->isEnabled();
               box->button(QMessageBox::Yes)->click();
             });
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(frameEnabled) << "the main window waits for the dialog";
  EXPECT_TRUE(boxEnabled) << "the box above the dialog takes the clicks";
  EXPECT_EQ(answer, IDYES);
  EXPECT_TRUE(frame->IsWindowEnabled()) << "enabled again after the dialog";
  // Cleared before the frame goes: destroying the window still registered as the main one would
  // quit the message loop, and that quit would be left for a later test.
  app.m_pMainWnd = nullptr;
  frame->DestroyWindow();
}

TEST_F(DialogTest, AModelessDialogRunsBesideTheProgramAndHidesOnOk) {
  SettingsDlg dlg;
  // Create returns at once with the controls filled and no loop of its own, so the steps below act
  // on the dialog directly and need no script.
  ASSERT_TRUE(dlg.Create(kSettingsId));
  EXPECT_EQ(dlg.GetDlgItemText(kGain), "0.333333333333333") << "initialised as a modal one is";
  EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(kChoice))->GetCount(), 3);
  dlg.ShowWindow(SW_SHOW);
  vqui::SetItemText(&dlg, kCount, "64");
  vqui::PressKey(VK_RETURN);
  EXPECT_EQ(dlg.count, 64);
  EXPECT_FALSE(dlg.IsWindowVisible()) << "OK ends a modeless dialog by hiding it";
  EXPECT_NE(dlg.m_hWnd, nullptr);
  // OK only hid the window, so its owner must destroy it.
  dlg.DestroyWindow();
}

TEST_F(DialogTest, AMissingTemplateAnswersMinusOneWithoutAModal) {
  // No template is registered under this number, so the call fails before any modal run starts and
  // no script is needed.
  CDialog dlg(4711);
  EXPECT_EQ(dlg.DoModal(), -1);
}

}  // namespace

// The owner of a modal dialog is disabled: the window manager's close does not reach it.
// Should the owner go all the same, the dialog's loop ends instead of running on without
// a window.
TEST_F(DialogTest, AModalDialogSurvivesACloseOfItsOwnerAndEndsWhenTheOwnerGoes) {
  vqtest::Watchdog dog(30, "owner closed under a dialog");
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  frame->ShowWindow(SW_SHOW);
  // The handle is kept because the frame object deletes itself with its window. Looking the handle
  // up tells whether the owner still exists without touching the pointer.
  HWND frameHandle = frame->m_hWnd;
  SettingsDlg dlg;
  dlg.m_pParentWnd = frame;
  vqtest::ScriptedModals modals;
  bool ownerKeptThroughClose = false;
  WhenShown(modals, dlg, [&](vqui::ModalRun&) {
    vqui::OuterWidgetOf(frame)->close();  // as the window manager closes a window
    // Lets any work the close has queued take effect before the owner is looked up.
    vqui::ProcessPendingEvents();
    ownerKeptThroughClose = CWnd::FromHandle(frameHandle) != nullptr && dlg.IsWindowVisible();
    // The script does not end the run itself: the loss of the owner must do so, and DoModal then
    // answers IDCANCEL.
    frame->DestroyWindow();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(ownerKeptThroughClose);
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}
