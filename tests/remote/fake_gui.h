// A thread that plays the GUI thread: it serves the calls other threads make onto it (as
// vqcore::CallOnGui), runs the jobs the test gives it (a dialog's Cancel), keeps serving
// inside a pumping wait, and ticks like a view's timer when asked to.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "core/VQGuiCall.h"

namespace vqtest {

class FakeGuiThread {
 public:
  FakeGuiThread() {
    m_thread = std::thread([this] { Loop(); });
    vqcore::GuiCallHooks hooks;
    hooks.callOnGui = [this](const std::function<void()>& fn) {
      if (OnThread()) {
        fn();
        return true;
      }
      auto done = std::make_shared<std::promise<void>>();
      auto future = done->get_future();
      Post([&fn, done] {
        fn();
        done->set_value();
      });
      future.wait();
      return true;
    };
    hooks.pumpingWait = [this](const std::function<bool()>& finished) {
      while (!finished()) {
        if (OnThread()) ServeFor(std::chrono::milliseconds(5));
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    m_previous = vqcore::SetGuiCallHooks(hooks);
  }
  ~FakeGuiThread() {
    vqcore::SetGuiCallHooks(m_previous);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_quit = true;
    }
    m_cv.notify_all();
    m_thread.join();
  }
  FakeGuiThread(const FakeGuiThread&) = delete;
  FakeGuiThread& operator=(const FakeGuiThread&) = delete;

  bool OnThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

  // Runs fn on the GUI thread; the future says when it is done.
  std::future<void> Start(std::function<void()> fn) {
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    Post([fn = std::move(fn), done] {
      fn();
      done->set_value();
    });
    return future;
  }
  // Runs fn on the GUI thread and waits at most timeoutMs; true when it finished in time.
  bool Run(std::function<void()> fn, int timeoutMs = 10000) {
    return Start(std::move(fn)).wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
  }
  // Every periodMs between jobs and calls (and inside pumping waits): tick(), as a view timer.
  void SetTick(std::function<void()> tick, int periodMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tick = std::move(tick);
    m_period = std::chrono::milliseconds(periodMs);
  }

 private:
  void Post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_jobs.push_back(std::move(job));
    }
    m_cv.notify_all();
  }
  // Serves jobs and ticks for at most the given time (returns early after a job).
  void ServeFor(std::chrono::milliseconds time) {
    std::function<void()> job;
    std::function<void()> tick;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      const auto wait = m_tick ? std::min(time, m_period) : time;
      m_cv.wait_for(lock, wait, [&] { return !m_jobs.empty() || m_quit; });
      if (!m_jobs.empty()) {
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
      }
      const auto now = std::chrono::steady_clock::now();
      if (m_tick && now - m_lastTick >= m_period) {
        tick = m_tick;
        m_lastTick = now;
      }
    }
    if (tick) tick();
    if (job) job();
  }
  void Loop() {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_quit && m_jobs.empty()) return;
      }
      ServeFor(std::chrono::milliseconds(20));
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<std::function<void()>> m_jobs;
  std::function<void()> m_tick;
  std::chrono::milliseconds m_period{10};
  std::chrono::steady_clock::time_point m_lastTick;
  bool m_quit = false;
  std::thread m_thread;
  vqcore::GuiCallHooks m_previous;
};

}  // namespace vqtest
