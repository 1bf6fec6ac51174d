/*
 * Carries the Windows comm-port calls over to Linux terminal devices. OpenSerialPort turns a COM
 * name into a device path, opens and claims the device and wraps it in a TtyPort; the free
 * functions at the end find the port by its handle and forward to it. Line settings go to the
 * driver through TermiosFromDcb, while time-outs, queue sizes and the error character stay in the
 * port under m_mutex. Reads and writes copy what they need and then wait in poll() without the
 * mutex, so other threads can still change settings.
 */
#include "platform/win/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "platform/win/registry.h"

#ifndef CMSPAR
// The flag that turns odd and even parity into mark and space parity, for headers that do not
// define it.
#define CMSPAR 010000000000
#endif

namespace vqwin {
namespace {

constexpr const char* kPortsKey = "SOFTWARE\\Brisvane\\Vantriq PC\\SerialPorts";
constexpr DWORD kDrainWithoutTimeoutsMs = 2000;  // FlushFileBuffers when no write time-out is set

struct BaudEntry {
  DWORD baud;
  speed_t speed;
};
// The only rates accepted; a rate outside the table makes TermiosFromDcb fail rather than pick a
// near one.
constexpr BaudEntry kBauds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedOf(DWORD baud, speed_t& speed) {
  for (const BaudEntry& e : kBauds) {
    if (e.baud == baud) {
      speed = e.speed;
      return true;
    }
  }
  return false;
}

// Answers 0 for a driver speed that is not in the table, so GetState can report a BaudRate of 0.
DWORD BaudOf(speed_t speed) {
  for (const BaudEntry& e : kBauds) {
    if (e.speed == speed) return e.baud;
  }
  return 0;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until the deadline, at least 0.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // The upper cap keeps the count within the int that poll() takes.
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// A total time-out of mult ms per byte plus constant; false when both are 0 (none).
bool TotalDeadline(DWORD mult, DWORD constant, DWORD bytes, Clock::time_point& deadline) {
  if (mult == 0 && constant == 0) return false;
  // Computed in 64 bits, as the product can exceed 32: 10 ms per byte for 100 bytes plus 50 gives
  // 1050 ms. The cap keeps the later conversion to clock ticks from overflowing.
  const uint64_t ms = static_cast<uint64_t>(mult) * bytes + constant;
  deadline = Clock::now() + std::chrono::milliseconds(std::min<uint64_t>(ms, 1ull << 40));
  return true;
}

// The devices this process holds open (one handle each, as Windows gives for a comm port).
std::mutex g_openMutex;
// Keyed by device number rather than path, so two names for one device count as the same port. Use
// only with g_openMutex held.
std::set<dev_t>& OpenDevices() {
  static auto* s = new std::set<dev_t>;
  return *s;
}

std::mutex g_dsrMutex;
std::function<bool(const std::string&)>& DsrHook() {
  static auto* h = new std::function<bool(const std::string&)>;
  return *h;
}

// Owns the descriptor from construction to destruction. Each call works on a shared pointer from
// PortOf, so the descriptor cannot be closed, and its number reused, under a call that is still
// running.
class TtyPort final : public SerialPort {
 public:
  TtyPort(int fd, dev_t device, std::string path) : m_fd(fd), m_device(device), m_path(std::move(path)) {}
  ~TtyPort() override {
    ioctl(m_fd, TIOCNXCL);
    flock(m_fd, LOCK_UN);
    close(m_fd);
    // The device leaves the set only after the descriptor is closed; an open that comes in between
    // is refused instead of sharing the line.
    std::lock_guard<std::mutex> lock(g_openMutex);
    OpenDevices().erase(m_device);
  }

  // Only marks the port. Calls that start later fail, a call already waiting runs to its own end,
  // and the destructor releases the device.
  void OnClose() override { m_closed = true; }

  BOOL GetState(DCB* dcb) override {
    termios t{};
    if (!Usable() || tcgetattr(m_fd, &t) != 0) return Fail(ERROR_GEN_FAILURE);
    // Built in a fresh record: fields not derived below do not keep what the caller had in them,
    // except DCBlength, which is carried over.
    DCB d;
    d.BaudRate = BaudOf(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
      case CS5: d.ByteSize = 5; break;
      case CS6: d.ByteSize = 6; break;
      case CS7: d.ByteSize = 7; break;
      default: d.ByteSize = 8; break;
    }
    // The driver has one flag for more than one stop bit, so a port set to 1.5 reads back as 2.
    d.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    if (!(t.c_cflag & PARENB)) d.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR) d.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else d.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    d.fParity = (t.c_iflag & INPCK) ? 1 : 0;
    {
      // The driver knows nothing of the error character; it comes from the last successful
      // SetState.
      std::lock_guard<std::mutex> lock(m_mutex);
      d.fErrorChar = m_errorCharOn ? 1 : 0;
      d.ErrorChar = m_errorChar;
    }
    d.DCBlength = dcb->DCBlength;
    *dcb = d;
    return TRUE;
  }

  BOOL SetState(const DCB& dcb) override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    termios t{};
    // Starts from the current settings, since TermiosFromDcb changes only the parts it knows
    // about.
    if (tcgetattr(m_fd, &t) != 0) return Fail(ERROR_GEN_FAILURE);
    if (!TermiosFromDcb(dcb, t)) return Fail(ERROR_INVALID_PARAMETER);
    if (tcsetattr(m_fd, TCSANOW, &t) != 0) return Fail(ERROR_GEN_FAILURE);
    // Whether the driver will mark bad characters decides whether ReadFile must decode. The fields
    // are updated only after tcsetattr() succeeds, so a failed call leaves them matching the line.
    const bool checked = (t.c_iflag & PARMRK) != 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_marked = checked;
    m_errorCharOn = dcb.fErrorChar != 0;
    m_errorChar = dcb.ErrorChar;
    return TRUE;
  }

