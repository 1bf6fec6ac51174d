// Windows: creation and destruction, placement messages, live control ids, focus and
// capture, coordinates, painting through the paint buffer, and the end of the program
// when its main window goes.
#include <QImage>
#include <string>
#include <vector>

#include "platform/ui/private/uiqt.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"

namespace {

using Log = std::vector<std::string>;

// Records the messages it gets, in order, into a shared log.
class Recorder : public CWnd {
 public:
  // The log is only pointed to, so it has to outlive the recorder.
  Recorder(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
  // OnCreate returns this value; -1 makes the creation fail.
  int createResult = 0;
  // Only for a recorder made with new. One on the stack or in a fixture must leave it false, or it
  // would be deleted twice.
  bool deleteInPostNcDestroy = false;
  // Points to a flag outside the object, so that a test can still read it after the recorder has
  // deleted itself.
  bool* postNcDestroyed = nullptr;
  // A plain copy of the structure: the text pointers in it are copied, not the texts, so they hold
  // only as long as the caller's strings.
  CREATESTRUCT seen{};
  std::vector<WINDOWPOS> positions;
  std::vector<CSize> sizes;
  // Handles of the other window in each focus or capture change, null where there is none. They
  // are kept out of the log, so the expected message orders need not list them.
  std::vector<HWND> focusFrom, focusTo, captureTo;

  // Runs before the window exists, so the style without WS_BORDER is the one the window is created
  // with. Returning TRUE lets the creation go on.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    cs.style &= ~WS_BORDER;  // a class may take style bits away
    return TRUE;
  }
  int OnCreate(LPCREATESTRUCT cs) {
    seen = *cs;
    Note("create");
    return createResult;
  }
  void OnDestroy() { Note("destroy"); }
  void OnNcDestroy() { Note("ncdestroy"); }
  void OnSize(UINT, int cx, int cy) {
    sizes.emplace_back(cx, cy);
    Note("size " + std::to_string(cx) + "x" + std::to_string(cy));
  }
  // The position is copied and noted before the default handler runs, so "poschanged" comes before
  // the "size" that this handler brings about. Without the call to CWnd, OnSize would not be
  // reached after a move.
  void OnWindowPosChanged(WINDOWPOS* wp) {
    positions.push_back(*wp);
    Note("poschanged");
    CWnd::OnWindowPosChanged(wp);  // the default sends WM_SIZE / WM_MOVE
  }
  void OnShowWindow(BOOL show, UINT) { Note(show ? "show" : "hide"); }
  void OnSetFocus(CWnd* old) { focusFrom.push_back(old ? old->m_hWnd : nullptr); }
  void OnKillFocus(CWnd* next) { focusTo.push_back(next ? next->m_hWnd : nullptr); }
  void OnCaptureChanged(CWnd* gaining) { captureTo.push_back(gaining ? gaining->m_hWnd : nullptr); }
  // Reads the colour while the message is being handled, so the log shows whether the new colour
  // was already in force by then.
  void OnSysColorChange() { Note("syscolor " + std::to_string(GetSysColor(COLOR_HIGHLIGHT))); }
  // The last hook of a window's life. Deleting the object has to be the final step, because the
  // note and the flag pointer are read from its members.
  void PostNcDestroy() override {
    Note("postncdestroy");
    if (postNcDestroyed) *postNcDestroyed = true;
    if (deleteInPostNcDestroy) delete this;
  }
  DECLARE_MESSAGE_MAP()

 private:
  void Note(const std::string& s) { log_->push_back(name_ + " " + s); }
  Log* log_;
  std::string name_;
};
BEGIN_MESSAGE_MAP(Recorder, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_NCDESTROY()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
ON_WM_SHOWWINDOW()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_CAPTURECHANGED()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

class WindowTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The origin (100, 50) and the size 400 x 300 are what the coordinate tests add up from. The
    // creation already leaves "top create" and "top size 400x300" in the log.
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_OVERLAPPED, 100, 50, 400, 300, nullptr, nullptr));
  }
  // Declared before top, so it is destroyed after it and can still take notes while top goes.
  Log log;
  Recorder top{&log, "top"};
};

