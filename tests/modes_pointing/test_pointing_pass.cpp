// The pass over a run's samples: first-N means and seeds, the filters, statistics, full
// scale, cursor; what stops it from computing; the file view's references.
//
// The hand-worked cases use a geometry where the formula is linear: the rear plane at the
// lens (Zo2 = 0), h1 = 0 and the beam on the rear centre. Then angle X = cX u and angle
// Y = -cY u with u = k / L radians per front count, and translation = D x angle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "modes/pointing/VQPointingCalc.h"

namespace {

const double u = 3.54e-7 / (81.45 * 0.001);
const double A = 0.8f, B = 1 - A;  // the 80 % filter's single-precision weight

struct Counts {
  int x, y;
};

VQPointingCalc Linear(int filter, int option, int mode, const std::vector<Counts>& front, float d = 0.0f) {
  VQPointingCalc c;
  c.m_filter = filter;
  c.m_mode = mode;
  c.ApplyOption(option);
  c.m_zo2 = 0.0f;
  c.m_focalLength = 0.2;
  c.m_rh1b = 0.0;
  c.m_transDistance = d;
  for (size_t i = 0; i < front.size(); ++i)
    c.m_samples[i] = {float(front[i].x), float(front[i].y), 0.0f, 0.0f};
  c.m_count = static_cast<int>(front.size());
  return c;
}

void ExpectU(double wantInU, double got, const char* what) {
  EXPECT_NEAR(wantInU * u, got, std::fabs(wantInU * u) * 1e-9 + 1e-18) << what;
}

std::vector<Counts> Repeat(Counts c, int n) { return std::vector<Counts>(n, c); }

TEST(PointingPass, FirstNMeansSeedsFiltersAndStatistics) {
  enum { None = 0, F95 = 1, F80 = 3 };
  enum { Abs = VQPointingCalc::kAbsolute, Rel = VQPointingCalc::kRelative };
  enum { Ang = VQPointingCalc::kAngular, Trans = VQPointingCalc::kTranslational };
  const std::vector<Counts> ramp = {{10, 0}, {20, -5}, {30, 5}, {40, 0}};  // angle Y 0, 5u, -5u, 0
  const std::vector<Counts> step = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {50, 0}, {100, 0}};
  std::vector<Counts> nineteen = Repeat({20, 0}, 19), twenty = nineteen;
  twenty.push_back({220, 0});  // mean of the first 20: 30 u

