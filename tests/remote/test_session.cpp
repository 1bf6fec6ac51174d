// Remote sessions over a pseudo-terminal pair, started and stopped as the remote-session
// dialog does (the stop runs on the GUI thread): the stop returns promptly in every state
// of the session, a port that cannot be opened, a peer that stops reading, a second session.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/serial.h"
#include "remote/VQRS232CommIO.h"
#include "tests/remote/fake_gui.h"
#include "tests/remote/fixtures.h"
#include "tests/remote/harness.h"
#include "tests/support/pty_pair.h"

namespace {

using vqtest::FakeGuiThread;
using vqtest::FakeViews;
using vqtest::FixtureState;
using vqtest::MessageBoxes;
using vqtest::PtyPair;

const char* const kDsrPrompt = "Host not responding.\nPlease check serial cable connection.";

// A gate a thread waits at (at most five seconds) until the test opens it.
class Gate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_open = true;
    }
    m_cv.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::seconds(5), [&] { return m_open; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_open = false;
};

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

class Session : public ::testing::Test {
 protected:
  Session() {
    InstallRemoteServer();
    setenv("VQ_COM7", pty.SlavePath().c_str(), 1);
  }
  ~Session() override {
    fixture.reset();  // stops a session a failed test left running
    unsetenv("VQ_COM7");
  }
  void Make(FixtureState state) {
    fixture = vqtest::MakeFixture(state);
    views = std::make_unique<FakeViews>(&fixture->sys);
  }
  VQSystem& Sys() { return fixture->sys; }
  // The dialog's Cancel, on the GUI thread; false when it did not return within 10 s.
  bool Stop() {
    return gui.Run([&] { EXPECT_EQ(0, Sys().StopRemoteSession()); });
  }
  // Input that comes before the port is configured is purged: asks until the session answers.
  bool WaitServing() {
    for (int i = 0; i < 50; ++i) {
      if (!pty.Write("id\r")) return false;
      if (pty.ReadUntil("Vantriq PC(tm)\n\r", 100).find("Vantriq PC(tm)\n\r") != std::string::npos) {
        pty.ReadFor(50);  // the answers to earlier tries
        return true;
      }
    }
    return false;
  }
  std::string Ask(const std::string& command, const std::string& until = "\n\r") {
    EXPECT_TRUE(pty.Write(command));
    return pty.ReadUntil(until);
  }

  PtyPair pty;
  MessageBoxes boxes;
  FakeGuiThread gui;
  VQRemoteSettings settings{"COM7", 9600, 1, 8, 5};
  std::unique_ptr<vqtest::Fixture> fixture;
  std::unique_ptr<FakeViews> views;
};

TEST_F(Session, ServesUntilStoppedWithoutSpinning) {
  FixtureState state;
  state.liveReadings = false;  // nothing else runs: the process is idle but for the session
  Make(state);
  const size_t handles = vqwin::OpenHandleCount();
  settings.baudRate = 115200;
  settings.dataBits = 7;
  settings.parity = 2;
  settings.stopBits = 2;
  ASSERT_EQ(1, Sys().StartRemoteSession(settings));
  ASSERT_TRUE(WaitServing());
  EXPECT_EQ("Vantriq PC(tm)\n\r", Ask("id\r"));
  const termios t = pty.Attributes();  // 115200,e,7,2 as far as a pty keeps it
  EXPECT_EQ(B115200, cfgetospeed(&t));
  EXPECT_NE(0u, t.c_cflag & CSTOPB);
  EXPECT_EQ(1, Sys().IsRemoteSessionRunning());
  EXPECT_EQ(0, Sys().StartRemoteSession(settings));  // one session at a time

  // Idle: the loop blocks in poll() between looks at the stop flag.
  const double before = CpuSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_LT(CpuSeconds() - before, 0.2);

  ASSERT_TRUE(Stop());
  EXPECT_EQ(0, Sys().IsRemoteSessionRunning());
  EXPECT_EQ(nullptr, theRS232CommIO.GetPort());
  EXPECT_EQ(handles, vqwin::OpenHandleCount());
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Session, ASecondSessionServesAgain) {
  Make(FixtureState());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(1, Sys().StartRemoteSession(settings));
    ASSERT_TRUE(WaitServing());
    EXPECT_EQ("632.800000\n\r", Ask("la\r"));
    ASSERT_TRUE(Stop());
  }
  EXPECT_EQ("COM7", Sys().GetRemoteSettings().portName);
}

