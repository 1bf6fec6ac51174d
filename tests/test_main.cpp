// main() of every test executable: a fixed environment first, then GoogleTest.
// VQ_TEST_ENV holds "NAME=value" pairs separated by '|', set by the build for each executable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifndef VQ_TEST_ENV
#define VQ_TEST_ENV ""
#endif

int main(int argc, char** argv) {
  // Offscreen Qt and no USB device unless a test chooses one.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("VQ_USB", "none", 1);
  unsetenv("VQ_SIM_SCENARIO");
  unsetenv("VQ_SIM_REALTIME");
  std::string extra = VQ_TEST_ENV;
  size_t start = 0;
  while (start < extra.size()) {
    size_t end = extra.find('|', start);
    if (end == std::string::npos) end = extra.size();
    std::string item = extra.substr(start, end - start);
    size_t eq = item.find('=');
    if (eq != std::string::npos && eq > 0) setenv(item.substr(0, eq).c_str(), item.substr(eq + 1).c_str(), 1);
    start = end + 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
