// The frame of the resource library's main-frame resources: menu, title, icon and
// accelerators; nested static splitters with panes found by id, sizes with minimums and a
// dragged bar; the toolbar of the toolbar resource with its drop-down arrow and a control
// over a separator; the status bar's panes and icons; tool tips; a screenshot of it all.
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/grab.h"
#include "platform/ui/icon.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/splitter.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "resources/ids.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/support/artefacts.h"

namespace {

using Log = std::vector<std::string>;
// Set by the fixture's SetUp and cleared by its TearDown. While it is null, Note drops its text,
// so views may call Note outside a test.
Log* g_log = nullptr;
void Note(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

// A pane that fills itself with a colour and notes its updates and sizes.
class ColourView : public CView {
  // The splitters build their panes from the runtime class, so a pane starts with the default name
  // and colour, and the fixture gives it its own afterwards.
  DECLARE_DYNCREATE(ColourView)
 public:
  COLORREF colour = RGB(255, 255, 255);
  std::string name = "?";
  // Counts size messages, so that a test can compare the number before and after a layout change.
  int sizes = 0;
  void OnDraw(CDC* dc) override {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, colour);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(name, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  void OnUpdate(CView*, LPARAM hint, CObject*) override { Note(name + " update " + std::to_string(hint)); }
  void OnSize(UINT, int, int) { ++sizes; }
  // A key arrives here when no accelerator has taken it, so a missing note shows that the key
  // became a command.
  void OnChar(UINT ch, UINT, UINT) { Note(name + " char " + std::to_string(ch)); }
  bool givesHelp = false;
  // TRUE ends the search for a window that gives help. FALSE lets the question go on to the
  // parents and finally to the application.
  LRESULT OnCommandHelp(WPARAM, LPARAM) {
    if (givesHelp) Note(name + " help");
    return givesHelp ? TRUE : FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(ColourView, CView)
BEGIN_MESSAGE_MAP(ColourView, CView)
ON_WM_SIZE()
ON_WM_CHAR()
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

class HelpApp : public CWinApp {
 public:
  HelpApp() : CWinApp("Vantriq PC") {}
  // The end of the help chain. The note holds the data and then the command, so "app help 12 1"
  // means context 12 asked with command 1.
  void WinHelp(DWORD_PTR data, UINT command) override {
    Note("app help " + std::to_string(data) + " " + std::to_string(command));
  }
};

// The right pane of the outer splitter: it holds the inner splitter and keeps it filled.
class HostView : public CView {
  DECLARE_DYNCREATE(HostView)
 public:
  CSplitterWnd inner;
  void OnDraw(CDC*) override {}
  // Builds the inner splitter as a child of this view. The create context that came with this
  // window is handed on to both panes, which is how they join the same document as the plot. A
  // result of -1 makes the creation of the window fail.
  int OnCreate(LPCREATESTRUCT cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (!inner.CreateStatic(this, 2, 1)) return -1;
    // Row 0 starts 150 high. Row 1 asks for 0 because the last row takes the height that remains.
    if (!inner.CreateView(0, 0, RUNTIME_CLASS(ColourView), CSize(0, 150), context)) return -1;
    if (!inner.CreateView(1, 0, RUNTIME_CLASS(ColourView), CSize(0, 0), context)) return -1;
    return 0;
  }
  void OnSize(UINT, int cx, int cy) {
    // A size message may come before OnCreate has made the splitter, hence the test of its handle.
    if (inner.m_hWnd) inner.MoveWindow(0, 0, cx, cy);
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(HostView, CView)
BEGIN_MESSAGE_MAP(HostView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
END_MESSAGE_MAP()

const UINT kIndicators[] = {ID_SEPARATOR,       ID_INDICATOR_BAUD,    ID_INDICATOR_OPTICS,
                            ID_INDICATOR_SPWTS, ID_INDICATOR_ALIGNED, ID_INDICATOR_WAVELENGTH,
                            ID_INDICATOR_CLIP,  ID_INDICATOR_LENSPOS, ID_INDICATOR_CAPS,
                            ID_INDICATOR_NUM,   ID_INDICATOR_SCRL};

// A main frame as the program builds one: toolbar and status bar of the resources, two
// splitters as its client.
class MainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(MainFrame)
 public:
  CToolBar toolbar;
  CStatusBar status;
  CSplitterWnd outer;
  // The number of arrow clicks reported, and below it the command id of the latest one.
  int dropDowns = 0;
  int dropDownItem = 0;

  // The base class comes first, as it makes the client area through OnCreateClient. The bars
  // follow, and the layout is worked out once everything is there.
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!toolbar.CreateEx(this, TBSTYLE_FLAT,
                          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !toolbar.LoadToolBar(IDR_MAINFRAME))
      return -1;
    // With this style a drop-down button gets a separate arrow part. Its face still sends the
    // command, while the arrow sends TBN_DROPDOWN.
    toolbar.GetToolBarCtrl().SetExtendedStyle(TBSTYLE_EX_DRAWDDARROWS);
    const int zoom = toolbar.CommandToIndex(ID_ALIGN_ZOOM);
    // The drop-down bit is added to the style the button already has, since SetButtonStyle
    // replaces the whole style.
    toolbar.SetButtonStyle(zoom, toolbar.GetButtonStyle(zoom) | TBSTYLE_DROPDOWN);
    // The division gives the element count, 11. A pane's index is its place in kIndicators: 1 is
    // the baud rate, 4 the aligned pane, 5 the wavelength and 9 NUM. The tests use these numbers,
    // so a change of order there must be followed here.
    if (!status.Create(this) ||
        !status.SetIndicators(kIndicators, sizeof kIndicators / sizeof kIndicators[0]))
      return -1;
    // Makes room for the two bars, which were created after the client.
    RecalcLayout();
    return 0;
  }
  // One row of two columns: the plot, 300 wide at first, and the host with the nested splitter.
  // FALSE from here makes the creation of the frame fail.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    if (!outer.CreateStatic(this, 1, 2)) return FALSE;
    if (!outer.CreateView(0, 0, RUNTIME_CLASS(ColourView), CSize(300, 0), context)) return FALSE;
    if (!outer.CreateView(0, 1, RUNTIME_CLASS(HostView), CSize(0, 0), context)) return FALSE;
    return TRUE;
  }
  bool enableAll = false;  // every program command enabled (for the screenshot)
  void OnUpdateAny(CCmdUI* ui) {
    // Without the flag the question is passed on, as though the range entry did not exist, so that
    // other handlers and the default treatment decide.
    if (enableAll) ui->Enable(TRUE);
    else ui->ContinueRouting();
  }
  void OnDataSave() { Note("save"); }
  void OnModeAlign() { Note("align"); }
  void OnZoom() { Note("zoom"); }
  void OnDropDown(NMHDR* nm, LRESULT* result) {
    ++dropDowns;
    // For TBN_DROPDOWN the header is the first member of an NMTOOLBAR, which makes this cast
    // valid. The default result tells the toolbar that the arrow was dealt with, so no command
    // follows.
    dropDownItem = reinterpret_cast<NMTOOLBAR*>(nm)->iItem;
    *result = TBDDRET_DEFAULT;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(MainFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(MainFrame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_DATA_SAVE, OnDataSave)
ON_COMMAND(ID_MODE_ALIGN, OnModeAlign)
ON_COMMAND(ID_ALIGN_ZOOM, OnZoom)
ON_COMMAND(ID_HELP, CFrameWnd::OnHelp)
ON_NOTIFY(TBN_DROPDOWN, AFX_IDW_TOOLBAR, OnDropDown)
ON_UPDATE_COMMAND_UI_RANGE(ID_DATA_SAVE, ID_HELP_CONTENTS, OnUpdateAny)
END_MESSAGE_MAP()

class FrameTest : public vqtest::UiTest {
 protected:
  // The library is loaded once for the suite and shared by its tests. A failed load leaves null
  // here, and SetUp reports it.
  static void SetUpTestSuite() { s_res = LoadLibrary("VQRes.dll"); }
  static void TearDownTestSuite() {
    if (s_res) FreeLibrary(s_res);
  }

  // Brings up a complete frame with a document, finds its four panes and names them. Tests start
  // with an empty log and a frame of 900 x 600.
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_NE(s_res, nullptr) << "libVQRes.so beside the test executable";
    g_log = &log;
    // Created with new and ended through DestroyWindow in TearDown, in the manner of MFC frames,
    // which delete themselves with their window.
    frame = new MainFrame;
    CCreateContext context;
    // The context carries the document down through both splitters to the views. It must be set
    // before LoadFrame, which creates them.
    context.m_pCurrentDoc = &doc;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW, nullptr, &context));
    app.m_pMainWnd = frame;
    frame->MoveWindow(0, 0, 900, 600);
    frame->InitialUpdateFrame(&doc, TRUE);
    // The casts rely on the classes that OnCreateClient and HostView::OnCreate gave to the
    // splitters. Change those and these lines must change too.
    plot = static_cast<ColourView*>(frame->outer.GetPane(0, 0));
    host = static_cast<HostView*>(frame->outer.GetPane(0, 1));
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(host, nullptr);
    panel = static_cast<ColourView*>(host->inner.GetPane(0, 0));
    results = static_cast<ColourView*>(host->inner.GetPane(1, 0));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(results, nullptr);
    plot->name = "plot";
    panel->name = "panel";
    results->name = "results";
    plot->colour = RGB(230, 240, 255);
    panel->colour = RGB(255, 250, 220);
    results->colour = RGB(225, 255, 225);
    // Throws away what was noted during creation and the initial update, when the panes were still
    // called "?".
    log.clear();
  }
  void TearDown() override {
    // The application lets go of the frame before the window is destroyed, so it does not keep a
    // pointer to a dead window.
    app.m_pMainWnd = nullptr;
    // SetUp may have stopped before there was a frame or a window. The handle is then null and
    // there is nothing to destroy.
    if (CWnd::FromHandle(frameHandle())) frame->DestroyWindow();
    // Comes after the destruction, so that views which note something while closing still find a
    // log.
    g_log = nullptr;
    UiTest::TearDown();
  }
  HWND frameHandle() const { return frame ? frame->m_hWnd : nullptr; }

  // Goes by way of screen coordinates, so the two windows need not be parent and child.
  static CRect RectIn(CWnd* w, CWnd* in) {
    CRect r;
    w->GetWindowRect(&r);
    in->ScreenToClient(&r);
    return r;
  }
  // Delivers the event directly to the client widget, so its effects are there on return. By Qt's
  // convention a move names no button of its own, and the buttons argument is the state after the
  // event: the left button for a press, none for a release.
  static void Mouse(CWnd* w, QEvent::Type type, CPoint p, Qt::MouseButtons buttons) {
    QWidget* client = vqui::ClientWidgetOf(w);
    const QPointF at(p.x, p.y);
    QMouseEvent e(type, at, client->mapToGlobal(at),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &e);
  }
  // Sends a key press without a release. The text is what the keyboard would produce, such as
  // character 0x13 for Ctrl+S, so that a key missed by the accelerators would show up as a
  // character.
  static void Key(CWnd* w, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(vqui::ClientWidgetOf(w), &e);
  }

  static HMODULE s_res;
  HelpApp app;
  CDocument doc;
  MainFrame* frame = nullptr;
  ColourView* plot = nullptr;
  HostView* host = nullptr;
  ColourView* panel = nullptr;
  ColourView* results = nullptr;
  // Declared last and so destroyed first among the members, which is one more reason for TearDown
  // to clear g_log.
  Log log;
};
HMODULE FrameTest::s_res = nullptr;

TEST_F(FrameTest, TheResourceGivesTheMenuTitleIconAndAccelerators) {
  EXPECT_EQ(frame->GetWindowText(), "Vantriq PC");
  CMenu* menu = frame->GetMenu();
  ASSERT_NE(menu, nullptr);
  // Counts the top-level entries. The resource has to change together with this number and with
  // the position 4 used below.
  EXPECT_EQ(menu->GetMenuItemCount(), 6);
  EXPECT_EQ(menu->GetMenuString(0, MF_BYPOSITION), "&File");
  // The pop-up with the close command has two items of its own, for the list of open files.
  CMenu* window = menu->GetSubMenu(4);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetMenuItemCount(), 2);
  EXPECT_EQ(window->GetMenuItemID(0), ID_DATA_CLOSE);
  const CSize icon = vqui::IconSize(frame->GetIcon(TRUE));
  EXPECT_EQ(icon.cx, 16);
  EXPECT_EQ(icon.cy, 16);
  EXPECT_NE(frame->m_hAccelTable, nullptr);

  // Keys in a view: the accelerators' commands reach the frame, and make no character.
  plot->SetFocus();
  Key(plot, Qt::Key_S, Qt::ControlModifier, QString(QChar(0x13)));
  Key(plot, Qt::Key_F5, Qt::NoModifier, QString());
  Key(plot, Qt::Key_S, Qt::NoModifier, "s");
  // Ctrl+S and F5 became commands. The plain S has no accelerator and reached the view as
  // character 115, which is "s".
  EXPECT_EQ(log, (Log{"save", "align", "plot char 115"}));
  log.clear();
  // The modifiers must match exactly. If the extra Shift were ignored, "save" would be noted here.
  Key(plot, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(0x13)));
  EXPECT_TRUE(log.empty()) << "Ctrl+Shift+S is quick save, which this frame does not handle";
}

TEST_F(FrameTest, HelpAsksTheFocusWindowAndItsParentsBeforeTheApplication) {
  plot->SetFocus();
  Key(plot, Qt::Key_F1, Qt::NoModifier, QString());
  // F1 becomes ID_HELP, and CFrameWnd::OnHelp asks the windows from the focus upwards. With no
  // taker the application gets data 0 and command 3, HELP_CONTENTS.
  EXPECT_EQ(log, Log{"app help 0 3"}) << "nobody answers: the contents";
  log.clear();
  plot->givesHelp = true;
  Key(plot, Qt::Key_F1, Qt::NoModifier, QString());
  EXPECT_EQ(log, Log{"plot help"});
  log.clear();
  // Sent straight to the frame, so the plot is not asked although it still gives help. The id 12
  // reaches the application with command 1, HELP_CONTEXT.
  frame->SendMessage(WM_COMMANDHELP, 0, 12);
  EXPECT_EQ(log, Log{"app help 12 1"}) << "a help id goes to the application as a context";
}

TEST_F(FrameTest, NestedSplittersLayOutTheirPanesById) {
  // SetColumnInfo takes the wanted size and then the minimum. It takes effect with the
  // RecalcLayout that follows.
  frame->outer.SetColumnInfo(0, 300, 10);
  frame->outer.RecalcLayout();
  host->inner.SetRowInfo(0, 200, 10);
  host->inner.RecalcLayout();
  CRect client;
  frame->outer.GetClientRect(&client);
  EXPECT_EQ(vqtest::Str(RectIn(plot, &frame->outer)), vqtest::Str(CRect(0, 0, 300, client.bottom)));
  EXPECT_EQ(vqtest::Str(RectIn(host, &frame->outer)),
            vqtest::Str(CRect(300 + CSplitterWnd::kBarWidth, 0, client.right, client.bottom)));
  // The bar is 6 wide, so 300 + 6 = 306 is what the host loses to the left column and the bar. In
  // the same way 200 + 6 = 206 is taken from the last row.
  EXPECT_EQ(vqtest::Str(RectIn(panel, host)), vqtest::Str(CRect(0, 0, client.right - 306, 200)));
  EXPECT_EQ(vqtest::Str(RectIn(results, host)),
            vqtest::Str(CRect(0, 200 + CSplitterWnd::kBarWidth, client.right - 306, client.bottom)));
  int cur = 0, min = 0;
  host->inner.GetRowInfo(1, cur, min);
  EXPECT_EQ(cur, client.bottom - 206) << "the last row takes what is left";

  // Another window that takes the pane's id takes its place; the old one keeps nothing.
  auto* other = new ColourView;
  // Created hidden and under an id that is no pane's, so it does not disturb the layout yet.
  ASSERT_TRUE(other->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), &host->inner, 5678));
  const int paneId = host->inner.IdFromRowCol(0, 0);
  // The old pane gives up its id before the new one takes it. Two children with the same id would
  // make the lookup by id ambiguous.
  panel->SetDlgCtrlID(5678);
  panel->ShowWindow(SW_HIDE);
  other->SetDlgCtrlID(paneId);
  other->ShowWindow(SW_SHOW);
  host->inner.RecalcLayout();
  EXPECT_EQ(host->inner.GetPane(0, 0), other);
  EXPECT_EQ(vqtest::Str(RectIn(other, host)), vqtest::Str(CRect(0, 0, client.right - 306, 200)));

  // Below its minimum a column closes.
  frame->outer.SetColumnInfo(0, 5, 10);
  frame->outer.RecalcLayout();
  frame->outer.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 0);
  EXPECT_EQ(min, 10);
  EXPECT_EQ(RectIn(host, &frame->outer).left, CSplitterWnd::kBarWidth);
}

