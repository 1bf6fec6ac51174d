/*
 * Builds file paths for test output: each name part is reduced to file-name characters, and the
 * folder is made on demand.
 */
#include "tests/support/artefacts.h"

#include <sys/stat.h>

#include <cerrno>

#ifndef VQ_ARTEFACTS_DIR
#define VQ_ARTEFACTS_DIR "artefacts"
#endif

namespace vqtest {

namespace {

std::string Clean(const std::string& s) {
  std::string out = s;
  for (char& c : out) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok) c = '_';
  }
  return out;
}

}  // namespace

// mkdir makes only the last path level; its result is ignored, so a folder that already exists
// passes.
std::string ArtefactsDir() {
  std::string dir = VQ_ARTEFACTS_DIR;
  ::mkdir(dir.c_str(), 0755);
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

std::string ArtefactPath(const std::string& test, const std::string& caseName, const std::string& ext) {
  std::string name = Clean(test);
  // "a/b", "x 1" and "png" give "a_b-x_1.png".
  if (!caseName.empty()) name += "-" + Clean(caseName);
  return ArtefactsDir() + name + "." + Clean(ext);
}

}  // namespace vqtest
