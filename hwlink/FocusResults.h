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
#include "hwlink/Records.h"
#include "hwlink/hwlink.h"

namespace hwl {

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
  int32_t status = CNV_NO_LIMIT;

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

// Writes every result field of the record (not the valid flag, motor position and
// azimuth); the waist locations in counts come from the edges.
void PackResults(const FocusResults& r, uint8_t* record);

// Writes the curves of the focus data record (the internal R widths and the external X, Y
// and R curves); a successful fit writes them, a failed one leaves the last ones.
void PackFocusCurves(const FocusResults& r, uint8_t* record);

}  // namespace hwl