TEST_F(WindowTest, CreationSendsCreateThenSizeAndRemovesStyleBitsThePreCreateHookTakes) {
  Recorder child(&log, "child");
  // The rectangle gives edges, the creation structure gives sizes: 110 - 10 = 100 wide and 70 - 20
  // = 50 high.
  ASSERT_TRUE(child.Create(nullptr, "Child", WS_CHILD | WS_BORDER, CRect(10, 20, 110, 70), &top, 321));
  EXPECT_EQ(child.seen.cx, 100);
  EXPECT_EQ(child.seen.cy, 50);
  EXPECT_EQ(child.seen.hwndParent, top.m_hWnd);
  // For a child window the menu field carries the control id.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(child.seen.hMenu), 321u);
  EXPECT_STREQ(child.seen.lpszName, "Child");
  EXPECT_EQ(child.GetStyle() & WS_BORDER, 0u);
  EXPECT_EQ(child.GetDlgCtrlID(), 321);
  EXPECT_EQ(child.GetWindowText(), "Child");
  EXPECT_FALSE(child.IsWindowVisible());
  EXPECT_EQ(top.GetDlgItem(321), &child);
  EXPECT_EQ(child.GetParent(), &top);
  EXPECT_TRUE(top.IsChild(&child));
  // Creation reports its size directly: there is no "poschanged" before "size", unlike in a later
  // move.
  const Log expected{"top create", "top size 400x300", "child create", "child size 100x50"};
  EXPECT_EQ(log, expected);
}

TEST_F(WindowTest, FailedCreateLeavesNoWindow) {
  bool postNc = false;
  auto* w = new Recorder(&log, "bad");
  w->createResult = -1;
  w->postNcDestroyed = &postNc;
  w->deleteInPostNcDestroy = true;
  // The recorder has deleted itself by the time Create returns, so w must not be used from here
  // on. That is why the result is read from the local flag.
  EXPECT_FALSE(w->Create(nullptr, "x", WS_CHILD, CRect(0, 0, 10, 10), &top, 1));
  EXPECT_TRUE(postNc) << "the object was told (and deleted itself)";
  EXPECT_EQ(top.GetDlgItem(1), nullptr);
}

TEST_F(WindowTest, PlacementOfAHiddenWindowIsReportedFromTheFirstMoveOn) {
  Recorder child(&log, "child");
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), &top, 5));
  log.clear();
  // The child is hidden, yet the messages are sent before MoveWindow returns, so the test needs no
  // event loop.
  child.MoveWindow(5, 6, 120, 80);
  ASSERT_EQ(child.positions.size(), 1u);
  EXPECT_EQ(child.positions[0].flags & SWP_NOSIZE, 0u);
  EXPECT_EQ(child.positions[0].cx, 120);
  // An unchanged placement is still reported, but with both SWP_NOSIZE and SWP_NOMOVE set. The
  // default handler then sends no WM_SIZE, which is why the log has one "size" for two moves.
  child.MoveWindow(5, 6, 120, 80);  // no change
  ASSERT_EQ(child.positions.size(), 2u);
  EXPECT_EQ(child.positions[1].flags & (SWP_NOSIZE | SWP_NOMOVE), SWP_NOSIZE | SWP_NOMOVE);
  // Showing sends "show" first and then a position change that carries SWP_SHOWWINDOW.
  child.ShowWindow(SW_SHOW);
  ASSERT_EQ(child.positions.size(), 3u);
  EXPECT_NE(child.positions[2].flags & SWP_SHOWWINDOW, 0u);
  const Log expected{"child poschanged", "child size 120x80", "child poschanged", "child show",
                     "child poschanged"};
  EXPECT_EQ(log, expected);
  CRect r;
  // The client area is as large as the window, since the child has no border.
  child.GetClientRect(&r);
  EXPECT_EQ(vqtest::Str(r), vqtest::Str(CRect(0, 0, 120, 80)));
}

