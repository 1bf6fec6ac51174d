// The second-moment analysis of one 500-sample profile, treated as a radial profile:
// straight-line background, optional truncation around the centroid, centroid, 4σ width,
// the radial diameter from the two halves, a Gaussian peak estimate and two display
// curves; four passes with different options, stored side by side in the record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hwl {

constexpr int kProfileSamples = 500;
constexpr int32_t kSecondMomentFailed = 36;  // a moment sum was zero: the analysis means nothing

// VQSecondMomentData, 5048 bytes.
namespace secmomdata {
constexpr size_t kSize = 5048;
constexpr size_t kAnalyseGiven = 0;     // s32 in: non-zero analyses the profile below
constexpr size_t kProfile = 4;          // u8[500] in
constexpr size_t kWidthValue = 504;     // s32 out
constexpr size_t kArrays = 508;         // double[16][4]: array k, pass p at 508 + 32k + 8p
constexpr size_t kFourSigma = 1020;     // double, samples
constexpr size_t kDiameter = 1028;      // double
constexpr size_t kWindowStart = 1036;   // s32
constexpr size_t kWindowEnd = 1040;     // s32
constexpr size_t kSubtracted = 1044;    // s32[500]
constexpr size_t kGaussCurve = 3044;    // s32[250]
constexpr size_t kProfileCurve = 4044;  // s32[250]
constexpr size_t kStatus = 5044;        // s32
static_assert(kStatus + 4 == kSize, "VQSecondMomentData is 5048 bytes");
constexpr size_t Array(int k, int pass) {
  return kArrays + 32 * static_cast<size_t>(k) + 8 * static_cast<size_t>(pass);
}
}  // namespace secmomdata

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