TEST_F(Session, StopBeforeThePortIsOpen) {
  Make(FixtureState());
  const size_t handles = vqwin::OpenHandleCount();
  Gate opening;
  vqtest::PortNamespace held(
      [&](const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD* error) {
        opening.Wait();
        return vqwin::OpenSerialPort(name, access, share, disposition, error);
      });
  ASSERT_EQ(1, Sys().StartRemoteSession(settings));
  std::future<void> stopped = gui.Start([&] { Sys().StopRemoteSession(); });
  // The stop waits for the session thread, which has not opened the port yet ...
  EXPECT_EQ(std::future_status::timeout, stopped.wait_for(std::chrono::milliseconds(100)));
  // ... whose opening clears the stop flag: the stop holds all the same.
  opening.Open();
  ASSERT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::seconds(10)));
  EXPECT_EQ(0, Sys().IsRemoteSessionRunning());
  EXPECT_EQ(nullptr, theRS232CommIO.GetPort());
  EXPECT_EQ(handles, vqwin::OpenHandleCount());
}

TEST_F(Session, StopAtTheDsrPrompt) {
  Make(FixtureState());
  const std::string slave = pty.SlavePath();
  vqwin::SetDsrHoldHook([slave](const std::string& device) { return device == slave; });
  Gate shown, answered;
  boxes.Answer([&](const std::string&) {
    shown.Open();
    answered.Wait();  // the user takes time over it
    return IDRETRY;
  });
  ASSERT_EQ(1, Sys().StartRemoteSession(settings));
  ASSERT_TRUE(shown.Wait());
  // The dialog is cancelled while the prompt is up; the next prompt never shows.
  std::future<void> stopped = gui.Start([&] { Sys().StopRemoteSession(); });
  answered.Open();
  EXPECT_EQ(std::future_status::ready, stopped.wait_for(std::chrono::seconds(10)));
  vqwin::SetDsrHoldHook(nullptr);
  EXPECT_EQ(1u, boxes.Count(kDsrPrompt));
  EXPECT_EQ(0, Sys().IsRemoteSessionRunning());
}

TEST_F(Session, StopInALongList) {
  Make(FixtureState());
  ASSERT_EQ(1, Sys().StartRemoteSession(settings));
  ASSERT_TRUE(WaitServing());
  std::string out = Ask("dig1\r", "3\n\r");
  ASSERT_NE(std::string::npos, out.find("0\n\r1\n\r2\n\r3\n\r"));
  ASSERT_TRUE(Stop());
  out += pty.ReadFor(100);
  size_t lines = 0;
  for (size_t at = out.find("\n\r"); at != std::string::npos; at = out.find("\n\r", at + 2)) ++lines;
  EXPECT_LT(lines, 500u);
}

TEST_F(Session, APortThatCannotBeOpened) {
  Make(FixtureState());
  const size_t handles = vqwin::OpenHandleCount();
  settings.portName = "COM8";
  setenv("VQ_COM8", "/nonexistent/tty", 1);
  ASSERT_EQ(1, Sys().StartRemoteSession(settings));
  ASSERT_TRUE(WaitUntil([&] { return boxes.Count("Comm Port Open Failure.") == 1; }));
  EXPECT_EQ(MB_OK, boxes.Boxes().back().type & MB_TYPEMASK);
  ASSERT_TRUE(WaitUntil([&] { return Sys().IsRemoteSessionRunning() == 0; }));
  ASSERT_TRUE(Stop());  // at once: the session ended already
  EXPECT_EQ(handles, vqwin::OpenHandleCount());
  unsetenv("VQ_COM8");
}

TEST_F(Session, APeerThatStopsReadingEndsTheSession) {
  FixtureState state;
  state.results = true;
  state.calibrated = true;
  Make(state);
  ASSERT_EQ(1, Sys().StartRemoteSession(settings));
  ASSERT_TRUE(WaitServing());
  ASSERT_TRUE(pty.Write("remote\r"));
  // The line fills up, a write times out and the session ends by itself.
  bool ended = false;
  for (int i = 0; i < 300 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ended = Sys().IsRemoteSessionRunning() == 0;
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(theRS232CommIO.IsStopped());
  ASSERT_TRUE(Stop());
  EXPECT_EQ(nullptr, theRS232CommIO.GetPort());
}

}  // namespace
