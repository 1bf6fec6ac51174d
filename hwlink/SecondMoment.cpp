/*
 * Measures one profile inside a Computation and writes the results into the record image through a
 * Store. RunSecondMomentPasses sets each pass's options, runs Compute where a pass asks for it,
 * and has the Store fill that pass's arrays. Compute works in samples before it converts to
 * lengths; the Store applies the magnification to the lengths of the external diameters. The Store
 * refers to the one Computation, so each call writes what the latest Compute left. Failed
 * divisions and non-finite values become 0 and raise a flag instead of stopping the work, and the
 * flags meet in the status, written last.
 */
#include "hwlink/SecondMoment.h"

#include <cmath>

#include "hwlink/Records.h"
#include "hwlink/hwlink.h"
#include "platform/win/numeric.h"

namespace hwl {
namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
constexpr int kLast = kProfileSamples - 1;
constexpr int kCurvePoints = kProfileSamples / 2;
constexpr int kBackgroundWindow = 20;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Everything one computation leaves for the store.
struct Computation {
  // Borrowed from the caller, so the samples must outlive the computation.
  const int32_t* raw = nullptr;
  int32_t sub[kProfileSamples] = {};  // background-subtracted profile
  double L = 0.0, Rb = 0.0;           // background levels of the last subtraction
  int ws = 1, we = kLast;             // window
  double c = 0.0;                     // centroid, scaled by the pitch
  double fourSigmaSamples = 0.0, fourSigma = 0.0;
  // Sample nearest the centroid. Negative samples in the sums can push it outside the profile, so
  // code that indexes by it clamps or checks first.
  int ci = 0;
  double R = 0.0, Ml = 0.0, Mr = 0.0, q = 0.0, f = 0.0, P = 0.0, D = 0.0, peak = 0.0, ratio5 = 0.0;
  int32_t gauss[kCurvePoints] = {};
  int32_t curve[kCurvePoints] = {};
  bool failed = false;  // status 36

  const int32_t* Working(bool background) const { return background ? sub : raw; }

  // x / y, or 0 with the failure status when y is 0 or the quotient is not a number.
  double Divide(double x, double y) {
    // The flag is only raised here, so a later good quotient cannot hide an earlier failure.
    const double v = x / y;
    if (y == 0.0 || !std::isfinite(v)) {
      failed = true;
      return 0.0;
    }
    return v;
  }
};

void SubtractBackground(Computation& k, int a, int b, bool noiseClip) {
  // The left window ends at a and the right one starts at b, moved inward where they would leave
  // the profile: a = 30 averages samples 11 to 30, a = 1 samples 0 to 19.
  const int l0 = a - 19 < 0 ? 0 : a - 19;
  const int r0 = b + 19 >= kProfileSamples ? kProfileSamples - kBackgroundWindow : b;
  double left = 0.0, right = 0.0;
  for (int i = 0; i < kBackgroundWindow; ++i) {
    left += k.raw[l0 + i];
    right += k.raw[r0 + i];
  }
  k.L = left / kBackgroundWindow;
  k.Rb = right / kBackgroundWindow;
  // The line is L at sample 0 and Rb at sample 479: L = 10 and Rb = 57.9 give a climb of 0.1 per
  // sample.
  const double slope = -(k.L - k.Rb) / 479.0;
  for (int i = 0; i < kProfileSamples; ++i) {
    // Starting from raw, not from sub, lets a second call replace the first result instead of
    // subtracting twice.
    int32_t s = vq::TruncToInt32(k.raw[i] - (i * slope + k.L));
    if (noiseClip && s < 0) s = 0;
    if (s >= 256) s = 255;
    k.sub[i] = s;
  }
}

// Centroid and 4σ (in samples) over [lo, hi]; a zero sum gives centroid 0 and the failure.
void Moments(Computation& k, const int32_t* v, int lo, int hi) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0;
  for (int i = lo; i <= hi; ++i) {
    s0 += v[i];
    s1 += static_cast<double>(i) * v[i];
    s2 += static_cast<double>(i) * i * v[i];
  }
  double variance = 0.0;
  if (s0 == 0.0) {
    k.c = 0.0;
    k.failed = true;
  } else {
    k.c = s1 / s0;
    variance = s2 / s0 - k.c * k.c;
  }
  // Rounding or negative samples can make the variance negative; the absolute value keeps the root
  // real.
  k.fourSigmaSamples = 4.0 * std::sqrt(std::fabs(variance));
  k.ci = vq::TruncToInt32(k.c + 0.5);
}

