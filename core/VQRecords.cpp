/*
 * Translates focus status codes into error codes and labels, and sets up, clears and indexes the
 * records that carry focus and second-moment data. A status is first turned into a table index,
 * which then selects the label. The constructors size the buffers once; clearing afterwards
 * overwrites values in place and keeps those sizes.
 */
#include "core/VQRecords.h"

#include <algorithm>

#include "core/VQDevice.h"

namespace {

// A row's position is its focus error code, so reordering or inserting rows changes the meaning of
// codes and their labels.
struct FocusErrorEntry {
  int status;
  const char* label;
};

// Indexed by the focus error code 0..7.
constexpr FocusErrorEntry kFocusErrors[] = {
    {VQDEV_OK, "SUCCESS"},
    {VQDEV_MULTIPLE_WAISTS, "MULTIPLE WAISTS"},
    {VQDEV_NO_WAISTS, "NO WAISTS"},
    {VQDEV_FOCUSING_LIMIT, "FOCUSING LIMIT"},
    {VQDEV_SAMPLE_SIZE_LIMIT, "SAMPLE SIZE LIMIT"},
    {VQDEV_MECHANICAL_RESOLUTION_LIMIT, "MECHANICAL RESOLUTION LIMIT"},
    {VQDEV_ABERRATION_LIMIT, "ABERRATION LIMIT"},
    {VQDEV_MAXIMUM_GAMMA_LIMIT, "MAXIMUM GAMMA LIMIT"},
};
constexpr int kFocusErrorCount = static_cast<int>(sizeof kFocusErrors / sizeof kFocusErrors[0]);

}  // namespace

// Status 7, VQDEV_NO_WAISTS, is found in row 2 and gives code 2, whose label is "NO WAISTS". A
// status without a row, such as 9, gives VQFOCUS_UNKNOWN.
int VQFocusErrorFromStatus(int status) {
  for (int code = 0; code < kFocusErrorCount; ++code) {
    if (kFocusErrors[code].status == status) return code;
  }
  return VQFOCUS_UNKNOWN;
}

const char* VQFocusErrorText(int code) {
  // Both bounds are tested because callers may pass a code that has no row.
  if (code < 0 || code >= kFocusErrorCount) return "UNKNOWN";
  return kFocusErrors[code].label;
}

VQFocusPoints::VQFocusPoints()
    : widthX(VQFOCUS_POINTS, 0), widthY(VQFOCUS_POINTS, 0), widthR(VQFOCUS_POINTS, 0) {
  // Each external curve holds twice as many values as there are focus points.
  for (auto& curve : external) curve.assign(2 * VQFOCUS_POINTS, 0.0f);
}

// Not everything goes to zero: positions become -1, which can't be mistaken for motor position 0,
// and the segments become 1.
void VQFocusPoints::Clear() {
  basePosition = -1;
  std::fill(std::begin(waistLocation), std::end(waistLocation), -1);
  std::fill(widthX.begin(), widthX.end(), 0);
  std::fill(widthY.begin(), widthY.end(), 0);
  ClearFitCurves();
  std::fill(std::begin(segment), std::end(segment), 1);
  scanRange[0] = scanRange[1] = 0.0f;
  principalPlaneOffset = 0.0;
  error = VQFOCUS_SUCCESS;
}

// Leaves the measured X and Y widths, the positions and the error code alone, so fitted curves can
// be dropped without losing the scan.
void VQFocusPoints::ClearFitCurves() {
  std::fill(widthR.begin(), widthR.end(), 0u);
  for (auto& curve : external) std::fill(curve.begin(), curve.end(), 0.0f);
}

VQSecMomResult::VQSecMomResult() : raw(kRawSize, 0), adjusted(kAdjustedSize, 0), overlay(kOverlaySize, 0) {}

double* VQSecMomResult::Quantity(int index) {
  // Casting const away is sound because this overload is entered only on a non-const object; it
  // keeps the index mapping in one place.
  return const_cast<double*>(static_cast<const VQSecMomResult*>(this)->Quantity(index));
}

// Answers a pointer to the stored values, not a copy. Indexes outside 0 to 15 give null, so a loop
// over quantities must stay in range or test for it.
const double* VQSecMomResult::Quantity(int index) const {
  switch (index) {
    case 0: return d4SigmaRatio;
    case 1: return keConvFactor;
    case 2: return dsRatio;
    case 3: return scanLimit;
    case 4: return truncLimitL;
    case 5: return truncLimitR;
    case 6: return backgroundL;
    case 7: return backgroundR;
    case 8: return m2KE;
    case 9: return waistKE;
    case 10: return m2Sigma;
    case 11: return waistSigma;
    case 12: return meanLocation;
    case 13: return radialVarL;
    case 14: return radialVarR;
    case 15: return varRatio;
    default: return nullptr;
  }
}
