// The HTML Help loader: finds the HTML Help control's entry point when help is first asked
// for and calls it. The control's file is the one the registry names for its class id
// (HKEY_CLASSES_ROOT), else "hhctrl.ocx" by name; the entry point is its export by ordinal
// 14. A failed load or look-up lasts for the program's lifetime: help then does nothing,
// with no message.
#pragma once

#include "platform/ui/htmlhelp.h"

// The entry point's answer, or null when it is not available.
HWND InvokeHtmlHelp(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData);

// Forgets the module, the entry point and a failure (tests only; the module stays loaded).
void ResetHtmlHelpLoaderForTesting();
