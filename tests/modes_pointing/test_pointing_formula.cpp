// The two-plane formula and the positions it takes: values worked by hand, the zero
// denominators and their bits, counts truncated toward zero, the translation distance.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "modes/pointing/VQPointingCalc.h"

namespace {

constexpr double k = 3.54e-7;  // metres per count

// Relative closeness, with an absolute floor for values that are (nearly) zero.
void ExpectClose(double want, double got, const char* what) {
  EXPECT_NEAR(want, got, std::fabs(want) * 1e-12 + 1e-30) << what;
}

TEST(PointingFormula, TwoPlaneTable) {
  struct Case {
    const char* name;
    double zo2, f, d, rh1b, rx, ry, fx, fy;
    int bits;
    double angleX, angleY, transX, transY;
  };
  // Lens 0.2 m, rear plane 0.1 m behind it (g = 0.5); front (1000, -400) counts, rear
  // (500, 300) counts read mirrored: rx = -500 k, ry = -300 k.
  //   sx = -(fx - rx) / L = -5.31e-4 / 0.08145 = -6.51934e-3; angle X = -(g sx + rx / f)
  //   = 4.144669e-3; qX = Zo2 sx - rx = -4.74934e-4; zX = qX f / (qX - f sx) = -0.114590;
  //   h = 10 mm x 0.001 - D; translation X = (zX - h) angle X.
  // Zero denominators: with Zo2 = f - L and the front reading twice the rear (sign
  // included), qX - f sx is exactly 0: the angle is 0 up to rounding and the crossing
  // distance is 100, so translation = (100 - h) x angle.
  const double zo2Parallel = 0.2 - 81.45 * 0.001;
  const Case cases[] = {
      {"regular, D = 0", 0.1, 0.2, 0.0, 10.0, -500 * k, -300 * k, 1000 * k, -400 * k, 0, 0.004144668508287292,
       -0.00031368876611418057, -0.0005163803867403315, -0.0001465253591160221},
      {"regular, D = 0.5 m", 0.1, 0.2, 0.5, 10.0, -500 * k, -300 * k, 1000 * k, -400 * k, 0,
       0.004144668508287292, -0.00031368876611418057, 0.0015559538674033144, -0.00030336974217311236},
      {"beam on both centres", 0.1, 0.2, 0.5, 10.0, 0, 0, 0, 0, 3, 0, 0, 0, 0},
      {"X parallel", zo2Parallel, 0.2, 0.5, 10.0, 3 * k, -300 * k, 6 * k, -400 * k, 1, -8.470329472543003e-22,
       -0.00035400000000000004, 100.49 * -8.470329472543003e-22, -0.00033118449355432777},
      {"Y parallel", zo2Parallel, 0.2, 0.5, 10.0, -500 * k, 3 * k, 1000 * k, 6 * k, 2, 0.0035399999999999997,
       8.470329472543003e-22, 0.0011387325966850828, 100.49 * 8.470329472543003e-22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double ax = -1, ay = -1, tx = -1, ty = -1;
    EXPECT_EQ(c.bits, VQPointingCalc::TwoPlaneFormula(c.zo2, c.f, c.d, c.rh1b, c.rx, c.ry, c.fx, c.fy, ax, ay,
                                                      tx, ty));
    ExpectClose(c.angleX, ax, "angle X");
    ExpectClose(c.angleY, ay, "angle Y");
    ExpectClose(c.transX, tx, "translation X");
    ExpectClose(c.transY, ty, "translation Y");

    // The run's own copy takes h1 from the run.
    VQPointingCalc calc;
    calc.m_rh1b = c.rh1b;
    double bx, by, ux, uy;
    EXPECT_EQ(c.bits, calc.ComputeAngleTranslation(c.zo2, c.f, c.d, c.rx, c.ry, c.fx, c.fy, bx, by, ux, uy));
    EXPECT_EQ(tx, ux);
    EXPECT_EQ(ty, uy);
  }
}

// Counts become whole numbers toward zero through the one truncation helper (NaN gives
// 0, huge counts saturate); the rear is mirrored; both options give zero references.
TEST(PointingFormula, CountsToMetres) {
  struct Case {
    VQPointingSample s;
    double fx, fy, rx, ry;  // in counts
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{1000.9f, -400.7f, 500.99f, -300.5f}, 1000, -400, -500, 300},
      {{0.99f, -0.99f, -0.5f, 0.5f}, 0, 0, 0, 0},
      {{nan, 3e9f, -3e9f, nan}, 0, INT_MAX, -double(INT_MIN), 0},
  };
  for (int option : {VQPointingCalc::kAbsolute, VQPointingCalc::kRelative}) {
    VQPointingCalc calc;
    calc.m_refs[0] = 123.0f;  // left over from anywhere: the option row clears it
    calc.ApplyOption(option);
    for (const Case& c : cases) {
      double rx, ry, fx, fy;
      VQPointingCalc::SampleMetres(c.s, calc.m_refs, rx, ry, fx, fy);
      EXPECT_EQ(c.fx * k, fx);
      EXPECT_EQ(c.fy * k, fy);
      EXPECT_EQ(c.rx * k, rx);
      EXPECT_EQ(c.ry * k, ry);
    }
  }
}

TEST(PointingFormula, FilterConstantsAndTexts) {
  struct Filter {
    int filter, n, percent;
  };
  for (const Filter& f : {Filter{0, 1, 0}, Filter{1, 20, 95}, Filter{2, 10, 90}, Filter{3, 5, 80},
                          Filter{4, 0, 0}, Filter{-1, 0, 0}}) {
    EXPECT_EQ(f.n, VQPointingCalc::FirstNCount(f.filter)) << f.filter;
    EXPECT_EQ(f.percent, VQPointingCalc::FilterPercent(f.filter)) << f.filter;
  }
  EXPECT_EQ(0.95f, VQPointingCalc::FilterWeight(1));

  struct Text {
    double value;
    int statistic;
    bool present;
    const char* text;
  };
  const Text texts[] = {
      {0.0015, VQPointingCalc::kMean, true, "1.50"},  {0.0123456, VQPointingCalc::kSDev, true, "12.346"},
      {-0.0004, VQPointingCalc::kMin, true, "-0.40"}, {-1e-7, VQPointingCalc::kMax, true, "0.00"},
      {-0.0, VQPointingCalc::kSDev, true, "0.000"},   {100000.0, VQPointingCalc::kMin, false, "-"},
      {0.0, VQPointingCalc::kSDev, false, "-"},
  };
  for (const Text& t : texts) EXPECT_EQ(t.text, VQPointingCalc::StatText(t.value, t.statistic, t.present));
}

}  // namespace
