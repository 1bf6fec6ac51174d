// Remote sessions on the live data set of the simulated head, through the device-access
// library, with the data-grabber thread and a view's timer reading and writing on the GUI
// thread: commands with effects while the views read (run under ThreadSanitizer), and an
// independent client (a Python script with pyserial over a socat pty pair).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "remote/VQRS232CommIO.h"
#include "tests/core/support_sim.h"
#include "tests/remote/fake_gui.h"
#include "tests/remote/fixtures.h"
#include "tests/remote/harness.h"
#include "tests/support/pty_pair.h"

extern char** environ;

namespace {

using vqtest::FakeGuiThread;
using vqtest::FakeViews;
using vqtest::MessageBoxes;
using vqtest::PtyPair;
using vqtest::SimLiveSystem;

// A child process of the test, ended (by its id) when the object goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& output) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  bool Started() const { return m_pid > 0; }
  // Waits at most timeoutMs for the exit; its status, or -1 (then the child is ended).
  int Wait(int timeoutMs) {
    for (int waited = 0; m_pid > 0 && waited < timeoutMs; waited += 20) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t m_pid = -1;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The live data set on the simulated head with focus results, the lens at the R waist,
// second moments, a power calibration and a pointing run's samples; a view's timer on the
// GUI thread reads the live values (as the alignment view) and writes pointing samples (as a
// pointing run). Serial port COM9 is the given device.
class SimSession : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallRemoteServer();
    ASSERT_EQ(0, sim.BringUpLive());
    VQSystem& s = sim.System();
    ASSERT_EQ(0, s.RunFocus());
    ASSERT_EQ(0, s.RefreshFocusResults());
    s.MoveLens(-3);
    ASSERT_EQ(1, s.IsLensAtWaistR());
    unsigned char profile[VQSystem::kProfileSize];
    ASSERT_TRUE(WaitUntil([&] {
      s.GetLiveProfile(profile);
      for (unsigned char p : profile) {
        if (p > 20) return true;
      }
      return false;
    }));
    s.SetSecMomProfile(profile);
    ASSERT_EQ(0, s.AcquireSecondMoments());
    s.SetPowerCalibrated(1);
    s.SetPowerCalFactor(0.25f);
    for (int i = 0; i < 10; ++i) {
      float p[4];
      s.GetLivePositions(&p[0], &p[1], &p[2], &p[3]);
      s.SetPointingSample(i, VQPointingSample{p[0], p[1], p[2], p[3]});
      s.SetPointingValues(i, 0.001f * i, 0.002f * i, 0.003f * i, 0.004f * i);
      s.SetPointingRelValues(i, 0.0001f * i, 0.0002f * i, 0.0003f * i, 0.0004f * i);
    }
    s.SetPointingSampleCount(10);
    s.SetPointingDataPresent(1);
    s.SetPointingInterval(0.2f);
    views = std::make_unique<FakeViews>(&s);
    gui.SetTick(
        [this, &s] {
          sim.Usb().ClearLog();  // the record of every USB call would grow the process by itself
          float v[4], m2 = 0, wo = 0, we = 0;
          s.GetLiveScaledPositions(&v[0], &v[1], &v[2], &v[3]);
          s.GetLivePositions(&v[0], &v[1], &v[2], &v[3]);
          s.GetLiveM2(&m2);
          s.GetLiveExternalWidths(&wo, &we);
          VQFocusResults r;
          VQFocusPoints pts;
          s.GetFocusResults(r);
          s.GetFocusPoints(pts);
          double a = 0, b = 0;
          s.GetPropFullScales(a, b);
          s.GetClipLevels(a, b);
          std::string text;
          s.GetInfoText(13, text);
          float d = 0;
          s.GetTransDistance(d);
          int option = 0;
          s.GetPointingOption(option);
          const int n = s.GetPointingSampleCount();
          s.SetPointingSample(n - 1, VQPointingSample{v[0], v[1], v[2], v[3]});  // the pointing run
        },
        5);
  }
  void TearDown() override {
    gui.SetTick(nullptr, 5);
    EXPECT_TRUE(gui.Run([&] { sim.System().StopRemoteSession(); }));
    views.reset();
  }
  bool Start(const std::string& device) {
    setenv("VQ_COM9", device.c_str(), 1);
    int started = 0;
    gui.Run([&] { started = sim.System().StartRemoteSession(VQRemoteSettings{"COM9", 9600, 1, 8, 5}); });
    return started == 1;
  }

