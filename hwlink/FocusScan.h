// The focus scan's tables: the z coordinate of every sample, the moving-window edge
// finder of the two scan channels, the segment rule of the edges, and the layout of the
// focus data record that the program receives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/numeric.h"

namespace hwl {

constexpr int kScanSteps = 130;               // sample reads of one sweep
constexpr int kScanSamples = 2 * kScanSteps;  // samples per channel
constexpr double kScanStep = 12.5;            // motor counts per sweep step
constexpr int32_t kLensSegment = 1600;        // VQLENS_SEGMENT, motor counts
constexpr int kEdgeWindow = 24;               // edge-finder window at the start of a scan

// Edges X (channel A), Y (channel B) and R, each in counts within its segment, and the
// segment flags (0 first segment, 1 second).
enum EdgeAxis { kEdgeX = 0, kEdgeY = 1, kEdgeR = 2 };
struct Edges {
  int32_t edge[3] = {0, 0, 0};
  int32_t flag[3] = {1, 1, 1};
  // flag × 1600 + edge, saturated at the int32 range.
  int32_t Absolute(int axis) const {
    return vq::TruncToInt32(static_cast<double>(flag[axis]) * kLensSegment + edge[axis]);
  }
};

// The edges of a scan that found no usable waist: 750, 850, 800 in the second segment.
void SetDefaultEdges(Edges& edges);

// z[j] = 1 + j·12.5·f (j < 130), z[j] = o + 1 + 12.5·f/2 + (j - 130)·12.5·f (j >= 130),
// accumulated step by step in single precision.
void BuildZTable(double f, double o, float* z);

// Edge finder over one channel's 260 samples with window w. Answers the number of
// crossings; the first crossing sets *edge (in counts, before the segment rule), a
// channel without a crossing leaves it as it was.
int FindChannelEdge(const uint16_t* samples, int w, int32_t* edge);

// Both channels, the R edge as their mean and the segment rule; answers the edge-count
// word A count × 256 + (B count & 0xFF). counts (may be null) receives both counts.
int32_t FindEdges(const uint16_t* channelA, const uint16_t* channelB, int w, Edges& edges,
                  int* counts = nullptr);

// The edge-count word's parts.
inline int EdgeCountA(int32_t word) { return (word >> 8) & 0xFF; }
inline int EdgeCountB(int32_t word) { return word & 0xFF; }

// VQFocusData, 8364 bytes.
namespace focusdata {
constexpr size_t kSize = 8364;
constexpr size_t kValid = 0;         // s32
constexpr size_t kChannelA = 4;      // u16[260]
constexpr size_t kChannelB = 524;    // u16[260]
constexpr size_t kInternalR = 1044;  // u32[260]
constexpr size_t kEdges = 2084;      // s32[3]
constexpr size_t kFlags = 2096;      // s32[3]
constexpr size_t kExternalX = 2108;  // 260 × (float distance, float width)
constexpr size_t kExternalY = 4188;
constexpr size_t kExternalR = 6268;
constexpr size_t kRangeLower = 8348;      // float
constexpr size_t kRangeUpper = 8352;      // float
constexpr size_t kPrincipalPlane = 8356;  // double
static_assert(kPrincipalPlane + 8 == kSize, "VQFocusData is 8364 bytes");
static_assert(kExternalY - kExternalX == 260 * 8 && kExternalR - kExternalY == 260 * 8,
              "curves of 260 pairs");
}  // namespace focusdata

}  // namespace hwl
