// The simulated scan head as a USB driver backend.
//
//   auto head = std::make_shared<headsim::SimDriver>(headsim::PresetRoundBeam());
//   vqusb::SetDriver(head);                       // or wrap it in a vqusb::RecordingDriver
//   head->SetBeam(0, {0.6, 1.3, 250.0});          // from any thread, while reads run
//   headsim::Truth t = head->GetTruth();          // what the library should report
//
// Thread-safe: every call holds the driver's own mutex. Answers are instant unless the
// scenario asks for real-time pacing (Scenario::realtime, or $VQ_SIM_REALTIME set to
// anything but "0"): then each call takes as long as the instrument would (motor travel,
// sweep steps, stream packets), slept through vqwin::SleepMs after the mutex is released.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "headsim/head.h"
#include "headsim/scenario.h"
#include "platform/usb/driver.h"

namespace headsim {

class SimDriver : public vqusb::Driver {
 public:
  explicit SimDriver(const Scenario& scenario = Scenario());
  // A head from a scenario file or a preset name; null (and the reason) when neither reads.
  static std::shared_ptr<SimDriver> FromFile(const std::string& pathOrPreset, std::string* error);

  bool Open() override;
  void Close() override;
  bool Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) override;

  // The scenario as the head now runs it. A changed scenario takes effect at the next
  // request: the beam, lens and noise at once; memory, motor and registers stay.
  Scenario GetScenario() const;
  void SetScenario(const Scenario& scenario);
  void Modify(const std::function<void(Scenario&)>& change);
  // The beam of axis 0 (X), 1 (Y) or 2 (both).
  void SetBeam(int axis, const AxisBeam& beam);
  Truth GetTruth() const;

  // The head's state, for tests and tools.
  std::vector<uint8_t> Memory() const;
  void WriteMemory(size_t address, const std::vector<uint8_t>& bytes);
  void ResetMemory();
  double MotorPosition() const;
  uint16_t Register(uint16_t address) const;
  int GainCode() const;
  bool Streaming() const;
  long Requests() const;  // driver calls so far
  void Drop();            // the line drops now: every later open and call fail
  bool Dropped() const;
  int Opens() const;
  int Closes() const;
  bool Realtime() const { return realtime_; }
  // Runs f on the head under the driver's mutex.
  void WithHead(const std::function<void(Head&)>& f);

 private:
  mutable std::mutex mutex_;
  Head head_;
  bool realtime_ = false;
  double streamFreeAtMs_ = 0;  // real time at which the stream has a fresh buffer
  int opens_ = 0;
  int closes_ = 0;
};

// True when $VQ_SIM_REALTIME asks for real-time pacing.
bool RealtimeFromEnvironment();

// The backend "sim" of the USB driver stand-in ($VQ_USB=sim; the program and the tests
// register it): the head with the scenario file or preset named by $VQ_SIM_SCENARIO, or
// the default scenario when it is unset. A scenario that cannot be read is reported on
// stderr and gives null (no device), never a half-read scenario.
std::shared_ptr<vqusb::Driver> MakeSimDriverFromEnvironment();

}  // namespace headsim
