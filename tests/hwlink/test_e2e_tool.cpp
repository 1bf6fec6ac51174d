// The command-line tool hwlink-scan: a scenario file in, the results and the simulated
// truth out, one "name value" pair per line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "headsim/presets.h"
#include "headsim/scenario.h"
#include "platform/win/module.h"

namespace {

// The tool in the program folder, beside the library and this test; empty when it is not
// built.
std::string ToolPath() {
  const std::string path = vqwin::ProgramFolder() + "hwlink-scan";
  return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// Runs the tool through the shell and reads its output as name and number pairs. If the pipe
// cannot be opened, the map is empty and exitStatus keeps the caller's value, which is why callers
// start it at -1.
std::map<std::string, double> RunTool(const std::string& tool, const std::string& argument, int* exitStatus) {
  std::map<std::string, double> values;
  FILE* out = popen((tool + " '" + argument + "' 2>/dev/null").c_str(), "r");
  if (!out) return values;
  char line[256];
  while (std::fgets(line, sizeof line, out)) {
    std::istringstream in(line);
    std::string name, value;
    in >> name >> value;
    // Text that is not a number becomes 0, and a repeated name keeps its last value.
    values[name] = std::strtod(value.c_str(), nullptr);
  }
  *exitStatus = WEXITSTATUS(pclose(out));
  return values;
}

TEST(HwlinkScanTool, ScenarioFileGivesResultsAndTruth) {
  const std::string tool = ToolPath();
  if (tool.empty()) GTEST_SKIP() << "hwlink-scan is not built beside libhwlink.so";
  struct Case {
    const char* preset;
    int status;
  } cases[] = {{"astigmatic", 0}, {"limit28", 28}};
  // The second preset ends in limit status 28, yet the tool must still exit with 0: a limit is a
  // result of the scan, not a failure of the tool.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    headsim::Scenario s;
    ASSERT_TRUE(headsim::FindPreset(c.preset, &s));
    // A writable array, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/hwlink-scan-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The temporary stream is flushed and closed at the end of this statement, so the tool finds
    // the complete file.
    std::ofstream(path) << headsim::FormatScenario(s);
    int exitStatus = -1;
    const std::map<std::string, double> v = RunTool(tool, path, &exitStatus);
    std::remove(path);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(v.at("status"), c.status);
    EXPECT_EQ(v.at("valid"), 1.0);
    for (const char* axis : {"X", "Y", "R"})
      for (const char* name : {"M2", "2Wo", "Zo", "Zr", "Divergence"}) {
        const std::string key = std::string(name) + "." + axis;
        ASSERT_TRUE(v.count(key) && v.count("truth." + key)) << key;
        // Only the status 0 case compares numbers with the truth, within 2 percent; elsewhere the
        // names need only be present.
        if (c.status == 0 && (key.rfind("M2", 0) == 0 || key.rfind("2Wo", 0) == 0)) {
          EXPECT_NEAR(v.at(key), v.at("truth." + key), 0.02 * v.at("truth." + key)) << key;
        }
      }
  }
  int exitStatus = -1;
  RunTool(tool, "/nonexistent/scenario.ini", &exitStatus);
  EXPECT_EQ(exitStatus, 1);
}

}  // namespace
