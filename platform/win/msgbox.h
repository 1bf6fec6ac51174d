// The message-box entry point. The window stand-in installs a handler that shows a real
// box (on the GUI thread, from any thread); tests install scripted handlers. Without a
// handler the text goes to standard error and the box's default button is the answer.
#pragma once

#include <functional>
#include <string>

#include "platform/win/win32.h"

namespace vqwin {

using MessageBoxHandler =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;

// Installs a handler (null restores the default) and answers the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The answer of a box of this type when nobody presses a button: its default button
// (MB_DEFBUTTON1..3 over the buttons of the MB_ type).
int DefaultMessageBoxAnswer(UINT type);

}  // namespace vqwin

// Shows a box; texts are Windows-1252. Answers IDOK, IDCANCEL, IDYES, IDNO, IDRETRY, ...
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
