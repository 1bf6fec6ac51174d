// What the controls' sources share: their registration, the framework objects of their
// windows, and the drawing of frames, arrows and scroll bars. Framework sources only.
#pragma once

#include <functional>
#include <string>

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
