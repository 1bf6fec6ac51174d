// Calls onto the GUI thread and waits on it, for code below the view framework. The shell
// installs the hooks at start-up (a call queued for the GUI thread that the caller waits
// for; a wait on the GUI thread that keeps serving its events and the calls other threads
// make into it). Without them, and in tests that install none, a call runs on the calling
// thread and a wait polls.
//
// Threads that are not the GUI thread use CallOnGui to touch data sets and views. Never
// call it while holding the device lock or the focus-data lock: the GUI thread may be
// waiting for either.
#pragma once

#include <functional>

namespace vqcore {

struct GuiCallHooks {
  // Runs fn on the GUI thread and returns when it has run (a direct call on the GUI
  // thread). Answers false when there is no GUI thread to run it.
  std::function<bool(const std::function<void()>& fn)> callOnGui;
  // Returns once done() answers true; meanwhile, on the GUI thread, serves that thread's
  // events and the calls other threads wait on. done() is asked at least every 20 ms.
  std::function<void(const std::function<bool()>& done)> pumpingWait;
};

// Installs the hooks (an empty member leaves that part to the default); answers the old ones.
GuiCallHooks SetGuiCallHooks(GuiCallHooks hooks);

// Runs fn on the GUI thread and waits for it; on the calling thread when no GUI thread runs it.
void CallOnGui(const std::function<void()>& fn);
// Waits until done() holds, serving the GUI thread meanwhile when called there.
void PumpingWait(const std::function<bool()>& done);

}  // namespace vqcore
