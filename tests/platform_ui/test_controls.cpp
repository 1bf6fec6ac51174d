// The controls' notifications as the program relies on them (which come from the user
// only, which also from the program, in which order), their reflection to the control,
// the colours the parent answers, owner drawing, and the attach hook of DDX_Control.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dlgdriver.h"
#include "platform/ui/grab.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"

namespace {

// Consecutive ids from 100 to 107. Tests that add controls of their own mostly use ids from 200
// up, so that counts by id do not mix.
enum : UINT { kEdit = 100, kCheck, kCombo, kSpin, kBuddy, kList, kStatic, kOwnerList };

// One recorded notification. The fields after code stay 0 unless they apply: item and the two
// states for LVN_ITEMCHANGED, the three position fields for UDN_DELTAPOS.
struct Note {
  UINT id;
  UINT code;
  int item = 0;
  UINT oldState = 0;
  UINT newState = 0;
  int pos = 0;
  int delta = 0;
  int posWhenAsked = 0;
};

// A top-level window that records every notification of its controls.
class Panel : public CWnd {
 public:
  std::vector<Note> notes;
  int scrolls = 0;
  CSpinButtonCtrl* spin = nullptr;
  HBRUSH staticBrush = nullptr;  // answered for kStatic when set

  // What reaches the panel's own handling, after the controls' reflected handlers.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
    // Command updates and searches for a handler also travel this way but are no notifications, so
    // they pass on unrecorded.
    if (nCode == CN_UPDATE_COMMAND_UI || pHandlerInfo)
      return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // The framework packs WM_NOTIFY into the high word of nCode. Only then does pExtra point to an
    // AFX_NOTIFY, so every other code must leave before the cast below.
    if (HIWORD(static_cast<UINT>(nCode)) != WM_NOTIFY) {
      notes.push_back(Note{nID, static_cast<UINT>(nCode)});
      return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    const NMHDR* nm = static_cast<AFX_NOTIFY*>(pExtra)->pNMHDR;
    // The code comes from the header because nCode has only its low 16 bits left, and codes such
    // as UDN_DELTAPOS need all 32.
    Note n{nID, nm->code};
    if (nm->code == UDN_DELTAPOS) {
      const auto* ud = reinterpret_cast<const NMUPDOWN*>(nm);
      n.pos = ud->iPos;
      n.delta = ud->iDelta;
      // Reads the control in the middle of its own notice, which shows whether the position has
      // changed yet. The low word is the position; -1 means that no control is set.
      n.posWhenAsked = spin ? LOWORD(spin->GetPos()) : -1;
    } else if (nm->code == LVN_ITEMCHANGED) {
      const auto* lv = reinterpret_cast<const NMLISTVIEW*>(nm);
      n.item = lv->iItem;
      n.oldState = lv->uOldState;
      n.newState = lv->uNewState;
    }
    // Recorded before it is passed on, so the list keeps the order of arrival even if the handling
    // causes further notifications.
    notes.push_back(n);
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_VSCROLL) ++scrolls;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // Answering here keeps the base class from asking the control itself. With no brush set, the
    // call below goes on to the control's reflected handler.
    if (staticBrush && pWnd && pWnd->GetDlgCtrlID() == static_cast<int>(kStatic)) return staticBrush;
    return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
  }
  void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* mi) {
    // Answered here for the list view: its own MeasureItem is not asked.
    if (nIDCtl == static_cast<int>(kList)) mi->itemHeight = 22;
    else CWnd::OnMeasureItem(nIDCtl, mi);
  }
  // Gives the first match, or a static empty note when there is none. A match is a reference into
  // notes, so it is good only until that vector grows or is cleared.
  const Note& Find(UINT id, UINT code) const {
    static const Note none{0, 0};
    for (const Note& note : notes)
      if (note.id == id && note.code == code) return note;
    return none;
  }
  int Count(UINT id, UINT code) const {
    int n = 0;
    for (const Note& note : notes)
      if (note.id == id && note.code == code) ++n;
    return n;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Panel, CWnd)
ON_WM_CTLCOLOR()
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

