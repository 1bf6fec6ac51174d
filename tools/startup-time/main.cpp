// startup-time: how long VantriqPC takes from exec to its main window on the screen, and
// its resident memory once it has started. Run by hand on an X display without a window
// manager (the program then maps its maximised window directly), for example
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/default/bin/startup-time 10
//
// Each run starts the program on the simulated head (VQ_USB=sim, as the README's run
// command does), notes when the window titled "Vantriq PC" is mapped, reads VmRSS and VmHWM
// from /proc after a settling time, and ends the program. Prints each run and the medians.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string ProgramBeside(const char* self) {
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  std::string p = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string(self);
  const size_t slash = p.rfind('/');
  return (slash == std::string::npos ? std::string(".") : p.substr(0, slash)) + "/VantriqPC";
}

long StatusKiB(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, std::strlen(field), field) == 0) return std::atol(line.c_str() + std::strlen(field));
  return -1;
}

bool IsMainWindow(Display* display, Window w) {
  char* name = nullptr;
  bool main = false;
  if (XFetchName(display, w, &name) && name) {
    XWindowAttributes a{};
    main = std::strcmp(name, "Vantriq PC") == 0 && XGetWindowAttributes(display, w, &a) && a.width >= 640;
    XFree(name);
  }
  return main;
}

struct Run {
  double ms = -1;
  long rssKiB = -1;
  long peakKiB = -1;
};

Run Once(Display* display, const std::string& program, int settleMs) {
  Run run;
  XSync(display, True);  // drop what earlier runs left
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "VQ_USB=", 7) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
      envText.push_back(*e);
  envText.push_back("VQ_USB=sim");
  envText.push_back("QT_QPA_PLATFORM=xcb");
  std::vector<char*> envp;
  for (std::string& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

  const auto start = Clock::now();
  pid_t pid = -1;
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return run;
  const int fd = ConnectionNumber(display);
  const auto deadline = start + std::chrono::seconds(20);
  while (run.ms < 0 && Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == MapNotify && IsMainWindow(display, e.xmap.window)) {
        run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        break;
      }
    }
    if (run.ms >= 0) break;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 2000};
    ::select(fd + 1, &set, nullptr, nullptr, &tv);
  }
  if (run.ms >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    run.rssKiB = StatusKiB(pid, "VmRSS:");
    run.peakKiB = StatusKiB(pid, "VmHWM:");
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) != pid; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, WNOHANG);
  return run;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string program = argc > 2 ? argv[2] : ProgramBeside(argv[0]);
  const int settleMs = 2000;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "startup-time: no X display (run it under xvfb-run)\n");
    return 2;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  std::printf("%s, %d runs\n", program.c_str(), runs);
  std::vector<double> times, rss, peaks;
  for (int i = 0; i < runs; ++i) {
    const Run r = Once(display, program, settleMs);
    if (r.ms < 0) {
      std::printf("run %d: no main window within 20 s\n", i + 1);
      continue;
    }
    std::printf("run %d: main window after %.0f ms, resident %.1f MB (peak %.1f MB) %d s later\n", i + 1,
                r.ms, r.rssKiB / 1024.0, r.peakKiB / 1024.0, settleMs / 1000);
    times.push_back(r.ms);
    rss.push_back(static_cast<double>(r.rssKiB) / 1024.0);
    peaks.push_back(static_cast<double>(r.peakKiB) / 1024.0);
  }
  if (times.empty()) return 1;
  std::printf("median: %.0f ms to the main window, %.1f MB resident, %.1f MB peak\n", Median(times),
              Median(rss), Median(peaks));
  XCloseDisplay(display);
  return 0;
}
