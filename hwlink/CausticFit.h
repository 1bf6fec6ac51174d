// The caustic fit of one scan channel: the beam width w(z) = sqrt(A² + B²·d² + C·d³),
// d = z - |z0|, fitted to the 260 samples of the channel by a damped Gauss-Newton
// iteration with a Householder least-squares step. Everything is kept in single floats.
#pragma once

#include <cstdint>

namespace hwl {

constexpr int kFitPoints = 260;

// Parameters in the order the iteration holds them.
struct CausticParams {
  float B = 0.0f;   // slope (far-field divergence term)
  float A = 0.0f;   // waist width
  float z0 = 0.0f;  // waist position
  float C = 0.0f;   // cubic term
};

enum CausticParam : unsigned { kParB = 1u, kParA = 2u, kParZ0 = 4u, kParC = 8u };

// Answers of one iteration run.
enum FitAnswer : int {
  kFitConverged = 3,     // relative step and decrease below 1e-6
  kFitTrialLimit = -1,   // the trial count ran out (the last trial is taken)
  kFitNoDecrease = 2,    // the step was halved below 1e-6 without a decrease
  kFitNegativeRoot = 10  // the model's root went negative (or not a number) at a point
};

// What the fit of one channel gives: the parameters as they stand (not their absolute
// values) and zR = A / B.
struct ChannelFit {
  float A = 0.0f;
  float z0 = 0.0f;
  float zR = 0.0f;
  CausticParams params;  // the final parameters (C of stage 2, B of the far-field refit)
};

// The model at z; NaN when the value under the root is negative.
float CausticWidth(const CausticParams& p, float z);

// Points of one channel: y = sample × scale, a zero sample counting as 1.
void BuildFitPoints(const uint16_t* samples, double sampleScale, float* y, int n = kFitPoints);

// The running minimum m, its position zm and the spread s of the walk over the points.
struct FitWalk {
  float m = 0.0f;
  float zm = 1.0f;
  float s = 1.0f;
};
FitWalk WalkPoints(const float* x, const float* y, int n);

// The three-point start guess through points 0, n/2 - 1 and n - 1 of (x, y²); when it
// gives a negative or undefined A² or B², the walk's fallback B = m / s, A = m, z0 = zm.
// *guessed tells which one was taken (may be null).
CausticParams StartGuess(const float* x, const float* y, int n, const FitWalk& walk, bool* guessed);

// The damped Gauss-Newton iteration over the parameters in freeMask (CausticParam bits)
// with at most maxTrials trial evaluations. w holds the weights of the residuals.
// carried (may be null): the damping that the first iteration starts with instead of 1.
// kept (may be null): receives the kept damping value at the end.
int GaussNewton(const float* x, const float* y, const float* w, int n, CausticParams& p, unsigned freeMask,
                int maxTrials, const float* carried, float* kept);

// The index range (0-based, inclusive) of the points that the far-field refit weights,
// given the fitted waist position: one tenth of the points, five tenths away from the
// tenth that holds the waist.
void FarFieldWindow(const float* x, int n, float z0, int* first, int* last);

// Fit of one channel: start guess, stage 1 (B, A, z0; 5 trials), stage 2 (all four;
// 10 trials) and, with farField, the far-field refit of B alone.
ChannelFit FitCaustic(const float* x, const float* y, int n, bool farField);

// Edges from the fitted waist positions of channel A (X) and B (Y): (z0 - 1) / f counts,
// R their mean; an edge above 1600 loses trunc(o / f + 12.5 / 2) and takes segment 1.
struct Edges;
void EdgesFromFit(float z0A, float z0B, double f, double o, Edges& edges);

}  // namespace hwl
