/*
 * Shows a message box through an installed handler, or prints it and picks an answer when there is
 * none. The handler is a single process-wide slot guarded by g_mutex; MessageBox copies it under
 * the lock and calls the copy afterwards, so a handler may itself show a box or install another
 * handler without deadlock.
 */
#include "platform/win/msgbox.h"

#include <cstdio>
#include <mutex>

#include "platform/win/cp1252.h"

namespace vqwin {
namespace {

std::mutex g_mutex;
MessageBoxHandler& Handler() {
  static MessageBoxHandler* h = new MessageBoxHandler;  // outlives static destruction
  return *h;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_mutex);
  MessageBoxHandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

// MB_YESNO | MB_DEFBUTTON2 is 0x104: kind 4, index 1, so IDNO. With MB_DEFBUTTON3 the third slot
// is 0 and the answer is IDYES.
int DefaultMessageBoxAnswer(UINT type) {
  static const int kButtons[][3] = {
      {IDOK, 0, 0},                  // MB_OK
      {IDOK, IDCANCEL, 0},           // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
      {IDYES, IDNO, 0},              // MB_YESNO
      {IDRETRY, IDCANCEL, 0},        // MB_RETRYCANCEL
  };
  const UINT kind = type & MB_TYPEMASK;
  // Types past the table answer IDOK instead of reading beyond it.
  if (kind >= sizeof kButtons / sizeof kButtons[0]) return IDOK;
  const UINT index = (type & MB_DEFMASK) >> 8;
  // A default button beyond the box's buttons falls back to the first one.
  if (index < 3 && kButtons[kind][index] != 0) return kButtons[kind][index];
  return kButtons[kind][0];
}

}  // namespace vqwin

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const std::string t = text ? text : "";
  const std::string c = caption ? caption : "";
  vqwin::MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(vqwin::g_mutex);
    handler = vqwin::Handler();
  }
  if (handler) return handler(owner, t, c, type);
  const std::string line = vqwin::Cp1252ToUtf8(c.empty() ? t : c + ": " + t) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return vqwin::DefaultMessageBoxAnswer(type);
}
