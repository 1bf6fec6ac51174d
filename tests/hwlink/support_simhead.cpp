/*
 * Installs a simulated head behind a recorder as the process driver and wraps the library commands
 * that tests repeat. Commands pass from the library object through the recorder to the simulator,
 * so the log shows what was sent. The SimHead has to outlive the commands, because its destructor
 * clears the process driver.
 */
#include "tests/hwlink/support_simhead.h"

#include <gtest/gtest.h>

#include "headsim/presets.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"
#include "platform/win/clock.h"

namespace hwltest {

SimHead::SimHead(const headsim::Scenario& s)
    : sim(std::make_shared<headsim::SimDriver>(s)), usb(std::make_shared<vqusb::RecordingDriver>(sim)) {
  vqusb::SetDriver(usb);
}

SimHead::SimHead(const char* preset) : SimHead(Preset(preset)) {}

SimHead::~SimHead() { vqusb::SetDriver(nullptr); }

headsim::Scenario SimHead::Preset(const char* name) {
  headsim::Scenario s;
  // An unknown name records a test failure but does not stop the test, which goes on with a
  // default scenario.
  EXPECT_TRUE(headsim::FindPreset(name, &s)) << name;
  return s;
}

std::vector<std::string> SimHead::Requests() const {
  std::vector<std::string> out;
  for (const std::string& line : usb->Lines(false))
    if (line != "open" && line != "close")
      out.push_back(line.rfind("vendor ", 0) == 0 ? line.substr(7) : line);
  return out;
}

VirtualClock::VirtualClock() {
  // Both callbacks hold this object's address, so the destructor must reset the clock before the
  // object is gone.
  vqwin::SetMonotonicClock({[this] { return now; }, [this](uint32_t ms) { now += ms; }});
}

VirtualClock::~VirtualClock() { vqwin::ResetMonotonicClock(); }

void SimLibrary::Init() {
  int32_t status = 0;
  Run(vqxINIT_HARDWARE, &status);
  ASSERT_EQ(status, 1);
  float step = 0.0f;
  Run(vqxSET_LAMBDA, &step);
}

int32_t SimLibrary::Focus() {
  int32_t edges = -1;
  EXPECT_EQ(Run(vqxFOCUS, &edges), 0);
  return edges;
}

hwl::VQStateRecord SimLibrary::State() {
  hwl::VQStateRecord s;
  Run(vqxGET_STATE, s.data());
  return s;
}

hwl::VQResultsData SimLibrary::Results() {
  hwl::VQResultsData r;
  Run(vqxGET_RESULTS_DATA, r.data());
  return r;
}

hwl::VQFocusData SimLibrary::FocusData() {
  hwl::VQFocusData d;
  Run(vqxGET_FOCUS_DATA, d.data());
  return d;
}

}  // namespace hwltest
