// Resources of loaded modules. A resource module (the resource library) exports one C
// function, VQResFind, that answers a resource by type and id; the framework-style lookup
// with a null module searches every module loaded through LoadLibrary, in load order.
// Strings are NUL-terminated Windows-1252 texts; a missing string reads as empty.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/win32.h"

constexpr UINT RT_CURSOR = 1;
constexpr UINT RT_BITMAP = 2;
constexpr UINT RT_ICON = 3;
constexpr UINT RT_MENU = 4;
constexpr UINT RT_DIALOG = 5;
constexpr UINT RT_STRING = 6;
constexpr UINT RT_ACCELERATOR = 9;
constexpr UINT RT_RCDATA = 10;
constexpr UINT RT_GROUP_ICON = 14;
constexpr UINT RT_TOOLBAR = 241;

// A resource named by number.
inline LPCSTR MAKEINTRESOURCE(UINT id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// The entry point of a resource module: the resource's bytes (null when it has none) and,
// through size, their count (for strings the length without the NUL).
extern "C" {
typedef const void* (*VQResFindProc)(unsigned type, unsigned id, unsigned* size);
}
inline constexpr const char kResourceFinderName[] = "VQResFind";

// Copies the string into buffer (at most maxChars - 1 characters and a NUL); answers
// the number copied, 0 when the string is missing.
int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int maxChars);

namespace vqwin {

// A resource of the module (null: of every loaded module); null when none has it.
const void* FindResourceData(HMODULE module, UINT type, UINT id, size_t* size);
// A string of the loaded resource modules, "" when none has it.
std::string LoadResourceString(UINT id);
// The application's title: string 57344 (AFX_IDS_APP_TITLE) when a module has it, else
// the executable's file name.
std::string AppTitle();

}  // namespace vqwin
