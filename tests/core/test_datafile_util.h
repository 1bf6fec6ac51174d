// Helpers of the data-file tests: a pinned clock, the live data set the header asks for
// the library version, the hand-written fixtures, and files written and read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "core/VQViewHooks.h"
#include "platform/win/clock.h"
#include "platform/win/textfile.h"
#include "tests/platform_win/temp_dir.h"

#ifndef VQ_CORE_FIXTURES
#define VQ_CORE_FIXTURES ""
#endif

namespace vqtest {

// Local time is UTC and the wall clock stands at 03/14/2024 15:09:26, the time stamp of
// the fixtures.
class PinnedClock {
 public:
  PinnedClock() {
    const char* tz = std::getenv("TZ");
    m_hadTz = tz != nullptr;
    if (tz) m_tz = tz;
    setenv("TZ", "UTC0", 1);
    tzset();
    struct tm t = {};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 14;
    t.tm_hour = 15;
    t.tm_min = 9;
    t.tm_sec = 26;
    const time_t at = timegm(&t);
    vqwin::SetWallClock([at] { return at; });
  }
  ~PinnedClock() {
    vqwin::SetWallClock(nullptr);
    if (m_hadTz) setenv("TZ", m_tz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  PinnedClock(const PinnedClock&) = delete;
  PinnedClock& operator=(const PinnedClock&) = delete;

 private:
  bool m_hadTz = false;
  std::string m_tz;
};

// Makes a data set the live one for the header's library version while it lives.
class LiveSystemHook {
 public:
  explicit LiveSystemHook(VQSystem* live) {
    vqcore::ViewHooks hooks = vqcore::SetViewHooks(vqcore::ViewHooks());
    m_previous = hooks;
    hooks.liveSystem = [live] { return live; };
    vqcore::SetViewHooks(hooks);
  }
  ~LiveSystemHook() { vqcore::SetViewHooks(m_previous); }
  LiveSystemHook(const LiveSystemHook&) = delete;
  LiveSystemHook& operator=(const LiveSystemHook&) = delete;

 private:
  vqcore::ViewHooks m_previous;
};

inline std::string FixturePath(const std::string& name) { return std::string(VQ_CORE_FIXTURES) + name; }
inline std::string Fixture(const std::string& name) { return TempDir::Read(FixturePath(name)); }

// The bytes that a writer leaves in a fresh text-mode file.
inline std::string Written(const std::function<void(CStdioFile&)>& write) {
  TempDir dir;
  const std::string path = dir.File("out.frd");
  CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
  write(file);
  file.Close();
  return TempDir::Read(path);
}

// What reading the bytes into the data set gave.
struct ReadResult {
  bool readError = false;  // the reader threw a file exception
  int answer = -1;
  int type = -2;
};

inline ReadResult ReadBytes(VQSystem& system, const std::string& bytes) {
  TempDir dir;
  const std::string path = dir.File("in.dat");
  TempDir::Write(path, bytes);
  CStdioFile file(path.c_str(), CFile::modeRead);
  ReadResult r;
  try {
    r.answer = system.ReadDataFile(file, r.type);
  } catch (const CFileException&) {
    r.readError = true;
  }
  return r;
}

// The lines of a text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

// CRLF line ends turned into LF.
inline std::string LfOnly(std::string text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace vqtest
