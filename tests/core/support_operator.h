// A scripted operator for the device's start-up and reset: answers the message boxes (by
// the number of the resource string they show), the information dialogs and the start-up
// wavelength dialog, and records what was shown. With virtual time, monotonic time is
// virtual while it lives (and real time afterwards): the start-up's 10-second pauses pass
// at once (each sleep still yields 1 ms of real time, so that a running data-grabber
// thread does not spin). Without it the clock is left as the test has it.
//
// The resource library is loaded for its life, so that boxes carry their real texts.
// Header only, so that every test that brings up the simulated data set has it.
//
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

#include <chrono>
#include <thread>

#include "core/VQStartupHooks.h"
#include "platform/win/clock.h"
#include "platform/win/module.h"
#include "platform/win/msgbox.h"
#include "platform/win/resource.h"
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

inline ScriptedOperator::ScriptedOperator(bool virtualTime) : m_virtualTime(virtualTime) {
  m_resources = LoadLibrary("VQRes.dll");
  // Message texts of the program's messages, to tell the boxes apart.
  for (unsigned id = 10000; id < 10100; ++id) {
    const std::string text = vqwin::LoadResourceString(id);
    if (!text.empty()) m_idOfText.emplace(text, id);
  }
  m_oldBoxes = vqwin::SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&,
                                                  UINT type) { return OnMessageBox(text, type); });

  vqcore::StartupHooks hooks;
  hooks.showBusyWindow = [this](bool show) {
    if (show) ++m_busyShows;
    m_busyDepth += show ? 1 : -1;
  };
  hooks.infoDialog = [this](const vqcore::InfoDialogRequest& r) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_notices.push_back(r.textId);
    }
    return infoDialog ? infoDialog(r) : r.checkValue;
  };
  hooks.wavelengthDialog = [this](const vqcore::WavelengthDialogRequest& r) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_requests.push_back(r);
    }
    if (wavelengthDialog) return wavelengthDialog(r);
    vqcore::WavelengthDialogResult ok;
    ok.answer = IDOK;
    ok.wavelength = r.wavelength;
    return ok;
  };
  m_oldHooks = vqcore::SetStartupHooks(hooks);

  if (!m_virtualTime) return;
  vqwin::SetMonotonicClock({[this] { return m_now.load(); },
                            [this](uint32_t ms) {
                              m_now += ms;
                              std::this_thread::sleep_for(std::chrono::milliseconds(ms ? 1 : 0));
                            }});
}

inline ScriptedOperator::~ScriptedOperator() {
  if (m_virtualTime) vqwin::ResetMonotonicClock();
  vqcore::SetStartupHooks(m_oldHooks);
  vqwin::SetMessageBoxHandler(m_oldBoxes);
  if (m_resources) FreeLibrary(m_resources);
}

inline void ScriptedOperator::Answer(unsigned id, std::vector<int> answers) {
  std::lock_guard<std::mutex> lock(m_mutex);
  for (int a : answers) m_answers[id].push_back(a);
}

inline void ScriptedOperator::OnBox(unsigned id, std::function<void()> action) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_actions[id] = std::move(action);
}

inline int ScriptedOperator::OnMessageBox(const std::string& text, UINT type) {
  std::function<void()> action;
  int answer = vqwin::DefaultMessageBoxAnswer(type);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_idOfText.find(text);
    const unsigned id = found == m_idOfText.end() ? 0 : found->second;
    m_boxes.push_back(id);
    m_types.push_back(type);
    if (m_boxes.size() > static_cast<size_t>(kMaxBoxes)) return IDCANCEL;
    auto& queue = m_answers[id];
    if (!queue.empty()) {
      answer = queue.front();
      queue.pop_front();
    }
    const auto act = m_actions.find(id);
    if (act != m_actions.end()) action = act->second;
  }
  if (action) action();
  return answer;
}

inline std::vector<unsigned> ScriptedOperator::Boxes() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_boxes;
}

inline std::vector<UINT> ScriptedOperator::BoxTypes() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_types;
}

inline std::vector<unsigned> ScriptedOperator::Notices() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_notices;
}

inline std::vector<vqcore::WavelengthDialogRequest> ScriptedOperator::WavelengthRequests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

}  // namespace vqtest
