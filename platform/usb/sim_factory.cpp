#include "platform/usb/sim_factory.h"

#include <cstdio>

namespace vqusb {

std::shared_ptr<Driver> MakeSimDriverFromEnvironment() {
  std::fprintf(stderr, "the simulated scan head is not built yet; no device is used\n");
  return MakeNoneDriver();
}

}  // namespace vqusb