TEST_F(FrameTest, ADraggedBarResizesThePanesOnBothSides) {
  frame->outer.SetColumnInfo(0, 300, 10);
  frame->outer.RecalcLayout();
  const int plotSizes = plot->sizes;
  // The bar covers x 300 to 305, so the press at 302 holds it 2 pixels from its left edge. That
  // distance is kept: the release at 362 puts the column at 360 and the host at 366.
  Mouse(&frame->outer, QEvent::MouseButtonPress, CPoint(302, 100), Qt::LeftButton);
  Mouse(&frame->outer, QEvent::MouseMove, CPoint(352, 100), Qt::LeftButton);
  Mouse(&frame->outer, QEvent::MouseButtonRelease, CPoint(362, 100), Qt::NoButton);
  int cur = 0, min = 0;
  frame->outer.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 360);
  EXPECT_EQ(RectIn(plot, &frame->outer).Width(), 360);
  EXPECT_EQ(RectIn(host, &frame->outer).left, 366);
  EXPECT_GT(plot->sizes, plotSizes) << "the pane was told its new size";
  CRect inner;
  host->inner.GetClientRect(&inner);
  EXPECT_EQ(inner.Width(), RectIn(host, &frame->outer).Width()) << "the nested splitter follows its pane";
  // The drag must give the mouse back at the release, or other windows would get no more mouse
  // input.
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(FrameTest, ToolbarButtonsArrowAndAControlOverASeparator) {
  CToolBar& tb = frame->toolbar;
  const int zoom = tb.CommandToIndex(ID_ALIGN_ZOOM);
  const int open = tb.CommandToIndex(ID_DATA_OPEN);
  ASSERT_GE(zoom, 0);
  ASSERT_EQ(open, 0);
  EXPECT_EQ(tb.GetButtonStyle(3) & TBBS_SEPARATOR, TBBS_SEPARATOR);
  CRect zoomRect, openRect;
  tb.GetItemRect(zoom, &zoomRect);
  tb.GetItemRect(open, &openRect);
  EXPECT_EQ(zoomRect.Width(), openRect.Width() + 12) << "the drop-down arrow widens the button";

  // The arrow asks the frame; the face sends the command.
  Mouse(&tb, QEvent::MouseButtonPress, CPoint(zoomRect.right - 4, zoomRect.top + 5), Qt::LeftButton);
  Mouse(&tb, QEvent::MouseButtonRelease, CPoint(zoomRect.right - 4, zoomRect.top + 5), Qt::NoButton);
  EXPECT_EQ(frame->dropDowns, 1);
  EXPECT_EQ(frame->dropDownItem, static_cast<int>(ID_ALIGN_ZOOM));
  EXPECT_TRUE(log.empty());
  Mouse(&tb, QEvent::MouseButtonPress, CPoint(zoomRect.left + 5, zoomRect.top + 5), Qt::LeftButton);
  Mouse(&tb, QEvent::MouseButtonRelease, CPoint(zoomRect.left + 5, zoomRect.top + 5), Qt::NoButton);
  EXPECT_EQ(log, Log{"zoom"});
  EXPECT_EQ(frame->dropDowns, 1);

  // A wide separator at the end holds a child window.
  const int count = tb.GetToolBarCtrl().GetButtonCount();
  TBBUTTON sep{};
  // In a separator this field holds the width in pixels, not an image index.
  sep.iBitmap = 400;
  sep.fsState = TBSTATE_ENABLED;
  sep.fsStyle = TBSTYLE_SEP;
  ASSERT_TRUE(tb.GetToolBarCtrl().AddButtons(1, &sep));
  CRect sepRect;
  tb.GetItemRect(count, &sepRect);
  EXPECT_EQ(sepRect.Width(), 400);
  CWnd field;
  // The field starts 15 pixels into the separator, which leaves a bare strip for the click at 5.
  ASSERT_TRUE(field.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                           CRect(sepRect.left + 15, 1, sepRect.right, sepRect.bottom - 1), &tb,
                           IDC_FILE_NAME_STATIC));
  EXPECT_EQ(tb.GetDlgItem(IDC_FILE_NAME_STATIC), &field);
  Mouse(&tb, QEvent::MouseButtonPress, CPoint(sepRect.left + 5, 5), Qt::LeftButton);
  Mouse(&tb, QEvent::MouseButtonRelease, CPoint(sepRect.left + 5, 5), Qt::NoButton);
  EXPECT_EQ(log, Log{"zoom"}) << "a separator is no button";

  // The images are drawn: the open button shows its yellow folder.
  const vqui::ClientPixels pixels = vqui::GrabClientPixels(&tb);
  // Counts exact matches of one colour within the button. The limit of 50 leaves room for small
  // changes in how the image is placed.
  int yellow = 0;
  for (int y = openRect.top; y < openRect.bottom; ++y)
    for (int x = openRect.left; x < openRect.right; ++x)
      if (pixels.At(x, y) == RGB(240, 192, 32)) ++yellow;
  EXPECT_GT(yellow, 50);
  field.DestroyWindow();
}

