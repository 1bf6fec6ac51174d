/*
 * Turns paired front and rear sensor readings into beam angle and translation, filters them and
 * derives the statistics, scale and trace for the plot. Samples come from a live run, begun by
 * BeginRun and extended by TakeSample, or from a file, after which ComputeFileReferences prepares
 * the constants. A pass then recomputes the whole series from the stored samples, so changing a
 * setting needs no new readings. Live and file passes share Pass; the live one also fills the
 * result records and hands the newest values to the VQSystem.
 */
#include "modes/pointing/VQPointingCalc.h"

#include <algorithm>
#include <cmath>

#include "core/VQSystem.h"
#include "platform/win/crt.h"
#include "platform/win/numeric.h"
#include "platform/win/timefmt.h"

namespace {

constexpr int kFilterCount = 4;
constexpr int kFirstN[kFilterCount] = {1, 20, 10, 5};
// Weight of the previous filtered value, indexed like kFirstN. The two tables belong together: N
// equals 1 / (1 - weight), so 0.95 goes with 20, 0.90 with 10, 0.80 with 5 and 0 with 1.
constexpr float kWeight[kFilterCount] = {0.0f, 0.95f, 0.90f, 0.80f};
constexpr char kStampFormat[] = "%m/%d/%Y %H:%M:%S";

bool KnownFilter(int filter) { return filter >= 0 && filter < kFilterCount; }

bool Finite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

// An unknown filter gives 0, which Pass takes as a reason to refuse the computation.
int VQPointingCalc::FirstNCount(int filter) { return KnownFilter(filter) ? kFirstN[filter] : 0; }

float VQPointingCalc::FilterWeight(int filter) { return KnownFilter(filter) ? kWeight[filter] : 0.0f; }

int VQPointingCalc::FilterPercent(int filter) {
  // The 0.5 is needed because 0.95 as a float is slightly less than 0.95: truncating 94.999999
  // alone would give 94.
  return vq::TruncToInt32(static_cast<double>(FilterWeight(filter)) * 100.0 + 0.5);
}

// Code 100 gives 0.001, which is 1 once multiplied by 1000 for display.
double VQPointingCalc::FullScaleFromCode(int code) { return code * 0.01 / 1000; }

// Works out tilt and offset from the spot positions on two sensors behind a lens. The slope
// between the sensors is carried back through a lens of focal length f. Returns 0, or a mask of
// the axes whose crossing point is undefined. f must not be zero.
int VQPointingCalc::TwoPlaneFormula(double zo2, double f, double d, double rh1b, double rx, double ry,
                                    double fx, double fy, double& angleX, double& angleY, double& transX,
                                    double& transY) {
  const double sx = -(fx - rx) / kSensorDistance;
  const double sy = -(fy - ry) / kSensorDistance;
  const double g = 1 - zo2 / f;
  // X is mirrored against Y: with zo2 = 0, both rear positions 0 and both front positions 0.001
  // times the sensor distance, angleX is 0.001 and angleY is -0.001.
  angleX = -(g * sx + rx / f);
  angleY = g * sy + ry / f;

  int undefined = 0;
  // Distance from the rear sensor at which the beam crosses the lens axis.
  auto crossing = [&](double s, double r, int bit) {
    const double q = zo2 * s - r;
    const double denominator = q - f * s;
    // Algebraically the denominator is -f times (g * s + r / f), so it vanishes when the tilt
    // does: the beam is parallel to the axis and has no single crossing. A centred beam with s = 0
    // and r = 0 is the simplest case.
    if (denominator == 0) {
      // One bit per axis, so a single return value can report both.
      undefined |= bit;
      return kUndefinedCrossing;
    }
    return q * f / denominator;
  };
  const double zx = crossing(sx, rx, kUndefinedX);
  const double zy = crossing(sy, ry, kUndefinedY);

  const double h = rh1b * 0.001 - d;
  // Offset as lever arm times angle, for small angles. h is the distance of the chosen plane, with
  // rh1b scaled by 0.001 to the unit of d.
  transX = (zx - h) * angleX;
  transY = (zy - h) * angleY;
  return undefined;
}

void VQPointingCalc::SampleMetres(const VQPointingSample& s, const float refs[4], double& rx, double& ry,
                                  double& fx, double& fy) {
  rx = (-static_cast<double>(vq::TruncToInt32(s.rearX)) - refs[2]) * kCountScale;
  ry = (-static_cast<double>(vq::TruncToInt32(s.rearY)) - refs[3]) * kCountScale;
  fx = (static_cast<double>(vq::TruncToInt32(s.frontX)) - refs[0]) * kCountScale;
  fy = (static_cast<double>(vq::TruncToInt32(s.frontY)) - refs[1]) * kCountScale;
}

std::string VQPointingCalc::StatText(double value, int statistic, bool present) {
  if (!present) return "-";
  // A mean of -0.000001 becomes -0.001 and formats as "-0.00", from which the sign is then
  // removed.
  std::string text = vqwin::FormatC(statistic == kSDev ? "%3.3f" : "%3.2f", value * 1000.0);
  // A value that rounds to zero reads 0.00 whatever its sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

int VQPointingCalc::ComputeAngleTranslation(double zo2, double f, double d, double rx, double ry, double fx,
                                            double fy, double& angleX, double& angleY, double& transX,
                                            double& transY) const {
  return TwoPlaneFormula(zo2, f, d, m_rh1b, rx, ry, fx, fy, angleX, angleY, transX, transY);
}

// Averages the unfiltered values of the first N samples and seeds the filter with them. It does
// not check m_count; Pass makes sure beforehand that N samples exist.
void VQPointingCalc::ComputeStartMeans() {
  const int n = FirstNCount(m_filter);
  double sums[4] = {};
  for (int i = 0; i < n && i < kSamples; ++i) {
    double rx, ry, fx, fy, v[4];
    SampleMetres(m_samples[i], m_refs, rx, ry, fx, fy);
    ComputeAngleTranslation(m_zo2, m_focalLength, m_transDistance, rx, ry, fx, fy, v[0], v[1], v[2], v[3]);
    for (int j = 0; j < 4; ++j) sums[j] += v[j];
  }
  for (int j = 0; j < 4; ++j) m_firstMeans[j] = n > 0 ? sums[j] / n : 0.0;
  // The four values are angle X, angle Y, translation X, translation Y, so the current mode's pair
  // starts at 0 or 2.
  const int base = m_mode == kAngular ? 0 : 2;
  const bool absolute = m_option == kAbsolute;
  // Relative values have the start mean subtracted, so their filter starts from 0.
  m_filterState[0] = absolute ? m_firstMeans[base] : 0.0;
  m_filterState[1] = absolute ? m_firstMeans[base + 1] : 0.0;
}

// Puts the statistics into the "nothing computed" state. The minima start high and the maxima low,
// and statsPresent tells readers not to use them.
void VQPointingCalc::Reset() {
  m_minX = m_minY = kStartMinimum;
  m_maxX = m_maxY = -kStartMinimum;
  m_meanX = m_meanY = m_sdevX = m_sdevY = 0.0;
  m_statsPresent = 0;
  m_fullScale = kStartFullScale;
  m_cursorReadout[0] = m_cursorReadout[1] = 0.0;
  m_cursorPresent = 0;
}

int VQPointingCalc::ComputeLivePass(VQSystem& live) {
  return Pass(live.HasResults() && live.HasPointingData(), &live);
}

int VQPointingCalc::ComputeFilePass() { return Pass(true, nullptr); }

// Computes into local variables and commits the statistics after the last finite check, so a
// failure leaves the reset state and not half a result. The trace is the exception: it is filled
// as the loop runs. Returns 1 on success, 0 otherwise.
int VQPointingCalc::Pass(bool allowed, VQSystem* live) {
  Reset();
  // The count is limited to the array size before it is used as a loop bound.
  const int n = std::clamp(m_count, 0, kSamples);
  const int first = FirstNCount(m_filter);
  // A focal length that is no length would make every value NaN or infinite.
  const bool usable =
      allowed && first > 0 && n >= first && std::isfinite(m_focalLength) && m_focalLength > 0.0;

  // In a live run the result records are zeroed and marked absent too, so that old values are not
  // shown as current. A file pass leaves them alone.
  auto fail = [&] {
    Reset();
    if (live) {
      for (int i = 0; i < n; ++i) {
        m_results[i].index = i;
        m_results[i].x = m_results[i].y = 0.0f;
        m_results[i].present = 0;
      }
    }
    return 0;
  };
  if (!usable) return fail();

  ComputeStartMeans();
  if (!Finite(m_firstMeans, 4)) return fail();

  const bool angular = m_mode == kAngular;
  const bool relative = m_option == kRelative;
  const int base = angular ? 0 : 2;
  const double a = FilterWeight(m_filter);
  double state[2] = {m_filterState[0], m_filterState[1]};
  // Automatic scale: doubled in the loop until both filtered values fit, and never reduced within
  // a pass.
  double fs = kStartFullScale;
  double lo[2] = {}, hi[2] = {};
  double sum[2] = {};
  // Welford's running mean and sum of squared deviations: equal values give exactly 0,
  // where the textbook one-pass formula can go negative and its root NaN.
  double runningMean[2] = {}, spread[2] = {};
  double newest[4] = {};
  double readout[2] = {};
  bool cursor = false;

  for (int i = 0; i < n; ++i) {
    double rx, ry, fx, fy, v[4];
    SampleMetres(m_samples[i], m_refs, rx, ry, fx, fy);
    ComputeAngleTranslation(m_zo2, m_focalLength, m_transDistance, rx, ry, fx, fy, v[0], v[1], v[2], v[3]);
    double value[2] = {v[base], v[base + 1]};
    if (relative) value[0] -= m_firstMeans[base], value[1] -= m_firstMeans[base + 1];
    double y[2];
    // Exponential filter. With weight 0.9, state 0 and a constant value 1 it gives 0.1, then 0.19;
    // with weight 0 it passes the value through.
    for (int k = 0; k < 2; ++k) y[k] = a * state[k] + (1 - a) * value[k];
    // All four raw values are tested, although one pair is plotted, because the newest four are
    // handed to the live system.
    if (!Finite(v, 4) || !Finite(y, 2)) return fail();

    // Stores the filtered value before and after this sample; this must happen before state is
    // overwritten below.
    m_trace[i] = VQPointingTrace{state[0], y[0], state[1], y[1]};
    while (std::fabs(y[0]) > fs || std::fabs(y[1]) > fs) fs *= 2;
    for (int k = 0; k < 2; ++k) {
      // The readout is the filtered value before the cursor's sample; at index 0 that is the
      // filter's seed.
      if (i == m_cursorIndex) readout[k] = state[k];
      state[k] = y[k];
      // The first value sets both, so a value beyond the start extremes still counts.
      if (i == 0 || y[k] < lo[k]) lo[k] = y[k];
      if (i == 0 || y[k] > hi[k]) hi[k] = y[k];
      sum[k] += y[k];
      const double delta = y[k] - runningMean[k];
      runningMean[k] += delta / (i + 1);
      // The second factor uses the mean just updated, so the order matters. Values 1 and 3 add 0
      // and then 2 * 1 = 2, giving a deviation of 1.414.
      spread[k] += delta * (y[k] - runningMean[k]);
    }
    if (i == m_cursorIndex) cursor = true;
    // Kept without filtering or subtraction of the start means.
    if (i == n - 1) std::copy(v, v + 4, newest);
  }

  double mean[2], sdev[2] = {};
  for (int k = 0; k < 2; ++k) {
    mean[k] = sum[k] / n;
    // One sample has no spread, so the deviation stays 0 and the division by n - 1 is avoided.
    if (n >= 2) sdev[k] = std::sqrt(std::max(0.0, spread[k] / (n - 1)));
  }
  if (!Finite(mean, 2) || !Finite(sdev, 2)) return fail();

  const int code = angular ? m_fullScaleAngular : m_fullScaleTranslational;
  // A positive code replaces the automatic scale even when values lie beyond it.
  if (code > 0) fs = FullScaleFromCode(code);  // no code is negative: such a value scales automatically

  m_filterState[0] = state[0], m_filterState[1] = state[1];
  m_minX = lo[0], m_minY = lo[1], m_maxX = hi[0], m_maxY = hi[1];
  m_meanX = mean[0], m_meanY = mean[1], m_sdevX = sdev[0], m_sdevY = sdev[1];
  m_statsPresent = 1;
  m_fullScale = fs;
  m_cursorReadout[0] = readout[0], m_cursorReadout[1] = readout[1];
  m_cursorPresent = cursor ? 1 : 0;

  if (live) {
    // Combines the extremes of the two axes, which may come from different samples: maxima 3 and 4
    // give 5. Just a live pass updates these radii, which PolarLimit reads.
    m_maxR = std::sqrt(m_maxX * m_maxX + m_maxY * m_maxY);
    m_minR = std::sqrt(m_minX * m_minX + m_minY * m_minY);
    for (int i = 0; i < n; ++i) {
      VQPointingResult& r = m_results[i];
      r.index = i;
      r.x = static_cast<float>(m_trace[i].xAfter * 1000);
      r.y = static_cast<float>(m_trace[i].yAfter * 1000);
      r.present = 1;
    }
    // Index m_count holds the newest sample's values.
    auto f = [](double v) { return static_cast<float>(v); };
    live->SetPointingValues(n, f(newest[0]), f(newest[1]), f(newest[2]), f(newest[3]));
    // The start means are subtracted here whichever option is selected.
    live->SetPointingRelValues(n, f(newest[0] - m_firstMeans[0]), f(newest[1] - m_firstMeans[1]),
                               f(newest[2] - m_firstMeans[2]), f(newest[3] - m_firstMeans[3]));
  }
  return 1;
}

// Reduces the start readings to sample 0 and the start means. Sample 0 keeps the signs as read,
// whereas the front entries of m_startMeans are negated.
void VQPointingCalc::AverageStartReadings(const VQPointingSample (&readings)[kStartReadings]) {
  // Double sums: ten equal readings average back to exactly that reading, so a saved
  // sample 0 gives the same start means when a file is opened.
  double sums[4] = {}, means[4] = {};
  for (const VQPointingSample& r : readings) {
    sums[0] += r.frontX, sums[1] += r.frontY, sums[2] += r.rearX, sums[3] += r.rearY;
    means[0] += -r.frontX, means[1] += -r.frontY, means[2] += r.rearX, means[3] += r.rearY;
  }
  for (int j = 0; j < 4; ++j) m_startMeans[j] = static_cast<float>(means[j] / kStartReadings);
  VQPointingSample& s = m_samples[0];
  s.frontX = static_cast<float>(sums[0] / kStartReadings);
  s.frontY = static_cast<float>(sums[1] / kStartReadings);
  s.rearX = static_cast<float>(sums[2] / kStartReadings);
  s.rearY = static_cast<float>(sums[3] / kStartReadings);
}

// zo and the focal length are scaled by 0.001 here; rh1b is stored unscaled because
// TwoPlaneFormula scales it. zr is fetched because the getter returns both values.
void VQPointingCalc::LoadRunConstants(const VQSystem& s) {
  float zo = 0.0f, zr = 0.0f;
  double f = 0.0;
  s.GetInternalZoZrR(zo, zr);
  m_zo2 = static_cast<float>(static_cast<double>(zo) * 0.001);
  s.GetFocalLength(f);
  m_focalLength = f * 0.001;
  s.GetRH1b(m_rh1b);
}

// The references are zeroed for either option. The relative display comes from subtracting
// m_firstMeans in Pass, not from m_refs.
void VQPointingCalc::ApplyOption(int option) {
  m_option = option;
  for (float& r : m_refs) r = 0.0f;
}

// Does not check the index; the caller must keep it within the records.
void VQPointingCalc::Stamp(int index) {
  m_results[index].index = index;
  m_results[index].timeStamp = CTime::GetCurrentTime().Format(kStampFormat);
}

// Starts a live run: averages a burst of readings into sample 0, publishes it, loads the constants
// and clears the records and tables of the previous run.
void VQPointingCalc::BeginRun(VQSystem& live) {
  for (int j = 0; j < 4; ++j) m_refs[j] = m_startMeans[j] = 0.0f;
  m_count = 0;
  VQPointingSample readings[kStartReadings];
  for (VQPointingSample& r : readings) live.GetLivePositions(&r.frontX, &r.frontY, &r.rearX, &r.rearY);
  AverageStartReadings(readings);
  live.SetPointingSample(0, m_samples[0]);
  live.SetPointingSampleCount(1);
  m_count = 1;
  LoadRunConstants(live);
  ApplyOption(m_option);

  // The records must be cleared before Stamp, or the time of sample 0 would be lost.
  m_results.fill(VQPointingResult());
  for (int i = 0; i < kRecords; ++i) m_results[i].index = i;
  Stamp(0);
  for (int i = 0; i < VQSystem::kPointingTableSize; ++i) {
    live.SetPointingValues(i, 0.0f, 0.0f, 0.0f, 0.0f);
    live.SetPointingRelValues(i, 0.0f, 0.0f, 0.0f, 0.0f);
  }
}

// Appends one reading and returns 1, or returns 0 without reading when the array is full.
int VQPointingCalc::TakeSample(VQSystem& live) {
  if (m_count < 0 || m_count >= kSamples) return 0;
  VQPointingSample& s = m_samples[m_count];
  live.GetLivePositions(&s.frontX, &s.frontY, &s.rearX, &s.rearY);
  live.SetPointingSample(m_count, s);
  Stamp(m_count);
  ++m_count;
  // The count is published last, after the sample it covers has been stored.
  live.SetPointingSampleCount(m_count);
  return 1;
}

// Stands in for BeginRun when a file is opened: copies of the saved sample 0 take the place of the
// start readings. The samples must have been read first; the count is not changed.
void VQPointingCalc::ComputeFileReferences(const VQSystem& file) {
  for (int j = 0; j < 4; ++j) m_refs[j] = m_startMeans[j] = 0.0f;
  VQPointingSample readings[kStartReadings];
  for (VQPointingSample& r : readings) r = m_samples[0];
  AverageStartReadings(readings);
  LoadRunConstants(file);
  ApplyOption(m_option);
}

// Full scale corresponds to 90 units: with a scale of 1, 0.5 gives 45 and -0.5 gives -45. Values
// beyond the scale are not limited here.
int VQPointingCalc::PlotUnits(double value) const { return vq::TruncToInt32(value * 90.0 / m_fullScale); }

// The larger radius in plot units, kept within 1 to 90 for radii that are not negative. With a
// scale of 1, 0.5 gives 45, while 1.2 gives 108 and falls back to 90, as does 0.
int VQPointingCalc::PolarLimit() const {
  const int c = vq::TruncToInt32(std::max(m_minR, m_maxR) * 90.0 / m_fullScale);
  return (c == 0 || c > 90) ? 90 : c;
}
