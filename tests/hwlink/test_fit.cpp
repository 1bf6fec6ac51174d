// The caustic fit on plain arrays: exact model data, the start guess and its fallback,
// the iteration's answers, the far-field window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hwlink/CausticFit.h"
#include "hwlink/FocusScan.h"

namespace {

using hwl::CausticParams;

constexpr double kStepFactor = 0.0508;  // mm per count
constexpr double kScanOffset = 81.48;   // mm between the two planes

struct Beam {
  float A, zR, z0;
};

std::vector<float> ZTable() {
  std::vector<float> z(hwl::kScanSamples);
  hwl::BuildZTable(kStepFactor, kScanOffset, z.data());
  return z;
}

std::vector<float> ModelPoints(const std::vector<float>& z, const CausticParams& p) {
  std::vector<float> y(z.size());
  for (size_t j = 0; j < z.size(); ++j) y[j] = hwl::CausticWidth(p, z[j]);
  return y;
}

CausticParams Params(const Beam& b) {
  CausticParams p;
  p.A = b.A;
  p.B = b.A / b.zR;
  p.z0 = b.z0;
  return p;
}

double Rel(double got, double want) { return std::fabs(got - want) / std::fabs(want); }

TEST(CausticFit, ExactModelDataIsReproduced) {
  const std::vector<float> z = ZTable();
  const Beam beams[] = {
      {0.045f, 9.0f, 40.0f},                          // waist in the first segment
      {0.030f, 3.0f, 120.0f},                         // second segment, short Rayleigh range
      {0.100f, 50.0f, 82.0f},                         // near the segment boundary, long Rayleigh range
      {0.060f, 20.0f, 150.0f}, {0.025f, 2.5f, 5.0f},  // waist near the start of the table
  };
  for (const Beam& b : beams) {
    const std::vector<float> y = ModelPoints(z, Params(b));
    for (bool farField : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "A " << b.A << " zR " << b.zR << " z0 " << b.z0 << " far field " << farField);
      const hwl::ChannelFit fit = hwl::FitCaustic(z.data(), y.data(), hwl::kScanSamples, farField);
      EXPECT_LT(Rel(fit.A, b.A), 1e-5);
      EXPECT_LT(Rel(fit.z0, b.z0), 1e-5);
      EXPECT_LT(Rel(fit.zR, b.zR), 1e-5);
    }
  }
}

TEST(CausticFit, FitPointsCountAZeroSampleAsOne) {
  const uint16_t samples[3] = {0, 1, 200};
  float y[3];
  hwl::BuildFitPoints(samples, 0.000354, y, 3);
  EXPECT_FLOAT_EQ(y[0], 0.000354f);
  EXPECT_FLOAT_EQ(y[1], 0.000354f);
  EXPECT_FLOAT_EQ(y[2], 200 * 0.000354f);
}

TEST(CausticFit, StartGuessIsExactOnAParabolaAndFallsBackWhenFlat) {
  const std::vector<float> z = ZTable();
  const CausticParams truth = Params({0.05f, 10.0f, 70.0f});
  const std::vector<float> y = ModelPoints(z, truth);
  bool guessed = false;
  const CausticParams g = hwl::StartGuess(z.data(), y.data(), hwl::kScanSamples,
                                          hwl::WalkPoints(z.data(), y.data(), hwl::kScanSamples), &guessed);
  EXPECT_TRUE(guessed);
  EXPECT_NEAR(g.z0, truth.z0, 1e-3);
  EXPECT_NEAR(g.B, truth.B, 1e-5);

  // s1 = s2 = s3: the guess fails and the walk's running minimum is taken.
  std::vector<float> flat(hwl::kScanSamples, 0.2f);
  flat[40] = 0.1f;   // the minimum
  flat[41] = 0.13f;  // within 1.4 × m after the minimum: sets the spread
  flat[60] = 0.3f;
  const hwl::FitWalk walk = hwl::WalkPoints(z.data(), flat.data(), hwl::kScanSamples);
  EXPECT_FLOAT_EQ(walk.m, 0.1f);
  EXPECT_FLOAT_EQ(walk.zm, z[40]);
  EXPECT_FLOAT_EQ(walk.s, z[41] - z[40]);
  const CausticParams f = hwl::StartGuess(z.data(), flat.data(), hwl::kScanSamples, walk, &guessed);
  EXPECT_FALSE(guessed);
  EXPECT_FLOAT_EQ(f.A, 0.1f);
  EXPECT_FLOAT_EQ(f.z0, z[40]);
  EXPECT_FLOAT_EQ(f.B, 0.1f / (z[41] - z[40]));
}

