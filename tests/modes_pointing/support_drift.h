// Helpers of the pointing runs on the simulated head: a virtual monotonic clock, the wait
// for a live reading taken at its present time, and the beam drift that the head injects
// with the values a run must give back for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "headsim/scenario.h"
#include "tests/core/support_sim.h"

namespace pttest {

// The process's monotonic clock stands where the test puts it (the simulated head's drift
// follows it); every Sleep of the code under test takes at most 1 ms of real time, so the
// data-grabber thread keeps reading.
class VirtualClock {
 public:
  VirtualClock();
  ~VirtualClock();
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;
  std::atomic<uint64_t> now{0};
};

// A live data set on the simulated head with the scenario: started with its data-grabber
// thread, focused, the lens at the R waist, and a reading taken at the clock's present time.
void StartAtTheRWaist(const headsim::Scenario& scenario, std::unique_ptr<vqtest::SimLiveSystem>& sim);

// Waits until the data set's live reading was taken at the clock's present time (a fatal
// failure when none comes).
void WaitForFreshReading(vqtest::SimLiveSystem& sim);

// The beam of a run: its tilt and centre at the start and their drift per minute.
struct Drift {
  double tilt0[2] = {0.1, -0.05};        // mrad
  double tiltRate[2] = {0.3, -0.25};     // mrad per minute
  double centreRate[2] = {0.02, -0.03};  // mm per minute, from 0
  double Tilt(int axis, double minutes) const { return tilt0[axis] + tiltRate[axis] * minutes; }
  double Centre(int axis, double minutes) const { return centreRate[axis] * minutes; }
  // The drift in the scenario.
  void Apply(headsim::Scenario& s) const;
  // What a run shows for axis 0 (X) or 1 (Y) after the minutes: angles in mr, translations
  // in mm at the distance (m) behind the reference plane; Relative takes the change since
  // the start, Absolute the value itself; X reads negated.
  double Expected(int axis, double minutes, int mode, int option, double distance) const;
};

// The settings a drifting run is read back with: each over the same samples, as a view
// recomputes them when a row changes.
struct DriftSetting {
  const char* name;
  int mode, option;
  float distance;  // m
  double slack;    // mr or mm besides the 2 %
};
extern const DriftSetting kDriftSettings[5];

}  // namespace pttest
