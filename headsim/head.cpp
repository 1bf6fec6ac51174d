/*
 * Answers device-control calls as a USB scan head would, holding the motor, registers, gain,
 * memories and stream state in one object. Ioctl counts a call, then hands vendor requests to
 * Vendor and stream reads to ReadIso; simulated time is reported through paceMs, not slept.
 * Widths, positions and profiles come from the Optics object that SetScenario builds. Profiles are
 * cached under generation_ and motor_, so code that changes anything else AnalogProfile reads has
 * to raise generation_. The stream has to be started before it can be read.
 */
#include "headsim/head.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "headsim/memory.h"
#include "platform/win/clock.h"
#include "platform/win/numeric.h"

namespace headsim {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Normal deviates by table lookup: cheap enough for every profile sample.
const std::vector<float>& NormalTable() {
  // Entry i is the normal quantile at (i + 0.5) / 4096; the half step keeps p off 0 and 1, where
  // the quantile is infinite. The outermost entries lie near ±3.67, so noise drawn from the table
  // is bounded.
  static const std::vector<float> table = [] {
    std::vector<float> t(4096);
    for (size_t i = 0; i < t.size(); ++i) {
      double p = (static_cast<double>(i) + 0.5) / static_cast<double>(t.size());
      // inverse of the normal CDF by bisection
      double lo = -6, hi = 6;
      for (int k = 0; k < 60; ++k) {
        double mid = 0.5 * (lo + hi);
        if (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p) lo = mid;
        else hi = mid;
      }
      t[i] = static_cast<float>(0.5 * (lo + hi));
    }
    return t;
  }();
  return table;
}

// Rounds half up and clamps (values below lo - 0.5 give lo).
uint16_t ClampWord(double v, int32_t lo, int32_t hi) {
  double r = v + 0.5;
  return static_cast<uint16_t>(vq::TruncClamp(r < lo ? lo : r, lo, hi));
}

// The delay that centres the beam in a plane's profile window, by pinhole group
// (10 and 100 µm sit on one track, 50 and 500 µm on the other).
double CentringDelay(int plane, int pinholeUm) {
  // The result is in the delay counts that AnalogProfile derives as 1575 - register / 32: with no
  // delay offset, 1361 is reached at register value (1575 - 1361) × 32 = 6848.
  bool first = pinholeUm == 10 || pinholeUm == 100;
  if (plane == 0) return first ? 1361 : 609;
  return first ? 1353 : 601;
}

}  // namespace

// SetScenario has to run here because optics_ is null until then, and UpdateClipFactor needs the
// clip registers filled first.
Head::Head(const Scenario& scenario) : scenario_(scenario) {
  registers_ = {{kRegClipHigh, 173}, {kRegClipLow, 82}, {kRegDelay0, 3000}, {kRegDelay1, 3000},
                {kRegWidth0, 20},    {kRegWidth1, 20},  {kRegA02A, 196}};
  for (uint8_t dev : kI2cDevices) i2c_[dev].fill(0);
  i2c_[0x48][0] = 25;  // temperature, °C
  rng_ = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(scenario.seed) * 0xBF58476D1CE4E5B9ull);
  // A zero state would stay zero for good under the shifts and xors of NextRandom.
  if (rng_ == 0) rng_ = 1;
  clockStartMs_ = vqwin::MonotonicMs();
  SetScenario(scenario);
  ResetMemory();
  UpdateClipFactor();
}

void Head::SetScenario(const Scenario& scenario) {
  scenario_ = scenario;
  // The optics are rebuilt whole, and the new generation makes CachedProfile discard curves
  // computed from the old ones. clipFactor_ stays valid because it depends on registers alone.
  optics_ = std::make_unique<Optics>(SetupFromScenario(scenario_));
  ++generation_;
}

void Head::ResetMemory() {
  memory_ = HeadMemory(scenario_);
  accessory_ = AccessoryMemory(scenario_);
}

uint16_t Head::Register(uint16_t address) const {
  // An address that was never set reads as 0, and the lookup adds no entry for it.
  auto it = registers_.find(address);
  return it == registers_.end() ? 0 : it->second;
}

