// An HTML Help control for the help tests: it notes each call (file, command, data) as one
// line in the file that $VQ_TEST_HELP_LOG names and shows nothing.
#include <cstdio>
#include <cstdlib>

#include "platform/ui/htmlhelp.h"

extern "C" __attribute__((visibility("default"))) HWND vqOrdinal14(HWND, LPCSTR file, UINT command,
                                                                   DWORD_PTR data) {
  const char* log = std::getenv("VQ_TEST_HELP_LOG");
  if (FILE* f = log ? std::fopen(log, "a") : nullptr) {
    std::fprintf(f, "%s %u %lu\n", file ? file : "", command, static_cast<unsigned long>(data));
    std::fclose(f);
  }
  return nullptr;
}