// Owner-drawn rows that record what they are asked.
class RowList : public CListBox {
 public:
  std::vector<int> drawn;
  // Each row gets a height of its own, 10, 20 and 30 for rows 0 to 2, so a list that measured just
  // one row would be noticed.
  void MeasureItem(LPMEASUREITEMSTRUCT mi) override { mi->itemHeight = 10 + 10 * mi->itemID; }
  void DrawItem(LPDRAWITEMSTRUCT di) override { drawn.push_back(static_cast<int>(di->itemID)); }
};

class Grid : public CListCtrl {
 public:
  std::vector<int> drawn;
  // Stays false as long as the parent answers the row height.
  bool measured = false;
  void MeasureItem(LPMEASUREITEMSTRUCT mi) override {
    measured = true;
    mi->itemHeight = 30;
  }
  // The cast turns the unsigned id of an empty list, all bits set, into -1.
  void DrawItem(LPDRAWITEMSTRUCT di) override { drawn.push_back(static_cast<int>(di->itemID)); }
};

class ControlsTest : public vqtest::UiTest {
 protected:
  // Builds the panel first, as the parent of all the controls. Each step is asserted, since later
  // calls need the windows made before them.
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(panel.CreateEx(0, nullptr, "Panel", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr));
    panel.ShowWindow(SW_SHOW);
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    ASSERT_TRUE(edit.Create(child | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 150, 32), &panel, kEdit));
    ASSERT_TRUE(check.Create("Live", child | BS_AUTOCHECKBOX, CRect(10, 40, 150, 60), &panel, kCheck));
    ASSERT_TRUE(combo.Create(child | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(10, 70, 150, 250), &panel, kCombo));
    for (const char* s : {"On", "Off", "Auto"}) combo.AddString(s);
    // Starts at entry 0, so that choosing entry 1 later is a real change.
    combo.SetCurSel(0);
    ASSERT_TRUE(buddy.Create(child | WS_BORDER, CRect(200, 10, 260, 32), &panel, kBuddy));
    ASSERT_TRUE(spin.Create(child | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
                            CRect(260, 10, 280, 32), &panel, kSpin));
    // The buddy is attached before the position is set, so that the 1 also appears as its text.
    // With the range 0 to 3 one click up leads to 2 and leaves the bound untouched.
    spin.SetBuddy(&buddy);
    spin.SetRange(0, 3);
    spin.SetPos(1);
    panel.spin = &spin;
    // The owner-drawn style makes the list ask its parent for the row height, which Panel answers
    // with 22.
    ASSERT_TRUE(list.Create(child | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED,
                            CRect(200, 50, 480, 200), &panel, kList));
    list.InsertColumn(0, "Property", LVCFMT_LEFT, 140);
    list.InsertColumn(1, "Value", LVCFMT_LEFT, 140);
    list.InsertItem(0, "Width");
    list.InsertItem(1, "Delay");
    // Creating and filling the controls causes notifications too. What is pending is delivered
    // first and then dropped, so each test starts with an empty record.
    vqui::ProcessPendingEvents();
    panel.notes.clear();
  }
  void TearDown() override {
    // Takes the child windows down while their member objects still exist, and before the base
    // class drops the modal hook.
    panel.DestroyWindow();
    UiTest::TearDown();
  }

  Panel panel;
  CEdit edit;
  CButton check;
  CComboBox combo;
  CEdit buddy;
  CSpinButtonCtrl spin;
  Grid list;
};

void ClickUpArrow(CSpinButtonCtrl& spin) {
  CRect rc;
  spin.GetClientRect(&rc);
  // A quarter of the way down falls in the upper arrow: at a height of 22 that is y = 5, above the
  // middle at 11.
  vqui::ClickAt(&spin, CPoint(rc.Width() / 2, rc.Height() / 4));
}

// One row of the table below: an action and how often it must cause the given notification at the
// panel. An expected 0 says that the action must stay silent.
struct NotificationCase {
  const char* what;
  std::function<void()> act;
  UINT id;
  UINT code;
  int expected;  // how many of that notification
};