TEST_F(WindowTest, MovingAVisibleWindowReportsEachChangeOnce) {
  Recorder child(&log, "child");
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &top, 5));
  top.ShowWindow(SW_SHOW);
  // Drops what creating and showing reported, so that the counts below start at the move.
  child.positions.clear();
  child.sizes.clear();
  child.MoveWindow(10, 10, 60, 70);
  // Moving the parent adds nothing to the child's records: its place within the parent is the
  // same.
  top.MoveWindow(0, 0, 500, 400);  // the top-level window too
  EXPECT_EQ(child.positions.size(), 1u);
  EXPECT_EQ(child.sizes.size(), 1u);
  ASSERT_FALSE(top.sizes.empty());
  EXPECT_EQ(vqtest::Str(top.sizes.back()), "500 x 400");
  const size_t topSizes = top.sizes.size();
  // Qt delivers its own move and resize events late. They repeat what MoveWindow has already
  // reported and must not lead to a second message.
  vqui::ProcessPendingEvents();  // the window system's own events report nothing new
  EXPECT_EQ(child.positions.size(), 1u);
  EXPECT_EQ(top.sizes.size(), topSizes);
}

TEST_F(WindowTest, AResizeByTheWindowSystemReachesTheFrameAndItsPane) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
  Recorder pane(&log, "pane");
  ASSERT_TRUE(
      pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST));
  frame->ShowWindow(SW_SHOW);
  // Resizes the Qt widget directly and so goes past MoveWindow, the path a change from the window
  // system takes.
  vqui::OuterWidgetOf(frame)->resize(700, 500);  // the user drags the border
  CRect r;
  frame->GetWindowRect(&r);
  EXPECT_EQ(vqtest::Str(r), vqtest::Str(CRect(0, 0, 700, 500)));
  ASSERT_FALSE(pane.sizes.empty());
  // The pane was created 10 x 10; a frame without bars gives it the whole client area.
  EXPECT_EQ(vqtest::Str(pane.sizes.back()), "700 x 500") << "the frame laid its pane out again";
  // The pane's window goes with the frame, before the local pane object leaves its scope.
  frame->DestroyWindow();
}

TEST_F(WindowTest, ControlIdsCanBeExchangedAndPanesAreFoundByTheirNewIds) {
  CWnd a, b;
  ASSERT_TRUE(a.Create(nullptr, "a", WS_CHILD, CRect(0, 0, 10, 10), &top, AFX_IDW_PANE_FIRST));
  ASSERT_TRUE(b.Create(nullptr, "b", WS_CHILD, CRect(0, 0, 10, 10), &top, AFX_IDW_PANE_FIRST + 1));
  // Saved first because the next line overwrites it. For a moment both windows then have the same
  // id, until b receives the saved one.
  const LONG_PTR idA = a.GetWindowLong(GWL_ID);
  a.SetWindowLong(GWL_ID, b.GetWindowLong(GWL_ID));
  b.SetWindowLong(GWL_ID, idA);
  // The lookup has to use the ids as they are now, not those given at creation.
  EXPECT_EQ(top.GetDlgItem(AFX_IDW_PANE_FIRST), &b);
  EXPECT_EQ(top.GetDlgItem(AFX_IDW_PANE_FIRST + 1), &a);
  EXPECT_EQ(::GetDlgItem(top.m_hWnd, AFX_IDW_PANE_FIRST), b.m_hWnd);
}

TEST_F(WindowTest, DestructionTellsParentThenChildAndEndsWithTheObjectsHook) {
  Recorder child(&log, "child");
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &top, 5));
  // Destruction sets m_hWnd to null, so the handles are kept here for the IsWindow checks.
  HWND topHandle = top.m_hWnd, childHandle = child.m_hWnd;
  log.clear();
  EXPECT_TRUE(top.DestroyWindow());
  // The parent hears WM_DESTROY before its child, but its WM_NCDESTROY waits until the child is
  // completely gone.
  const Log expected{"top destroy",         "child destroy", "child ncdestroy",
                     "child postncdestroy", "top ncdestroy", "top postncdestroy"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(top.m_hWnd, nullptr);
  EXPECT_EQ(child.m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(topHandle));
  EXPECT_FALSE(IsWindow(childHandle));
  // A second call finds no window and reports failure without sending anything.
  EXPECT_FALSE(top.DestroyWindow());
}

