// The library on the simulated head: the head of a scenario behind a recording wrapper as
// the process driver, a library object that runs commands on it, and a virtual clock for
// the waits of the wavelength setting.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "headsim/presets.h"
#include "headsim/scenario.h"
#include "headsim/sim_driver.h"
#include "hwlink/Library.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"
#include "platform/usb/recording.h"
#include "platform/win/clock.h"

namespace hwltest {

// The simulated head of a scenario behind a recording wrapper, as the process driver
// while the object lives.
class SimHead {
 public:
  explicit SimHead(const headsim::Scenario& s)
      : sim(std::make_shared<headsim::SimDriver>(s)), usb(std::make_shared<vqusb::RecordingDriver>(sim)) {
    vqusb::SetDriver(usb);
  }
  explicit SimHead(const char* preset) : SimHead(Preset(preset)) {}
  ~SimHead() { vqusb::SetDriver(nullptr); }
  SimHead(const SimHead&) = delete;
  SimHead& operator=(const SimHead&) = delete;

  static headsim::Scenario Preset(const char* name) {
    headsim::Scenario s;
    EXPECT_TRUE(headsim::FindPreset(name, &s)) << name;
    return s;
  }
  // The requests of the log without opens and closes ("IN B9 v=0000 i=0000 len=2").
  std::vector<std::string> Requests() const {
    std::vector<std::string> out;
    for (const std::string& line : usb->Lines(false))
      if (line != "open" && line != "close")
        out.push_back(line.rfind("vendor ", 0) == 0 ? line.substr(7) : line);
    return out;
  }

  std::shared_ptr<headsim::SimDriver> sim;
  std::shared_ptr<vqusb::RecordingDriver> usb;
};

// A clock that only moves when something sleeps on it.
struct VirtualClock {
  uint64_t now = 0;
  VirtualClock() {
    vqwin::SetMonotonicClock({[this] { return now; }, [this](uint32_t ms) { now += ms; }});
  }
  ~VirtualClock() { vqwin::ResetMonotonicClock(); }
};

// A library object of its own and the commands the tests send most.
class SimLibrary {
 public:
  uint16_t Run(uint16_t command, void* record, int32_t arg4 = 0) {
    return lib.Dispatch(command, msg, record, arg4, 1);
  }
  // Hardware initialisation (which must succeed) and the wavelength confirmed with step 0.
  void Init() {
    int32_t status = 0;
    Run(vqxINIT_HARDWARE, &status);
    ASSERT_EQ(status, 1);
    float step = 0.0f;
    Run(vqxSET_LAMBDA, &step);
  }
  // A focus scan: its edge-count word (the command itself must answer 0).
  int32_t Focus() {
    int32_t edges = -1;
    EXPECT_EQ(Run(vqxFOCUS, &edges), 0);
    return edges;
  }
  hwl::VQStateRecord State() { return Read<hwl::VQStateRecord>(vqxGET_STATE); }
  hwl::VQResultsData Results() { return Read<hwl::VQResultsData>(vqxGET_RESULTS_DATA); }
  hwl::VQFocusData FocusData() { return Read<hwl::VQFocusData>(vqxGET_FOCUS_DATA); }

  hwl::HwLink lib;
  char msg[256] = {};

 private:
  template <class Record>
  Record Read(uint16_t command) {
    Record r;
    Run(command, r.data());
    return r;
  }
};

}  // namespace hwltest
