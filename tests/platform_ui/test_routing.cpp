// Message maps, command routing through view, document, frame and application, the
// disabled-command gate, update handlers of toolbar, status bar and menus, reflection.
#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <string>
#include <vector>

#include "platform/ui/private/uiqt.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"

namespace {

using Log = std::vector<std::string>;
// Sends commands and messages through real message maps and checks which handlers ran, and in what
// order. Handlers write a short name through Note into the log this pointer selects; the fixtures
// point it at their own log in SetUp and clear it in TearDown. In the first half a command travels
// from the active view to its document, the frame, the manager and the application, with update
// handlers deciding whether it may run at all. The second half uses plain windows to check how
// derived and base maps combine and how notifications are reflected to the control that sent them.
Log* g_log = nullptr;
// Does nothing while no fixture has a log set, so a handler that runs during teardown is harmless.
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

constexpr UINT kViewFrameManager = 100;  // handled by view, frame and manager
constexpr UINT kDocFrame = 101;          // document and frame
constexpr UINT kFrameManager = 102;      // frame and manager
constexpr UINT kManagerApp = 103;        // manager and the application's own map
constexpr UINT kAppOnly = 104;
constexpr UINT kNobody = 105;
constexpr UINT kGated = 110;          // view handler, disabled while g_gateOpen is false
constexpr UINT kMenuRouted = 111;     // frame passes menu requests on; the manager enables
constexpr UINT kStatusCommand = 140;  // sent by the frame on a pane double click; gated
// Both ends belong to the range; the routing test sends 203 from its middle.
constexpr UINT kRangeFirst = 200, kRangeLast = 205;
// The third id appears in no message map, which is what should leave its button disabled.
constexpr UINT kToolChecked = 120, kToolPlain = 121, kToolNoHandler = 122;
constexpr UINT kPaneText = 130, kPaneDisabled = 131, kPaneIndicator = 132;

// Read by the view's update handler at the moment it is asked, so changing it between posting and
// delivery changes the outcome.
bool g_gateOpen = false;
bool g_statusOpen = false;
// Who asked, noted by the update handlers of one button and one pane, so a test can tell toolbar
// requests from status bar requests.
std::vector<CCmdUI::Source> g_sources;

class TestDoc : public CDocument {
 public:
  void OnDocFrame() { Note("doc"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND(kDocFrame, OnDocFrame)
END_MESSAGE_MAP()

class TestView : public CView {
  DECLARE_DYNCREATE(TestView)
 public:
  void OnDraw(CDC*) override {}
  void OnViewFrameManager() { Note("view"); }
  void OnGated() { Note("gated"); }
  void OnUpdateGated(CCmdUI* ui) { ui->Enable(g_gateOpen); }
  // One map entry serves the whole range, so the id is passed in and written to the log: 203 gives
  // "range 203".
  void OnRange(UINT id) { Note("range " + std::to_string(id)); }
  void OnToolChecked() {}
  void OnUpdateToolChecked(CCmdUI* ui) {
    g_sources.push_back(ui->GetSource());
    ui->SetCheck(1);
  }
  // Empty, yet needed: it has no update handler beside it, so its entry in the map is the one
  // thing that enables the toolbar button.
  void OnToolPlain() {}
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
ON_COMMAND(kViewFrameManager, OnViewFrameManager)
ON_COMMAND(kGated, OnGated)
ON_UPDATE_COMMAND_UI(kGated, OnUpdateGated)
ON_COMMAND_RANGE(kRangeFirst, kRangeLast, OnRange)
ON_COMMAND(kToolChecked, OnToolChecked)
ON_UPDATE_COMMAND_UI(kToolChecked, OnUpdateToolChecked)
ON_COMMAND(kToolPlain, OnToolPlain)
END_MESSAGE_MAP()

class TestFrame : public CFrameWnd {
 public:
  void OnViewFrameManager() { Note("frame"); }
  void OnDocFrame() { Note("frame"); }
  void OnFrameManager() { Note("frame"); }
  // The answer depends on who asks. A menu request is passed on and reaches the manager, which
  // enables the item; the check made before a command runs is no menu request and gets a no. The
  // item therefore looks enabled while its command is dropped.
  void OnUpdateMenuRouted(CCmdUI* ui) {
    // Menu requests go on to the next target; everything else is off here.
    if (ui->GetSource() == CCmdUI::Source::Menu) ui->ContinueRouting();
    else ui->Enable(FALSE);
  }
  void OnMenuRouted() { Note("menu routed"); }
  void OnUpdatePaneText(CCmdUI* ui) {
    g_sources.push_back(ui->GetSource());
    ui->SetText("WWWW");
  }
  // Sets a text although the pane is disabled, so that the blank pane found later is due to the
  // disabled state and not to a lack of text.
  void OnUpdatePaneDisabled(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetText("WWWW");
  }
  void OnStatusCommand() { Note("status command"); }
  void OnUpdateStatusCommand(CCmdUI* ui) { ui->Enable(g_statusOpen); }
  // The cast holds because NMMOUSE begins with an NMHDR. The pane is noted before the command is
  // sent, which fixes the log order. The command carries no control handle, so it passes the gate
  // and runs only if g_statusOpen is true.
  void OnStatusDblClk(NMHDR* nm, LRESULT* result) {
    auto* mouse = reinterpret_cast<NMMOUSE*>(nm);
    Note("dblclk pane " + std::to_string(mouse->dwItemSpec));
    SendMessage(WM_COMMAND, kStatusCommand, 0);
    *result = 1;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestFrame, CFrameWnd)
ON_COMMAND(kViewFrameManager, OnViewFrameManager)
ON_COMMAND(kDocFrame, OnDocFrame)
ON_COMMAND(kFrameManager, OnFrameManager)
ON_COMMAND(kMenuRouted, OnMenuRouted)
ON_UPDATE_COMMAND_UI(kMenuRouted, OnUpdateMenuRouted)
ON_UPDATE_COMMAND_UI(kPaneText, OnUpdatePaneText)
ON_UPDATE_COMMAND_UI(kPaneDisabled, OnUpdatePaneDisabled)
ON_COMMAND(kStatusCommand, OnStatusCommand)
ON_UPDATE_COMMAND_UI(kStatusCommand, OnUpdateStatusCommand)
ON_NOTIFY(NM_DBLCLK, AFX_IDW_STATUS_BAR, OnStatusDblClk)
END_MESSAGE_MAP()

// The program's view manager: offered every command before the application's own map.
class Manager : public CCmdTarget {
 public:
  void OnViewFrameManager() { Note("manager"); }
  void OnFrameManager() { Note("manager"); }
  void OnManagerApp() { Note("manager"); }
  // Reached for menu requests alone, since the frame's handler answers the others itself.
  void OnUpdateMenuRouted(CCmdUI* ui) { ui->Enable(TRUE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Manager, CCmdTarget)
ON_COMMAND(kViewFrameManager, OnViewFrameManager)
ON_COMMAND(kFrameManager, OnFrameManager)
ON_COMMAND(kManagerApp, OnManagerApp)
ON_UPDATE_COMMAND_UI(kMenuRouted, OnUpdateMenuRouted)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("RoutingTest") {}
  Manager manager;
  // The manager gets the first look, and TRUE ends the routing. Both maps have kManagerApp, so the
  // log must say "manager"; kAppOnly is not in the manager's map and falls through to the
  // application's.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    if (manager.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  void OnManagerApp() { Note("app"); }
  void OnAppOnly() { Note("app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(kManagerApp, OnManagerApp)
ON_COMMAND(kAppOnly, OnAppOnly)
END_MESSAGE_MAP()

class RoutingTest : public vqtest::UiTest {
 protected:
  // The log and flags are globals and are reset here, so no test sees what an earlier one left in
  // them.
  void SetUp() override {
    UiTest::SetUp();
    g_log = &log;
    g_gateOpen = false;
    g_statusOpen = false;
    g_sources.clear();
    app = new TestApp;
    frame = new TestFrame;
    CCreateContext context;
    // With this context the frame creates a TestView tied to doc while it is being created itself;
    // the view is then found under the first pane's id.
    context.m_pNewViewClass = RUNTIME_CLASS(TestView);
    context.m_pCurrentDoc = &doc;
    ASSERT_TRUE(frame->Create(nullptr, "Routing", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480), nullptr,
                              nullptr, 0, &context));
    view = static_cast<TestView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(view, nullptr);
    // Routing starts at the active view. Without this line neither the view nor the document would
    // be offered a command.
    frame->SetActiveView(view);
    app->m_pMainWnd = frame;
  }
  // The order matters: the frame goes while the application still exists, and the log pointer is
  // cleared last because handlers may still run during destruction. doc is a member of the fixture
  // and outlives the frame that shows it.
  void TearDown() override {
    app->m_pMainWnd = nullptr;  // no quit for the next test's loops
    frame->DestroyWindow();     // the frame deletes itself
    delete app;
    g_log = nullptr;
    UiTest::TearDown();
  }
  // The zero last parameter says that no control sent the command, which makes it subject to the
  // gate. The result is nonzero when some target handled it.
  LRESULT Command(UINT id) { return frame->SendMessage(WM_COMMAND, id, 0); }

  Log log;
  TestApp* app = nullptr;
  TestDoc doc;
  TestFrame* frame = nullptr;
  TestView* view = nullptr;
};

// Each id has a handler at the named target, and several have more behind it. kViewFrameManager is
// in three maps, yet the log must hold "view" alone: the first handler ends the search.
TEST_F(RoutingTest, CommandsGoToTheFirstTargetThatHandlesThem) {
  struct Case {
    UINT id;
    const char* who;
  };
  const Case cases[] = {
      {kViewFrameManager, "view"}, {kDocFrame, "doc"}, {kFrameManager, "frame"},
      {kManagerApp, "manager"},    {kAppOnly, "app"},  {kRangeFirst + 3, "range 203"},
  };
  for (const Case& c : cases) {
    log.clear();
    EXPECT_NE(Command(c.id), 0) << c.id;
    EXPECT_EQ(log, Log{c.who}) << c.id;
  }
  // An id in no map runs through all targets, answers 0 and logs nothing.
  log.clear();
  EXPECT_EQ(Command(kNobody), 0);
  EXPECT_TRUE(log.empty());
}

// kDocFrame has a handler in the document, yet the frame gets it: the document is reached through
// the active view and drops out of the route with it.
TEST_F(RoutingTest, WithoutAnActiveViewTheFrameComesFirst) {
  frame->SetActiveView(nullptr);
  Command(kViewFrameManager);
  Command(kDocFrame);
  EXPECT_EQ(log, (Log{"frame", "frame"}));
}

TEST_F(RoutingTest, DisabledCommandIsDroppedUnlessAControlSentIt) {
  Command(kGated);
  EXPECT_TRUE(log.empty()) << "the update handler disables it";

  // A control's notification is not gated: the control itself is disabled when it should be.
  CWnd button;
  ASSERT_TRUE(button.Create(nullptr, "b", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, 4000));
  // BN_CLICKED is 0, so the first parameter equals that of a plain command. The window handle in
  // the last parameter is the one difference, and it is what lets the command past the closed
  // gate. The button's own id, 4000, plays no part.
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(kGated, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd));
  EXPECT_EQ(log, Log{"gated"});

  g_gateOpen = true;
  Command(kGated);
  EXPECT_EQ(log, (Log{"gated", "gated"}));
}

// The gate is open when the command is posted and closed when it is delivered. An empty log shows
// that the check belongs to delivery.
TEST_F(RoutingTest, PostedCommandIsCheckedWhenDelivered) {
  g_gateOpen = true;
  frame->PostMessage(WM_COMMAND, kGated, 0);
  g_gateOpen = false;  // the state changes before the loop delivers it
  vqui::ProcessPendingEvents();
  EXPECT_TRUE(log.empty());
}

TEST_F(RoutingTest, MenuRequestsContinueRoutingWhileTheGateSeesTheFramesAnswer) {
  CMenu bar, popup;
  ASSERT_TRUE(bar.CreateMenu());
  ASSERT_TRUE(popup.CreatePopupMenu());
  popup.AppendMenu(MF_STRING, kMenuRouted, "&Routed");
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING, kAppOnly, "&App");
  popup.AppendMenu(MF_STRING, 150, "&Nobody");
  // Detach gives up the handle, so the local popup does not destroy a menu that now belongs to the
  // bar.
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), "&File");
  ASSERT_TRUE(frame->SetMenu(&bar));
  CMenu* file = bar.GetSubMenu(0);
  ASSERT_NE(file, nullptr);

  // The real menu: opening the pop-up updates its items before they show.
  QMenuBar* qbar = vqui::OuterWidgetOf(frame)->findChild<QMenuBar*>();
  ASSERT_NE(qbar, nullptr);
  ASSERT_EQ(qbar->actions().size(), 1);
  QMenu* qfile = qbar->actions()[0]->menu();
  ASSERT_NE(qfile, nullptr);
  // Raises the signal Qt sends before a menu opens, which runs the update handlers without showing
  // anything on screen.
  emit qfile->aboutToShow();
  // Finds an item by the command id kept in its action's data. A missing item is reported as a
  // failure of its own, so it cannot pass for a disabled one.
  auto enabled = [&](UINT id) {
    for (QAction* a : qfile->actions())
      if (a->data().toUInt() == id) return a->isEnabled();
    ADD_FAILURE() << "no action " << id;
    return false;
  };
  EXPECT_TRUE(enabled(kMenuRouted)) << "the manager enables what the frame passes on";
  EXPECT_TRUE(enabled(kAppOnly)) << "a command handler enables an item without an update handler";
  EXPECT_FALSE(enabled(150)) << "an item nobody handles is disabled";
  // The menu object has to agree with the Qt action: both show the item as disabled.
  EXPECT_EQ(file->GetMenuState(150, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);

  // Choosing the item posts the command; the gate then asks as a probe, and the frame
  // says no to anyone but the menu.
  for (QAction* a : qfile->actions())
    if (a->data().toUInt() == kMenuRouted) a->trigger();
  // The chosen command is only posted, so the log can be judged once the queue has been emptied.
  vqui::ProcessPendingEvents();
  EXPECT_TRUE(log.empty());

  for (QAction* a : qfile->actions())
    if (a->data().toUInt() == kAppOnly) a->trigger();
  vqui::ProcessPendingEvents();
  EXPECT_EQ(log, Log{"app"});
}

TEST_F(RoutingTest, IdleUpdatesToolbarButtonsAndStatusPanes) {
  // Knows one string, that of the last pane. The resolver is shared by the whole process, so the
  // end of the test removes it again.
  vqui::SetStringResolver([](UINT id, std::string& text) {
    if (id != kPaneIndicator) return false;
    text = "WWWW\ntip";
    return true;
  });
  CToolBar tools;
  ASSERT_TRUE(tools.Create(frame));
  // The separator takes up an index: the plain button is number 2 and the one without a handler
  // number 3.
  const UINT buttons[] = {kToolChecked, ID_SEPARATOR, kToolPlain, kToolNoHandler};
  tools.SetButtons(buttons, 4);
  CStatusBar status;
  ASSERT_TRUE(status.Create(frame));
  const UINT panes[] = {ID_SEPARATOR, kPaneText, kPaneDisabled, kPaneIndicator};
  status.SetIndicators(panes, 4);
  EXPECT_EQ(status.GetPaneText(3), "WWWW") << "a pane's text is its string up to the line break";
  frame->RecalcLayout();
  frame->ShowWindow(SW_SHOW);

  // Nothing above has asked the update handlers for the states checked next; the idle pass does,
  // for toolbar and status bar alike.
  vqui::RunIdle();

  EXPECT_EQ(tools.GetButtonStyle(0) & TBBS_CHECKED, TBBS_CHECKED);
  EXPECT_EQ(tools.GetButtonStyle(0) & TBBS_DISABLED, 0u);
  EXPECT_EQ(tools.GetButtonStyle(2) & TBBS_DISABLED, 0u) << "a command handler enables the button";
  EXPECT_EQ(tools.GetButtonStyle(3) & TBBS_DISABLED, TBBS_DISABLED) << "no handler: disabled";
  EXPECT_EQ(status.GetPaneText(1), "WWWW");
  EXPECT_EQ(status.GetPaneStyle(2) & SBPS_DISABLED, SBPS_DISABLED);
  EXPECT_EQ(status.GetPaneStyle(3) & SBPS_DISABLED, 0u) << "panes are not disabled for want of a handler";
  EXPECT_NE(std::find(g_sources.begin(), g_sources.end(), CCmdUI::Source::ToolBar), g_sources.end());
  EXPECT_NE(std::find(g_sources.begin(), g_sources.end(), CCmdUI::Source::StatusBar), g_sources.end());

  // Drawn: the disabled pane shows no text, the others do.
  const QImage image = vqui::GrabClient(&status);
  // Counts dark pixels in a pane as a sign of text. Two pixels are left off at each edge so that
  // the border is not counted, and a grey value below 80 counts as dark.
  auto darkPixels = [&](int pane) {
    CRect r;
    status.GetItemRect(pane, &r);
    int n = 0;
    for (int y = r.top + 2; y < r.bottom - 2; ++y)
      for (int x = r.left + 2; x < r.right - 2; ++x)
        if (qGray(image.pixel(x, y)) < 80) ++n;
    return n;
  };
  EXPECT_GT(darkPixels(1), 5);
  // This pane was given the same "WWWW" as its neighbours, so zero dark pixels means that a
  // disabled pane hides its text.
  EXPECT_EQ(darkPixels(2), 0);
  EXPECT_GT(darkPixels(3), 5);

  // A double click on a pane reaches the frame; the command it sends obeys the gate.
  CRect pane;
  status.GetItemRect(1, &pane);
  // Three pixels in from the corner of pane 1, in the status bar's client coordinates.
  status.SendMessage(WM_LBUTTONDBLCLK, 0, MAKEPOINTLPARAM(pane.left + 3, pane.top + 3));
  // The notification arrives although the command it leads to is still disabled; the gate stops
  // the command, not the double click.
  EXPECT_EQ(log, Log{"dblclk pane 1"});
  g_statusOpen = true;
  status.SendMessage(WM_LBUTTONDBLCLK, 0, MAKEPOINTLPARAM(pane.left + 3, pane.top + 3));
  EXPECT_EQ(log, (Log{"dblclk pane 1", "dblclk pane 1", "status command"}));
  vqui::SetStringResolver(nullptr);
}

TEST_F(RoutingTest, ToolbarClickSendsTheCommandWithTheToolbarsHandle) {
  CToolBar tools;
  ASSERT_TRUE(tools.Create(frame));
  const UINT buttons[] = {kViewFrameManager};
  tools.SetButtons(buttons, 1);
  // The layout gives the button its place, which GetItemRect needs to return before a click can be
  // aimed at its centre.
  frame->RecalcLayout();
  frame->ShowWindow(SW_SHOW);
  // A click on the button's widget, as the mouse makes it.
  QWidget* client = vqui::ClientWidgetOf(&tools);
  CRect button;
  tools.GetItemRect(0, &button);
  const QPointF at(button.CenterPoint().x, button.CenterPoint().y);
  QMouseEvent press(QEvent::MouseButtonPress, at, client->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(client, &press);
  EXPECT_TRUE(log.empty()) << "the command goes on release";
  // Qt reports the buttons still down after the event, hence left button as the cause and none as
  // the state.
  QMouseEvent release(QEvent::MouseButtonRelease, at, client->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(client, &release);
  EXPECT_EQ(log, Log{"view"});
}

// ---- message maps of plain windows -----------------------------------------------------

UINT g_registered = 0;

// Returns values that tell the handlers apart: the sum of both parameters for one message, 2 for
// the other.
class BaseWnd : public CWnd {
 public:
  LRESULT OnUserA(WPARAM w, LPARAM l) {
    Note("base A");
    return static_cast<LRESULT>(w) + l;
  }
  LRESULT OnUserB(WPARAM, LPARAM) {
    Note("base B");
    return 2;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
ON_MESSAGE(WM_USER + 1, OnUserA)
ON_MESSAGE(WM_USER + 2, OnUserB)
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
 public:
  // Not virtual, so overriding plays no part: 20 instead of 2 comes from the derived map being
  // searched before the base map.
  LRESULT OnUserB(WPARAM, LPARAM) {
    Note("derived B");
    return 20;
  }
  LRESULT OnRegistered(WPARAM w, LPARAM) {
    Note("registered");
    return static_cast<LRESULT>(w) * 3;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
ON_MESSAGE(WM_USER + 2, OnUserB)
ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
END_MESSAGE_MAP()

class Reflector : public CWnd {
 public:
  // The handler's return value: TRUE ends the notification at the control, FALSE lets it go on to
  // the parent.
  BOOL consume = TRUE;
  // Reflected without a return value, so the control keeps the click and the parent's handler for
  // it must stay silent.
  void OnClicked() { Note("child clicked"); }
  BOOL OnItemClick(NMHDR*, LRESULT*) {
    Note("child notify");
    return consume;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Reflector, CWnd)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
ON_NOTIFY_REFLECT_EX(NM_CLICK, OnItemClick)
END_MESSAGE_MAP()

class ParentWnd : public CWnd {
 public:
  void OnChildClicked() { Note("parent clicked"); }
  void OnChildChange() { Note("parent change"); }
  // The value stored through r becomes the answer of the SendMessage that brought the
  // notification.
  void OnChildNotify(NMHDR* nm, LRESULT* r) {
    Note("parent notify " + std::to_string(nm->idFrom));
    *r = 5;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ParentWnd, CWnd)
ON_BN_CLICKED(7, OnChildClicked)
ON_EN_CHANGE(7, OnChildChange)
ON_NOTIFY(NM_CLICK, 7, OnChildNotify)
END_MESSAGE_MAP()

class MessageMapTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_log = &log;
  }
  void TearDown() override {
    g_log = nullptr;
    UiTest::TearDown();
  }
  Log log;
};

TEST_F(MessageMapTest, DerivedEntriesComeFirstAndBaseEntriesStillApply) {
  DerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
  // The derived map has no entry for this message, so the base handler answers with 3 + 4 = 7.
  EXPECT_EQ(w.SendMessage(WM_USER + 1, 3, 4), 7);
  EXPECT_EQ(w.SendMessage(WM_USER + 2), 20);
  EXPECT_EQ(log, (Log{"base A", "derived B"}));
  // Pointer-sized parameters arrive whole.
  const WPARAM big = static_cast<WPARAM>(0x123456789ull);
  // The value needs 33 bits. Cut to 32 it would come back as 0x2345678A instead of 0x12345678A.
  EXPECT_EQ(w.SendMessage(WM_USER + 1, big, 1), static_cast<LRESULT>(big) + 1);
}

TEST_F(MessageMapTest, RegisteredMessageIdIsReadWhenTheMessageArrives) {
  DerivedWnd w;
  ASSERT_TRUE(w.CreateEx(0, nullptr, "w", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
  // The window exists before the id does: the map entry refers to the variable, which was 0 until
  // now, and the message is still found.
  g_registered = RegisterWindowMessage("MessageRoutingTest");
  // Registered messages lie from 0xC000 up, clear of the WM_USER ids used above.
  ASSERT_GE(g_registered, 0xC000u);
  EXPECT_EQ(RegisterWindowMessage("MESSAGEroutingtest"), g_registered) << "names compare without case";
  EXPECT_NE(RegisterWindowMessage("AnotherMessage"), g_registered);
  // The handler triples its first parameter: 5 gives 15.
  EXPECT_EQ(w.SendMessage(g_registered, 5, 0), 15);
  EXPECT_EQ(log, Log{"registered"});
}

TEST_F(MessageMapTest, ControlNotificationsAreOfferedToTheControlFirst) {
  ParentWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
  Reflector child;
  ASSERT_TRUE(child.Create(nullptr, "c", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 7));
  const LPARAM from = reinterpret_cast<LPARAM>(child.m_hWnd);

  parent.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), from);
  // The child has no reflection entry for this code, so the parent gets it.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(7, EN_CHANGE), from);
  EXPECT_EQ(log, (Log{"child clicked", "parent change"}));

  log.clear();
  NMHDR nm{child.m_hWnd, 7, NM_CLICK};
  // The child consumes the notification and stores no result, so the answer is 0. Once consume is
  // FALSE, the same message goes on to the parent, which answers 5.
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&nm)), 0);
  child.consume = FALSE;
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&nm)), 5);
  EXPECT_EQ(log, (Log{"child notify", "child notify", "parent notify 7"}));
}

}  // namespace
