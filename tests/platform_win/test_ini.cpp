/*
 * Checks the INI profile calls on files whose exact bytes are known, and the text-to-number
 * conversions on plain strings. The fixture gives each INI test its own folder and one path in it,
 * where no file exists until the test or a profile write creates it. Reading tests put bytes there
 * and compare the text that comes back through Get. Writing tests compare the whole file as
 * binary, since line ends, comments and the spelling of untouched lines must survive. Some do
 * both, to show that the reading and writing sides agree on how names are matched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/crt.h"
#include "platform/win/ini.h"
#include "tests/platform_win/temp_dir.h"

namespace {

class Ini : public testing::Test {
 protected:
  // The buffer is 8 bytes longer than the size the call is told and is filled with '#', so the
  // check at buf[n] proves that the call wrote the NUL itself. The count n leaves that NUL out.
  // Cutting by n and not at the first NUL keeps the NULs inside section and key lists.
  std::string Get(const char* section, const char* key, const char* def = "", DWORD size = 255) {
    std::string buf(size + 8, '#');
    DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, file.c_str());
    EXPECT_EQ(buf[n], '\0');
    return buf.substr(0, n);
  }
  TempDir dir;
  // Must stay below dir: members are initialised in the order of their declaration, and this one
  // uses dir.
  std::string file = dir.File("VantriqPC.ini");
};

TEST_F(Ini, ReadSemantics) {
  TempDir::Write(file,
                 "top=outside\r\n"
                 "[Lens]\r\n"
                 "Name = Lens A  \r\n"
                 "name=second\r\n"
                 "Quoted=\"  spaced  \"\r\n"
                 "Single='x'\r\n"
                 "Mismatch=\"x'\r\n"
                 "Comment=v ; c\r\n"
                 "; Hidden=1\r\n"
                 "Empty=\r\n"
                 "  [ Head ]  \n"
                 "Serial=\t1234\t\n"
                 "[lens]\r\n"
                 "Other=late\r\n"
                 "[Detector]\r\n"
                 "Last=no line end");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Lens", "Name", "Lens A"},        // trimmed
      {"LENS", "NAME", "Lens A"},        // no regard to case, first match wins
      {"Lens", "Quoted", "  spaced  "},  // one pair of quotes stripped
      {"Lens", "Single", "x"},
      {"Lens", "Mismatch", "\"x'"},
      {"Lens", "Comment", "v ; c"},  // no inline comments
      {"Lens", "; Hidden", ""},      // comment lines are not keys
      {"Lens", "Hidden", ""},
      {"Lens", "Empty", ""},
      {"Lens", "top", ""},         // lines before any section belong to none
      {"Head", "Serial", "1234"},  // LF line ends, padded section name
      {"Lens", "Other", ""},       // only the first [Lens] counts
      {"Detector", "Last", "no line end"},
      {"Missing", "Name", ""},
  };
  // With "" as the default, an absent key and an empty value look the same here;
  // WrittenValuesReadBack tells them apart with a default of "d".
  for (const Case& c : cases) EXPECT_EQ(Get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(Ini, DefaultsAndBufferSize) {
  TempDir::Write(file, "[S]\r\nLong=" + std::string(300, 'a') + "\r\nShort=abc\r\n");
  EXPECT_EQ(Get("S", "Long").size(), 254u);  // 255-byte buffer: 254 characters and NUL
  // A size of 3 leaves room for two characters and the NUL, so "abc" comes back as "ab".
  EXPECT_EQ(Get("S", "Short", "", 3), "ab");
  EXPECT_EQ(Get("S", "Nope", "dflt  "), "dflt");  // trailing blanks of the default go
  EXPECT_EQ(Get("S", "Nope", nullptr), "");
  // With a size of 0 there is no room even for a NUL: the call returns 0 and must leave the buffer
  // as it was.
  std::string buf(4, '#');
  EXPECT_EQ(GetPrivateProfileString("S", "Short", "", buf.data(), 0, file.c_str()), 0u);
  EXPECT_EQ(buf, "####");
  const std::string missing = dir.File("none.ini");
  char b[16];
  // A file that does not exist is no error for a read: the default "d" is copied and its length,
  // 1, returned.
  EXPECT_EQ(GetPrivateProfileString("S", "Short", "d", b, sizeof b, missing.c_str()), 1u);
  EXPECT_STREQ(b, "d");
}

TEST_F(Ini, ListsSectionsAndKeys) {
  TempDir::Write(file, "[A]\r\nx=1\r\ny=2\r\n[B]\r\n");
  // A null section lists the sections, and a null key the keys of one section. Each name ends in a
  // NUL that is part of the count, so A and B give 4. The explicit length is needed because a
  // plain literal would end at the first NUL.
  EXPECT_EQ(Get(nullptr, nullptr), std::string("A\0B\0", 4));
  EXPECT_EQ(Get("a", nullptr), std::string("x\0y\0", 4));
  // The full list "x\0y\0" and its closing NUL need 5 bytes. With 4 the count is 4 - 2 = 2, which
  // leaves "x\0" and, as Get checks, a NUL behind it.
  EXPECT_EQ(Get("A", nullptr, "", 4), std::string("x\0", 2));  // cut short: size - 2
}

TEST_F(Ini, GetIntReadsTheLeadingNumber) {
  // The default of 5 is for a missing key (e) or an empty value (d). Text without a leading number
  // (b) gives 0 instead. The result is unsigned, so -7 shows only after the cast to int.
  TempDir::Write(file, "[S]\r\na=12abc\r\nb=abc\r\nc= -7\r\nd=\r\n");
  EXPECT_EQ(GetPrivateProfileInt("S", "a", 5, file.c_str()), 12u);
  EXPECT_EQ(GetPrivateProfileInt("S", "b", 5, file.c_str()), 0u);
  EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("S", "c", 5, file.c_str())), -7);
  EXPECT_EQ(GetPrivateProfileInt("S", "d", 5, file.c_str()), 5u);
  EXPECT_EQ(GetPrivateProfileInt("S", "e", 5, file.c_str()), 5u);
}

TEST_F(Ini, WritesKeepEveryOtherByte) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  // Mixes CRLF and LF line ends, a comment, a blank line and a padded key, so that a write which
  // normalised the lines it should leave alone would show.
  const std::string head =
      "; settings\r\n[Lens]\r\nName=A\r\n  ; note \r\nForeign = keep\r\n\r\n[Head]\nSerial=1\n";
  // A null value deletes the key; a null key deletes the section together with the blank line that
  // ends it. A replaced line takes the caller's spelling of the key, and a new key goes after the
  // section's last key, ahead of the blank line.
  const Case cases[] = {
      {"replace in place, other case", head, "LENS", "name", "B",
       "; settings\r\n[Lens]\r\nname=B\r\n  ; note \r\nForeign = keep\r\n\r\n[Head]\nSerial=1\n"},
      {"replace keeps an LF line end", head, "Head", "Serial", "2",
       "; settings\r\n[Lens]\r\nName=A\r\n  ; note \r\nForeign = keep\r\n\r\n[Head]\nSerial=2\n"},
      {"new key after the section's last key", head, "Lens", "Focal", "100",
       "; settings\r\n[Lens]\r\nName=A\r\n  ; note \r\nForeign = "
       "keep\r\nFocal=100\r\n\r\n[Head]\nSerial=1\n"},
      {"new section appended", head, "Tip", "StartUp", "1", head + "[Tip]\r\nStartUp=1\r\n"},
      {"appended after a last line without end", "[A]\r\nx=1", "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
      {"new key after a last line without end", "[A]\r\nx=1", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
      {"new key in an empty section", "[A]\r\n[B]\r\n", "A", "y", "2", "[A]\r\ny=2\r\n[B]\r\n"},
      {"delete a key", head, "Lens", "Name", nullptr,
       "; settings\r\n[Lens]\r\n  ; note \r\nForeign = keep\r\n\r\n[Head]\nSerial=1\n"},
      {"delete a section", head, "Lens", nullptr, nullptr, "; settings\r\n[Head]\nSerial=1\n"},
      {"Windows-1252 bytes kept", "[A]\r\nu=\xB5m\r\n", "A", "m", "M\xB2", "[A]\r\nu=\xB5m\r\nm=M\xB2\r\n"},
      {"missing file is created", "", "Global", "Version", "1.0", "[Global]\r\nVersion=1.0\r\n"},
  };
  for (const Case& c : cases) {
    // An empty "before" stands for no file at all, so the one left by the previous case has to go.
    if (c.before.empty()) std::remove(file.c_str());
    else TempDir::Write(file, c.before);
    EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str())) << c.name;
    EXPECT_EQ(TempDir::Read(file), c.after) << c.name;
  }
}

// Every successful write reads back, a second write of the same key changes nothing, and no
// other key's value moves.
TEST_F(Ini, EveryWriteReadsBackAndLeavesTheOtherKeys) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    std::string after;
  };
  // Blanks around names are dropped both when matching and when writing. A lone CR at the end is
  // completed to CRLF before something is appended, but stays as it is when its own line is
  // replaced. Added lines end in CRLF even in an LF file.
  const Case cases[] = {
      {"key name with blanks", "[Lens]\r\nName=A\r\nType=1\r\n", "Lens", "  Name\t",
       "[Lens]\r\nName=v\r\nType=1\r\n"},
      {"section name with blanks", "[Lens]\r\nName=A\r\n", " Lens ", "Name", "[Lens]\r\nName=v\r\n"},
      {"new names with blanks", "[Lens]\r\nName=A\r\n", " Tip ", " StartUp ",
       "[Lens]\r\nName=A\r\n[Tip]\r\nStartUp=v\r\n"},
      {"last line ends in a lone CR, new key", "[A]\r\nx=1\r", "A", "y", "[A]\r\nx=1\r\ny=v\r\n"},
      {"last line ends in a lone CR, new section", "[A]\r\nx=1\r", "B", "y", "[A]\r\nx=1\r\n[B]\r\ny=v\r\n"},
      {"last line ends in a lone CR, replaced", "[A]\r\nx=1\r", "A", "x", "[A]\r\nx=v\r"},
      {"LF file without a last line end", "[A]\nx=1\n[B]\nz=3", "B", "w", "[A]\nx=1\n[B]\nz=3\r\nw=v\r\n"},
  };
  // Every section and key of a file with its value.
  auto values = [this]() {
    std::vector<std::string> out;
    // 4096 bytes instead of Get's usual 255, so that a list is not cut short and a key missed.
    const std::string sections = Get(nullptr, nullptr, "", 4096);
    // Steps from name to name: for "A\0B\0" s is 0, 2 and then 4, the size, which ends the loop.
    // This relies on the last name's NUL being in the string; otherwise find would give npos, and
    // npos + 1 would start again at 0.
    for (size_t s = 0; s < sections.size(); s = sections.find('\0', s) + 1) {
      const std::string section = sections.c_str() + s;
      const std::string keys = Get(section.c_str(), nullptr, "", 4096);
      for (size_t k = 0; k < keys.size(); k = keys.find('\0', k) + 1) {
        const std::string key = keys.c_str() + k;
        out.push_back(section + "/" + key + "=" + Get(section.c_str(), key.c_str()));
      }
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir::Write(file, c.before);
    // Taken before the write, so it still holds the old value of the key, if there was one.
    std::vector<std::string> expected = values();
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, "v", file.c_str()));
    EXPECT_EQ(TempDir::Read(file), c.after);
    EXPECT_EQ(Get(c.section, c.key), "v");
    // If the padded names were not matched to the trimmed ones in the file, this write would add a
    // second line and the bytes would change.
    ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, "v", file.c_str()));
    EXPECT_EQ(TempDir::Read(file), c.after) << "the second write found the first";
    // Only the written key differs from the file before.
    std::vector<std::string> now = values();
    auto trimmed = [](std::string s) {
      while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
      while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
      return s;
    };
    // The closing '=' makes the prefix match one key exactly: "Lens/Name=" does not match a key
    // that merely begins with Name.
    const std::string written = trimmed(c.section) + "/" + trimmed(c.key) + "=";
    // The entry goes from both lists, as it may be in both with different values, or only in the
    // later one when the key is new.
    for (auto* list : {&expected, &now})
      list->erase(std::remove_if(list->begin(), list->end(),
                                 [&](const std::string& v) { return v.rfind(written, 0) == 0; }),
                  list->end());
    EXPECT_EQ(now, expected);
  }
}

TEST_F(Ini, WrittenValuesReadBack) {
  ASSERT_TRUE(WritePrivateProfileString("Options", "Text", "  a=b ; c  ", file.c_str()));
  EXPECT_EQ(Get("Options", "Text"), "a=b ; c");
  ASSERT_TRUE(WritePrivateProfileString("Options", "Text", "", file.c_str()));
  // The default "d" is not used, because a key with an empty value counts as present.
  EXPECT_EQ(Get("Options", "Text", "d"), "");
  EXPECT_EQ(TempDir::Read(file), "[Options]\r\nText=\r\n");
}

TEST_F(Ini, RefusesWritesThatWouldNotReadBackAndKeepsTheFile) {
  TempDir::Write(file, "[A]\r\nx=1\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Refused are line breaks in any of the three parts, ']' in a section, '=' in a key, an empty
  // key, a key that starts with '[' once its blanks are gone, and a null section. Each would be
  // read back as something else or not at all.
  const Case cases[] = {
      {"A", "x", "1\r\n[B]"}, {"A", "x\n", "1"}, {"A\r", "x", "1"}, {"A]", "x", "1"},
      {"A", "x=y", "1"},      {"A", "", "1"},    {"A", " [x", "1"}, {nullptr, "x", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(TempDir::Read(file), "[A]\r\nx=1\r\n");
}

TEST_F(Ini, ReplacingKeepsTheFilesModeAndLinks) {
  namespace fs = std::filesystem;
  const std::string real = dir.File("real.ini");
  TempDir::Write(real, "[A]\r\nx=1\r\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The INI path is now a link to real.ini, so the write has to change the target and not put a
  // plain file in the link's place.
  fs::create_symlink(real, file);
  ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", file.c_str()));
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(TempDir::Read(real), "[A]\r\nx=2\r\n");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The two expected entries are real.ini and the link.
  size_t entries = 0;
  for (auto it = fs::directory_iterator(dir.path()); it != fs::directory_iterator(); ++it) ++entries;
  EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}

TEST_F(Ini, WriteIntoAMissingFolderFails) {
  const std::string bad = dir.File("no/such/VantriqPC.ini");
  EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", bad.c_str()));
}

TEST(CrtConversions, AtoiAndAtofAsTheWindowsRunTime) {
  struct Case {
    const char* text;
    int i;
    double d;
  };
  // An exponent without digits is ignored, so "1e+" is 1. Words for infinity and hexadecimal,
  // which the C standard's strtod accepts, give 0 here. Values out of range stop at the limit:
  // "99999999999" becomes 2147483647 as an int, and "1e999" the largest finite double. The
  // smallest int is written as a difference because 2147483648 does not fit an int.
  const Case cases[] = {
      {"12abc", 12, 12.0},
      {"abc", 0, 0.0},
      {"  -7.5e1x", -7, -75.0},
      {"+3", 3, 3.0},
      {".5", 0, 0.5},
      {"1e", 1, 1.0},
      {"1e+", 1, 1.0},
      {"632.800", 632, 632.8},
      {"inf", 0, 0.0},
      {"nan", 0, 0.0},
      {"-infinity", 0, 0.0},
      {"0x1A", 0, 0.0},
      {"99999999999", 2147483647, 99999999999.0},
      {"-99999999999", -2147483647 - 1, -99999999999.0},
      {"1e999", 1, 1.7976931348623157e308},
      {"-1e999", -1, -1.7976931348623157e308},
      {"1e-999", 1, 0.0},
      {"", 0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vqwin::CrtAtoi(c.text), c.i) << c.text;
    EXPECT_EQ(vqwin::CrtAtof(c.text), c.d) << c.text;
  }
  EXPECT_EQ(vqwin::CrtAtoi(static_cast<const char*>(nullptr)), 0);
}

}  // namespace
