// The single-instance stand-ins. On Windows a second start finds the first through a named
// event and reaches its windows with a broadcast; here the event is a lock file in the
// user's runtime folder, held by the process that made it (the lock ends with the
// process, so an instance that was killed blocks nobody), and its holder listens on a
// local socket beside it for the broadcasts of registered messages.
#pragma once

#include <string>

#include "platform/ui/winmsg.h"

inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF));
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// A named event that every process of the user sees. The first process to make it holds
// it until CloseHandle; a later one gets a handle that holds nothing, with the last error
// ERROR_ALREADY_EXISTS. Null (with the last error set) when the runtime folder is not
// usable.
HANDLE CreateSessionEvent(LPCSTR name);

// HWND_BROADCAST with a registered message reaches the main window of every process that
// holds a session event: each answers within the time-out (ms) or is left to handle the
// message later. Other windows and messages are sent here directly. *pResult is the last
// answer; answers non-zero when some process answered.
LRESULT SendMessageTimeout(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           DWORD_PTR* pResult);

namespace vqui {
// The user's runtime folder of the program, ending with "/": $XDG_RUNTIME_DIR/VantriqPC/,
// else /tmp/VantriqPC-<uid>/ (made private to the user).
std::string SessionFolder();
}  // namespace vqui
