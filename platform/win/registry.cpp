/*
 * Answers registry reads from a text file. Opening a key resolves its parent to a full path,
 * parses the whole file and stores a copy of the matching key's values under a new numeric handle;
 * queries then look only at that copy. Paths and value names are upper-cased both when parsing and
 * when looking up, which makes matching case-blind for ASCII letters. The table of open keys is
 * shared by all threads under its own mutex, and an entry stays there until RegCloseKey erases it.
 */
#include "platform/win/registry.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win/cp1252.h"

namespace vqwin {
namespace {

// The bytes are kept exactly as RegQueryValueEx hands them out, so every conversion happens while
// parsing.
struct Value {
  DWORD type = REG_NONE;
  std::string bytes;
};

struct Key {
  std::string path;                     // "HKEY_LOCAL_MACHINE\SOFTWARE\...", upper case
  std::map<std::string, Value> values;  // by upper-case name; "" is the default value
};

// Changes ASCII letters only, whatever the locale; accented Windows-1252 letters in names must
// therefore match exactly.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Carriage returns count as blanks, which is what lets files with CRLF line ends parse although
// lines are split at the newline alone.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

// Joins the non-empty parts of a backslash path, upper case.
std::string Normalize(const std::string& path) {
  std::string out, part;
  auto flush = [&] {
    if (part.empty()) return;
    if (!out.empty()) out += '\\';
    out += Upper(part);
    part.clear();
  };
  for (char c : path) {
    if (c == '\\') flush();
    else part += c;
  }
  flush();
  return out;
}

// The empty answer means "not a predefined root"; IsPredefined depends on it.
std::string RootName(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  return std::string();
}

// Expects a path already upper-cased by Normalize, since the short names are compared exactly.
// HKLM\SOFTWARE becomes HKEY_LOCAL_MACHINE\SOFTWARE; a lone HKLM has no backslash, so the whole
// path is the head and nothing is appended.
std::string CanonicalRoot(const std::string& path) {
  static const std::pair<const char*, const char*> kShort[] = {
      {"HKLM", "HKEY_LOCAL_MACHINE"}, {"HKCU", "HKEY_CURRENT_USER"}, {"HKCR", "HKEY_CLASSES_ROOT"}};
  const size_t slash = path.find('\\');
  const std::string head = path.substr(0, slash);
  for (const auto& s : kShort)
    if (head == s.first) return s.second + (slash == std::string::npos ? std::string() : path.substr(slash));
  return path;
}

// Well-formed UTF-8 (lead and continuation bytes only; the converter rejects the rest).
bool IsValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation
    // byte such as 0x80 fits no pattern and gives 0.
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted text starting at s[i] == '"'; i ends after the closing quote.
bool ParseQuoted(const std::string& s, size_t& i, std::string& out) {
  // A backslash makes the next character literal, so an escaped quote does not end the text.
  // Without a closing quote the answer is false and out holds what was read so far.
  out.clear();
  for (++i; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out += s[++i];
    } else if (s[i] == '"') {
      ++i;
      return true;
    } else {
      out += s[i];
    }
  }
  return false;
}

// May already have changed v when it answers false, so the caller must use v only after true.
bool ParseData(const std::string& text, Value& v) {
  const std::string t = Trim(text);
  if (!t.empty() && t[0] == '"') {
    size_t i = 0;
    std::string s;
    if (!ParseQuoted(t, i, s) || !Trim(t.substr(i)).empty()) return false;
    v.type = REG_SZ;
    // The NUL belongs to the data: a text of three characters is stored as 4 bytes, an empty one
    // as 1.
    v.bytes = s + '\0';
    return true;
  }
  // lower holds the upper-case form; it serves to recognise the prefix in any case, while the data
  // is cut from t at the same offsets.
  const std::string lower = Upper(t);
  if (lower.compare(0, 6, "DWORD:") == 0) {
    const std::string hex = Trim(t.substr(6));
    // Eight hex digits fill 32 bits, so a longer number is refused rather than losing its top
    // digits.
    if (hex.empty() || hex.size() > 8) return false;
    uint32_t n = 0;
    for (char c : hex) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      n = (n << 4) | static_cast<uint32_t>(d);
    }
    v.type = REG_DWORD;
    v.bytes.assign(4, '\0');
    // Stored lowest byte first: 0x40000000 becomes 00 00 00 40.
    for (int k = 0; k < 4; ++k) v.bytes[static_cast<size_t>(k)] = static_cast<char>((n >> (8 * k)) & 0xFF);
    return true;
  }
  if (lower.compare(0, 3, "HEX") == 0) {
    size_t i = 3;
    v.type = REG_BINARY;
    if (i < t.size() && t[i] == '(') {
      const size_t close = t.find(')', i);
      if (close == std::string::npos) return false;
      char* end = nullptr;
      const std::string num = t.substr(i + 1, close - i - 1);
      // The number in brackets is hexadecimal; hex(2) gives REG_EXPAND_SZ. A character that
      // strtoul cannot use leaves end short of the NUL and rejects the value.
      v.type = static_cast<DWORD>(std::strtoul(num.c_str(), &end, 16));
      if (num.empty() || *end) return false;
      i = close + 1;
    }
    if (i >= t.size() || t[i] != ':') return false;
    v.bytes.clear();
    std::string byte;
    for (++i; i <= t.size(); ++i) {
      // One step past the end supplies a closing comma, so the last byte goes through the same
      // branch as the others: "01,a" gives 01 0A.
      const char c = i < t.size() ? t[i] : ',';
      if (c == ',') {
        const std::string b = Trim(byte);
        byte.clear();
        if (b.empty()) continue;
        if (b.size() > 2 || HexDigit(b[0]) < 0 || (b.size() == 2 && HexDigit(b[1]) < 0)) return false;
        v.bytes += static_cast<char>(b.size() == 1 ? HexDigit(b[0]) : HexDigit(b[0]) * 16 + HexDigit(b[1]));
      } else {
        byte += c;
      }
    }
    return true;
  }
  return false;
}

