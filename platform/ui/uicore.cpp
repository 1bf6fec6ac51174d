#include "platform/ui/uicore.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/private/uiqt.h"

namespace vqui {

void InstallMessageBoxHandler();  // msgbox_qt.cpp

namespace {

const QEvent::Type kPostedMessageEvent = static_cast<QEvent::Type>(QEvent::User + 0x561);
const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x562);
const QEvent::Type kIdleEvent = static_cast<QEvent::Type>(QEvent::User + 0x563);
const QEvent::Type kQuitEvent = static_cast<QEvent::Type>(QEvent::User + 0x564);

struct PostedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::function<void()> fn;  // a posted call instead of a message
};

class PostedMessageEvent : public QEvent {
 public:
  explicit PostedMessageEvent(PostedMessage m) : QEvent(kPostedMessageEvent), msg(std::move(m)) {}
  PostedMessage msg;
};

class QuitEvent : public QEvent {
 public:
  explicit QuitEvent(int code) : QEvent(kQuitEvent), exitCode(code) {}
  int exitCode;
};

// A call another thread waits on.
struct PendingCall {
  std::function<void()> fn;
  bool done = false;
};

std::mutex g_callMutex;
std::condition_variable g_callDone;
std::deque<std::shared_ptr<PendingCall>> g_calls;  // under g_callMutex
bool g_serving = false;                            // under g_callMutex: a GUI thread serves calls

std::atomic<QThread*> g_guiThread{nullptr};
std::atomic<HWND> g_mainHwnd{nullptr};
int g_holdDepth = 0;   // GUI thread only
int g_modalDepth = 0;  // GUI thread only
bool g_idleArmed = true;
bool g_idlePosted = false;
bool g_inIdle = false;
// Set by the application object's constructor, which may run before this file's globals
// are made (a program's application object is a global of its own): made on first use.
std::function<void()>& IdleHandler() {
  static auto* handler = new std::function<void()>;
  return *handler;
}
std::vector<PostedMessage> g_deferred;  // held deliveries, in order
bool g_wakeDeferred = false;
int g_mainLoopDepth = 0;  // GUI thread only
bool g_quitPending = false;
int g_quitCode = 0;
class Dispatcher;
std::atomic<Dispatcher*> g_dispatcher{nullptr};

void AbandonCalls() {
  std::lock_guard<std::mutex> lock(g_callMutex);
  g_serving = false;
  for (auto& c : g_calls) c->done = true;
  g_calls.clear();
  g_callDone.notify_all();
}

void ServeCallsNow() {
  for (;;) {
    std::shared_ptr<PendingCall> call;
    {
      std::lock_guard<std::mutex> lock(g_callMutex);
      if (g_calls.empty()) return;
      call = g_calls.front();
      g_calls.pop_front();
    }
    call->fn();
    {
      std::lock_guard<std::mutex> lock(g_callMutex);
      call->done = true;
    }
    g_callDone.notify_all();
  }
}

void DeliverPosted(PostedMessage& m) {
  if (m.fn) {
    m.fn();
    return;
  }
  if (!m.hwnd) return;  // thread messages have no receiver here
  CWnd* w = CWnd::FromHandle(m.hwnd);
  if (!w) return;  // the window is gone: harmless
  DispatchInput(w, m.message, m.wParam, m.lParam);
}

class Dispatcher : public QObject {
 public:
  Dispatcher() = default;
  ~Dispatcher() override { AbandonCalls(); }

  void customEvent(QEvent* e) override {
    if (e->type() == kPostedMessageEvent) {
      auto* pe = static_cast<PostedMessageEvent*>(e);
      if (g_holdDepth > 0) {
        g_deferred.push_back(std::move(pe->msg));
        return;
      }
      g_idleArmed = true;
      DeliverPosted(pe->msg);
    } else if (e->type() == kWakeEvent) {
      if (g_holdDepth > 0) {
        g_wakeDeferred = true;
        return;
      }
      ServeCallsNow();
    } else if (e->type() == kIdleEvent) {
      g_idlePosted = false;
      if (g_modalDepth == 0 && g_holdDepth == 0) RunIdle();
    } else if (e->type() == kQuitEvent) {
      const int code = static_cast<QuitEvent*>(e)->exitCode;
      // Qt's exit outside its main loop would make every later local loop return at
      // once: the quit waits for the main loop instead, as a quit message would.
      if (g_mainLoopDepth > 0) QCoreApplication::exit(code);
      else {
        g_quitPending = true;
        g_quitCode = code;
      }
    }
  }
};

