// The operating system's version as the Windows version record gives it. Linux reaches
// USB devices as the NT family does from version 5 on, so it answers that family and
// version; the kernel's release stands in the service-pack text.
#pragma once

#include "platform/win/win32.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;  // 148: set by the caller
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFO) == 148, "version record");

// FALSE when the record's size field is not 148.
BOOL GetVersionEx(OSVERSIONINFO* info);
