// The second-moment analysis of one 500-sample profile, treated as a radial profile:
// straight-line background, optional truncation around the centroid, centroid, 4σ width,
// the radial diameter from the two halves, a Gaussian peak estimate and two display
// curves; four passes with different options, stored side by side in the record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hwlink/Records.h"

namespace hwl {

constexpr int kProfileSamples = static_cast<int>(VQProfileData::kSamples);

// The options of the analysis (state offsets 72 to 104).
struct SecondMomentOptions {
  int32_t passMode = 0;
  int32_t profileReady = 0;
  int32_t source = 0;
  int32_t truncWide = 0;
  int32_t noiseClip = 0;
  int32_t truncOn = 0;
  int32_t backgroundOn = 0;
  int32_t diameterSelect = 0;
};

// What the analysis takes from the last valid focus result.
struct SecondMomentBeam {
  double m2R = 0.0;            // external M² R
  double w0R = 0.0;            // internal R waist width
  double WeR = 0.0;            // external R waist width
  double magnification = 0.0;  // |WeR / w0R|
};

// Runs the four passes on raw (500 samples) into the record image (which holds the
// caller's record; every byte the analysis does not write keeps its value), with the
// sample pitch widthValue × 0.0005. The options are left as the passes leave them, except
// the source option, which is restored. Writes the status (0 or 36).
void RunSecondMomentPasses(uint8_t* image, const int32_t* raw, int32_t widthValue,
                           SecondMomentOptions& options, const SecondMomentBeam& beam);

}  // namespace hwl
