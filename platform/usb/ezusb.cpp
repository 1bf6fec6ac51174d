/*
 * Answers opens of the USB driver device by handing each one to a Driver backend. Install
 * registers the name prefix; an open then checks the name and disposition, takes CurrentDriver,
 * opens it and wraps it in a DeviceHandle, which forwards control codes until it closes. The
 * current driver is made at first use from VQ_USB through the table of named factories, and
 * SetDriver can replace it. The driver slot and the table each have their own lock, and the slot's
 * may be held while the table's is taken.
 */
#include "platform/usb/ezusb.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/usb/libusb_driver.h"
#include "platform/win/handles.h"

namespace vqusb {
namespace {

class NoneDriver : public Driver {
 public:
  bool Open() override {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  void Close() override {}
  bool Ioctl(DWORD, const void*, DWORD, void*, DWORD, DWORD* returned) override {
    if (returned) *returned = 0;
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return false;
  }
};

// One open handle of the driver device. It keeps the driver it was opened on, so that a
// driver replaced while a handle is open still sees its own close.
class DeviceHandle : public vqwin::KernelObject {
 public:
  // The driver's Open has already succeeded here, so open_ starts true and exactly one Close is
  // owed.
  explicit DeviceHandle(std::shared_ptr<Driver> driver) : driver_(std::move(driver)) {}
  ~DeviceHandle() override { CloseOnce(); }

  void OnClose() override { CloseOnce(); }

  BOOL DeviceIoControl(DWORD code, void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) override {
    *returned = 0;
    // Cleared first, so an error left by an earlier call cannot pass for this one's; a backend
    // that sets none yields ERROR_GEN_FAILURE.
    SetLastError(ERROR_SUCCESS);
    DWORD count = 0;
    if (driver_->Ioctl(code, in, inLen, out, outLen, &count)) {
      *returned = count;
      return TRUE;
    }
    if (GetLastError() == ERROR_SUCCESS) SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }

 private:
  // Reached from both OnClose and the destructor; the flag under the lock lets only the first call
  // through to the driver.
  void CloseOnce() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) {
      open_ = false;
      driver_->Close();
    }
  }

  std::shared_ptr<Driver> driver_;
  std::mutex mutex_;
  bool open_ = true;
};

struct DriverSlot {
  std::mutex mutex;
  std::shared_ptr<Driver> driver;
};

// Leaked on purpose: handles may be closed from static destructors.
DriverSlot& Slot() {
  static DriverSlot* slot = new DriverSlot;
  return *slot;
}

std::shared_ptr<Driver> MakeDefaultLibusbDriver() { return MakeLibusbDriver(); }

struct Backends {
  std::mutex mutex;
  std::map<std::string, DriverFactory> byName{{"libusb", &MakeDefaultLibusbDriver},
                                              {"none", &MakeNoneDriver}};
};

Backends& BackendTable() {
  static Backends* backends = new Backends;
  return *backends;
}

std::string BackendNames() {
  Backends& b = BackendTable();
  std::lock_guard<std::mutex> lock(b.mutex);
  std::string names;
  for (const auto& entry : b.byName) names += (names.empty() ? "" : ", ") + entry.first;
  return names;
}

std::shared_ptr<Driver> DriverFromEnvironment() {
  const char* env = std::getenv("VQ_USB");
  // Unset and empty both select libusb.
  std::string name = (env && *env) ? env : "libusb";
  std::shared_ptr<Driver> driver = MakeDriver(name);
  if (!driver) {
    std::fprintf(stderr, "VQ_USB=%s is not a USB backend (%s); no device is used\n", name.c_str(),
                 BackendNames().c_str());
    driver = MakeNoneDriver();
  }
  return driver;
}

// "\\.\Ezusb-0": only device 0 exists.
bool IsDeviceZero(const std::string& name) {
  // The prefix has 10 characters, so a match has 11 and ends in '0'; "\\.\Ezusb-1" and
  // "\\.\Ezusb-00" both fail.
  size_t prefix = std::strlen(kDeviceNamePrefix);
  return name.size() == prefix + 1 && name[prefix] == '0';
}

}  // namespace

std::shared_ptr<Driver> MakeNoneDriver() { return std::make_shared<NoneDriver>(); }

void RegisterBackend(const std::string& name, DriverFactory make) {
  Backends& b = BackendTable();
  std::lock_guard<std::mutex> lock(b.mutex);
  b.byName[name] = make;
}

std::shared_ptr<Driver> MakeDriver(const std::string& name) {
  DriverFactory make = nullptr;
  {
    Backends& b = BackendTable();
    std::lock_guard<std::mutex> lock(b.mutex);
    auto it = b.byName.find(name);
    if (it == b.byName.end()) return nullptr;
    make = it->second;
  }
  // The factory runs outside the table's lock, so it may itself call RegisterBackend or
  // MakeDriver. A null factory or result becomes a none driver; only an unknown name gives null.
  std::shared_ptr<Driver> driver = make ? make() : nullptr;
  return driver ? driver : MakeNoneDriver();
}

std::shared_ptr<Driver> CurrentDriver() {
  DriverSlot& slot = Slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  // Runs with the slot locked, so two first users share one driver; a backend factory must not
  // call CurrentDriver or SetDriver, which would lock the same mutex again.
  if (!slot.driver) slot.driver = DriverFromEnvironment();
  return slot.driver;
}

void SetDriver(std::shared_ptr<Driver> driver) {
  DriverSlot& slot = Slot();
  std::lock_guard<std::mutex> lock(slot.mutex);
  // With null, the next CurrentDriver reads VQ_USB again; open handles keep their old driver alive
  // through their own reference.
  slot.driver = std::move(driver);
}

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    vqwin::RegisterDeviceNamespace(kDeviceNamePrefix,
                                   [](const std::string& name, DWORD, DWORD, DWORD disposition,
                                      DWORD* error) -> std::shared_ptr<vqwin::KernelObject> {
                                     if (!IsDeviceZero(name)) {
                                       *error = ERROR_FILE_NOT_FOUND;
                                       return nullptr;
                                     }
                                     if (disposition != OPEN_EXISTING) {
                                       // A device cannot be created or truncated.
                                       *error = ERROR_ACCESS_DENIED;
                                       return nullptr;
                                     }
                                     std::shared_ptr<Driver> driver = CurrentDriver();
                                     SetLastError(ERROR_SUCCESS);
                                     if (!driver->Open()) {
                                       DWORD e = GetLastError();
                                       *error = e == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : e;
                                       return nullptr;
                                     }
                                     return std::make_shared<DeviceHandle>(std::move(driver));
                                   });
  });
}

}  // namespace vqusb
