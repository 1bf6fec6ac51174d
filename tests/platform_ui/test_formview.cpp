// A form view in a frame: its controls come from the template, the initial update writes
// the members into them, the keyboard moves among them, and the focus comes back to the
// control that had it.
#include <string>

#include "platform/ui/dlgdriver.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"

namespace {

// Puts a form view, whose controls come from a template in memory, into a frame and checks how its
// values and the focus behave. The fixture builds application, frame and form without the initial
// update, so a test triggers that itself and can see the members arrive in the controls.
// DoDataExchange carries them both ways, and UpdateData(TRUE) brings typed text back.
constexpr UINT kFormId = 5300;
enum : UINT { kWidth = 1400, kScale, kName };

// Tab follows this order. There is no push button, so Enter has nothing to press.
const VQDialogItem kFormItems[] = {
    {"EDIT", "", kWidth, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 7, 7, 60, 12},
    {"EDIT", "", kScale, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 7, 23, 60, 12},
    {"EDIT", "", kName, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 7, 39, 60, 12},
};
const VQDialogTemplate kForm = {WS_CHILD, 0, 0, 0, 120, 60, "", nullptr, 0, kFormItems, 3};

class PanelForm : public CFormView {
  DECLARE_DYNCREATE(PanelForm)
 public:
  PanelForm() : CFormView(kFormId) {}
  int width = 12;
  double scale = 0.25;
  std::string name = "Beam";
  int updates = 0;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kWidth, width);
    DDX_Text(pDX, kScale, scale);
    DDX_Text(pDX, kName, name);
  }
  // Any hint other than 0 adds 100, so a total of 1 proves a single update that had hint 0.
  void OnUpdate(CView*, LPARAM hint, CObject*) override { updates += hint == 0 ? 1 : 100; }
};
IMPLEMENT_DYNCREATE(PanelForm, CFormView)

class FormViewTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Forms", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
    app.m_pMainWnd = frame;
    CCreateContext context;
    // CreateView makes the form from this class and attaches it to the document named in the next
    // line.
    context.m_pNewViewClass = RUNTIME_CLASS(PanelForm);
    context.m_pCurrentDoc = &doc;
    form = static_cast<PanelForm*>(frame->CreateView(&context, AFX_IDW_PANE_FIRST));
    ASSERT_NE(form, nullptr);
  }
  void TearDown() override {
    // Unregistered first, so that destroying the frame does not quit the message loop. The frame
    // then deletes itself and takes the form with it.
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    UiTest::TearDown();
  }
  vqtest::Templates templates{{kFormId, &kForm}};
  CWinApp app{"FormTest"};
  CDocument doc;
  CFrameWnd* frame = nullptr;
  PanelForm* form = nullptr;
};

TEST_F(FormViewTest, TheInitialUpdateFillsTheTemplatesControlsAndTheKeysMoveAmongThem) {
  frame->InitialUpdateFrame(&doc, TRUE);
  EXPECT_EQ(form->GetDlgItemText(kWidth), "12");
  EXPECT_EQ(form->GetDlgItemText(kScale), "0.25");
  EXPECT_EQ(form->GetDlgItemText(kName), "Beam");
  EXPECT_EQ(form->updates, 1) << "then the view's own update with hint 0";

  frame->SetActiveView(form);
  form->SetFocus();
  ASSERT_NE(CWnd::GetFocus(), nullptr);
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), static_cast<int>(kWidth))
      << "the view hands the focus to its control";
  vqui::PressKey(VK_TAB);
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), static_cast<int>(kScale));
  // Ctrl+A selects the old text, so what is typed replaces it instead of being added to 0.25.
  vqui::PressKey('A', false, true);
  vqui::TypeText("2.5e-1");
  vqui::PressKey(VK_RETURN);  // no default button in a view: nothing happens
  ASSERT_TRUE(form->UpdateData(TRUE));
  EXPECT_EQ(form->scale, 0.25);

  // The view remembers the control that had the focus.
  frame->SetActiveView(nullptr);
  // Takes the focus out of the form, so that its return to kScale, and not to the first control,
  // shows the form remembered it.
  frame->SetFocus();
  frame->SetActiveView(form);
  form->SetFocus();
  EXPECT_EQ(CWnd::GetFocus()->GetDlgCtrlID(), static_cast<int>(kScale));
}

TEST_F(FormViewTest, AMissingTemplateMakesNoView) {
  // While this empty set is in place the fixture's template is not found, so the form cannot be
  // created and the frame gets no view.
  vqtest::Templates none{};
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(PanelForm);
  EXPECT_EQ(frame->CreateView(&context, AFX_IDW_PANE_FIRST + 1), nullptr);
}

}  // namespace
