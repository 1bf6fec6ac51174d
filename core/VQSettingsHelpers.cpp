/*
 * Locates the executable's folder, reads and writes the settings file kept there, and reads
 * strings and one number from the registry. The typed settings calls all go through IniReadString
 * or IniWriteString, where the section number becomes a name and the file path is worked out
 * afresh. The registry readers fetch the program key from the installed source, open a subkey in a
 * short-lived VQRegKey and copy the value out. SetProgramKeySource must therefore run before the
 * first registry read. The source is the one piece of shared state, and a mutex guards it.
 */
#include "core/VQSettingsHelpers.h"

#include <mutex>
#include <utility>

#include "platform/win/crt.h"
#include "platform/win/ini.h"
#include "platform/win/module.h"

namespace {

constexpr DWORD kBufferSize = 255;  // 254 characters and the NUL
const char kProgramKey[] = "SOFTWARE\\Brisvane\\Vantriq PC";
const char kSystemInfoKey[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSInfo";

}  // namespace

// ---- Program folder and settings file ----------------------------------------------------

int GetProgramDirectory(std::string& dir) {
  char path[4096];
  const DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  // A path too long for the buffer is cut and reported with the buffer's size, so that answer
  // counts as a failure too; dir then keeps its old content.
  if (n == 0 || n >= sizeof path) return 0;
  const std::string exe(path, n);
  // The +1 keeps the separator: "/opt/app/prog" gives "/opt/app/". Without any "/" rfind answers
  // npos, npos + 1 wraps to 0 and dir becomes empty.
  dir = exe.substr(0, exe.rfind('/') + 1);
  return 1;
}

std::string IniFilePath() {
  std::string dir;
  // The answer is not checked: when the folder cannot be found, dir stays empty and the result is
  // the bare file name.
  GetProgramDirectory(dir);
  return dir + "VantriqPC.ini";
}

std::string IniSectionName(int number) {
  static const std::pair<int, const char*> kSections[] = {
      {VQINI_LENS, "Lens"},
      {VQINI_HEAD, "Head"},
      {VQINI_DETECTOR, "Detector"},
      {VQINI_GLOBAL, "Global"},
      {VQINI_ALIGNMENTPLOT, "AlignmentPlot"},
      {VQINI_PROFILEPLOT, "ProfilePlot"},
      {VQINI_POWERDENSITYPLOT, "PowerDensityPlot"},
      {VQINI_WINDOWSETTINGS, "WindowSettings"},  // holds no keys of the program
      {VQINI_OPTIONS, "Options"},
      {VQINI_PROPAGATION, "Propagation"},
      {VQINI_POINTING, "Pointing"},
      {VQINI_SECMOM, "SecMom"},
      {VQINI_TIP, "Tip"},  // the tip-of-the-day dialog's
  };
  for (const auto& [n, name] : kSections) {
    if (n == number) return name;
  }
  return std::string();
}

int IniReadString(int section, const char* key, std::string& value) {
  // Cleared before the checks, so a refused call also leaves "" and not the caller's old text. The
  // number readers pass a local string here, which is how their own value survives a failure.
  value.clear();
  const std::string name = IniSectionName(section);
  if (name.empty() || !key) return 0;
  char buffer[kBufferSize];
  // With "" as the default, a missing key and a key with empty text both give n = 0 and look the
  // same to the caller.
  const DWORD n = GetPrivateProfileString(name.c_str(), key, "", buffer, kBufferSize, IniFilePath().c_str());
  value.assign(buffer, n);
  return n > 0 ? 1 : 0;
}

int IniReadInt(int section, const char* key, int& value) {
  std::string text;
  if (!IniReadString(section, key, text)) return 0;
  value = vqwin::CrtAtoi(text);
  return 1;
}

int IniReadDouble(int section, const char* key, double& value) {
  std::string text;
  if (!IniReadString(section, key, text)) return 0;
  value = vqwin::CrtAtof(text);
  return 1;
}

int IniWriteString(int section, const char* key, const std::string& text) {
  const std::string name = IniSectionName(section);
  if (name.empty() || !key) return 0;
  // An empty text can be written, but IniReadString then answers 0 for that key, as if it were
  // missing.
  return WritePrivateProfileString(name.c_str(), key, text.c_str(), IniFilePath().c_str());
}

int IniWriteInt(int section, const char* key, int value) {
  return IniWriteString(section, key, vqwin::FormatC("%d", value));
}

int IniWriteDouble(int section, const char* key, double value) {
  // Three decimals are kept, so a value does not survive a round trip exactly: 0.13534 is stored
  // as "0.135" and read back as 0.135.
  return IniWriteString(section, key, vqwin::FormatC("%5.3f", value));
}

// ---- Registry ------------------------------------------------------------------------------

VQRegKey::~VQRegKey() { Close(); }

LONG VQRegKey::Open(HKEY parent, const char* subKey, REGSAM access) {
  HKEY key = nullptr;
  const LONG r = RegOpenKeyEx(parent, subKey, 0, access, &key);
  if (r != ERROR_SUCCESS) return r;
  // The old key is closed after the new one is open, so parent may even be the key this object
  // holds.
  Close();
  m_hKey = key;
  return ERROR_SUCCESS;
}

LONG VQRegKey::Close() {
  if (!m_hKey) return ERROR_SUCCESS;
  const LONG r = RegCloseKey(m_hKey);
  // Forgotten even when closing fails, so that a later Close or the destructor does not use the
  // handle a second time.
  m_hKey = nullptr;
  return r;
}

LONG VQRegKey::QueryString(char* buffer, const char* valueName, DWORD* size) {
  if (!buffer || !size || *size == 0) return ERROR_INVALID_PARAMETER;
  DWORD type = REG_NONE;
  // Capacity on the way in, bytes stored on the way out. The caller's *size changes on success
  // alone.
  DWORD n = *size;
  const LONG r = RegQueryValueEx(m_hKey, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &n);
  if (r != ERROR_SUCCESS) return r;
  // An expandable string is accepted but not expanded: a %NAME% part comes back as written.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
  // A value stored without its NUL still ends inside the buffer.
  if (n == 0 || buffer[n - 1] != '\0') {
    // With a 255-byte buffer, 254 bytes without a NUL still fit and get one at index 254; 255 such
    // bytes leave no room and fail.
    if (n >= *size) return ERROR_MORE_DATA;
    buffer[n++] = '\0';
  }
  *size = n;
  return ERROR_SUCCESS;
}

LONG VQRegKey::QueryDword(DWORD& value, const char* valueName) {
  BYTE bytes[4];  // little-endian; a shorter value changes only its own bytes
  // Preloading the old bytes is what lets a short value change just its own part: the two bytes 34
  // 12 read over 0xAABBCCDD give 0xAABB1234.
  for (int k = 0; k < 4; ++k) bytes[k] = static_cast<BYTE>(value >> (8 * k));
  DWORD n = 4;
  const LONG r = RegQueryValueEx(m_hKey, valueName, nullptr, nullptr, bytes, &n);
  if (r == ERROR_SUCCESS)
    value = static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 |
            static_cast<DWORD>(bytes[2]) << 16 | static_cast<DWORD>(bytes[3]) << 24;
  return r;
}

VQAppRegKey::VQAppRegKey() {
  m_isOpen = Open(HKEY_LOCAL_MACHINE, kProgramKey, KEY_ALL_ACCESS) == ERROR_SUCCESS;
}

VQAppRegKey::~VQAppRegKey() = default;

VQAppRegKey* VQAppRegKey::GetOpenKey() {
  // A failed opening in the constructor is not final; each call tries again until one succeeds.
  if (!m_isOpen) m_isOpen = Open(HKEY_LOCAL_MACHINE, kProgramKey, KEY_ALL_ACCESS) == ERROR_SUCCESS;
  return m_isOpen ? this : nullptr;
}

namespace {

std::mutex g_sourceMutex;
std::function<VQAppRegKey*()>& Source() {
  // Allocated once and not freed, so the source can still be asked for while static objects are
  // being destroyed.
  static auto* s = new std::function<VQAppRegKey*()>;
  return *s;
}

// Reads a value of parent\subKey; the parent is the program key unless given.
int ReadString(const char* subKey, const char* valueName, std::string& value, HKEY parent = nullptr) {
  // Required even when another parent is given, so ReadSystemInfoPath also answers 0 without a
  // program key.
  VQAppRegKey* program = GetProgramKey();
  if (!program) return 0;
  VQRegKey key;
  if (key.Open(parent ? parent : program->m_hKey, subKey, KEY_READ) != ERROR_SUCCESS) return 0;
  char buffer[kBufferSize];
  DWORD size = kBufferSize;
  if (key.QueryString(buffer, valueName, &size) != ERROR_SUCCESS) return 0;
  value.assign(buffer);
  return 1;
}

}  // namespace

void SetProgramKeySource(std::function<VQAppRegKey*()> source) {
  std::lock_guard<std::mutex> lock(g_sourceMutex);
  Source() = std::move(source);
}

VQAppRegKey* GetProgramKey() {
  std::function<VQAppRegKey*()> source;
  {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    // Copied under the lock and called after its release; a source that itself calls
    // SetProgramKeySource would otherwise block on this non-recursive mutex.
    source = Source();
  }
  return source ? source() : nullptr;
}

int ReadCompanyName(std::string& value) { return ReadString("ProductInformation", "Company", value); }
int ReadHomePage(std::string& value) { return ReadString("ProductInformation", "HomePage", value); }
int ReadTechSupportEmail(std::string& value) {
  return ReadString("ProductInformation", "TechSupportEmail", value);
}
int ReadLogPath(std::string& value) { return ReadString("Logging", "LogPath", value); }
int ReadSystemInfoPath(std::string& value) {
  return ReadString(kSystemInfoKey, "Path", value, HKEY_LOCAL_MACHINE);
}

int ReadLogOptions(DWORD& value) {
  VQAppRegKey* program = GetProgramKey();
  if (!program) return 0;
  VQRegKey key;
  if (key.Open(program->m_hKey, "Logging", KEY_READ) != ERROR_SUCCESS) return 0;
  // The value is an input as well: bytes that a shorter registry entry does not cover keep what
  // the caller put there.
  return key.QueryDword(value, "Options") == ERROR_SUCCESS ? 1 : 0;
}
