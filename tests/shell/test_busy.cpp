// The busy window: centred on the main window, shown and painted before the step with no
// message of the program delivered meanwhile, the wait cursor in pairs, the focus back
// to the main window, a missing template, and the close at exit.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "platform/ui/dlgtemplate.h"
#include "platform/ui/grab.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "shell/VQBusyWnd.h"

namespace {

const VQDialogItem kBusyItems[] = {
    {"STATIC", "Please wait...", 10700, SS_CENTER | WS_VISIBLE, 10, 20, 113, 12},
};
const VQDialogTemplate kBusyTemplate = {WS_POPUP | WS_BORDER, 0, 0, 0, 133, 50, "", nullptr, 0,
                                        kBusyItems,           1};

constexpr UINT kNote = WM_USER + 40;

class MainFrame : public CFrameWnd {
 public:
  std::vector<LPARAM> notes;
  LRESULT OnNote(WPARAM, LPARAM l) {
    notes.push_back(l);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MainFrame, CFrameWnd)
ON_MESSAGE(kNote, OnNote)
END_MESSAGE_MAP()

class BusyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vqui::EnsureApplication();
    oldMetrics = vqgdi::SetScreenMetrics(vqgdi::ScreenMetrics{1024, 768, 96, 96});
    vqui::SetModalHook([](const vqui::ModalRequest& r) {
      ADD_FAILURE() << "unexpected " << vqui::ModalKindName(r.kind) << ": " << r.text;
      return vqui::ModalAnswer::Return(IDCANCEL);
    });
    oldSource = vqui::SetDialogTemplateSource([this](HINSTANCE, UINT id) -> const VQDialogTemplate* {
      return id == IDD_BUSY_WINDOW && haveTemplate ? &kBusyTemplate : nullptr;
    });
    frame = new MainFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Analyzer", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    app.m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOWMAXIMIZED);
  }
  void TearDown() override {
    CloseBusyWindow();
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();  // the frame deletes itself
    vqui::ProcessPendingEvents();
    vqui::SetDialogTemplateSource(oldSource);
    vqui::SetModalHook(nullptr);
    vqgdi::SetScreenMetrics(oldMetrics);
  }

  CWinApp app{"Beam Analyzer"};
  MainFrame* frame = nullptr;
  bool haveTemplate = true;
  vqui::DialogTemplateSource oldSource;
  vqgdi::ScreenMetrics oldMetrics;
};

TEST_F(BusyWindowTest, ShownCentredOnTheMainWindowAndPaintedBeforeTheStep) {
  StartBusyWindow();
  CWnd* busy = CWnd::FromHandle(GetBusyWindow());
  ASSERT_NE(busy, nullptr);
  EXPECT_FALSE(busy->IsWindowVisible()) << "created hidden";
  EXPECT_EQ(busy->GetWindowText(), "Beam Analyzer");
  busy->SetWindowPos(nullptr, 0, 0, 200, 80, SWP_NOMOVE | SWP_NOZORDER);

  frame->PostMessage(kNote, 0, 1);  // waiting in the queue when the step begins
  ShowBusyWindow(TRUE);
  EXPECT_TRUE(busy->IsWindowVisible());
  EXPECT_TRUE(frame->notes.empty()) << "no message of the program is delivered while the window is put up";

  // 1024 x 768 maximised main window: the busy window's client area sits around (512, 384).
  CRect r;
  busy->GetClientRect(&r);
  busy->ClientToScreen(&r);
  EXPECT_EQ(r.left, 412);
  EXPECT_EQ(r.top, 344);
  EXPECT_EQ(r.right, 612);
  EXPECT_EQ(r.bottom, 424);

  // Painted: nothing is left to paint, and the template's text is in the pixels.
  CWnd* text = busy->GetDlgItem(10700);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(busy->GetUpdateRect(nullptr));
  EXPECT_FALSE(text->GetUpdateRect(nullptr));
  const vqui::ClientPixels pixels = vqui::GrabClientPixels(text);
  int dark = 0;
  for (COLORREF c : pixels.pixels)
    if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++dark;
  EXPECT_GT(dark, 10);

  ShowBusyWindow(FALSE);
  EXPECT_FALSE(busy->IsWindowVisible());
  EXPECT_EQ(CWnd::GetFocus(), frame) << "the keyboard focus goes back to the main window";
  vqui::ProcessPendingEvents();
  EXPECT_EQ(frame->notes, std::vector<LPARAM>{1});
}

TEST_F(BusyWindowTest, PairsOfShowAndHideLeaveTheWaitCursorOff) {
  StartBusyWindow();
  for (int i = 0; i < 2; ++i) {
    ShowBusyWindow(TRUE);
    EXPECT_EQ(app.m_nWaitCursorCount, 1);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    ShowBusyWindow(FALSE);
  }
  EXPECT_EQ(app.m_nWaitCursorCount, 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BusyWindowTest, WithoutTheTemplateOnlyTheCursorAndFocusChange) {
  haveTemplate = false;
  StartBusyWindow();
  EXPECT_EQ(GetBusyWindow(), nullptr);
  ShowBusyWindow(TRUE);
  EXPECT_EQ(app.m_nWaitCursorCount, 1);
  ShowBusyWindow(FALSE);
  EXPECT_EQ(app.m_nWaitCursorCount, 0);
  EXPECT_EQ(CWnd::GetFocus(), frame);
  CloseBusyWindow();  // nothing to close
}

TEST_F(BusyWindowTest, ClosingAtExitEndsTheWindowWhileItIsHidden) {
  StartBusyWindow();
  HWND h = GetBusyWindow();
  ASSERT_NE(h, nullptr);
  StartBusyWindow();
  EXPECT_EQ(GetBusyWindow(), h) << "one busy window";
  CloseBusyWindow();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetBusyWindow(), nullptr);
  ShowBusyWindow(TRUE);  // after the close: the cursor only
  ShowBusyWindow(FALSE);
  EXPECT_EQ(app.m_nWaitCursorCount, 0);
}

// The program's own template: the resource library loaded by name, as at start-up.
TEST_F(BusyWindowTest, MadeFromTheResourceLibraryTemplate) {
  vqui::SetDialogTemplateSource(nullptr);
  HMODULE res = LoadLibrary("VQRes.dll");
  ASSERT_NE(res, nullptr) << "libVQRes.so beside the test executable";
  StartBusyWindow();
  CWnd* busy = CWnd::FromHandle(GetBusyWindow());
  ASSERT_NE(busy, nullptr);
  EXPECT_FALSE(busy->IsWindowVisible()) << "hidden until a step shows it";
  EXPECT_EQ(busy->GetWindowText(), "Beam Analyzer");
  ShowBusyWindow(TRUE);
  EXPECT_TRUE(busy->IsWindowVisible());
  ShowBusyWindow(FALSE);
  CloseBusyWindow();
  FreeLibrary(res);
}

}  // namespace
