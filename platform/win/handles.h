// Kernel handles: one process-wide table of objects reached through HANDLE values.
// CreateFile opens a device by name through the namespaces that the device stand-ins
// register (the USB driver registers "\\.\Ezusb-"); CloseHandle, DeviceIoControl,
// ReadFile and WriteFile act on whatever object the handle names. A stale or invalid
// handle fails with ERROR_INVALID_HANDLE instead of touching freed memory.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/win/win32.h"

namespace vqwin {

class KernelObject {
 public:
  virtual ~KernelObject();
  // Called by CloseHandle before the table drops its reference.
  virtual void OnClose() {}
  virtual BOOL DeviceIoControl(DWORD code, void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned);
  virtual BOOL ReadFile(void* buffer, DWORD toRead, DWORD* read);
  virtual BOOL WriteFile(const void* buffer, DWORD toWrite, DWORD* written);
  // Waitable objects (events, threads) override this; the default answers WAIT_FAILED.
  virtual DWORD Wait(DWORD timeoutMs);
};

// Puts an object into the handle table and answers its handle (never null or INVALID_HANDLE_VALUE).
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null for a closed or unknown handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
// Number of handles open now (leak checks in tests).
size_t OpenHandleCount();

// Opens a device of a registered namespace. On failure answer null and set *error.
using DeviceOpener = std::function<std::shared_ptr<KernelObject>(
    const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD* error)>;
// Registers (or replaces) the opener for device names starting with prefix; the
// comparison ignores case, as Windows device names do.
void RegisterDeviceNamespace(const std::string& prefix, DeviceOpener opener);
void UnregisterDeviceNamespace(const std::string& prefix);

}  // namespace vqwin

// Opens a device by name; answers INVALID_HANDLE_VALUE (and sets the last error) on failure.
HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                  HANDLE templateFile);
BOOL CloseHandle(HANDLE handle);
BOOL DeviceIoControl(HANDLE handle, DWORD code, void* in, DWORD inLen, void* out, DWORD outLen,
                     DWORD* returned, void* overlapped);
BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);

// Per-thread last error, as in Win32.
DWORD GetLastError();
void SetLastError(DWORD error);
