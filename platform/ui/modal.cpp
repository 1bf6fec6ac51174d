/*
 * Puts a modal request to the installed hook, then either returns the hook's answer at once or
 * runs the caller's loop. For a loop, RunModal builds a LoopRun on its stack and queues the script
 * on a zero timer, so the script starts once the loop handles events. The script's End reaches the
 * loop through the ender that runLoop supplies.
 */
#include "platform/ui/modal.h"

#include <QTimer>
#include <memory>
#include <mutex>

#include "platform/ui/uicore.h"

namespace vqui {
namespace {

std::mutex g_mutex;
ModalHook& Hook() {
  // Never deleted, so the reference stays valid during static destruction at exit. Callers hold
  // g_mutex.
  static auto* h = new ModalHook;
  return *h;
}

class LoopRun : public ModalRun {
 public:
  explicit LoopRun(const ModalRequest& r) : request_(r) {}
  ~LoopRun() override {
    // The timers have no parent; deleting them here stops predicates that never came true.
    for (QTimer* t : timers_) delete t;
  }
  const ModalRequest& Request() const override { return request_; }
  void End(int result) override {
    ended_ = true;
    result_ = result;
    if (ender_) ender_(result);
  }
  void When(std::function<bool()> pred, std::function<void()> then) override {
    auto* t = new QTimer;
    timers_.push_back(t);
    t->setInterval(2);
    auto fired = std::make_shared<bool>(false);
    QObject::connect(t, &QTimer::timeout, t, [t, pred, then, fired] {
      if (*fired || !pred()) return;
      *fired = true;
      // Stopped before then(), which may open a nested loop where the timer would otherwise keep
      // ticking.
      t->stop();
      then();
    });
    t->start();
  }
  void SetEnder(std::function<void(int)> ender) override {
    ender_ = std::move(ender);
    if (ended_ && ender_) {
      // End came before the loop could take it: end the loop as soon as it runs.
      auto e = ender_;
      const int r = result_;
      QTimer::singleShot(0, &context_, [e, r] { e(r); });
    }
  }
  bool ended() const { return ended_; }
  int result() const { return result_; }
  // Owns the run's pending single-shot calls: they go with the run.
  QObject* context() { return &context_; }

 private:
  QObject context_;
  ModalRequest request_;
  std::function<void(int)> ender_;
  std::vector<QTimer*> timers_;
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace

const char* ModalKindName(ModalKind kind) {
  switch (kind) {
    case ModalKind::MessageBox: return "message box";
    case ModalKind::Dialog: return "dialog";
    case ModalKind::PropertySheet: return "property sheet";
    case ModalKind::FileDialog: return "file dialog";
    case ModalKind::PrintDialog: return "print dialog";
    case ModalKind::PageSetupDialog: return "page set-up dialog";
    case ModalKind::ColorDialog: return "colour dialog";
    case ModalKind::FontDialog: return "font dialog";
    case ModalKind::PrintPreview: return "print preview";
    case ModalKind::PopupMenu: return "pop-up menu";
  }
  return "modal";
}

ModalHook SetModalHook(ModalHook hook) {
  std::lock_guard<std::mutex> lock(g_mutex);
  ModalHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

bool HasModalHook() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<bool>(Hook());
}

int RunModal(const ModalRequest& request, const std::function<int(ModalRun& run)>& runLoop) {
  ModalHook hook;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Copied so that the hook is called without the lock: g_mutex is not recursive, and a hook may
    // itself call SetModalHook or RunModal.
    hook = Hook();
  }
  ModalAnswer answer;
  if (hook) {
    answer = hook(request);
    if (answer.mode == ModalAnswer::Mode::Answer) return answer.result;
  } else {
    answer.mode = ModalAnswer::Mode::Run;
  }
  LoopRun run(request);
  if (answer.script) {
    auto script = answer.script;
    LoopRun* r = &run;
    QTimer::singleShot(0, run.context(), [script, r] { script(*r); });
  }
  ModalLoopScope scope;
  const int looped = runLoop(run);
  // End's result wins over the loop's. After End(7) a message box closes with done(0) and its loop
  // returns the default answer, yet the caller gets 7.
  return run.ended() ? run.result() : looped;
}

}  // namespace vqui
