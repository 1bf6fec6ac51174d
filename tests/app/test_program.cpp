// VantriqPC itself, started as the README's run command starts it (the simulated head) on
// an X server of the test's own with a window manager, seen and driven only from outside:
// its maximised main window with toolbar, status bar and the alignment mode; a second
// start that brings the first forward and ends; a killed instance that blocks no later
// start; real X input that clicks a mode's toolbar button and presses a menu accelerator.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "resources/ids_commands.h"
#include "tests/app/support_x.h"
#include "tests/support/artefacts.h"

namespace vqtest {
namespace {

constexpr char kTitle[] = "Vantriq PC";

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x.Ready()) << "Xvfb with openbox did not come up"; }

  // Starts the program and waits for its main window, maximised by the window manager.
  std::string StartProgram(Process& program) {
    program = install.Start(x);
    const std::string window = x.WaitForWindow(kTitle, 20000);
    if (window.empty()) return window;
    int left = 0, top = 0, width = 0, height = 0;
    for (int i = 0; i < 250; ++i) {
      if (x.Geometry(window, left, top, width, height) && width == kWidth) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return window;
  }

  // Waits until the screen shows what pred asks (at most 5 s); answers the last picture.
  template <class Pred>
  QImage WaitForScreen(Pred pred) {
    QImage screen;
    for (int i = 0; i < 100; ++i) {
      screen = x.Screenshot();
      if (pred(screen)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return screen;
  }

  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;
  XSession x{kWidth, kHeight};
  Installation install;
};

// The current mode as the toolbar shows it: the one mode button that is not drawn plain
// (it is checked and disabled) while the others are; 0 when the picture says otherwise.
unsigned CurrentMode(const QImage& screen) {
  unsigned current = 0;
  int missing = 0;
  for (unsigned id : {ID_MODE_ALIGN, ID_MODE_PROP, ID_MODE_POINTING, ID_MODE_SECMOM, ID_MODE_USERSETUP}) {
    int x = 0, y = 0;
    if (!FindToolbarImage(screen, id, x, y)) {
      current = id;
      ++missing;
    }
  }
  return missing == 1 ? current : 0;
}

TEST_F(ProgramTest, StartsMaximisedWithToolbarStatusBarAndTheAlignmentMode) {
  Process program;
  const std::string window = StartProgram(program);
  ASSERT_FALSE(window.empty()) << "no main window";
  int left = 0, top = 0, width = 0, height = 0;
  bool viewable = false;
  ASSERT_TRUE(x.Geometry(window, left, top, width, height, &viewable));
  EXPECT_TRUE(viewable);
  EXPECT_EQ(width, kWidth) << "maximised by the window manager";
  EXPECT_GT(height, kHeight - 60);

  const QImage screen = WaitForScreen([](const QImage& s) { return CurrentMode(s) == ID_MODE_ALIGN; });
  screen.save(QString::fromStdString(ArtefactPath("ProgramTest", "Started", "png")));
  int hx = 0, hy = 0;
  EXPECT_TRUE(FindToolbarImage(screen, ID_HELP_CONTENTS, hx, hy)) << "the toolbar is drawn to its end";
  EXPECT_EQ(CurrentMode(screen), ID_MODE_ALIGN) << "the alignment mode is the current one";
  // The status bar: the bar's face colour across the window's last rows, below the panes.
  const int barRow = top + height - 4;
  const QRgb face = screen.pixel(left + 2, barRow);
  EXPECT_NE(face & 0xFFFFFF, 0xFFFFFFu) << "the panes' white does not reach the bottom";
  EXPECT_EQ(screen.pixel(left + width / 3, barRow), face);

  // Closed as a user closes it: the program ends by itself and saves its settings.
  x.Xdotool({"windowactivate", "--sync", window});
  x.Xdotool({"key", "--clearmodifiers", "alt+F4"});
  EXPECT_EQ(program.Wait(15000), 0);
  EXPECT_TRUE(::access((install.Folder() + "bin/VantriqPC.ini").c_str(), F_OK) == 0);
}

TEST_F(ProgramTest, ASecondStartBringsTheFirstForwardAndEnds) {
  Process first;
  const std::string window = StartProgram(first);
  ASSERT_FALSE(window.empty());
  x.Xdotool({"windowminimize", "--sync", window});
  int left = 0, top = 0, width = 0, height = 0;
  bool viewable = true;
  ASSERT_TRUE(x.Geometry(window, left, top, width, height, &viewable));
  ASSERT_FALSE(viewable) << "minimised";

  Process second = install.Start(x);
  EXPECT_EQ(second.Wait(15000), 0) << "the second start ends by itself";
  for (int i = 0; i < 250 && !viewable; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    x.Geometry(window, left, top, width, height, &viewable);
  }
  EXPECT_TRUE(viewable) << "the first instance is restored";
  std::string active;
  for (int i = 0; i < 250; ++i) {
    active = x.Xdotool({"getactivewindow"});
    if (active.find(window) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(active.substr(0, window.size()), window) << "and active";
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(x.WaitForWindow(kTitle, 200), window) << "one main window only";

  // An instance that was killed leaves its lock behind, which blocks no later start.
  first.Kill(SIGKILL);
  first.Wait(5000);
  Process third;
  EXPECT_FALSE(StartProgram(third).empty());
  EXPECT_TRUE(third.Running());
}

TEST_F(ProgramTest, RealInputClicksAModeButtonAndPressesAnAccelerator) {
  Process program;
  const std::string window = StartProgram(program);
  ASSERT_FALSE(window.empty());
  const QImage before = WaitForScreen([](const QImage& s) { return CurrentMode(s) == ID_MODE_ALIGN; });
  before.save(QString::fromStdString(ArtefactPath("ProgramTest", "BeforeInput", "png")));
  ASSERT_EQ(CurrentMode(before), ID_MODE_ALIGN);

  // A click on the propagation button, by an X client of its own.
  int px = 0, py = 0;
  ASSERT_TRUE(FindToolbarImage(before, ID_MODE_PROP, px, py));
  x.Xdotool({"mousemove", "--sync", std::to_string(px + 8), std::to_string(py + 8), "click", "1"});
  // Away from the button, so that it is not drawn hot.
  x.Xdotool({"mousemove", "--sync", "600", "400"});
  const QImage clicked = WaitForScreen([](const QImage& s) { return CurrentMode(s) == ID_MODE_PROP; });
  clicked.save(QString::fromStdString(ArtefactPath("ProgramTest", "AfterClick", "png")));
  EXPECT_EQ(CurrentMode(clicked), ID_MODE_PROP) << "the propagation mode after the click";

  // The pointing mode's accelerator, F7, from the keyboard.
  x.Xdotool({"windowactivate", "--sync", window});
  x.Xdotool({"key", "--clearmodifiers", "F7"});
  const QImage pressed = WaitForScreen([](const QImage& s) { return CurrentMode(s) == ID_MODE_POINTING; });
  pressed.save(QString::fromStdString(ArtefactPath("ProgramTest", "AfterAccelerator", "png")));
  EXPECT_EQ(CurrentMode(pressed), ID_MODE_POINTING) << "the pointing mode after F7";
  EXPECT_TRUE(program.Running());
}

}  // namespace
}  // namespace vqtest
