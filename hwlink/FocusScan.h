// The focus scan's tables: the z coordinate of every sample, the moving-window edge
// finder of the two scan channels, the segment rule of the edges, and the layout of the
// focus data record that the program receives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hwlink/Records.h"
#include "platform/win/numeric.h"

namespace hwl {

constexpr int kScanSteps = 130;               // sample reads of one sweep
constexpr int kScanSamples = 2 * kScanSteps;  // samples per channel
static_assert(kScanSamples == VQFocusData::kPoints, "the focus data record holds every sample");
constexpr double kScanStep = 12.5;      // motor counts per sweep step
constexpr int32_t kLensSegment = 1600;  // VQLENS_SEGMENT, motor counts
constexpr int kEdgeWindow = 24;         // edge-finder window at the start of a scan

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

}  // namespace hwl
