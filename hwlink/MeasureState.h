// State of the measuring commands kept between calls, beside the library's record images:
// the scan samples and z table, the edges, the fits, the focus results, the lens data of
// the wavelength setting.
#pragma once

#include <cstdint>

#include "hwlink/CausticFit.h"
#include "hwlink/FocusResults.h"
#include "hwlink/FocusScan.h"

namespace hwl {

struct MeasureState {
  // ---- Focus scan ----------------------------------------------------------------------
  uint16_t samplesA[kScanSamples] = {};  // channel A (X): k and 130 + k at sweep step k
  uint16_t samplesB[kScanSamples] = {};  // channel B (Y)
  float z[kScanSamples] = {};            // scan coordinate of every sample
  Edges edges;                           // segment flags 1 at load
  int edgeWindow = kEdgeWindow;
  int32_t edgeCountWord = 0;  // of the last edge search
  bool haveScan = false;      // a sweep has filled the samples (a refit needs one)

  // Reference values taken at the start of a scan.
  double scanWavelength = 0.0;
  double sampleScale = 0.0;  // the position scale at the scan
  double scanWidthAdjust = 0.0;
  double scanFocalLength = 0.0;

  // ---- Fit and results -----------------------------------------------------------------
  ChannelFit fit[2];     // channel A, channel B
  FocusResults results;  // of the last fit whose values were all finite
  bool haveResults = false;
  double resultsPrincipalOffset = 0.0;  // D used by those results

  // ---- Lens optics and wavelength setting ----------------------------------------------
  double focalLength = 0.0;                   // F
  double principalTerm = 0.0;                 // P
  double principalOffset = 0.0;               // D
  double potTerm = 0.0;                       // T, doublet pot term
  double requestedWavelength = 0.0;           // λ as it stood when step 0 began
  double rangeLower = 0.0, rangeUpper = 0.0;  // wavelength range of lens and detector
  double doubletIndex = 0.0;                  // n of the last doublet step 0
  double targetSeparation = 0.0;              // 0 until a doublet step 0 has set one
  double lastPotValue = 0.0;
  double keptSeparation = 0.0;
  uint16_t returnPosition = 0;  // motor position to return to after the adjustment
  // A doublet adjustment begun by step 0 and not yet completed by step 2: the operator may
  // have moved the elements, so the optics do not know their separation.
  bool doubletAdjusting = false;
};

}  // namespace hwl
