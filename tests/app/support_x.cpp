/*
 * Runs child processes and X command-line tools with time limits, and on top of them sets up a
 * display, an installed copy of the program and the means to look at its window. XSession starts
 * the server, learns its display number and then starts the window manager; its Env() carries that
 * display to later commands. Installation adds its own folders to that environment before starting
 * the program. Screenshots go to FindToolbarImage, which compares them with images cut from the
 * resource library, and the position found can go on to ButtonFace.
 */
#include "tests/app/support_x.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "platform/ui/resrec.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "resources/ids_frame.h"

extern char** environ;

namespace vqtest {

namespace {

using Clock = std::chrono::steady_clock;

// The map lets later entries replace earlier ones: the inherited environment first, then the Qt
// platform, then the caller's values, which win over both.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    // Only the first '=' splits, so A=b=c gives the name A and the value b=c; an entry without '='
    // is dropped.
    const char* eq = std::strchr(*e, '=');
    if (eq) all[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  // The test process runs Qt offscreen; the program and the X clients use the X server.
  all["QT_QPA_PLATFORM"] = "xcb";
  for (const auto& kv : env) all[kv.first] = kv.second;
  std::vector<std::string> out;
  for (const auto& kv : all) out.push_back(kv.first + "=" + kv.second);
  return out;
}

// Looks argv[0] up on the PATH, so argv must not be empty. Standard output goes to stdoutFd, or to
// /dev/null when that is negative. Answers -1 when the start fails; otherwise the caller has to
// reap the child.
pid_t Spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            int stdoutFd) {
  std::vector<std::string> envText = MergedEnvironment(env);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // These pointers lead into envText, which must stay unchanged until the spawn call is done.
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The duplicate on descriptor 1 does not inherit close-on-exec, so the child keeps it although
  // RunCapture's pipe ends close at exec.
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Wraps the text in single quotes for the shell; a quote inside closes the string, adds an escaped
// quote and reopens it, so it's becomes 'it'\''s'.
std::string Shell(const std::string& text) {
  std::string q = "'";
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

// ---- Process -------------------------------------------------------------------------------

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env)
    : m_pid(Spawn(argv, env, -1)) {}

// The wait after the kill reaps the child, so that no zombie is left behind.
Process::~Process() {
  if (m_pid > 0 && Running()) {
    Kill(SIGKILL);
    Wait(5000);
  }
}

// Swapping with the default values leaves the source with pid -1, so its destructor has nothing to
// kill.
Process::Process(Process&& other) noexcept { *this = std::move(other); }

// A child held here before passes to the other object and is killed when that one is destroyed;
// with a temporary on the right, that is at the end of the statement.
Process& Process::operator=(Process&& other) noexcept {
  std::swap(m_pid, other.m_pid);
  std::swap(m_status, other.m_status);
  std::swap(m_ended, other.m_ended);
  return *this;
}

// A successful waitpid reaps the child and can't be repeated, so m_ended remembers it and m_status
// keeps the result for Wait.
bool Process::Running() {
  if (m_pid <= 0 || m_ended) return false;
  if (::waitpid(m_pid, &m_status, WNOHANG) == m_pid) m_ended = true;
  return !m_ended;
}

int Process::Wait(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Running() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // A process that never started also answers -1.
  if (!m_ended) return -1;
  return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -2;
}

// Running() notices a child that has ended, so no signal goes to a pid already reaped, which the
// system may have given to another process.
void Process::Kill(int signal) {
  if (m_pid > 0 && Running()) ::kill(m_pid, signal);
}

// One deadline covers both reading the output and waiting for the exit. Output read before a
// timeout is still returned; the code is then -1, as it is after a failed start or an end by
// signal.
std::string RunCapture(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                       int ms, int* code) {
  int pipeFd[2];
  if (::pipe2(pipeFd, O_CLOEXEC) != 0) return std::string();
  // The parent closes its write end right after the spawn; while it held that end open, read would
  // never report the end of the output.
  const pid_t pid = Spawn(argv, env, pipeFd[1]);
  ::close(pipeFd[1]);
  std::string out;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  char buffer[4096];
  for (;;) {
    // The time left is worked out anew for each round, so steady output can't stretch the limit:
    // with 2000 ms allowed and 1500 gone, poll waits at most 500.
    const int left =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (left <= 0) break;
    pollfd p{pipeFd[0], POLLIN, 0};
    if (::poll(&p, 1, left) <= 0) break;
    const ssize_t n = ::read(pipeFd[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFd[0]);
  int status = 0;
  bool ended = false;
  if (pid > 0) {
    // The output ends when the command does; its exit may come a moment later.
    while (!(ended = ::waitpid(pid, &status, WNOHANG) == pid) && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // After SIGKILL the blocking wait is short; ended stays false, so the caller gets -1.
    if (!ended) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }
  if (code) *code = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// ---- XSession ------------------------------------------------------------------------------

XSession::XSession(int width, int height) {
  int pipeFd[2];
  // The pipe is made without close-on-exec because the server must inherit the write end, whose
  // number it gets as an argument.
  if (::pipe(pipeFd) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  {
    // The server writes its display number into the pipe once it listens.
    std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(pipeFd[1]),
                                     "-screen",   "0",          screen,
                                     "-nolisten", "tcp",        "-noreset"};
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFd[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFd[1]);
    if (pid <= 0) {
      ::close(pipeFd[0]);
      return;
    }
    // Reads byte by byte up to the newline, so "99" becomes the display ":99". Should the server
    // end early, its write end closes and the loop stops too.
    std::string number;
    pollfd p{pipeFd[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 10000) > 0 && ::read(pipeFd[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeFd[0]);
    // Stored before the number is checked, so the destructor also ends a server that reported no
    // display.
    m_serverPid = pid;
    if (number.empty()) return;
    m_display = ":" + number;
  }
  m_windowManager = Process({"openbox", "--sm-disable"}, Env());
  // The window manager is up once it names itself on the root window.
  const auto end = Clock::now() + std::chrono::seconds(10);
  // If the time runs out, m_ready stays false. One round may spend 2 s in xprop, so the loop can
  // overrun its 10 s by about that much.
  while (Clock::now() < end) {
    const std::string out = RunCapture({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, Env(), 2000);
    if (out.find("window id") != std::string::npos) {
      m_ready = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The window manager goes first, while its server still runs; if it outlasts the 2 s, its own
// destructor kills it after this body.
XSession::~XSession() {
  m_windowManager.Kill(SIGTERM);
  m_windowManager.Wait(2000);
  if (m_serverPid > 0) {
    ::kill(m_serverPid, SIGTERM);
    int status = 0;
    // 200 tries 10 ms apart give the server about 2 s to end, and the waitpid that succeeds reaps
    // it.
    for (int i = 0; i < 200 && ::waitpid(m_serverPid, &status, WNOHANG) != m_serverPid; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string XSession::Xdotool(const std::vector<std::string>& args, int* code) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCapture(argv, Env(), 10000, code);
}

// xdotool reads the name as a regular expression: the anchors make it cover the whole title, and
// special characters in the title act as a pattern.
std::string XSession::WaitForWindow(const std::string& title, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}));
    std::string id;
    if (ids >> id) return id;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::string();
}

bool XSession::Geometry(const std::string& window, int& x, int& y, int& w, int& h, bool* viewable) {
  const std::string out = RunCapture({"xwininfo", "-id", window}, Env(), 5000);
  // Reads the number behind a label: "Width: 1024" gives 1024, as atoi skips the blank. The chain
  // below stops at the first missing label, leaving the later outputs unchanged.
  auto value = [&](const char* label, int& v) {
    const size_t at = out.find(label);
    if (at == std::string::npos) return false;
    v = std::atoi(out.c_str() + at + std::strlen(label));
    return true;
  };
  if (viewable) *viewable = out.find("Map State: IsViewable") != std::string::npos;
  return value("Absolute upper-left X:", x) && value("Absolute upper-left Y:", y) && value("Width:", w) &&
         value("Height:", h);
}

QImage XSession::Screenshot(const std::string& savePath) {
  // The pid in the temporary name keeps test processes that run side by side apart.
  const std::string path =
      savePath.empty() ? "/tmp/vq-xshot-" + std::to_string(::getpid()) + ".png" : savePath;
  // Starts as a failure because RunCapture leaves it untouched when it can't make its pipe.
  int code = -1;
  RunCapture({vqwin::ProgramFolder() + "xshot", path}, Env(), 10000, &code);
  if (code != 0) return QImage();
  QImage image(QString::fromStdString(path));
  if (savePath.empty()) ::unlink(path.c_str());
  return image.convertToFormat(QImage::Format_RGB32);
}

// ---- Installation --------------------------------------------------------------------------

Installation::Installation() {
  const char* t = std::getenv("TMPDIR");
  static int serial = 0;
  // Pid and serial give each installation its own folder, such as /tmp/vq-install-4711-1/; names
  // are appended straight after the final slash.
  m_folder = std::string(t && *t ? t : "/tmp") + "/vq-install-" + std::to_string(::getpid()) + "-" +
             std::to_string(++serial) + "/";
  const std::string bin = vqwin::ProgramFolder();
  // Leftovers of an earlier process with the same pid are removed first, and && stops the chain at
  // the first step that fails. The runtime folder is open to its owner only, as XDG_RUNTIME_DIR
  // requires.
  std::string command = "rm -rf " + Shell(m_folder) + " && mkdir -p " + Shell(m_folder + "bin") + " " +
                        Shell(m_folder + "config") + " " + Shell(m_folder + "runtime") + " && chmod 700 " +
                        Shell(m_folder + "runtime") + " && cp";
  for (const char* f : {"VantriqPC", "libhwlink.so", "libvq_win.so", "libvq_usb.so", "libVQRes.so",
                        "hhctrl.ocx", "vqtips.txt"})
    command += " " + Shell(bin + f);
  command += " " + Shell(m_folder + "bin/");
  std::system(command.c_str());
}

// The settings go with the folder, so a test has to read them before this.
Installation::~Installation() { std::system(("rm -rf " + Shell(m_folder)).c_str()); }

std::map<std::string, std::string> Installation::Env(const XSession& x) const {
  auto env = x.Env();
  env["VQ_USB"] = "sim";
  env["VQ_SIM_REALTIME"] = "1";
  env["XDG_CONFIG_HOME"] = m_folder + "config";
  env["XDG_RUNTIME_DIR"] = m_folder + "runtime";
  env["VQ_REGISTRY"] = m_folder + "config/registry.reg";
  return env;
}

// The caller must keep the returned Process, since its destructor kills the program.
Process Installation::Start(const XSession& x, const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {Program()};
  argv.insert(argv.end(), args.begin(), args.end());
  return Process(argv, Env(x));
}

// ---- toolbar images ------------------------------------------------------------------------

namespace {

// The toolbar's image of a command from the resource library (the one the program draws).
QImage ToolbarImage(unsigned commandId) {
  // Loaded once at the first call; a failed load is remembered as well, so later calls also answer
  // a null image.
  static HMODULE library = LoadLibrary("VQRes.dll");
  if (!library) return QImage();
  size_t size = 0;
  const auto* bar = static_cast<const VQToolBarTemplate*>(
      vqwin::FindResourceData(library, RT_TOOLBAR, IDR_MAINFRAME, &size));
  // This call overwrites size with the length of the bitmap, which fromData needs below.
  const void* strip = vqwin::FindResourceData(library, RT_BITMAP, IDR_MAINFRAME, &size);
  if (!bar || !strip) return QImage();
  // Items of 0 have no image in the strip, so index counts only the others: in {A, B, 0, C}, C is
  // item 3 but image 2, cut from x = 32 when images are 16 wide.
  int index = 0;
  for (UINT i = 0; i < bar->itemCount; ++i) {
    if (bar->items[i] == commandId) {
      const QImage all = QImage::fromData(static_cast<const uchar*>(strip), static_cast<int>(size));
      return all.copy(index * bar->width, 0, bar->width, bar->height).convertToFormat(QImage::Format_ARGB32);
    }
    if (bar->items[i]) ++index;
  }
  return QImage();
}

// Pixels that aren't fully opaque match anything, so the button's face behind the image plays no
// part. The caller keeps the image within the screen.
bool MatchesAt(const QImage& screen, const QImage& image, int x, int y) {
  for (int j = 0; j < image.height(); ++j)
    for (int i = 0; i < image.width(); ++i) {
      const QRgb p = image.pixel(i, j);
      if (qAlpha(p) < 255) continue;
      if ((screen.pixel(x + i, y + j) & 0xFFFFFF) != (p & 0xFFFFFF)) return false;
    }
  return true;
}

}  // namespace

bool FindToolbarImage(const QImage& screen, unsigned commandId, int& x, int& y) {
  const QImage image = ToolbarImage(commandId);
  if (image.isNull() || screen.isNull()) return false;
  // The toolbar lies in the upper part of the screen.
  const int rows = std::min(screen.height() - image.height(), 160);
  // Goes row by row and takes the first match; on a 768-row screen with a 16-row image, j runs
  // from 0 to 159. Without a match x and y stay as they were.
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i + image.width() <= screen.width(); ++i)
      if (MatchesAt(screen, image, i, j)) {
        x = i;
        y = j;
        return true;
      }
  return false;
}

// For an image at (40, 10) this samples (38, 18), so x must be at least 2.
int ButtonFace(const QImage& screen, int x, int y) {
  // Inside the button's face, left of its image (a checked button's face is lighter).
  return qGray(screen.pixel(x - 2, y + 8));
}

}  // namespace vqtest
