// Test support for the framework stand-in: a fixture that starts Qt offscreen with fixed
// screen metrics and a strict modal hook, scripted answers for modal loops, and a
// watchdog that fails a test that hangs.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <utility>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/dlgres.h"
#include "platform/ui/modal.h"
#include "platform/ui/wintypes.h"

namespace vqtest {

// Geometry as text, for comparisons whose failures are readable.
std::string Str(const RECT& r);
std::string Str(const POINT& p);
std::string Str(const SIZE& s);

// Ends the process with a failure message when it is not disarmed within the limit.
class Watchdog {
 public:
  explicit Watchdog(int seconds, std::string what = "test");
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// Modal answers in the order the test expects them. A modal beyond the script is answered
// with Cancel (or nothing, for menus) and fails the test.
class ScriptedModals {
 public:
  ScriptedModals();
  ~ScriptedModals();
  ScriptedModals(const ScriptedModals&) = delete;
  ScriptedModals& operator=(const ScriptedModals&) = delete;

  void Answer(vqui::ModalKind kind, int result);
  void Run(vqui::ModalKind kind, std::function<void(vqui::ModalRun&)> script);
  // Requests seen so far, in order.
  std::vector<vqui::ModalRequest> Seen() const;
  size_t Pending() const;

 private:
  struct Step {
    vqui::ModalKind kind;
    vqui::ModalAnswer answer;
  };
  vqui::ModalAnswer Next(const vqui::ModalRequest& r);
  mutable std::mutex mutex_;
  std::deque<Step> steps_;
  std::vector<vqui::ModalRequest> seen_;
  vqui::ModalHook previous_;
};

// Dialog templates by id for the lifetime of the object, instead of the resource library's.
class Templates {
 public:
  Templates(std::initializer_list<std::pair<UINT, const VQDialogTemplate*>> templates);
  ~Templates();
  Templates(const Templates&) = delete;
  Templates& operator=(const Templates&) = delete;

 private:
  std::vector<std::pair<UINT, const VQDialogTemplate*>> templates_;
  std::function<const VQDialogTemplate*(HINSTANCE, UINT)> previous_;
};

// Qt offscreen, screen 1024 x 768 at 96 dpi, and a modal hook that fails on any modal the
// test did not script.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace vqtest
