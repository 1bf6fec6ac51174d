// Documents and views, input from the widgets, PreTranslateMessage and idle processing in
// the real event loop.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "platform/ui/private/uiqt.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"

namespace {

using Log = std::vector<std::string>;
// The views are created through their runtime class, so no log can be handed to a constructor and
// they reach it through this pointer. It points to the fixture's log between SetUp and TearDown;
// while it is null, Note drops the message.
Log* g_log = nullptr;
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

class PaneView : public CView {
  DECLARE_DYNCREATE(PaneView)
 public:
  // Stays "?" until SetUp names the view after its creation, so a note made during creation would
  // begin with "?".
  std::string name = "?";
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM hint, CObject*) override { Note(name + " update " + std::to_string(hint)); }
  void OnActivateView(BOOL activate, CView*, CView*) override {
    Note(name + (activate ? " active" : " inactive"));
  }
  // The " L" suffix shows that the button state arrived with the message, not only the position.
  void OnLButtonDown(UINT flags, CPoint p) {
    Note(name + " lbutton " + std::to_string(p.x) + "," + std::to_string(p.y) +
         ((flags & MK_LBUTTON) ? " L" : ""));
  }
  void OnKeyDown(UINT key, UINT, UINT) { Note(name + " key " + std::to_string(key)); }
  void OnChar(UINT ch, UINT, UINT) { Note(name + " char " + std::to_string(ch)); }
  void OnContextMenu(CWnd*, CPoint p) {
    Note(name + " context " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(PaneView, CView)
BEGIN_MESSAGE_MAP(PaneView, CView)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

// Swallows keys before any window sees them while it is on, as a splash screen does.
class HookApp : public CWinApp {
 public:
  HookApp() : CWinApp("ViewTest") {}
  bool swallowKeys = false;
  // Returning TRUE ends the message here, before it is dispatched to a window. Only WM_KEYDOWN is
  // taken, so a WM_CHAR still gets through while swallowKeys is on.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (swallowKeys && msg->message == WM_KEYDOWN) return TRUE;
    return CWinApp::PreTranslateMessage(msg);
  }
};

// The windows are destroyed in TearDown, while the log, the application and the document, which
// are members, still exist. The views and the frame delete themselves, so the fixture holds plain
// pointers to them.
class ViewTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_log = &log;
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Views", WS_OVERLAPPEDWINDOW, CRect(0, 0, 600, 400)));
    app.m_pMainWnd = frame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(PaneView);
    context.m_pCurrentDoc = &doc;
    // The cast holds because the context names PaneView's runtime class. The same context ties the
    // view to doc, which is how both views end up in doc.GetViews().
    a = static_cast<PaneView*>(frame->CreateView(&context, AFX_IDW_PANE_FIRST));
    b = static_cast<PaneView*>(frame->CreateView(&context, AFX_IDW_PANE_FIRST + 1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->name = "a";
    b->name = "b";
    b->MoveWindow(300, 0, 300, 400);
    b->ShowWindow(SW_HIDE);  // a hidden pane still gets its initial update
  }
  void TearDown() override {
    // Cleared before the frame goes, because the end of the application's main window also ends
    // its message loop.
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();  // the frame deletes itself
    // Comes after DestroyWindow, so that whatever the views note while they are destroyed still
    // has a log to go to.
    g_log = nullptr;
    UiTest::TearDown();
  }
  Log log;
  HookApp app;
  CDocument doc;
  CFrameWnd* frame = nullptr;
  PaneView* a = nullptr;
  PaneView* b = nullptr;
};

TEST_F(ViewTest, InitialUpdateReachesHiddenViewsAndUpdatesGoToEveryViewButTheSender) {
  EXPECT_EQ(doc.GetViews().size(), 2u);
  EXPECT_EQ(a->GetDocument(), &doc);
  frame->InitialUpdateFrame(&doc, TRUE);
  EXPECT_EQ(log, (Log{"a update 0", "b update 0"}));
  log.clear();
  // The first argument is the sender and is skipped: with a as sender only b is updated, with null
  // both are.
  doc.UpdateAllViews(a, 1);
  EXPECT_EQ(log, Log{"b update 1"});
  log.clear();
  doc.UpdateAllViews(nullptr, 2);
  EXPECT_EQ(log, (Log{"a update 2", "b update 2"}));
}

TEST_F(ViewTest, DestroyedViewLeavesItsDocumentAndTheActiveView) {
  frame->SetActiveView(a);
  a->DestroyWindow();  // deletes the view
  EXPECT_EQ(doc.GetViews().size(), 1u);
  // The frame must forget the view as it dies, or it would keep a pointer to a deleted object.
  EXPECT_EQ(frame->GetActiveView(), nullptr);
  log.clear();
  doc.UpdateAllViews(nullptr, 1);
  EXPECT_EQ(log, Log{"b update 1"});
}

TEST_F(ViewTest, AClickMakesAViewActiveAndArrivesInClientCoordinates) {
  frame->ShowWindow(SW_SHOW);
  b->ShowWindow(SW_SHOW);
  frame->SetActiveView(a);
  log.clear();
  QWidget* w = vqui::ClientWidgetOf(b);
  // The widget gets the local point (12, 34). The view lies at x = 300 in the frame, so a log
  // entry of 12 and not 312 proves that the handler sees client coordinates.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 34), w->mapToGlobal(QPointF(12, 34)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
  EXPECT_EQ(frame->GetActiveView(), b);
  EXPECT_EQ(CWnd::GetFocus(), b);
  // Activation comes before the click is handled, and the old view is told before the new one.
  EXPECT_EQ(log, (Log{"a inactive", "b active", "b lbutton 12,34 L"}));
}

TEST_F(ViewTest, KeysBecomeKeyAndCharacterMessagesUnlessTheApplicationTakesThem) {
  frame->ShowWindow(SW_SHOW);
  QWidget* w = vqui::ClientWidgetOf(a);
  // One Qt key press yields two messages: WM_KEYDOWN with the virtual key 65 and WM_CHAR with the
  // character 97, "a".
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(w, &key);
  // An arrow key carries no text, so only the key message (38) follows.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &up);
  // The degree sign has a text but yields no key message, so only the character 176 (0xB0)
  // arrives.
  QKeyEvent deg(QEvent::KeyPress, Qt::Key_degree, Qt::NoModifier, QString::fromUtf8("\u00B0"));
  QCoreApplication::sendEvent(w, &deg);
  EXPECT_EQ(log, (Log{"a key 65", "a char 97", "a key 38", "a char 176"}));

  log.clear();
  app.swallowKeys = true;
  // The character still arrives although the key-down was taken, so it does not depend on the
  // key-down reaching the view.
  QCoreApplication::sendEvent(w, &key);
  EXPECT_EQ(log, Log{"a char 97"}) << "the key-down went to the application's hook";

  log.clear();
  // The point (5, 5) is ignored for a menu asked for by keyboard; the handler gets (-1, -1) as in
  // Windows.
  QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(w, &keyboard);
  EXPECT_EQ(log, Log{"a context -1,-1"});
}

// The idle processing runs by itself once the event loop has nothing to do.
constexpr UINT kIdleCommand = 300;
// The update handler reads this flag on each call, so the test can change the wanted state between
// two idle rounds.
bool g_idleEnabled = true;
class IdleFrame : public CFrameWnd {
 public:
  void OnIdleCommand() {}
  void OnUpdateIdleCommand(CCmdUI* ui) { ui->Enable(g_idleEnabled); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(IdleFrame, CFrameWnd)
ON_COMMAND(kIdleCommand, OnIdleCommand)
ON_UPDATE_COMMAND_UI(kIdleCommand, OnUpdateIdleCommand)
END_MESSAGE_MAP()

TEST_F(ViewTest, ToolbarFollowsItsUpdateHandlersWhenTheLoopIsIdle) {
  vqtest::Watchdog dog(20, "idle update");
  auto* idle = new IdleFrame;
  ASSERT_TRUE(idle->Create(nullptr, "Idle", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  app.m_pMainWnd = idle;
  CToolBar tools;
  ASSERT_TRUE(tools.Create(idle));
  const UINT buttons[] = {kIdleCommand};
  tools.SetButtons(buttons, 1);
  idle->ShowWindow(SW_SHOW);
  // Disabled first and enabled afterwards: the button has to follow in both directions, so its
  // starting state alone cannot satisfy both waits.
  g_idleEnabled = false;
  idle->PostMessage(WM_NULL);  // something for the loop to do, then idle
  EXPECT_TRUE(vqui::RunEventLoopUntil([&] { return (tools.GetButtonStyle(0) & TBBS_DISABLED) != 0; }, 5000));
  g_idleEnabled = true;
  idle->PostMessage(WM_NULL);
  EXPECT_TRUE(vqui::RunEventLoopUntil([&] { return (tools.GetButtonStyle(0) & TBBS_DISABLED) == 0; }, 5000));
  // The fixture's frame becomes the main window again before the idle frame is destroyed, so that
  // the application does not lose its main window here.
  app.m_pMainWnd = frame;
  // The toolbar is a local object and its window goes before that of its parent.
  tools.DestroyWindow();
  idle->DestroyWindow();
}

}  // namespace
