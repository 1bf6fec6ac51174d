// A server of its own on a scripted port, the message boxes it shows, and a clock that
// skips the pause between the lines of a paced list.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/msgbox.h"
#include "remote/VQRS232CommIO.h"
#include "tests/remote/scripted_port.h"

namespace vqtest {

// Sleeps of the list pause take no time; others at most 2 ms.
class SkipListPauses {
 public:
  SkipListPauses() {
    vqwin::MonotonicClock clock;
    clock.sleepMs = [](uint32_t ms) {
      if (ms == VQRS232CommIO::kListPauseMs) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms < 2 ? ms : 2));
    };
    vqwin::SetMonotonicClock(clock);
  }
  ~SkipListPauses() { vqwin::ResetMonotonicClock(); }
};

// Records every message box and answers from a script (then the box's default).
class MessageBoxes {
 public:
  struct Box {
    std::string text;
    UINT type;
  };
  MessageBoxes() {
    m_previous =
        vqwin::SetMessageBoxHandler([this](HWND, const std::string& text, const std::string&, UINT type) {
          std::function<int(const std::string&)> answer;
          {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_boxes.push_back(Box{text, type});
            answer = m_answer;
          }
          return answer ? answer(text) : vqwin::DefaultMessageBoxAnswer(type);
        });
  }
  ~MessageBoxes() { vqwin::SetMessageBoxHandler(m_previous); }
  // Called on the thread that shows the box; its answer is the box's.
  void Answer(std::function<int(const std::string& text)> answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answer = std::move(answer);
  }
  std::vector<Box> Boxes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
  }
  size_t Count(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const Box& b : m_boxes) n += b.text == text ? 1 : 0;
    return n;
  }

 private:
  std::mutex m_mutex;
  std::vector<Box> m_boxes;
  std::function<int(const std::string&)> m_answer;
  vqwin::MessageBoxHandler m_previous;
};

// A server on a scripted port, opened as COM1 (9600,n,8,1).
class ScriptedServer {
 public:
  explicit ScriptedServer(VQSystem* live, std::shared_ptr<ScriptedPort> p = std::make_shared<ScriptedPort>())
      : port(std::move(p)), m_namespace(port) {
    io.AttachSystem(live);
    opened = io.OpenPort("COM1", 9600, 1, 8, 5);
    port->TakeOutput();
  }
  ~ScriptedServer() { io.ClosePort(); }

  // What the server writes for one command, the input scripted beforehand.
  std::string Ask(const std::string& command) {
    port->TakeOutput();
    io.Interpret(command);
    return port->TakeOutput();
  }

  std::shared_ptr<ScriptedPort> port;
  VQRS232CommIO io;
  int opened = -1;

 private:
  PortNamespace m_namespace;
};

}  // namespace vqtest
