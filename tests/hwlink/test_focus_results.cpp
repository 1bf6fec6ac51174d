// The focus results on plain inputs: the transfer through the lens by hand, the radial
// values of a round beam, the classification limits, the curves and the range ends.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "hwlink/FocusResults.h"
#include "hwlink/Records.h"

namespace {

// A lens of F 100 mm; s = L + e·f = 8 mm in the second segment (h = 1, no offsets).
hwl::FocusInputs Inputs(double w0, double zR) {
  hwl::FocusInputs in;
  for (int a = 0; a < 2; ++a) {
    in.w0[a] = w0;
    in.zR[a] = zR;
    in.edges.edge[a] = 0;
    in.edges.flag[a] = 1;
  }
  in.F = 100.0;
  in.L = 8.0;
  in.f = 0.0508;
  in.o = 81.48;
  in.wavelength = in.scanWavelength = 1000.0;
  in.sampleScale = 0.000354;
  in.lensTypeChar = 'S';
  return in;
}

std::unique_ptr<hwl::FocusResults> Compute(const hwl::FocusInputs& in) {
  auto r = std::make_unique<hwl::FocusResults>();
  hwl::ComputeFocusResults(in, *r);
  return r;
}

TEST(FocusResults, TransferThroughTheLensByHand) {
  hwl::FocusInputs in = Inputs(0.05, 8.0);
  in.w0[1] = 0.04;  // Y differs, so R is a real combination
  const auto r = Compute(in);
  ASSERT_TRUE(r->finite);
  const double pi = 3.14159265359;
  // X: M² = π·w0²/(zR·λ), Gamma = F²/(s² + zR²) = 78.125, Zi = F + s.
  EXPECT_NEAR(r->m2[0], pi * 0.0025 / (8.0 * 0.001), 1e-12);
  EXPECT_DOUBLE_EQ(r->gamma[0], 78.125);
  EXPECT_DOUBLE_EQ(r->intZo[0], 108.0);
  EXPECT_DOUBLE_EQ(r->zoStar[0], (100.0 + 78.125 * 8.0) / 1000.0);
  EXPECT_DOUBLE_EQ(r->extZo[0], 0.108 + 0.725);
  EXPECT_DOUBLE_EQ(r->h1[0], -108.0);
  // The external waist is the internal one magnified: 2Wo = 2·sqrt(Gamma)·w0, Zr = Gamma·zR.
  EXPECT_NEAR(r->extWaistDiameter[0], 2.0 * std::sqrt(78.125) * 0.05, 1e-12);
  EXPECT_NEAR(r->extZr[0], 78.125 * 8.0 / 1000.0, 1e-9);
  EXPECT_NEAR(r->extDivergence[0], 2.0 * std::sqrt(78.125) * 0.05 / 0.625, 1e-9);  // 2We/Zr, mrad
  EXPECT_NEAR(r->intDivergence[0], 2.0 * 0.05 / 8.0 * 1000.0, 1e-9);
  EXPECT_DOUBLE_EQ(r->intZr[0], 8.0);
  EXPECT_NEAR(r->intDiameter2Wd[0], 2.0 * std::sqrt((81.48 / 8.0) * (81.48 / 8.0) + 1.0) * 0.05, 1e-12);
  EXPECT_NEAR(r->extRefDiameter[0],
              2.0 * std::sqrt((0.833 / 0.625) * (0.833 / 0.625) + 1.0) * std::sqrt(78.125) * 0.05, 1e-9);
  EXPECT_NEAR(r->intWaistAsymmetry, 0.8, 1e-12);
  // The curves start where the lens at count 1600 puts the external distance.
  const double k = 78.125 * 0.0508 / 1000.0;
  EXPECT_DOUBLE_EQ(r->curveStart[0], -(1600.0 * k + 0.833));
  EXPECT_DOUBLE_EQ(r->curveStep[0], 12.5 * k);
}

TEST(FocusResults, RoundBeamGivesTheAxisValuesForR) {
  const auto r = Compute(Inputs(0.045, 9.0));
  ASSERT_TRUE(r->finite);
  EXPECT_NEAR(r->m2[2], r->m2[0], 1e-5 * r->m2[0]);
  EXPECT_NEAR(r->extWaistDiameter[2], r->extWaistDiameter[0], 1e-5 * r->extWaistDiameter[0]);
  EXPECT_NEAR(r->extZo[2], r->extZo[0], 1e-12);
  EXPECT_NEAR(r->intZo[2], r->intZo[0], 1e-9);
  EXPECT_NEAR(r->intZr[2], r->intZr[0], 1e-4 * 9.0);
  EXPECT_NEAR(r->extZr[2], r->extZr[0], 1e-4 * r->extZr[0]);
  EXPECT_NEAR(r->magnification, std::sqrt(r->gamma[0]), 1e-4);
  EXPECT_NEAR(r->extAstigmatism, 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(r->extWaistAsymmetry, 1.0);
  // R edge: both axes at 1604 + 0 weighted equally: 1604, at least 1601, so it loses
  // trunc(o/f + 6.25) = 1610 and lands in the second segment.
  EXPECT_EQ(r->edges.edge[hwl::kEdgeR], 1604 - 1610);
  EXPECT_EQ(r->edges.flag[hwl::kEdgeR], 1);
}

TEST(FocusResults, ClassificationLimits) {
  struct Case {
    const char* name;
    double L;  // s = L: 8 puts the gamma limit at F²/128, 40 keeps it clear
    double w0x, w0y, zRx, zRy;
    char lensChar;
    int32_t status;
  } cases[] = {
      // zR = 8: Gamma = F²/(64 + 64) equals |F²/(16·s)| exactly and is not beyond it.
      {"gamma at the limit", 8.0, 0.05, 0.05, 8.0, 8.0, 'D', 0},
      {"gamma beyond", 8.0, 0.05, 0.05, 7.99, 8.0, 'D', CNV_MAXIMUM_GAMMA_LIMIT},
      {"gamma before the Rayleigh range", 8.0, 0.05, 0.05, 2.19, 8.0, 'D', CNV_MAXIMUM_GAMMA_LIMIT},
      {"Zr 250 passes", 40.0, 0.2, 0.2, 250.0, 20.0, 'D', 0},
      {"Zr 250.001", 40.0, 0.2, 0.2, 20.0, 250.001, 'D', CNV_FOCUSING_LIMIT},
      {"Zr below 2.2", 40.0, 0.05, 0.05, 2.19, 20.0, 'D', CNV_SAMPLE_SIZE_LIMIT},
      {"Zr 2.2 passes", 40.0, 0.03, 0.03, 2.2, 20.0, 'D', 0},
      {"w0 0.025 passes", 40.0, 0.025, 0.05, 20.0, 20.0, 'D', 0},
      {"w0 below 0.025", 40.0, 0.05, 0.0249, 20.0, 20.0, 'D', CNV_MECHANICAL_RESOLUTION_LIMIT},
      {"aberration with Q 35", 40.0, 0.3, 0.3, 20.0, 20.0, 'S', CNV_ABERRATION_LIMIT},
      {"the same with Q 14", 40.0, 0.3, 0.3, 20.0, 20.0, 'D', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hwl::FocusInputs in = Inputs(c.w0x, c.zRx);
    in.L = c.L;
    in.w0[1] = c.w0y;
    in.zR[1] = c.zRy;
    in.lensTypeChar = c.lensChar;
    const auto r = Compute(in);
    EXPECT_TRUE(r->finite);
    EXPECT_EQ(r->status, c.status);
  }
}

TEST(FocusResults, LensTypeFactor) {
  EXPECT_EQ(hwl::LensTypeFactor('D'), 14);  // "2D"
  EXPECT_EQ(hwl::LensTypeFactor('S'), 35);  // "1S"
  EXPECT_EQ(hwl::LensTypeFactor('A'), 15);  // " A"
  EXPECT_EQ(hwl::LensTypeFactor(0), 15);
}

TEST(FocusResults, CurvesAndRangeEnds) {
  std::vector<uint16_t> a(hwl::kScanSamples), b(hwl::kScanSamples);
  for (int j = 0; j < hwl::kScanSamples; ++j) {
    a[j] = static_cast<uint16_t>(100 + j);
    b[j] = j == 7 ? 0 : static_cast<uint16_t>(300 - j);
  }
  hwl::FocusInputs in = Inputs(0.045, 9.0);
  in.samplesA = a.data();
  in.samplesB = b.data();
  auto r = Compute(in);
  ASSERT_TRUE(r->finite);
  const double gx = std::sqrt(r->gamma[0]);
  EXPECT_FLOAT_EQ(r->extCurve[0][10][1], static_cast<float>(110 * 0.000354 * gx));
  EXPECT_EQ(r->extCurve[1][7][1], 0.0f);  // a zero sample gives 0
  EXPECT_NEAR(r->extCurve[0][259][0], r->curveStart[0] + 259 * r->curveStep[0], 1e-6);
  EXPECT_LE(r->rangeLower, 0.0);
  EXPECT_GE(r->rangeUpper, 0.0);
  // The fitted R curve: its width is smallest at the distance of the external waist.
  const double zo = r->extZo[2];
  for (int j = 0; j < hwl::kScanSamples; ++j) {
    const double d = r->extCurve[2][j][0];
    EXPECT_GE(r->extCurve[2][j][1] + 1e-6, r->extWaistDiameter[2] / 2.0);
    if (std::fabs(d + zo) < 1e-9) {
      EXPECT_NEAR(r->extCurve[2][j][1], r->extWaistDiameter[2] / 2.0, 1e-6);
    }
  }
  // Internal R widths in sample units: the waist width at the R edge's lens position.
  uint32_t smallest = UINT32_MAX;
  for (uint32_t v : r->internalR) smallest = v < smallest ? v : smallest;
  EXPECT_NEAR(smallest, r->intWaistR / 0.000354, 1.0);

  // Both curve starts above 0: the lower end becomes 0.
  in.P = -1e5;
  r = Compute(in);
  ASSERT_GT(r->curveStart[0], 0.0);
  ASSERT_GT(r->curveStart[1], 0.0);
  EXPECT_EQ(r->rangeLower, 0.0);
  EXPECT_GT(r->rangeUpper, 0.0);
}

TEST(FocusResults, DegenerateFitIsNotFinite) {
  const double zero[] = {0.0, -0.0};
  for (double z : zero) {
    hwl::FocusInputs in = Inputs(0.045, z);  // zR 0: M² infinite
    EXPECT_FALSE(Compute(in)->finite);
  }
  hwl::FocusInputs in = Inputs(0.0, 9.0);  // w0 0: R values 0 / 0
  EXPECT_FALSE(Compute(in)->finite);
  in = Inputs(0.045, 9.0);
  in.w0[0] = std::nan("");
  EXPECT_FALSE(Compute(in)->finite);
}

TEST(FocusResults, PackedRecordOffsets) {
  const auto r = Compute(Inputs(0.045, 9.0));
  hwl::VQResultsData rec;
  hwl::PackResults(*r, rec.data());
  using rd = hwl::VQResultsData;
  EXPECT_EQ(rec.Get<double>(rd::kM2 + 8), r->m2[1]);
  EXPECT_EQ(rec.Get<double>(rd::kFocalLength), 100.0);
  EXPECT_EQ(rec.Get<double>(rd::kExtZo + 16), r->extZo[2]);
  EXPECT_EQ(rec.Get<int32_t>(rd::kWaistCounts), 1600);
  EXPECT_EQ(rec.Get<int32_t>(rd::kWaistCounts + 8), r->edges.Absolute(hwl::kEdgeR));
  EXPECT_EQ(rec.Get<double>(rd::kIntZr), 9.0);
  EXPECT_EQ(rec.Get<double>(rd::kIntDivergenceAsymmetry), r->intDivergenceAsymmetry);

  hwl::VQFocusData fd;
  hwl::PackFocusCurves(*r, fd.data());
  EXPECT_EQ(fd.Get<uint32_t>(hwl::VQFocusData::kInternalR + 4 * 259), r->internalR[259]);
  EXPECT_EQ(fd.Get<float>(hwl::VQFocusData::kExternalR + 8 * 259 + 4), r->extCurve[2][259][1]);
  EXPECT_EQ(fd.Get<float>(hwl::VQFocusData::kExternalY), r->extCurve[1][0][0]);
}

}  // namespace
