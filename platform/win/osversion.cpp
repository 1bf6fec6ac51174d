/*
 * Fills the caller's version record with fixed NT 5.1 numbers and the running kernel's name and
 * release; when uname() fails the service-pack text stays empty and the answer is still TRUE.
 */
#include "platform/win/osversion.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

BOOL GetVersionEx(OSVERSIONINFO* info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) return FALSE;
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 0;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  struct utsname name {};
  if (::uname(&name) == 0)
    std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%s %s", name.sysname, name.release);
  return TRUE;
}
