#include "platform/win/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/crt.h"
#include "platform/win/handles.h"

namespace {

std::mutex& IniMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  const size_t n = b.size();
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

enum class Kind { Other, Section, Key };

struct Line {
  size_t begin = 0;  // first byte of the line
  size_t end = 0;    // first byte of the line end (CR of CRLF, or LF)
  size_t next = 0;   // first byte after the line end
  Kind kind = Kind::Other;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed and unquoted
};

std::vector<Line> Parse(const std::string& text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    Line line;
    line.begin = pos;
    size_t lf = text.find('\n', pos);
    line.next = lf == std::string::npos ? text.size() : lf + 1;
    line.end = lf == std::string::npos ? text.size() : lf;
    if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
    pos = line.next;
    const std::string content = Trim(text.substr(line.begin, line.end - line.begin));
    if (content.empty() || content[0] == ';') {
      line.kind = Kind::Other;
    } else if (content[0] == '[') {
      line.kind = Kind::Section;
      size_t close = content.find(']');
      line.name = Trim(content.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else {
      line.kind = Kind::Key;
      size_t eq = content.find('=');
      line.name = Trim(content.substr(0, eq));
      if (eq != std::string::npos) {
        std::string v = Trim(content.substr(eq + 1));
        if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
        line.value = v;
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool ReadWhole(const char* fileName, std::string& text, DWORD& error) {
  text.clear();
  int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOENT ? ERROR_FILE_NOT_FOUND
                            : (errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      error = ERROR_GEN_FAILURE;
      return false;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new file is written in place. An existing one is replaced by writing a sibling and
// renaming it over the original, so that a failed write leaves the old file whole;
// symbolic links are followed and the file's mode is kept.
bool WriteWhole(const char* fileName, const std::string& text, DWORD& error) {
  struct stat st;
  if (::stat(fileName, &st) != 0) {
    int fd = ::open(fileName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      error = errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
      return false;
    }
    bool ok = WriteAll(fd, text);
    if (::close(fd) != 0) ok = false;
    if (!ok) {
      ::unlink(fileName);
      error = ERROR_GEN_FAILURE;
    }
    return ok;
  }
  std::string target = fileName;
  if (char* real = ::realpath(fileName, nullptr)) {
    target = real;
    std::free(real);
  }
  std::string temp = target + ".XXXXXX";  // a name of its own, also between processes
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    return false;
  }
  bool ok = ::fchmod(fd, st.st_mode & 07777) == 0 && WriteAll(fd, text);
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    error = ERROR_GEN_FAILURE;
  }
  return ok;
}

// Index of the first section line named section (trimmed, as the names read), or lines.size().
size_t FindSection(const std::vector<Line>& lines, const std::string& section) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == Kind::Section && EqualNoCase(lines[i].name, section)) return i;
  return lines.size();
}

// One past the last line of the section that starts at line index s.
size_t SectionEnd(const std::vector<Line>& lines, size_t s) {
  size_t i = s + 1;
  while (i < lines.size() && lines[i].kind != Kind::Section) ++i;
  return i;
}

// Copies a list of NUL-terminated names, ending with one more NUL.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  if (size == 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  DWORD used = 0;
  for (const std::string& n : names) {
    for (size_t i = 0; i <= n.size(); ++i) {  // the name and its NUL
      if (used + 2 > size) {                  // room for the final NUL is kept
        buffer[size - 2] = '\0';
        buffer[size - 1] = '\0';
        return size - 2;
      }
      buffer[used++] = i < n.size() ? n[i] : '\0';
    }
  }
  buffer[used] = '\0';
  return used;
}

DWORD CopyText(const std::string& text, LPSTR buffer, DWORD size) {
  if (size == 0) return 0;
  const size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

bool HasLineBreak(const char* s) { return s && (std::strchr(s, '\n') || std::strchr(s, '\r')); }

// What must come at byte next of text for a new line to start there: nothing after a line
// feed (or at the start), the missing line feed after a lone carriage return, else a whole
// line end.
const char* LineBreakBefore(const std::string& text, size_t next) {
  if (next == 0 || text[next - 1] == '\n') return "";
  return text[next - 1] == '\r' ? "\n" : "\r\n";
}

// A key that would read back as something else: empty, holding '=', or starting like a
// section or a comment line once trimmed.
bool IsBadKey(const char* key) {
  if (!key) return false;
  const std::string k = Trim(key);
  return k.empty() || k[0] == '[' || k[0] == ';' || std::strchr(key, '=') != nullptr;
}

}  // namespace

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                              LPCSTR fileName) {
  if (!buffer || !fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string text;
  DWORD error = ERROR_SUCCESS;
  bool haveFile;
  {
    std::lock_guard<std::mutex> lock(IniMutex());
    haveFile = ReadWhole(fileName, text, error);
  }
  const std::vector<Line> lines = haveFile ? Parse(text) : std::vector<Line>();
  if (!section) {
    std::vector<std::string> names;
    for (const Line& l : lines)
      if (l.kind == Kind::Section) names.push_back(l.name);
    return CopyList(names, buffer, size);
  }
  const size_t s = FindSection(lines, Trim(section));
  if (!key) {
    std::vector<std::string> names;
    if (s < lines.size()) {
      for (size_t i = s + 1, e = SectionEnd(lines, s); i < e; ++i)
        if (lines[i].kind == Kind::Key) names.push_back(lines[i].name);
    }
    return CopyList(names, buffer, size);
  }
  if (s < lines.size()) {
    const std::string name = Trim(key);
    for (size_t i = s + 1, e = SectionEnd(lines, s); i < e; ++i) {
      if (lines[i].kind == Kind::Key && EqualNoCase(lines[i].name, name)) {
        SetLastError(ERROR_SUCCESS);
        return CopyText(lines[i].value, buffer, size);
      }
    }
  }
  std::string def = defaultValue ? defaultValue : "";
  while (!def.empty() && def.back() == ' ') def.pop_back();
  SetLastError(haveFile ? ERROR_FILE_NOT_FOUND : error);
  return CopyText(def, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  char buffer[256];
  const DWORD n = GetPrivateProfileString(section, key, "", buffer, sizeof buffer, fileName);
  if (n == 0) return static_cast<UINT>(defaultValue);
  return static_cast<UINT>(vqwin::CrtAtoi(buffer));
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section || !fileName || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      std::strchr(section, ']') || IsBadKey(key)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(IniMutex());
  std::string text;
  DWORD error = ERROR_SUCCESS;
  if (!ReadWhole(fileName, text, error) && error != ERROR_FILE_NOT_FOUND) {
    SetLastError(error);
    return FALSE;
  }
  // Names are compared and written trimmed, as they read back.
  const std::string sectionName = Trim(section);
  const std::string keyName = key ? Trim(key) : std::string();
  const std::vector<Line> lines = Parse(text);
  const size_t s = FindSection(lines, sectionName);
  std::string out;

  if (!key) {  // delete the section
    if (s == lines.size()) return TRUE;
    const size_t e = SectionEnd(lines, s);
    const size_t from = lines[s].begin;
    const size_t to = e < lines.size() ? lines[e].begin : text.size();
    out = text.substr(0, from) + text.substr(to);
  } else if (s == lines.size()) {  // a new section at the end
    if (!value) return TRUE;
    out = text + LineBreakBefore(text, text.size()) + "[" + sectionName + "]\r\n" + keyName + "=" + value +
          "\r\n";
  } else {
    const size_t e = SectionEnd(lines, s);
    size_t found = lines.size(), lastKey = s;
    for (size_t i = s + 1; i < e; ++i) {
      if (lines[i].kind != Kind::Key) continue;
      lastKey = i;
      if (found == lines.size() && EqualNoCase(lines[i].name, keyName)) found = i;
    }
    if (found < lines.size()) {
      const Line& l = lines[found];
      if (value)  // the key's line in place; its line end stays as it was
        out = text.substr(0, l.begin) + keyName + "=" + value + text.substr(l.end);
      else out = text.substr(0, l.begin) + text.substr(l.next);
    } else {
      if (!value) return TRUE;
      const size_t at = lines[lastKey].next;
      out = text.substr(0, at) + LineBreakBefore(text, at) + keyName + "=" + value + "\r\n" + text.substr(at);
    }
  }
  if (!WriteWhole(fileName, out, error)) {
    SetLastError(error);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
