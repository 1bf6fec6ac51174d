// The GUI thread, its queues and the calls other threads make into it. No Qt here.
//
// - The GUI thread is the thread that made the application object (EnsureApplication).
// - SendMessage from another thread, MessageBox from another thread and CallOnGuiThread
//   queue a call for the GUI thread and wait for it. The GUI thread serves such calls in
//   every event loop it runs, the modal ones included, and in ServeIncomingCalls.
// - PostMessage queues the message; it is delivered by handle, and dropped when that
//   window is gone by then.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/winmsg.h"

namespace vqui {

// Creates the Qt application object when there is none yet and makes the calling thread
// the GUI thread; sets the C numeric locale; installs the window-message sink and the
// message-box handler of platform/win. Safe to call again.
void EnsureApplication();
void EnsureApplication(int& argc, char** argv);
// True on the GUI thread (and false while there is no application).
bool IsGuiThread();

// Runs fn on the GUI thread and waits for it to finish (a direct call on the GUI thread).
// Answers false without running fn when there is no GUI thread to serve it.
bool CallOnGuiThread(const std::function<void()>& fn);
// Queues fn to run on the GUI thread; never blocks.
void PostToGuiThread(std::function<void()> fn);
// On the GUI thread: serves the calls and sends other threads are waiting on, and nothing
// else. For waits on the GUI thread that must not starve them.
void ServeIncomingCalls();

// Runs the main event loop until PostQuitMessage (a quit posted before it starts ends it
// at once). Answers the exit code.
int RunMainLoop();

// Processes the events that are due now without waiting (tests). Runs program code.
void ProcessPendingEvents();
// Runs a local event loop until pred() holds or timeoutMs passes; answers pred().
bool RunEventLoopUntil(const std::function<bool()>& pred, int timeoutMs);

// While a step holds the GUI thread (the busy window's paint), posted messages, timer
// ticks and calls from other threads wait: they are delivered when the last hold ends.
class DeliveryHold {
 public:
  DeliveryHold();
  ~DeliveryHold();
  DeliveryHold(const DeliveryHold&) = delete;
  DeliveryHold& operator=(const DeliveryHold&) = delete;
};
bool DeliveryHeld();

// Paints the window on the screen now: its pending WM_PAINT and the window system's
// expose, with deliveries held, for at most maxMs. For windows shown before a long step.
void FlushWindowToScreen(HWND hWnd, int maxMs = 200);

// Number of modal loops the GUI thread is in now (message boxes, dialogs, ...). Every
// modal loop of the stand-in runs inside a ModalLoopScope; the idle processing of the
// main loop pauses while one runs.
int ModalDepth();
class ModalLoopScope {
 public:
  ModalLoopScope();
  ~ModalLoopScope();
  ModalLoopScope(const ModalLoopScope&) = delete;
  ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

// Called once per round of idle processing of the main event loop (not inside modal
// loops): the application's OnIdle. Tests call RunIdle to get one round.
void SetIdleHandler(std::function<void()> handler);
void RunIdle();

}  // namespace vqui

// A message id for the name, the same for every caller of the same name (0xC000..0xFFFF).
UINT RegisterWindowMessage(LPCSTR name);
namespace vqui {
// The name a registered message id was made for (in upper case); false for other ids.
bool RegisteredMessageName(UINT id, std::string& name);
}  // namespace vqui
// Ends the main event loop (and any modal loop running in it) with the exit code; posted
// while the main loop does not run, it ends the next main loop at its start.
void PostQuitMessage(int exitCode);
