// Input as a user gives it, for tests and for scripts of modal loops (modal.h): the calls
// make the window system's key and mouse events, so the input goes the whole way through
// the application's and the windows' pre-translation, the dialog manager and the controls.
// GUI thread only. No Qt here.
#pragma once

#include <string>

#include "platform/ui/wnd.h"

namespace vqui {

// A key press and release on the window with the keyboard focus (the active window when
// no window has it). vk is a virtual key ('A'..'Z', '0'..'9', VK_...).
void PressKey(UINT vk, bool shift = false, bool ctrl = false, bool alt = false);
// Types the text (Windows-1252) key by key into the window with the focus.
void TypeText(const std::string& text);
// A click of the left button (or the right one) at the client point of the window.
void ClickAt(CWnd* w, POINT point, bool right = false);
void DoubleClickAt(CWnd* w, POINT point);
// A click in the middle of the window.
void Click(CWnd* w);

// The control with the id in the dialog, its pages included; null when there is none.
CWnd* DialogItem(CWnd* dialog, int id);
// Clicks into the edit, selects its text and types the new one over it. Answers false when
// the dialog has no such control.
bool SetItemText(CWnd* dialog, int id, const std::string& text);
// Clicks the button (push, check or radio).
bool ClickItem(CWnd* dialog, int id);
// Opens the combo box's list with a click and clicks the entry.
bool ChooseItemEntry(CWnd* dialog, int id, int index);
// Clicks the entry of a list box or the row of a list view.
bool ClickListEntry(CWnd* list, int index);

}  // namespace vqui