TEST_F(ControlsTest, NotificationsComeFromTheUserOrAlsoFromTheProgramAsOnWindows) {
  vqtest::Watchdog dog(30, "notification table");
  // The order of the rows matters, as each starts from the state the one before left. The combo
  // box goes to entry 1, then 2, then 2 again, which confirms without a change; the program sets 0
  // and 1, and the arrow key moves on to 2. Setting the same text twice still notifies, while
  // selecting the same list row twice does not.
  const NotificationCase cases[] = {
      {"typing a character changes the edit", [&] { vqui::Click(&edit), vqui::TypeText("7"); }, kEdit,
       EN_CHANGE, 1},
      {"the program's text changes it too", [&] { edit.SetWindowText("12"); }, kEdit, EN_CHANGE, 1},
      {"the program's same text again", [&] { edit.SetWindowText("12"); }, kEdit, EN_CHANGE, 1},
      {"a click on a check box", [&] { vqui::Click(&check); }, kCheck, BN_CLICKED, 1},
      {"the program's SetCheck", [&] { check.SetCheck(BST_UNCHECKED); }, kCheck, BN_CLICKED, 0},
      {"Space on a check box", [&] { check.SetFocus(), vqui::PressKey(VK_SPACE); }, kCheck, BN_CLICKED, 1},
      {"choosing another entry: confirmed", [&] { vqui::ChooseItemEntry(&panel, kCombo, 1); }, kCombo,
       CBN_SELENDOK, 1},
      {"choosing another entry: changed", [&] { vqui::ChooseItemEntry(&panel, kCombo, 2); }, kCombo,
       CBN_SELCHANGE, 1},
      {"choosing the same entry: confirmed", [&] { vqui::ChooseItemEntry(&panel, kCombo, 2); }, kCombo,
       CBN_SELENDOK, 1},
      {"choosing the same entry: not changed", [&] { vqui::ChooseItemEntry(&panel, kCombo, 2); }, kCombo,
       CBN_SELCHANGE, 0},
      {"the program's SetCurSel: not confirmed", [&] { combo.SetCurSel(0); }, kCombo, CBN_SELENDOK, 0},
      {"the program's SetCurSel: not changed", [&] { combo.SetCurSel(1); }, kCombo, CBN_SELCHANGE, 0},
      {"an arrow key on the closed list", [&] { combo.SetFocus(), vqui::PressKey(VK_DOWN); }, kCombo,
       CBN_SELENDOK, 1},
      {"the program's selection in the list view",
       [&] { list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }, kList,
       LVN_ITEMCHANGED, 1},
      {"the program's same selection again",
       [&] { list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED); }, kList,
       LVN_ITEMCHANGED, 0},
      {"a click on a row", [&] { vqui::ClickListEntry(&list, 1); }, kList, NM_CLICK, 1},
  };
  for (const NotificationCase& c : cases) {
    // Only the record is reset between rows, not the controls.
    panel.notes.clear();
    c.act();
    EXPECT_EQ(panel.Count(c.id, c.code), c.expected) << c.what;
  }
}

