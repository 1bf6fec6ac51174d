// VantriqPC started as a new user starts it with the README's run command (the simulated
// head, paced like the instrument), on an X server of the test's own and driven from
// outside: it goes through the start-up dialogue, ends in the alignment mode with the
// device (the focus button is enabled only with one), and a focus run from the toolbar
// completes without a message, its results reaching the status bar.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "resources/ids_commands.h"
#include "tests/app/support_x.h"
#include "tests/support/artefacts.h"

namespace vqtest {
namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The status bar's rows of the screen.
QImage StatusBar(const QImage& screen) { return screen.copy(0, kHeight - 20, kWidth, 20); }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StartupRun, TheReadmeRunGoesThroughTheStartUpDialogueAndAFocusRunFromTheToolbarCompletes) {
  XSession x(kWidth, kHeight);
  ASSERT_TRUE(x.Ready()) << "Xvfb with openbox did not come up";
  Installation install;
  Process program = install.Start(x);
  const std::string window = x.WaitForWindow("Vantriq PC", 20000);
  ASSERT_FALSE(window.empty()) << "no main window";
  ASSERT_TRUE(PassStartupDialogue(x, window, 60000)) << "the start-up dialogue did not end";

  // The focus button is drawn enabled once the data set has the device.
  QImage before;
  int fx = 0, fy = 0;
  for (int i = 0; i < 200; ++i) {
    before = x.Screenshot();
    if (FindToolbarImage(before, ID_FOCUS_RUN, fx, fy)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The status bar as it stands before the run (idle updates follow input).
  for (int i = 0; i < 100; ++i) {
    x.Xdotool({"mousemove", "--sync", std::to_string(500 + i % 2), "400"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const QImage again = x.Screenshot();
    const bool settled = StatusBar(again) == StatusBar(before);
    before = again;
    if (settled) break;
  }
  before.save(QString::fromStdString(ArtefactPath("StartupRun", "AfterStartUp", "png")));
  ASSERT_TRUE(FindToolbarImage(before, ID_FOCUS_RUN, fx, fy)) << "the focus button is enabled";
  int ax = 0, ay = 0;
  EXPECT_FALSE(FindToolbarImage(before, ID_MODE_ALIGN, ax, ay)) << "the alignment mode is current (checked)";

  // The focus run, from the toolbar; the mouse then leaves the button.
  x.Xdotool({"mousemove", "--sync", std::to_string(fx + 8), std::to_string(fy + 8), "click", "1"});
  x.Xdotool({"mousemove", "--sync", "600", "400"});
  // The status bar shows the lens where the run left it and the focal length of its results.
  QImage after;
  for (int i = 0; i < 300; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    x.Xdotool({"mousemove", "--sync", std::to_string(600 + i % 2), "400"});  // idle updates follow input
    after = x.Screenshot();
    if (StatusBar(after) != StatusBar(before)) break;
  }
  after.save(QString::fromStdString(ArtefactPath("StartupRun", "AfterFocusRun", "png")));
  EXPECT_NE(StatusBar(after), StatusBar(before)) << "the run's results reach the status bar";
  std::istringstream windows(x.Xdotool({"search", "--onlyvisible", "--name", "^Vantriq PC$"}));
  std::string id, others;
  while (windows >> id)
    if (id != window) others += id + " ";
  EXPECT_EQ(others, "") << "no message after a successful run";
  EXPECT_TRUE(program.Running());

  // Closed as a user closes it: the settings keep the head the start-up found.
  x.Xdotool({"windowactivate", "--sync", window});
  x.Xdotool({"key", "--clearmodifiers", "alt+F4"});
  EXPECT_EQ(program.Wait(15000), 0);
  const std::string settings = ReadText(install.Folder() + "bin/VantriqPC.ini");
  EXPECT_NE(settings.find("SH-20417"), std::string::npos) << "the head's serial";
}

}  // namespace
}  // namespace vqtest