void Compute(Computation& k, const SecondMomentOptions& opt, const SecondMomentBeam& beam, double u) {
  const bool background = opt.backgroundOn != 0;
  // Runs even with the background option off, because sub is stored in either case; v then points
  // at raw.
  SubtractBackground(k, 1, kLast, opt.noiseClip != 0);
  const int32_t* v = k.Working(background);
  Moments(k, v, 0, kLast);
  if (opt.truncOn) {
    // Half-width of the window in waist widths. A waist of 50 samples gives H = 80 at 1.6, so a
    // centroid at 250 keeps samples 170 to 330.
    const double width = opt.truncWide ? 1.9 : 1.6;
    // The window in 64 bits: a waist far wider than the profile saturates H.
    const int64_t H = vq::TruncToInt32(k.Divide(beam.w0R, u) * width + 0.5);
    const int64_t centre = Clamp(k.ci, 0, kLast);
    k.ws = vq::TruncClamp(static_cast<double>(centre - H), 0, kLast);
    k.we = vq::TruncClamp(static_cast<double>(centre + H), 0, kLast);
    // The background is taken again beside the window limits. When v points at sub, the next
    // Moments call sees the new values through it.
    SubtractBackground(k, k.ws, k.we, opt.noiseClip != 0);
    Moments(k, v, k.ws, k.we);
  } else {
    k.ws = 1;
    k.we = kLast;
  }

  // Halves on either side of the centroid sample (only samples of the profile are read).
  double Al = 0.0, Bl = 0.0, areaL = 0.0, Ar = 0.0, Br = 0.0, areaR = 0.0;
  for (int i = k.ws; i <= k.ci && i <= kLast; ++i) {
    // Al weights each sample by its radius d, as a ring would, and Bl adds a further d squared, so
    // Bl / Al is a mean squared radius.
    const double d = k.c - i;
    Al += d * v[i];
    Bl += d * d * d * v[i];
    // The extra 1 in the radius keeps a sample at the centroid itself from counting for nothing.
    areaL += kTwoPi * (k.c + 1.0 - i) * v[i];
  }
  for (int j = k.ci < 0 ? 0 : k.ci; j <= k.we; ++j) {
    const double d = j - k.c;
    Ar += d * v[j];
    Br += d * d * d * v[j];
    areaR += kTwoPi * (j + 1.0 - k.c) * v[j];
  }
  k.Mr = k.Divide(Br, Ar);
  k.Ml = k.Divide(Bl, Al);

  // To lengths by the pitch.
  const double cSamples = k.c;
  k.c = cSamples * u;
  k.fourSigma = k.fourSigmaSamples * u;
  // A Gaussian of 1/e² radius w has a mean squared radius of w²/2 in each half, so the two add up
  // to w²: Ml = Mr = 50 gives w = 10 and R = 20 samples. This must precede the conversion of Mr
  // and Ml, as the pitch is already applied here.
  k.R = 2.0 * u * std::sqrt(std::fabs(k.Mr + k.Ml));
  k.Mr = k.Mr * u * u;
  k.Ml = k.Ml * u * u;

  k.q = k.Divide(k.R, 2.0 * beam.w0R);
  k.q = k.q * k.q * beam.m2R;
  // f: how far the measured diameter lies between the embedded Gaussian and the beam. An
  // M² of exactly 1 leaves nothing to compare: f is 0 then.
  const double rootM2 = std::sqrt(beam.m2R);
  // With M² = 4 the embedded Gaussian has half the beam's diameter: a measured ratio of 1 gives f
  // = 1, 0.75 gives 0.5 and 0.5 gives 0.
  if (beam.m2R == 1.0) k.f = 0.0;
  else
    k.f = std::fabs(
        k.Divide(k.Divide(k.R * beam.magnification, 2.0 * beam.WeR) - 1.0 / rootM2, 1.0 - 1.0 / rootM2));
  k.P = (areaL + areaR) / 2.0;
  const double spread = opt.source ? k.q : std::sqrt(k.q);
  k.D = k.Divide(k.Divide(k.R, u), spread);
  // A Gaussian of 1/e² diameter D holds π D² / 8 times its peak; this solves for the peak. D is in
  // samples because P was summed in samples.
  k.peak = k.Divide(8.0 * k.P, k.D * k.D * kPi);

  double centreSum = 0.0;
  // 64-bit indices keep ci ± 2 from overflowing when ci is near an int32 limit.
  for (int64_t i = static_cast<int64_t>(k.ci) - 2; i <= static_cast<int64_t>(k.ci) + 2; ++i)
    if (i >= 0 && i <= kLast) centreSum += v[i];
  k.ratio5 = k.Divide(centreSum / 5.0, k.peak);

  double largest = 0.0;
  for (int i = 0; i < kProfileSamples; ++i)
    if (v[i] > largest) largest = v[i];
  // One scale for both curves brings the higher peak to 237 and keeps their heights comparable:
  // largest = 200 and peak = 158 give 1.185.
  const double sc = k.Divide(237.0, largest > k.peak ? largest : k.peak);
  const double Wd = k.Divide(k.R / 2.0, spread);
  for (int n = 0; n < kCurvePoints; ++n) {
    k.curve[n] = vq::TruncToInt32((v[2 * n] + static_cast<double>(v[2 * n + 1])) / 2.0 * sc);
    // Curve point n stands at sample 2n; its distance from ci is taken in units of the radius Wd.
    const double x = Wd != 0.0 ? (2.0 * n - k.ci) * u / Wd : 0.0;
    k.gauss[n] = Wd != 0.0 ? vq::TruncToInt32(std::exp(-2.0 * x * x) * sc * k.peak) : 0;
  }
}

