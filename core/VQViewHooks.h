// What the measurement core asks of the view framework, through hooks that the shell
// installs at start-up: updating all views, handing colours and the font face to the
// drawing resources, and naming the live data set (whose device the data-file header
// asks for the library's version). Until the shell installs them (and in tests that do
// not) the calls go nowhere and there is no live data set.
//
// The hooks may be called from any thread that uses a data set (the GUI thread, the
// remote-control server, the multiple-focus worker). An installed hook must not block
// on the GUI thread when it is called from another one (post the update instead), and
// the core never calls a hook while it holds the device lock.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "platform/win/win32.h"

class VQSystem;

namespace vqcore {

// Update hints of the view manager.
constexpr int kHintLayout = 0;
constexpr int kHintRefresh = 1;
constexpr int kHintStageMoved = 2;

struct ViewHooks {
  std::function<void(int hint)> updateAllViews;                  // the view manager's UpdateAllViews
  std::function<void(int id, COLORREF colour)> setDrawColor;     // VQRES_COLOR_X .. VQRES_COLOR_PLOT
  std::function<void(const std::string& face)> setDrawFontFace;  // VQRES_FONT_FACE
  std::function<VQSystem*()> liveSystem;                         // the view manager's GetSystem(0)
};

namespace detail {
struct HookStore {
  std::mutex mutex;
  ViewHooks hooks;
};
inline HookStore& Hooks() {
  static HookStore* store = new HookStore;  // outlives static destruction
  return *store;
}
template <class F>
F CopyHook(F ViewHooks::*member) {
  std::lock_guard<std::mutex> lock(Hooks().mutex);
  return Hooks().hooks.*member;
}
}  // namespace detail

// Installs the hooks (an empty member leaves that call unhandled); answers the previous ones.
inline ViewHooks SetViewHooks(ViewHooks hooks) {
  std::lock_guard<std::mutex> lock(detail::Hooks().mutex);
  std::swap(detail::Hooks().hooks, hooks);
  return hooks;
}

inline void UpdateAllViews(int hint) {
  if (auto f = detail::CopyHook(&ViewHooks::updateAllViews)) f(hint);
}

inline void SetDrawColor(int id, COLORREF colour) {
  if (auto f = detail::CopyHook(&ViewHooks::setDrawColor)) f(id, colour);
}

inline void SetDrawFontFace(const std::string& face) {
  if (auto f = detail::CopyHook(&ViewHooks::setDrawFontFace)) f(face);
}

// The live data set, or null (also while no view manager exists).
inline VQSystem* LiveSystem() {
  auto f = detail::CopyHook(&ViewHooks::liveSystem);
  return f ? f() : nullptr;
}

}  // namespace vqcore