TEST(CausticFit, NegativeSlopeIsCorrectedThroughTheSignedJacobian) {
  // The model uses |B|; with B negative a step must still move |B| toward the data.
  const std::vector<float> z = ZTable();
  const CausticParams truth = Params({0.045f, 9.0f, 60.0f});
  const std::vector<float> y = ModelPoints(z, truth);
  std::vector<float> w(y.size());
  for (size_t j = 0; j < y.size(); ++j) w[j] = 1.0f / y[j];
  CausticParams p = truth;
  p.B = -1.3f * truth.B;
  hwl::GaussNewton(z.data(), y.data(), w.data(), hwl::kScanSamples, p, hwl::kParB, 10, nullptr, nullptr);
  EXPECT_LT(Rel(std::fabs(p.B), truth.B), 1e-4);
  EXPECT_LT(p.B, 0.0f);  // the parameter keeps its sign: results keep their conventions
}

TEST(CausticFit, IterationAnswers) {
  const std::vector<float> z = ZTable();
  const CausticParams truth = Params({0.045f, 9.0f, 60.0f});
  const std::vector<float> y = ModelPoints(z, truth);
  std::vector<float> w(y.size());
  for (size_t j = 0; j < y.size(); ++j) w[j] = 1.0f / y[j];

  // A negative value under the root ends at once with the parameters unchanged.
  CausticParams neg = truth;
  neg.C = -1.0f;
  EXPECT_EQ(hwl::GaussNewton(z.data(), y.data(), w.data(), hwl::kScanSamples, neg, hwl::kParB | hwl::kParC, 5,
                             nullptr, nullptr),
            hwl::kFitNegativeRoot);
  EXPECT_EQ(neg.B, truth.B);
  EXPECT_EQ(neg.C, -1.0f);

  // One trial allowed: the trial is taken and the answer is the trial limit.
  CausticParams one = truth;
  one.A *= 1.2f;
  EXPECT_EQ(
      hwl::GaussNewton(z.data(), y.data(), w.data(), hwl::kScanSamples, one, hwl::kParA, 1, nullptr, nullptr),
      hwl::kFitTrialLimit);
  EXPECT_NE(one.A, 1.2f * truth.A);

  float kept = -1.0f;
  // From a moderate start five trials reach the data; with many trials the iteration
  // runs on until no step decreases the residuals, halves the step below 1e-6 and ends
  // with 2, keeping the parameters reached and a kept damping of 0.
  for (int trials : {5, 60}) {
    CausticParams start = truth;
    start.A *= 1.05f;
    start.B *= 0.95f;
    start.z0 += 0.5f;
    const int answer = hwl::GaussNewton(z.data(), y.data(), w.data(), hwl::kScanSamples, start,
                                        hwl::kParB | hwl::kParA | hwl::kParZ0, trials, nullptr, &kept);
    EXPECT_EQ(answer, trials == 5 ? hwl::kFitTrialLimit : hwl::kFitNoDecrease);
    EXPECT_LT(Rel(start.A, truth.A), 1e-6);
    EXPECT_LT(Rel(start.z0, truth.z0), 1e-6);
    if (trials == 60) {
      EXPECT_EQ(kept, 0.0f);
    }
  }
}

TEST(CausticFit, FarFieldWindowIsFiveTenthsFromTheWaist) {
  const std::vector<float> z = ZTable();
  struct Case {
    float z0;
    int first, last;
  } cases[] = {
      {1000.0f, 129, 154},         // beyond every z: k = 10, a = 5
      {-5.0f, 129, 154},           // below the first z: k = 0, a = 5
      {z[30], 155, 180},           // i = 31: k = 1, a = 6
      {z[0], 129, 154},            // i = 1: k = 0
      {z[140], 0, 24},             // i = 141: k = 5, a = 0, index 0 skipped
      {z[259] - 1e-3f, 103, 128},  // i = 259: k = 9, a = 4 -> points 104..129
      {z[110], 233, 258},          // i = 111 (first segment only): k = 4, a = 9 -> points 234..259
  };
  for (const Case& c : cases) {
    int first = -1, last = -1;
    hwl::FarFieldWindow(z.data(), hwl::kScanSamples, c.z0, &first, &last);
    SCOPED_TRACE(c.z0);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
}

}  // namespace
