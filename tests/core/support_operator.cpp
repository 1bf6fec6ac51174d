/*
 * Stands in for the person at the screen by putting its own message box handler, start-up hooks
 * and, if asked, clock in place of the current ones until it is destroyed. Boxes are told apart by
 * looking their text up in a table built from the resource strings. Tests queue answers and
 * actions beforehand and read the records afterwards; one mutex guards both, but is released
 * before a test's callback runs.
 */
#include "tests/core/support_operator.h"

#include <chrono>
#include <thread>

#include "platform/win/clock.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"

namespace vqtest {

ScriptedOperator::ScriptedOperator(bool virtualTime) : m_virtualTime(virtualTime) {
  m_resources = LoadLibrary("VQRes.dll");
  // Message texts of the program's messages, to tell the boxes apart.
  for (unsigned id = 10000; id < 10100; ++id) {
    const std::string text = vqwin::LoadResourceString(id);
    // emplace keeps the first entry, so a text shared by two messages is reported under the lower
    // id.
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
      // The lock ends before the callback below, which may therefore call Notices() or Answer()
      // without a deadlock.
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

// The installed handlers hold this object's address, so they must be replaced before its members
// go.
ScriptedOperator::~ScriptedOperator() {
  if (m_virtualTime) vqwin::ResetMonotonicClock();
  vqcore::SetStartupHooks(m_oldHooks);
  vqwin::SetMessageBoxHandler(m_oldBoxes);
  if (m_resources) FreeLibrary(m_resources);
}

void ScriptedOperator::Answer(unsigned id, std::vector<int> answers) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Appends, so answers from a further call follow those still waiting.
  for (int a : answers) m_answers[id].push_back(a);
}

void ScriptedOperator::OnBox(unsigned id, std::function<void()> action) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_actions[id] = std::move(action);
}

int ScriptedOperator::OnMessageBox(const std::string& text, UINT type) {
  std::function<void()> action;
  int answer = vqwin::DefaultMessageBoxAnswer(type);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_idOfText.find(text);
    const unsigned id = found == m_idOfText.end() ? 0 : found->second;
    m_boxes.push_back(id);
    m_types.push_back(type);
    // The 41st box is still recorded, but takes no scripted answer and runs no action.
    if (m_boxes.size() > static_cast<size_t>(kMaxBoxes)) return IDCANCEL;
    auto& queue = m_answers[id];
    if (!queue.empty()) {
      answer = queue.front();
      queue.pop_front();
    }
    const auto act = m_actions.find(id);
    // Copied under the lock and run after it, so an action may call Answer or OnBox; this box's
    // answer is already chosen, so only later boxes are affected.
    if (act != m_actions.end()) action = act->second;
  }
  if (action) action();
  return answer;
}

// Answers a copy, which the caller can walk while further boxes are recorded.
std::vector<unsigned> ScriptedOperator::Boxes() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_boxes;
}

std::vector<UINT> ScriptedOperator::BoxTypes() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_types;
}

std::vector<unsigned> ScriptedOperator::Notices() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_notices;
}

std::vector<vqcore::WavelengthDialogRequest> ScriptedOperator::WavelengthRequests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

}  // namespace vqtest
