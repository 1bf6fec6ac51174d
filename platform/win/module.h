// Loadable modules over dlopen and the program folder. A module named "X.dll" (no folder)
// is the file "libX.so" in the program folder; any other name is used as a path.
// The program folder is the folder of the executable (/proc/self/exe); tests can move the
// program folder (settings file, log) and the library folder apart from it.
#pragma once

#include <string>
#include <vector>

#include "platform/win/handles.h"  // GetLastError
#include "platform/win/win32.h"

HMODULE LoadLibrary(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// A module this process loaded by that name (without regard to case), or the program itself
// for a null name. Does not load anything.
HMODULE GetModuleHandle(LPCSTR name);
// An export by name, or by ordinal n (a name below 0x10000, MAKEINTRESOURCE(n)): the
// module exports ordinal n under the C name vqOrdinal<n>.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// The executable's full path for a null module, else the module's file. Copies at most
// size - 1 characters and a NUL; answers the length, or size with
// ERROR_INSUFFICIENT_BUFFER when cut short, or 0 on failure.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);

namespace vqwin {

// The program folder, ending with "/".
std::string ProgramFolder();
// The folder in which LoadLibrary looks for "X.dll", ending with "/".
std::string LibraryFolder();
// The file that LoadLibrary opens for a module name.
std::string LibraryPath(const std::string& name);

// The modules loaded through LoadLibrary, in load order.
std::vector<HMODULE> LoadedModules();

// Test seams: the program folder that GetModuleFileName(NULL) and ProgramFolder answer,
// and the folder where LoadLibrary looks. An empty text restores the real folder.
void SetProgramDirectoryForTesting(const std::string& folder);
void SetLibraryDirectoryForTesting(const std::string& folder);

}  // namespace vqwin
