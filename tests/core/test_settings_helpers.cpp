/*
 * Checks the settings helpers against real text files: an ini file in the program folder and a
 * registry file named by an environment variable. The fixture points both at a temporary folder
 * and hands the helpers a key source that yields nothing until a test creates the key object. Ini
 * tests compare the file's exact bytes after writing, or plant raw text and read it back. Registry
 * tests write key text, read it through that key object or a key opened directly, and check what
 * failed reads leave behind.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/VQSettingsHelpers.h"
#include "platform/win/module.h"
#include "tests/platform_win/temp_dir.h"

namespace {

// A program folder and a registry file of the test's own.
class SettingsHelpers : public testing::Test {
 protected:
  void SetUp() override {
    vqwin::SetProgramDirectoryForTesting(dir.path());
    setenv("VQ_REGISTRY", registry.c_str(), 1);
    // The lambda looks at appKey on each call, so a test can create the key object later without
    // installing the source again.
    SetProgramKeySource([this] { return appKey ? appKey->GetOpenKey() : nullptr; });
  }
  // The source goes first because it captures this fixture and reaches into appKey. The
  // environment variable is process-wide and would otherwise carry over into the next test.
  void TearDown() override {
    SetProgramKeySource(nullptr);
    appKey.reset();
    unsetenv("VQ_REGISTRY");
    vqwin::SetProgramDirectoryForTesting("");
  }
  void WriteRegistry(const std::string& body) { TempDir::Write(registry, "REGEDIT4\r\n\r\n" + body); }
  std::string Ini() const { return TempDir::Read(dir.File("VantriqPC.ini")); }

  // Must stay above registry: members are initialised in declaration order, and registry's
  // initialiser calls dir.File.
  TempDir dir;
  std::string registry = dir.File("registry.reg");
  std::unique_ptr<VQAppRegKey> appKey;
};

// Ends with its own line break, so values can be appended directly.
const char kProductKey[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisvane\\Vantriq PC\\ProductInformation]\r\n";
const char kLoggingKey[] = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisvane\\Vantriq PC\\Logging]\r\n";

TEST_F(SettingsHelpers, ProgramDirectoryAndSettingsFile) {
  std::string d = "unchanged";
  EXPECT_EQ(GetProgramDirectory(d), 1);
  EXPECT_EQ(d, dir.path() + "/");
  EXPECT_EQ(IniFilePath(), dir.path() + "/VantriqPC.ini");

  vqwin::SetProgramDirectoryForTesting("");
  char exe[4096];
  const DWORD n = GetModuleFileName(nullptr, exe, sizeof exe);
  ASSERT_GT(n, 0u);
  ASSERT_EQ(GetProgramDirectory(d), 1);
  // The expected folder runs up to and including the last slash: /a/b/tests gives /a/b/.
  EXPECT_EQ(d, std::string(exe, n).substr(0, std::string(exe, n).rfind('/') + 1));
  EXPECT_EQ(d.back(), '/');
}

TEST_F(SettingsHelpers, SectionNames) {
  const char* const names[] = {"",
                               "Lens",
                               "Head",
                               "Detector",
                               "Global",
                               "AlignmentPlot",
                               "ProfilePlot",
                               "PowerDensityPlot",
                               "WindowSettings",
                               "Options",
                               "Propagation",
                               "Pointing",
                               "SecMom",
                               "Tip",
                               ""};
  for (int i = 0; i <= 14; ++i) EXPECT_EQ(IniSectionName(i), names[i]) << i;
  EXPECT_EQ(IniSectionName(-1), "");
}

TEST_F(SettingsHelpers, NumbersAreWrittenInTheCLocaleAndReadBack) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // a decimal comma, if the locale is there
  EXPECT_TRUE(IniWriteDouble(VQINI_LENS, "Wavelength", 632.8));
  EXPECT_TRUE(IniWriteDouble(VQINI_LENS, "Focal", 0.660445));
  EXPECT_TRUE(IniWriteInt(VQINI_HEAD, "Type", -5));
  EXPECT_TRUE(IniWriteString(VQINI_HEAD, "Name", "Head \xB5"));
  // Doubles are stored with three decimals and a point whatever the locale, so 0.660445 becomes
  // 0.660 and reads back as 0.66. The byte B5 passes through unconverted.
  EXPECT_EQ(Ini(), "[Lens]\r\nWavelength=632.800\r\nFocal=0.660\r\n[Head]\r\nType=-5\r\nName=Head \xB5\r\n");
  double w = 0, f = 0;
  int t = 0;
  std::string name;
  EXPECT_EQ(IniReadDouble(VQINI_LENS, "Wavelength", w), 1);
  // Key names match without regard to case: the file holds "Focal" and "Type".
  EXPECT_EQ(IniReadDouble(VQINI_LENS, "focal", f), 1);
  EXPECT_EQ(IniReadInt(VQINI_HEAD, "TYPE", t), 1);
  EXPECT_EQ(IniReadString(VQINI_HEAD, "Name", name), 1);
  EXPECT_EQ(w, 632.8);
  EXPECT_EQ(f, 0.66);
  EXPECT_EQ(t, -5);
  EXPECT_EQ(name, "Head \xB5");
  // The locale is process-wide. The checks above are all EXPECT, which do not leave the test
  // early, so this line is reached even when one fails.
  std::setlocale(LC_ALL, old.c_str());
}

TEST_F(SettingsHelpers, ReadConversionsAndMissingKeys) {
  TempDir::Write(dir.File("VantriqPC.ini"),
                 "[Global]\r\nA=12abc\r\nB=abc\r\nC=inf\r\nD=nan\r\nE=0x1F\r\nF=1e999\r\nG=\r\nH=  -2.5e1\r\n"
                 "I=99999999999\r\nLong=" +
                     std::string(300, 'z') + "\r\n");
  struct Case {
    const char* key;
    int answer;
    int i;
    double d;
  };
  // An answer of 1 means text was found, not that it was a number: "abc" answers 1 and gives 0.
  // Conversion stops at the first character that does not fit, so "12abc" gives 12, and "-2.5e1"
  // gives -2 as an int but -25 as a double. Values too large are held at the type's limit: 1e999
  // becomes the largest double, 99999999999 the largest int. Hexadecimal, inf and nan all read as
  // 0.
  const Case cases[] = {
      {"A", 1, 12, 12.0},      {"B", 1, 0, 0.0},
      {"C", 1, 0, 0.0},        {"D", 1, 0, 0.0},
      {"E", 1, 0, 0.0},        {"F", 1, 1, 1.7976931348623157e308},
      {"G", 0, 77, 7.5},  // empty: the caller's value stays
      {"H", 1, -2, -25.0},     {"I", 1, 2147483647, 99999999999.0},
      {"Missing", 0, 77, 7.5},
  };
  for (const Case& c : cases) {
    // Start values set afresh for each row, so a reader that leaves its argument alone is told
    // apart from one that stores 0.
    int i = 77;
    double d = 7.5;
    EXPECT_EQ(IniReadInt(VQINI_GLOBAL, c.key, i), c.answer) << c.key;
    EXPECT_EQ(IniReadDouble(VQINI_GLOBAL, c.key, d), c.answer) << c.key;
    EXPECT_EQ(i, c.i) << c.key;
    EXPECT_EQ(d, c.d) << c.key;
  }
  std::string s = "old";
  // Unlike the number readers, the string reader does not keep the caller's value when the key is
  // missing.
  EXPECT_EQ(IniReadString(VQINI_GLOBAL, "Missing", s), 0);
  EXPECT_EQ(s, "");
  EXPECT_EQ(IniReadString(VQINI_GLOBAL, "Long", s), 1);
  // A long ini text is cut to 254 characters and still answers 1.
  EXPECT_EQ(s, std::string(254, 'z'));
}

TEST_F(SettingsHelpers, SectionWithoutANameHoldsNothing) {
  // The key really is in the file, so a lookup that let such a section through would find it and
  // change i.
  TempDir::Write(dir.File("VantriqPC.ini"), "[]\r\nKey=1\r\n");
  std::string s;
  int i = 3;
  EXPECT_EQ(IniReadString(14, "Key", s), 0);
  EXPECT_EQ(IniReadInt(0, "Key", i), 0);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(IniWriteInt(14, "Key", 2), 0);
  EXPECT_EQ(Ini(), "[]\r\nKey=1\r\n");
}

TEST_F(SettingsHelpers, WriteFailureIsAnswered) {
  // The folder is never created, so the ini file cannot be written.
  vqwin::SetProgramDirectoryForTesting(dir.File("missing-folder"));
  EXPECT_EQ(IniWriteInt(VQINI_TIP, "StartUp", 1), 0);
}

TEST_F(SettingsHelpers, RegistryReadersThroughTheProgramKey) {
  WriteRegistry(
      std::string(kProductKey) +
      "\"Company\"=\"Brisvane Optics\"\r\n\"HomePage\"=\"http://example.com/vq\"\r\n" +
      "\"TechSupportEmail\"=\"mailto:support@example.com\"\r\n" + kLoggingKey +
      "\"LogPath\"=\"C:\\\\Logs\\\\\"\r\n\"Options\"=dword:40000001\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSInfo]\r\n\"Path\"=\"/usr/bin/msinfo\"\r\n");
  std::string company = "x", home, mail, log, info;
  DWORD options = 7;
  // The registry file is already complete here, so these failures come only from the source
  // returning null.
  EXPECT_EQ(ReadCompanyName(company), 0) << "no application key object yet";
  EXPECT_EQ(company, "x");
  EXPECT_EQ(ReadSystemInfoPath(info), 0);

  appKey = std::make_unique<VQAppRegKey>();
  EXPECT_EQ(appKey->m_isOpen, 1);
  EXPECT_EQ(ReadCompanyName(company), 1);
  EXPECT_EQ(ReadHomePage(home), 1);
  EXPECT_EQ(ReadTechSupportEmail(mail), 1);
  EXPECT_EQ(ReadLogPath(log), 1);
  EXPECT_EQ(ReadLogOptions(options), 1);
  EXPECT_EQ(ReadSystemInfoPath(info), 1);
  EXPECT_EQ(company, "Brisvane Optics");
  EXPECT_EQ(home, "http://example.com/vq");
  EXPECT_EQ(mail, "mailto:support@example.com");
  EXPECT_EQ(log, "C:\\Logs\\");
  EXPECT_EQ(options, 0x40000001u);
  EXPECT_EQ(info, "/usr/bin/msinfo");
}

TEST_F(SettingsHelpers, MissingRegistryLeavesValuesAndIsRetried) {
  appKey = std::make_unique<VQAppRegKey>();  // no file yet
  EXPECT_EQ(appKey->m_isOpen, 0);
  EXPECT_EQ(appKey->m_hKey, nullptr);
  std::string company = "keep";
  DWORD options = 0x1234;
  EXPECT_EQ(ReadCompanyName(company), 0);
  EXPECT_EQ(ReadLogOptions(options), 0);
  EXPECT_EQ(company, "keep");
  EXPECT_EQ(options, 0x1234u);

  // The same key object stays in use: its failed open is not final, and a later read opens it once
  // the file exists.
  WriteRegistry(std::string(kLoggingKey) + "\"Options\"=dword:00000002\r\n");  // the key appears
  EXPECT_EQ(ReadCompanyName(company), 0) << "no ProductInformation key";
  EXPECT_EQ(ReadLogOptions(options), 1);
  EXPECT_EQ(appKey->m_isOpen, 1);
  EXPECT_EQ(options, 2u);
}

TEST_F(SettingsHelpers, StringBufferHolds254Characters) {
  WriteRegistry(std::string(kProductKey) + "\"Company\"=\"" + std::string(254, 'c') +
                "\"\r\n\"HomePage\"=\"" + std::string(255, 'h') +
                "\"\r\n\"TechSupportEmail\"=dword:00000001\r\n");
  appKey = std::make_unique<VQAppRegKey>();
  std::string company, home = "keep", mail = "keep";
  EXPECT_EQ(ReadCompanyName(company), 1);
  EXPECT_EQ(company.size(), 254u);
  // At 255 characters a registry text is refused and the caller's value kept, whereas the ini
  // reader cuts it short.
  EXPECT_EQ(ReadHomePage(home), 0);
  EXPECT_EQ(home, "keep");
  EXPECT_EQ(ReadTechSupportEmail(mail), 0) << "a number is not a text";
  EXPECT_EQ(mail, "keep");
}

TEST_F(SettingsHelpers, QueryDwordReadsAtMostFourBytesOfAnyType) {
  WriteRegistry(std::string(kLoggingKey) + "\"Two\"=hex:01,02\r\n\"Four\"=hex:01,02,03,04\r\n" +
                "\"Five\"=hex:01,02,03,04,05\r\n\"Text\"=\"ab\"\r\n\"Num\"=dword:DEADBEEF\r\n");
  VQRegKey key;
  // The path's case differs from the file's on purpose, as key lookup ignores case.
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "Software\\brisvane\\VANTRIQ PC\\Logging", KEY_READ), ERROR_SUCCESS);
  struct Case {
    const char* name;
    LONG error;
    DWORD value;
  };
  // Bytes land lowest first: 01,02,03,04 reads as 0x04030201. "ab" is stored as 61 62 00 with its
  // terminator, so three bytes change and the top AA stays. Five bytes do not fit, and nothing is
  // written.
  const Case cases[] = {
      {"Two", ERROR_SUCCESS, 0xAAAA0201u},  // only the value's two bytes change
      {"Four", ERROR_SUCCESS, 0x04030201u},
      {"Five", ERROR_MORE_DATA, 0xAAAAAAAAu},
      {"Text", ERROR_SUCCESS, 0xAA006261u},
      {"Num", ERROR_SUCCESS, 0xDEADBEEFu},
      {"Missing", ERROR_FILE_NOT_FOUND, 0xAAAAAAAAu},
  };
  for (const Case& c : cases) {
    DWORD v = 0xAAAAAAAAu;
    EXPECT_EQ(key.QueryDword(v, c.name), c.error) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
}

TEST_F(SettingsHelpers, RegKeyOpenFailureKeepsTheHeldKey) {
  WriteRegistry(std::string(kLoggingKey) + "\"LogPath\"=\"/tmp\"\r\n");
  VQRegKey key;
  // Closing a key that was never opened counts as success.
  EXPECT_EQ(key.Close(), ERROR_SUCCESS);
  ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brisvane\\Vantriq PC\\Logging", KEY_READ), ERROR_SUCCESS);
  HKEY held = key.m_hKey;
  EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nowhere", KEY_READ), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key.m_hKey, held);
  char buf[16];
  DWORD size = sizeof buf;
  // A successful query shows that the handle is still open after the failed Open, not merely that
  // its value is unchanged.
  EXPECT_EQ(key.QueryString(buf, "LogPath", &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "/tmp");
  // The size goes in as the buffer's capacity and comes back as the bytes stored, terminator
  // included: four characters plus one.
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(key.Close(), ERROR_SUCCESS);
  EXPECT_EQ(key.m_hKey, nullptr);
}

}  // namespace
