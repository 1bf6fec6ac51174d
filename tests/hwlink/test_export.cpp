// The shared library itself: its one exported function, loaded and called by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// The environment variable wins over the path compiled in; with neither, the result is null and
// the tests skip.
const char* LibraryPath() {
  if (const char* path = std::getenv("VQ_HWLINK_SO")) return path;
#ifdef VQ_HWLINK_SO_PATH
  return VQ_HWLINK_SO_PATH;
#else
  return nullptr;
#endif
}

TEST(Export, OnlyCnvHandlerIsExported) {
  const char* so = LibraryPath();
  if (!so) GTEST_SKIP() << "the library path is not known";
  const std::string command = std::string("nm -D --defined-only '") + so + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    char address[64], type[8], name[400];
    // Each width is one less than its buffer, leaving room for the terminator. Lines without all
    // three fields are passed over.
    if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3) symbols.insert(name);
  }
  ASSERT_EQ(pclose(pipe), 0) << command;
  EXPECT_EQ(symbols, std::set<std::string>{"cnvHandler"});
}

TEST(Export, LoadedLibraryAnswersByName) {
  const char* so = LibraryPath();
  if (!so) GTEST_SKIP() << "the library path is not known";
  // The last argument 0 keeps a VQ_USB value that the environment already has.
  setenv("VQ_USB", "none", 0);
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load and
  // not a later call.
  void* module = dlopen(so, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using Handler = uint16_t (*)(uint16_t, char*, void*, int32_t, int32_t);
  auto handler = reinterpret_cast<Handler>(dlsym(module, "cnvHandler"));
  ASSERT_NE(handler, nullptr);

  char msg[256];
  char version[8];
  // The filler shows how far the handler writes: four characters and the terminator, with the last
  // three bytes still x.
  std::memset(version, 'x', sizeof version);
  EXPECT_EQ(handler(34, msg, version, 0, 1), 0);
  EXPECT_EQ(std::memcmp(version, "3.03\0xxx", 8), 0);
  EXPECT_STREQ(msg, "Copied DLL Version.");

  // Without a device: the line is gone and the initialisation fails its device check.
  float positions[8] = {};
  EXPECT_EQ(handler(9, msg, positions, 0, 1), 22);
  int32_t status = 0;
  // The return value is 0 although the initialisation fails; the failure shows only in the status
  // word and the message.
  EXPECT_EQ(handler(1, msg, &status, 0, 1), 0);
  EXPECT_EQ(status, -2);
  EXPECT_STREQ(msg, "Failed to Initialize_hardware.");
  dlclose(module);
}

}  // namespace
