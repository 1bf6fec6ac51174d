/*
 * Maps the Win32 module calls to dlopen, dlsym and dlclose, and works out the folders of the
 * program and its libraries. LoadLibrary turns a name into a path, opens it and records the
 * handle; FreeLibrary undoes one load, and lookups by name or handle read the same list. A single
 * non-recursive mutex guards the list and the two folder overrides, so code holding it must not
 * call Executable or LibraryFolder, which lock it themselves.
 */
#include "platform/win/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace vqwin {
namespace {

struct Loaded {
  void* handle;
  std::string name;  // as asked for, lower case
  std::string path;
  int count;
};

struct State {
  std::mutex mutex;
  std::vector<Loaded> modules;
  std::string programOverride;
  std::string libraryOverride;
};

State& St() {
  static State* s = new State;  // outlives static destruction
  return *s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string RealExecutable() {
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  // readlink adds no NUL, so the length comes from n. A failure gives an empty path.
  return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string Executable() {
  const std::string real = RealExecutable();
  std::lock_guard<std::mutex> lock(St().mutex);
  if (St().programOverride.empty()) return real;
  const size_t slash = real.rfind('/');
  // Just the folder is replaced: with the override "/tmp/t/" and the real path "/opt/app/prog" the
  // answer is "/tmp/t/prog".
  return St().programOverride + (slash == std::string::npos ? real : real.substr(slash + 1));
}

}  // namespace

std::string ProgramFolder() { return FolderOf(Executable()); }

std::string LibraryFolder() {
  {
    std::lock_guard<std::mutex> lock(St().mutex);
    if (!St().libraryOverride.empty()) return St().libraryOverride;
  }
  // Uses the real path, so moving the program folder leaves the library folder alone.
  return FolderOf(RealExecutable());
}

std::string LibraryPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const std::string lower = Lower(name);
  // The suffix matches in any case but the stem keeps its own: "Foo.DLL" becomes "libFoo.so". A
  // bare ".dll" has no stem and is not renamed.
  if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".dll") == 0)
    return LibraryFolder() + "lib" + name.substr(0, name.size() - 4) + ".so";
  return LibraryFolder() + name;
}

std::vector<HMODULE> LoadedModules() {
  std::lock_guard<std::mutex> lock(St().mutex);
  std::vector<HMODULE> out;
  for (const auto& m : St().modules) out.push_back(m.handle);
  return out;
}

void SetProgramDirectoryForTesting(const std::string& folder) {
  std::lock_guard<std::mutex> lock(St().mutex);
  St().programOverride = WithSlash(folder);
}

void SetLibraryDirectoryForTesting(const std::string& folder) {
  std::lock_guard<std::mutex> lock(St().mutex);
  St().libraryOverride = WithSlash(folder);
}

}  // namespace vqwin

using vqwin::St;

HMODULE LoadLibrary(LPCSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string path = vqwin::LibraryPath(name);
  // Opened without the lock, since a library's initialisers run inside dlopen and may call these
  // functions.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(St().mutex);
  for (auto& m : St().modules) {
    // dlopen answers the same handle for a library that is already open, so a repeated load raises
    // the count.
    if (m.handle == handle) {
      ++m.count;
      return handle;
    }
  }
  St().modules.push_back({handle, vqwin::Lower(name), path, 1});
  return handle;
}

BOOL FreeLibrary(HMODULE module) {
  std::unique_lock<std::mutex> lock(St().mutex);
  auto& mods = St().modules;
  for (size_t i = 0; i < mods.size(); ++i) {
    if (mods[i].handle != module) continue;
    if (--mods[i].count == 0) mods.erase(mods.begin() + static_cast<long>(i));
    // Unlocked first because dlclose may run the library's finalisers, which may call back here.
    // Each successful call closes once, matching one dlopen, even while the count stays above 0.
    lock.unlock();
    ::dlclose(module);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

HMODULE GetModuleHandle(LPCSTR name) {
  if (!name) {
    static void* self = ::dlopen(nullptr, RTLD_NOW);
    return self;
  }
  const std::string lower = vqwin::Lower(name);
  std::lock_guard<std::mutex> lock(St().mutex);
  for (const auto& m : St().modules) {
    if (m.name == lower) return m.handle;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A name below 0x10000 is an ordinal (MAKEINTRESOURCE): the module exports it as
  // vqOrdinal<n>.
  const uintptr_t ordinal = reinterpret_cast<uintptr_t>(name);
  // The value is tested before it is read as text, because an ordinal is no valid address. Ordinal
  // 7 becomes "vqOrdinal7".
  const std::string symbol = ordinal <= 0xFFFF ? "vqOrdinal" + std::to_string(ordinal) : std::string(name);
  void* sym = ::dlsym(module, symbol.c_str());
  if (!sym) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  FARPROC f;
  static_assert(sizeof f == sizeof sym, "function and data pointers differ in size");
  // Copied bytewise because standard C++ does not guarantee a cast from a data pointer to a
  // function pointer.
  std::memcpy(&f, &sym, sizeof f);
  return f;
}

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path;
  if (!module || module == GetModuleHandle(nullptr)) {
    path = vqwin::Executable();
  } else {
    std::lock_guard<std::mutex> lock(St().mutex);
    for (const auto& m : St().modules)
      if (m.handle == module) path = m.path;
  }
  if (path.empty() || !buffer || size == 0) {
    SetLastError(path.empty() ? ERROR_INVALID_HANDLE : ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The NUL needs a byte too: a 10-character path with size 10 is cut to 9 characters and answers
  // 10, while size 11 takes it whole.
  if (path.size() >= size) {
    std::memcpy(buffer, path.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}
