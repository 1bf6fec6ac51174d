// The HTML Help entry point as the program calls it: a module loaded at run time exports it
// by ordinal 14. Our stand-in module (hhctrl.ocx in the program folder) shows the help file
// when it finds it and does nothing without it.
#pragma once

#include "platform/ui/winmsg.h"

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
constexpr UINT HH_HELP_CONTEXT = 0x000F;
constexpr UINT kHtmlHelpOrdinal = 14;

// (owner window, help file, command, data): the help window, or null when none was shown.
using HTMLHELPPROC = HWND (*)(HWND, LPCSTR, UINT, DWORD_PTR);