TEST_F(ControlsTest, TheUpDownAsksBeforeItMovesAndStaysAtItsBounds) {
  vqtest::Watchdog dog(30, "up-down");
  ClickUpArrow(spin);
  ASSERT_EQ(panel.Count(kSpin, UDN_DELTAPOS), 1);
  // Refers into panel.notes, so it is used up before the record is cleared below.
  const Note& asked = panel.Find(kSpin, UDN_DELTAPOS);
  EXPECT_EQ(asked.pos, 1);
  EXPECT_EQ(asked.delta, 1);
  EXPECT_EQ(asked.posWhenAsked, 1) << "the notice comes before the change";
  EXPECT_EQ(LOWORD(spin.GetPos()), 2);
  EXPECT_EQ(buddy.GetWindowText(), "2") << "the buddy shows the position";
  EXPECT_EQ(panel.scrolls, 1);

  spin.SetPos(3);
  // The first click left one UDN_DELTAPOS behind, which would spoil the count of 0 expected at the
  // bound.
  panel.notes.clear();
  panel.scrolls = 0;
  // From 3 a step up would give 4, outside 0 to 3, so there is neither a question nor a scroll
  // message.
  ClickUpArrow(spin);
  EXPECT_EQ(panel.Count(kSpin, UDN_DELTAPOS), 0) << "not asked at the bound";
  EXPECT_EQ(LOWORD(spin.GetPos()), 3) << "no wrap at the bound";
  EXPECT_EQ(panel.scrolls, 0);

  // The arrow keys in the buddy step the control.
  panel.notes.clear();
  // The keys go to the window with the focus, here the edit; the up-down's UDS_ARROWKEYS style
  // makes it step from 3 to 2.
  buddy.SetFocus();
  vqui::PressKey(VK_DOWN);
  EXPECT_EQ(panel.Count(kSpin, UDN_DELTAPOS), 1);
  EXPECT_EQ(LOWORD(spin.GetPos()), 2);
  spin.SetPos(0);
  panel.notes.clear();
  vqui::PressKey(VK_DOWN);
  EXPECT_EQ(panel.Count(kSpin, UDN_DELTAPOS), 0) << "nor at the lower bound";
  EXPECT_EQ(LOWORD(spin.GetPos()), 0);
  // A text that is no number in the range is reported as an error.
  buddy.SetWindowText("abc");
  // GetPos reads the buddy's text and not a stored number; a non-zero high word marks the reading
  // as invalid, so callers have to check it before they use the low word.
  EXPECT_NE(HIWORD(spin.GetPos()), 0);
}

TEST_F(ControlsTest, MovingTheSelectionReportsTheOldRowFirst) {
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  panel.notes.clear();
  // The list allows a single selection, so selecting row 1 also clears row 0. That gives two
  // notices, the loss before the gain, and a handler sees a moment with no row selected.
  list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  std::vector<Note> changed;
  for (const Note& n : panel.notes)
    if (n.code == LVN_ITEMCHANGED) changed.push_back(n);
  // Asserted, not just expected, because the lines below index both entries.
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].item, 0);
  EXPECT_EQ(changed[0].oldState, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(changed[0].newState, 0u);
  EXPECT_EQ(changed[1].item, 1);
  EXPECT_EQ(changed[1].newState, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
}

TEST_F(ControlsTest, AnEditTakesLinesLimitsUndoAndItsMenu) {
  vqtest::Watchdog dog(30, "edit");
  CEdit notes;
  // The edit is just 80 pixels wide, which the wrapping check below relies on.
  ASSERT_TRUE(notes.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL,
                           CRect(10, 260, 90, 390), &panel, 210));
  notes.SetFocus();
  vqui::TypeText("ab");
  vqui::PressKey(VK_RETURN);
  vqui::TypeText("cd");
  EXPECT_EQ(notes.GetWindowText(), "ab\r\ncd") << "lines end with CR LF";
  EXPECT_EQ(notes.GetLineCount(), 2);
  EXPECT_EQ(notes.LineIndex(1), 4);
  EXPECT_EQ(notes.LineLength(4), 2);
  // Up and then Home bring the caret to position 0, whatever column it was in.
  vqui::PressKey(VK_UP);
  vqui::PressKey(VK_HOME);
  vqui::TypeText("X");
  EXPECT_EQ(notes.GetWindowText(), "Xab\r\ncd") << "the caret went up a line";
  EXPECT_TRUE(notes.Undo());
  EXPECT_EQ(notes.GetWindowText(), "ab\r\ncd");
  // A long line wraps at the blanks within the edit's width.
  notes.SetWindowText("alpha beta gamma delta epsilon zeta eta theta");
  EXPECT_GT(notes.GetLineCount(), 2);
  char line[64] = {};
  // GetLine adds no terminating null, so the string below is built from the returned length.
  const int n = notes.GetLine(0, line, sizeof line);
  EXPECT_EQ(std::string(line, n).substr(0, 6), "alpha ");

  CEdit digits;
  ASSERT_TRUE(digits.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, CRect(100, 260, 190, 280), &panel, 211));
  digits.SetLimitText(3);
  digits.SetFocus();
  // The letter is refused by ES_NUMBER, then 1, 2 and 3 fill the limit, and 4 and 5 no longer fit.
  vqui::TypeText("1a2345");
  EXPECT_EQ(digits.GetWindowText(), "123") << "digits only, three at the most";

  // The context menu is a modal of its own; its Select All and Copy reach the clipboard.
  vqtest::ScriptedModals modals;
  // The answer of a menu is the id of the chosen command, and the edit's menu uses message numbers
  // as ids. Select All has to come first, or Copy would have no selection to take.
  modals.Answer(vqui::ModalKind::PopupMenu, EM_SETSEL);
  modals.Answer(vqui::ModalKind::PopupMenu, WM_COPY);
  // A position of (-1, -1) is what Windows sends when the menu is opened from the keyboard.
  digits.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(digits.m_hWnd), MAKEPOINTLPARAM(-1, -1));
  digits.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(digits.m_hWnd), MAKEPOINTLPARAM(-1, -1));
  int start = -1, end = -1;
  digits.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 3);
  // The range 0 to -1 selects everything, so the pasted "123" replaces the whole long text instead
  // of joining it.
  notes.SetSel(0, -1);
  notes.Paste();
  EXPECT_EQ(notes.GetWindowText(), "123");
  // Both objects are local and their parent lives on, so their windows are closed here while the
  // objects still exist.
  notes.DestroyWindow();
  digits.DestroyWindow();
}

