// The serial port of the remote-control server, its command loop and its line discipline.
#include "remote/VQRS232CommIO.h"

#include <algorithm>
#include <cstdio>

#include "core/VQGuiCall.h"
#include "core/VQMessage.h"
#include "platform/win/crt.h"
#include "platform/win/serial.h"
#include "platform/win/sync.h"

namespace {

constexpr const char* kEndEventName = "Cancel Data Comm";
constexpr const char* kDsrPrompt = "Host not responding.\nPlease check serial cable connection.";
constexpr const char* kNotOpen = "Comm Port NOT Open";
constexpr const char* kWriteError = "Error writing to comm port\n";
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
// A read takes at most this much of what waits; the rest is the next read's.
constexpr DWORD kMaxChunk = 65536;

bool Printable(unsigned char c) { return c >= 32 && c <= 126; }

}  // namespace

VQRS232CommIO theRS232CommIO;

void InstallRemoteServer() { vqcore::SetRemoteServer(&theRS232CommIO); }

VQRS232CommIO::VQRS232CommIO() {
  m_endEvent = CreateEvent(nullptr, TRUE, FALSE, kEndEventName);
  ResetEvent(m_endEvent);
}

VQRS232CommIO::~VQRS232CommIO() {
  if (vqcore::GetRemoteServer() == this) vqcore::SetRemoteServer(nullptr);
}

void VQRS232CommIO::AttachSystem(VQSystem* live) { m_live = live; }

std::string VQRS232CommIO::ModeText(int baud, int parity, int dataBits, int stopBits) {
  static const char kLetters[] = {'o', 'e', 'm', 's'};
  const char letter = parity >= 1 && parity <= 4 ? kLetters[parity - 1] : 'n';
  return vqwin::FormatC("%d,%c,%d,%d", baud, letter, dataBits, stopBits);
}

int VQRS232CommIO::FailOpen() {
  m_stop = true;
  SetEvent(m_endEvent);
  return -1;
}

