/*
 * Carries the fitted X and Y waists from inside the head through the lens to the beam in front of
 * it, and derives the reported figures. ComputeFocusResults transfers each axis, combines both
 * into a radial entry R at index 2, then works out widths, divergences, a limit status and the
 * curves. Later steps read what earlier ones stored in out, so their order matters. PackResults
 * and PackFocusCurves write the result into byte records; they do not look at the finite flag, so
 * callers must test it first.
 */
#include "hwlink/FocusResults.h"

#include <cmath>
#include <cstring>

#include "hwlink/Records.h"
#include "platform/win/numeric.h"

namespace hwl {
namespace {

constexpr double kPi = 3.14159265359;
constexpr double kFourPi = 12.56637061436;
constexpr double kCountLength = 0.0508;   // mm per motor count of the lens travel
constexpr double kPlaneDistance = 81.48;  // mm, the internal diameter 2Wd is taken there
// Square root of 8, rounded. Its half, about 1.41421, turns a combined rms width into a 1/e²
// radius.
constexpr double kRootEight = 2.82843;

// A position over the whole travel, flag × segment + edge, in double (edges of a hostile
// fit may lie anywhere in the int32 range).
double AbsoluteCounts(int32_t flag, int32_t edge, int32_t segment) {
  return static_cast<double>(flag) * segment + edge;
}

// One axis transferred through the lens.
struct Transfer {
  // s is the waist's distance from the lens's focal plane, zi its distance from the lens. Lengths
  // are in millimetres, except zoStar, extZo, start and step, which are in metres.
  double m2, s, b, gamma, zi, zoStar, extZo, h1, We, start, step;
};

Transfer TransferAxis(const FocusInputs& in, double w0, double zR, int32_t e, int32_t h) {
  Transfer t;
  // The factor 1e-6 turns nanometres into millimetres. A waist radius of 0.1 mm with zR = 40 mm at
  // 632.8 nm gives M² = 1.24.
  t.m2 = kPi * w0 * w0 / (zR * in.wavelength * 1e-6);
  t.s = in.L + e * in.f - in.D + in.T;
  if (h == 1) {
    t.b = in.K;
  } else {
    // Segment 0 takes o off both b and s, so it cancels in zi - b and h1 does not depend on it. It
    // acts through gamma and zoStar.
    t.b = in.K - in.o;
    t.s = t.s - in.o;
  }
  // Gaussian-beam lens formula: lengths along the beam scale with gamma, widths with its root. F =
  // 200, s = 0 and zR = 50 give gamma 16, so the waist outside is four times as wide.
  t.gamma = in.F * in.F / (t.s * t.s + zR * zR);
  t.zi = in.F + t.s;
  t.zoStar = (in.F + t.gamma * t.s) / 1000.0;
  t.extZo = (in.P + t.zi - t.b) * 0.001 + t.zoStar;
  t.h1 = -(in.P + t.zi - t.b);
  const double k = t.gamma * kCountLength / 1000.0;
  // Chosen so that the curve passes -extZo at the waist's own motor count; the R curve has its
  // minimum by the same sign rule.
  t.start = -(AbsoluteCounts(h, e, kLensSegment) * k + t.extZo);
  t.step = kScanStep * k;
  t.We = std::sqrt(t.gamma) * w0;
  return t;
}

inline double Sq(double v) { return v * v; }

bool AllFinite(const double* v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

// The factor divides the focal length to give the largest beam diameter before the aberration
// limit: for F = 200 mm that is 14.3 mm for 'D', 5.7 mm for 'S' and 13.3 mm otherwise.
int LensTypeFactor(char secondChar) {
  if (secondChar == 'D') return 14;
  if (secondChar == 'S') return 35;
  return 15;
}

void ComputeFocusResults(const FocusInputs& in, FocusResults& out) {
  out = FocusResults();
  // The X and Y edges stand as given; the R edge and its flag are replaced further down.
  out.edges = in.edges;
  out.focalLength = in.F;
  // Wavelength in millimetres. The R values, divergences and external Rayleigh ranges use this
  // one, while TransferAxis takes each axis's M² from in.wavelength.
  const double g = in.scanWavelength / 1e6;

  Transfer t[2];
  for (int a = 0; a < 2; ++a) {
    t[a] = TransferAxis(in, in.w0[a], in.zR[a], in.edges.edge[a], in.edges.flag[a]);
    out.m2[a] = t[a].m2;
    out.gamma[a] = t[a].gamma;
    out.intZo[a] = t[a].zi;
    out.zoStar[a] = t[a].zoStar;
    out.extZo[a] = t[a].extZo;
    out.h1[a] = t[a].h1;
    out.s[a] = t[a].s;
    out.curveStart[a] = t[a].start;
    out.curveStep[a] = t[a].step;
  }

  // Combined radial values, external.
  const double c = t[0].We / 2.0, d = t[1].We / 2.0;
  // c and d are rms widths, half the 1/e² radii; ex and ey are squared rms divergences per squared
  // wavelength. The variance of each axis is a parabola along the beam, and R is their sum, with
  // its minimum at the mean of H1 and H2 weighted by ex and ey. Waists that lie apart therefore
  // widen the R waist.
  const double ex = Sq(t[0].m2 / (kFourPi * c));
  const double ey = Sq(t[1].m2 / (kFourPi * d));
  const double H1 = t[0].extZo * 1000.0, H2 = t[1].extZo * 1000.0;
  const double msum = ex + ey;
  const double oR = std::sqrt(c * c + d * d + ex * ey * g * g * (H1 - H2) * (H1 - H2) / msum);
  // For a round beam without astigmatism oR² = 2c², and this comes back to the M² of the single
  // axis.
  const double m2R = std::sqrt(oR * oR * 0.25 * (t[0].m2 * t[0].m2 / (c * c) + t[1].m2 * t[1].m2 / (d * d)));
  const double extZoR = (ex * H1 / msum + ey * H2 / msum) * 0.001;
  const double WeR = oR * kRootEight / 2.0;

  // Internal.
  const double Dp = in.w0[0] / 2.0, Ep = in.w0[1] / 2.0;
  const double u = Sq(t[0].m2 / (kFourPi * Dp));
  const double w = Sq(t[1].m2 / (kFourPi * Ep));
  // Same combination as outside, now with the internal waists and with positions in millimetres.
  const double Hs = u + w;
  const double I =
      std::sqrt(Dp * Dp + Ep * Ep + g * g * u * w * (t[0].zi - t[1].zi) * (t[0].zi - t[1].zi) / Hs);
  const double m2RInt =
      std::sqrt(I * I * 0.25 * (t[0].m2 * t[0].m2 / (Dp * Dp) + t[1].m2 * t[1].m2 / (Ep * Ep)));
  const double ziR = u * t[0].zi / Hs + w * t[1].zi / Hs;
  const double w0R = I * kRootEight / 2.0;

  // R edge, weighted by the axes (1604 counts per segment here).
  const double rEdge = (u * AbsoluteCounts(in.edges.flag[0], in.edges.edge[0], 1604) * kCountLength / Hs +
                        w * AbsoluteCounts(in.edges.flag[1], in.edges.edge[1], 1604) * kCountLength / Hs) /
                           kCountLength +
                       0.5;
  // The 0.5 added above rounds positive values to the nearest count: equal weights and edges 800
  // and 820 in segment 0 give 810.5, so 810.
  int32_t er = vq::TruncToInt32(rEdge);
  // For whole counts this is the same test as in EdgesFromFit, and the shift below is the same
  // too.
  if (er >= kLensSegment + 1) {
    er = vq::TruncToInt32(static_cast<double>(er) - vq::TruncToInt32(in.o / in.f + kScanStep / 2.0));
    out.edges.flag[kEdgeR] = 1;
  } else {
    out.edges.flag[kEdgeR] = 0;
  }
  out.edges.edge[kEdgeR] = er;

  // R has no lens transfer of its own, so its gamma comes from the two widths: 0.8 mm outside over
  // 0.2 mm inside gives 16 and a magnification of 4.
  out.gamma[2] = (WeR / w0R) * (WeR / w0R);
  out.magnification = std::fabs(WeR / w0R);
  const double bR = out.edges.flag[kEdgeR] == 1 ? in.K : in.K - in.o;
  const double Z = in.P + ziR - bR;
  out.extZo[2] = extZoR;
  // TransferAxis adds zoStar to the path length to get extZo; here extZo is known first, so the
  // sum is solved for zoStar.
  out.zoStar[2] = extZoR - Z * 0.001;
  out.h1[2] = -Z;
  out.intZo[2] = ziR;
  out.m2[2] = m2R;
  out.extM2R = m2R;
  out.intWaistR = w0R;
  out.extWaistR = WeR;

  // Per-axis derived values; R takes its own M², widths and Rayleigh ranges.
  const double We[3] = {t[0].We, t[1].We, WeR};
  const double w0[3] = {in.w0[0], in.w0[1], w0R};
  const double m2Int[3] = {t[0].m2, t[1].m2, m2RInt};
  for (int a = 0; a < 3; ++a) {
    // Full angle in milliradians: the half angle in radians times 2000. 632.8 nm, M² = 1.2 and a
    // 0.5 mm waist radius give 0.97.
    out.extDivergence[a] = g * out.m2[a] / (We[a] * kPi) * 2000.0;
    // In metres, to match extZo in the ratio below; intZr stays in millimetres, to match
    // kPlaneDistance.
    out.extZr[a] = We[a] * We[a] * kPi / (g * out.m2[a]) * 0.001;
    out.intDivergence[a] = g * m2Int[a] / (w0[a] * kPi) * 2000.0;
    out.intZr[a] = a < 2 ? in.zR[a] : w0R * w0R * kPi / (g * m2RInt);
    out.extRefDiameter[a] = 2.0 * std::sqrt(Sq(out.extZo[a] / out.extZr[a]) + 1.0) * We[a];
    out.intDiameter2Wd[a] = 2.0 * std::sqrt(Sq(kPlaneDistance / out.intZr[a]) + 1.0) * w0[a];
    out.extWaistDiameter[a] = 2.0 * We[a];
    out.intWaistDiameter[a] = 2.0 * w0[a];
  }
  out.extAstigmatism = (out.extZo[1] - out.extZo[0]) / out.extZr[2] * 100.0;
  out.extWaistAsymmetry = out.extWaistDiameter[1] / out.extWaistDiameter[0];
  out.extDivergenceAsymmetry = out.extDivergence[1] / out.extDivergence[0];
  out.intAstigmatism = (out.intZo[1] - out.intZo[0]) / out.intZr[2] * 100.0;
  out.intWaistAsymmetry = out.intWaistDiameter[1] / out.intWaistDiameter[0];
  out.intDivergenceAsymmetry = out.intDivergence[1] / out.intDivergence[0];

  // Classification: the first limit met decides.
  const double Q = LensTypeFactor(in.lensTypeChar);
  // Given how gamma is formed, this says s² + zR² < 16·|s|: s = 8 with zR = 5 meets the limit (89
  // < 128), with zR = 10 it does not. NaN fails each comparison in this chain and can end as
  // CNV_NO_LIMIT, so read the status together with finite.
  if (out.gamma[0] > std::fabs(in.F * in.F / (16.0 * out.s[0])) ||
      out.gamma[1] > std::fabs(in.F * in.F / (16.0 * out.s[1])))
    out.status = CNV_MAXIMUM_GAMMA_LIMIT;
  else if (out.intZr[0] > 250.0 || out.intZr[1] > 250.0) out.status = CNV_FOCUSING_LIMIT;
  else if (out.intZr[0] < 2.2 || out.intZr[1] < 2.2) out.status = CNV_SAMPLE_SIZE_LIMIT;
  else if (in.w0[0] < 0.025 || in.w0[1] < 0.025) out.status = CNV_MECHANICAL_RESOLUTION_LIMIT;
  else if (out.extRefDiameter[0] / in.F > 1.0 / Q || out.extRefDiameter[1] / in.F > 1.0 / Q)
    out.status = CNV_ABERRATION_LIMIT;
  else out.status = CNV_NO_LIMIT;

  // Curves: measured X and Y through the lens, fitted R inside and outside.
  bool curvesFinite = true;
  const uint16_t* samples[2] = {in.samplesA, in.samplesB};
  for (int a = 0; a < 2; ++a) {
    // sampleScale turns a raw sample into the width inside the head, and the root of gamma carries
    // it outside.
    const double widthFactor = in.sampleScale * std::sqrt(out.gamma[a]);
    double dist = out.curveStart[a];
    for (int j = 0; j < kScanSamples; ++j) {
      // A channel without samples gives a curve of zero width instead of a null access.
      const uint16_t sample = samples[a] ? samples[a][j] : 0;
      const double width = sample * widthFactor;
      out.extCurve[a][j][0] = static_cast<float>(dist);
      out.extCurve[a][j][1] = static_cast<float>(width);
      curvesFinite = curvesFinite && std::isfinite(dist) && std::isfinite(width);
      dist += out.curveStep[a];
    }
  }
  double lower = std::fmax(out.curveStart[0], out.curveStart[1]);
  double upper = std::fmin(out.curveStart[0] + (kScanSamples - 1) * out.curveStep[0],
                           out.curveStart[1] + (kScanSamples - 1) * out.curveStep[1]);
  // The range is the stretch that X and Y share, widened to take in the reference plane at 0: a
  // shared stretch from 2 to 5 becomes 0 to 5.
  if (lower > 0.0) lower = 0.0;
  if (upper < 0.0) upper = 0.0;
  out.rangeLower = lower;
  out.rangeUpper = upper;
  const double step = (upper - lower) / kScanSamples;
  const double cR =
      AbsoluteCounts(out.edges.flag[kEdgeR], out.edges.edge[kEdgeR], kLensSegment) * kCountLength;
  for (int j = 0; j < kScanSamples; ++j) {
    // Sample j lies j scan steps along the travel, in millimetres like cR. Dividing by sampleScale
    // brings the width back to raw sample units, and 0.5 rounds it.
    const double inner =
        std::sqrt(Sq((j * kCountLength * kScanStep - cR) / out.intZr[2]) + 1.0) * w0R / in.sampleScale + 0.5;
    // Clamped before the cast, because converting an out-of-range double to an integer is
    // undefined.
    out.internalR[j] = static_cast<uint32_t>(vq::TruncClamp(inner, 0, 2147483647));
    const double dj = lower + j * step;
    const double width = std::sqrt(Sq((dj + extZoR) / out.extZr[2]) + 1.0) * WeR;
    out.extCurve[2][j][0] = static_cast<float>(dj);
    out.extCurve[2][j][1] = static_cast<float>(width);
    curvesFinite = curvesFinite && std::isfinite(inner) && std::isfinite(dj) && std::isfinite(width);
  }

  // Every value the record carries must be a number; else the fit is a failure.
  const double all[] = {out.m2[0],
                        out.m2[1],
                        out.m2[2],
                        out.focalLength,
                        out.extWaistDiameter[0],
                        out.extWaistDiameter[1],
                        out.extWaistDiameter[2],
                        out.extRefDiameter[0],
                        out.extRefDiameter[1],
                        out.extRefDiameter[2],
                        out.extZo[0],
                        out.extZo[1],
                        out.extZo[2],
                        out.extZr[0],
                        out.extZr[1],
                        out.extZr[2],
                        out.extDivergence[0],
                        out.extDivergence[1],
                        out.extDivergence[2],
                        out.extAstigmatism,
                        out.extWaistAsymmetry,
                        out.extDivergenceAsymmetry,
                        out.gamma[0],
                        out.gamma[1],
                        out.gamma[2],
                        out.h1[0],
                        out.h1[1],
                        out.h1[2],
                        out.zoStar[0],
                        out.zoStar[1],
                        out.zoStar[2],
                        out.intWaistDiameter[0],
                        out.intWaistDiameter[1],
                        out.intWaistDiameter[2],
                        out.intDiameter2Wd[0],
                        out.intDiameter2Wd[1],
                        out.intDiameter2Wd[2],
                        out.intZo[0],
                        out.intZo[1],
                        out.intZo[2],
                        out.intZr[0],
                        out.intZr[1],
                        out.intZr[2],
                        out.intDivergence[0],
                        out.intDivergence[1],
                        out.intDivergence[2],
                        out.intAstigmatism,
                        out.intWaistAsymmetry,
                        out.intDivergenceAsymmetry,
                        rEdge,
                        out.magnification,
                        lower,
                        upper};
  // rEdge is in the list as a double because the integer edge made from it could not show a NaN.
  out.finite = curvesFinite && AllFinite(all, sizeof all / sizeof all[0]);
}

void PackResults(const FocusResults& r, uint8_t* rec) {
  using rd = VQResultsData;
  // Writes three doubles in a row, eight bytes apart, in the order X, Y, R.
  auto triple = [rec](size_t off, const double* v) {
    for (int i = 0; i < 3; ++i) StoreAt<double>(rec, off + 8 * i, v[i]);
  };
  triple(rd::kM2, r.m2);
  StoreAt<double>(rec, rd::kFocalLength, r.focalLength);
  triple(rd::kExtWaistDiameter, r.extWaistDiameter);
  triple(rd::kExtRefDiameter, r.extRefDiameter);
  triple(rd::kExtZo, r.extZo);
  triple(rd::kExtZr, r.extZr);
  triple(rd::kExtDivergence, r.extDivergence);
  StoreAt<double>(rec, rd::kExtAstigmatism, r.extAstigmatism);
  StoreAt<double>(rec, rd::kExtWaistAsymmetry, r.extWaistAsymmetry);
  StoreAt<double>(rec, rd::kExtDivergenceAsymmetry, r.extDivergenceAsymmetry);
  // Reserved fields are written as zero so that old contents of the buffer do not stay in the
  // record.
  StoreAt<double>(rec, rd::kReserved192, 0.0);
  for (int a = 0; a < 3; ++a) StoreAt<int32_t>(rec, rd::WaistCount(a), r.edges.Absolute(a));
  triple(rd::kGamma, r.gamma);
  triple(rd::kH1, r.h1);
  triple(rd::kZoStar, r.zoStar);
  StoreAt<double>(rec, rd::kReserved284, 0.0);
  triple(rd::kIntWaistDiameter, r.intWaistDiameter);
  triple(rd::kIntDiameter2Wd, r.intDiameter2Wd);
  triple(rd::kIntZo, r.intZo);
  triple(rd::kIntZr, r.intZr);
  triple(rd::kIntDivergence, r.intDivergence);
  StoreAt<double>(rec, rd::kIntAstigmatism, r.intAstigmatism);
  StoreAt<double>(rec, rd::kIntWaistAsymmetry, r.intWaistAsymmetry);
  StoreAt<double>(rec, rd::kIntDivergenceAsymmetry, r.intDivergenceAsymmetry);
}

void PackFocusCurves(const FocusResults& r, uint8_t* rec) {
  using fd = VQFocusData;
  for (int j = 0; j < kScanSamples; ++j) StoreAt<uint32_t>(rec, fd::kInternalR + 4 * j, r.internalR[j]);
  for (int a = 0; a < 3; ++a)
    for (int j = 0; j < kScanSamples; ++j) {
      // Each point is a pair of floats, distance first and width four bytes after it, hence the
      // stride of 8.
      StoreAt<float>(rec, fd::External(a) + 8 * j, r.extCurve[a][j][0]);
      StoreAt<float>(rec, fd::External(a) + 8 * j + 4, r.extCurve[a][j][1]);
    }
}

}  // namespace hwl