// Parses the whole file into keys by normalised path. Lines that do not parse are skipped.
std::map<std::string, Key> Parse(std::string text) {
  // From here on the text is handled as Windows-1252. One malformed sequence, such as 0xE9
  // followed by an ASCII letter, makes the whole file count as Windows-1252 already.
  if (IsValidUtf8(text)) text = Utf8ToCp1252(text);
  std::vector<std::string> lines;
  std::string current;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current += text[i];
    }
  }
  std::map<std::string, Key> keys;
  Key* key = nullptr;
  for (size_t li = 0; li < lines.size(); ++li) {
    std::string line = Trim(lines[li]);
    // A trailing backslash continues a hex list on the next line.
    while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
           li + 1 < lines.size())
      line = line.substr(0, line.size() - 1) + Trim(lines[++li]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Cleared before the header is checked, so that values under a rejected header do not land
      // in the key above it.
      key = nullptr;
      const size_t close = line.rfind(']');
      if (close == std::string::npos || line.size() < 2 || line[1] == '-') continue;  // deletions are ignored
      const std::string path = CanonicalRoot(Normalize(line.substr(1, close - 1)));
      // A header that occurs twice reaches the same entry, where a later value replaces an earlier
      // one of the same name. The pointer stays good as more keys are added, because std::map does
      // not move its nodes.
      key = &keys[path];
      key->path = path;
      continue;
    }
    // Also passes over the REGEDIT4 signature, which stands before the first header.
    if (!key) continue;
    std::string name;
    size_t i = 0;
    if (line[0] == '@') {
      i = 1;
    } else if (line[0] == '"') {
      if (!ParseQuoted(line, i, name)) continue;
    } else {
      continue;
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '=') continue;
    Value v;
    if (ParseData(line.substr(i + 1), v)) key->values[Upper(name)] = v;
  }
  return keys;
}

struct OpenKeys {
  std::mutex mutex;
  std::map<uintptr_t, Key> keys;
  uintptr_t next = 0x1000;
};

OpenKeys& Open() {
  // Never deleted, so keys can still be used and closed while static objects are being destroyed.
  static OpenKeys* o = new OpenKeys;
  return *o;
}

bool IsPredefined(HKEY key) { return !RootName(key).empty(); }

}  // namespace

// A variable that is set but empty counts as unset. Without HOME the path is relative to the
// current directory.
std::string RegistryFilePath() {
  if (const char* p = std::getenv("VQ_REGISTRY"); p && *p) return p;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    return std::string(x) + "/VantriqPC/registry.reg";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/VantriqPC/registry.reg";
}

}  // namespace vqwin

LONG RegOpenKeyEx(HKEY parent, LPCSTR subKey, DWORD, REGSAM, HKEY* result) {
  using namespace vqwin;
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string base;
  if (IsPredefined(parent)) {
    base = RootName(parent);
  } else {
    // Only the parent's path is needed; copying it lets the file be read and parsed without
    // holding the lock.
    std::lock_guard<std::mutex> lock(Open().mutex);
    auto it = Open().keys.find(reinterpret_cast<uintptr_t>(parent));
    if (it == Open().keys.end()) return ERROR_INVALID_HANDLE;
    base = it->second.path;
  }
  const std::string sub = Normalize(subKey ? subKey : "");
  // An empty sub-key opens the parent's own path again, with values freshly read from the file.
  const std::string path = sub.empty() ? base : base + "\\" + sub;

  std::ifstream in(RegistryFilePath(), std::ios::binary);
  if (!in) return ERROR_FILE_NOT_FOUND;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::map<std::string, Key> keys = Parse(text);

  Key found;
  found.path = path;
  auto it = keys.find(path);
  if (it != keys.end()) {
    found.values = it->second.values;
  } else {
    // A key also exists when only keys below it are written down.
    auto below = keys.lower_bound(path + "\\");
    // lower_bound gives the first key not below the prefix, so one comparison decides: for A\B a
    // stored A\B\C matches, A\BC does not. Such a key opens with no values.
    if (below == keys.end() || below->first.compare(0, path.size() + 1, path + "\\") != 0)
      return ERROR_FILE_NOT_FOUND;
  }
  std::lock_guard<std::mutex> lock(Open().mutex);
  // Numbers only go up, so a closed handle does not come to mean a key opened later.
  const uintptr_t id = Open().next;
  Open().next += 4;
  Open().keys.emplace(id, std::move(found));
  *result = reinterpret_cast<HKEY>(id);
  return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  using namespace vqwin;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Value v;
  {
    std::lock_guard<std::mutex> lock(Open().mutex);
    auto it = Open().keys.find(reinterpret_cast<uintptr_t>(key));
    // A predefined root has no entry in the table, so its values are reached only through a handle
    // from RegOpenKeyEx.
    if (it == Open().keys.end()) return IsPredefined(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    auto value = it->second.values.find(Upper(valueName ? valueName : ""));
    if (value == it->second.values.end()) return ERROR_FILE_NOT_FOUND;
    v = value->second;
  }
  if (type) *type = v.type;
  const DWORD needed = static_cast<DWORD>(v.bytes.size());
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  // Nothing is copied into a buffer that is too small, but the type has been set by now.
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, v.bytes.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  using namespace vqwin;
  // Predefined roots have nothing to release and may be closed any number of times.
  if (IsPredefined(key)) return ERROR_SUCCESS;
  std::lock_guard<std::mutex> lock(Open().mutex);
  return Open().keys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