using Q = VQSecondMomentData::Quantity;

class Store {
 public:
  Store(uint8_t* image, const Computation& k) : image_(image), k_(k) {}

  void Set(Q array, int pass, double v) {
    if (!std::isfinite(v)) {
      v = 0.0;
      failed_ = true;
    }
    StoreAt<double>(image_, VQSecondMomentData::Array(array, pass), v);
  }

  // The window's arrays (scan limit to background), and for passes 2 and 3 also the ratios.
  void Window(int pass, const SecondMomentOptions& opt, const SecondMomentBeam& beam, int32_t widthValue,
              bool alone) {
    // Passes 2 and 3 run with passMode 2, so their lengths stay unscaled although diameterSelect
    // is still 1 from pass 1.
    const double e = (opt.diameterSelect && opt.passMode != 2) ? beam.magnification : 1.0;
    Set(Q::kScanLimit, pass, widthValue * 0.256 * e);
    Set(Q::kTruncationLeft, pass, k_.ws * widthValue * 0.0005 * e);
    Set(Q::kTruncationRight, pass, k_.we * widthValue * 0.0005 * e);
    const bool background = opt.backgroundOn != 0;
    Set(Q::kBackgroundLeft, pass, background ? k_.L / 2.55 : 0.0);
    Set(Q::kBackgroundRight, pass, background ? k_.Rb / 2.55 : 0.0);
    if (alone) {
      Set(Q::kDSRatio, pass, k_.ratio5);
      Set(Q::kLinearToRadial, pass, RatioToR());
      Set(Q::kKnifeEdgeFactor, pass, k_.f);
    }
  }

