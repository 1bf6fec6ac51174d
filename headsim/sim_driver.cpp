/*
 * Wraps one simulated head in a lock, a clock and a choice of scenario, so that driver requests
 * and test code can reach it from different threads. Ioctl hands each request to the head under
 * the mutex and, with pacing on, sleeps off the reported time after unlocking. The other methods
 * read or change the same head under the same mutex, so a change falls between two requests and
 * not inside one.
 */
#include "headsim/sim_driver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "headsim/presets.h"
#include "platform/win/clock.h"

namespace headsim {

// An empty value counts as unset. The comparison is on text, so "00" or "false" still turns pacing
// on.
bool RealtimeFromEnvironment() {
  const char* env = std::getenv("VQ_SIM_REALTIME");
  return env && *env && std::string(env) != "0";
}

std::shared_ptr<vqusb::Driver> MakeSimDriverFromEnvironment() {
  const char* env = std::getenv("VQ_SIM_SCENARIO");
  if (!env || !*env) return std::make_shared<SimDriver>();
  std::string error;
  std::shared_ptr<SimDriver> head = SimDriver::FromFile(env, &error);
  if (!head) std::fprintf(stderr, "simulated head: %s; no device is used\n", error.c_str());
  return head;
}

// Pacing is settled here, by the scenario or the environment; a later SetScenario leaves realtime_
// as it is.
SimDriver::SimDriver(const Scenario& scenario)
    : head_(scenario), realtime_(scenario.realtime || RealtimeFromEnvironment()) {}

std::shared_ptr<SimDriver> SimDriver::FromFile(const std::string& pathOrPreset, std::string* error) {
  Scenario s;
  // Presets are tried first, so a file with the same name as a preset is not looked at.
  if (FindPreset(pathOrPreset, &s)) return std::make_shared<SimDriver>(s);
  std::string e;
  if (!LoadScenarioFile(pathOrPreset, &s, &e)) {
    if (error) *error = e;
    return nullptr;
  }
  return std::make_shared<SimDriver>(s);
}

bool SimDriver::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!head_.Open()) return false;
  ++opens_;
  return true;
}

// Counts each call, while Open counts successes, so the two counts differ after a failed open that
// is still closed. The head is not told, and its state outlives the handle.
void SimDriver::Close() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++closes_;
}

bool SimDriver::Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) {
  double pace = 0;
  bool ok;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ok = head_.Ioctl(code, in, inLen, out, outLen, returned, &pace);
    // A started stream sets the time from which the arrival of its buffers is reckoned.
    if (realtime_ && code == vqusb::kIoctlStartIsoStream && ok)
      streamFreeAtMs_ = static_cast<double>(vqwin::MonotonicMs());
    if (realtime_ && code == vqusb::kIoctlReadIsoBuffer && ok) {
      // The stream runs on its own: a read waits only for what has not arrived yet.
      double now = static_cast<double>(vqwin::MonotonicMs());
      // With 50 ms per buffer and the last one due at 1000, a read at 1020 waits until 1050. A
      // late read at 1120 waits for nothing and the reckoning restarts from 1120, so no backlog
      // builds up.
      double ready = std::max(streamFreeAtMs_, now - pace) + pace;
      pace = ready - now;
      streamFreeAtMs_ = ready;
    }
  }
  if (realtime_ && pace >= 1.0) vqwin::SleepMs(static_cast<uint32_t>(std::lround(pace)));
  return ok;
}

Scenario SimDriver::GetScenario() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_.GetScenario();
}

void SimDriver::SetScenario(const Scenario& scenario) {
  std::lock_guard<std::mutex> lock(mutex_);
  head_.SetScenario(scenario);
}

// Reading, changing and storing under one lock keeps a concurrent change from being lost. The
// callback must not call this object's locking methods, since std::mutex is not recursive.
void SimDriver::Modify(const std::function<void(Scenario&)>& change) {
  std::lock_guard<std::mutex> lock(mutex_);
  Scenario s = head_.GetScenario();
  change(s);
  head_.SetScenario(s);
}

void SimDriver::SetBeam(int axis, const AxisBeam& beam) {
  Modify([&](Scenario& s) {
    if (axis != 1) s.x = beam;
    if (axis != 0) s.y = beam;
  });
}

Truth SimDriver::GetTruth() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_.GetTruth();
}

std::vector<uint8_t> SimDriver::Memory() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_.Memory();
}

// The memory keeps its size: bytes past its end are dropped silently, so four bytes written two
// before the end store the first two.
void SimDriver::WriteMemory(size_t address, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<uint8_t>& m = head_.Memory();
  for (size_t i = 0; i < bytes.size() && address + i < m.size(); ++i) m[address + i] = bytes[i];
}

void SimDriver::ResetMemory() {
  std::lock_guard<std::mutex> lock(mutex_);
  head_.ResetMemory();
}

double SimDriver::MotorPosition() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_.MotorPosition();
}

uint16_t SimDriver::Register(uint16_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_.Register(address);
}

int SimDriver::GainCode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_.GainCode();
}

bool SimDriver::Streaming() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_.Streaming();
}

long SimDriver::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_.Requests();
}

void SimDriver::Drop() {
  std::lock_guard<std::mutex> lock(mutex_);
  head_.Drop();
}

bool SimDriver::Dropped() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_.Dropped();
}

int SimDriver::Opens() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return opens_;
}

int SimDriver::Closes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closes_;
}

void SimDriver::WithHead(const std::function<void(Head&)>& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  f(head_);
}

}  // namespace headsim