// Marks the GUI thread busy on user input, so that idle processing runs again after it.
class ActivityFilter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Close:
      case QEvent::WindowActivate: g_idleArmed = true; break;
      default: break;
    }
    return false;
  }
};

void Post(PostedMessage m) {
  if (!g_guiThread.load()) return;
  // postEvent is thread-safe; the receiver lives on the GUI thread.
  if (Dispatcher* d = g_dispatcher.load())
    QCoreApplication::postEvent(d, new PostedMessageEvent(std::move(m)));
}

void OnAboutToBlock() {
  if (!g_idleArmed || g_idlePosted || g_modalDepth > 0 || g_holdDepth > 0 || g_inIdle) return;
  g_idleArmed = false;
  g_idlePosted = true;
  QCoreApplication::postEvent(g_dispatcher.load(), new QEvent(kIdleEvent), Qt::LowEventPriority);
}

void InstallSink() {
  vqwin::MessageSink sink;
  sink.post = [](HWND h, UINT m, WPARAM w, LPARAM l) -> BOOL {
    if (!g_guiThread.load()) return FALSE;
    Post(PostedMessage{h, m, w, l, nullptr});
    return TRUE;
  };
  sink.send = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    LRESULT r = 0;
    CallOnGuiThread([&] {
      if (CWnd* wnd = CWnd::FromHandle(h)) r = DispatchToWindow(wnd, m, w, l);
    });
    return r;
  };
  sink.mainWindow = []() -> HWND {
    // Other threads read the handle as of the GUI thread's last dispatch: they must not
    // wait on the GUI thread for it (the GUI thread may be waiting on them).
    if (!IsGuiThread()) return g_mainHwnd.load();
    RefreshMainWindowHandle();
    return g_mainHwnd.load();
  };
  vqwin::SetMessageSink(std::move(sink));
}

void SetUp() {
  // QApplication sets the locale from the environment; numbers stay in the C locale.
  std::setlocale(LC_NUMERIC, "C");
  g_guiThread.store(QThread::currentThread());
  g_dispatcher.store(new Dispatcher);
  QObject::connect(qApp, &QObject::destroyed, [] {
    g_guiThread.store(nullptr);
    AbandonCalls();
    g_dispatcher.store(nullptr);
  });
  qApp->installEventFilter(new ActivityFilter);
  if (auto* d = QAbstractEventDispatcher::instance(QThread::currentThread()))
    QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, g_dispatcher.load(), &OnAboutToBlock);
  {
    std::lock_guard<std::mutex> lock(g_callMutex);
    g_serving = true;
  }
  InstallSink();
  InstallMessageBoxHandler();
}

}  // namespace

void EnsureApplication(int& argc, char** argv) {
  if (QCoreApplication::instance()) {
    if (!g_guiThread.load()) SetUp();
    return;
  }
  new QApplication(argc, argv);  // lives until the process ends
  SetUp();
}

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "VantriqPC";
  static char* argv[] = {name, nullptr};
  EnsureApplication(argc, argv);
}

bool IsGuiThread() {
  QThread* t = g_guiThread.load();
  return t && t == QThread::currentThread();
}

bool CallOnGuiThread(const std::function<void()>& fn) {
  if (IsGuiThread()) {
    fn();
    return true;
  }
  auto call = std::make_shared<PendingCall>();
  call->fn = fn;
  {
    std::lock_guard<std::mutex> lock(g_callMutex);
    if (!g_serving || !g_dispatcher.load()) return false;
    g_calls.push_back(call);
    QCoreApplication::postEvent(g_dispatcher.load(), new QEvent(kWakeEvent), Qt::HighEventPriority);
  }
  std::unique_lock<std::mutex> lock(g_callMutex);
  g_callDone.wait(lock, [&] { return call->done; });
  return true;
}

void PostToGuiThread(std::function<void()> fn) { Post(PostedMessage{nullptr, 0, 0, 0, std::move(fn)}); }

void ServeIncomingCalls() {
  if (!IsGuiThread() || g_holdDepth > 0) return;
  ServeCallsNow();
}

void ProcessPendingEvents() {
  if (!IsGuiThread()) return;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool RunEventLoopUntil(const std::function<bool()>& pred, int timeoutMs) {
  if (!IsGuiThread()) return pred();
  if (pred()) return true;
  // A loop that really waits, as the main loop does (idle processing included).
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (pred()) loop.quit();
  });
  poll.start(2);
  QTimer::singleShot(timeoutMs, &loop, [&] { loop.quit(); });
  loop.exec();
  return pred();
}

DeliveryHold::DeliveryHold() { ++g_holdDepth; }

