/*
 * Opens a file or an address by starting another process directly, with no shell in between.
 * ShellExecute checks its input, uses AddressScheme to tell addresses from paths, and hands either
 * the desktop's handler or the file itself to Spawn. Nothing waits for the started program's
 * result, so success means only that it could be started.
 */
#include "platform/win/shellexec.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace {

// Starts the program with its arguments; a thread collects it when it ends so that it
// leaves no zombie.
bool Spawn(const char* program, bool searchPath, const char* argument, const char* directory) {
  // The copy supplies the writable characters argv needs. Parameters are not split: "-a -b"
  // arrives as a single argv[1], and an empty argument leaves argv with the program name alone.
  std::string arg = argument ? argument : "";
  char* argv[] = {const_cast<char*>(program), arg.empty() ? nullptr : arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
  if (directory && *directory) posix_spawn_file_actions_addchdir_np(&actions, directory);
#else
  (void)directory;
#endif
  pid_t pid = 0;
  const int rc = searchPath ? ::posix_spawnp(&pid, program, &actions, nullptr, argv, environ)
                            : ::posix_spawn(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
  return true;
}

HINSTANCE Answer(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

namespace vqwin {

std::string AddressScheme(const char* text) {
  // The cast keeps bytes above 127 from reaching isalpha as negative values, which is undefined.
  if (!text || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::string();
  size_t i = 1;
  while (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' ||
         text[i] == '.')
    ++i;
  if (text[i] != ':' || i < 2) return std::string();
  std::string scheme(text, i);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

}  // namespace vqwin

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int) {
  if (verb && std::strcmp(verb, "open") != 0) return Answer(SE_ERR_NOASSOC);
  if (!file || !*file) return Answer(SE_ERR_FNF);
  if (!vqwin::AddressScheme(file).empty()) {
    const char* handler = std::getenv("VQ_URL_HANDLER");
    if (!handler || !*handler) handler = "xdg-open";
    return Answer(Spawn(handler, true, file, nullptr) ? 42 : SE_ERR_NOASSOC);
  }
  struct stat st {};
  if (::stat(file, &st) != 0) return Answer(SE_ERR_FNF);
  // Directories can carry the execute bit too, hence the test for a regular file.
  if (!S_ISREG(st.st_mode) || ::access(file, X_OK) != 0) return Answer(SE_ERR_NOASSOC);
  return Answer(Spawn(file, false, parameters, directory) ? 42 : SE_ERR_ACCESSDENIED);
}
