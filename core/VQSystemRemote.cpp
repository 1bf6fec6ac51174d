// The remote-control session: its thread, its start and its stop, and the hooks through
// which the server (above the core) and the view manager are reached.
#include <atomic>
#include <mutex>

#include "core/VQGuiCall.h"
#include "core/VQMessage.h"
#include "core/VQRemoteSession.h"
#include "core/VQSystem.h"
#include "platform/win/sync.h"

namespace {

constexpr const char* kOpenFailure = "Comm Port Open Failure.";

// One session at a time, for the one server of the process.
struct Session {
  std::mutex mutex;
  HANDLE thread = nullptr;     // the session thread until StopRemoteSession joins it
  VQSystem* system = nullptr;  // the data set it serves
  std::atomic<bool> stopRequested{false};
};

Session& TheSession() {
  static auto* s = new Session;  // outlives static destruction
  return *s;
}

struct Hooks {
  std::mutex mutex;
  vqcore::RemoteServer* server = nullptr;
  vqcore::RemoteHost host;
};

Hooks& TheHooks() {
  static auto* h = new Hooks;
  return *h;
}

bool Ended(HANDLE thread) { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

}  // namespace

namespace vqcore {

RemoteServer* SetRemoteServer(RemoteServer* server) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  std::swap(TheHooks().server, server);
  return server;
}

RemoteServer* GetRemoteServer() {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  return TheHooks().server;
}

RemoteHost SetRemoteHost(RemoteHost host) {
  std::lock_guard<std::mutex> lock(TheHooks().mutex);
  std::swap(TheHooks().host, host);
  return host;
}

VQSystem* RemoteGetSystem(int which) {
  std::function<VQSystem*(int)> hook;
  {
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    hook = TheHooks().host.getSystem;
  }
  if (hook) return hook(which);
  if (which != 0 && which != -2) return nullptr;
  std::lock_guard<std::mutex> lock(TheSession().mutex);
  return TheSession().system;
}

void RemoteSendToViews(UINT message, WPARAM wParam, LPARAM lParam) {
  std::function<void(UINT, WPARAM, LPARAM)> hook;
  {
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    hook = TheHooks().host.sendToViews;
  }
  if (hook) hook(message, wParam, lParam);
}

}  // namespace vqcore

DWORD RemoteSessionThreadProc(LPVOID param) {
  auto* system = static_cast<VQSystem*>(param);
  const VQRemoteSettings settings = system->GetRemoteSettings();
  int opened = -1;
  if (vqcore::RemoteServer* server = vqcore::GetRemoteServer()) {
    server->AttachSystem(system);
    opened = server->OpenPort(settings.portName, settings.baudRate, settings.stopBits, settings.dataBits,
                              settings.parity);
    if (opened == 0) server->Run();
  }
  if (opened != 0) {
    // Shown from the GUI thread, where the stop also runs: a session cancelled before the
    // box came up ends without it instead of waiting for an answer.
    vqcore::CallOnGui([] {
      if (!TheSession().stopRequested) ShowMessageText(kOpenFailure, MB_OK, VQMSG_NOHELP, VQMSG_SHOW);
    });
  }
  return 0;
}

int VQSystem::StartRemoteSession(const VQRemoteSettings& settings) {
  Session& s = TheSession();
  HANDLE previous = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    previous = s.thread;
  }
  if (previous) {
    if (!Ended(previous)) return 0;  // one session at a time
    StopRemoteSession();             // the previous one ended by itself: close its port
  }
  m_remote = settings;
  std::lock_guard<std::mutex> lock(s.mutex);
  s.stopRequested = false;
  s.system = this;
  s.thread = CreateThread(nullptr, 0, &RemoteSessionThreadProc, this, 0, nullptr);
  if (!s.thread) {
    s.system = nullptr;
    return 0;
  }
  return 1;
}

int VQSystem::StopRemoteSession() {
  Session& s = TheSession();
  HANDLE thread = nullptr;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    thread = s.thread;
  }
  if (!thread) return 0;
  vqcore::RemoteServer* server = vqcore::GetRemoteServer();
  s.stopRequested = true;
  // The opening clears the server's stop flag: asking again until the thread has ended
  // makes a stop that came before the opening hold as well.
  vqcore::PumpingWait([&] {
    if (server) server->RequestStop();
    return Ended(thread);
  });
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    CloseHandle(thread);
    s.thread = nullptr;
    s.system = nullptr;
  }
  return server ? server->Stop() : 0;
}

int VQSystem::IsRemoteSessionRunning() const {
  Session& s = TheSession();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.thread && s.system == this && !Ended(s.thread) ? 1 : 0;
}

void VQSystem::StopRemoteSessionIfServing() {
  bool serving = false;
  {
    std::lock_guard<std::mutex> lock(TheSession().mutex);
    serving = TheSession().system == this && TheSession().thread;
  }
  if (serving) StopRemoteSession();
}
