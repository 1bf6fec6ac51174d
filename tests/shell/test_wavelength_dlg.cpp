// The start-up wavelength dialog and the lens and detector lists on their templates from the
// resource library, driven through the modal hook: against a live data set on the
// simulated head for what reaches the device, against a data set without one for the lists.
// Last, the device's start-up with these dialogs installed as its hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/VQStartupHooks.h"
#include "core/VQSystem.h"
#include "hwlink/hwlink.h"
#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/dlgdriver.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "resources/ids_accessories.h"
#include "resources/ids_dialogs.h"
#include "resources/ids_strings.h"
#include "shell/VQAccessoryLists.h"
#include "shell/VQStartupDialogs.h"
#include "shell/VQWavelengthDlg.h"
#include "tests/core/support_sim.h"
#include "tests/platform_ui/support_ui.h"

namespace {

using vqui::ModalKind;
using vqui::ModalRun;

// Opens the dialogs modally with their actions queued beforehand, one entry per modal in the order
// in which they come up, and afterwards checks the result fields, the simulated head and the list
// of modals seen. The WhenShown overloads queue a script for a dialog the test holds or for one
// that another dialog opens, and WaitFor lets the timer-driven readings arrive. Live builds a
// simulated head and Fill loads a dialog from its data set. The wavelength in force is read back
// from the library, so a check sees what was sent rather than what the dialog displays.
double LibraryWavelength() {
  hwl::VQStateRecord state;
  char message[256] = {};
  cnvHandler(vqxGET_STATE, message, &state, 0, 1);
  return state.Get<double>(hwl::VQStateRecord::kWavelength);
}

// Runs the script once the dialog is on the screen.
void WhenShown(vqtest::ScriptedModals& modals, ModalKind kind, CWnd& dialog, std::function<void()> script) {
  modals.Run(kind, [&dialog, script](ModalRun& run) {
    run.When([&dialog] { return dialog.IsWindowVisible() != 0; }, script);
  });
}

// The same for a modal whose object the test does not hold (a dialog opened by another).
void WhenShown(vqtest::ScriptedModals& modals, ModalKind kind, std::function<void(CWnd&)> script) {
  modals.Run(kind, [script](ModalRun& run) {
    // The window is taken from the request when the modal starts, since the test has no object for
    // it; the null check covers a request without a window.
    CWnd* w = run.Request().window;
    run.When([w] { return w && w->IsWindowVisible() != 0; }, [w, script] { script(*w); });
  });
}

// Runs the event loop (the dialog's timer ticks among its events) until the condition
// holds; false after 10 s.
bool WaitFor(const std::function<bool()>& cond) { return vqui::RunEventLoopUntil(cond, 10000); }

class WavelengthDialogTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    resources = LoadLibrary("VQRes.dll");
    ASSERT_NE(resources, nullptr);
  }
  void TearDown() override {
    // The head goes first and the resource library after it, the reverse of the order in which
    // they were set up.
    sim.reset();
    if (resources) FreeLibrary(resources);
    UiTest::TearDown();
  }
  // A live data set on the simulated head with this lens (1 is the doublet).
  VQSystem& Live(int lens) {
    vqtest::SimOptions options;
    options.scenario.lens = lens;
    // Needed although the next line assigns anew: make_unique builds the new head before the
    // assignment destroys the old one, so for a moment there would be two.
    sim.reset();  // one simulated head at a time
    sim = std::make_unique<vqtest::SimLiveSystem>(options);
    // An ASSERT cannot be used in a function that returns a value. The reference returned below is
    // valid until the next Live call or reset.
    EXPECT_EQ(sim->BringUp(), 0);
    return sim->System();
  }
  // The dialog filled as its callers fill it.
  void Fill(VQWavelengthDlg& dlg, VQSystem& system) {
    double nm = 0.0;
    system.GetWavelength(nm);
    vqcore::WavelengthDialogRequest r = vqcore::MakeWavelengthRequest(system, nm);
    // Gives the dialog something to trim; the first test checks both the trimmed name and the
    // shortened one.
    r.detectorName += "  ";  // as a record's name may come
    dlg.Fill(r);
  }

  HMODULE resources = nullptr;
  CWinApp app{"Vantriq PC"};
  std::unique_ptr<vqtest::SimLiveSystem> sim;
};

