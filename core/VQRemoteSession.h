// The remote-control session as the measurement core sees it. VQSystem::StartRemoteSession
// starts the session thread, which opens the port of the one remote-control server and
// runs its command loop; VQSystem::StopRemoteSession ends it (see VQSystem.h). The
// server lives above the core and installs itself here; the shell installs the host hooks
// through which the server reaches the view manager.
#pragma once

#include <functional>
#include <string>

#include "platform/win/win32.h"

class VQSystem;

namespace vqcore {

// The remote-control server, driven by the session thread.
class RemoteServer {
 public:
  virtual ~RemoteServer() = default;
  // The data set the session serves (the live one), before the port opens.
  virtual void AttachSystem(VQSystem* live) = 0;
  // Opens and configures the port: 0, or -1 with the stop flag set and the end signalled.
  virtual int OpenPort(const std::string& port, int baud, int stopBits, int dataBits, int parity) = 0;
  // The command loop, until the stop flag is set.
  virtual int Run() = 0;
  // Sets the stop flag. Any thread; never blocks.
  virtual void RequestStop() = 0;
  // Once the loop has ended (or the opening failed): waits for the server's end, closes the port.
  virtual int Stop() = 0;
};

// Installs the server (null: none); answers the previous one.
RemoteServer* SetRemoteServer(RemoteServer* server);
RemoteServer* GetRemoteServer();

// What the server needs of the view manager. Both run on the GUI thread only (inside a
// vqcore::CallOnGui).
struct RemoteHost {
  // VQViewManager::GetSystem: 0 the live data set, -2 the current mode's (null: none).
  std::function<VQSystem*(int which)> getSystem;
  // VQViewManager::SendToViews: sends the message to every view and returns when they have it.
  std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> sendToViews;
};

// Installs the host hooks (an empty member: the default below); answers the old ones.
RemoteHost SetRemoteHost(RemoteHost host);

// The data set for GetSystem(which) through the host; without a host hook the session's own
// data set for 0 and -2, null otherwise.
VQSystem* RemoteGetSystem(int which);
// SendToViews through the host; nothing without one.
void RemoteSendToViews(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vqcore
