// The registry, read from a REGEDIT4 text file: $VQ_REGISTRY when set, else
// $XDG_CONFIG_HOME/VantriqPC/registry.reg, else ~/.config/VantriqPC/registry.reg.
// The file is read at every RegOpenKeyEx (an open key keeps the values it saw). A key
// exists when the file names it or a key below it; a missing file is a missing key.
// Access rights are not checked. Values: "text" (REG_SZ), dword:XXXXXXXX (REG_DWORD),
// hex:.. (REG_BINARY) and hex(N):.. (type N). The file may be Windows-1252 or UTF-8.
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Brisvane\Vantriq PC\Logging]
//   "LogPath"="/var/log/vantriq"
//   "Options"=dword:40000000
#pragma once

#include <string>

#include "platform/win/win32.h"

using REGSAM = DWORD;
using LSTATUS = LONG;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr LONG ERROR_BAD_PATHNAME = 161;
constexpr LONG ERROR_INVALID_DATA = 13;

// Opens a key below an open or predefined key; ERROR_FILE_NOT_FOUND when it is missing.
LONG RegOpenKeyEx(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, HKEY* result);
// Reads a value (null or "" name: the key's default value). With data null only *size is
// set; a value larger than *size answers ERROR_MORE_DATA and sets *size to what it needs.
// Strings count their NUL.
LONG RegQueryValueEx(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegCloseKey(HKEY key);

namespace vqwin {
// The registry file now in use.
std::string RegistryFilePath();
}  // namespace vqwin