int VQRS232CommIO::OpenPort(const std::string& port, int baud, int stopBits, int dataBits, int parity) {
  m_stop = false;
  ResetEvent(m_endEvent);
  const std::string mode = ModeText(baud, parity, dataBits, stopBits);
  if (m_port) ClosePort();  // a session that was never stopped

  HANDLE h = CreateFile(port.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return FailOpen();
  m_port = h;

  COMMPROP probe;
  probe.wPacketLength = sizeof(COMMPROP);
  if (!GetCommProperties(m_port, &probe) || probe.wPacketLength == 0) return FailOpen();
  // A buffer of the length the port asked for, whole COMMPROPs so that it is aligned.
  std::vector<COMMPROP> properties((probe.wPacketLength + sizeof(COMMPROP) - 1) / sizeof(COMMPROP));
  properties[0].wPacketLength = sizeof(COMMPROP);
  const bool intervalTimeouts =
      GetCommProperties(m_port, properties.data()) && (properties[0].dwProvCapabilities & PCF_INTTIMEOUTS);

  DCB dcb;
  if (!GetCommState(m_port, &dcb)) return FailOpen();
  BuildCommDCB(mode.c_str(), &dcb);
  dcb.fErrorChar = TRUE;
  dcb.ErrorChar = '?';
  if (!SetCommState(m_port, &dcb)) return FailOpen();
  PurgeComm(m_port, PURGE_TXCLEAR | PURGE_RXCLEAR);
  if (intervalTimeouts) {
    COMMTIMEOUTS t;
    t.ReadIntervalTimeout = 10;
    t.ReadTotalTimeoutMultiplier = 5;
    t.ReadTotalTimeoutConstant = 1000;
    t.WriteTotalTimeoutMultiplier = 5;
    t.WriteTotalTimeoutConstant = 1000;
    SetCommTimeouts(m_port, &t);
  }
  if (!SetupComm(m_port, kQueueSize, kQueueSize)) return FailOpen();
  if (!SetCommMask(m_port, EV_RXFLAG)) return FailOpen();
  AskWhileDsrHold();
  return 0;
}

void VQRS232CommIO::AskWhileDsrHold() {
  DWORD errors = 0;
  COMSTAT status;
  if (!ClearCommError(m_port, &errors, &status)) return;
  while (status.fDsrHold && !m_stop) {
    // Asked on the GUI thread, where the stop runs too: a stop that came first is the answer.
    int answer = IDCANCEL;
    vqcore::CallOnGui([&] {
      if (!m_stop) answer = ShowMessageText(kDsrPrompt, MB_RETRYCANCEL, VQMSG_NOHELP, VQMSG_SHOW);
    });
    if (answer != IDRETRY) return;
    if (!ClearCommError(m_port, &errors, &status)) return;
  }
}

int VQRS232CommIO::Run() {
  int last = -1;
  std::string text;
  for (;;) {
    if (m_stop) {
      SetEvent(m_endEvent);
      return last;
    }
    last = ReadCommand(text);
    if (last > 0 && !m_stop) {
      Interpret(text);
    } else if (last == 0 && text.empty()) {
      vqwin::WaitCommInput(m_port, kIdleWaitMs);  // nothing waits: block instead of spinning
    } else if (last < 0) {
      m_stop = true;  // no port to serve: one message, not one per turn
    }
  }
}

bool VQRS232CommIO::ReadChunk(DWORD waiting) {
  const DWORD want = std::min(waiting, kMaxChunk);
  m_chunk.resize(want);
  DWORD got = 0;
  if (!ReadFile(m_port, m_chunk.data(), want, &got, nullptr)) {
    m_chunk.clear();
    return false;
  }
  m_chunk.resize(std::min(got, want));
  return true;
}

bool VQRS232CommIO::TakeChunk(std::string& text) {
  for (unsigned char c : m_chunk) {
    if (c == '\r' && !text.empty()) return true;
    // Leading bytes outside 32 to 126 are dropped only while the text is empty, so that
    // where a read happens to end cannot change the command.
    if (text.empty() && !Printable(c)) continue;
    if (text.size() < kCommandCap) text.push_back(static_cast<char>(c));
  }
  return false;
}

int VQRS232CommIO::ReadCommand(std::string& text) {
  if (!m_port) {
    ShowMessageText(kNotOpen, MB_OK, VQMSG_NOHELP, VQMSG_SHOW);
    return -1;
  }
  text.clear();
  DWORD errors = 0;
  COMSTAT status;
  if (!ClearCommError(m_port, &errors, &status) || status.cbInQue == 0) return 0;
  if (!ReadChunk(status.cbInQue)) return 0;
  int last = static_cast<int>(m_chunk.size());
  if (std::none_of(m_chunk.begin(), m_chunk.end(), Printable)) {
    // Nothing but control bytes (a line end left over): no command, but the text says
    // something came (a paced list stops on it).
    text.assign(m_chunk.begin(), m_chunk.begin() + std::min(m_chunk.size(), kCommandCap));
    return 0;
  }
  bool found = TakeChunk(text);
  while (!found && !m_stop) {
    if (!ClearCommError(m_port, &errors, &status)) {
      text.clear();
      return 0;
    }
    if (status.cbInQue == 0) {
      vqwin::WaitCommInput(m_port, kIdleWaitMs);
      continue;
    }
    if (!ReadChunk(status.cbInQue)) {
      text.clear();
      return 0;
    }
    last = static_cast<int>(m_chunk.size());
    found = TakeChunk(text);
  }
  if (found && !m_stop) {
    // Backspaces take the character before them, until one stands first.
    for (size_t pos = text.find('\b'); pos != std::string::npos && pos >= 1; pos = text.find('\b')) {
      text.erase(pos - 1, 2);
    }
  }
  return last;
}

int VQRS232CommIO::SendReply(std::string& reply, int needsFocus, int focusValid, int crOnly) {
  reply += crOnly ? "\r" : "\n\r";
  if (needsFocus == 1 && focusValid == 0) reply = "NO FOCUS\n\r";
  if (m_stop) return 0;
  DWORD written = 0;
  const BOOL ok = WriteFile(m_port, reply.data(), static_cast<DWORD>(reply.size()), &written, nullptr);
  if (!ok) {
    std::fputs(kWriteError, stdout);
    std::fflush(stdout);
  }
  if (!ok || written < reply.size()) m_stop = true;
  return 0;
}

int VQRS232CommIO::Stop() {
  m_stop = true;
  WaitForSingleObject(m_endEvent, INFINITE);
  ResetEvent(m_endEvent);
  if (m_port) PurgeComm(m_port, kPurgeAll);
  ClosePort();
  return 0;
}

int VQRS232CommIO::ClosePort() {
  if (m_port) {
    FlushFileBuffers(m_port);
    PurgeComm(m_port, kPurgeAll);
    CloseHandle(m_port);
    m_port = nullptr;
  }
  return 0;
}
