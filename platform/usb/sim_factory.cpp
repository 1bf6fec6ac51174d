/*
 * Builds the default simulated head when VQ_SIM_SCENARIO is unset or empty, otherwise loads the
 * named file and falls back to MakeNoneDriver if that fails.
 */
#include "platform/usb/sim_factory.h"

#include <cstdio>
#include <cstdlib>

#include "headsim/sim_driver.h"

namespace vqusb {

std::shared_ptr<Driver> MakeSimDriverFromEnvironment() {
  const char* env = std::getenv("VQ_SIM_SCENARIO");
  if (!env || !*env) return std::make_shared<headsim::SimDriver>();
  std::string error;
  std::shared_ptr<headsim::SimDriver> head = headsim::SimDriver::FromFile(env, &error);
  if (head) return head;
  std::fprintf(stderr, "simulated head: %s; no device is used\n", error.c_str());
  return MakeNoneDriver();
}

}  // namespace vqusb
