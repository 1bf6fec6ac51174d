// The focus results: the fitted internal caustics of the two scan channels transferred
// through the head's lens to the outside beam, the combined radial values, the limit
// classification, the curves of the focus data record and the results record.
//
// Units: lengths inside the head in mm, external distances in m, widths and diameters in
// mm, divergences in mrad, wavelengths in nm.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hwlink/FocusScan.h"

namespace hwl {

// Focus classification statuses (state offset 108).
constexpr int32_t kFocusStatusNone = 0;
constexpr int32_t kFocusStatusFocusingLimit = 26;  // internal Zr above 250 mm
constexpr int32_t kFocusStatusSampleSize = 28;     // internal Zr below 2.2 mm
constexpr int32_t kFocusStatusMechanical = 30;     // internal waist below 0.025 mm
constexpr int32_t kFocusStatusAberration = 32;     // reference-plane diameter / F above 1/Q
constexpr int32_t kFocusStatusMaximumGamma = 34;   // magnification beyond the lens's range

// Everything the computation reads.
struct FocusInputs {
  // Per axis X (channel A) and Y (channel B): fitted internal waist width and Rayleigh
  // range (mm), and the edge (counts within its segment) with its segment flag.
  double w0[2] = {0.0, 0.0};
  double zR[2] = {0.0, 0.0};
  Edges edges;
  // Lens optics: focal length, principal-plane term, principal-plane offset, pot term.
  double F = 0.0, P = 0.0, D = 0.0, T = 0.0;
  // Reference distances of the initialisation: lens distance sum L and back distance K.
  double L = 0.0, K = 0.0;
  // Head: scan step factor f (mm per count) and scan offset o (mm).
  double f = 0.0, o = 0.0;
  double wavelength = 0.0;             // nm, the library's wavelength
  double scanWavelength = 0.0;         // nm, taken at the start of the scan
  double sampleScale = 0.0;            // mm per sample word, taken at the start of the scan
  char lensTypeChar = 0;               // second character of the lens type text
  const uint16_t* samplesA = nullptr;  // 260 each
  const uint16_t* samplesB = nullptr;
};

// Lens-type factor Q of the aberration limit.
int LensTypeFactor(char secondChar);

// The results, X, Y, R in this order in every triple.
struct FocusResults {
  double m2[3] = {};
  double focalLength = 0.0;
  double extWaistDiameter[3] = {};  // 2Wo
  double extRefDiameter[3] = {};    // 2We at the lens reference plane
  double extZo[3] = {};             // m; the sign opposite to the one the user sees
  double extZr[3] = {};             // m
  double extDivergence[3] = {};     // mrad
  double extAstigmatism = 0.0, extWaistAsymmetry = 0.0, extDivergenceAsymmetry = 0.0;
  double gamma[3] = {};
  double h1[3] = {};
  double zoStar[3] = {};
  double intWaistDiameter[3] = {};  // 2Wo
  double intDiameter2Wd[3] = {};    // at 81.48 mm from the waist
  double intZo[3] = {};             // mm
  double intZr[3] = {};             // mm
  double intDivergence[3] = {};     // mrad
  double intAstigmatism = 0.0, intWaistAsymmetry = 0.0, intDivergenceAsymmetry = 0.0;

  // Edges with the R edge of the radial computation.
  Edges edges;
  int32_t status = kFocusStatusNone;

  // Kept for the second-moment analysis.
  double extM2R = 0.0;         // external M² R
  double intWaistR = 0.0;      // internal R waist width w0R
  double extWaistR = 0.0;      // external R waist width WeR
  double magnification = 0.0;  // |WeR / w0R|

  // Per axis values used by the classification and the curves.
  double s[2] = {};           // distance term of the transfer
  double curveStart[2] = {};  // m
  double curveStep[2] = {};   // m per sample

  // Curves of the focus data record.
  uint32_t internalR[kScanSamples] = {};    // sample units
  float extCurve[3][kScanSamples][2] = {};  // (distance m, width mm), X, Y, R
  double rangeLower = 0.0, rangeUpper = 0.0;

  // False when any result or curve value is not finite: the fit means nothing.
  bool finite = false;
};

// The whole computation: transfer per axis, radial values, derived values, classification,
// curves. Pure: the caller moves the lens to the R edge.
void ComputeFocusResults(const FocusInputs& in, FocusResults& out);

// VQResultsData, 436 bytes.
namespace resultsdata {
constexpr size_t kSize = 436;
constexpr size_t kValid = 0;          // s32
constexpr size_t kMotorPosition = 4;  // s32
constexpr size_t kAzimuth = 8;
constexpr size_t kM2 = 16;
constexpr size_t kFocalLength = 40;
constexpr size_t kExtWaistDiameter = 48;
constexpr size_t kExtRefDiameter = 72;
constexpr size_t kExtZo = 96;
constexpr size_t kExtZr = 120;
constexpr size_t kExtDivergence = 144;
constexpr size_t kExtAstigmatism = 168;
constexpr size_t kExtWaistAsymmetry = 176;
constexpr size_t kExtDivergenceAsymmetry = 184;
constexpr size_t kReserved192 = 192;
constexpr size_t kWaistCounts = 200;  // s32[3]
constexpr size_t kGamma = 212;
constexpr size_t kH1 = 236;
constexpr size_t kZoStar = 260;
constexpr size_t kReserved284 = 284;
constexpr size_t kIntWaistDiameter = 292;
constexpr size_t kIntDiameter2Wd = 316;
constexpr size_t kIntZo = 340;
constexpr size_t kIntZr = 364;
constexpr size_t kIntDivergence = 388;
constexpr size_t kIntAstigmatism = 412;
constexpr size_t kIntWaistAsymmetry = 420;
constexpr size_t kIntDivergenceAsymmetry = 428;
static_assert(kIntDivergenceAsymmetry + 8 == kSize, "VQResultsData is 436 bytes");
}  // namespace resultsdata

// Writes every result field of the record (not the valid flag, motor position and
// azimuth); the waist locations in counts come from the edges.
void PackResults(const FocusResults& r, uint8_t* record);

// Writes the curves of the focus data record (the internal R widths and the external X, Y
// and R curves); a successful fit writes them, a failed one leaves the last ones.
void PackFocusCurves(const FocusResults& r, uint8_t* record);

}  // namespace hwl
