// A scripted operator for the device's start-up and reset: answers the message boxes (by
// the number of the resource string they show), the information dialogs and the start-up
// wavelength dialog, and records what was shown. With virtual time, monotonic time is
// virtual while it lives (and real time afterwards): the start-up's 10-second pauses pass
// at once (each sleep still yields 1 ms of real time, so that a running data-grabber
// thread does not spin). Without it the clock is left as the test has it.
//
// The resource library is loaded for its life, so that boxes carry their real texts.
// Every box answers from the script, else its default button; after kMaxBoxes boxes every
// further box answers Cancel, which ends any retry loop (and shows in Boxes()).
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/VQStartupHooks.h"
#include "platform/win/msgbox.h"
#include "platform/win/win32.h"

namespace vqtest {

class ScriptedOperator {
 public:
  static constexpr int kMaxBoxes = 40;

  explicit ScriptedOperator(bool virtualTime = true);
  ~ScriptedOperator();
  ScriptedOperator(const ScriptedOperator&) = delete;
  ScriptedOperator& operator=(const ScriptedOperator&) = delete;

  // The next boxes of string id answer these, in turn.
  void Answer(unsigned id, std::vector<int> answers);
  // Runs when a box of string id is shown, before it answers.
  void OnBox(unsigned id, std::function<void()> action);

  // The wavelength dialog; by default OK with the wavelength it was given.
  std::function<vqcore::WavelengthDialogResult(const vqcore::WavelengthDialogRequest&)> wavelengthDialog;
  // The information dialogs; by default they answer their check value.
  std::function<int(const vqcore::InfoDialogRequest&)> infoDialog;

  std::vector<unsigned> Boxes() const;  // string ids in order; 0 for a text of no known id
  std::vector<UINT> BoxTypes() const;
  std::vector<unsigned> Notices() const;  // information dialogs, by string id
  std::vector<vqcore::WavelengthDialogRequest> WavelengthRequests() const;
  int BusyShows() const { return m_busyShows; }
  int BusyDepth() const { return m_busyDepth; }
  uint64_t VirtualMs() const { return m_now; }

 private:
  int OnMessageBox(const std::string& text, UINT type);

  mutable std::mutex m_mutex;
  std::map<std::string, unsigned> m_idOfText;
  std::map<unsigned, std::deque<int>> m_answers;
  std::map<unsigned, std::function<void()>> m_actions;
  std::vector<unsigned> m_boxes;
  std::vector<UINT> m_types;
  std::vector<unsigned> m_notices;
  std::vector<vqcore::WavelengthDialogRequest> m_requests;
  std::atomic<int> m_busyShows{0};
  std::atomic<int> m_busyDepth{0};
  std::atomic<uint64_t> m_now{0};
  bool m_virtualTime;
  HMODULE m_resources = nullptr;
  vqwin::MessageBoxHandler m_oldBoxes;
  vqcore::StartupHooks m_oldHooks;
};

}  // namespace vqtest
