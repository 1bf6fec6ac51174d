// The real program on an X server of its own: Xvfb with a window manager (openbox), the
// program installed in a folder of the test's own (a copy of the build's program folder,
// so its settings file and log stay there), started with the environment the README's run
// command gives it, and driven by independent X clients (xdotool; xshot for pictures).
// Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include <QImage>

namespace vqtest {

// A child process; killed (SIGKILL) by the destructor while it runs.
class Process {
 public:
  Process() = default;
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return m_pid; }
  bool Running();
  // Waits up to ms for the end; answers the exit code, or -1 when it still runs (or was
  // ended by a signal: -2).
  int Wait(int ms);
  void Kill(int signal);

 private:
  pid_t m_pid = -1;
  int m_status = 0;
  bool m_ended = false;
};

// Runs a command to its end (at most ms) and answers its standard output; exit code in *code.
std::string RunCapture(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                       int ms, int* code = nullptr);

class XSession {
 public:
  XSession(int width, int height);
  ~XSession();
  const std::string& Display() const { return m_display; }
  bool Ready() const { return m_ready; }
  std::map<std::string, std::string> Env() const { return {{"DISPLAY", m_display}}; }

  // The window's id of the first visible window with that exact title, or "" after ms.
  std::string WaitForWindow(const std::string& title, int ms);
  // xdotool with the arguments; answers its output.
  std::string Xdotool(const std::vector<std::string>& args, int* code = nullptr);
  // The window's geometry from xwininfo: x, y, width, height; and whether it is viewable.
  bool Geometry(const std::string& window, int& x, int& y, int& w, int& h, bool* viewable = nullptr);
  // The whole screen (xshot); a null image on failure.
  QImage Screenshot(const std::string& savePath = std::string());

 private:
  std::string m_display;
  pid_t m_serverPid = -1;
  Process m_windowManager;
  bool m_ready = false;
};

// The program installed in a fresh folder with the user's folders beside it.
class Installation {
 public:
  Installation();
  ~Installation();
  const std::string& Folder() const { return m_folder; }
  std::string Program() const { return m_folder + "bin/VantriqPC"; }
  // The environment of the README's run command for this installation.
  std::map<std::string, std::string> Env(const XSession& x) const;
  Process Start(const XSession& x, const std::vector<std::string>& args = {}) const;

 private:
  std::string m_folder;
};

// Where a 16 x 16 toolbar image of the resource library (by command id) shows on the screen
// picture, drawn plain or checked (shifted by a pixel); false when it is nowhere.
bool FindToolbarImage(const QImage& screen, unsigned commandId, int& x, int& y);
// The brightness of the face of the toolbar button whose image is at (x, y): a checked
// button's face is lighter than an unchecked one's.
int ButtonFace(const QImage& screen, int x, int y);

}  // namespace vqtest
