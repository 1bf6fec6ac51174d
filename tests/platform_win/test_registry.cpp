/*
 * Checks the registry calls against a .reg text file that stands in for the Windows registry. The
 * fixture points VQ_REGISTRY at a file in a fresh folder; a test writes that file and then opens
 * keys and queries values as a Windows program would. Most lookups go through Query, which opens a
 * key under HKEY_LOCAL_MACHINE, reads one value as raw bytes and closes the key. Strings are
 * compared with their closing NUL, because the sizes the calls report count it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win/registry.h"
#include "tests/platform_win/temp_dir.h"

namespace {

class Registry : public testing::Test {
 protected:
  void SetUp() override { setenv("VQ_REGISTRY", file.c_str(), 1); }
  void TearDown() override { unsetenv("VQ_REGISTRY"); }
  // Reads a value of an HKLM key as bytes; "" with the error in *error when it fails.
  std::string Query(const char* key, const char* name, LONG* error, DWORD* type = nullptr, DWORD size = 256) {
    HKEY k = nullptr;
    *error = RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k);
    if (*error != ERROR_SUCCESS) return std::string();
    // size goes in as the capacity and comes back as the number of bytes of the value, which is
    // where the result is cut.
    std::string buf(size, '\0');
    *error = RegQueryValueEx(k, name, nullptr, type, reinterpret_cast<BYTE*>(buf.data()), &size);
    // Comes before the result is looked at, so the key is closed after a failed query too.
    EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    return *error == ERROR_SUCCESS ? buf.substr(0, size) : std::string();
  }
  TempDir dir;
  std::string file = dir.File("registry.reg");
};

TEST_F(Registry, FileLocation) {
  EXPECT_EQ(vqwin::RegistryFilePath(), file);
  const char* home = std::getenv("HOME");
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // Copied because the pointers from getenv may no longer hold the old text once setenv or
  // unsetenv has run.
  const std::string oldHome = home ? home : "", oldXdg = xdg ? xdg : "";
  unsetenv("VQ_REGISTRY");
  // VQ_REGISTRY wins over XDG_CONFIG_HOME, and that over HOME with ".config" added. Each is
  // removed in turn to let the next one show.
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(vqwin::RegistryFilePath(), "/cfg/VantriqPC/registry.reg");
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", "/home/op", 1);
  EXPECT_EQ(vqwin::RegistryFilePath(), "/home/op/.config/VantriqPC/registry.reg");
  if (home) setenv("HOME", oldHome.c_str(), 1);
  if (xdg) setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
}

TEST_F(Registry, ValuesOfEachForm) {
  TempDir::Write(file,
                 "REGEDIT4\r\n\r\n"
                 "; a comment\r\n"
                 "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisvane\\Vantriq PC\\ProductInformation]\r\n"
                 "\"Company\"=\"Brisvane \\\"Optics\\\" \\\\ Co\"\r\n"
                 "@=\"default\"\r\n"
                 "\"Number\"=dword:0000002a\r\n"
                 "\"Bytes\"=hex:01,02,\\\r\n"
                 "  ff\r\n"
                 "\"Expand\"=hex(2):41,00\r\n"
                 "\"Broken\"=dword:xyz\r\n"
                 "\"Unit\"=\"\xB5m\"\r\n"
                 "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Gone]\r\n"
                 "\"Lost\"=\"x\"\r\n");
  // Spelled in another case than in the file, since key names match without regard to case.
  const char* key = "software\\BRISVANE\\vantriq pc\\ProductInformation";
  struct Case {
    const char* name;
    LONG error;
    DWORD type;
    std::string bytes;
  };
  // The explicit lengths take in the closing NUL: the company text is 22 characters once its
  // escapes are undone, so 23 bytes. The dword 0000002a is stored low byte first, as 2a 00 00 00.
  // A null and an empty name both mean the key's default value, written as "@". An entry that
  // cannot be parsed counts as missing and does not harm the lines after it.
  const Case cases[] = {
      {"Company", ERROR_SUCCESS, REG_SZ, std::string("Brisvane \"Optics\" \\ Co\0", 23)},
      {"COMPANY", ERROR_SUCCESS, REG_SZ, std::string("Brisvane \"Optics\" \\ Co\0", 23)},
      {nullptr, ERROR_SUCCESS, REG_SZ, std::string("default\0", 8)},
      {"", ERROR_SUCCESS, REG_SZ, std::string("default\0", 8)},
      {"Number", ERROR_SUCCESS, REG_DWORD, std::string("\x2a\0\0\0", 4)},
      {"Bytes", ERROR_SUCCESS, REG_BINARY, "\x01\x02\xff"},
      {"Expand", ERROR_SUCCESS, REG_EXPAND_SZ, std::string("A\0", 2)},
      {"Unit", ERROR_SUCCESS, REG_SZ, std::string("\xB5m\0", 3)},
      {"Broken", ERROR_FILE_NOT_FOUND, REG_NONE, ""},
      {"Missing", ERROR_FILE_NOT_FOUND, REG_NONE, ""},
  };
  for (const Case& c : cases) {
    LONG error = -1;
    DWORD type = REG_NONE;
    EXPECT_EQ(Query(key, c.name, &error, &type), c.bytes) << (c.name ? c.name : "(null)");
    EXPECT_EQ(error, c.error) << (c.name ? c.name : "(null)");
    if (c.error == ERROR_SUCCESS) {
      EXPECT_EQ(type, c.type);
    }
  }
  LONG error = 0;
  Query("SOFTWARE\\Gone", "Lost", &error);
  EXPECT_EQ(error, ERROR_FILE_NOT_FOUND) << "deletion entries add nothing";
}

TEST_F(Registry, Utf8FileIsReadAsWindows1252) {
  // The file is valid UTF-8, so C2 B5 becomes the single byte B5 and the euro sign's three bytes
  // become 80: four characters and a NUL make 5. The lone B5 in ValuesOfEachForm is not valid
  // UTF-8 and is taken as it is.
  TempDir::Write(file, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\n\"Unit\"=\"\xC2\xB5m \xE2\x82\xAC\"\n");
  LONG error = -1;
  EXPECT_EQ(Query("SOFTWARE\\A", "Unit", &error), std::string("\xB5m \x80\0", 5));
}

TEST_F(Registry, KeysExistThroughTheirSubkeysAndMissingFileIsMissingKey) {
  HKEY k = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(k, nullptr);
  TempDir::Write(file,
                 "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisvane\\Vantriq PC\\Logging]\r\n"
                 "\"Options\"=dword:00000001\r\n[HKEY_CURRENT_USER\\Software\\X]\r\n\"v\"=\"u\"\r\n");
  HKEY program = nullptr, logging = nullptr, user = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brisvane\\Vantriq PC", 0, KEY_ALL_ACCESS, &program),
            ERROR_SUCCESS);
  // Neither this key's parent nor SOFTWARE has a section of its own in the file; a key exists as
  // soon as a longer path runs through it. The match is by whole path parts, so "Log" does not
  // find "Logging".
  ASSERT_EQ(RegOpenKeyEx(program, "Logging", 0, KEY_READ, &logging), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyEx(program, "Log", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND) << "prefixes are not keys";
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\X", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\X", 0, KEY_READ, &user), ERROR_SUCCESS);
  DWORD v = 0, size = 4;
  EXPECT_EQ(RegQueryValueEx(logging, "Options", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(v, 1u);
  for (HKEY h : {program, logging, user}) EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  // A closed handle is refused by each of the three calls, even as the parent of another key.
  EXPECT_EQ(RegCloseKey(program), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueEx(program, "Options", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegOpenKeyEx(program, "Logging", 0, KEY_READ, &k), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, BufferSizesCountTheNul) {
  TempDir::Write(file, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n\"s254\"=\"" +
                           std::string(254, 'a') + "\"\r\n\"s255\"=\"" + std::string(255, 'b') + "\"\r\n");
  LONG error = -1;
  // 254 characters and the NUL fill the 255 bytes exactly; one character more needs 256 and fails
  // with ERROR_MORE_DATA.
  EXPECT_EQ(Query("SOFTWARE\\A", "s254", &error, nullptr, 255).size(), 255u);
  EXPECT_EQ(error, ERROR_SUCCESS);
  Query("SOFTWARE\\A", "s255", &error, nullptr, 255);
  EXPECT_EQ(error, ERROR_MORE_DATA);

  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\A", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD size = 3;
  char small[3] = {'x', 'x', 'x'};
  EXPECT_EQ(RegQueryValueEx(k, "s255", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
            ERROR_MORE_DATA);
  EXPECT_EQ(size, 256u) << "the size it needs";
  EXPECT_EQ(small[0], 'x') << "nothing written";
  size = 0;
  // Without a buffer the call only reports the size and succeeds although size came in as 0. A
  // caller can ask this way before it allocates.
  EXPECT_EQ(RegQueryValueEx(k, "s254", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 255u);
  RegCloseKey(k);
}

}  // namespace
