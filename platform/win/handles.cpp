/*
 * Keeps a process-wide table from integer handle values to shared objects, and a list of name
 * prefixes with the functions that open devices. CreateFile picks an opener by prefix, calls it
 * and registers the object it returns; the other calls look the handle up and forward to the
 * object's virtual methods. One mutex guards both table and list, and it is released before an
 * opener or object method runs, so these may call back in here.
 */
#include "platform/win/handles.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/win/serial.h"

namespace vqwin {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> handles;
  // Ids go 0x100, 0x104, 0x108 and are not handed out again after a close, so a stale handle finds
  // no entry.
  uintptr_t next = 0x100;
  // No two prefixes are equal when case is ignored; RegisterDeviceNamespace keeps it so.
  std::vector<std::pair<std::string, DeviceOpener>> namespaces;
};

// Leaked on purpose: handles may be closed from static destructors of other objects.
// Serial ports are built in: "COMn" and "\\.\COMn" (serial.h).
Registry& Reg() {
  // Initialised once even with competing threads, so the serial openers are in place before the
  // first lookup.
  static Registry* r = [] {
    auto* reg = new Registry;
    reg->namespaces.emplace_back("COM", &OpenSerialPort);
    reg->namespaces.emplace_back("\\\\.\\COM", &OpenSerialPort);
    return reg;
  }();
  return *r;
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // tolower is undefined for negative char values, hence the casts.
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

thread_local DWORD t_lastError = ERROR_SUCCESS;

}  // namespace

KernelObject::~KernelObject() = default;

// The defaults refuse the operation, so a device overrides just what it supports.
BOOL KernelObject::DeviceIoControl(DWORD, void*, DWORD, void*, DWORD, DWORD*) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}
BOOL KernelObject::ReadFile(void*, DWORD, DWORD*) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}
BOOL KernelObject::WriteFile(const void*, DWORD, DWORD*) {
  SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}
DWORD KernelObject::Wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  uintptr_t id = r.next;
  r.next += 4;
  r.handles.emplace(id, std::move(object));
  return reinterpret_cast<HANDLE>(id);
}

// The returned reference keeps the object alive during a call even if another thread closes the
// handle meanwhile.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.handles.find(reinterpret_cast<uintptr_t>(handle));
  return it == r.handles.end() ? nullptr : it->second;
}

size_t OpenHandleCount() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.handles.size();
}

void RegisterDeviceNamespace(const std::string& prefix, DeviceOpener opener) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto& ns : r.namespaces) {
    // A prefix match plus equal length means equal ignoring case; the entry is then replaced in
    // place.
    if (StartsWithNoCase(ns.first, prefix) && ns.first.size() == prefix.size()) {
      ns.second = std::move(opener);
      return;
    }
  }
  r.namespaces.emplace_back(prefix, std::move(opener));
}

void UnregisterDeviceNamespace(const std::string& prefix) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.namespaces.erase(std::remove_if(r.namespaces.begin(), r.namespaces.end(),
                                    [&](const auto& ns) {
                                      return ns.first.size() == prefix.size() &&
                                             StartsWithNoCase(ns.first, prefix);
                                    }),
                     r.namespaces.end());
}

}  // namespace vqwin

using vqwin::LookupHandle;

HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, void*, DWORD disposition, DWORD, HANDLE) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string n(name);
  vqwin::DeviceOpener opener;
  {
    auto& r = vqwin::Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    size_t best = 0;
    for (const auto& ns : r.namespaces) {
      // The longest matching prefix wins, whatever the registration order: with "COM" and "COM3"
      // registered, "COM3" goes to the second and "COM4" to the first. As best starts at 0, an
      // empty prefix is never chosen.
      if (ns.first.size() > best && vqwin::StartsWithNoCase(n, ns.first)) {
        best = ns.first.size();
        opener = ns.second;
      }
    }
  }
  if (!opener) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Reported if the opener fails without setting an error of its own.
  DWORD error = ERROR_FILE_NOT_FOUND;
  std::shared_ptr<vqwin::KernelObject> object = opener(n, access, share, disposition, &error);
  if (!object) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return vqwin::RegisterHandle(std::move(object));
}

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<vqwin::KernelObject> object;
  {
    auto& r = vqwin::Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.handles.find(reinterpret_cast<uintptr_t>(handle));
    if (it == r.handles.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Taken out of the table under the lock, so of two competing closes just one succeeds and
    // reaches OnClose. The object is destroyed on return unless a reference from LookupHandle or
    // elsewhere is still held.
    object = std::move(it->second);
    r.handles.erase(it);
  }
  object->OnClose();
  return TRUE;
}

BOOL DeviceIoControl(HANDLE handle, DWORD code, void* in, DWORD inLen, void* out, DWORD outLen,
                     DWORD* returned, void*) {
  auto object = LookupHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Lets the object store a count even when the caller passed no pointer for it.
  DWORD dummy = 0;
  return object->DeviceIoControl(code, in, inLen, out, outLen, returned ? returned : &dummy);
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void*) {
  auto object = LookupHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD dummy = 0;
  return object->ReadFile(buffer, toRead, read ? read : &dummy);
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written, void*) {
  auto object = LookupHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD dummy = 0;
  return object->WriteFile(buffer, toWrite, written ? written : &dummy);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
  auto object = LookupHandle(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  // The wait runs without the registry lock, so other threads can still use or close handles.
  return object->Wait(timeoutMs);
}

DWORD GetLastError() { return vqwin::t_lastError; }
void SetLastError(DWORD error) { vqwin::t_lastError = error; }