  BOOL GetTimeouts(COMMTIMEOUTS* timeouts) override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> lock(m_mutex);
    *timeouts = m_timeouts;
    return TRUE;
  }

  BOOL SetTimeouts(const COMMTIMEOUTS& timeouts) override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_timeouts = timeouts;
    return TRUE;
  }

  BOOL Setup(DWORD inQueue, DWORD outQueue) override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept only to be reported by GetProperties; the driver's own queues are not resized.
    m_inQueue = inQueue;
    m_outQueue = outQueue;
    return TRUE;
  }

  BOOL GetProperties(COMMPROP* properties) override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    COMMPROP p;
    p.wPacketLength = sizeof(COMMPROP);
    p.wPacketVersion = 2;
    p.dwServiceMask = SP_SERIALCOMM;
    p.dwMaxBaud = BAUD_USER;
    p.dwProvSubType = PST_RS232;
    p.dwProvCapabilities = PCF_PARITY_CHECK | PCF_SPECIALCHARS | PCF_TOTALTIMEOUTS | PCF_INTTIMEOUTS;
    p.dwSettableParams = SP_PARITY | SP_BAUD | SP_DATABITS | SP_STOPBITS | SP_PARITY_CHECK;
    p.dwSettableBaud = BAUD_USER;
    p.wSettableData = DATABITS_5 | DATABITS_6 | DATABITS_7 | DATABITS_8;
    p.wSettableStopParity =
        STOPBITS_10 | STOPBITS_20 | PARITY_NONE | PARITY_ODD | PARITY_EVEN | PARITY_MARK | PARITY_SPACE;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      p.dwCurrentTxQueue = m_outQueue;
      p.dwCurrentRxQueue = m_inQueue;
    }
    // The caller's buffer holds wPacketLength bytes; the length field always fits.
    const size_t room = std::max<size_t>(properties->wPacketLength, sizeof(WORD));
    // A wPacketLength of 20 gets the first 20 bytes, 0 still gets the length field, and a larger
    // value is cut to the record's size. The caller must therefore set it beforehand.
    std::memcpy(properties, &p, std::min(room, sizeof(COMMPROP)));
    return TRUE;
  }

  BOOL SetMask(DWORD mask) override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    // Stored for GetMask alone; nothing in this class waits on the events it names.
    m_mask = mask;
    return TRUE;
  }

  BOOL GetMask(DWORD* mask) override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    *mask = m_mask;
    return TRUE;
  }

  BOOL ClearError(DWORD* errors, COMSTAT* status) override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    int in = 0, out = 0;
    if (ioctl(m_fd, FIONREAD, &in) != 0) return Fail(ERROR_GEN_FAILURE);
    // A device that cannot tell its output queue is reported as having an empty one, unlike the
    // input count, whose failure fails the call.
    if (ioctl(m_fd, TIOCOUTQ, &out) != 0) out = 0;
    int parityErrors = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      parityErrors = m_decoder.TakeErrors();
    }
    if (errors) *errors = parityErrors > 0 ? CE_RXPARITY : 0;
    if (status) {
      *status = COMSTAT();
      status->cbInQue = static_cast<DWORD>(std::max(in, 0));
      status->cbOutQue = static_cast<DWORD>(std::max(out, 0));
      // Copied out and called without the lock, so the hook may take its time or replace itself
      // through SetDsrHoldHook. Without a hook the flag is 0.
      std::function<bool(const std::string&)> hook;
      {
        std::lock_guard<std::mutex> lock(g_dsrMutex);
        hook = DsrHook();
      }
      status->fDsrHold = hook && hook(m_path) ? 1 : 0;
    }
    return TRUE;
  }

  BOOL Purge(DWORD flags) override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    if (flags & PURGE_RXCLEAR) {
      tcflush(m_fd, TCIFLUSH);
      std::lock_guard<std::mutex> lock(m_mutex);
      // The flush may cut a marker in two; without the reset its first half would be joined to the
      // next byte that arrives.
      m_decoder.Reset();
    }
    if (flags & (PURGE_TXCLEAR | PURGE_TXABORT)) tcflush(m_fd, TCOFLUSH);
    return TRUE;
  }

  BOOL Flush() override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    int queued = 0;
    // An empty queue is done at once, and so is a device that cannot report its queue.
    if (ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return TRUE;
    COMMTIMEOUTS t;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      t = m_timeouts;
    }
    Clock::time_point deadline;
    // The write time-outs apply to the bytes still queued: 100 bytes at 10 ms each plus 500 allow
    // 1500 ms.
    if (!TotalDeadline(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, static_cast<DWORD>(queued),
                       deadline)) {
      deadline = Clock::now() + std::chrono::milliseconds(kDrainWithoutTimeoutsMs);
    }
    // A peer that takes nothing would hold tcdrain() for ever: poll the queue instead.
    while (ioctl(m_fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
      if (MsLeft(deadline) == 0) return Fail(ERROR_GEN_FAILURE);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return TRUE;
  }

  BOOL WaitInput(DWORD timeoutMs) override {
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    // Fixed once, so that interrupted waits do not lengthen the total time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      pollfd p{m_fd, POLLIN, 0};
      const int r = poll(&p, 1, MsLeft(deadline));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return FALSE;
      int waiting = 0;
      // Checks the count because poll() also wakes for a hang-up or an error.
      if (ioctl(m_fd, FIONREAD, &waiting) == 0 && waiting > 0) return TRUE;
      // A line that hung up reports at once with nothing to read: sleep out the time so that
      // callers do not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(MsLeft(deadline)));
      return FALSE;
    }
  }

  BOOL ReadFile(void* buffer, DWORD toRead, DWORD* read) override {
    *read = 0;
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    // A snapshot for the whole call: time-outs changed by another thread take effect with the next
    // read.
    COMMTIMEOUTS t;
    bool marked = false, replace = false;
    char errorChar = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      t = m_timeouts;
      marked = m_marked;
      replace = m_errorCharOn;
      errorChar = m_errorChar;
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    // The Windows setting for "give what is there": interval MAXDWORD and both totals 0. The loop
    // then ends at the first read that finds nothing.
    const bool immediate = t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
                           t.ReadTotalTimeoutConstant == 0;
    Clock::time_point total;
    const bool hasTotal =
        TotalDeadline(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, toRead, total);
    // An interval of 0 means no limit between bytes, and MAXDWORD is not used as a length of time.
    const bool hasInterval = t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != MAXDWORD;
    DWORD got = 0;
    while (got < toRead) {
      // Does not block: the descriptor is opened O_NONBLOCK and TermiosFromDcb sets VMIN and VTIME
      // to 0. An idle line gives 0 or EAGAIN, and both go on to the waiting below.
      const ssize_t n = ::read(m_fd, bytes + got, toRead - got);
      if (n > 0) {
        size_t decoded = static_cast<size_t>(n);
        // Decoding happens in place and can shrink the block, even to nothing when only the start
        // of a marker came in; the loop then reads on to fill the freed room.
        if (marked) {
          std::lock_guard<std::mutex> lock(m_mutex);
          decoded = m_decoder.Decode(bytes + got, static_cast<size_t>(n), replace, errorChar);
        }
        got += static_cast<DWORD>(decoded);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // Bytes already received are delivered as a success; the error shows on the next call, when
      // there is nothing to hand over.
      if (n < 0 && errno != EAGAIN) {
        *read = got;
        return got > 0 ? TRUE : Fail(ERROR_GEN_FAILURE);
      }
      if (immediate) break;
      // -1 waits without limit. With only an interval set, the first byte may take for ever, and
      // the limit starts once something has arrived.
      int wait = -1;
      if (hasTotal) wait = MsLeft(total);
      // The shorter limit wins: 300 ms left in total and an interval of 50 wait 50.
      if (hasInterval && got > 0) {
        wait = wait < 0 ? static_cast<int>(t.ReadIntervalTimeout)
                        : std::min(wait, static_cast<int>(t.ReadIntervalTimeout));
      }
      if (wait == 0) break;
      pollfd p{m_fd, POLLIN, 0};
      const int r = poll(&p, 1, wait);
      if (r == 0) break;  // a time-out: what has arrived is the answer
      if (r > 0 && !(p.revents & POLLIN)) {
        *read = got;
        return got > 0 ? TRUE : Fail(ERROR_GEN_FAILURE);  // hung up
      }
    }
    *read = got;
    return TRUE;
  }

  BOOL WriteFile(const void* buffer, DWORD toWrite, DWORD* written) override {
    *written = 0;
    if (!Usable()) return Fail(ERROR_INVALID_HANDLE);
    COMMTIMEOUTS t;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      t = m_timeouts;
    }
    Clock::time_point deadline;
    const bool hasDeadline =
        TotalDeadline(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, toWrite, deadline);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    DWORD done = 0;
    // The line takes what it has room for: go on until all is written or the time is up.
    while (done < toWrite) {
      const ssize_t n = ::write(m_fd, bytes + done, toWrite - done);
      if (n > 0) {
        done += static_cast<DWORD>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) {
        *written = done;
        return Fail(ERROR_GEN_FAILURE);
      }
      // With both write time-outs 0 there is no deadline, and the call waits until the line takes
      // everything.
      const int wait = hasDeadline ? MsLeft(deadline) : -1;
      if (wait == 0) break;
      pollfd p{m_fd, POLLOUT, 0};
      const int r = poll(&p, 1, wait);
      // Running out of time is still a success; the caller learns of the shortfall from *written
      // alone. A device error, by contrast, answers FALSE, with *written giving the bytes that
      // went out before it.
      if (r == 0) break;
      if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
        *written = done;
        return Fail(ERROR_GEN_FAILURE);
      }
    }
    *written = done;
    return TRUE;
  }

 private:
  bool Usable() const { return !m_closed; }
  // Sets the last error and answers FALSE in one step, so a failing branch can return it directly.
  static BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
  }

  const int m_fd;
  const dev_t m_device;
  const std::string m_path;
  // Atomic rather than under m_mutex, as the handle may be closed while another thread is inside a
  // call.
  std::atomic<bool> m_closed{false};
  std::atomic<DWORD> m_mask{0};
  std::mutex m_mutex;  // guards what follows
  COMMTIMEOUTS m_timeouts;
  DWORD m_inQueue = 0;
  DWORD m_outQueue = 0;
  bool m_marked = false;
  bool m_errorCharOn = false;
  char m_errorChar = 0;
  ParityMarkDecoder m_decoder;
};