TEST_F(WindowTest, ChangedSystemColoursReachEveryWindowOnce) {
  Recorder child(&log, "child");
  ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &top, 5));
  const int indexes[] = {COLOR_HIGHLIGHT, COLOR_INFOBK};
  // System colours are shared by the whole program, so the old values are kept and set again
  // below.
  const COLORREF before[] = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_INFOBK)};
  const COLORREF changed[] = {RGB(10, 20, 30), RGB(200, 100, 50)};
  HBRUSH infoBrush = GetSysColorBrush(COLOR_INFOBK);
  log.clear();
  EXPECT_TRUE(SetSysColors(2, indexes, changed));
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  LOGBRUSH lb{};
  CBrush::FromHandle(GetSysColorBrush(COLOR_INFOBK))->GetLogBrush(&lb);
  const HBRUSH sameBrush = GetSysColorBrush(COLOR_INFOBK);
  // Restoring the colours sends a second round of messages, which is why the expected log has two
  // entries for each window.
  SetSysColors(2, indexes, before);
  EXPECT_EQ(highlight, changed[0]);
  EXPECT_EQ(lb.lbColor, changed[1]) << "the system brush follows its colour";
  EXPECT_EQ(sameBrush, infoBrush) << "and stays the same brush";
  // The colour is logged as a number: RGB(10, 20, 30) is 10 + 20 * 256 + 30 * 65536 = 1971210.
  const std::string note = " syscolor " + std::to_string(changed[0]);
  // Two colours change in one call, yet each window gets a single message for it.
  EXPECT_EQ(log, (Log{"top" + note, "child" + note, "top syscolor " + std::to_string(before[0]),
                      "child syscolor " + std::to_string(before[0])}))
      << "the top-level window, then its children, each with the colours already changed";
  // One index out of range makes the call return false, even though the other one is valid.
  const int bad[] = {COLOR_HIGHLIGHT, 99};
  EXPECT_FALSE(SetSysColors(2, bad, changed));
  EXPECT_EQ(GetSysColor(99), 0u);
  // Puts the highlight colour back, whatever the failed call did with it. A count of 1 takes just
  // the first entry of both arrays.
  SetSysColors(1, indexes, before);
}

TEST_F(WindowTest, FocusAndCaptureChangesTellBothWindows) {
  Recorder a(&log, "a"), b(&log, "b");
  ASSERT_TRUE(a.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
  ASSERT_TRUE(b.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &top, 2));
  a.SetFocus();
  EXPECT_EQ(CWnd::GetFocus(), &a);
  // SetFocus returns the window that had the focus before.
  EXPECT_EQ(b.SetFocus(), &a);
  EXPECT_EQ(a.focusTo, std::vector<HWND>{b.m_hWnd});
  EXPECT_EQ(b.focusFrom, std::vector<HWND>{a.m_hWnd});
  EXPECT_EQ(::GetFocus(), b.m_hWnd);

  a.SetCapture();
  b.SetCapture();
  EXPECT_EQ(a.captureTo, std::vector<HWND>{b.m_hWnd});
  EXPECT_EQ(CWnd::GetCapture(), &b);
  ReleaseCapture();
  // One null entry, not an empty list: b is told that it loses the capture and that no window
  // gains it.
  EXPECT_EQ(b.captureTo, std::vector<HWND>{nullptr});
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(WindowTest, ClientCoordinatesMapThroughEveryParent) {
  CWnd outer, inner;
  ASSERT_TRUE(outer.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 20, 210, 220), &top, 1));
  ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(3, 4, 53, 54), &outer, 2));
  CPoint p(1, 2);
  inner.ClientToScreen(&p);
  // The offsets of all parents add up: x = 100 + 10 + 3 + 1 = 114 and y = 50 + 20 + 4 + 2 = 76. No
  // border or title bar adds to them.
  EXPECT_EQ(vqtest::Str(p), vqtest::Str(CPoint(100 + 10 + 3 + 1, 50 + 20 + 4 + 2)));
  inner.ScreenToClient(&p);
  EXPECT_EQ(vqtest::Str(p), vqtest::Str(CPoint(1, 2)));
  CRect r;
  inner.GetWindowRect(&r);
  // The inner window begins at (113, 74) on the screen and is 50 x 50, so it ends at (163, 124).
  EXPECT_EQ(vqtest::Str(r), vqtest::Str(CRect(113, 74, 163, 124)));
  top.GetWindowRect(&r);
  EXPECT_EQ(vqtest::Str(r), vqtest::Str(CRect(100, 50, 500, 350)));
}

