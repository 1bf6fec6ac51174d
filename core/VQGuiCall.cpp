/*
 * Runs work on the GUI thread, or waits for a condition, through replaceable hooks, and falls back
 * to a direct call or a polling loop where no hook is installed.
 */
#include "core/VQGuiCall.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace vqcore {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(5);

struct Store {
  std::mutex mutex;
  GuiCallHooks hooks;
};
Store& TheStore() {
  static auto* s = new Store;  // outlives static destruction
  return *s;
}

// Copies one hook under the mutex and releases it before the caller invokes the hook, so a long
// wait doesn't block other threads and a hook may call back into these functions.
template <class F>
F Copy(F GuiCallHooks::*member) {
  std::lock_guard<std::mutex> lock(TheStore().mutex);
  return TheStore().hooks.*member;
}

}  // namespace

GuiCallHooks SetGuiCallHooks(GuiCallHooks hooks) {
  std::lock_guard<std::mutex> lock(TheStore().mutex);
  std::swap(TheStore().hooks, hooks);
  return hooks;
}

void CallOnGui(const std::function<void()>& fn) {
  if (auto hook = Copy(&GuiCallHooks::callOnGui)) {
    // A false answer means that fn has not run, so it runs below on the calling thread.
    if (hook(fn)) return;
  }
  fn();
}

void PumpingWait(const std::function<bool()>& done) {
  if (auto hook = Copy(&GuiCallHooks::pumpingWait)) {
    hook(done);
    return;
  }
  while (!done()) std::this_thread::sleep_for(kPollInterval);
}

}  // namespace vqcore
