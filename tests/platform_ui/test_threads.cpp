// Messages between threads and the GUI thread's modal loops: cross-thread sends and
// message boxes, posted messages, timers, and the hold of deliveries.
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/ui/private/uiqt.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"

namespace {

// Checks what reaches a window on the GUI thread when other threads send and post to it, and when
// its timers fire. One window class echoes, records and counts; worker threads call it while the
// GUI thread runs a message box, a hand-written wait, or no loop at all. A send blocks its worker
// until the GUI thread serves it, so each test must keep serving before it joins the worker. Most
// waits are guarded by a watchdog, so that a deadlock ends the test rather than hanging the run.
constexpr UINT kEcho = WM_USER + 5;
constexpr UINT kRecord = WM_USER + 6;

class EchoWnd : public CWnd {
 public:
  // A plain vector, as it is filled by a handler on the GUI thread and read there by the tests.
  std::vector<LPARAM> received;
  std::atomic<int> ticks{0};
  std::atomic<int> ticksInModal{0};
  std::atomic<bool> onGuiThread{true};
  int sleepOnFirstTickMs = 0;

  // The flag is cleared and never set again, so a single call on the wrong thread is enough to
  // show. The answer is twice the parameter.
  LRESULT OnEcho(WPARAM w, LPARAM) {
    if (!vqui::IsGuiThread()) onGuiThread = false;
    return static_cast<LRESULT>(w) * 2;
  }
  LRESULT OnRecord(WPARAM, LPARAM l) {
    received.push_back(l);
    return 0;
  }
  // The old value of ticks is compared, so the sleep happens in the first tick alone. The modal
  // count is taken on entry and covers just the ticks that arrive while a modal loop runs.
  void OnTimer(UINT_PTR id) {
    if (id != 1) return;
    if (vqui::ModalDepth() > 0) ++ticksInModal;
    if (ticks++ == 0 && sleepOnFirstTickMs > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(sleepOnFirstTickMs));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(EchoWnd, CWnd)
ON_MESSAGE(kEcho, OnEcho)
ON_MESSAGE(kRecord, OnRecord)
ON_WM_TIMER()
END_MESSAGE_MAP()

class ThreadTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "echo", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr));
  }
  EchoWnd wnd;
};

TEST_F(ThreadTest, CrossThreadSendIsAnsweredWhileTheGuiThreadSitsInAMessageBox) {
  vqtest::Watchdog dog(20, "cross-thread send in a modal loop");
  // -1 means no answer yet; the echo of 21 is 42, so the two cannot be confused.
  std::atomic<LRESULT> answer{-1};
  std::thread worker;
  vqtest::ScriptedModals modals;
  modals.Run(vqui::ModalKind::MessageBox, [&](vqui::ModalRun& run) {
    // The box's own loop is running now; the worker's send must be served by it.
    worker = std::thread([&] { answer = ::SendMessage(wnd.m_hWnd, kEcho, 21, 0); });
    // Closing the box depends on the worker's answer. If the box's loop did not serve the send,
    // the box would stay open until the watchdog stepped in.
    run.When([&] { return answer.load() != -1; }, [&] { run.End(IDOK); });
  });
  const int result = ::MessageBox(wnd.m_hWnd, "Waiting", "Test", MB_OKCANCEL);
  worker.join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(answer.load(), 42);
  EXPECT_TRUE(wnd.onGuiThread.load()) << "the message is handled on the GUI thread";
}

