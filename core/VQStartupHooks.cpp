/*
 * Keeps the installed user-interface hooks in one mutex-guarded store and routes the core's
 * requests to them, with a fixed answer where no hook is set. Each call copies its hook under the
 * lock and runs the copy after the lock is released. The wavelength request is put together here
 * from the data set's head, lens and detector.
 */
#include "core/VQStartupHooks.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/VQSystem.h"
#include "platform/win/crt.h"

namespace vqcore {
namespace {

struct Store {
  std::mutex mutex;
  StartupHooks hooks;
};

Store& Hooks() {
  static Store* store = new Store;  // outlives static destruction
  return *store;
}

// A copy, so that a hook may install others while it runs.
template <class F>
F Hook(F StartupHooks::*member) {
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  return Hooks().hooks.*member;
}

}  // namespace

StartupHooks SetStartupHooks(StartupHooks hooks) {
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  std::swap(Hooks().hooks, hooks);
  return hooks;
}

void ShowBusy(bool show) {
  if (auto f = Hook(&StartupHooks::showBusyWindow)) f(show);
}

int RunInfoDialog(const InfoDialogRequest& request) {
  auto f = Hook(&StartupHooks::infoDialog);
  return f ? f(request) : request.checkValue;
}

WavelengthDialogResult RunWavelengthDialog(const WavelengthDialogRequest& request) {
  auto f = Hook(&StartupHooks::wavelengthDialog);
  if (f) return f(request);
  WavelengthDialogResult cancelled;
  // The answer is already IDCANCEL by default; the wavelength is filled in so that a caller
  // reading it gets the requested value and not 0.
  cancelled.wavelength = request.wavelength;
  return cancelled;
}

void AccessoryRange(const VQSystem& system, double& minNm, double& maxNm) {
  std::string name, serial;
  int type = 0;
  double lensMin = 0.0, lensMax = 0.0, detMin = 0.0, detMax = 0.0;
  system.GetLensInfo(name, type, serial, lensMin, lensMax);
  system.GetDetectorInfo(name, type, serial, detMin, detMax);
  // A lens for 400 to 1100 nm with a detector for 800 to 1800 nm gives 800 to 1100. Ranges that do
  // not overlap give a minimum above the maximum, which is passed on as it is.
  minNm = std::max(lensMin, detMin);
  maxNm = std::min(lensMax, detMax);
}

WavelengthDialogRequest MakeWavelengthRequest(VQSystem& system, double wavelength) {
  WavelengthDialogRequest r;
  r.system = &system;
  int type = 0;
  double unused = 0.0;
  system.GetHeadInfo(r.headName, type, r.headSerial);
  system.GetLensInfo(r.lensName, type, r.lensSerial, unused, unused);
  system.GetDetectorInfo(r.detectorName, type, r.detectorSerial, unused, unused);
  AccessoryRange(system, r.minNm, r.maxNm);
  r.rangeLabel = vqwin::FormatC("Wavelength (%5.1f - %5.1f) nm:", r.minNm, r.maxNm);
  r.wavelength = wavelength;
  r.liveReading = !system.IsSingletLens();
  return r;
}

}  // namespace vqcore