  struct Case {
    const char* name;
    VQPointingCalc calc;
    double firstMeanX, seedX;         // u
    double firstX;                    // the first filtered X value, u
    double minX, maxX, meanX, sdevX;  // u
    double minY, maxY, meanY, sdevY;  // u
  };
  const double s500 = std::sqrt(500.0 / 3), s50 = std::sqrt(50.0 / 3);
  // 80 %: y0 = 0.8 seed + 0.2 v0, then y = 0.8 y + 0.2 v; with v = -10, -10, -10, -10, 40, 90 (Relative)
  // or 0, 0, 0, 0, 50, 100 from the seed 10 (Absolute) the values run -2, -3.6, -4.88, -5.904, 3.2768,
  // 20.62144 or 8, 6.4, 5.12, 4.096, 13.2768, 30.62144 (exactly so with a = 0.8; a is 0.8f).
  const Case cases[] = {
      {"None Relative: sample 0 is its own mean", Linear(None, Rel, Ang, ramp), 10, 0, 0, 0, 30, 15, s500, -5,
       5, 0, s50},
      {"None Absolute: the angles themselves", Linear(None, Abs, Ang, ramp), 10, 10, 10, 10, 40, 25, s500, -5,
       5, 0, s50},
      {"80 % Relative", Linear(F80, Rel, Ang, step), 10, 0, B * -10, -5.90399975585937, 20.621438684654237,
       1.2523731859525071, 10.021997074540783, 0, 0, 0, 0},
      {"80 % Absolute", Linear(F80, Abs, Ang, step), 10, 10, A * 10, 4.0960002441406305, 30.621438684654237,
       11.252373185952507, 10.021997074540783, 0, 0, 0, 0},
      {"95 % computes from the 20th sample", Linear(F95, Abs, Ang, twenty), 30, 30,
       0.95f * 30.0 + (1 - double(0.95f)) * 20, 0, 0, 0, 0, 0, 0, 0, 0},
      {"Translational at D = 0.5 m", Linear(None, Rel, Trans, ramp, 0.5f), 5, 0, 0, 0, 15, 7.5, s500 / 2,
       -2.5, 2.5, 0, s50 / 2},
      {"n = 1 Absolute", Linear(None, Abs, Ang, {{10, 4}}), 10, 10, 10, 10, 10, 10, 0, -4, -4, -4, 0},
      {"n = 1 Relative", Linear(None, Rel, Ang, {{10, 4}}), 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    VQPointingCalc& p = c.calc;
    const bool mode95 = p.m_filter == F95;
    ASSERT_EQ(1, p.ComputeFilePass());
    EXPECT_EQ(1, p.m_statsPresent);
    const int meanIndex = p.m_mode == Ang ? 0 : 2;
    ExpectU(c.firstMeanX, p.m_firstMeans[meanIndex], "first-N mean X");
    ExpectU(c.seedX, p.m_trace[0].xBefore, "seed X");
    ExpectU(c.firstX, p.m_trace[0].xAfter, "first filtered X");
    if (mode95) continue;  // the 95 % case only shows where the computation starts
    ExpectU(c.minX, p.m_minX, "min X");
    ExpectU(c.maxX, p.m_maxX, "max X");
    ExpectU(c.meanX, p.m_meanX, "mean X");
    ExpectU(c.sdevX, p.m_sdevX, "std dev X");
    ExpectU(c.minY, p.m_minY, "min Y");
    ExpectU(c.maxY, p.m_maxY, "max Y");
    ExpectU(c.meanY, p.m_meanY, "mean Y");
    ExpectU(c.sdevY, p.m_sdevY, "std dev Y");
    // The state after the pass is the last filtered value; each trace entry starts where
    // the one before ended.
    EXPECT_EQ(p.m_trace[p.m_count - 1].xAfter, p.m_filterState[0]);
    for (int i = 1; i < p.m_count; ++i) EXPECT_EQ(p.m_trace[i - 1].yAfter, p.m_trace[i].yBefore) << i;
  }

  // One sample short of N: nothing is computed and the statistics read absent.
  VQPointingCalc shortRun = Linear(F95, Abs, Ang, nineteen);
  EXPECT_EQ(0, shortRun.ComputeFilePass());
  EXPECT_EQ(0, shortRun.m_statsPresent);
  EXPECT_EQ("-", VQPointingCalc::StatText(shortRun.m_minX, VQPointingCalc::kMin, shortRun.m_statsPresent));
}

// Absolute shows where the beam is: a beam that has not moved since the start reads its
// position once, not twice.
TEST(PointingPass, AbsoluteReadsTheUnmovedBeamOnce) {
  VQPointingCalc c = Linear(0, VQPointingCalc::kAbsolute, VQPointingCalc::kAngular, Repeat({100, -50}, 30));
  ASSERT_EQ(1, c.ComputeFilePass());
  ExpectU(100, c.m_meanX, "mean X");
  ExpectU(50, c.m_meanY, "mean Y");
  EXPECT_EQ(0.0, c.m_sdevX);
}

// All values equal: the deviation is 0, never NaN (with these counts the textbook one-pass
// formula's variance comes out negative).
TEST(PointingPass, EqualValuesGiveZeroDeviation) {
  for (int filter : {0, 1, 2, 3}) {
    for (int mode : {VQPointingCalc::kAngular, VQPointingCalc::kTranslational}) {
      for (Counts c : {Counts{3, 3}, Counts{7, -1234}, Counts{-977, 41}}) {
        VQPointingCalc p = Linear(filter, VQPointingCalc::kAbsolute, mode, Repeat(c, 600), 0.5f);
        ASSERT_EQ(1, p.ComputeFilePass());
        for (double sdev : {p.m_sdevX, p.m_sdevY}) {
          EXPECT_EQ(0.0, sdev);
          EXPECT_EQ("0.000", VQPointingCalc::StatText(sdev, VQPointingCalc::kSDev, true));
        }
      }
    }
  }
}

TEST(PointingPass, FullScale) {
  enum { Ang = VQPointingCalc::kAngular, Trans = VQPointingCalc::kTranslational };
  struct Case {
    const char* name;
    int mode, codeAngular, codeTranslational;
    int frontX;  // counts of the one moved sample
    int count;   // samples (N of 80 % is 5)
    double fs;
  };
  // 2 counts give 8.7e-6 (within 1e-5); 7 counts 3.04e-5, which doubles 1e-5 twice.
  const Case cases[] = {
      {"automatic, within the start scale", Ang, 0, 0, 2, 6, 1e-5},
      {"automatic, doubled to cover 3e-5", Ang, 0, 0, 7, 6, 4e-5},
      {"fixed angular code 4 = 0.04 mr", Ang, 4, 64, 7, 6, 4e-5},
      {"fixed code 1 below the values", Ang, 1, 0, 7, 6, 1e-5},
      {"translational takes its own code", Trans, 4, 65536, 7, 6, 655.36e-3},
      {"a code without computation keeps 1e-5", Ang, 64, 64, 7, 4, 1e-5},
      {"a negative code scales automatically", Ang, -4, 0, 7, 6, 4e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Counts> samples = Repeat({0, 0}, c.count);
    samples.back() = {c.frontX, 0};
    // None Absolute: the filtered values are the angles (or D times them, D = 1 m).
    VQPointingCalc p = Linear(0, VQPointingCalc::kAbsolute, c.mode, samples, 1.0f);
    if (c.count < 5) p.m_filter = 3;
    p.m_fullScaleAngular = c.codeAngular;
    p.m_fullScaleTranslational = c.codeTranslational;
    p.ComputeFilePass();
    EXPECT_NEAR(c.fs, p.m_fullScale, c.fs * 1e-12);
  }
  EXPECT_EQ(0.01 / 1000, VQPointingCalc::FullScaleFromCode(1));
}

TEST(PointingPass, Cursor) {
  const std::vector<Counts> ramp = {{10, 1}, {20, 2}, {30, 3}};
  struct Case {
    int index;
    int present;
    double x, y;  // u: the filter state before the cursor's sample
  };
  for (const Case& c : {Case{0, 1, 10, -1}, Case{2, 1, 20, -2}, Case{3, 0, 0, 0}, Case{600, 0, 0, 0}}) {
    VQPointingCalc p = Linear(0, VQPointingCalc::kAbsolute, VQPointingCalc::kAngular, ramp);
    p.m_cursorIndex = c.index;
    p.ComputeFilePass();
    EXPECT_EQ(c.present, p.m_cursorPresent) << c.index;
    ExpectU(c.x, p.m_cursorReadout[0], "cursor X");
    ExpectU(c.y, p.m_cursorReadout[1], "cursor Y");
  }
}

// Inputs that would give NaN or infinite values compute nothing, and neither does an
// unknown filter; the statistics read absent.
TEST(PointingPass, NothingComputedFromUnusableInputs) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double focalLength;
    float zo2, d;
    double rh1b;
    int filter, mode;
  };
  const Case cases[] = {
      {"focal length 0", 0.0, 0, 0, 0, 0, 1},
      {"negative focal length", -0.2, 0, 0, 0, 0, 1},
      {"NaN focal length", nan, 0, 0, 0, 0, 1},
      {"infinite focal length", inf, 0, 0, 0, 0, 1},
      {"NaN Zo2", 0.2, float(nan), 0, 0, 0, 1},
      {"infinite h1, translational", 0.2, 0, 0, inf, 0, 2},
      {"infinite distance", 0.2, 0, float(inf), 0, 0, 2},
      {"unknown filter", 0.2, 0, 0, 0, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VQPointingCalc p = Linear(c.filter, VQPointingCalc::kRelative, c.mode, Repeat({10, 10}, 20));
    p.m_focalLength = c.focalLength;
    p.m_zo2 = c.zo2;
    p.m_transDistance = c.d;
    p.m_rh1b = c.rh1b;
    p.m_cursorIndex = 3;
    p.m_fullScaleAngular = p.m_fullScaleTranslational = 8;
    EXPECT_EQ(0, p.ComputeFilePass());
    EXPECT_EQ(0, p.m_statsPresent);
    EXPECT_EQ(0, p.m_cursorPresent);
    EXPECT_EQ(1e-5, p.m_fullScale);
    EXPECT_EQ(VQPointingCalc::kStartMinimum, p.m_minX);
    EXPECT_EQ(-VQPointingCalc::kStartMinimum, p.m_maxY);
    EXPECT_EQ(0.0, p.m_sdevX);
  }
}

}  // namespace