// A handle of another kind fails the cast and is treated like an unknown one. The caller must keep
// the answer for as long as it uses the port.
std::shared_ptr<SerialPort> PortOf(HANDLE handle) {
  auto port = std::dynamic_pointer_cast<SerialPort>(LookupHandle(handle));
  if (!port) SetLastError(ERROR_INVALID_HANDLE);
  return port;
}

bool EqualsNoCase(const std::string& a, size_t at, const char* b) {
  const size_t n = std::strlen(b);
  // Checking the length first keeps the comparison inside a, also when at is not 0.
  if (a.size() < at + n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[at + i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// n of "COMn" or "\\.\COMn" (digits only), or 0.
int PortNumber(const std::string& name) {
  size_t at = EqualsNoCase(name, 0, "\\\\.\\") ? 4 : 0;
  if (!EqualsNoCase(name, at, "COM")) return 0;
  at += 3;
  // At most six digits, so n cannot overflow an int. The name must have at least one; COM0 yields
  // 0 and so counts as no port.
  if (at >= name.size() || name.size() - at > 6) return 0;
  int n = 0;
  for (size_t i = at; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

std::string RegistryPath(int n) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPortsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char value[1024] = {};
  // One byte less than the buffer, which is zero-filled, so the text ends in a NUL even if the
  // stored value has none. A longer value fails the query and counts as missing.
  DWORD size = sizeof value - 1;
  DWORD type = 0;
  const std::string name = "COM" + std::to_string(n);
  const LONG r = RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
  return std::string(value, strnlen(value, sizeof value));
}

}  // namespace

// Checks everything before touching t, so a false answer leaves it unchanged. As an example, 7
// data bits, even parity and 1 stop bit give CS7 and PARENB, with CSTOPB clear.
bool TermiosFromDcb(const DCB& dcb, termios& t) {
  speed_t speed = 0;
  if (!SpeedOf(dcb.BaudRate, speed) || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
      dcb.StopBits > TWOSTOPBITS) {
    return false;
  }
  cfmakeraw(&t);
  // cfmakeraw() does not clear all of these; a leftover IXOFF, say, would let the driver put
  // flow-control bytes into the data.
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR);
  t.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  // CLOCAL ignores the modem lines, so a missing carrier does not hang up the port; CREAD turns
  // the receiver on.
  t.c_cflag |= CLOCAL | CREAD;
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= sizes[dcb.ByteSize - 5];
  // 1.5 stop bits also ends up here and is sent as two.
  if (dcb.StopBits != ONESTOPBIT) t.c_cflag |= CSTOPB;
  // Mark and space are odd and even parity with CMSPAR added; GetState reads them back by the same
  // rule.
  switch (dcb.Parity) {
    case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t.c_cflag |= PARENB; break;
    case MARKPARITY: t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  // Checked input is marked by the driver so that a bad character can be told apart.
  if (dcb.fParity && dcb.Parity != NOPARITY) t.c_iflag |= INPCK | PARMRK;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  return true;
}

// Undoes the driver's marking in place: FF FF stands for a real FF, and FF 00 x for a bad
// character x. FF FF 31 FF 00 32 becomes FF 31 32 with one error counted. The write position never
// passes the read position. m_pending tells how much of a marker has been seen and lives on
// between calls, because a read may end in the middle of one.
size_t ParityMarkDecoder::Decode(unsigned char* bytes, size_t n, bool replace, char errorChar) {
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = bytes[i];
    if (m_pending == 0) {
      if (b == 0xFF) m_pending = 1;
      else bytes[out++] = b;
    } else if (m_pending == 1) {
      if (b == 0xFF) {
        bytes[out++] = 0xFF;
        m_pending = 0;
      } else if (b == 0) {
        m_pending = 2;
      } else {
        // Not a marker the driver writes: the stray marker is dropped (there is no room to
        // give it back in place), the byte kept.
        bytes[out++] = b;
        m_pending = 0;
      }
    } else {
      bytes[out++] = replace ? static_cast<unsigned char>(errorChar) : b;
      ++m_errors;
      m_pending = 0;
    }
  }
  return out;
}

// Looks in the environment first, then in the registry, then falls back to the standard name,
// which counts from 0: COM1 is /dev/ttyS0. The path is not checked here.
std::string SerialDevicePath(int n) {
  if (n < 1) return {};
  const std::string var = "VQ_COM" + std::to_string(n);
  if (const char* env = std::getenv(var.c_str())) {
    if (*env) return env;
  }
  std::string path = RegistryPath(n);
  if (!path.empty()) return path;
  return "/dev/ttyS" + std::to_string(n - 1);
}

std::shared_ptr<KernelObject> OpenSerialPort(const std::string& name, DWORD access, DWORD, DWORD disposition,
                                             DWORD* error) {
  const int n = PortNumber(name);
  if (n < 1) {
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  if (disposition != OPEN_EXISTING) {
    *error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  const std::string path = SerialDevicePath(n);
  int mode = O_RDWR;
  // Asking for neither right opens the port for reading, just as GENERIC_READ alone does.
  if (!(access & GENERIC_WRITE)) mode = O_RDONLY;
  else if (!(access & GENERIC_READ)) mode = O_WRONLY;
  // O_NONBLOCK keeps the open from waiting for a carrier, and the read and write loops depend on
  // it. O_NOCTTY stops the line from becoming the process's controlling terminal, and O_CLOEXEC
  // keeps the descriptor out of programs it starts.
  const int fd = ::open(path.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = errno == EACCES || errno == EBUSY || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  struct stat st {};
  // Keeps a path that names an ordinary file or another kind of device from being used as a port.
  if (!isatty(fd) || fstat(fd, &st) != 0) {
    close(fd);
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(g_openMutex);
    // The set catches a second open within this process, flock() one by another process that also
    // locks. Test and insert happen under one lock, so two threads cannot both win.
    if (OpenDevices().count(st.st_rdev) || flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      *error = ERROR_ACCESS_DENIED;
      return nullptr;
    }
    OpenDevices().insert(st.st_rdev);
  }
  // Makes the kernel refuse further opens by ordinary users, which also covers programs that do
  // not use flock(). The result is not checked; the lock above stands either way.
  ioctl(fd, TIOCEXCL);
  return std::make_shared<TtyPort>(fd, st.st_rdev, path);
}

// An empty function removes the hook. ClearError calls it with the device path, not the COM name,
// on the thread that asks for the status.
void SetDsrHoldHook(std::function<bool(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(g_dsrMutex);
  DsrHook() = std::move(hook);
}

BOOL WaitCommInput(HANDLE port, DWORD timeoutMs) {
  auto p = PortOf(port);
  return p ? p->WaitInput(timeoutMs) : FALSE;
}

}  // namespace vqwin

using vqwin::PortOf;

BOOL GetCommState(HANDLE port, DCB* dcb) {
  auto p = PortOf(port);
  // A null record answers FALSE without setting an error code; only a bad handle does that in
  // PortOf. The wrappers below follow the same pattern.
  return p && dcb ? p->GetState(dcb) : FALSE;
}

BOOL SetCommState(HANDLE port, DCB* dcb) {
  auto p = PortOf(port);
  return p && dcb ? p->SetState(*dcb) : FALSE;
}

// Takes the plain form only, such as "9600,n,8,1". The record is written after all checks have
// passed, so a failure leaves it as it was.
BOOL BuildCommDCB(LPCSTR definition, DCB* dcb) {
  if (!definition || !dcb) return FALSE;
  unsigned baud = 0, data = 0;
  char parity = 0;
  char stop[8] = {};
  int used = 0;
  // %n does not count as a conversion, hence 4. It records where parsing stopped, so anything but
  // blanks after the stop bits is an error.
  if (std::sscanf(definition, " %u , %c , %u , %7[0-9.] %n", &baud, &parity, &data, stop, &used) != 4 ||
      definition[used] != '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BYTE p = NOPARITY;
  switch (std::tolower(static_cast<unsigned char>(parity))) {
    case 'n': p = NOPARITY; break;
    case 'o': p = ODDPARITY; break;
    case 'e': p = EVENPARITY; break;
    case 'm': p = MARKPARITY; break;
    case 's': p = SPACEPARITY; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
  BYTE s = ONESTOPBIT;
  if (std::strcmp(stop, "1") == 0) s = ONESTOPBIT;
  else if (std::strcmp(stop, "1.5") == 0) s = ONE5STOPBITS;
  else if (std::strcmp(stop, "2") == 0) s = TWOSTOPBITS;
  else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (baud == 0 || data < 5 || data > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  dcb->BaudRate = baud;
  dcb->Parity = p;
  // Parity checking is switched on with any parity, which later makes the driver mark bad
  // characters.
  dcb->fParity = p != NOPARITY ? 1 : 0;
  dcb->ByteSize = static_cast<BYTE>(data);
  dcb->StopBits = s;
  // The plain form asks for no handshake.
  dcb->fOutxCtsFlow = 0;
  dcb->fOutxDsrFlow = 0;
  dcb->fOutX = 0;
  dcb->fInX = 0;
  dcb->fDtrControl = DTR_CONTROL_ENABLE;
  dcb->fRtsControl = RTS_CONTROL_ENABLE;
  return TRUE;
}

BOOL GetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) {
  auto p = PortOf(port);
  return p && timeouts ? p->GetTimeouts(timeouts) : FALSE;
}

BOOL SetCommTimeouts(HANDLE port, COMMTIMEOUTS* timeouts) {
  auto p = PortOf(port);
  return p && timeouts ? p->SetTimeouts(*timeouts) : FALSE;
}

BOOL SetupComm(HANDLE port, DWORD inQueue, DWORD outQueue) {
  auto p = PortOf(port);
  return p ? p->Setup(inQueue, outQueue) : FALSE;
}

BOOL GetCommProperties(HANDLE port, COMMPROP* properties) {
  auto p = PortOf(port);
  return p && properties ? p->GetProperties(properties) : FALSE;
}

BOOL SetCommMask(HANDLE port, DWORD mask) {
  auto p = PortOf(port);
  return p ? p->SetMask(mask) : FALSE;
}

BOOL GetCommMask(HANDLE port, DWORD* mask) {
  auto p = PortOf(port);
  return p && mask ? p->GetMask(mask) : FALSE;
}

BOOL ClearCommError(HANDLE port, DWORD* errors, COMSTAT* status) {
  auto p = PortOf(port);
  return p ? p->ClearError(errors, status) : FALSE;
}

BOOL PurgeComm(HANDLE port, DWORD flags) {
  auto p = PortOf(port);
  return p ? p->Purge(flags) : FALSE;
}

BOOL FlushFileBuffers(HANDLE port) {
  auto p = PortOf(port);
  return p ? p->Flush() : FALSE;
}
