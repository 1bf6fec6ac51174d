/*
 * Forwards window messages to callbacks installed at run time. Each call copies its callback under
 * the mutex and runs it after unlocking, so a callback may itself post, send or replace the sink.
 */
#include "platform/win/messaging.h"

#include <mutex>

namespace vqwin {
namespace {

std::mutex g_mutex;
MessageSink& Sink() {
  static MessageSink* s = new MessageSink;  // outlives static destruction
  return *s;
}

}  // namespace

// A call that copied its callback earlier may still run it after this returns, so what the old
// sink captured must outlive such calls.
MessageSink SetMessageSink(MessageSink sink) {
  std::lock_guard<std::mutex> lock(g_mutex);
  MessageSink old = Sink();
  Sink() = std::move(sink);
  return old;
}

}  // namespace vqwin

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> f;
  {
    std::lock_guard<std::mutex> lock(vqwin::g_mutex);
    f = vqwin::Sink().post;
  }
  return f ? f(window, message, wParam, lParam) : FALSE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> f;
  {
    std::lock_guard<std::mutex> lock(vqwin::g_mutex);
    f = vqwin::Sink().send;
  }
  return f ? f(window, message, wParam, lParam) : 0;
}

HWND GetMainWindowHandle() {
  std::function<HWND()> f;
  {
    std::lock_guard<std::mutex> lock(vqwin::g_mutex);
    f = vqwin::Sink().mainWindow;
  }
  return f ? f() : nullptr;
}
