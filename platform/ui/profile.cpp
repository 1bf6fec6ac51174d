// The application's profile: its settings (the recent-file list) in a profile (INI) file of
// the user's configuration folder, where the registry key of the Windows program keeps
// them: <config>/<registry key>/<profile name>.ini, or <config>/<profile name>.ini
// without a registry key. Values are written in quotes so that a path keeps its blanks.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/win/ini.h"

namespace vqui {
namespace {

std::mutex g_mutex;
std::string& ConfigOverride() {
  static auto* s = new std::string;
  return *s;
}
std::vector<std::string>& Arguments() {
  static auto* a = new std::vector<std::string>;
  return *a;
}

// A name that stays one file name: no folder separators, no "." or "..".
std::string FileNamePart(const std::string& name, const char* fallback) {
  std::string out;
  for (char c : name) out += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
  if (out.empty()) return fallback;
  if (out == "." || out == "..") return "_";
  return out;
}

// Creates the folders of the path that are missing; answers whether the last one exists.
bool MakeFolders(const std::string& folder) {
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i < folder.size() && folder[i] != '/') continue;
    const std::string part = folder.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void SetCommandLine(int argc, char** argv) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Arguments().clear();
  for (int i = 1; i < argc && argv; ++i)
    if (argv[i]) Arguments().push_back(argv[i]);
}

std::vector<std::string> CommandLineArguments() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Arguments();
}

std::string UserConfigFolder() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!ConfigOverride().empty()) return ConfigOverride();
  }
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/VantriqPC/";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.config/VantriqPC/";
}

void SetUserConfigFolderForTesting(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ConfigOverride() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string ProfileFilePath(const CWinApp& app) {
  const std::string profile = FileNamePart(
      app.m_pszProfileName ? app.m_pszProfileName : (app.m_pszAppName ? app.m_pszAppName : ""), "profile");
  std::string folder = UserConfigFolder();
  if (app.m_pszRegistryKey && *app.m_pszRegistryKey)
    folder += FileNamePart(app.m_pszRegistryKey, "profile") + "/";
  return folder + profile + ".ini";
}

}  // namespace vqui

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  m_registryKey = lpszRegistryKey ? lpszRegistryKey : "";
  m_pszRegistryKey = m_registryKey.c_str();
  m_profileName = m_appName;
  m_pszProfileName = m_profileName.c_str();
}

std::string CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  if (!lpszSection || !lpszEntry) return lpszDefault ? lpszDefault : "";
  const std::string path = vqui::ProfileFilePath(*this);
  std::vector<char> buffer(8192);
  const DWORD n = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "",
                                            buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  return std::string(buffer.data(), n);
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  if (!lpszSection) return FALSE;
  const std::string path = vqui::ProfileFilePath(*this);
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && !vqui::MakeFolders(path.substr(0, slash))) return FALSE;
  if (!lpszEntry || !lpszValue)  // deletes the section or the entry
    return ::WritePrivateProfileString(lpszSection, lpszEntry, nullptr, path.c_str());
  const std::string quoted = "\"" + std::string(lpszValue) + "\"";
  return ::WritePrivateProfileString(lpszSection, lpszEntry, quoted.c_str(), path.c_str());
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  if (!lpszSection || !lpszEntry) return static_cast<UINT>(nDefault);
  const std::string path = vqui::ProfileFilePath(*this);
  return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, path.c_str());
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  return WriteProfileString(lpszSection, lpszEntry, std::to_string(nValue).c_str());
}