DeliveryHold::~DeliveryHold() {
  if (--g_holdDepth > 0) return;
  std::vector<PostedMessage> deferred;
  deferred.swap(g_deferred);
  Dispatcher* d = g_dispatcher.load();
  if (!d) return;
  for (auto& m : deferred) QCoreApplication::postEvent(d, new PostedMessageEvent(std::move(m)));
  if (g_wakeDeferred) {
    g_wakeDeferred = false;
    QCoreApplication::postEvent(d, new QEvent(kWakeEvent), Qt::HighEventPriority);
  }
}

bool DeliveryHeld() { return g_holdDepth > 0; }

void FlushWindowToScreen(HWND hWnd, int maxMs) {
  CWnd* w = CWnd::FromHandle(hWnd);
  if (!w || !IsGuiThread()) return;
  DeliveryHold hold;
  // The window and every child window paint into their buffers now (WM_PAINT) ...
  std::vector<HWND> windows{hWnd};
  for (size_t i = 0; i < windows.size(); ++i) {
    CWnd* c = CWnd::FromHandle(windows[i]);
    if (!c) continue;
    if (c->IsWindowVisible()) c->UpdateWindow();
    for (CWnd* k = c->GetWindow(GW_CHILD); k; k = k->GetWindow(GW_HWNDNEXT)) windows.push_back(k->m_hWnd);
  }
  // ... and the window system shows them.
  w = CWnd::FromHandle(hWnd);
  if (!w) return;
  QWidget* outer = OuterWidgetOf(w);
  if (!outer || !outer->isVisible()) return;
  QWidget* top = outer->window();
  QElapsedTimer clock;
  clock.start();
  const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
  // The window system maps and exposes the window; deliveries of our own wait (hold).
  while (clock.elapsed() < maxMs) {
    QCoreApplication::processEvents(flags, 5);
    QWindow* handle = top->windowHandle();
    if (handle && handle->isExposed()) break;
  }
  if (QWidget* client = ClientWidgetOf(w)) client->repaint();
  QCoreApplication::processEvents(flags, 5);
  // The window may be gone if a window-system close reached it; the hold ends either way.
}

void ArmIdle() { g_idleArmed = true; }

void RefreshMainWindowHandle() {
  CWnd* w = AfxGetMainWnd();
  g_mainHwnd.store(w ? w->m_hWnd : nullptr);
}

int RunMainLoop() {
  if (!IsGuiThread()) return -1;
  if (g_quitPending) {
    g_quitPending = false;
    return g_quitCode;
  }
  ++g_mainLoopDepth;
  // The first time the loop runs dry the control bars are brought up to date, as after
  // any message.
  ArmIdle();
  const int code = QApplication::exec();
  --g_mainLoopDepth;
  g_quitPending = false;
  return code;
}

int ModalDepth() { return g_modalDepth; }
ModalLoopScope::ModalLoopScope() { ++g_modalDepth; }
ModalLoopScope::~ModalLoopScope() { --g_modalDepth; }

void SetIdleHandler(std::function<void()> handler) { IdleHandler() = std::move(handler); }

void RunIdle() {
  if (g_inIdle || !IdleHandler()) return;
  g_inIdle = true;
  IdleHandler()();
  g_inIdle = false;
}

}  // namespace vqui

namespace {

// Registered message names (upper case) by id and the other way round.
struct MessageNames {
  std::mutex mutex;
  std::unordered_map<std::string, UINT> ids;
  std::unordered_map<UINT, std::string> names;
};
MessageNames& RegisteredNames() {
  static auto* names = new MessageNames;
  return *names;
}

}  // namespace

UINT RegisterWindowMessage(LPCSTR name) {
  if (!name || !*name) return 0;
  std::string key;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    key += c;
  }
  MessageNames& r = RegisteredNames();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.ids.find(key);
  if (it != r.ids.end()) return it->second;
  const UINT id = 0xC000u + static_cast<UINT>(r.ids.size());
  if (id > 0xFFFFu) return 0;
  r.ids.emplace(key, id);
  r.names.emplace(id, key);
  return id;
}

namespace vqui {
bool RegisteredMessageName(UINT id, std::string& name) {
  MessageNames& r = RegisteredNames();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.names.find(id);
  if (it == r.names.end()) return false;
  name = it->second;
  return true;
}
}  // namespace vqui

void PostQuitMessage(int exitCode) {
  if (!vqui::g_guiThread.load()) return;
  if (auto* d = vqui::g_dispatcher.load()) QCoreApplication::postEvent(d, new vqui::QuitEvent(exitCode));
}
