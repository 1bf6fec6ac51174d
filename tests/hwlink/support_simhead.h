// The library on the simulated head: the head of a scenario behind a recording wrapper as
// the process driver, a library object that runs commands on it, and a virtual clock for
// the waits of the wavelength setting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "headsim/scenario.h"
#include "headsim/sim_driver.h"
#include "hwlink/Library.h"
#include "platform/usb/recording.h"

namespace hwltest {

// The simulated head of a scenario behind a recording wrapper, as the process driver
// while the object lives.
class SimHead {
 public:
  explicit SimHead(const headsim::Scenario& s);
  explicit SimHead(const char* preset);
  ~SimHead();
  SimHead(const SimHead&) = delete;
  SimHead& operator=(const SimHead&) = delete;

  static headsim::Scenario Preset(const char* name);
  // The requests of the log without opens and closes ("IN B9 v=0000 i=0000 len=2").
  std::vector<std::string> Requests() const;

  std::shared_ptr<headsim::SimDriver> sim;
  std::shared_ptr<vqusb::RecordingDriver> usb;
};

// A clock that only moves when something sleeps on it.
struct VirtualClock {
  uint64_t now = 0;
  VirtualClock();
  ~VirtualClock();
};

// A library object of its own and the commands the tests send most.
class SimLibrary {
 public:
  uint16_t Run(uint16_t command, void* record, int32_t arg4 = 0) {
    return lib.Dispatch(command, msg, record, arg4, 1);
  }
  // Hardware initialisation (which must succeed) and the wavelength confirmed with step 0.
  void Init();
  // A focus scan: its edge-count word (the command itself must answer 0).
  int32_t Focus();
  hwl::VQStateRecord State();
  hwl::VQResultsData Results();
  hwl::VQFocusData FocusData();

  hwl::HwLink lib;
  char msg[256] = {};
};

}  // namespace hwltest