TEST_F(ThreadTest, AWaitThatServesIncomingCallsDoesNotStarveASender) {
  vqtest::Watchdog dog(20, "serving wait");
  std::atomic<bool> finished{false};
  std::atomic<LRESULT> answer{-1};
  // The answer is stored before the flag, so a reader that sees finished set also finds the
  // answer.
  std::thread worker([&] {
    answer = ::SendMessage(wnd.m_hWnd, kEcho, 50, 0);
    finished = true;
  });
  // The GUI thread waits for the worker (as for a thread that ends) without running a loop.
  while (!finished.load()) {
    // Without this call both threads would wait for each other: the worker for its answer, this
    // loop for the worker.
    vqui::ServeIncomingCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_EQ(answer.load(), 100);
}

TEST_F(ThreadTest, MessageBoxFromAWorkerIsShownOnTheGuiThreadWithTheApplicationsName) {
  vqtest::Watchdog dog(20, "worker message box");
  CWinApp app("Beam Analyzer");
  vqtest::ScriptedModals modals;
  modals.Answer(vqui::ModalKind::MessageBox, IDNO);
  std::atomic<int> answer{0};
  std::thread worker(
      [&] { answer = ::MessageBox(nullptr, "Comm Port Open Failure.", nullptr, MB_YESNO | MB_ICONSTOP); });
  // The worker is blocked until its box is answered here, so joining before this loop would never
  // return. The 0 in answer means pending, as IDNO is not 0.
  EXPECT_TRUE(vqui::RunEventLoopUntil([&] { return answer.load() != 0; }, 10000));
  worker.join();
  EXPECT_EQ(answer.load(), IDNO);
  const auto seen = modals.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Comm Port Open Failure.");
  // The worker passed no caption, and the application's name took its place.
  EXPECT_EQ(seen[0].caption, "Beam Analyzer");
  EXPECT_EQ(seen[0].type, MB_YESNO | MB_ICONSTOP);
}

TEST_F(ThreadTest, PostedMessagesArriveInOrderAndAreDroppedForAWindowThatIsGone) {
  auto* gone = new EchoWnd;
  ASSERT_TRUE(gone->CreateEx(0, nullptr, "gone", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
  // Kept apart because the object, and its m_hWnd with it, is gone when the handle is used again
  // below.
  HWND goneHandle = gone->m_hWnd;
  std::thread worker([&] {
    for (LPARAM i = 1; i <= 5; ++i) EXPECT_TRUE(::PostMessage(wnd.m_hWnd, kRecord, 0, i));
    EXPECT_TRUE(::PostMessage(goneHandle, kRecord, 0, 99));
  });
  // All six messages are queued by now, the last one while its window still existed, which is why
  // that post could succeed.
  worker.join();
  delete gone;  // destroyed before the loop delivers anything
  EXPECT_FALSE(IsWindow(goneHandle));
  vqui::ProcessPendingEvents();
  EXPECT_EQ(wnd.received, (std::vector<LPARAM>{1, 2, 3, 4, 5}));
  EXPECT_EQ(::SendMessage(goneHandle, kEcho, 1, 0), 0) << "a send to a handle that is gone answers 0";
}

TEST_F(ThreadTest, HeldDeliveriesWaitForTheEndOfTheHold) {
  vqtest::Watchdog dog(20, "delivery hold");
  std::atomic<LRESULT> answer{-1};
  std::thread worker;
  {
    vqui::DeliveryHold hold;
    // Posted on the GUI thread itself, so the hold is checked for posts as well as for the
    // worker's send.
    wnd.PostMessage(kRecord, 0, 7);
    worker = std::thread([&] { answer = ::SendMessage(wnd.m_hWnd, kEcho, 4, 0); });
    // The GUI thread pumps (a busy window's paint) but nothing of ours is delivered.
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Twenty rounds of pumping have passed and neither the post nor the send came through. The
    // hold ends with this block, and both are then delivered: 7 is recorded and 4 is answered with
    // 8.
    EXPECT_TRUE(wnd.received.empty());
    EXPECT_EQ(answer.load(), -1);
  }
  EXPECT_TRUE(vqui::RunEventLoopUntil([&] { return answer.load() != -1 && !wnd.received.empty(); }, 10000));
  worker.join();
  EXPECT_EQ(answer.load(), 8);
  EXPECT_EQ(wnd.received, std::vector<LPARAM>{7});
}

TEST_F(ThreadTest, TimersFireInsideModalLoops) {
  vqtest::Watchdog dog(20, "timers in a modal loop");
  ASSERT_EQ(wnd.SetTimer(1, 10), 1u);
  vqtest::ScriptedModals modals;
  modals.Run(vqui::ModalKind::MessageBox, [&](vqui::ModalRun& run) {
    // Three ticks with the box open, not one, show that the timer keeps firing there.
    run.When([&] { return wnd.ticksInModal.load() >= 3; }, [&] { run.End(IDOK); });
  });
  EXPECT_EQ(AfxMessageBox("Timers", MB_OK), IDOK);
  EXPECT_GE(wnd.ticksInModal.load(), 3);
  EXPECT_TRUE(wnd.KillTimer(1));
  EXPECT_FALSE(wnd.KillTimer(1)) << "a timer is killed once";
}

TEST_F(ThreadTest, TimerTicksCoalesceAndTheSameIdReplacesTheTimer) {
  vqtest::Watchdog dog(20, "timer coalescing");
  wnd.sleepOnFirstTickMs = 80;  // eight periods pass inside the first tick
  wnd.SetTimer(1, 10);
  EXPECT_TRUE(vqui::RunEventLoopUntil([&] { return wnd.ticks.load() >= 1; }, 5000));
  vqui::ProcessPendingEvents();
  // Eight missed periods of 10 ms could have left eight ticks waiting. One for the sleeping tick
  // and at most one after it are allowed.
  EXPECT_LE(wnd.ticks.load(), 2) << "ticks missed while busy are not queued";

  // The same id again: one timer, now with the long period.
  wnd.SetTimer(1, 60000);
  const int before = wnd.ticks.load();
  // The condition is never true, so this simply runs the loop for 40 ms, four periods of the old
  // timer. Had that timer survived, the count would have moved.
  vqui::RunEventLoopUntil([] { return false; }, 40);
  EXPECT_EQ(wnd.ticks.load(), before);

  wnd.SetTimer(1, 10);
  // Killed before the loop runs again, so not even a first tick may arrive.
  wnd.KillTimer(1);
  vqui::RunEventLoopUntil([] { return false; }, 40);
  EXPECT_EQ(wnd.ticks.load(), before);
}

TEST_F(ThreadTest, DestroyingAWindowStopsItsTimers) {
  auto* w = new EchoWnd;
  ASSERT_TRUE(w->CreateEx(0, nullptr, "t", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr));
  w->SetTimer(1, 10);
  w->DestroyWindow();
  vqui::RunEventLoopUntil([] { return false; }, 40);
  // DestroyWindow ends the window but not this C++ object, so the count can still be read and the
  // object is deleted by hand.
  EXPECT_EQ(w->ticks.load(), 0);
  delete w;
}

}  // namespace
