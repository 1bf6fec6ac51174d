/*
 * Turns the lens record into the optical values behind the focus results and carries out the
 * stepwise wavelength setting. CmdSetLambda enters through WavelengthStep: a singlet finishes in
 * step 0, while a doublet needs step 0 to set a target separation, step 1 for further pot readings
 * and step 2 to accept the adjustment. The steps share lib.measure, so step 2 relies on the target
 * and return position left by step 0. The wavelength gives the glass index, index and radii give
 * the element data, and LensOptics stores the outcome for ScanResultInputs.
 */
#include "hwlink/LensOptics.h"

#include <cmath>

#include "hwlink/Library.h"
#include "platform/win/clock.h"

namespace hwl {
namespace {

constexpr double kTwoPi = 6.28318530718;
constexpr uint32_t kAdjustSettleMs = 1000;  // the wait of 1000 clock ticks

using L = VQLensRecord;

// B and C lie interleaved as pairs of doubles, 16 bytes per pair: i = 1 reads B at +16 and C at
// +24.
Sellmeier GlassOf(const VQLensRecord& lens) {
  Sellmeier g;
  for (int i = 0; i < 3; ++i) {
    g.B[i] = lens.Get<double>(L::kSellmeier + 16 * i);
    g.C[i] = lens.Get<double>(L::kSellmeier + 16 * i + 8);
  }
  return g;
}

ElementShape ElementOf(const VQLensRecord& lens, size_t off) {
  ElementShape e;
  e.R1 = lens.Get<double>(off);
  e.R2 = lens.Get<double>(off + 8);
  e.t = lens.Get<double>(off + 16);
  return e;
}

// Both copies must change together: CmdSetLambda reloads lib.wavelength from the state record
// before each step, so a clamped value kept only in the library would be lost.
void SetWavelength(HwLink& lib, double wavelength) {
  lib.wavelength = wavelength;
  lib.state.Set<double>(VQStateRecord::kWavelength, wavelength);
}

void ReadMotorIntoState(HwLink& lib) {
  uint16_t position = 0;
  if (lib.transport.ReadMotorPosition(&position))
    lib.state.Set<int32_t>(VQStateRecord::kMotorPosition, position);
}

void SetPotTerm(HwLink& lib) {
  lib.measure.potTerm = (lib.measure.doubletIndex - 1.0) * lib.lens.Get<double>(L::kPotTermFactor);
}

// Only ever clears the flag; a scan or refit has to set it again.
void FocusCheck(HwLink& lib) {
  if (lib.focusValid && WavelengthMovedFocus(lib.wavelength, lib.measure.requestedWavelength))
    lib.focusValid = 0;
}

// Zero stands for no step 0 yet. The finite test also refuses the NaN or infinity that
// DoubletTargetSeparation can give.
bool HaveTarget(const MeasureState& ms) {
  return std::isfinite(ms.targetSeparation) && ms.targetSeparation != 0.0;
}

// Pot value from converter channel 1; false when the read fails (no count is taken).
bool ReadPot(HwLink& lib, double* potValue) {
  uint16_t counts = 0;
  if (lib.transport.ReadConverter(1, &counts) != kTransferOk) return false;
  *potValue = counts * lib.lens.Get<double>(L::kPotSlope) + lib.lens.Get<double>(L::kPotOffset);
  lib.measure.lastPotValue = *potValue;
  return true;
}

// The pot reading of step 1: the error against the target into out. Without a target (no
// step 0 yet) the step fails; a target that is no number (the separation cannot give the
// index) gives an error that is none either, as in step 0.
int PotReading(HwLink& lib, float* out) {
  double pot = 0.0;
  // The target is tested first, so without one there is no converter transfer and no division by
  // zero.
  if (lib.measure.targetSeparation == 0.0 || !ReadPot(lib, &pot)) return kLambdaFailed;
  *out = static_cast<float>(PotErrorPercent(pot, lib.measure.targetSeparation));
  return kLambdaPotError;
}

}  // namespace

double RefractiveIndex(const Sellmeier& g, double wavelengthNm) {
  // 1000 / nm is the reciprocal wavelength in 1/µm, matching C in µm; 632.8 nm gives q of about
  // 2.497.
  const double q = (1000.0 / wavelengthNm) * (1000.0 / wavelengthNm);
  return std::sqrt(1.0 + g.B[0] / (1.0 - g.C[0] * g.C[0] * q) + g.B[1] / (1.0 - g.C[1] * g.C[1] * q) +
                   g.B[2] / (1.0 - g.C[2] * g.C[2] * q));
}

ThickElement ThickElementData(double n, double R1, double R2, double t) {
  ThickElement e;
  e.F = 1.0 / ((n - 1.0) * (1.0 / R1 - 1.0 / R2 + (n - 1.0) * t / (n * R1 * R2)));
  e.Ft = 1.0 / ((n - 1.0) * (1.0 / R1 - 1.0 / R2));
  e.H1 = -(n - 1.0) * e.F * t / (R2 * n);
  e.H2 = -(n - 1.0) * e.F * t / (R1 * n);
  // Equals t + H2 - H1, the gap between the principal planes. With n = 1.5, R1 = 100, R2 = -100, t
  // = 10: F = 101.69, H1 = 3.39, H2 = -3.39 and E = 3.22.
  e.E = (1.0 - e.F / (n * e.Ft)) * t;
  e.G = e.F + e.H2;
  return e;
}

LensData SingletData(double n, const ElementShape& s) {
  const ThickElement e = ThickElementData(n, s.R1, s.R2, s.t);
  LensData d;
  d.F = e.F;
  d.P = e.E;
  d.D = e.G;
  return d;
}

LensData DoubletData(double n, const ElementShape& s1, const ElementShape& s2, double keptSeparation) {
  const ThickElement e1 = ThickElementData(n, s1.R1, s1.R2, s1.t);
  const ThickElement e2 = ThickElementData(n, s2.R1, s2.R2, s2.t);
  // The kept separation runs between the facing vertices; the thick-lens formulas need it from the
  // second principal plane of element 1 to the first of element 2.
  const double s = keptSeparation - e1.H2 + e2.H1;
  LensData d;
  d.F = 1.0 / (1.0 / e1.F + 1.0 / e2.F - s / (e1.F * e2.F));
  const double back = -d.F * s / e1.F;
  // Principal-plane gap of the whole doublet: the share from the separation plus the E term of
  // each element.
  d.P = (1.0 - d.F / e1.F - d.F / e2.F) * s + (1.0 - e1.F / (n * e1.Ft)) * s1.t +
        (1.0 - e2.F / (n * e2.Ft)) * s2.t;
  d.D = d.F + back + e2.H2;
  return d;
}

void WavelengthRange(double lensMin, double lensMax, double detectorMin, double detectorMax, double* lower,
                     double* upper) {
  *upper = lensMax < detectorMax ? lensMax : detectorMax;
  *lower = lensMin > detectorMin ? lensMin : detectorMin;
}

double ClampWavelength(double wavelength, double lower, double upper) {
  // The comparison is false for NaN, so a NaN wavelength becomes lower. If the ranges do not
  // overlap, upper wins: lower 700 and upper 600 give 600.
  double v = wavelength > lower ? wavelength : lower;
  if (v >= upper) v = upper;
  return v;
}

bool WavelengthMovedFocus(double wavelength, double requested) {
  return wavelength > 1.01 * requested || wavelength < 0.99 * requested;
}

double DoubletTargetSeparation(double a, double b, double c, double n) {
  // Solves a·s² + b·s + c = n, taking the smaller root when a > 0. For a = 1, b = -5, c = 7.5, n =
  // 1.5 the result is 2. A negative discriminant gives NaN.
  return (-b - std::sqrt(b * b - 4.0 * a * (c - n))) / (2.0 * a);
}

double PotErrorPercent(double potValue, double target) { return (potValue / target - 1.0) * 100.0; }

bool PotErrorAccepted(double errorPercent) {
  // The negated comparison alone would accept NaN, hence the second test. Pot 10.005 against
  // target 10 is 0.05 % and passes; 10.02 is 0.2 % and does not.
  return !(std::fabs(errorPercent) > 0.1) && !std::isnan(errorPercent);
}

double AzimuthCalibrated(const double c[7], double x) {
  // c[6] is the period in counts. A zero period makes g 0, which leaves the linear part plus the
  // constants c[3] and c[5].
  const double g = c[6] != 0.0 ? kTwoPi / c[6] : 0.0;
  return c[0] + c[1] * x + c[2] * std::sin(g * x) + c[3] * std::cos(g * x) + c[4] * std::sin(2.0 * g * x) +
         c[5] * std::cos(2.0 * g * x);
}

// Singlet or doublet optics for the library's wavelength, chosen by the lens flags.
void LensOptics(HwLink& lib) {
  MeasureState& ms = lib.measure;
  const double n = RefractiveIndex(GlassOf(lib.lens), lib.wavelength);
  const LensData d = lib.LensIsSinglet() ? SingletData(n, ElementOf(lib.lens, L::kElement1))
                                         : DoubletData(n, ElementOf(lib.lens, L::kElement1),
                                                       ElementOf(lib.lens, L::kElement2), ms.keptSeparation);
  // RunFocusScan copies this value at its start for later refits, whereas ScanResultInputs reads
  // the two principal terms below as they currently stand.
  ms.focalLength = d.F;
  ms.principalTerm = d.P;
  ms.principalOffset = d.D;
}

double AzimuthFromCounts(const HwLink& lib, uint16_t counts) {
  double c[7];
  for (int i = 0; i < 7; ++i) c[i] = lib.head.AzimuthCoefficient(i);
  return AzimuthCalibrated(c, counts);
}

int WavelengthStep(HwLink& lib, int step, float* out) {
  MeasureState& ms = lib.measure;
  const bool singlet = lib.LensIsSinglet();
  switch (step) {
    case 0: {
      // Taken before clamping, since FocusCheck compares against it: a request of 1100 clamped to
      // 1000 is below 1089 and invalidates the focus.
      ms.requestedWavelength = lib.wavelength;
      WavelengthRange(lib.lens.Get<float>(L::kMinWavelength), lib.lens.Get<float>(L::kMaxWavelength),
                      lib.detector.Get<float>(VQDetectorRecord::kMinWavelength),
                      lib.detector.Get<float>(VQDetectorRecord::kMaxWavelength), &ms.rangeLower,
                      &ms.rangeUpper);
      const double wavelength = ClampWavelength(lib.wavelength, ms.rangeLower, ms.rangeUpper);
      // A blank or corrupt range (no number, nothing above 0) sets no wavelength.
      if (!std::isfinite(wavelength) || !(wavelength > 0.0)) return kLambdaFailed;
      SetWavelength(lib, wavelength);
      if (singlet) {
        LensOptics(lib);
        SetPotTerm(lib);
        FocusCheck(lib);
        *out = static_cast<float>(lib.wavelength);
        return kLambdaSinglet;
      }
      // Blocks focus scans and refits through ReadyToMeasure until step 2 accepts, even when a
      // later part of this step fails.
      ms.doubletAdjusting = true;
      uint16_t position = ms.returnPosition;
      if (lib.transport.ReadMotorPosition(&position)) ms.returnPosition = position;
      uint16_t reached = 0;
      lib.transport.MoveMotor(kDoubletAdjustPosition, &reached);
      ReadMotorIntoState(lib);
      // Computed after SetWavelength, so index and target belong to the clamped wavelength.
      ms.doubletIndex = RefractiveIndex(GlassOf(lib.lens), lib.wavelength);
      ms.targetSeparation = DoubletTargetSeparation(lib.lens.Get<double>(L::kSeparationA),
                                                    lib.lens.Get<double>(L::kSeparationB),
                                                    lib.lens.Get<double>(L::kSeparationC), ms.doubletIndex);
      // The pot reading; a target that is not a number gives an error that is none either.
      double pot = 0.0;
      if (!ReadPot(lib, &pot)) return kLambdaFailed;
      *out = static_cast<float>(PotErrorPercent(pot, ms.targetSeparation));
      return kLambdaPotError;
    }
    case 1:
      if (singlet) return kLambdaFailed;
      return PotReading(lib, out);
    case 2: {
      if (singlet || !HaveTarget(ms)) return kLambdaFailed;
      double pot = 0.0;
      if (!ReadPot(lib, &pot)) return kLambdaFailed;
      const double error = PotErrorPercent(pot, ms.targetSeparation);
      *out = static_cast<float>(error);
      // A rejected error changes neither the kept separation nor the adjusting flag, so the
      // operator can adjust further and repeat the step.
      if (!PotErrorAccepted(error)) return kLambdaPotError;
      // Must precede LensOptics, which reads keptSeparation for the doublet.
      ms.keptSeparation = pot;
      LensOptics(lib);
      ms.doubletAdjusting = false;
      vqwin::SleepMs(kAdjustSettleMs);
      uint8_t answer = 0;
      lib.transport.LensRecalibration(1, &answer);
      ReadMotorIntoState(lib);
      uint16_t reached = 0;
      // Comes after the recalibration, bringing the lens back to where it stood before step 0
      // moved it to the adjustment position.
      lib.transport.MoveMotor(ms.returnPosition, &reached);
      ReadMotorIntoState(lib);
      SetPotTerm(lib);
      FocusCheck(lib);
      // out still holds the pot error here; CmdSetLambda answers with lib.wavelength instead.
      return kLambdaDoublet;
    }
    default: return kLambdaFailed;
  }
}

}  // namespace hwl