TEST_F(FrameTest, StatusPanesTakeTheirStringsWidthsStylesAndIcons) {
  CStatusBar& sb = frame->status;
  EXPECT_EQ(sb.GetPaneText(9), "NUM");
  EXPECT_EQ(sb.CommandToIndex(ID_INDICATOR_ALIGNED), 4);
  UINT id = 0, style = 0;
  int width = 0;
  // Reads the id and style first so that they can be written back unchanged with the new width.
  sb.GetPaneInfo(4, id, style, width);
  sb.SetPaneInfo(4, id, style, 120);
  sb.SetPaneText(4, "Beam OUT");
  HICON mark = LoadIcon(nullptr, MAKEINTRESOURCE(IDI_BEAM_OUT));
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(sb.GetStatusBarCtrl().SetIcon(4, mark));
  EXPECT_EQ(sb.GetStatusBarCtrl().GetIcon(4), mark);
  CRect pane;
  ASSERT_TRUE(sb.GetStatusBarCtrl().GetRect(4, &pane));
  EXPECT_EQ(pane.Width(), 126) << "the width and its padding";
  const vqui::ClientPixels pixels = vqui::GrabClientPixels(&sb);
  int red = 0;
  // Looks at the first 24 columns of the pane, so the text further right does not count.
  for (int y = pane.top; y < pane.bottom; ++y)
    for (int x = pane.left; x < pane.left + 24; ++x)
      if (pixels.At(x, y) == RGB(208, 32, 32)) ++red;
  EXPECT_GT(red, 40) << "the icon shows at the pane's left";

  // The lock keys' panes follow their keys at idle time.
  vqui::RunIdle();
  // The starting state of the lock key is not assumed. The test compares with it after one press,
  // which must change it, and after a second, which must restore it.
  const UINT numOff = sb.GetPaneStyle(9) & SBPS_DISABLED;
  Key(plot, Qt::Key_NumLock, Qt::NoModifier, QString());
  vqui::RunIdle();
  EXPECT_NE(sb.GetPaneStyle(9) & SBPS_DISABLED, numOff);
  Key(plot, Qt::Key_NumLock, Qt::NoModifier, QString());
  vqui::RunIdle();
  EXPECT_EQ(sb.GetPaneStyle(9) & SBPS_DISABLED, numOff);
}

