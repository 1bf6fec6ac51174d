// The modal hook. Every modal loop of the stand-in (message boxes, dialogs, property
// sheets, file, print, page set-up and colour dialogs, print preview, pop-up menus) asks
// the hook first. Without a hook the loop runs for the user. A hook either answers at
// once (the loop does not run) or lets the loop run and gets a handle on it to script it:
// tests drive modal loops this way, and a hook that meets a modal it did not expect
// answers it (and fails the test) instead of hanging.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/winmsg.h"

class CWnd;

namespace vqui {

enum class ModalKind {
  MessageBox,
  Dialog,
  PropertySheet,
  FileDialog,
  PrintDialog,
  PageSetupDialog,
  ColorDialog,
  FontDialog,
  PrintPreview,
  PopupMenu,
};

const char* ModalKindName(ModalKind kind);

struct ModalRequest {
  ModalKind kind = ModalKind::Dialog;
  UINT id = 0;       // template or resource id, when there is one
  std::string text;  // the message, or a short description of the modal
  std::string caption;
  UINT type = 0;           // message-box type (MB_ buttons and icon)
  CWnd* window = nullptr;  // the modal window itself, when it is one of ours
};

// A modal loop that runs, as a script sees it.
class ModalRun {
 public:
  virtual ~ModalRun() = default;
  virtual const ModalRequest& Request() const = 0;
  // Ends the loop; the modal answers result (an ID_ answer, a command id for menus).
  virtual void End(int result) = 0;
  // Calls then() inside the loop once pred() holds (checked every few milliseconds).
  virtual void When(std::function<bool()> pred, std::function<void()> then) = 0;
  // For the stand-in's modals: how End reaches the loop.
  virtual void SetEnder(std::function<void(int)> ender) = 0;
};

struct ModalAnswer {
  enum class Mode { Answer, Run };
  Mode mode = Mode::Answer;
  int result = 0;                         // Answer: what the modal answers
  std::function<void(ModalRun&)> script;  // Run: called inside the loop once it runs

  static ModalAnswer Return(int result) { return ModalAnswer{Mode::Answer, result, nullptr}; }
  static ModalAnswer RunWith(std::function<void(ModalRun&)> script) {
    return ModalAnswer{Mode::Run, 0, std::move(script)};
  }
};

using ModalHook = std::function<ModalAnswer(const ModalRequest&)>;
// Installs the hook (null: modals run for the user); answers the previous one.
ModalHook SetModalHook(ModalHook hook);
bool HasModalHook();

// For the stand-in's modal loops. Asks the hook; answers its result, or runs runLoop
// (inside a ModalLoopScope) and answers what it returns. runLoop must call
// run.SetEnder before it blocks so that a script can end it.
int RunModal(const ModalRequest& request, const std::function<int(ModalRun& run)>& runLoop);

}  // namespace vqui
