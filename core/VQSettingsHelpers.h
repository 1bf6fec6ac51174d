// Program folder, settings file and registry helpers. The settings file "VantriqPC.ini"
// lies in the program folder and is read and written key by key; sections are chosen by
// number (IniSectionName). The program's registry key is only read.
#pragma once

#include <functional>
#include <string>

#include "platform/win/registry.h"
#include "platform/win/win32.h"

// ---- Program folder and settings file ----------------------------------------------------

// dir := the executable's folder with its final separator ("/"); answers 1 (0 when the
// executable's path cannot be found).
int GetProgramDirectory(std::string& dir);
// The program folder followed by "VantriqPC.ini".
std::string IniFilePath();

// Section numbers of the settings file.
enum VQIniSection {
  VQINI_LENS = 1,
  VQINI_HEAD = 2,
  VQINI_DETECTOR = 3,
  VQINI_GLOBAL = 4,
  VQINI_ALIGNMENTPLOT = 5,
  VQINI_PROFILEPLOT = 6,
  VQINI_POWERDENSITYPLOT = 7,
  VQINI_WINDOWSETTINGS = 8,
  VQINI_OPTIONS = 9,
  VQINI_PROPAGATION = 10,
  VQINI_POINTING = 11,
  VQINI_SECMOM = 12,
  VQINI_TIP = 13,
};

// "Lens", "Head", ... for 1 to 13; the empty name for any other number.
std::string IniSectionName(int number);

// value := the key's text (at most 254 characters), "" when missing; answers 1 when at
// least one character was read. Sections without a name never hold keys.
int IniReadString(int section, const char* key, std::string& value);
// A non-empty text sets value to its leading decimal number (atoi / atof: "12abc" is 12,
// "abc" is 0; never infinite or NaN) and answers 1; otherwise value stays and the answer is 0.
int IniReadInt(int section, const char* key, int& value);
int IniReadDouble(int section, const char* key, double& value);
// Write the text, "%d" or "%5.3f" (C locale); non-zero on success, 0 on failure (also for
// a section without a name).
int IniWriteString(int section, const char* key, const std::string& text);
int IniWriteInt(int section, const char* key, int value);
int IniWriteDouble(int section, const char* key, double value);

// ---- Registry ------------------------------------------------------------------------------

// One open registry key (closed by Close and by the destructor).
class VQRegKey {
 public:
  VQRegKey() = default;
  ~VQRegKey();
  VQRegKey(const VQRegKey&) = delete;
  VQRegKey& operator=(const VQRegKey&) = delete;

  // Opens parent\subKey; on success it replaces the held key (closed first), on failure
  // the held key stays. Answers the registry's error code (ERROR_SUCCESS = 0).
  LONG Open(HKEY parent, const char* subKey, REGSAM access);
  // Closes the held key; 0 when none is held.
  LONG Close();
  // Reads a string value into buffer (*size bytes in, bytes used out, NUL included).
  // Values of other types answer ERROR_INVALID_DATA.
  LONG QueryString(char* buffer, const char* valueName, DWORD* size);
  // Reads at most 4 bytes of the value, whatever its type; a longer value fails and a
  // shorter one changes only its bytes of value.
  LONG QueryDword(DWORD& value, const char* valueName);

  HKEY m_hKey = nullptr;
};

// The program's key HKEY_LOCAL_MACHINE\SOFTWARE\Brisvane\Vantriq PC, opened at construction.
class VQAppRegKey : public VQRegKey {
 public:
  VQAppRegKey();
  virtual ~VQAppRegKey();
  // This object when the key is open (trying to open it again when it is not), else null.
  VQAppRegKey* GetOpenKey();

  int m_isOpen = 0;
};

// The program key that the application object holds: the application installs its source
// at start-up; without one the readers below find no key and answer 0.
void SetProgramKeySource(std::function<VQAppRegKey*()> source);
VQAppRegKey* GetProgramKey();

// Values under the program key ("ProductInformation": Company, HomePage,
// TechSupportEmail; "Logging": LogPath, Options) and the system-information program's
// path. 1 when read (strings of at most 254 characters), else 0 with value unchanged.
int ReadCompanyName(std::string& value);
int ReadHomePage(std::string& value);
int ReadTechSupportEmail(std::string& value);
int ReadLogPath(std::string& value);
int ReadSystemInfoPath(std::string& value);
int ReadLogOptions(DWORD& value);
