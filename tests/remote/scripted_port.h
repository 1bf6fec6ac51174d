// A serial port that serves scripted chunks of input, one chunk per read, and keeps what is
// written to it. Behind CreateFile("COMn") while a PortNamespace lives.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win/serial.h"

namespace vqtest {

class ScriptedPort : public vqwin::SerialPort {
 public:
  // Input: each chunk is what one read finds waiting.
  void Add(const std::string& chunk) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!chunk.empty()) m_chunks.push_back(chunk);
  }
  std::string Output() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_output;
  }
  // Also starts the count of writes that onWrite sees again.
  std::string TakeOutput() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writes = 0;
    std::string out;
    out.swap(m_output);
    return out;
  }
  bool Drained() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_chunks.empty();
  }

  // Scripted behaviour (set before use).
  DWORD capabilities = PCF_INTTIMEOUTS | PCF_TOTALTIMEOUTS;
  WORD packetLength = sizeof(COMMPROP);
  bool dsrHold = false;
  bool failState = false;        // GetCommState fails
  int writesBeforeFailure = -1;  // -1: never; then WriteFile fails
  int writesBeforeShort = -1;    // -1: never; then WriteFile takes one byte less
  // Called when a reader waits with nothing left to read (a test can stop the server here).
  std::function<void()> onIdle;
  // Called after every write with the writes since the last TakeOutput (outside the port's lock).
  std::function<void(int writes)> onWrite;

  // What the server set.
  DCB state;
  COMMTIMEOUTS timeouts;
  DWORD inQueue = 0, outQueue = 0, mask = 0;
  int timeoutsSet = 0;
  std::string purges;  // "r" for PURGE_RXCLEAR, "t" for PURGE_TXCLEAR, per call, '|' between
  int flushes = 0;
  bool closed = false;

  BOOL GetState(DCB* dcb) override {
    if (failState) return FALSE;
    *dcb = state;
    return TRUE;
  }
  BOOL SetState(const DCB& dcb) override {
    state = dcb;
    return TRUE;
  }
  BOOL GetTimeouts(COMMTIMEOUTS* t) override {
    *t = timeouts;
    return TRUE;
  }
  BOOL SetTimeouts(const COMMTIMEOUTS& t) override {
    timeouts = t;
    ++timeoutsSet;
    return TRUE;
  }
  BOOL Setup(DWORD in, DWORD out) override {
    inQueue = in;
    outQueue = out;
    return TRUE;
  }
  BOOL GetProperties(COMMPROP* p) override {
    p->wPacketLength = packetLength;
    p->dwProvCapabilities = capabilities;
    return TRUE;
  }
  BOOL SetMask(DWORD m) override {
    mask = m;
    return TRUE;
  }
  BOOL GetMask(DWORD* m) override {
    *m = mask;
    return TRUE;
  }
  BOOL ClearError(DWORD* errors, COMSTAT* status) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (errors) *errors = 0;
    if (status) {
      *status = COMSTAT();
      status->cbInQue = m_chunks.empty() ? 0 : static_cast<DWORD>(m_chunks.front().size());
      status->fDsrHold = dsrHold ? 1 : 0;
    }
    return TRUE;
  }
  BOOL Purge(DWORD flags) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!purges.empty()) purges += "|";
    if (flags & PURGE_RXCLEAR) purges += "r";
    if (flags & PURGE_TXCLEAR) purges += "t";
    return TRUE;
  }
  BOOL Flush() override {
    ++flushes;
    return TRUE;
  }
  BOOL WaitInput(DWORD) override {
    std::function<void()> idle;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!m_chunks.empty()) return TRUE;
      idle = onIdle;
    }
    if (idle) idle();
    return FALSE;
  }
  BOOL ReadFile(void* buffer, DWORD toRead, DWORD* read) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    *read = 0;
    if (m_chunks.empty()) return TRUE;
    std::string& front = m_chunks.front();
    const size_t n = std::min<size_t>(toRead, front.size());
    std::copy(front.begin(), front.begin() + static_cast<long>(n), static_cast<char*>(buffer));
    front.erase(0, n);
    if (front.empty()) m_chunks.pop_front();
    *read = static_cast<DWORD>(n);
    return TRUE;
  }
  BOOL WriteFile(const void* buffer, DWORD toWrite, DWORD* written) override {
    int writes = 0;
    std::function<void(int)> after;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      *written = 0;
      writes = ++m_writes;
      after = onWrite;
      if (writesBeforeFailure == 0) return FALSE;
      if (writesBeforeFailure > 0) --writesBeforeFailure;
      DWORD n = toWrite;
      if (writesBeforeShort == 0 && n > 0) --n;
      if (writesBeforeShort > 0) --writesBeforeShort;
      m_output.append(static_cast<const char*>(buffer), n);
      *written = n;
    }
    if (after) after(writes);
    return TRUE;
  }
  void OnClose() override { closed = true; }

 private:
  std::mutex m_mutex;
  std::deque<std::string> m_chunks;
  std::string m_output;
  int m_writes = 0;
};

// While it lives, CreateFile("COMn") opens the given port (any n).
class PortNamespace {
 public:
  explicit PortNamespace(std::shared_ptr<vqwin::SerialPort> port) {
    vqwin::RegisterDeviceNamespace("COM", [port](const std::string&, DWORD, DWORD, DWORD, DWORD*) {
      return std::shared_ptr<vqwin::KernelObject>(port);
    });
  }
  explicit PortNamespace(vqwin::DeviceOpener opener) {
    vqwin::RegisterDeviceNamespace("COM", std::move(opener));
  }
  ~PortNamespace() { vqwin::RegisterDeviceNamespace("COM", &vqwin::OpenSerialPort); }
  PortNamespace(const PortNamespace&) = delete;
  PortNamespace& operator=(const PortNamespace&) = delete;
};

}  // namespace vqtest
