// A pseudo-terminal pair: the test holds the master side and plays the remote peer; the code
// under test opens the slave by its path, as it opens a serial port. Every read is bounded.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace vqtest {

class PtyPair {
 public:
  PtyPair() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
    const char* name = ptsname(m_master);
    if (name) m_slave = name;
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
  }
  ~PtyPair() { CloseMaster(); }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ok() const { return m_master >= 0 && !m_slave.empty(); }
  const std::string& SlavePath() const { return m_slave; }
  int Master() const { return m_master; }
  // The line settings as the slave's user set them.
  termios Attributes() const {
    termios t{};
    tcgetattr(m_master, &t);
    return t;
  }
  void CloseMaster() {
    if (m_master >= 0) close(m_master);
    m_master = -1;
  }

  // Writes all of it (waits while the line is full, at most timeoutMs).
  bool Write(const std::string& bytes, int timeoutMs = 5000) {
    size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (done < bytes.size()) {
      const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (!WaitFor(POLLOUT, deadline)) return false;
    }
    return true;
  }
  // Reads until the text holds `until` `count` times (with an empty `until`, until timeoutMs
  // passes), at most timeoutMs also while the peer keeps sending; answers what came.
  std::string ReadUntil(const std::string& until, int timeoutMs = 5000, size_t count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string got;
    while (until.empty() || Count(got, until) < count) {
      if (std::chrono::steady_clock::now() >= deadline) break;
      char buffer[4096];
      const ssize_t n = ::read(m_master, buffer, sizeof buffer);
      if (n > 0) {
        got.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (!WaitFor(POLLIN, deadline)) break;
    }
    return got;
  }
  // Reads what has come within timeoutMs.
  std::string ReadFor(int timeoutMs) { return ReadUntil(std::string(), timeoutMs); }

 private:
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
  bool WaitFor(short events, std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) return false;
    pollfd p{m_master, events, 0};
    const int r = poll(&p, 1, static_cast<int>(left));
    if (r > 0 && (p.revents & POLLHUP) && !(p.revents & events)) {
      // No slave open yet (or any more): wait a little for one.
      usleep(2000);
      return true;
    }
    return r > 0;
  }

  int m_master = -1;
  std::string m_slave;
};

}  // namespace vqtest
