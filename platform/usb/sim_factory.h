// The simulated head as the process-wide backend ($VQ_USB=sim).
#pragma once

#include <memory>

#include "platform/usb/ezusb.h"

namespace vqusb {

// The simulated head with the scenario file named by $VQ_SIM_SCENARIO, or the default
// scenario when it is unset. A scenario file that cannot be read is reported on stderr
// and gives a head that is not there (every open fails), never a half-read scenario.
std::shared_ptr<Driver> MakeSimDriverFromEnvironment();

}  // namespace vqusb
