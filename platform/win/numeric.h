// Conversions of computed values to integers, defined for every input.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vq {

// Truncates toward zero like a C cast, but never undefined: NaN gives 0, values beyond
// the int32 range saturate at its ends. Every float-to-int truncation of a computed
// value goes through here.
inline int32_t TruncToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The same, then clamped into [lo, hi] (for u16 motor targets, u8 register values and table indexes).
inline int32_t TruncClamp(double v, int32_t lo, int32_t hi) {
  int32_t t = TruncToInt32(v);
  return t < lo ? lo : (t > hi ? hi : t);
}

}  // namespace vq