void Head::UpdateClipFactor() {
  // The registers count in steps of 0.196 %: the start values 173 and 82 give levels of 83.9 % and
  // 0.196 × 81 = 15.9 %.
  double high = (50.0 + 0.196 * Register(kRegClipHigh)) / 100.0;
  double low = 0.196 * (static_cast<double>(Register(kRegClipLow)) - 1.0) / 100.0;
  clipFactor_ = KnifeEdgeFactor(low, high);
  ++generation_;
}

uint64_t Head::NextRandom() {
  // This is the xorshift64* generator: the state advances by shifts and xors, and the
  // multiplication scrambles the returned value without entering the state.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  return rng_ * 0x2545F4914F6CDD1Dull;
}

// The shift by 52 leaves 12 bits, 0 to 4095, which matches the table size; the two have to change
// together.
double Head::Gauss() { return NormalTable()[static_cast<size_t>(NextRandom() >> 52)]; }

uint16_t Head::NoisyWord(double mm, double relSigma) {
  // Takes a 1/e² radius, scales it to the knife-edge width and divides by kWordMm, the millimetres
  // per count: a width of 0.354 mm gives 1000. With zero sigma no deviate is drawn, so the random
  // sequence depends on which noises are on.
  double v = ClipWidth(mm) / kWordMm;
  if (relSigma > 0) v *= 1.0 + relSigma * Gauss();
  return ClampWord(v, 1, 65535);
}

std::array<uint16_t, 4> Head::SampleWords(double x0, double x1) const {
  const Optics& o = *optics_;
  auto word = [&](int axis, int plane, double x) {
    return ClampWord(ClipWidth(o.Radius(axis, plane, x)) / kWordMm, 1, 65535);
  };
  // Word order is Y then X for plane 0, but X then Y for plane 1; PositionWords and request 0xB7
  // keep the same order.
  return {word(1, 0, x0), word(0, 0, x0), word(0, 1, x1), word(1, 1, x1)};
}

