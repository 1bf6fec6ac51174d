// The HTML Help control stand-in, loaded by the program at run time: the help file (a path,
// or a name in the program folder) is opened with the help viewer ($VQ_HELP_VIEWER, else
// xdg-open) as a process of its own; without the file nothing happens. The file is handed
// to the viewer as one argument, never through a shell.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/ui/htmlhelp.h"
#include "platform/win/module.h"

extern char** environ;

namespace {

std::string HelpFile(const char* file) {
  if (!file || !*file) return std::string();
  std::string path = file;
  // A help file may name a topic after "::" ("VantriqPC.chm::/topic.htm"): the file is before it.
  const size_t topic = path.find("::");
  if (topic != std::string::npos) path.resize(topic);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty()) return path;
  if (path[0] != '/') path = vqwin::ProgramFolder() + path;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
  return path;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HWND vqOrdinal14(HWND, LPCSTR file, UINT command,
                                                                   DWORD_PTR) {
  if (command != HH_DISPLAY_TOPIC && command != HH_HELP_CONTEXT) return nullptr;
  const std::string path = HelpFile(file);
  if (path.empty()) return nullptr;
  const char* viewer = std::getenv("VQ_HELP_VIEWER");
  if (!viewer || !*viewer) viewer = "xdg-open";
  char* argv[] = {const_cast<char*>(viewer), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, viewer, nullptr, nullptr, argv, environ) != 0) return nullptr;
  // The viewer runs on by itself; a thread collects it when it ends so that it leaves no
  // zombie. The module stays loaded for that thread's sake.
  Dl_info self{};
  if (::dladdr(reinterpret_cast<void*>(&HelpFile), &self) && self.dli_fname)
    ::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return nullptr;  // the help window belongs to another process
}

// Keeps the exported entry and the program's declaration of it in step.
static_assert(sizeof(&vqOrdinal14) == sizeof(HTMLHELPPROC), "entry point");