TEST_F(FrameTest, TipsShowForTheToolUnderTheMouseAndTheFlybyPrompt) {
  // Ends the test if a tip never comes and the event loop hangs.
  vqtest::Watchdog dog(20, "tool tips");
  CToolBar& tb = frame->toolbar;
  CToolTipCtrl* tips = tb.GetToolTips();
  ASSERT_NE(tips, nullptr);
  tips->SetDelayTime(TTDT_INITIAL, 10);
  CRect open, save;
  tb.GetItemRect(0, &open);
  tb.GetItemRect(1, &save);
  Mouse(&tb, QEvent::MouseMove, open.CenterPoint(), Qt::NoButton);
  // The prompt is there at once, before the event loop runs. The tip itself appears after its
  // delay.
  EXPECT_EQ(frame->status.GetPaneText(0), "Opens a data file") << "the prompt of the button";
  ASSERT_TRUE(vqui::RunEventLoopUntil([&] { return tips->IsTipShown() != FALSE; }, 5000));
  EXPECT_EQ(tips->GetWindowText(), "Open");
  Mouse(&tb, QEvent::MouseMove, save.CenterPoint(), Qt::NoButton);
  ASSERT_TRUE(vqui::RunEventLoopUntil([&] { return tips->GetWindowText() == "Save"; }, 5000));
  Mouse(&tb, QEvent::MouseButtonPress, save.CenterPoint(), Qt::LeftButton);
  EXPECT_FALSE(tips->IsTipShown()) << "a button hides the tip";
  // Far to the right of the pressed button, so the press is given up and sends nothing.
  Mouse(&tb, QEvent::MouseButtonRelease, CPoint(save.right + 200, save.top), Qt::NoButton);
  EXPECT_TRUE(log.empty()) << "released away from the button: no command";
  // With 40 pixels allowed per button and 300 more, the point lies beyond the last button.
  Mouse(&tb, QEvent::MouseMove, CPoint(tb.GetToolBarCtrl().GetButtonCount() * 40 + 300, 5), Qt::NoButton);
  EXPECT_EQ(frame->status.GetPaneText(0), "Ready") << "the idle prompt again";

  // A tool of its own: a rectangle of a window, with text that changes.
  CToolTipCtrl own;
  ASSERT_TRUE(own.Create(plot, TTS_ALWAYSTIP));
  own.SetDelayTime(TTDT_AUTOMATIC, 10);
  ASSERT_TRUE(own.AddTool(plot, "first", CRect(0, 0, 50, 50), 7));
  TOOLINFO ti;
  char text[80];
  // The tip text is copied into the caller's buffer, so the pointer must be set before
  // GetToolInfo.
  ti.lpszText = text;
  ASSERT_TRUE(own.GetToolInfo(ti, plot, 7));
  EXPECT_STREQ(text, "first");
  own.UpdateTipText("second", plot, 7);
  // A hand-made mouse move at (10, 10), inside the tool's rectangle of 50 x 50. The one at (80,
  // 80) is outside and must hide the tip at once.
  MSG msg{plot->m_hWnd, WM_MOUSEMOVE, 0, MAKEPOINTLPARAM(10, 10), 0, POINT{0, 0}};
  own.RelayEvent(&msg);
  ASSERT_TRUE(own.GetCurrentTool(&ti));
  EXPECT_EQ(ti.uId, 7u);
  ASSERT_TRUE(vqui::RunEventLoopUntil([&] { return own.IsTipShown() != FALSE; }, 5000));
  EXPECT_EQ(own.GetWindowText(), "second");
  msg.lParam = MAKEPOINTLPARAM(80, 80);
  own.RelayEvent(&msg);
  EXPECT_FALSE(own.IsTipShown());
  EXPECT_FALSE(own.GetCurrentTool(&ti));
}