TEST_F(WavelengthDialogTest, ASingletTakesOnlyAWavelengthWithinTheRangeOfLensAndDetector) {
  struct Case {
    const char* refused;
    // Each pair holds a limit, which is accepted, and a value 0.1 nm beyond it, which is refused.
    // The range is the overlap of both parts: the larger minimum of 400 and 350, and the smaller
    // maximum, 1100 for both.
    const char* accepted;
  };
  // The range: the singlet's 400 to 1100 nm and the silicon detector's 350 to 1100 nm.
  for (const Case& c : {Case{"399.9", "400"}, Case{"1100.1", "1100"}}) {
    SCOPED_TRACE(c.accepted);
    vqtest::Watchdog dog(60, "wavelength dialog");
    VQSystem& live = Live(0);
    VQWavelengthDlg dlg;
    Fill(dlg, live);
    vqtest::ScriptedModals modals;
    // Filled inside the script because the controls exist only while the dialog is open.
    bool liveHidden = false, labelHidden = false, okEnabled = false;
    std::string range, lens, detector;
    double sentWhileTyping = 0.0;
    WhenShown(modals, ModalKind::Dialog, dlg, [&] {
      liveHidden = !dlg.GetDlgItem(IDC_WL_LIVE)->IsWindowVisible();
      labelHidden = !dlg.GetDlgItem(IDC_WL_LIVE_LABEL)->IsWindowVisible();
      range = dlg.GetDlgItemText(IDC_WL_RANGE);
      lens = dlg.GetDlgItemText(IDC_WL_LENS_NAME);
      detector = dlg.GetDlgItemText(IDC_WL_DETECTOR_NAME);
      vqui::SetItemText(&dlg, IDC_WL_WAVELENGTH, c.refused);
      vqui::ClickItem(&dlg, IDOK);  // refused: message 10026, the dialog stays
      vqui::SetItemText(&dlg, IDC_WL_WAVELENGTH, c.accepted);
      // Read before OK is clicked, so the value can only have come from the typing itself.
      sentWhileTyping = LibraryWavelength();
      okEnabled = dlg.GetDlgItem(IDOK)->IsWindowEnabled() != 0;
      vqui::ClickItem(&dlg, IDOK);
    });
    // Queued after the dialog's script because the range message comes up second, from within the
    // first click on OK.
    modals.Answer(ModalKind::MessageBox, IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(liveHidden);
    EXPECT_TRUE(labelHidden);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(range, "Wavelength (400.0 - 1100.0) nm:");
    EXPECT_EQ(lens, "1S-100 BK7 singlet");
    // The filled name is "silicon photodiode" with two blanks after it. Trimming gives "silicon
    // photodiode", and the cut at the last blank leaves "silicon"; without the trim, the cut would
    // fall within the trailing blanks.
    EXPECT_EQ(detector, "silicon") << "the detector name up to its last blank";
    EXPECT_EQ(dlg.m_strDetectorName, "silicon photodiode") << "its trailing blanks removed";
    EXPECT_EQ(sentWhileTyping, std::atof(c.accepted)) << "every entry goes to the head";
    EXPECT_EQ(dlg.m_dWavelength, std::atof(c.accepted));
    // Checked with ASSERT, since the next line reads the second entry: the dialog is the first and
    // the range message the second.
    ASSERT_EQ(modals.Seen().size(), 2u);
    EXPECT_EQ(modals.Seen()[1].text, vqwin::LoadResourceString(IDS_WAVELENGTH_RANGE));
    EXPECT_EQ(dlg.m_bChanged, FALSE);
  }
}

TEST_F(WavelengthDialogTest, ADoubletAllowsOkOnlyWhileItsAdjustmentIsWithinTolerance) {
  vqtest::Watchdog dog(60, "doublet adjustment");
  VQSystem& live = Live(1);
  VQWavelengthDlg dlg;
  Fill(dlg, live);
  // Set after Fill, which puts in the data set's wavelength; the adjustment then starts out well
  // away from its target.
  dlg.m_dWavelength = 700.0;  // the ring is set for the beam's 632.8 nm
  vqtest::ScriptedModals modals;
  std::string offTarget, onTarget;
  // The two start values are the reverse of what is expected, so they cannot pass without the
  // script.
  bool okOff = true, okOn = false, liveShown = false;
  WhenShown(modals, ModalKind::Dialog, dlg, [&] {
    liveShown = dlg.GetDlgItem(IDC_WL_LIVE)->IsWindowVisible() != 0;
    CWnd* ok = dlg.GetDlgItem(IDOK);
    // The field stays empty until the timer has brought the first reading, so OK cannot be judged
    // earlier.
    ASSERT_TRUE(WaitFor([&] { return !dlg.GetDlgItemText(IDC_WL_LIVE).empty(); }));
    offTarget = dlg.GetDlgItemText(IDC_WL_LIVE);
    okOff = ok->IsWindowEnabled() != 0;
    // The operator turns the ring to the gap for 700 nm.
    sim->Sim()->Modify([](headsim::Scenario& s) { s.wavelength_nm = 700.0; });
    // OK is enabled by a later reading, not by the change to the simulated head itself, hence the
    // wait.
    ASSERT_TRUE(WaitFor([&] { return ok->IsWindowEnabled() != 0; }));
    onTarget = dlg.GetDlgItemText(IDC_WL_LIVE);
    okOn = true;
    vqui::ClickItem(&dlg, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(liveShown);
  EXPECT_FALSE(okOff);
  EXPECT_GT(std::fabs(std::atof(offTarget.c_str())), 0.1) << offTarget;
  EXPECT_TRUE(okOn);
  EXPECT_LE(std::fabs(std::atof(onTarget.c_str())), 0.1) << onTarget;
  // The format pads to five characters, so 0.03 shows as " 0.03" and -0.03 as "-0.03"; a length of
  // 5 holds for both signs.
  EXPECT_EQ(onTarget.size(), 5u) << "\"%5.2f\"";
}

TEST_F(WavelengthDialogTest, ASettingTheLibraryRefusesIsShownAsAFailureNotAsNoDeviation) {
  vqtest::Watchdog dog(60, "refused setting");
  VQSystem& live = Live(0);
  VQWavelengthDlg dlg;
  Fill(dlg, live);
  // Switched on by hand, because the reading stays hidden for a singlet. It gives a dialog whose
  // readings fail one after another.
  dlg.SetLiveReading(TRUE);  // a singlet has no adjustment: every reading is refused
  vqtest::ScriptedModals modals;
  std::string shown;
  bool okEnabled = false;
  WhenShown(modals, ModalKind::Dialog, dlg, [&] {
    ASSERT_TRUE(WaitFor([&] { return !dlg.GetDlgItemText(IDC_WL_LIVE).empty(); }));
    shown = dlg.GetDlgItemText(IDC_WL_LIVE);
    okEnabled = dlg.GetDlgItem(IDOK)->IsWindowEnabled() != 0;
    vqui::ClickItem(&dlg, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The failure text stands where the number would be, so that the operator does not take a
  // refused setting for a deviation of zero.
  EXPECT_EQ(shown, vqwin::LoadResourceString(IDS_WAVELENGTH_SET_FAILED));
  EXPECT_TRUE(okEnabled) << "a failed reading leaves OK as it was";
}

TEST_F(WavelengthDialogTest, ACompletedLensChangeEndsTheDialogWithTheChosenSlot) {
  vqtest::Watchdog dog(60, "lens change");
  VQSystem& live = Live(0);
  VQWavelengthDlg dlg;
  Fill(dlg, live);
  dlg.m_dWavelength = 2000.0;  // out of range: a completed change does not check it
  vqtest::ScriptedModals modals;
  int motorBefore = -1, motorUp = -1;
  bool hidden = false;
  // The three scripts are nested at run time: this click opens the list, and the wizard comes up
  // before the click is finished. They are queued in that order.
  WhenShown(modals, ModalKind::Dialog, dlg, [&] { vqui::ClickItem(&dlg, IDC_WL_CHANGE_LENS); });
  WhenShown(modals, ModalKind::Dialog, [&](CWnd& list) {
    hidden = !dlg.IsWindowVisible();
    // Entry 1 of the list is slot 1, which comes back as m_newLens.slot.
    vqui::ChooseItemEntry(&list, IDC_LENS_LIST, 1);
    vqui::ClickItem(&list, IDOK);
  });
  WhenShown(modals, ModalKind::PropertySheet, [&](CWnd& wizard) {
    motorBefore = static_cast<int>(sim->Sim()->MotorPosition());
    // The Up key in the wizard moves the motor by 50 steps; the position is read from the
    // simulated head before and after.
    vqui::PressKey(VK_UP);
    motorUp = static_cast<int>(sim->Sim()->MotorPosition());
    vqui::ClickItem(&wizard, ID_WIZNEXT);
    vqui::ClickItem(&wizard, ID_WIZNEXT);
    vqui::ClickItem(&wizard, ID_WIZFINISH);
  });
  // Nobody clicks OK in the wavelength dialog: the completed change closes it with IDOK, even
  // though 2000 nm is out of range.
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(hidden) << "the dialog hides while the list is up";
  EXPECT_EQ(motorUp, motorBefore + 50);
  EXPECT_EQ(dlg.m_bChanged, TRUE);
  EXPECT_EQ(dlg.m_newLens.name, "2D-100 telephoto doublet");
  EXPECT_EQ(dlg.m_newLens.serial, "L2D-0271");
  EXPECT_EQ(dlg.m_newLens.slot, 1);
  // A lens change leaves the new detector empty, so a caller can tell from the names which part
  // was changed.
  EXPECT_TRUE(dlg.m_newDetector.name.empty());
}

TEST_F(WavelengthDialogTest, ADetectorChangeNeedsTheListAndThePrompt) {
  struct Case {
    int promptAnswer;
    BOOL changed;
  };
  for (const Case& c : {Case{IDCANCEL, FALSE}, Case{IDOK, TRUE}}) {
    vqtest::Watchdog dog(60, "detector change");
    VQSystem& live = Live(0);
    VQWavelengthDlg dlg;
    Fill(dlg, live);
    vqtest::ScriptedModals modals;
    WhenShown(modals, ModalKind::Dialog, dlg, [&] {
      vqui::ClickItem(&dlg, IDC_WL_CHANGE_DETECTOR);
      // A cancelled prompt brings the wavelength dialog back, so the script has to close it; after
      // an accepted one it closes by itself and this click must be left out.
      if (!c.changed) vqui::ClickItem(&dlg, IDCANCEL);
    });
    WhenShown(modals, ModalKind::Dialog, [&](CWnd& list) {
      vqui::ChooseItemEntry(&list, IDC_DETECTOR_LIST, 2);
      vqui::ClickItem(&list, IDOK);
    });
    // The prompt is the third modal, after the wavelength dialog and the list, which is why it is
    // looked up at index 2 below.
    modals.Answer(ModalKind::Dialog, c.promptAnswer);
    EXPECT_EQ(dlg.DoModal(), c.changed ? IDOK : IDCANCEL);
    EXPECT_EQ(dlg.m_bChanged, c.changed);
    EXPECT_EQ(modals.Seen()[2].id, IDD_DETECTOR_PROMPT);
    if (c.changed) {
      EXPECT_EQ(dlg.m_newDetector.name, "pyroelectric detector");
      EXPECT_EQ(dlg.m_newDetector.slot, 2);
    }
  }
}

// The lists on a data set without a device, its head's slots set by hand.
class AccessoryListTest : public WavelengthDialogTest {};

TEST_F(AccessoryListTest, TheListOffersTheSlotsUpToTheFirstWithoutANameAndPreselectsTheOneInUse) {
  struct Case {
    const char* what;
    const char* names[3];
    const char* serials[3];
    const char* inUse;
    int count, preselected;
    int pick;  // -1 keeps the preselection
    const char* selectedName;
    const char* selectedSerial;
  };
  // The slot preselected is the last one whose serial contains the serial in use. For "S2", both
  // "X-S2" and "S2-Y" match and the later, slot 1, wins; an empty serial is contained in all
  // three, which gives slot 2. Keeping or picking the preselected slot yields the current name and
  // the serial in use, not the slot's own: with "2" in use, picking slot 1 gives "current", while
  // picking slot 2 gives "C" and "3".
  const Case cases[] = {
      {"a gap ends the list", {"A", "", "C"}, {"S1", "S2", "S3"}, "S1", 1, 0, -1, "current", "S1"},
      {"the serial in use within a slot's",
       {"A", "B", "C"},
       {"X-S2", "S2-Y", "S3"},
       "S2",
       3,
       1,
       -1,
       "current",
       "S2"},
      {"an empty serial in use matches every slot",
       {"A", "B", "C"},
       {"1", "2", "3"},
       "",
       3,
       2,
       -1,
       "current",
       ""},
      {"another slot picked", {"A", "B", "C"}, {"1", "2", "3"}, "2", 3, 1, 2, "C", "3"},
      {"the one in use picked again", {"A", "B", "C"}, {"1", "2", "3"}, "2", 3, 1, 1, "current", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vqtest::Watchdog dog(30, "lens list");
    VQSystem data;
    // This name differs from the head's current lens name on purpose: the expected "current" shows
    // that the selection takes its name from the head's names.
    data.SetLensInfo("current lens", 1, c.inUse, 400, 1100, 0);
    VQHeadInfo head;
    head.currentLensName = "current";
    for (int i = 0; i < 3; ++i) {
      // Names and serials are kept apart, the names in the head's record and the serials in the
      // lens slots. The list joins them by index into entries such as "A SN: S1".
      head.lensSlotNames[i] = c.names[i];
      VQLensInfo slot;
      slot.serial = c.serials[i];
      data.SetLensSlot(slot, i);
    }
    data.SetHeadSlotNames(head);
    VQLensSelectDlg list(&data);
    vqtest::ScriptedModals modals;
    int count = -1, selection = -2;
    std::string first;
    WhenShown(modals, ModalKind::Dialog, list, [&] {
      auto* combo = static_cast<CComboBox*>(list.GetDlgItem(IDC_LENS_LIST));
      // In the gap case the count is 1: slot 2 has a name and a serial, but the unnamed slot 1
      // ends the list before it.
      count = combo->GetCount();
      selection = combo->GetCurSel();
      combo->GetLBText(0, first);
      if (c.pick >= 0) vqui::ChooseItemEntry(&list, IDC_LENS_LIST, c.pick);
      vqui::ClickItem(&list, IDOK);
    });
    EXPECT_EQ(list.DoModal(), IDOK);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(selection, c.preselected);
    EXPECT_EQ(first, std::string(c.names[0]) + " SN: " + c.serials[0]);
    EXPECT_EQ(list.m_strSelectedName, c.selectedName);
    EXPECT_EQ(list.m_strSelectedSerial, c.selectedSerial);
    // The chosen index is set even when nothing was picked; it is then the preselected slot.
    EXPECT_EQ(list.m_nChosen, c.pick >= 0 ? c.pick : c.preselected);
  }
}

// The device's start-up with the dialogs installed as its hooks, on the simulated head, the
// operator answering through the modal hook.
TEST_F(WavelengthDialogTest, TheStartUpAsksThroughItsDialogs) {
  struct Case {
    const char* what;
    bool changeLens;
    int answer;
    // Confirming gives 0 and a confirmed wavelength. A change of lens makes the start-up answer
    // VQDEV_SWITCHED and leaves the wavelength unconfirmed.
    int confirmed;
  };
  for (const Case& c : {Case{"confirmed", false, 0, 1}, Case{"a change of lens", true, VQDEV_SWITCHED, 0}}) {
    SCOPED_TRACE(c.what);
    vqtest::Watchdog dog(60, "start-up dialogs");
    sim.reset();
    // BringUp is not called here, because InitHardware, called below, is the start-up being
    // tested.
    sim = std::make_unique<vqtest::SimLiveSystem>();
    // Installed before InitHardware, which asks through these hooks while it runs.
    InstallStartupDialogs();
    vqtest::ScriptedModals modals;
    // The answers are used up in the order in which the start-up opens its modals, so the
    // wavelength dialog is the fourth and appears at index 3 of the modals seen.
    modals.Answer(ModalKind::Dialog, IDOK);      // 10005, the head found
    modals.Answer(ModalKind::MessageBox, IDOK);  // 10010, a new head
    modals.Answer(ModalKind::Dialog, IDOK);      // 10013, the reminder
    modals.Run(ModalKind::Dialog, [&](ModalRun& run) {
      // The start-up creates this dialog itself, so its window comes from the request.
      CWnd* w = run.Request().window;
      run.When([w] { return w && w->IsWindowVisible(); },
               [&, w] {
                 if (c.changeLens) {
                   vqui::ClickItem(w, IDC_WL_CHANGE_LENS);
                 } else {
                   vqui::SetItemText(w, IDC_WL_WAVELENGTH, "780");
                   vqui::ClickItem(w, IDOK);
                 }
               });
    });
    if (c.changeLens) {
      // Queued for the lens change alone; a confirmed start-up opens no list and no wizard.
      WhenShown(modals, ModalKind::Dialog, [](CWnd& list) {
        vqui::ChooseItemEntry(&list, IDC_LENS_LIST, 2);
        vqui::ClickItem(&list, IDOK);
      });
      modals.Answer(ModalKind::PropertySheet, ID_WIZFINISH);
    }
    VQSystem& s = sim->System();
    EXPECT_EQ(s.InitHardware(), c.answer);
    EXPECT_EQ(s.IsWavelengthConfirmed(), c.confirmed);
    const auto seen = modals.Seen();
    // A minimum, as the lens change adds the list and the wizard to the four modals that both
    // cases share.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0].id, IDD_INFO);
    EXPECT_EQ(seen[1].text, vqwin::LoadResourceString(IDS_IDENTITY_CHANGED));
    EXPECT_EQ(seen[3].id, IDD_WAVELENGTH);
    if (!c.changeLens) {
      double nm = 0.0;
      s.GetWavelength(nm);
      // The typed 780 has reached the data set, and the start-up has gone on to start the data
      // grabber.
      EXPECT_EQ(nm, 780.0);
      EXPECT_EQ(s.IsDataGrabberStarted(), 1);
    }
    sim.reset();
    // The hooks are shared by the whole process; emptied here, they no longer open dialogs in the
    // tests that follow.
    vqcore::SetStartupHooks({});
  }
}

}  // namespace
