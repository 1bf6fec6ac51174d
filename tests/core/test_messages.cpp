/*
 * Checks when a message is shown in a box, when it goes to the log file, and what the log then
 * holds. The fixture keeps the program folder and the registry file in a temporary folder and
 * replaces the message box by a handler that records text and style and returns a fixed answer. A
 * test usually writes the logging settings, opens the log, sends messages, closes the log and
 * reads the file back. The mask stays in the process once it has been read, so rows with different
 * masks need ResetLoggingMasks between them.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/VQMessage.h"
#include "core/VQSettingsHelpers.h"
#include "platform/win/clock.h"
#include "platform/win/module.h"
#include "platform/win/msgbox.h"
#include "platform/win/timefmt.h"
#include "tests/platform_win/temp_dir.h"

namespace {

// A program folder, a registry file and a scripted message box of the test's own.
class Messages : public testing::Test {
 protected:
  void SetUp() override {
    vqwin::SetProgramDirectoryForTesting(dir.path());
    setenv("VQ_REGISTRY", registry.c_str(), 1);
    appKey = std::make_unique<VQAppRegKey>();
    SetProgramKeySource([this] { return appKey->GetOpenKey(); });
    ResetLoggingMasks();
    oldHandler =
        vqwin::SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT type) {
          shown.push_back(text);
          types.push_back(type);
          return answer;
        });
  }
  // The key source and the message box handler capture the fixture, so both must be taken out
  // before it is destroyed.
  void TearDown() override {
    CloseLogFile();
    vqwin::SetMessageBoxHandler(oldHandler);
    vqwin::SetWallClock(nullptr);
    SetProgramKeySource(nullptr);
    unsetenv("VQ_REGISTRY");
    vqwin::SetProgramDirectoryForTesting("");
    ResetLoggingMasks();
  }
  // An empty folderLine leaves LogPath out, and the log then lands in the program folder, where
  // logFile points.
  void SetLogging(const std::string& folderLine, unsigned mask) {
    char line[64];
    std::snprintf(line, sizeof line, "\"Options\"=dword:%08x\r\n", mask);
    TempDir::Write(registry,
                   "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brisvane\\Vantriq PC\\Logging]\r\n" +
                       folderLine + line);
  }
  // The log's lines without their time stamps.
  std::string LoggedTexts(const std::string& file) {
    std::string out;
    // The stamp ends with ", 2011 -- ", ten characters from the comma on, so the text starts at
    // the comma's position plus 10.
    for (const std::string& line : Lines(TempDir::Read(file))) out += line.substr(line.find(", ") + 10) + "|";
    return out;
  }
  // Splits at CR LF. A final CR LF adds no empty line, while a last piece without one still
  // counts, so a torn line is not lost.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t e = text.find("\r\n", pos);
      if (e == std::string::npos) e = text.size();
      lines.push_back(text.substr(pos, e - pos));
      pos = e + 2;
    }
    return lines;
  }

  // Must stay the first member: the two paths below are built from it during construction.
  TempDir dir;
  std::string registry = dir.File("registry.reg");
  std::string logFile = dir.File("VQLog.log");
  std::unique_ptr<VQAppRegKey> appKey;
  vqwin::MessageBoxHandler oldHandler;
  std::vector<std::string> shown;
  std::vector<UINT> types;
  int answer = IDYES;
};

// Bit 31 shows the box. Logging needs bit 30 and a nonzero flags & mask: 0xC0000000 with mask
// 0x80000000 is logged, 0x40000000 with the same mask is not. The result is the box's answer, or 0
// without a box.
TEST_F(Messages, FlagsAndMaskDecideShowingAndLogging) {
  struct Case {
    unsigned flags;
    unsigned mask;
    bool shown;
    bool logged;
    int result;
  };
  const Case cases[] = {
      {0x80000000u, 0xFFFFFFFFu, true, false, IDYES},  // show only, whatever the mask
      {0xC0000000u, 0x40000000u, true, true, IDYES},
      {0xC0000000u, 0x00000000u, true, false, IDYES},
      {0x40000000u, 0x40000000u, false, true, 0},     // logged without being shown
      {0x40000000u, 0x80000000u, false, false, 0},    // the mask misses bit 30 and 31 is not set
      {0xC0000000u, 0x80000000u, true, true, IDYES},  // the whole word meets the mask
      {0x40000001u, 0x00000001u, false, true, 0},
      {0x00000001u, 0xFFFFFFFFu, false, false, 0},  // bit 30 is needed to log
  };
  int n = 0;
  for (const Case& c : cases) {
    SetLogging("\"LogPath\"=\"" + dir.path() + "\"\r\n", c.mask);
    ResetLoggingMasks();
    OpenLogFile();
    ASSERT_NE(GetLogFile(), nullptr);
    shown.clear();
    // The log is appended to from row to row, so the number tells this row's line from the earlier
    // ones.
    const std::string text = "message " + std::to_string(++n);
    EXPECT_EQ(ShowMessageText(text, MB_YESNO | MB_ICONQUESTION, VQMSG_NOHELP, c.flags), c.result) << n;
    EXPECT_EQ(shown.size(), c.shown ? 1u : 0u) << n;
    CloseLogFile();
    const bool logged = TempDir::Read(logFile).find(text + "\r\n") != std::string::npos;
    EXPECT_EQ(logged, c.logged) << n;
  }
  ASSERT_FALSE(types.empty());
  EXPECT_EQ(types[0], MB_YESNO | MB_ICONQUESTION);

  // ShowMessage keeps a mask of its own and follows the same table.
  for (const Case& c : cases) {
    // The text of string 59999 is empty and cannot be searched for. The file is removed instead,
    // and its lines are counted: one or none.
    std::remove(logFile.c_str());
    SetLogging("\"LogPath\"=\"" + dir.path() + "\"\r\n", c.mask);
    ResetLoggingMasks();
    OpenLogFile();
    shown.clear();
    EXPECT_EQ(ShowMessage(59999, MB_OKCANCEL, VQMSG_NOHELP, c.flags), c.result) << std::hex << c.flags;
    EXPECT_EQ(shown.size(), c.shown ? 1u : 0u) << std::hex << c.flags;
    CloseLogFile();
    EXPECT_EQ(Lines(TempDir::Read(logFile)).size(), c.logged ? 1u : 0u)
        << std::hex << c.flags << " " << c.mask;
  }
}

// The box answers IDYES even for MB_OK because the scripted handler ignores the style.
TEST_F(Messages, MissingStringShowsAnEmptyBox) {
  EXPECT_EQ(ShowMessage(59999, MB_OK, VQMSG_NOHELP, VQMSG_SHOW), IDYES);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "");
}

TEST_F(Messages, MaskIsReadAgainUntilItIsRead) {
  // No registry file yet: nothing is logged, and the mask stays unread.
  OpenLogFile();
  // The log opens without any registry file, in the program folder.
  ASSERT_NE(GetLogFile(), nullptr);
  ShowMessageText("first", MB_OK, VQMSG_NOHELP, VQMSG_LOG);
  SetLogging("", 0x40000000u);
  ShowMessageText("second", MB_OK, VQMSG_NOHELP, VQMSG_LOG);
  SetLogging("", 0u);  // read once it succeeded: later changes are not seen
  ShowMessageText("third", MB_OK, VQMSG_NOHELP, VQMSG_LOG);
  CloseLogFile();
  EXPECT_EQ(LoggedTexts(logFile), "second|third|");
}

TEST_F(Messages, LogLineUsesEnglishMonthsUnderAGermanLocale) {
  // Copied into a string, because the next setlocale call may overwrite the buffer it returned.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  const CTime at(2011, 3, 7, 9, 5, 3);
  vqwin::SetWallClock([&] { return at.GetTime(); });
  SetLogging("", 0x40000000u);
  OpenLogFile();
  ShowMessageText("Focus run finished \xB5m", MB_OK, VQMSG_NOHELP, VQMSG_LOG);
  CloseLogFile();
  std::setlocale(LC_ALL, old.c_str());
  EXPECT_EQ(TempDir::Read(logFile), "09:05:03 -- 07 Mar, 2011 -- Focus run finished \xB5m\r\n");
}

TEST_F(Messages, LogPathWithOrWithoutFinalSeparatorAndAppendingAcrossRuns) {
  const std::string logs = dir.File("logs");
  std::filesystem::create_directory(logs);
  // In the registry file a doubled backslash stands for a single one, so the third path ends in
  // one backslash.
  const char* const paths[] = {"", "/", "\\\\"};  // the final backslash of a Windows setting too
  int run = 0;
  for (const char* end : paths) {
    SetLogging("\"LogPath\"=\"" + logs + end + "\"\r\n", 0x40000000u);
    OpenLogFile();  // one program run
    ASSERT_NE(GetLogFile(), nullptr) << end;
    OpenLogFile();  // a second open keeps the first log
    GetLogFile()->WriteLine("run " + std::to_string(++run));
    CloseLogFile();
    CloseLogFile();
    EXPECT_EQ(GetLogFile(), nullptr);
  }
  EXPECT_EQ(LoggedTexts(logs + "/VQLog.log"), "run 1|run 2|run 3|");
  EXPECT_FALSE(std::filesystem::exists(logFile));
}

TEST_F(Messages, LogThatCannotBeOpenedIsLeftOutSilently) {
  SetLogging("\"LogPath\"=\"" + dir.File("no/such/folder") + "\"\r\n", 0x40000000u);
  OpenLogFile();
  EXPECT_EQ(GetLogFile(), nullptr);
  EXPECT_EQ(ShowMessageText("text", MB_OK, VQMSG_NOHELP, VQMSG_LOG), 0);

  // Another holder that denies writing.
  SetLogging("", 0x40000000u);
  // The open handle refuses other writers, so this time the folder exists and the log's own open
  // fails.
  CFile other(logFile.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
  OpenLogFile();
  EXPECT_EQ(GetLogFile(), nullptr);
  EXPECT_TRUE(shown.empty());
}

TEST_F(Messages, LinesOfThreadsNeverMix) {
  SetLogging("", 0x40000000u);
  OpenLogFile();
  const std::string body(300, 'x');
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) ShowMessageText(std::to_string(t) + body, MB_OK, VQMSG_NOHELP, VQMSG_LOG);
    });
  }
  // All writers must have finished before the log is closed under them.
  for (auto& th : threads) th.join();
  CloseLogFile();
  const std::vector<std::string> lines = Lines(TempDir::Read(logFile));
  ASSERT_EQ(lines.size(), 200u);
  for (const std::string& line : lines) {
    // 28 characters of stamp, one digit for the thread and 300 of body. A line mixed from two
    // threads would break the length or the body; the order of the threads is left open.
    ASSERT_EQ(line.size(), 28u + 301u) << line;
    EXPECT_EQ(line.substr(29), body);
  }
}

}  // namespace
