// The numeric edit's keystroke rules, key by key as a user types them, with the value it
// reports after every change; and the whole-text check of a paste.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <string>
#include <vector>

#include "platform/ui/dlgdriver.h"
#include "platform/ui/ui.h"
#include "shell/VQMessages.h"
#include "shell/VQNumericEdit.h"
#include "tests/platform_ui/support_ui.h"

namespace {

// Parent of the edits under test. It records both ways in which an edit tells of a change: the
// value sent with VQM_ITEMCHANGED and the plain EN_CHANGE notification.
class Owner : public CWnd {
 public:
  std::vector<float> reports;
  int changes = 0;
  LRESULT OnItemChanged(WPARAM, LPARAM lParam) {
    // The message carries a pointer to the float, so the value is copied while the message is
    // being handled.
    reports.push_back(*reinterpret_cast<const float*>(lParam));
    return 0;
  }
  void OnChange() { ++changes; }
  DECLARE_MESSAGE_MAP()
};
// 77 is the control id that every edit in these tests is created with; EN_CHANGE from another id
// would not be counted.
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_MESSAGE(VQM_ITEMCHANGED, OnItemChanged)
ON_EN_CHANGE(77, OnChange)
END_MESSAGE_MAP()

constexpr UINT kDel = 0x100;  // in a key list: the Delete key

// One row of the table: the limits of the edit, its text and selection at the start, the keys, and
// the state expected after the last key.
struct KeyCase {
  const char* what;
  int integers, decimals;
  bool minus;
  const char* start;
  int selStart, selEnd;
  std::vector<UINT> keys;  // characters, VK_BACK, kDel
  const char* text;        // afterwards
  int caret;               // afterwards
  size_t reports;          // VQM_ITEMCHANGED sent
};

class NumericEditTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr));
    owner.ShowWindow(SW_SHOW);
  }
  // The owner window goes before the base class takes down the user interface it lives in.
  void TearDown() override {
    owner.DestroyWindow();
    UiTest::TearDown();
  }
  Owner owner;
};

// Delete has a code of its own above the character range, because VK_DELETE has the same value as
// the character '.', which the table also types.
void Press(UINT key) {
  if (key == kDel) vqui::PressKey(VK_DELETE);
  else if (key == VK_BACK) vqui::PressKey(VK_BACK);
  else vqui::TypeText(std::string(1, static_cast<char>(key)));
}

// The report count tells the two kinds of refusal apart. A third decimal enters the text and is
// taken out again, 12.345 and then 12.34, which gives 2 reports; a letter never enters it and
// gives 0.
TEST_F(NumericEditTest, TheKeystrokeTable) {
  const KeyCase cases[] = {
      {"a signed number can be typed", 2, 2, true, "", 0, 0, {'-', '1', '2', '.', '3', '4'}, "-12.34", 6, 6},
      {"a third integer digit is refused", 2, 2, true, "12", 2, 2, {'3'}, "12", 2, 2},
      {"a third decimal is refused, the caret back", 2, 2, true, "-12.34", 6, 6, {'5'}, "-12.34", 6, 2},
      {"a second minus is refused", 2, 2, true, "-12", 3, 3, {'-'}, "-12", 3, 2},
      {"a minus only at the front", 2, 2, true, "12", 1, 1, {'-'}, "12", 1, 2},
      {"a minus put in front", 2, 2, true, "12", 0, 0, {'-'}, "-12", 1, 1},
      {"a letter is dropped", 2, 2, true, "1", 1, 1, {'a'}, "1", 1, 0},
      {"a minus where none is allowed", 2, 2, false, "1", 0, 0, {'-'}, "1", 0, 0},
      {"Delete of the point counts the minus", 2, 2, true, "-1.5", 2, 2, {kDel}, "-1.5", 2, 2},
      {"typed, -15 fits", 2, 2, true, "", 0, 0, {'-', '1', '5'}, "-15", 3, 3},
      {"a second point passes", 2, 2, true, "1.", 2, 2, {'.'}, "1..", 3, 1},
      {"Backspace over the point is refused", 2, 2, true, "12.34", 3, 3, {VK_BACK}, "12.34", 3, 2},
      {"a selection typed over", 5, 2, false, "12345", 0, 5, {'9'}, "9", 1, 1},
      {"Delete within the limits", 5, 2, false, "12.5", 0, 1, {kDel}, "2.5", 0, 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    VQNumericEdit edit(c.integers, c.decimals, c.minus);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 32), &owner, 77));
    edit.SetWindowText(c.start);
    edit.SetFocus();
    edit.SetSel(c.selStart, c.selEnd);
    // SetWindowText above has already caused a report, so both records are cleared before the
    // first key.
    owner.reports.clear();
    owner.changes = 0;
    for (UINT k : c.keys) Press(k);
    EXPECT_EQ(edit.GetWindowText(), c.text);
    // Both ends are compared with the same caret position, which also proves that no selection is
    // left.
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, c.caret);
    EXPECT_EQ(end, c.caret);
    EXPECT_EQ(owner.reports.size(), c.reports) << "a refused key changes the text and restores it";
    EXPECT_EQ(owner.changes, static_cast<int>(c.reports)) << "the owner hears EN_CHANGE as well";
    edit.DestroyWindow();
  }
}

// Typing 9 after 1.25 first gives 1.259, which is reported, and the restored 1.25 is reported
// after it. An owner has to expect a value outside the limits for a moment.
TEST_F(NumericEditTest, EveryChangeReportsTheValueAndARefusedKeyReportsTwice) {
  VQNumericEdit edit(2, 2, TRUE);
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 32), &owner, 77));
  edit.SetWindowText("1.25");
  EXPECT_EQ(owner.reports, std::vector<float>{1.25f}) << "the program's text is reported too";
  owner.reports.clear();
  edit.SetFocus();
  edit.SetSel(4, 4);
  vqui::TypeText("9");
  EXPECT_EQ(owner.reports, (std::vector<float>{1.259f, 1.25f}));
}

// The pasted text is judged as a whole: 123 has three integer digits, 1.234 has three decimals,
// and abc and 1- are no numbers. In each of these cases the old text stays.
TEST_F(NumericEditTest, APasteMustLeaveANumberWithinTheLimits) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  ASSERT_NE(clipboard, nullptr);
  struct PasteCase {
    const char* start;
    const char* pasted;
    const char* text;
  } cases[] = {
      {"", "9.5", "9.5"}, {"1", "abc", "1"},   {"", "123", ""},
      {"", "-4", "-4"},   {"5", "1.234", "5"}, {"", "1-", ""},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(std::string("paste \"") + c.pasted + "\"");
    VQNumericEdit edit(2, 2, TRUE);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 32), &owner, 77));
    edit.SetWindowText(c.start);
    edit.SetFocus();
    // Selects the whole text, so an accepted paste replaces it instead of being added to it, and
    // the limits apply to the pasted text alone.
    edit.SetSel(0, -1);
    clipboard->setText(QString::fromLatin1(c.pasted));
    vqui::PressKey(VK_INSERT, true);  // Shift+Insert
    EXPECT_EQ(edit.GetWindowText(), c.text);
    edit.DestroyWindow();
  }
}

}  // namespace
