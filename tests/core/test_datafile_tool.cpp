// vqfile, the command-line view of a data file, run as a user runs it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/VQSystem.h"
#include "modes/propagation/VQFocusRunFile.h"
#include "platform/win/module.h"
#include "tests/core/test_datafile_util.h"

namespace {

using vqtest::FixturePath;
using vqtest::Lines;

// A status of -1 means that the tool did not exit by itself. A real exit code lies between 0 and
// 255, so the two cannot be confused.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// vqfile beside the test executable, with the arguments (quoted by the caller).
ToolRun Vqfile(const std::string& arguments) {
  // The folder holds the captured output, so both files are read before it goes out of scope at
  // the return.
  TempDir dir;
  const std::string out = dir.File("out"), err = dir.File("err");
  const std::string command = vqwin::ProgramFolder() + "vqfile " + arguments + " >" + out + " 2>" + err;
  const int raw = std::system(command.c_str());
  ToolRun r;
  // std::system returns a wait status and not the exit code, which has to be taken out of it and
  // is valid only if the process ended normally.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = TempDir::Read(out);
  r.err = TempDir::Read(err);
  return r;
}

// Single quotes keep the shell from expanding the path; the path itself must not contain one.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

TEST(DataFileTool, ShowListsWhatTheReaderStored) {
  const ToolRun r = Vqfile("show " + Quoted(FixturePath("focusrun.frd")));
  ASSERT_EQ(0, r.status) << r.err;
  const auto lines = Lines(r.out);
  // The two lines indexed next must exist, and at least one stored value must follow them.
  ASSERT_GT(lines.size(), 2u);
  EXPECT_EQ("type\t1", lines[0]);
  EXPECT_EQ("answer\t0", lines[1]);
  VQSystem s;
  int type = 0;
  ASSERT_EQ(0, LoadDataFile(FixturePath("focusrun.frd"), s, type));
  EXPECT_EQ(2 + ListStoredValues(s, type).size(), lines.size());
  // The line ends on both sides make this a whole-line match, so a longer value does not pass for
  // a shorter one. The external points print with the digits of a float shown as a double: -0.508
  // appears as -0.50800001621246338.
  for (const char* line :
       {"[HEADER]\tHead S/N\tVQ-1042", "[HEADER]\tLens Type\t1", "[HEADER]\tAzimuth\t46",
        "[HEADER]\tError\t0\tSUCCESS", "[EXTERNAL FOCUS RESULTS]\tZo\t0.25\t-0.125\t0.0625",
        "[TRANSFORM FOCUS RESULTS]\tT Zo\t1650\t1710\t1680",
        "[INTERNAL FOCUS POINTS]\t259\t1259\t2518\t70777",
        "[EXTERNAL FOCUS POINTS]\t0\t-0.50800001621246338\t0.5\t-0.38299998641014099\t0.50199997425079346\t"
        "-0.25799998641014099\t0.50400000810623169"})
    EXPECT_NE(std::string::npos, r.out.find(std::string("\n") + line + "\n")) << line;

  // A settings text is opened unparsed.
  TempDir dir;
  // The upper-case extension still counts as a settings text. The type is 6 although the content
  // says 1, and no values are listed.
  const std::string text = dir.File("Setup.TXT");
  TempDir::Write(text, "[HEADER]\nType\t1\nHead S/N\tX\n");
  EXPECT_EQ("type\t6\nanswer\t0\n", Vqfile("show " + Quoted(text)).out);

  const ToolRun profile = Vqfile("show " + Quoted(FixturePath("profile.prd")));
  EXPECT_EQ(0, profile.status);
  EXPECT_NE(std::string::npos, profile.out.find("\n[PROFILE DATA]\t17\t200\n"));
}

TEST(DataFileTool, RefusalsExitWithTheOpenCommandsMessage) {
  TempDir dir;
  const std::string failed = dir.File("failed.frd"), none = dir.File("none.frd"), five = dir.File("five.frd");
  std::string run = vqtest::Fixture("focusrun.frd");
  const std::string success = "Error\t0\tSUCCESS";
  // The label contains format directives, so printing it as a format string instead of as text
  // would garble the message.
  run.replace(run.find(success), success.size(), "Error\t3\t%s%s%n LIMIT");
  TempDir::Write(failed, run);
  TempDir::Write(none, "[HEADER]\nHead S/N\tX\n");
  TempDir::Write(five, "[HEADER]\nType\t5\n");
  const ToolRun error = Vqfile("show " + Quoted(failed));
  EXPECT_EQ(1, error.status);
  EXPECT_NE(std::string::npos,
            error.err.find(std::string(VQ_FOCUS_ERROR_FILE_TEXT) + "%s%s%n LIMIT\n"));  // the label as text
  EXPECT_EQ("", error.out);
  // These have no type, a type that is not opened, no file, and a folder in place of a file; they
  // share one message.
  for (const std::string& path : {none, five, dir.File("missing.frd"), FixturePath("")}) {
    SCOPED_TRACE(path);
    const ToolRun r = Vqfile("show " + Quoted(path));
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("could not be opened or read"));
  }
  // Wrong usage exits with 2, apart from the 1 of a refused file.
  EXPECT_EQ(2, Vqfile("").status);
  EXPECT_EQ(2, Vqfile("show").status);
}

TEST(DataFileTool, ResaveWritesTheFileViewsFile) {
  TempDir dir;
  const std::string out = dir.File("again.frd");
  // The target exists beforehand, so the resave has to replace its content.
  TempDir::Write(out, "old");
  const ToolRun r = Vqfile("resave " + Quoted(FixturePath("focusrun.frd")) + " " + Quoted(out));
  ASSERT_EQ(0, r.status) << r.err;
  VQSystem s;
  int type = 0;
  ASSERT_EQ(0, LoadDataFile(FixturePath("focusrun.frd"), s, type));
  const std::string expected = vqtest::Written([&](CStdioFile& f) {
    s.WriteHeader(f);
    WriteFocusRunSections(s, f, VQPointWidths::kWhole);
  });
  const std::string saved = TempDir::Read(out);
  EXPECT_EQ(Lines(expected).size(), Lines(saved).size());
  // The lines above the head's serial number are checked only by their count; from there on the
  // bytes must match.
  EXPECT_EQ(expected.substr(expected.find("Head S/N")), saved.substr(saved.find("Head S/N")));
  EXPECT_FALSE(std::filesystem::exists(out + ".vqfile-tmp"));

  // The other types wait for their modes' writers; the target stays as it was.
  const std::string profile = dir.File("profile.prd");
  TempDir::Write(profile, "old");
  const ToolRun p = Vqfile("resave " + Quoted(FixturePath("profile.prd")) + " " + Quoted(profile));
  EXPECT_EQ(1, p.status);
  EXPECT_NE(std::string::npos, p.err.find("not built yet"));
  EXPECT_EQ("old", TempDir::Read(profile));
}

}  // namespace