  QuickSleeps quick;  // grabber passes and list pauses of at most 2 ms
  MessageBoxes boxes;
  FakeGuiThread gui;
  SimLiveSystem sim;
  std::unique_ptr<FakeViews> views;
};

TEST_F(SimSession, CommandsWithEffectsWhileTheViewsRead) {
  PtyPair pty;
  ASSERT_TRUE(Start(pty.SlavePath()));
  bool serving = false;
  for (int i = 0; i < 50 && !serving; ++i) {
    pty.Write("id\r");
    serving = pty.ReadUntil("Vantriq PC(tm)\n\r", 100).find("Vantriq") != std::string::npos;
  }
  ASSERT_TRUE(serving);
  pty.ReadFor(50);
  EXPECT_TRUE(pty.Write("focus\r"));
  EXPECT_EQ("EXCELLENT\n\r", pty.ReadUntil("\n\r", 60000));
  EXPECT_TRUE(pty.Write("plane:r\r"));
  EXPECT_EQ("ACK\n\rOK\n\r", pty.ReadUntil("OK\n\r"));
  EXPECT_TRUE(pty.Write("ptmode:rel\r"));
  EXPECT_EQ("REL\n\r", pty.ReadUntil("\n\r"));
  EXPECT_TRUE(pty.Write("ptdist:1.5\r"));
  EXPECT_EQ("1.500000\n\r", pty.ReadUntil("\n\r"));
  EXPECT_TRUE(pty.Write("pic\r"));
  const std::string pic = pty.ReadUntil("End of Data\r");
  EXPECT_NE(std::string::npos, pic.find("End of Data\r"));
  EXPECT_TRUE(pty.Write("remote\r"));
  const std::string report = pty.ReadUntil("\n\r", 5000, 3);  // three lines at least
  EXPECT_EQ(6u, static_cast<size_t>(std::count(report.begin(), report.begin() + report.find("\n\r"), '\t')));
  EXPECT_TRUE(pty.Write("\n"));  // any input ends the report
  pty.ReadFor(200);
  EXPECT_TRUE(pty.Write("id\r"));
  EXPECT_EQ("Vantriq PC(tm)\n\r", pty.ReadUntil("\n\r"));
  float distance = 0.0f;
  int option = 0;
  gui.Run([&] {
    sim.System().GetTransDistance(distance);
    sim.System().GetPointingOption(option);
  });
  EXPECT_EQ(1.5f, distance);
  EXPECT_EQ(2, option);
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SimSession, AnIndependentClient) {
  const std::string dir = (std::filesystem::temp_directory_path() / "vqremote-XXXXXX").string();
  std::string folder = dir;
  ASSERT_NE(nullptr, mkdtemp(folder.data()));
  const std::string server = folder + "/server";
  const std::string client = folder + "/client";
  Child socat({"/usr/bin/socat", "pty,raw,echo=0,link=" + server, "pty,raw,echo=0,link=" + client},
              folder + "/socat.log");
  ASSERT_TRUE(socat.Started()) << "socat is missing: scripts/bootstrap installs it";
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(server) && std::filesystem::exists(client); }))
      << ReadFile(folder + "/socat.log");
  ASSERT_TRUE(Start(server));

  const std::string log = folder + "/client.log";
  std::vector<std::string> args = {"/usr/bin/python3", VQ_REMOTE_CLIENT, client, std::to_string(getpid())};
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
  args.push_back("--no-memory-check");  // shadow memory grows with every page touched
#endif
  Child python(args, log);
  ASSERT_TRUE(python.Started());
  const int status = python.Wait(240000);
  const std::string said = ReadFile(log);
  EXPECT_EQ(0, status) << said;
  std::printf("%s", said.c_str());  // the memory figure
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