TEST_F(FrameTest, UpdatesReachEveryViewOfTheDocumentShownOrNot) {
  // Hiding a pane does not take it out of the document's list of views.
  results->ShowWindow(SW_HIDE);
  log.clear();
  doc.UpdateAllViews(nullptr, 7, nullptr);
  // The order in which the views are told is not part of the check.
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Log{"panel update 7", "plot update 7", "results update 7"}));
}

TEST_F(FrameTest, ScreenshotOfTheFrameWithItsBars) {
  frame->outer.SetColumnInfo(0, 420, 10);
  frame->outer.RecalcLayout();
  host->inner.SetRowInfo(0, 220, 10);
  host->inner.RecalcLayout();
  const int count = frame->toolbar.GetToolBarCtrl().GetButtonCount();
  TBBUTTON sep{};
  sep.iBitmap = 1024;
  sep.fsState = TBSTATE_ENABLED;
  sep.fsStyle = TBSTYLE_SEP;
  frame->toolbar.GetToolBarCtrl().AddButtons(1, &sep);
  CRect sepRect;
  frame->toolbar.GetItemRect(count, &sepRect);
  CWnd field;
  ASSERT_TRUE(field.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER,
                           CRect(sepRect.left + 15, 3, sepRect.right, sepRect.bottom - 1), &frame->toolbar,
                           IDC_FILE_NAME_STATIC));
  field.SetBackgroundColor(GetSysColor(COLOR_INFOBK));
  frame->status.SetPaneText(1, "9600 baud");
  frame->status.SetPaneText(5, "632.8 nm");
  frame->status.GetStatusBarCtrl().SetIcon(4, LoadIcon(nullptr, MAKEINTRESOURCE(IDI_BEAM_OUT)));
  frame->status.SetPaneText(4, "Beam OUT");
  // Must be set before RunIdle, which is when the buttons and panes ask for their state. Otherwise
  // commands without a handler would be drawn grey.
  frame->enableAll = true;
  frame->toolbar.SetButtonStyle(frame->toolbar.CommandToIndex(ID_MODE_ALIGN), TBBS_CHECKED);
  vqui::RunIdle();
  frame->UpdateWindow();
  const std::string path = vqtest::ArtefactPath("FrameTest", "FrameWithBarsAndSplitters", "png");
  ASSERT_TRUE(vqui::SaveWindowPng(frame, path));
  // Reading the file back shows that a complete image was written, not merely that saving reported
  // success.
  QImage shot(QString::fromStdString(path));
  ASSERT_FALSE(shot.isNull());
  EXPECT_GE(shot.width(), 800);
  // The field lives on the stack, so its window is closed before the object goes away.
  field.DestroyWindow();
}

}  // namespace
