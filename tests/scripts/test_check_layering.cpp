// scripts/check-layering on small trees that keep or break each include rule, and on the
// repository itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform_win/temp_dir.h"

namespace {

// The status stays -1 when the shell cannot be started or is ended by a signal, so such a run
// matches neither the 0 nor the 1 that the tests expect.
struct ScriptRun {
  int status = -1;
  std::string output;
};

// Runs the script through the shell and gathers its output and exit code. The root stands between
// single quotes, so it may hold spaces but no single quote. Standard error is joined to standard
// output, because popen reads only the latter.
ScriptRun CheckLayering(const std::string& root) {
  const std::string command =
      std::string("bash '") + VQ_SOURCE_DIR + "/scripts/check-layering' '" + root + "' 2>&1";
  ScriptRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  // A line longer than 511 characters arrives in several pieces; appending them in turn restores
  // it.
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  // pclose answers a wait status, not the exit code: an exit with 1 usually reads as 256 until
  // WEXITSTATUS unpacks it.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

using Files = std::vector<std::pair<std::string, std::string>>;  // path, text

// Parent folders are made first, since a file cannot be opened for writing in a missing folder:
// "modes/pointing/c.h" needs "modes/pointing". A folder that already exists is no error.
void WriteTree(const TempDir& dir, const Files& files) {
  for (const auto& [path, text] : files) {
    std::filesystem::create_directories(std::filesystem::path(dir.File(path)).parent_path());
    TempDir::Write(dir.File(path), text);
  }
}

TEST(CheckLayering, TreesThatKeepOrBreakTheRules) {
  struct Case {
    const char* name;
    Files files;
    const char* breach;  // nullptr: the tree passes; else a text the report holds
  };
  const Case cases[] = {
      {"layers pointing down",
       {{"core/VQSystem.cpp",
         "#include \"hwlink/hwlink.h\"\n#include \"platform/win/win32.h\"\n#include <vector>\n"},
        {"hwlink/HwLink.cpp", "#include \"platform/usb/ezusb.h\"\n"},
        {"headsim/head.h", "#include \"platform/usb/driver.h\"\n"},
        {"platform/ui/wnd.cpp", "#include <QWidget>\n#include \"platform/ui/private/uiqt.h\"\n"},
        {"tests/platform_ui/test_views.cpp",
         "#include <QtWidgets/QLabel>\n#include \"platform/ui/private/uiqt.h\"\n"},
        {"tests/core/test_system.cpp", "#include \"core/VQSystem.h\"\n#include \"tests/core/fakes.h\"\n"}},
       nullptr},
      {"Qt in program code",
       {{"shell/VQBusyWnd.cpp", "#include <QWidget>\n"}},
       "shell/VQBusyWnd.cpp: includes the Qt header <QWidget>"},
      {"Qt module path in a mode",
       {{"modes/secmom/View.cpp", "  #  include <QtGui/QPainter>\n"}},
       "<QtGui/QPainter>"},
      {"Qt below the framework", {{"hwlink/Transport.cpp", "#include <qglobal.h>\n"}}, "<qglobal.h>"},
      {"private framework header in program code",
       {{"core/VQMessage.cpp", "#include \"platform/ui/private/gdi_qt.h\"\n"}},
       "core/VQMessage.cpp: includes the framework's private header"},
      {"private framework header in another area's tests",
       {{"tests/shell/test_busy.cpp", "#include \"platform/ui/private/uiqt.h\"\n"}},
       "private header"},
      {"two areas including each other",
       {{"platform/usb/ezusb.cpp", "#include \"headsim/sim_driver.h\"\n"},
        {"headsim/head.h", "#include \"platform/usb/ezusb.h\"\n"}},
       "areas headsim and platform/usb include each other"},
      {"a cycle through a third area",
       {{"core/a.cpp", "#include \"shell/b.h\"\n"},
        {"shell/b.h", "#include \"modes/pointing/c.h\"\n"},
        {"modes/pointing/c.h", "#include \"core/a.h\"\n"}},
       "areas core and modes/pointing include each other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh folder; files left from an earlier case would add includes to the
    // tree under check.
    TempDir dir;
    WriteTree(dir, c.files);
    const ScriptRun run = CheckLayering(dir.path());
    if (!c.breach) {
      EXPECT_EQ(0, run.status) << run.output;
      EXPECT_EQ("", run.output);
    } else {
      // The code must be exactly 1, not merely nonzero: bash answers 127 when it cannot find the
      // script, which must not count as a reported breach.
      EXPECT_EQ(1, run.status) << run.output;
      EXPECT_NE(std::string::npos, run.output.find(c.breach)) << run.output;
    }
  }
}

TEST(CheckLayering, TheRepositoryKeepsTheRules) {
  const ScriptRun run = CheckLayering(VQ_SOURCE_DIR);
  EXPECT_EQ(0, run.status) << run.output;
}

}  // namespace