// Keeps its entries in the order they are added, as the fixed lists of the panels do.
class UnsortedCombo : public CComboBox {
 public:
  int OnCreate(LPCREATESTRUCT lpcs) {
    // Cleared before the base class handles the creation. The -1 of a failed base call is passed
    // on, as it stops the creation.
    lpcs->style &= ~CBS_SORT;
    return CComboBox::OnCreate(lpcs) == -1 ? -1 : 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(UnsortedCombo, CComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(ControlsTest, ASortedListSortsUnlessItsCreationTookTheStyleOut) {
  CComboBox sorted;
  UnsortedCombo unsorted;
  // Both boxes ask for sorting, so only the class makes the difference. The entries end up as
  // Narrow, Off, wide in the first and stay Off, wide, Narrow in the second.
  const DWORD style = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT;
  ASSERT_TRUE(sorted.Create(style, CRect(10, 300, 100, 400), &panel, 220));
  ASSERT_TRUE(unsorted.Create(style, CRect(110, 300, 200, 400), &panel, 221));
  for (CComboBox* c : {static_cast<CComboBox*>(&sorted), static_cast<CComboBox*>(&unsorted)})
    for (const char* s : {"Off", "wide", "Narrow"}) c->AddString(s);
  std::string first, last;
  sorted.GetLBText(0, first);
  sorted.GetLBText(2, last);
  EXPECT_EQ(first + "," + last, "Narrow,wide") << "without regard to case";
  unsorted.GetLBText(0, first);
  unsorted.GetLBText(2, last);
  EXPECT_EQ(first + "," + last, "Off,Narrow");
  sorted.DestroyWindow();
  unsorted.DestroyWindow();
}

// ---- reflection ------------------------------------------------------------------------------

class ConsumingEdit : public CEdit {
 public:
  int changes = 0;
  // Returns nothing, so the framework takes the notification as handled and the parent does not
  // get it.
  void OnChanged() { ++changes; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ConsumingEdit, CEdit)
ON_CONTROL_REFLECT(EN_CHANGE, OnChanged)
END_MESSAGE_MAP()

class SharingEdit : public CEdit {
 public:
  int changes = 0;
  // The result decides who else sees the change: TRUE would end it here, FALSE sends it on to the
  // parent.
  BOOL OnChanged() {
    ++changes;
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SharingEdit, CEdit)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChanged)
END_MESSAGE_MAP()

// Takes the selection changes of the row it keeps as its own, as the property grid does.
class KeepingGrid : public CListCtrl {
 public:
  int kept = -1;
  // Relies on the old row being reported first. With row 0 kept, selecting row 1 brings the notice
  // for row 0, which is held back, and then the one for row 1, which becomes the kept row and goes
  // on to the parent.
  BOOL OnItemChanged(NMHDR* nm, LRESULT* result) {
    *result = 0;
    const auto* lv = reinterpret_cast<const NMLISTVIEW*>(nm);
    if (lv->iItem == kept) return TRUE;
    kept = lv->iItem;
    return FALSE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeepingGrid, CListCtrl)
ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, OnItemChanged)
END_MESSAGE_MAP()

TEST_F(ControlsTest, ReflectedNotificationsReachTheControlFirst) {
  ConsumingEdit consuming;
  SharingEdit sharing;
  ASSERT_TRUE(consuming.Create(WS_CHILD | WS_VISIBLE, CRect(10, 300, 100, 320), &panel, 200));
  ASSERT_TRUE(sharing.Create(WS_CHILD | WS_VISIBLE, CRect(110, 300, 200, 320), &panel, 201));
  // Drops what the creation caused, so that the counts cover only the two texts set next.
  panel.notes.clear();
  consuming.SetWindowText("a");
  sharing.SetWindowText("b");
  EXPECT_EQ(consuming.changes, 1);
  EXPECT_EQ(panel.Count(200, EN_CHANGE), 0) << "a plain reflected handler keeps the notification";
  EXPECT_EQ(sharing.changes, 1);
  EXPECT_EQ(panel.Count(201, EN_CHANGE), 1) << "FALSE from an _EX handler lets the parent see it";

  KeepingGrid grid;
  ASSERT_TRUE(
      grid.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, CRect(10, 330, 200, 390), &panel, 202));
  grid.InsertColumn(0, "A", LVCFMT_LEFT, 90);
  grid.InsertItem(0, "x");
  grid.InsertItem(1, "y");
  // Makes row 0 the kept one; without this the grid would have no old row to hold back in the next
  // step.
  grid.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  panel.notes.clear();
  grid.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  std::vector<int> seen;
  for (const Note& n : panel.notes)
    if (n.id == 202 && n.code == LVN_ITEMCHANGED) seen.push_back(n.item);
  EXPECT_EQ(seen, std::vector<int>{1}) << "the old row's change stayed with the grid";
  consuming.DestroyWindow();
  sharing.DestroyWindow();
  grid.DestroyWindow();
}

// ---- colours and owner drawing ---------------------------------------------------------------

class BlueStatic : public CStatic {
 public:
  // A member, because the handler returns just its handle and the brush must still exist when the
  // background is painted.
  CBrush blue{RGB(0, 0, 255)};
  HBRUSH CtlColor(CDC*, UINT) { return blue; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BlueStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST_F(ControlsTest, TheParentsColourComesFirstThenTheControlsOwn) {
  BlueStatic label;
  // Takes the id kStatic, the one the panel's OnCtlColor looks for. No brush is set there yet, so
  // the question goes on to the label.
  ASSERT_TRUE(label.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 300, 60, 330), &panel, kStatic));
  label.Invalidate();
  vqui::ClientPixels pixels = vqui::GrabClientPixels(&label);
  ASSERT_GT(pixels.width, 0);
  // The label is 50 x 30, so this is its centre, away from any edge.
  EXPECT_EQ(pixels.At(25, 15), RGB(0, 0, 255)) << "the control's reflected colour when the parent leaves it";

  CBrush red(RGB(255, 0, 0));
  // The panel stores only the handle, so red has to live until the label is destroyed at the end
  // of the test.
  panel.staticBrush = red;
  label.Invalidate();
  pixels = vqui::GrabClientPixels(&label);
  EXPECT_EQ(pixels.At(25, 15), RGB(255, 0, 0)) << "the parent's answer wins";
  label.DestroyWindow();
}

TEST_F(ControlsTest, OwnerDrawnRowsAreMeasuredAndDrawnByTheirControl) {
  RowList rows;
  // The variable style asks for the height of each row separately. The three rows take 60 pixels
  // together and fit into the list, so none is left out when it paints.
  ASSERT_TRUE(rows.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS,
                          CRect(10, 260, 150, 390), &panel, kOwnerList));
  for (const char* s : {"a", "b", "c"}) rows.AddString(s);
  CRect r0, r1, r2;
  rows.GetItemRect(0, &r0);
  rows.GetItemRect(1, &r1);
  rows.GetItemRect(2, &r2);
  EXPECT_EQ(r0.Height(), 10);
  EXPECT_EQ(r1.Height(), 20);
  EXPECT_EQ(r2.Height(), 30);
  EXPECT_EQ(r1.top, r0.bottom);
  rows.Invalidate();
  // Called for the painting it causes; the picture itself is not used.
  vqui::GrabClientPixels(&rows);
  EXPECT_EQ(rows.drawn, (std::vector<int>{0, 1, 2}));

  // The list view's parent answered the row height itself: the control was not asked.
  EXPECT_FALSE(list.measured);
  CRect row;
  list.GetItemRect(0, &row, LVIR_BOUNDS);
  EXPECT_EQ(row.Height(), 22);
  // Earlier painting may already have recorded rows, so the record starts afresh for this one
  // grab.
  list.drawn.clear();
  list.Invalidate();
  vqui::GrabClientPixels(&list);
  EXPECT_EQ(list.drawn, (std::vector<int>{0, 1}));
  list.DeleteAllItems();
  list.drawn.clear();
  list.Invalidate();
  vqui::GrabClientPixels(&list);
  EXPECT_EQ(list.drawn, std::vector<int>{-1}) << "an empty list draws item -1";
  rows.DestroyWindow();
}

// ---- the attach hook -------------------------------------------------------------------------

constexpr UINT kAttachId = 5100;
// The combo box has the id 300 that AttachDlg exchanges. The template below gives the number of
// entries as 2, which has to be kept in step with this array.
const VQDialogItem kAttachItems[] = {
    {"COMBOBOX", "", 300, WS_VISIBLE | CBS_DROPDOWNLIST | WS_TABSTOP, 7, 7, 80, 60},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 30, 50, 14},
};
const VQDialogTemplate kAttach = {WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 50, "Attach", nullptr, 0,
                                  kAttachItems,          2};

class FillingCombo : public CComboBox {
 public:
  int attached = 0;
  // Runs when the object is tied to a window, with the handle already valid, so entries can be
  // added here. A second attachment would add the text again and raise the count to 2.
  void PreSubclassWindow() override {
    ++attached;
    AddString("filled once");
    CComboBox::PreSubclassWindow();
  }
};

class AttachDlg : public CDialog {
 public:
  AttachDlg() : CDialog(kAttachId) {}
  FillingCombo combo;
  // Runs at each exchange, in either direction. DDX_Control attaches only while the member has no
  // window, so later calls leave it alone.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 300, combo); }
};

TEST_F(ControlsTest, DataExchangeAttachesTheControlOnceAndItsMessagesReachTheObject) {
  vqtest::Watchdog dog(30, "attach");
  // Must outlive DoModal, which looks up the template by its id through this object.
  vqtest::Templates templates{{kAttachId, &kAttach}};
  AttachDlg dlg;
  vqtest::ScriptedModals modals;
  CWnd* inDialog = nullptr;
  modals.Run(vqui::ModalKind::Dialog, [&](vqui::ModalRun& run) {
    // By the time the dialog is visible its first exchange has been made, so the combo box is
    // already attached.
    run.When([&] { return dlg.IsWindowVisible() != 0; },
             [&] {
               dlg.UpdateData(FALSE);  // a second exchange attaches nothing again
               // Kept for the check after the loop: once the dialog has closed there is no window
               // left to ask for the item.
               inDialog = dlg.GetDlgItem(300);
               run.End(IDOK);
             });
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.combo.attached, 1);
  EXPECT_EQ(inDialog, &dlg.combo) << "the window's object is the member now";
  EXPECT_EQ(dlg.combo.m_hWnd, nullptr) << "gone with the dialog";
}

}  // namespace
