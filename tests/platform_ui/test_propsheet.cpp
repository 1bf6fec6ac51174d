// Property sheets and wizards driven through the modal hook: pages made when first shown,
// Apply and OK over the made pages only, a page that refuses, the sheet's OK button as the
// pages see it; the wizard's Back, Next and Finish with every page activation, a page that
// keeps the focus, PressButton, the Finish text and a Cancel the page refuses.
#include <string>
#include <vector>

#include "platform/ui/dlgdriver.h"
#include "platform/ui/grab.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/support/artefacts.h"

namespace {

// Plays property sheets and wizards from a script and checks which page is called when. The
// overrides of Page write lines such as "1 kill" through g_log, which the fixture points at its
// own vector during a test, and flags on a page make it refuse a step. DoModal blocks, so a test
// registers its steps through WhenShown first; they run inside DoModal once the sheet is visible.
// The checks after DoModal then compare the answer, the log and the values the pages have read.
constexpr UINT kPage0 = 5200, kPage1 = 5201, kPage2 = 5202;
constexpr UINT kValue = 1300, kFlag = 1301;

// The pages share these items and so their control IDs. A test that addresses kValue through the
// sheet means the page shown at that moment.
const VQDialogItem kPageItems[] = {
    {"STATIC", "&Value:", 0xFFFF, WS_VISIBLE, 7, 9, 40, 8},
    {"EDIT", "", kValue, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 7, 80, 12},
    {"BUTTON", "&Flag", kFlag, WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 7, 25, 80, 10},
};
// The last number of each entry is the length of kPageItems and must follow any change to it.
const VQDialogTemplate kPageTemplates[] = {
    {WS_CHILD | WS_CAPTION, 0, 0, 0, 180, 60, "First", nullptr, 0, kPageItems, 3},
    {WS_CHILD | WS_CAPTION, 0, 0, 0, 180, 70, "Second", nullptr, 0, kPageItems, 3},
    {WS_CHILD | WS_CAPTION, 0, 0, 0, 160, 60, "Third", nullptr, 0, kPageItems, 3},
};

// Null outside a test, when Log drops its lines.
std::vector<std::string>* g_log = nullptr;
void Log(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

class Page : public CPropertyPage {
 public:
  Page(UINT id, std::string name) : CPropertyPage(id), name_(std::move(name)) {}
  int value = 0;
  int inits = 0;
  // refuseApply holds until the test clears it, while refuseLeave and refuseCancel clear
  // themselves after one refusal, so that the next try goes through.
  bool refuseApply = false;
  bool refuseLeave = false;
  bool refuseCancel = false;
  bool applyOnlyFromOk = false;
  DWORD buttons = PSWIZB_NEXT;

  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kValue, value);
    // The check must directly follow the exchange of the same control, as it concerns the value
    // just read; 123 fails it, 42 passes.
    DDV_MinMaxInt(pDX, value, 0, 99);
  }
  BOOL OnInitDialog() override {
    ++inits;
    Log(name_ + " init");
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnSetActive() override {
    Log(name_ + " set");
    // The buttons belong to the sheet and would keep the state of the previous page, so each
    // activation sets them again.
    if (GetSheet()->IsWizard()) GetSheet()->SetWizardButtons(buttons);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    Log(name_ + " kill");
    if (refuseLeave) {
      refuseLeave = false;
      return FALSE;
    }
    // The base class reads the controls through DoDataExchange, so a value outside 0 to 99 keeps
    // the page from being left.
    return CPropertyPage::OnKillActive();
  }
  BOOL OnApply() override {
    Log(name_ + " apply");
    if (refuseApply) return FALSE;
    // As a page that takes its values only when OK itself was clicked.
    if (applyOnlyFromOk) return CWnd::GetFocus() == GetSheet()->GetDlgItem(IDOK);
    // Taking back the modified mark lets the sheet disable Apply again after a successful apply.
    SetModified(FALSE);
    return TRUE;
  }
  LRESULT OnWizardNext() override {
    Log(name_ + " next");
    return CPropertyPage::OnWizardNext();
  }
  LRESULT OnWizardBack() override {
    Log(name_ + " back");
    return CPropertyPage::OnWizardBack();
  }
  BOOL OnWizardFinish() override {
    Log(name_ + " finish");
    return TRUE;
  }
  BOOL OnQueryCancel() override {
    Log(name_ + " cancel?");
    if (refuseCancel) {
      refuseCancel = false;
      return FALSE;
    }
    return TRUE;
  }
  void OnFlag() { SetModified(TRUE); }
  DECLARE_MESSAGE_MAP()

 private:
  std::string name_;
};
BEGIN_MESSAGE_MAP(Page, CPropertyPage)
ON_BN_CLICKED(kFlag, OnFlag)
END_MESSAGE_MAP()

class Sheet : public CPropertySheet {
 public:
  Sheet() : CPropertySheet("Options") {
    // The order of adding gives the page indexes: first is 0, second is 1 and third is 2.
    for (Page* p : {&first, &second, &third}) AddPage(p);
  }
  Page first{kPage0, "1"};
  Page second{kPage1, "2"};
  Page third{kPage2, "3"};
};

class PropertySheetTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_log = &log;
  }
  void TearDown() override {
    // The vector is a member of the fixture and goes with it, so the pointer must not outlive the
    // test.
    g_log = nullptr;
    UiTest::TearDown();
  }
  // Ties the page IDs to the templates above, from which the pages are built when they are first
  // shown.
  vqtest::Templates templates{
      {kPage0, &kPageTemplates[0]}, {kPage1, &kPageTemplates[1]}, {kPage2, &kPageTemplates[2]}};
  std::vector<std::string> log;
};

