// The scan head's controller: the answer to every vendor request, the head memory, the
// converter registers, the motor with its home and sweep, the converter channels, the
// detector byte, the I2C devices and the isochronous profile stream, over the optics of
// optics.h. Not thread-safe: SimDriver serialises every call.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "headsim/optics.h"
#include "headsim/scenario.h"
#include "platform/usb/driver.h"

namespace headsim {

// Converter registers (addresses as the requests carry them).
constexpr uint16_t kRegClipHigh = 0xA020;
constexpr uint16_t kRegClipLow = 0xA021;
constexpr uint16_t kRegDelay0 = 0xA025;
constexpr uint16_t kRegDelay1 = 0xA026;
constexpr uint16_t kRegWidth0 = 0xA028;
constexpr uint16_t kRegWidth1 = 0xA029;
constexpr uint16_t kRegA02A = 0xA02A;
// Converter channels (request 0xB5).
constexpr uint16_t kAdcAzimuth = 0xA022;
constexpr uint16_t kAdcPot = 0xA02B;
constexpr uint16_t kAdcPower = 0xA02D;

constexpr int kSweepSteps = 130;
constexpr double kSweepStep = 12.5;   // motor counts per sweep step
constexpr double kWordMm = 0.000354;  // width and position words per mm
constexpr double kDelayMm = 0.001;    // profile shift per delay count
constexpr int kProfileSamples = 500;
constexpr int kPacketsPerFrame = 12;
constexpr uint8_t kI2cDevices[] = {0x20, 0x48, 0x50};  // port expander, temperature, calibration store

class Head {
 public:
  explicit Head(const Scenario& scenario);

  bool Open();
  void Close() {}
  // *paceMs receives how long the instrument takes for the call (its motor, sweep, stream).
  bool Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned,
             double* paceMs);

  const Scenario& GetScenario() const { return scenario_; }
  // Takes a changed scenario: the optics follow at once; memory, motor and registers stay.
  void SetScenario(const Scenario& scenario);
  void ResetMemory();  // the memories as the scenario builds them
  std::vector<uint8_t>& Memory() { return memory_; }
  const std::vector<uint8_t>& Memory() const { return memory_; }
  std::vector<uint8_t>& Accessory() { return accessory_; }
  const Optics& GetOptics() const { return *optics_; }
  Truth GetTruth() const { return ComputeTruth(*optics_); }

  double MotorPosition() const { return motor_; }
  uint16_t Register(uint16_t address) const;
  int GainCode() const { return gainCode_; }
  bool Streaming() const { return streaming_; }
  bool Dropped() const { return dropped_; }
  void Drop() { dropped_ = true; }
  long Requests() const { return requests_; }

  // The four sample words with plane 0 at lens position x0 and plane 1 at x1, noise-free.
  std::array<uint16_t, 4> SampleWords(double x0, double x1) const;
  // The analog profile (counts before noise and 8-bit rounding) of channel 0 (plane 0) or 1.
  std::vector<double> AnalogProfile(int channel) const;
  // Knife-edge width (mm) of a 1/e² radius at the clip levels the registers hold.
  double ClipWidth(double radiusMm) const { return radiusMm * clipFactor_; }

 private:
  bool Vendor(const vqusb::VendorRequest& r, uint8_t* data, DWORD len, DWORD* returned, double* paceMs);
  bool ReadIso(const vqusb::IsoControl& c, uint8_t* out, DWORD outLen, DWORD* returned, double* paceMs);
  void Answer(uint8_t* data, DWORD len, DWORD* returned, const uint8_t* bytes, DWORD n);
  std::array<uint16_t, 8> PositionWords();
  uint16_t Adc(uint16_t channel, bool* ok);
  double Response() const;  // detector response × gain, 0 without a ready detector
  void UpdateClipFactor();
  uint64_t NextRandom();  // the seeded generator
  double Gauss();         // a normal deviate from it
  uint16_t NoisyWord(double mm, double relSigma);
  struct ProfileCache {
    uint64_t generation = ~0ull;
    double motor = -1;
    std::vector<double> counts;  // analog
    std::vector<uint8_t> bytes;  // rounded, without noise
    std::vector<int32_t> fixed;  // in 1/256 counts, rounding offset included
  };
  static constexpr size_t kNoiseRun = 16384;
  const ProfileCache& CachedProfile(int channel);
  void MoveTo(double target, double* paceMs);

  Scenario scenario_;
  std::unique_ptr<Optics> optics_;
  std::vector<uint8_t> memory_;
  std::vector<uint8_t> accessory_;
  std::map<uint16_t, uint16_t> registers_;
  double clipFactor_ = 1.0;
  int gainCode_ = 0;
  double motor_ = 0;
  bool sweeping_ = false;
  int sweepStep_ = 0;
  double sweepStart_ = 0;
  bool streaming_ = false;
  int busyLeft_ = 0;
  int i2cSelected_ = -1;
  std::map<int, std::array<uint8_t, 256>> i2c_;
  long requests_ = 0;
  bool dropped_ = false;
  uint32_t frame_ = 0;
  uint64_t rng_ = 1;
  uint64_t clockStartMs_ = 0;  // the head's clock starts with the head
  uint64_t generation_ = 0;    // changes whenever the optics or a profile setting change
  ProfileCache cache_[2];
  std::vector<int32_t> noise_;
  double noiseSigma_ = 0;
};

}  // namespace headsim
