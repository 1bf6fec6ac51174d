/*
 * Turns the sample words of a focus scan into z coordinates and waist edges in motor counts. The
 * finder slides a window along each channel and looks for the point where the samples stop falling
 * and start to rise. FindEdges runs it on both channels, averages the two results for R and only
 * then splits all three into segment and remainder. A channel without a crossing keeps the edge it
 * came in with, so the caller must fill the edges beforehand.
 */
#include "hwlink/FocusScan.h"

#include "platform/win/numeric.h"

namespace hwl {

void SetDefaultEdges(Edges& edges) {
  edges.edge[kEdgeX] = 750;
  edges.edge[kEdgeY] = 850;
  edges.edge[kEdgeR] = 800;
  edges.flag[kEdgeX] = edges.flag[kEdgeY] = edges.flag[kEdgeR] = 1;
}

void BuildZTable(double f, double o, float* z) {
  const float step = static_cast<float>(kScanStep * f);
  z[0] = 1.0f;
  for (int j = 1; j < kScanSteps; ++j) z[j] = z[j - 1] + step;
  z[kScanSteps] = static_cast<float>(o + 1.0 + kScanStep * f / 2.0);
  for (int j = kScanSteps + 1; j < kScanSamples; ++j) z[j] = z[j - 1] + step;
}

int FindChannelEdge(const uint16_t* samples, int w, int32_t* edge) {
  if (w < 2 || w > kScanSamples) return 0;
  const int h = w / 2;
  const int last = kScanSamples - w;
  int32_t D[kScanSamples + 1];
  for (int p = 0; p <= last; ++p) {
    int32_t sum = 0;
    // First half less second half: positive while the samples fall, negative while they rise. For
    // an odd w the last sample of the window is left out.
    for (int q = p; q < p + h; ++q)
      sum += static_cast<int32_t>(samples[q]) - static_cast<int32_t>(samples[q + h]);
    D[p] = sum;
  }
  const float halfWindow = static_cast<float>(w) / 2.0f;
  int count = 0;
  for (int p = 1; p <= last; ++p) {
    if (!(D[p] <= 0 && D[p - 1] >= 0)) continue;
    if (++count > 1) continue;
    // Slope of D per motor count, from which x is the zero of the line through both points. With w
    // = 24, p = 40, D[39] = 30 and D[40] = -10, m is -3.2, x is 496.875 and e is 641.125, so the
    // edge is 641.
    const float m = static_cast<float>(D[p - 1] - D[p]) / -12.5f;
    float e;
    if (m != 0.0f) {
      const float x = -(static_cast<float>(D[p]) - 12.5f * static_cast<float>(p) * m) / m;
      e = x + halfWindow * 12.5f - 12.5f / 2.0f + 0.5f;
    } else {
      // Equal values pass the crossing test only when both are zero, so the midpoint between p - 1
      // and p is taken and the division by m avoided.
      e = (static_cast<float>(2 * p - 1) / 2.0f + halfWindow) * 12.5f - 12.5f / 2.0f + 0.5f;
    }
    *edge = vq::TruncToInt32(e);
  }
  return count;
}

int32_t FindEdges(const uint16_t* channelA, const uint16_t* channelB, int w, Edges& edges, int* counts) {
  const int countA = FindChannelEdge(channelA, w, &edges.edge[kEdgeX]);
  const int countB = FindChannelEdge(channelB, w, &edges.edge[kEdgeY]);
  // The mean needs the unsplit edges: 1500 and 1800 give 1650, thus 50 in the second segment,
  // whereas 1500 and 200 would give 850. The 64-bit sum cannot overflow.
  edges.edge[kEdgeR] =
      static_cast<int32_t>((static_cast<int64_t>(edges.edge[kEdgeX]) + edges.edge[kEdgeY]) / 2);
  for (int a = 0; a < 3; ++a) {
    // An edge of exactly 1600 stays in the first segment; 1601 becomes 1 in the second.
    if (edges.edge[a] >= kLensSegment + 1) {
      edges.edge[a] -= kLensSegment;
      edges.flag[a] = 1;
    } else {
      edges.flag[a] = 0;
    }
  }
  if (counts) {
    counts[0] = countA;
    counts[1] = countB;
  }
  return countA * 256 + (countB & 0xFF);
}

}  // namespace hwl
