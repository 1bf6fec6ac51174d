// What the controls' sources share: their registration, the framework objects of their
// windows, and the drawing of frames, arrows and scroll bars. Framework sources only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/commonctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/wndclass.h"

class QWidget;

namespace vqui {

void RegisterStaticClass();
void RegisterButtonClass();
void RegisterEditClass();
void RegisterComboBoxClass();
void RegisterListBoxClass();
void RegisterListViewClasses();
void RegisterUpDownClass();

CWnd* MakePlaceholderStatic();
CWnd* MakePlaceholderButton();
CWnd* MakePlaceholderEdit();
CWnd* MakePlaceholderComboBox();
CWnd* MakePlaceholderListBox();
CWnd* MakePlaceholderListCtrl();
CWnd* MakePlaceholderHeaderCtrl();
CWnd* MakePlaceholderSpin();

// The up-down control whose buddy is the window, with UDS_ARROWKEYS, takes the arrow keys
// pressed in it: answers whether it took this one.
bool UpDownArrowKey(HWND buddy, UINT vk);

// The opened list of a combo box (null while it is closed) and an entry's rectangle in it,
// for the dialog driver.
QWidget* ComboPopupWidget(HWND combo);
RECT ComboPopupItemRect(HWND combo, int index);

// The entries of a combo box's or a list box's list and the selected one.
struct ListItems {
  struct Item {
    std::string text;
    DWORD_PTR data = 0;
    int height = 0;  // rows of a variable owner-drawn list
  };
  std::vector<Item> items;
  int cur = -1;

  int Count() const { return static_cast<int>(items.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  // Without regard to case, from the entry after startAfter (-1: from the first), wrapping.
  int Find(int startAfter, const std::string& s, bool exact) const;
};

// The messages of the two kinds of lists that mean the same.
struct ListMessages {
  UINT addString, insertString, deleteString, resetContent, getCount, getCurSel, getText, getTextLen,
      findString, findStringExact, selectString, getItemData, setItemData;
  LRESULT error;
};
extern const ListMessages kComboMessages;
extern const ListMessages kListBoxMessages;

// Answers those messages for the list: hasStrings (else an entry is its data), sortStyle
// (CBS_SORT / LBS_SORT for adding). added(index) runs after an entry came in, changed()
// after any change of the entries or the selection. False for other messages.
bool HandleListMessage(ListItems& list, const ListMessages& m, bool hasStrings, bool sortStyle, UINT message,
                       WPARAM wParam, LPARAM lParam, LRESULT* result, const std::function<void(int)>& added,
                       const std::function<void()>& changed);

// The text of an entry of a list control, through its length and text messages.
std::string ListEntryText(const CWnd* list, UINT lengthMessage, UINT textMessage, int index);

namespace ctl {

// The font the control draws with: its WM_SETFONT font, else the default GUI font.
CFont* ControlFont(CWnd* w);
// Height of a line of text in the font (the cell height).
int LineHeight(CFont* font);
// Width of the text in the font.
int TextWidth(CFont* font, const std::string& text);

// A two-pixel frame: sunken (an edit, a list) or raised (a button).
void DrawSunkenEdge(CDC& dc, CRect r);
void DrawRaisedEdge(CDC& dc, CRect r, bool pressed = false);
// One-pixel dotted rectangle just inside r.
void DrawFocusRect(CDC& dc, const CRect& r);
// A filled triangle centred in r pointing up (0), down (1), left (2) or right (3).
void DrawArrow(CDC& dc, const CRect& r, int direction, COLORREF color);

// A vertical scroll bar at the right edge of a control: positions are in units the
// control chooses (lines, rows, pixels).
struct VScroll {
  CRect bar;      // empty when no bar is shown
  int range = 0;  // number of units
  int page = 1;   // units visible at once
  int pos = 0;    // first visible unit
  int MaxPos() const { return range > page ? range - page : 0; }
  void Clamp();
  CRect UpArrow() const;
  CRect DownArrow() const;
  CRect Thumb() const;
  void Draw(CDC& dc) const;
  // What a press at p asks: -1 a unit up, +1 a unit down, -2 / +2 a page, 3 the thumb, 0 not on the bar.
  int HitTest(POINT p) const;
  // A press at p: on the thumb it starts the drag (its grab offset, the mouse captured);
  // elsewhere on the bar it answers the position it asks for (a unit or a page away).
  // False when p is not on the bar.
  bool Press(CWnd* w, POINT p, int* grab, int* next) const;
  // The position for the thumb dragged to y when the drag began at thumb offset grabY.
  int PosForThumb(int y, int grabY) const;
};
constexpr int kScrollBarWidth = 16;

// Mouse wheel steps of a WM_MOUSEWHEEL wParam (positive: away from the user).
int WheelSteps(WPARAM wParam);

// Text of a control's strings compared as the lists do: without regard to case.
int CompareNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

// Writes at most maxCount - 1 bytes and a NUL; answers the count copied.
int CopyText(const std::string& text, char* buffer, int maxCount);

}  // namespace ctl
}  // namespace vqui