// Paints a red square at (10, 10)-(20, 20) and counts its paints.
class Painter : public CWnd {
 public:
  int paints = 0;
  bool skipErase = false;
  void OnPaint() {
    ++paints;
    // Constructing the paint DC marks the window as valid. Without it the window would stay
    // invalid and be painted again.
    CPaintDC dc(this);
    dc.FillSolidRect(10, 10, 10, 10, RGB(255, 0, 0));
  }
  // TRUE says that the background is done. With skipErase set nothing is drawn, so the old pixels
  // stay.
  BOOL OnEraseBkgnd(CDC* dc) {
    if (skipErase) return TRUE;
    return CWnd::OnEraseBkgnd(dc);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Painter, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

TEST_F(WindowTest, UpdateWindowPaintsBeforeItReturnsAndTheBufferKeepsClientDrawing) {
  Painter p;
  ASSERT_TRUE(p.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 40), &top, 1));
  p.SetBackgroundColor(RGB(0, 0, 255));
  top.ShowWindow(SW_SHOW);
  p.UpdateWindow();
  EXPECT_EQ(p.paints, 1) << "a synchronous paint";
  p.UpdateWindow();
  EXPECT_EQ(p.paints, 1) << "nothing is invalid any more";

  QImage image = vqui::GrabClient(&p);
  // The point (15, 15) lies in the red square, (30, 30) outside it. QRgb has red in the high byte,
  // so red reads as 0xFF0000 although the same COLORREF is 0x0000FF.
  EXPECT_EQ(At(image, 15, 15), 0xFF0000u);
  EXPECT_EQ(At(image, 30, 30), 0x0000FFu) << "erased with the window's background";

  {
    // The inner scope releases the DC before the image is taken.
    CClientDC dc(&p);
    dc.FillSolidRect(30, 30, 5, 5, RGB(0, 255, 0));
  }
  image = vqui::GrabClient(&p);
  EXPECT_EQ(At(image, 31, 31), 0x00FF00u) << "client drawing stays until the window is invalidated";
  EXPECT_EQ(p.paints, 1);

  p.skipErase = true;
  // TRUE asks for an erase, but the handler skips it. OnPaint draws only the red square, so the
  // green pixel at (31, 31) survives the paint.
  p.Invalidate(TRUE);
  p.UpdateWindow();
  EXPECT_EQ(p.paints, 2);
  image = vqui::GrabClient(&p);
  EXPECT_EQ(At(image, 31, 31), 0x00FF00u) << "the handler that erases nothing leaves the old pixels";
  p.skipErase = false;
  p.Invalidate(TRUE);
  // There is no UpdateWindow here: taking the image carries out the pending paint itself, which
  // brings the count to 3.
  image = vqui::GrabClient(&p);
  EXPECT_EQ(At(image, 31, 31), 0x0000FFu);
  EXPECT_EQ(p.paints, 3);
}

TEST_F(WindowTest, HiddenWindowIsNotPaintedByUpdateWindow) {
  Painter p;
  // Without WS_VISIBLE the child stays hidden even when its parent is shown.
  ASSERT_TRUE(p.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 50, 40), &top, 1));
  top.ShowWindow(SW_SHOW);
  p.Invalidate();
  p.UpdateWindow();
  EXPECT_EQ(p.paints, 0);
}

TEST_F(WindowTest, MaximisedTopLevelWindowCoversTheScreen) {
  top.ShowWindow(SW_SHOWMAXIMIZED);
  EXPECT_TRUE(top.IsZoomed());
  CRect r;
  top.GetWindowRect(&r);
  // The expected rectangle is the whole 1024 x 768 screen that the tests run on.
  EXPECT_EQ(vqtest::Str(r), vqtest::Str(CRect(0, 0, 1024, 768)));
  ASSERT_FALSE(top.sizes.empty());
  EXPECT_EQ(vqtest::Str(top.sizes.back()), "1024 x 768");
}

TEST_F(WindowTest, ClosingTheMainWindowEndsTheMessageLoop) {
  // If the loop did not end, Run would not return; the watchdog limits that wait.
  vqtest::Watchdog dog(20, "main loop end");
  CWinApp app("LoopTest");
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  app.m_pMainWnd = frame;
  frame->ShowWindow(SW_SHOW);
  EXPECT_EQ(GetMainWindowHandle(), frame->m_hWnd);
  // Posted, not sent, so the command is handled inside Run, when the loop is already going.
  frame->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);  // the application's exit command closes it
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  EXPECT_EQ(GetMainWindowHandle(), nullptr);  // the frame deleted itself
}

}  // namespace
