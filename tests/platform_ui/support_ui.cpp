/*
 * Gives UI tests a fixed screen, planned answers for modal loops, dialog templates by id and a
 * time limit. The fixture installs a hook that fails on every modal; a ScriptedModals made inside
 * a test takes its place and puts it back on destruction. Requests then pass through Next, which
 * records each one and takes the front step of the queue if the kind agrees. The script and
 * template objects hand out hooks that point to themselves, so they must outlive every dialog that
 * may call them and be destroyed in the reverse order of their creation.
 */
#include "tests/platform_ui/support_ui.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui/dlgtemplate.h"
#include "platform/ui/gdi.h"
#include "platform/ui/uicore.h"

namespace vqtest {

std::string Str(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
         ", " + std::to_string(r.bottom) + ")";
}
std::string Str(const POINT& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }
std::string Str(const SIZE& s) { return std::to_string(s.cx) + " x " + std::to_string(s.cy); }

Watchdog::Watchdog(int seconds, std::string what) {
  thread_ = std::thread([this, seconds, what] {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers a destructor that sets done_ before this thread starts to wait, as well
    // as spurious wakeups. A false result means that the time ran out with done_ still false.
    if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
      std::fprintf(stderr, "watchdog: %s did not finish within %d s\n", what.c_str(), seconds);
      std::fflush(stderr);
      // Leaves without destructors or exit handlers, which could block on the thread that hangs.
      // Exit handlers would also flush the streams, hence the flush above.
      std::_Exit(3);
    }
  });
}

Watchdog::~Watchdog() {
  {
    // The lock ends with this block: the thread needs the mutex to wake, so holding it through
    // join would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

ScriptedModals::ScriptedModals() {
  previous_ = vqui::SetModalHook([this](const vqui::ModalRequest& r) { return Next(r); });
}

ScriptedModals::~ScriptedModals() {
  // The hook refers to this object, so it is taken out before the members go.
  vqui::SetModalHook(previous_);
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_TRUE(steps_.empty()) << steps_.size() << " scripted modal(s) never came";
}

void ScriptedModals::Answer(vqui::ModalKind kind, int result) {
  std::lock_guard<std::mutex> lock(mutex_);
  steps_.push_back(Step{kind, vqui::ModalAnswer::Return(result)});
}

void ScriptedModals::Run(vqui::ModalKind kind, std::function<void(vqui::ModalRun&)> script) {
  std::lock_guard<std::mutex> lock(mutex_);
  steps_.push_back(Step{kind, vqui::ModalAnswer::RunWith(std::move(script))});
}

std::vector<vqui::ModalRequest> ScriptedModals::Seen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

size_t ScriptedModals::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return steps_.size();
}

vqui::ModalAnswer ScriptedModals::Next(const vqui::ModalRequest& r) {
  std::lock_guard<std::mutex> lock(mutex_);
  seen_.push_back(r);
  // A modal of the wrong kind does not use up the step, so the destructor reports the leftover
  // step as well.
  if (steps_.empty() || steps_.front().kind != r.kind) {
    ADD_FAILURE() << "unexpected " << vqui::ModalKindName(r.kind) << ": \"" << r.text << "\"";
    // For a popup menu 0 means that no command was chosen.
    return vqui::ModalAnswer::Return(r.kind == vqui::ModalKind::PopupMenu ? 0 : IDCANCEL);
  }
  vqui::ModalAnswer a = steps_.front().answer;
  steps_.pop_front();
  return a;
}

Templates::Templates(std::initializer_list<std::pair<UINT, const VQDialogTemplate*>> templates)
    : templates_(templates) {
  // The first entry with the id wins, and an unknown id gives a null template.
  previous_ = vqui::SetDialogTemplateSource([this](HINSTANCE, UINT id) -> const VQDialogTemplate* {
    for (const auto& t : templates_)
      if (t.first == id) return t.second;
    return nullptr;
  });
}

Templates::~Templates() { vqui::SetDialogTemplateSource(previous_); }

void UiTest::SetUp() {
  vqui::EnsureApplication();
  vqgdi::ScreenMetrics m;
  m.width = 1024;
  m.height = 768;
  m.dpiX = 96;
  m.dpiY = 96;
  vqgdi::SetScreenMetrics(m);
  vqui::SetModalHook([](const vqui::ModalRequest& r) {
    ADD_FAILURE() << "unexpected " << vqui::ModalKindName(r.kind) << ": \"" << r.text << "\"";
    return vqui::ModalAnswer::Return(r.kind == vqui::ModalKind::PopupMenu ? 0 : IDCANCEL);
  });
}

void UiTest::TearDown() {
  // Events still queued run under the strict hook, so a modal that comes late still fails the
  // test.
  vqui::ProcessPendingEvents();
  vqui::SetModalHook(nullptr);
}

}  // namespace vqtest
