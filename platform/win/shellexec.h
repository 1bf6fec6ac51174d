// The shell's "open" of a file or an address, without a command interpreter: an address
// with a scheme ("https:", "mailto:") goes to the desktop's address handler
// ($VQ_URL_HANDLER, else xdg-open) as one argument; an executable file is started
// directly, with the parameters as one argument. Anything else is not opened. The started
// program runs on by itself.
#pragma once

#include <string>

#include "platform/win/win32.h"

// Answers of ShellExecute at or below 32 are failures.
constexpr intptr_t SE_ERR_FNF = 2;
constexpr intptr_t SE_ERR_ACCESSDENIED = 5;
constexpr intptr_t SE_ERR_NOASSOC = 31;

// verb: "open" or null. Answers a value above 32 when the program was started.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                       int showCommand);

namespace vqwin {
// The scheme of an address ("https" of "https://..."), or "" when the text has none (a
// path, or a single letter before ':').
std::string AddressScheme(const char* text);
}  // namespace vqwin
