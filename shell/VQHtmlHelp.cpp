/*
 * Loads the HTML Help control on first use and passes each call to its entry point. Module, entry
 * point and failure flag are globals, so later calls skip the loading, and after one failure they
 * return null without another try.
 */
#include "shell/VQHtmlHelp.h"

#include <cstring>

#include "platform/win/module.h"
#include "platform/win/registry.h"
#include "platform/win/resource.h"

namespace {

constexpr char kControlKey[] = "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
constexpr char kControlFile[] = "hhctrl.ocx";
constexpr DWORD kPathBytes = 260;

// Kept for the program's lifetime (the module is never freed).
HMODULE g_module = nullptr;
HTMLHELPPROC g_entry = nullptr;
bool g_failed = false;

HMODULE LoadFromRegistry() {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, kControlKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return nullptr;
  char path[kPathBytes] = {};
  DWORD size = sizeof path;
  DWORD type = 0;
  // A value longer than the buffer makes the query fail, and the caller falls back to the plain
  // file name.
  const LONG result = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) return nullptr;
  // Registry strings may lack their terminator.
  path[kPathBytes - 1] = '\0';
  return path[0] ? LoadLibrary(path) : nullptr;
}

}  // namespace

HWND InvokeHtmlHelp(HWND hwndCaller, LPCSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  if (g_failed) return nullptr;
  if (!g_module) {
    g_module = LoadFromRegistry();
    if (!g_module) g_module = LoadLibrary(kControlFile);
    if (!g_module) {
      g_failed = true;
      return nullptr;
    }
  }
  if (!g_entry) {
    // The function is looked up by ordinal, passed in place of a name.
    const FARPROC proc = GetProcAddress(g_module, MAKEINTRESOURCE(kHtmlHelpOrdinal));
    if (!proc) {
      g_failed = true;
      return nullptr;
    }
    std::memcpy(&g_entry, &proc, sizeof g_entry);
  }
  return g_entry(hwndCaller, pszFile, uCommand, dwData);
}

void ResetHtmlHelpLoaderForTesting() {
  // The module is forgotten, not freed; the next call loads it again.
  g_module = nullptr;
  g_entry = nullptr;
  g_failed = false;
}