bool Head::Open() {
  // A dropped head stays dropped: no method of this class clears the flag.
  if (dropped_) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

void Head::MoveTo(double target, double* paceMs) {
  // Time is charged for the clamped distance, so a target beyond the end stop costs no more than
  // the way to it. The motor arrives at once, and a running sweep is cancelled.
  target = std::clamp(target, 0.0, static_cast<double>(scenario_.motor_max));
  *paceMs += std::fabs(target - motor_) / scenario_.motor_counts_per_s * 1000.0;
  motor_ = target;
  sweeping_ = false;
}

double Head::Response() const {
  if (scenario_.detector == DetectorKind::None || !scenario_.detector_ready) return 0.0;
  // The detector kind doubles as the catalogue slot, which is why None has to be ruled out first.
  return CatalogDetector(static_cast<int>(scenario_.detector)).Response(scenario_.wavelength_nm) *
         GainOfCode(gainCode_);
}

uint16_t Head::Adc(uint16_t channel, bool* ok) {
  *ok = true;
  double counts = 0;
  switch (channel) {
    case kAdcAzimuth: {
      double c1 = HeadFromScenario(scenario_).azimuth[1];
      // Inverts the linear term of the azimuth polynomial: at 360/4096 degrees per count, 90°
      // reads 1024.
      counts = scenario_.azimuth_deg / c1;
      break;
    }
    case kAdcPot: {
      const LensSpec& lens = optics_->Setup().lens;
      // Solves gap = counts × slope + offset for the counts; a singlet has no gap, and a zero
      // slope would divide by zero.
      counts = lens.singlet || lens.potSlope == 0 ? 0.0
                                                  : (optics_->Setup().gapMm - lens.potOffset) / lens.potSlope;
      break;
    }
    case kAdcPower:
      counts = scenario_.power_mw * Response() * scenario_.power_counts_per_mw + scenario_.power_dark_counts;
      if (scenario_.power_noise > 0) counts += scenario_.power_noise * Gauss();
      break;
    default: *ok = false; return 0;
  }
  // The reading saturates at 12 bits and the scenario's tag fills the top four: tag 2 with reading
  // 100 gives 0x2064.
  return static_cast<uint16_t>(ClampWord(counts, 0, 4095) | ((scenario_.adc_tag & 15) << 12));
}

std::array<uint16_t, 8> Head::PositionWords() {
  const Optics& o = *optics_;
  double x = motor_;
  std::array<uint16_t, 8> w{};
  w[0] = NoisyWord(o.Radius(1, 0, x), scenario_.width_noise);
  w[1] = NoisyWord(o.Radius(0, 0, x), scenario_.width_noise);
  w[2] = NoisyWord(o.Radius(0, 1, x), scenario_.width_noise);
  w[3] = NoisyWord(o.Radius(1, 1, x), scenario_.width_noise);
  HeadSpec head = HeadFromScenario(scenario_);
  // The beam at this moment: drifted by the head's clock, its tilt jittered per reading.
  const Scenario& s = scenario_;
  // Both clock values are unsigned, so they are converted before the subtraction to keep a
  // negative difference from wrapping.
  const double minutes =
      (static_cast<double>(vqwin::MonotonicMs()) - static_cast<double>(clockStartMs_)) / 60000.0;
  const double centroid[2] = {s.centroid_x_mm + s.centroid_drift_x_mm_per_min * minutes,
                              s.centroid_y_mm + s.centroid_drift_y_mm_per_min * minutes};
  double tilt[2] = {s.tilt_x_mrad + s.tilt_drift_x_mrad_per_min * minutes,
                    s.tilt_y_mrad + s.tilt_drift_y_mrad_per_min * minutes};
  // The jitter is drawn once per reading and shared by both planes, unlike the position noise,
  // which is drawn separately for each sensor word.
  if (s.tilt_noise_mrad > 0)
    for (double& t : tilt) t += s.tilt_noise_mrad * Gauss();
  double sigma = s.position_noise_um * 1e-3;
  // The rear sensor is mounted facing the front one: it reads the beam mirrored.
  auto sensor = [&](int zero, int axis, int plane) {
    double mm = o.Centre(axis, plane, x, centroid[axis], tilt[axis]);
    if (sigma > 0) mm += sigma * Gauss();
    const double sign = plane == 1 ? -1.0 : 1.0;
    // A front beam 0.354 mm off centre moves the word up by 1000 counts from its zero; the same
    // offset at the rear moves it down by 1000.
    return ClampWord(zero + sign * mm / kWordMm, 0, 65535);
  };
  // sensorZero is stored X first for the front, while the words go out Y first, hence the swapped
  // indices 1 and 0.
  w[4] = sensor(head.sensorZero[1], 1, 0);  // front Y
  w[5] = sensor(head.sensorZero[0], 0, 0);  // front X
  w[6] = sensor(head.sensorZero[2], 0, 1);  // rear X
  w[7] = sensor(head.sensorZero[3], 1, 1);  // rear Y
  return w;
}

std::vector<double> Head::AnalogProfile(int channel) const {
  const Optics& o = *optics_;
  int plane = channel == 0 ? 0 : 1;
  double x = motor_;
  double wx = o.Radius(0, plane, x), wy = o.Radius(1, plane, x);
  // No drift or jitter is passed in here, so the curve depends on the scenario, registers, gain
  // and motor alone and can be cached.
  double centre = o.Centre(0, plane, x);
  int widthReg = Register(plane == 0 ? kRegWidth0 : kRegWidth1);
  // Sample spacing in mm: width register 20 gives 0.01 mm, so 500 samples span 5 mm. The floor of
  // 1 keeps a zero register from putting all samples on one point.
  double pitch = std::max(widthReg, 1) * 0.0005;
  // Raising the register by 32 lowers the delay by one count, which moves the sampling window by
  // kDelayMm.
  double delay = 1575.0 - Register(plane == 0 ? kRegDelay0 : kRegDelay1) / 32.0;
  double shift = (delay - CentringDelay(plane, scenario_.pinhole_um) - scenario_.delay_offset) * kDelayMm;
  double a = scenario_.pinhole_um * 0.0005;  // pinhole radius, mm
  double scale = scenario_.power_mw * 1000.0 * scenario_.profile_counts_per_uw * Response();

  // Power through a round pinhole: the Y extent integrated in closed form (erf), the X
  // extent over the pinhole by the midpoint rule in u = a sin(phi).
  // A pinhole small against the beam needs few nodes.
  constexpr int kMaxNodes = 24;
  // The node count grows with the pinhole radius relative to the beam: a = 0.025 mm and wx = 0.5
  // mm give 4 + 1 = 5 nodes. The upper clamp protects the fixed arrays below.
  int nodes = std::clamp(4 + vq::TruncToInt32(std::ceil(20.0 * a / wx)), 4, kMaxNodes);
  double us[kMaxNodes], weights[kMaxNodes];
  for (int k = 0; k < nodes; ++k) {
    double phi = -kPi / 2 + (k + 0.5) * kPi / nodes;
    us[k] = a * std::sin(phi);
    // At offset u the pinhole's half-height is a cos(phi), and du brings in a second a cos(phi);
    // the first goes into the erf, the second into the weight.
    double h = a * std::cos(phi);
    weights[k] = std::erf(std::sqrt(2.0) * h / wy) * a * std::cos(phi) * (kPi / nodes);
  }
  // The beam's peak density is 2 / (π wx wy) and the Y integral yields wy × sqrt(π / 2) × erf, so
  // wy cancels and is absent here.
  double norm = 2.0 / (kPi * wx) * std::sqrt(kPi / 2.0);

  std::vector<double> counts(kProfileSamples, scenario_.profile_background);
  // Without power or a ready detector the profile is the bare background.
  if (scale <= 0) return counts;
  for (int i = 0; i < kProfileSamples; ++i) {
    double p = (i - 250) * pitch + shift - centre;
    // Beyond this distance the whole pinhole is at least 6 wx from the centre, where exp(-72) adds
    // nothing visible.
    if (std::fabs(p) > a + 6 * wx) continue;
    double sum = 0;
    for (int k = 0; k < nodes; ++k) {
      double t = (p + us[k]) / wx;
      sum += weights[k] * std::exp(-2 * t * t);
    }
    counts[static_cast<size_t>(i)] += scale * norm * sum;
  }
  return counts;
}

const Head::ProfileCache& Head::CachedProfile(int channel) {
  ProfileCache& c = cache_[channel];
  // A fresh entry holds generation ~0 and motor -1, which forces the first computation. Each
  // channel has its own entry, so ReadIso can hold both references at once.
  if (c.generation != generation_ || c.motor != motor_) {
    c.counts = AnalogProfile(channel);
    c.bytes.resize(c.counts.size());
    c.fixed.resize(c.counts.size());
    for (size_t i = 0; i < c.counts.size(); ++i) {
      c.bytes[i] = static_cast<uint8_t>(ClampWord(c.counts[i], 0, 255));
      // The added 128 is half a count, so a later shift by 8 rounds: 10.5 counts become 2816, and
      // 2816 >> 8 is 11. The bounds leave headroom for adding noise in 32 bits.
      c.fixed[i] = vq::TruncClamp(c.counts[i] * 256.0 + 128.0, -(1 << 20), 1 << 20);
    }
    c.generation = generation_;
    c.motor = motor_;
  }
  return c;
}

void Head::Answer(uint8_t* data, DWORD len, DWORD* returned, const uint8_t* bytes, DWORD n) {
  // A short buffer gets the leading bytes without an error, and returned tells how many.
  DWORD count = std::min(len, n);
  if (data && count) std::memcpy(data, bytes, count);
  *returned = data ? count : 0;
}

bool Head::Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned,
                 double* paceMs) {
  *returned = 0;
  *paceMs = 0;
  if (dropped_) {
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return false;
  }
  ++requests_;
  // The limit is the number of calls still served: with 5, the sixth call fails and the head is
  // gone from then on.
  if (scenario_.drop_after_requests > 0 && requests_ > scenario_.drop_after_requests) {
    dropped_ = true;
    SetLastError(ERROR_DEVICE_NOT_CONNECTED);
    return false;
  }
  uint8_t* o = static_cast<uint8_t*>(out);
  switch (code) {
    case vqusb::kIoctlVendorRequest: {
      vqusb::VendorRequest r;
      if (!vqusb::ParseVendorRequest(in, inLen, &r) || (outLen && !o)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      return Vendor(r, o, outLen, returned, paceMs);
    }
    case vqusb::kIoctlGetDeviceDescriptor: {
      // A standard 18-byte USB device descriptor; the scenario's vendor and product ids overwrite
      // offsets 8 and 10.
      uint8_t d[18] = {18, 1, 0x10, 0x01, 0xFF, 0xFF, 0xFF, 64, 0, 0, 0, 0, 0x01, 0x00, 0, 0, 0, 1};
      vqusb::PutU16(d + 8, scenario_.vendor_id);
      vqusb::PutU16(d + 10, scenario_.product_id);
      if (!o || outLen == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      Answer(o, outLen, returned, d, 18);
      return true;
    }
    case vqusb::kIoctlResetPipe: {
      if (!in || inLen < 4 || vqusb::GetU32(static_cast<const uint8_t*>(in)) > 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      return true;
    }
    case vqusb::kIoctlStartIsoStream: {
      vqusb::IsoControl c;
      if (!vqusb::ParseIsoControl(in, inLen, &c) || c.pipe != vqusb::kIsoPipe ||
          c.packetSize != vqusb::kIsoPacketSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      streaming_ = true;
      return true;
    }
    case vqusb::kIoctlStopIsoStream: streaming_ = false; return true;
    case vqusb::kIoctlReadIsoBuffer: {
      vqusb::IsoControl c;
      if (!vqusb::ParseIsoControl(in, inLen, &c) || !o) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
      }
      return ReadIso(c, o, outLen, returned, paceMs);
    }
    default: SetLastError(ERROR_INVALID_FUNCTION); return false;
  }
}

bool Head::Vendor(const vqusb::VendorRequest& r, uint8_t* data, DWORD len, DWORD* returned, double* paceMs) {
  auto stall = [] {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  };
  if (r.requestType != vqusb::kRequestTypeVendor || r.recipient != vqusb::kRecipientDevice) return stall();
  bool in = r.direction == vqusb::kDirectionIn;
  if (!in && r.direction != vqusb::kDirectionOut) return stall();
  // Starts zeroed, so requests that answer without filling it return 0.
  uint8_t b[16] = {};
  auto answer = [&](DWORD n) {
    Answer(data, len, returned, b, n);
    return true;
  };
  auto word = [&](uint16_t v) {
    vqusb::PutU16(b, v);
    return answer(2);
  };
  bool ok = true;
  switch (r.request) {
    case 0xA3:  // byte register
      if (in) {
        b[0] = static_cast<uint8_t>(Register(r.value));
        return answer(1);
      }
      registers_[r.value] = static_cast<uint8_t>(r.index);
      if (r.value == kRegClipHigh || r.value == kRegClipLow) UpdateClipFactor();
      ++generation_;
      *returned = len;
      return true;
    case 0xB1:  // word register
      if (in) return stall();
      registers_[r.value] = r.index;
      ++generation_;
      *returned = len;
      return true;
    case 0xB5: {  // converter channel
      if (!in) return stall();
      uint16_t v = Adc(r.value, &ok);
      if (!ok) return stall();
      return word(v);
    }
    case 0xA4:  // I2C select
      // A failed select also drops the earlier selection, so 0xBD stalls until a known device is
      // selected.
      if (!in || !i2c_.count(r.value & 0xFF)) {
        i2cSelected_ = -1;
        return stall();
      }
      i2cSelected_ = r.value & 0xFF;
      return answer(1);
    case 0xBD: {  // I2C register
      if (i2cSelected_ < 0) return stall();
      auto& regs = i2c_[i2cSelected_];
      if (in) {
        b[0] = regs[r.value & 0xFF];
        return answer(1);
      }
      regs[r.value & 0xFF] = static_cast<uint8_t>(r.index);
      *returned = len;
      return true;
    }
    case 0xB4: {  // positions
      if (!in) return stall();
      std::array<uint16_t, 8> w = PositionWords();
      for (int i = 0; i < 8; ++i) vqusb::PutU16(b + 2 * i, w[i]);
      return answer(16);
    }
    case 0xB2:  // move the motor
      if (!in) return stall();
      // The answer is the position reached after clamping, which can differ from the requested
      // one.
      MoveTo(r.value, paceMs);
      return word(static_cast<uint16_t>(std::lround(motor_)));
    case 0xB9:  // motor position
      if (!in) return stall();
      return word(static_cast<uint16_t>(std::lround(motor_)));
    case 0xBA:  // start the sweep from where the motor stands
      if (!in) return stall();
      sweeping_ = true;
      sweepStep_ = 0;
      sweepStart_ = motor_;
      return word(static_cast<uint16_t>(std::lround(motor_)));
    case 0xB7: {  // sample words
      if (!in) return stall();
      double x0 = motor_, x1 = motor_;
      // During a sweep each request yields one step, with a separate lens position for each plane;
      // otherwise both planes are read where the motor stands.
      if (sweeping_) {
        x0 = sweepStart_ + optics_->SweepLensCounts(0, sweepStep_);
        x1 = sweepStart_ + optics_->SweepLensCounts(1, sweepStep_);
        motor_ = sweepStart_ + kSweepStep * sweepStep_;
        *paceMs += scenario_.sweep_ms / kSweepSteps;
        // After step 129 the sweep ends and the motor rests 130 × 12.5 = 1625 counts past its
        // start.
        if (++sweepStep_ >= kSweepSteps) {
          sweeping_ = false;
          motor_ = sweepStart_ + kSweepStep * kSweepSteps;
        }
      }
      const Optics& o = *optics_;
      double noise = scenario_.width_noise;
      vqusb::PutU16(b, NoisyWord(o.Radius(1, 0, x0), noise));
      vqusb::PutU16(b + 2, NoisyWord(o.Radius(0, 0, x0), noise));
      vqusb::PutU16(b + 4, NoisyWord(o.Radius(0, 1, x1), noise));
      vqusb::PutU16(b + 6, NoisyWord(o.Radius(1, 1, x1), noise));
      return answer(8);
    }
    case 0xB8:  // lens recalibration: find home
      if (!in) return stall();
      MoveTo(0, paceMs);
      *paceMs += 50;
      b[0] = (r.value == 1 && scenario_.detector == DetectorKind::None) ? 0xFF : 0x00;
      return answer(1);
    case 0xBB:  // detector byte
      if (!in || scenario_.detector == DetectorKind::None) return stall();
      b[0] = scenario_.detector_ready ? 1 : 0;
      return answer(1);
    case 0xBC:  // gain code × 16
      if (!in) return stall();
      // The code sits above the low four bits: 0x30 selects code 3, and codes over 12 are held at
      // 12. The new generation is needed because the gain scales the cached profiles.
      gainCode_ = std::min(r.value >> 4, 12);
      ++generation_;
      return answer(1);
    case 0xB3:  // acquisition control
      if (!in) return stall();
      if (r.value == 1 || r.value == 3) return answer(1);
      if (r.value != 2) return stall();
      // A positive count runs down by one per poll, so 2 gives two busy answers and then 0. A
      // negative count is not decremented and stays busy until ReadIso reloads it.
      if (busyLeft_ != 0) {
        if (busyLeft_ > 0) --busyLeft_;
        b[0] = 1;
      }
      return answer(1);
    case 0xB6: {  // memory: the accessory module while one is plugged, else the head
      std::vector<uint8_t>& mem = scenario_.accessory_plugged ? accessory_ : memory_;
      // Transfers are limited to 64 bytes and have to lie wholly inside the chosen memory; the sum
      // is formed in size_t so it cannot wrap at 16 bits.
      if (len > 64 || r.value + static_cast<size_t>(len) > mem.size()) return stall();
      *paceMs += 1;
      if (in) {
        Answer(data, len, returned, mem.data() + r.value, len);
      } else {
        // The same buffer carries outgoing data; Ioctl has already refused a null one with a
        // nonzero length.
        if (len) std::memcpy(mem.data() + r.value, data, len);
        *returned = len;
      }
      return true;
    }
    case 0xA2:
      if (in) return answer(1);
      *returned = len;
      return true;
    default: return stall();
  }
}

// Frames of 12 packets (block ids 0..11; 0 carries the frame counter, 1 is free,
// 2..6 channel A samples 0..499, 7..11 channel B), each packet 102 bytes: byte 0 the
// packet's place in the stream, byte 1 the block id, bytes 2..101 the samples. The
// descriptors follow the packets.
bool Head::ReadIso(const vqusb::IsoControl& c, uint8_t* out, DWORD outLen, DWORD* returned, double* paceMs) {
  if (!streaming_) {
    SetLastError(ERROR_INVALID_FUNCTION);
    return false;
  }
  const DWORD slot = vqusb::kIsoPacketSize + vqusb::kIsoDescriptorSize;
  DWORD n = outLen / slot;
  if (c.packetCount && c.packetCount < n) n = c.packetCount;
  DWORD shortBytes = 0;  // a transfer that ends early: fewer packets, laid out as usual
  // The short length cuts the packet count too. If it is under one slot, no packet is written, yet
  // the call succeeds and reports that length.
  if (scenario_.iso_short_bytes > 0 && static_cast<DWORD>(scenario_.iso_short_bytes) < n * slot) {
    shortBytes = static_cast<DWORD>(scenario_.iso_short_bytes);
    n = shortBytes / slot;
  }
  if (n == 0 && shortBytes == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  const ProfileCache* channels[2] = {&CachedProfile(0), &CachedProfile(1)};
  double sigma = scenario_.profile_noise;

  // Every frame is a fresh acquisition: the same profile with noise of its own.
  uint8_t noisy[2][kProfileSamples];
  const uint8_t* frameData[2] = {channels[0]->bytes.data(), channels[1]->bytes.data()};
  int frameIndex = -1;
  // The run is redrawn when sigma changes and otherwise reused across calls, which spares a
  // deviate per sample.
  if (sigma > 0 && noiseSigma_ != sigma) {
    // Noise in 1/256 counts: a long run of deviates, read from a random place per frame.
    noiseSigma_ = sigma;
    noise_.resize(kNoiseRun);
    for (int32_t& n : noise_) n = vq::TruncToInt32(sigma * Gauss() * 256.0);
  }
  auto makeFrame = [&] {
    if (sigma <= 0) return;
    for (int ch = 0; ch < 2; ++ch) {
      const int32_t* base = channels[ch]->fixed.data();
      // The modulus keeps start at or below 15883, so 500 samples end within the run of 16384.
      size_t start = static_cast<size_t>(NextRandom() >> 40) % (kNoiseRun - kProfileSamples);
      const int32_t* n = noise_.data() + start;
      for (int i = 0; i < kProfileSamples; ++i)
        noisy[ch][i] = static_cast<uint8_t>(std::clamp((base[i] + n[i]) >> 8, 0, 255));
      frameData[ch] = noisy[ch];
    }
  };

  DWORD p = 0;
  uint32_t seq = 0;  // packet place in the stream
  int emitted = 0;
  while (p < n) {
    // Block ids follow emitted, not p, so a dropped block still uses up its id. An offset of 3
    // makes the stream begin with block 3 of frame 0.
    int id = (scenario_.iso_offset + emitted) % kPacketsPerFrame;
    int frame = (scenario_.iso_offset + emitted) / kPacketsPerFrame;
    ++emitted;
    if (frame != frameIndex) {
      frameIndex = frame;
      makeFrame();
      ++frame_;
    }
    // Drop, duplicate and short-packet settings act on frame 0 alone; an offset of 12 or more
    // starts past it.
    bool firstFrame = frame == 0;
    int copies = 1;
    if (firstFrame && id == scenario_.iso_drop_block) copies = 0;
    if (firstFrame && id == scenario_.iso_dup_block) copies = 2;
    for (int k = 0; k < copies && p < n; ++k, ++p) {
      uint8_t* pkt = out + p * vqusb::kIsoPacketSize;
      std::memset(pkt, 0, vqusb::kIsoPacketSize);
      // Numbers the packets actually written, wrapping after 255: a dropped block shows as a jump
      // in ids, not here, and a duplicate gets its own number.
      pkt[0] = static_cast<uint8_t>(seq++);
      pkt[1] = static_cast<uint8_t>(id);
      if (id == 0) vqusb::PutU32(pkt + 2, frame_);
      if (id >= 2 && id <= 11) {
        const uint8_t* src = frameData[id <= 6 ? 0 : 1];
        std::memcpy(pkt + 2, src + (id <= 6 ? id - 2 : id - 7) * 100, 100);
      }
      // The descriptors start after all n packets, so n has to be final before the loop.
      uint8_t* d = out + n * vqusb::kIsoPacketSize + p * vqusb::kIsoDescriptorSize;
      bool shortPacket = firstFrame && id == scenario_.iso_short_block;
      vqusb::PutU32(d, p * vqusb::kIsoPacketSize);
      vqusb::PutU32(d + 4, shortPacket ? vqusb::kIsoPacketSize - 1 : vqusb::kIsoPacketSize);
      vqusb::PutU32(d + 8, 0);
    }
  }
  *returned = shortBytes ? shortBytes : n * slot;
  *paceMs += n * scenario_.packet_ms;
  busyLeft_ = scenario_.busy_polls;
  return true;
}

}  // namespace headsim
