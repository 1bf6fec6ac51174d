/*
 * Fits a hyperbola with an added cubic term to the width samples of a scan channel, and turns the
 * waists of two channels into motor-count edges. FitCaustic runs the chain: WalkPoints and
 * StartGuess give a start, GaussNewton refines it in two stages, and an optional third run refits
 * the slope on points far from the waist. In each GaussNewton round, Residuals and Jacobian set up
 * a linear problem that HouseholderStep solves. No state is kept between calls.
 */
#include "hwlink/CausticFit.h"

#include <cmath>
#include <vector>

#include "hwlink/FocusScan.h"
#include "platform/win/numeric.h"

namespace hwl {
namespace {

// The array order matches the CausticParam bits: bit c of a mask frees entry c, so the two must
// change together.
constexpr int kParams = 4;  // B, A, z0, C

void ToArray(const CausticParams& p, float* a) {
  a[0] = p.B;
  a[1] = p.A;
  a[2] = p.z0;
  a[3] = p.C;
}

CausticParams FromArray(const float* a) {
  CausticParams p;
  p.B = a[0];
  p.A = a[1];
  p.z0 = a[2];
  p.C = a[3];
  return p;
}

// Sum of a[j]·b[j] over [from, n), in double with four partial sums (a fixed order, so the
// result is the same on every run).
double Dot(const float* a, const float* b, int from, int n) {
  // Entries go to the sums in turn and the leftover ones all to s[0]: with from = 0 and n = 10,
  // s[0] takes entries 0, 4, 8 and 9. Another grouping would change the rounding.
  double s[4] = {0.0, 0.0, 0.0, 0.0};
  int j = from;
  for (; j + 4 <= n; j += 4)
    for (int k = 0; k < 4; ++k) s[k] += static_cast<double>(a[j + k]) * b[j + k];
  for (; j < n; ++j) s[0] += static_cast<double>(a[j]) * b[j];
  return (s[0] + s[1]) + (s[2] + s[3]);
}

// The value under the model's root at z.
inline float UnderRoot(const float* p, float z) {
  const float b = std::fabs(p[0]);
  const float a = std::fabs(p[1]);
  // Waists at -100 and 100 give the same curve. C keeps its sign, so far from the waist the cubic
  // term can pull the sum below zero.
  const float d = z - std::fabs(p[2]);
  return a * a + b * b * d * d + p[3] * d * d * d;
}

// Weighted residuals r_j = (y_j - w(x_j)) · w_j and their norm. False when a value under
// the root is negative or not a number.
bool Residuals(const float* x, const float* y, const float* w, int n, const float* p, float* r, float* norm) {
  for (int j = 0; j < n; ++j) {
    const float v = UnderRoot(p, x[j]);
    // Written as a negation so that NaN fails too; v < 0 would let it pass. On failure r is partly
    // filled and norm is untouched.
    if (!(v >= 0.0f)) return false;
    r[j] = (y[j] - std::sqrt(v)) * w[j];
  }
  *norm = static_cast<float>(std::sqrt(Dot(r, r, 0, n)));
  return true;
}

// The weighted Jacobian columns of the free parameters (column-major, n rows each): the
// derivatives of the model as written, so the signs of B, A and z0 enter.
void Jacobian(const float* x, const float* w, int n, const float* p, const int* cols, int k, float* J) {
  // Derivative of |z0|, needed because the model uses the absolute value; zero counts as positive.
  const float sz = p[2] < 0.0f ? -1.0f : 1.0f;
  const float bb = p[0] * p[0];
  for (int j = 0; j < n; ++j) {
    const float d = x[j] - std::fabs(p[2]);
    const float wj = std::sqrt(UnderRoot(p, x[j]));
    for (int c = 0; c < k; ++c) {
      float g = 0.0f;
      // At zero width the derivatives would divide by zero, so the point gets a zero row and does
      // not steer the step.
      if (wj > 0.0f) {
        switch (cols[c]) {
          case 0: g = p[0] * d * d / wj; break;
          case 1: g = p[1] / wj; break;
          case 2: g = -sz * d * (bb + 1.5f * p[3] * d) / wj; break;
          default: g = d * d * d / (2.0f * wj); break;
        }
      }
      J[c * n + j] = g * w[j];
    }
  }
}

// Least-squares step: columns scaled to unit norm, Householder QR of the scaled columns
// applied to the residuals, back substitution, then back to parameter units.
void HouseholderStep(float* J, float* r, int n, int k, float* delta) {
  float scale[kParams];
  for (int c = 0; c < k; ++c) {
    float* col = J + c * n;
    const float norm = static_cast<float>(std::sqrt(Dot(col, col, 0, n)));
    // The columns differ widely in size (one grows with d³, another does not), which single floats
    // handle badly. An all-zero column keeps scale 1 to avoid a division by zero.
    scale[c] = norm > 0.0f ? 1.0f / norm : 1.0f;
    for (int j = 0; j < n; ++j) col[j] *= scale[c];
  }
  float diag[kParams];
  for (int c = 0; c < k; ++c) {
    float* v = J + c * n;
    const float alpha = static_cast<float>(std::sqrt(Dot(v, v, c, n)));
    // Nothing is left of this column below row c, as for a parameter without influence. The zero
    // on the diagonal makes the back substitution give it a zero step.
    if (!(alpha > 0.0f)) {
      diag[c] = 0.0f;
      continue;
    }
    const float sgn = v[c] < 0.0f ? -1.0f : 1.0f;
    diag[c] = -sgn * alpha;
    // Adding with the sign of v[c] avoids cancellation. A column (3, 4) has alpha 5, so v becomes
    // (8, 4) and the diagonal entry -5.
    v[c] += sgn * alpha;  // v = x + sign(x1)·|x|·e1, kept in place of the column
    const double vv = Dot(v, v, c, n);
    auto reflect = [&](float* t) {
      const double f = 2.0 * Dot(v, t, c, n) / vv;
      for (int j = c; j < n; ++j) t[j] -= static_cast<float>(f * v[j]);
    };
    for (int c2 = c + 1; c2 < k; ++c2) reflect(J + c2 * n);
    reflect(r);
  }
  // R is spread over two places: its diagonal in diag, the entries above it in J. The rest of J
  // holds the reflection vectors and must not be read as R.
  for (int c = k - 1; c >= 0; --c) {
    float s = r[c];
    for (int c2 = c + 1; c2 < k; ++c2) s -= J[c2 * n + c] * delta[c2];
    delta[c] = diag[c] != 0.0f ? s / diag[c] : 0.0f;
  }
  for (int c = 0; c < k; ++c) delta[c] *= scale[c];
}

float Norm(const float* a, int k) {
  double sum = 0.0;
  for (int c = 0; c < k; ++c) sum += static_cast<double>(a[c]) * a[c];
  return static_cast<float>(std::sqrt(sum));
}

// Unlike Norm, which takes the packed step, this picks the free entries out of the full parameter
// array.
float FreeNorm(const float* a, const int* cols, int k) {
  double sum = 0.0;
  for (int c = 0; c < k; ++c) sum += static_cast<double>(a[cols[c]]) * a[cols[c]];
  return static_cast<float>(std::sqrt(sum));
}

}  // namespace

float CausticWidth(const CausticParams& params, float z) {
  float p[kParams];
  ToArray(params, p);
  const float v = UnderRoot(p, z);
  return v >= 0.0f ? std::sqrt(v) : std::nanf("");
}

void BuildFitPoints(const uint16_t* samples, double sampleScale, float* y, int n) {
  for (int j = 0; j < n; ++j) {
    // A zero would make the weight 1 / y in FitCaustic infinite.
    const double s = samples[j] == 0 ? 1.0 : static_cast<double>(samples[j]);
    y[j] = static_cast<float>(s * sampleScale);
  }
}

FitWalk WalkPoints(const float* x, const float* y, int n) {
  FitWalk walk;
  walk.m = y[0];
  walk.zm = 1.0f;
  walk.s = 1.0f;
  for (int j = 0; j < n; ++j) {
    if (y[j] < walk.m) {
      walk.m = y[j];
      walk.zm = x[j];
    } else if (y[j] < 1.4f * walk.m) {
      // Without C the model reaches 1.4·A at d = 0.98·A / B, so m / s comes close to B. Widths 5,
      // 3, 2, 2.5, 4 at 0, 10, 20, 30, 40 give m = 2, zm = 20, s = 10 and a slope of 0.2.
      walk.s = x[j] - walk.zm;
    }
  }
  return walk;
}

CausticParams StartGuess(const float* x, const float* y, int n, const FitWalk& walk, bool* guessed) {
  const int i2 = n / 2 - 1;
  const float x1 = x[0], x2 = x[i2], x3 = x[n - 1];
  const float s1 = y[0] * y[0], s2 = y[i2] * y[i2], s3 = y[n - 1] * y[n - 1];
  // With C = 0, y² is a parabola in x, which three points fix. Squares 2, 1 and 5 at x = 0, 1 and
  // 3 give z0 = 1, B² = 1 and A² = 1.
  const float z0 = x1 + ((x2 - x1) * (x2 - x1) * (s1 - s3) + (x3 - x1) * (x3 - x1) * (s2 - s1)) /
                            (2.0f * ((x2 - x1) * (s1 - s3) + (x3 - x1) * (s2 - s1)));
  const float b2 = (s1 - s2) / (x1 * x1 - x2 * x2 - 2.0f * (x1 - x2) * z0);
  const float a2 = s1 - b2 * (x1 - z0) * (x1 - z0);
  CausticParams p;
  // NaN fails both comparisons, so equal widths, which give 0 / 0 above, end in the fallback too.
  const bool ok = b2 >= 0.0f && a2 >= 0.0f;
  if (ok) {
    p.B = std::sqrt(b2);
    p.A = std::sqrt(a2);
    p.z0 = z0;
  } else {
    p.B = walk.m / walk.s;
    p.A = walk.m;
    p.z0 = walk.zm;
  }
  if (guessed) *guessed = ok;
  return p;
}

int GaussNewton(const float* x, const float* y, const float* w, int n, CausticParams& params,
                unsigned freeMask, int maxTrials, const float* carried, float* kept) {
  // Packed list of free parameters: B and z0 free gives cols = {0, 2}, and delta[1] then belongs
  // to z0.
  int cols[kParams];
  int k = 0;
  for (int c = 0; c < kParams; ++c)
    if (freeMask & (1u << c)) cols[k++] = c;
  float p[kParams];
  ToArray(params, p);
  float keptDamping = 1.0f;
  // Each exit goes through here, so params receives the last accepted values even when the run
  // fails.
  auto finish = [&](int answer) {
    params = FromArray(p);
    if (kept) *kept = keptDamping;
    return answer;
  };
  if (k == 0 || n <= 0) return finish(kFitConverged);

  // Work arrays: residuals, the trial's residuals, the Jacobian columns.
  std::vector<float> rv(n), rqv(n), Jv(static_cast<size_t>(n) * k);
  float* r = rv.data();
  float* rq = rqv.data();
  float* J = Jv.data();

  int trials = 0;
  bool first = true;
  for (;;) {
    float S = 0.0f;
    if (!Residuals(x, y, w, n, p, r, &S)) return finish(kFitNegativeRoot);
    Jacobian(x, w, n, p, cols, k, J);
    float lambda = 1.0f;
    if (first && carried) {
      lambda = *carried;  // the kept value stays as it was carried
      keptDamping = *carried;
    } else {
      keptDamping = 1.0f;
    }
    first = false;

    float delta[kParams] = {0.0f, 0.0f, 0.0f, 0.0f};
    HouseholderStep(J, r, n, k, delta);
    float q[kParams];
    for (int c = 0; c < kParams; ++c) q[c] = p[c];
    // The first trial takes the full step; shortening starts after a trial that does not lower the
    // norm.
    for (int c = 0; c < k; ++c) q[cols[c]] = p[cols[c]] + delta[c];

    float Sq = 0.0f;
    bool lastTrial = false;
    for (;;) {
      if (!Residuals(x, y, w, n, q, rq, &Sq)) return finish(kFitNegativeRoot);
      ++trials;
      // The count runs over all rounds, not per round. This test comes before the comparison of
      // norms, so the last allowed trial is taken even if it is worse.
      if (trials >= maxTrials) {
        lastTrial = true;
        break;
      }
      if (Sq >= S || std::isnan(Sq)) {
        lambda = lambda / 2.0f;
        keptDamping = static_cast<float>(vq::TruncToInt32(lambda));
        if (lambda < 1e-6f) return finish(kFitNoDecrease);
        // Each shortened step starts again from p, not from the rejected q. From 1, twenty
        // halvings are needed to fall below 1e-6.
        for (int c = 0; c < k; ++c) q[cols[c]] = p[cols[c]] + lambda * delta[c];
        continue;
      }
      break;
    }
    for (int c = 0; c < kParams; ++c) p[c] = q[c];
    const float decrease = S - Sq;
    S = Sq;
    const float relStep = lambda * Norm(delta, k) / FreeNorm(p, cols, k);
    if (lastTrial) return finish(kFitTrialLimit);
    if (relStep <= 1e-6f && decrease <= 1e-6f * (S + 1.0f)) return finish(kFitConverged);
  }
}

void FarFieldWindow(const float* x, int n, float z0, int* first, int* last) {
  // For 260 points and a waist at the 100th, s = 26, k = 3 and a = 8, which gives the 0-based
  // range 207 to 232. The modulo wraps the window to the other side of the waist.
  const int s = n / 10;
  int i = 0;  // largest 1-based index with x[i - 1] <= z0
  for (int j = 0; j < n; ++j)
    if (x[j] <= z0) i = j + 1;
  const int k = s > 0 ? i / s : 0;
  const int a = (k + 5) % 10;
  int lo = a * s;  // 1-based
  const int hi = a * s + s - 1;
  // Tenth 0 would start at 1-based index 0, which does not exist, so that window is one point
  // shorter.
  if (lo < 1) lo = 1;
  *first = lo - 1;
  *last = hi - 1 < n - 1 ? hi - 1 : n - 1;
}

ChannelFit FitCaustic(const float* x, const float* y, int n, bool farField) {
  ChannelFit out;
  if (n < 3) return out;
  std::vector<float> w(n);
  // Makes the residuals relative: a model width of 210 against a measured 200 counts as -0.05, so
  // wide points do not outweigh the waist.
  for (int j = 0; j < n; ++j) w[j] = 1.0f / y[j];
  const FitWalk walk = WalkPoints(x, y, n);
  const CausticParams guess = StartGuess(x, y, n, walk, nullptr);

  CausticParams p = guess;
  p.C = 0.0f;
  float kept = 1.0f;
  // C stays at zero here, so the symmetric curve settles the waist before the cubic term may bend
  // it.
  GaussNewton(x, y, w.data(), n, p, kParB | kParA | kParZ0, 5, nullptr, &kept);
  const float carried = kept;
  GaussNewton(x, y, w.data(), n, p, kParB | kParA | kParZ0 | kParC, 10, &carried, nullptr);
  out.A = p.A;
  out.z0 = p.z0;
  out.zR = p.A / p.B;
  out.params = p;

  if (farField) {
    int first = 0, last = -1;
    FarFieldWindow(x, n, p.z0, &first, &last);
    // Zero weights switch off the points outside the window. A and z0 stay as fitted and C is
    // zero, so the slope alone must explain the far widths.
    for (int j = 0; j < n; ++j) w[j] = (j >= first && j <= last) ? 1.0f : 0.0f;
    CausticParams q = guess;
    q.A = p.A;
    q.z0 = p.z0;
    q.C = 0.0f;
    GaussNewton(x, y, w.data(), n, q, kParB, 5, nullptr, nullptr);
    out.zR = out.A / q.B;
    out.params = q;
  }
  return out;
}

void EdgesFromFit(float z0A, float z0B, double f, double o, Edges& edges) {
  edges.edge[kEdgeX] = vq::TruncToInt32((z0A - 1.0) / f + 0.5);
  edges.edge[kEdgeY] = vq::TruncToInt32((z0B - 1.0) / f + 0.5);
  // Summed in 64 bits, as two large edges could overflow int32. The mean is taken before the shift
  // below.
  edges.edge[kEdgeR] =
      static_cast<int32_t>((static_cast<int64_t>(edges.edge[kEdgeX]) + edges.edge[kEdgeY]) / 2);
  // With o / f = 1600 and a scan step of 12.5 the shift is 1606, so an edge at 2000 becomes 394 in
  // segment 1.
  const int32_t shift = vq::TruncToInt32(o / f + kScanStep / 2.0);
  for (int a = 0; a < 3; ++a) {
    if (edges.edge[a] > kLensSegment) {
      edges.edge[a] = vq::TruncToInt32(static_cast<double>(edges.edge[a]) - shift);
      edges.flag[a] = 1;
    } else {
      edges.flag[a] = 0;
    }
  }
}

}  // namespace hwl