void WhenShown(vqtest::ScriptedModals& modals, CPropertySheet& sheet,
               std::function<void(vqui::ModalRun&)> script) {
  // The script is copied because it runs after this function has returned. The sheet is held by
  // reference and must live until DoModal is over.
  modals.Run(vqui::ModalKind::PropertySheet, [&sheet, script](vqui::ModalRun& run) {
    run.When([&sheet] { return sheet.IsWindowVisible() != 0; }, [&run, script] { script(run); });
  });
}

TEST_F(PropertySheetTest, ApplyAndOkReachOnlyThePagesThatWereShown) {
  vqtest::Watchdog dog(30, "property sheet");
  Sheet sheet;
  vqtest::ScriptedModals modals;
  WhenShown(modals, sheet, [&](vqui::ModalRun&) {
    EXPECT_EQ(sheet.first.inits, 1);
    EXPECT_EQ(sheet.second.m_hWnd, nullptr) << "made when first shown";
    EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
    vqui::PressKey(VK_TAB, false, true);  // Ctrl+Tab: the next page
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    vqui::SetItemText(&sheet, kValue, "42");
    vqui::ClickItem(&sheet, kFlag);
    EXPECT_TRUE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled()) << "SetModified enables Apply";
    vqui::SaveWindowPng(&sheet, vqtest::ArtefactPath("PropertySheet", "Options", "png"));
    // Drops the lines of opening the sheet and changing the page, so that the comparison sees
    // Apply alone.
    log.clear();
    vqui::ClickItem(&sheet, ID_APPLY_NOW);
    EXPECT_TRUE(sheet.IsWindowVisible()) << "Apply stays";
    EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
    // The active page is asked to give up its values first, then the pages made so far apply in
    // page order. The third page has no window yet and is left out.
    EXPECT_EQ(log, (std::vector<std::string>{"2 kill", "1 apply", "2 apply"}));
    log.clear();
    vqui::ClickItem(&sheet, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(log, (std::vector<std::string>{"2 kill", "1 apply", "2 apply"}))
      << "the third page was never read";
  EXPECT_EQ(sheet.second.value, 42);
  EXPECT_EQ(sheet.third.inits, 0);
}

TEST_F(PropertySheetTest, APageThatRefusesKeepsTheSheetOpenOnIt) {
  vqtest::Watchdog dog(30, "refusing page");
  Sheet sheet;
  vqtest::ScriptedModals modals;
  WhenShown(modals, sheet, [&](vqui::ModalRun& run) {
    // Visiting the second page creates it, since only pages already made are asked to apply. Going
    // back to the first lets the refusal show that it brings the second one forward.
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    sheet.second.refuseApply = true;
    vqui::ClickItem(&sheet, IDOK);
    EXPECT_TRUE(sheet.IsWindowVisible());
    EXPECT_EQ(sheet.GetActiveIndex(), 1) << "the refusing page is shown";
    // A value that fails its check keeps the page too (the framework's message first).
    sheet.second.refuseApply = false;
    // 123 exceeds the limit of 99, so the check raises a message box; the answer registered below,
    // before DoModal starts, closes it.
    vqui::SetItemText(&sheet, kValue, "123");
    vqui::ClickItem(&sheet, IDOK);
    EXPECT_TRUE(sheet.IsWindowVisible());
    // Both attempts with OK left the sheet open, so the script has to end it.
    run.End(IDCANCEL);
  });
  modals.Answer(vqui::ModalKind::MessageBox, IDOK);
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

TEST_F(PropertySheetTest, APageSeesTheSheetsOkButtonAndWhetherItWasClicked) {
  vqtest::Watchdog dog(30, "the sheet's OK button");
  Sheet sheet;
  sheet.first.applyOnlyFromOk = true;
  vqtest::ScriptedModals modals;
  WhenShown(modals, sheet, [&](vqui::ModalRun&) {
    CWnd* ok = sheet.GetDlgItem(IDOK);
    ok->EnableWindow(FALSE);
    vqui::SetItemText(&sheet, kValue, "7");
    vqui::PressKey(VK_RETURN);
    EXPECT_TRUE(sheet.IsWindowVisible()) << "Enter with OK disabled does nothing";
    ok->EnableWindow(TRUE);
    // Enter triggers OK but leaves the focus in the edit, so the comparison in OnApply fails and
    // the page refuses.
    vqui::PressKey(VK_RETURN);
    EXPECT_TRUE(sheet.IsWindowVisible()) << "Enter in the edit: OK has no focus, the page stays";
    vqui::ClickItem(&sheet, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK) << "a click on OK gives it the focus";
  EXPECT_EQ(sheet.first.value, 7);
}

TEST_F(PropertySheetTest, AWizardGoesBackAndForthAndFinishes) {
  vqtest::Watchdog dog(30, "wizard");
  Sheet wizard;
  wizard.SetWizardMode();
  wizard.first.buttons = PSWIZB_NEXT;
  wizard.second.buttons = PSWIZB_BACK | PSWIZB_NEXT;
  wizard.third.buttons = PSWIZB_BACK | PSWIZB_FINISH;
  vqtest::ScriptedModals modals;
  std::vector<std::string> states;
  auto buttons = [&] {
    std::string s;
    for (UINT id : {ID_WIZBACK, ID_WIZNEXT, static_cast<UINT>(ID_WIZFINISH)}) {
      CWnd* b = wizard.GetDlgItem(static_cast<int>(id));
      // One character for each button, in the order Back, Next, Finish.
      s += !b->IsWindowVisible() ? "-" : (b->IsWindowEnabled() ? "+" : "o");
    }
    return s;
  };
  WhenShown(modals, wizard, [&](vqui::ModalRun&) {
    states.push_back(buttons());  // back, next, finish: + shown, o disabled, - hidden
    vqui::ClickItem(&wizard, ID_WIZNEXT);
    states.push_back(buttons());
    vqui::ClickItem(&wizard, ID_WIZBACK);
    vqui::PressKey(VK_RETURN);  // Next is the default button
    // Makes the second page refuse once; the PressButton below repeats the step and gets through.
    wizard.second.refuseLeave = true;
    vqui::ClickItem(&wizard, ID_WIZNEXT);
    EXPECT_EQ(wizard.GetActiveIndex(), 1) << "the page kept the wizard";
    wizard.PressButton(PSBTN_NEXT);
    // Allows for a page change that takes place after PressButton has returned; the last argument
    // limits the wait.
    vqui::RunEventLoopUntil([&] { return wizard.GetActiveIndex() == 2; }, 2000);
    states.push_back(buttons());
    wizard.SetFinishText("Done");
    states.push_back(buttons());
    vqui::ClickItem(&wizard, ID_WIZFINISH);
  });
  EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
  // The first page has Back disabled, the second has Back and Next, and on the third Finish
  // replaces Next. SetFinishText then hides Back and leaves Finish alone.
  EXPECT_EQ(states, (std::vector<std::string>{"o+-", "++-", "+-+", "--+"}));
  // A page logs init once but set on each activation, as pages 1 and 2 show. The repeated "2
  // next", "2 kill" is the refused step followed by the successful one, and Finish is answered
  // without a "3 kill".
  EXPECT_EQ(log, (std::vector<std::string>{"1 init", "1 set", "1 next", "1 kill", "2 init", "2 set", "2 back",
                                           "2 kill", "1 set", "1 next", "1 kill", "2 set", "2 next", "2 kill",
                                           "2 next", "2 kill", "3 init", "3 set", "3 finish"}));
}

TEST_F(PropertySheetTest, TheWizardsCancelCanBeRefusedByThePage) {
  vqtest::Watchdog dog(30, "wizard cancel");
  Sheet wizard;
  wizard.SetWizardMode();
  wizard.first.refuseCancel = true;
  vqtest::ScriptedModals modals;
  WhenShown(modals, wizard, [&](vqui::ModalRun&) {
    vqui::PressKey(VK_ESCAPE);
    EXPECT_TRUE(wizard.IsWindowVisible()) << "the page said no";
    // The refusal cleared itself, so the page is asked a second time and now lets the wizard
    // close.
    vqui::ClickItem(&wizard, IDCANCEL);
  });
  EXPECT_EQ(wizard.DoModal(), IDCANCEL);
  EXPECT_EQ(log.back(), "1 cancel?");
}

}  // namespace
