// The remote-control server: the serial port, the command loop, the reading of one command,
// the sending of one reply line and the interpreter of the remote-control protocol.
//
// There is one server, theRS232CommIO; InstallRemoteServer() makes it the server that
// VQSystem::StartRemoteSession runs (the program calls it once at start). A session thread
// calls OpenPort and then Run; the GUI thread ends the session through
// VQSystem::StopRemoteSession, which sets the stop flag, waits for the session thread and
// then calls Stop to close the port.
//
// Threads: only the session thread reads and writes the port. The stop flag is atomic; a
// stopped session sends nothing more and its command ends at its next line. The
// interpreter reads the live readings and the focus data of the live data set from the
// session thread (both are locked inside the data set) and runs focus scans and lens moves
// there; everything else of a data set, and the sends to the views, happen in one call onto
// the GUI thread per command (per line of "remote").
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "core/VQRecords.h"
#include "core/VQRemoteSession.h"
#include "platform/win/win32.h"

class VQSystem;

class VQRS232CommIO : public vqcore::RemoteServer {
 public:
  static constexpr size_t kCommandCap = 255;  // bytes a command keeps
  static constexpr DWORD kQueueSize = 256;
  static constexpr DWORD kIdleWaitMs = 20;   // an idle loop blocks at most this long between checks
  static constexpr DWORD kListPauseMs = 50;  // between the lines of a paced list

  // No port; the manual-reset event "Cancel Data Comm" not signalled.
  VQRS232CommIO();
  // Closes neither the port nor the event (the object lives until the program ends).
  ~VQRS232CommIO() override;
  VQRS232CommIO(const VQRS232CommIO&) = delete;
  VQRS232CommIO& operator=(const VQRS232CommIO&) = delete;

  // The live data set the interpreter serves.
  void AttachSystem(VQSystem* live) override;
  // Opens the port by name ("COMn") and configures it from the mode text; while the line
  // reports DSR hold, asks to retry. 0 when open (also after Cancel at that prompt); -1
  // when a step failed, with the stop flag set and the end event signalled.
  int OpenPort(const std::string& port, int baud, int stopBits, int dataBits, int parity) override;
  // Reads and interprets commands until the stop flag is set; then signals the end event
  // and answers the last ReadCommand (-1 before the first). Blocks in poll() while idle.
  int Run() override;
  void RequestStop() override { m_stop = true; }
  // Sets the stop flag, waits for the end event (call it once the session thread has ended,
  // or the loop will be waited for), resets it, purges and closes the port. Answers 0.
  int Stop() override;

  // One command without its carriage return (at most kCommandCap bytes; bytes outside 32 to
  // 126 leading an empty text are dropped; backspaces edit the text). -1 without a port, 0
  // when nothing usable arrived (a read of only control bytes leaves them in the text), else
  // the byte count of the last read. Waits for the carriage return until the stop flag is set.
  int ReadCommand(std::string& text);
  // Sends one line: appends "\r" (crOnly) or "\n\r"; sends "NO FOCUS\n\r" instead when
  // needsFocus is 1 and focusValid 0. A failed or short write sets the stop flag; a stopped
  // session writes nothing. The reply is changed in place. Answers 0.
  int SendReply(std::string& reply, int needsFocus, int focusValid, int crOnly);
  // Flushes, purges and closes the port. Answers 0.
  int ClosePort();
  // Answers one command of the protocol (all its lines). Answers 0.
  int Interpret(const std::string& command);
  // Pointing values of the live beam (mrad, mm) at the translation distance (m).
  void ComputePointing(double distance, double& angleX, double& angleY, double& transX, double& transY);
  // The pointing run's two-plane formula with h1 of axis R of the live data set: sensor
  // positions (m) to angles (rad) and translations (m); answers the undefined-axis bits (1 X, 2 Y).
  int PointingMath(double zo2, double f, double distance, double rx, double ry, double fx, double fy,
                   double& angleX, double& angleY, double& transX, double& transY);
  // "%d,%c,%d,%d" of baud rate, parity letter (o e m s for 1 to 4, else n), data and stop bits.
  static std::string ModeText(int baud, int parity, int dataBits, int stopBits);

  bool IsStopped() const { return m_stop; }
  HANDLE GetPort() const { return m_port; }
  HANDLE GetEndEvent() const { return m_endEvent; }

 private:
  struct GuiState;
  int FailOpen();
  void AskWhileDsrHold();
  bool ReadChunk(DWORD waiting);
  // Appends the chunk read last; true once the carriage return has come.
  bool TakeChunk(std::string& text);
  bool ListStopped();
  void Reply(const std::string& text, int needsFocus, int focusValid, int crOnly = 0);
  GuiState ReadGuiState(int wants, const std::function<void(VQSystem& live)>& action = {});

  HANDLE m_port = nullptr;
  HANDLE m_endEvent = nullptr;
  std::atomic<bool> m_stop{false};
  VQSystem* m_live = nullptr;
  std::vector<unsigned char> m_chunk;  // the bytes of the last read
};

// The one server of the program.
extern VQRS232CommIO theRS232CommIO;

// Makes theRS232CommIO the server that remote sessions run.
void InstallRemoteServer();