  void Full(int pass, const SecondMomentOptions& opt, const SecondMomentBeam& beam, int32_t widthValue) {
    const bool ds = opt.diameterSelect != 0;
    const double g = ds ? beam.magnification : 1.0;
    Set(Q::kKnifeEdgeM2, pass, beam.m2R);
    Set(Q::kKnifeEdgeWaist, pass, ds ? 2.0 * beam.WeR : 2.0 * beam.w0R);
    Set(Q::kSigmaM2, pass, k_.q);
    Set(Q::kSigmaWaist, pass, k_.R * g);
    Window(pass, opt, beam, widthValue, false);
    Set(Q::kMeanLocation, pass, k_.c * g);
    Set(Q::kVarianceLeft, pass, k_.Ml * g * g);
    Set(Q::kVarianceRight, pass, k_.Mr * g * g);
    Set(Q::kVarianceRatio, pass, k_.Mr != 0.0 ? k_.Ml / k_.Mr : 0.0);
    Set(Q::kLinearToRadial, pass, RatioToR());
    Set(Q::kKnifeEdgeFactor, pass, k_.f);
  }

  bool failed() const { return failed_; }

 private:
  double RatioToR() {
    if (k_.R == 0.0) {
      failed_ = true;
      return 0.0;
    }
    return k_.fourSigma / k_.R;
  }

  uint8_t* image_;
  const Computation& k_;
  bool failed_ = false;
};

}  // namespace

void RunSecondMomentPasses(uint8_t* image, const int32_t* raw, int32_t widthValue, SecondMomentOptions& opt,
                           const SecondMomentBeam& beam) {
  using sm = VQSecondMomentData;
  const double u = widthValue * 0.0005;
  const int32_t source = opt.source;
  Computation k;
  k.raw = raw;
  Store store(image, k);
  // A zero, negative or NaN pitch fails the result from the start, yet the passes still run and
  // fill the record.
  bool failed = !(u > 0.0);

  auto compute = [&]() {
    // One computation uses up the ready flag, so a pass must set it again to compute anew.
    if (!opt.profileReady) return;
    opt.profileReady = 0;
    k.failed = false;
    k.ws = 1;
    k.we = kLast;
    Compute(k, opt, beam, u);
    failed = failed || k.failed;
  };

  // Pass 0: radial values with the internal diameters.
  opt.passMode = 0;
  opt.diameterSelect = 0;
  opt.profileReady = 1;
  compute();
  store.Full(0, opt, beam, widthValue);
  // Pass 1: the same with the external diameters.
  opt.profileReady = 1;
  opt.diameterSelect = 1;
  // Compute does not read diameterSelect; the external scale comes in with the store that follows.
  compute();
  store.Full(1, opt, beam, widthValue);
  // Passes 2 and 3: the window alone, with and without the source option.
  opt.profileReady = 1;
  // Neither of these passes calls compute, so both store values left by pass 1, and profileReady
  // is still 1 on return.
  opt.passMode = 2;
  opt.source = 0;
  store.Window(2, opt, beam, widthValue, true);
  opt.profileReady = 1;
  opt.source = 1;
  store.Window(3, opt, beam, widthValue, true);
  opt.source = source;

  failed = failed || store.failed();
  auto finite = [&failed](double v) {
    if (std::isfinite(v)) return v;
    failed = true;
    return 0.0;
  };
  // finite can still raise failed, so these stores must come before the status.
  StoreAt<double>(image, sm::kFourSigma, finite(k.fourSigmaSamples));
  StoreAt<double>(image, sm::kDiameter, finite(k.R));
  StoreAt<int32_t>(image, sm::kWindowStart, k.ws);
  StoreAt<int32_t>(image, sm::kWindowEnd, k.we);
  for (int i = 0; i < kProfileSamples; ++i) StoreAt<int32_t>(image, sm::Subtracted(i), k.sub[i]);
  for (int n = 0; n < kCurvePoints; ++n) {
    StoreAt<int32_t>(image, sm::GaussCurve(n), k.gauss[n]);
    StoreAt<int32_t>(image, sm::ProfileCurve(n), k.curve[n]);
  }
  StoreAt<int32_t>(image, sm::kStatus, failed ? CNV_SECMOM_FAILED : 0);
}

}  // namespace hwl
