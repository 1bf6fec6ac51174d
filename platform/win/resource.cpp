/*
 * Finds resources by asking each module's exported finder function, and builds string loading and
 * the application title on that lookup. Data is returned as a pointer into what the module
 * answers, with its length beside it; the string functions copy it.
 */
#include "platform/win/resource.h"

#include <cstring>

#include "platform/win/module.h"

namespace vqwin {
namespace {

const void* FindIn(HMODULE module, UINT type, UINT id, size_t* size) {
  FARPROC f = GetProcAddress(module, kResourceFinderName);
  if (!f) return nullptr;
  VQResFindProc find;
  // Copies the pointer's bits instead of casting between unlike function types; both must have the
  // same size.
  std::memcpy(&find, &f, sizeof find);
  unsigned n = 0;
  const void* data = find(type, id, &n);
  if (data && size) *size = n;
  return data;
}

}  // namespace

const void* FindResourceData(HMODULE module, UINT type, UINT id, size_t* size) {
  if (size) *size = 0;
  if (module) return FindIn(module, type, id, size);
  for (HMODULE m : LoadedModules()) {
    if (const void* data = FindIn(m, type, id, size)) return data;
  }
  return nullptr;
}

std::string LoadResourceString(UINT id) {
  size_t n = 0;
  const void* data = FindResourceData(nullptr, RT_STRING, id, &n);
  return data ? std::string(static_cast<const char*>(data), n) : std::string();
}

std::string AppTitle() {
  std::string title = LoadResourceString(57344);
  if (!title.empty()) return title;
  char path[4096];
  const DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  // A length that fills the buffer counts as no path, so the title becomes empty.
  const std::string exe(path, n < sizeof path ? n : 0);
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? exe : exe.substr(slash + 1);
}

}  // namespace vqwin

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int maxChars) {
  if (!buffer || maxChars <= 0) return 0;
  size_t n = 0;
  const void* data = vqwin::FindResourceData(module, RT_STRING, id, &n);
  if (!data) {
    buffer[0] = '\0';
    return 0;
  }
  // With maxChars 4, "Hello" is cut to "Hel" and the answer is 3.
  if (n > static_cast<size_t>(maxChars - 1)) n = static_cast<size_t>(maxChars - 1);
  std::memcpy(buffer, data, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}
