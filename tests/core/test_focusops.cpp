// Focus operations of the data set against a scripted device: the run's status mapping,
// the scale it leaves, the refit and refresh, lens moves and the reset.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/VQSystem.h"
#include "tests/core/test_system_fakes.h"

namespace {

// Drives the data set's focus operations with a fake device whose answers, points and results a
// test can change between calls. The constructor attaches a device with three waists, flat widths
// and rising external curves; a test then steers it through dev->answers, calls sys, and checks
// the copies sys hands out or the calls the device logged. Runs copy from the device, so a test
// that wants to tell stored data from fresh data must change the device after the run that stored
// it.
class FocusOps : public ::testing::Test {
 protected:
  FocusOps() : dev(new FakeDevice(&sys)) {
    sys.AttachDevice(dev);
    dev->points.waistLocation[0] = 700;
    dev->points.waistLocation[1] = 1800;
    dev->points.waistLocation[2] = 2500;
    for (int i = 0; i < VQFOCUS_POINTS; ++i) {
      dev->points.widthX[i] = 100;
      dev->points.widthR[i] = 300;
      for (int axis = 0; axis < 3; ++axis) {
        // The odd entries are the widths from which the external scale is taken. Their slope grows
        // with the axis: at i = 100 X, Y and R hold 0.6, 0.7 and 0.8.
        dev->points.external[axis][2 * i] = 0.001f * i;
        dev->points.external[axis][2 * i + 1] = 0.5f + 0.001f * i * (axis + 1);
      }
    }
    dev->results.ext2Wo[0] = 1.2;
    dev->results.ext2Wo[1] = 0.9;
    dev->results.ext2Wo[2] = 1.0;
  }

  VQSystem sys;
  FakeDevice* dev;  // owned by sys
};

// RunFocus returns the device's status unchanged, while results and points both store the mapped
// error. Of the statuses tried, 6 and 7 leave no results; 5 and 40 have no code of their own and
// give -1 with results present.
TEST_F(FocusOps, RunStatusSetsFlagsAndErrorCode) {
  struct Case {
    int status;
    int results;
    int error;
  };
  const Case cases[] = {{0, 1, 0},  {6, 0, 1},  {7, 0, 2},  {26, 1, 3}, {28, 1, 4},
                        {30, 1, 5}, {32, 1, 6}, {34, 1, 7}, {5, 1, -1}, {40, 1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Clears the flags of the case before; otherwise results left by status 0 could still be there
    // when status 6 expects none.
    sys.ResetResults();
    dev->answers["RunFocus"] = c.status;
    EXPECT_EQ(c.status, sys.RunFocus());
    EXPECT_EQ(1, sys.HasFocusPoints());
    EXPECT_EQ(c.results, sys.HasResults());
    VQFocusResults r;
    VQFocusPoints p;
    sys.GetFocusResults(r);
    sys.GetFocusPoints(p);
    EXPECT_EQ(c.error, r.error);
    EXPECT_EQ(c.error, p.error);
  }
}

TEST_F(FocusOps, NoOpenDeviceRefusesRunsAndKeepsData) {
  VQSystem closed;
  closed.AttachDevice(new FakeDevice(&closed, /*open=*/false));
  VQSystem none;
  // An attached but unopened device must answer like no device at all. A 5 from here leaves no
  // focus points, unlike a 5 answered by an open device.
  for (VQSystem* s : {&closed, &none}) {
    EXPECT_EQ(5, s->RunFocus());
    EXPECT_EQ(5, s->RefitFocus());
    EXPECT_EQ(2, s->RefreshFocusResults());
    EXPECT_EQ(0, s->HasFocusPoints());
    EXPECT_EQ(0, s->HasResults());
  }
}

TEST_F(FocusOps, ExternalFullScaleIsLargestWidthUnlessManual) {
  sys.RunFocus();
  double in = 0, ext = 0;
  sys.GetPropFullScales(in, ext);
  EXPECT_FLOAT_EQ(0.5f + 0.001f * 259 * 3, static_cast<float>(ext));  // R holds the largest width

  sys.SetPropFullScales(4.0, 7.5);
  // With the external flag at 1 the next run must leave the 7.5 alone.
  sys.SetPropManualScale(0, 1);
  sys.RunFocus();
  sys.GetPropFullScales(in, ext);
  EXPECT_EQ(7.5, ext);

  // Back in automatic mode with every curve zero, the scale becomes 0 and does not keep the
  // earlier 7.5.
  sys.SetPropManualScale(0, 0);
  for (auto& curve : dev->points.external) std::fill(curve.begin(), curve.end(), 0.0f);
  sys.RunFocus();
  sys.GetPropFullScales(in, ext);
  EXPECT_EQ(0.0, ext);
}

TEST_F(FocusOps, FailedScanDropsCurvesOfThePreviousFit) {
  ASSERT_EQ(0, sys.RunFocus());
  // The library leaves R and the external curves of the last fit in its record.
  dev->answers["RunFocus"] = 7;
  ASSERT_EQ(7, sys.RunFocus());
  VQFocusPoints p;
  sys.GetFocusPoints(p);
  EXPECT_EQ(100, p.widthX[10]);  // the scan itself is kept
  // The fake still holds 300 for R and its rising curves, so zeros here mean the data set cleared
  // its own copy after status 7.
  for (int i = 0; i < VQFOCUS_POINTS; ++i) {
    ASSERT_EQ(0u, p.widthR[i]);
    for (int axis = 0; axis < 3; ++axis) ASSERT_EQ(0.0f, p.external[axis][2 * i + 1]);
  }
  double in = 0, ext = 0;
  sys.GetPropFullScales(in, ext);
  EXPECT_EQ(0.0, ext);
}

TEST_F(FocusOps, RefitKeepsEverythingWhenTheFitFails) {
  ASSERT_EQ(0, sys.RunFocus());
  ASSERT_EQ(0, sys.RefreshFocusResults());
  // The device's values change only after the stored copies exist. A refit that copied them
  // despite status 9 would show 0.1 and 5 below.
  dev->answers["RunCurveFit"] = 9;
  dev->results.ext2Wo[0] = 0.1;
  dev->points.waistLocation[0] = 5;
  EXPECT_EQ(9, sys.RefitFocus());
  VQFocusResults r;
  VQFocusPoints p;
  sys.GetFocusResults(r);
  sys.GetFocusPoints(p);
  EXPECT_EQ(1.2, r.ext2Wo[0]);
  EXPECT_EQ(700, p.waistLocation[0]);
}

TEST_F(FocusOps, RefitAfterFailedScanTakesTheLibrarysClassification) {
  dev->answers["RunFocus"] = 6;
  ASSERT_EQ(6, sys.RunFocus());
  ASSERT_EQ(0, sys.HasResults());
  // The status of reading the focus data classifies the refitted data: 30 becomes error 5, as it
  // does for a run, while RefitFocus itself returns 0.
  dev->answers["GetFocusData"] = 30;
  EXPECT_EQ(0, sys.RefitFocus());
  EXPECT_EQ(1, sys.HasResults());
  VQFocusResults r;
  sys.GetFocusResults(r);
  EXPECT_EQ(5, r.error);
  EXPECT_EQ(1.2, r.ext2Wo[0]);
  double in = -1, limit = -1;
  sys.GetPropScaleLimits(in, limit);
  EXPECT_EQ(0.0, in);
  EXPECT_EQ(static_cast<double>(0.9f), limit);  // the smallest of X, Y, R in float precision
}

// Without results the refresh answers 2 before it reaches the device; with results, the status of
// a failing read is passed on to the caller.
TEST_F(FocusOps, RefreshNeedsResults) {
  EXPECT_EQ(2, sys.RefreshFocusResults());
  EXPECT_EQ(0, dev->CountOf("GetFocusResults"));
  sys.RunFocus();
  dev->answers["GetFocusResults"] = 3;
  EXPECT_EQ(3, sys.RefreshFocusResults());
}

TEST_F(FocusOps, MoveLensTargets) {
  // The 800 expected for target -4 agrees with (60.0 - 20.0) / 0.05 from these values.
  dev->points.principalPlaneOffset = 60.0;
  sys.SetLensInfo("Lens", 1, "L1", 400, 1100, 20.0);
  sys.SetHeadInfo("Head", 1, "H1", 0.05);
  ASSERT_EQ(0, sys.RunFocus());
  struct Case {
    int target;
    int devicePosition;  // -1: no move
    int segment;
    int base;
  };
  // The travel is two segments of 1600, and the device gets the position within a segment. 1600
  // still belongs to segment 0, 1601 becomes 1 in segment 1, and the R waist at 2500 becomes 2500
  // - 1600 = 900.
  const Case cases[] = {
      {800, 800, 0, 800},
      {1600, 1600, 0, 1600},
      {1601, 1, 1, 1},
      {3200, 1600, 1, 1600},
      {0, 0, 0, 0},
      {-1, 700, 0, 700},
      {-2, 200, 1, 200},
      {-3, 900, 1, 900},
      {-4, 800, 0, 800},
      {3201, -1, 0, 0},
      {-5, -1, 0, 0},
      {-7, -1, 0, 0},
      {std::numeric_limits<int>::min(), -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    sys.MoveLens(0);  // a known start: segment 0, base 0
    dev->ClearCalls();
    sys.MoveLens(c.target);
    VQFocusPoints p;
    sys.GetFocusPoints(p);
    // A refused target must neither reach the device nor change the base. The call log is what
    // tells it from the valid target 0, whose base is 0 too.
    if (c.devicePosition < 0) {
      EXPECT_TRUE(dev->Calls().empty());
      EXPECT_EQ(0, p.basePosition);
      continue;
    }
    ASSERT_EQ(1u, dev->Calls().size());
    EXPECT_EQ("MoveLens(" + std::to_string(c.devicePosition) + ")", dev->Calls()[0]);
    EXPECT_EQ(c.base, p.basePosition);
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(c.segment, p.segment[axis]);
  }
  sys.MoveLens(-3);
  EXPECT_EQ(1, sys.IsLensAtWaistR());
  EXPECT_EQ(0, sys.IsLensAtWaistX());
  // With results, -6 is the lens position of X over the whole travel.
  sys.MoveLens(2000);
  dev->ClearCalls();
  // The move to 2000 left segment 1 and base 400, so -6 resolves to 1600 + 400 and goes out as 400
  // again.
  sys.MoveLens(-6);
  ASSERT_EQ(1u, dev->Calls().size());
  EXPECT_EQ("MoveLens(400)", dev->Calls()[0]);
}

TEST_F(FocusOps, MoveLensWithoutResultsOrScanStepMovesNothing) {
  // After a reset the waists are -1; the computed position needs a scan step factor.
  sys.SetPowerCalibrated(1);
  // No head info is set, so -4 has no step to compute with. A target that cannot be resolved must
  // leave the power calibration alone as well.
  for (int target : {-1, -2, -3, -4}) {
    sys.MoveLens(target);
  }
  EXPECT_TRUE(dev->Calls().empty());
  EXPECT_EQ(1, sys.IsPowerCalibrated());
  sys.MoveLens(-6);  // no results: the middle of the travel
  ASSERT_EQ(1u, dev->Calls().size());
  EXPECT_EQ("MoveLens(1600)", dev->Calls()[0]);
}

TEST_F(FocusOps, MoveLensClearsCalibrationExceptForTheRWaist) {
  sys.RunFocus();
  sys.SetPowerCalibrated(1);
  sys.SetPowerCalFactor(2.5f);
  sys.MoveLens(-3);
  EXPECT_EQ(1, sys.IsPowerCalibrated());
  sys.MoveLens(100);
  EXPECT_EQ(0, sys.IsPowerCalibrated());
  // The starting values differ from the expected 0 and -1, so a getter that wrote nothing would
  // fail the checks.
  float factor = -1;
  int unit = 0;
  sys.GetPowerCalFactor(factor);
  sys.GetPowerCalUnit(unit);
  EXPECT_EQ(0.0f, factor);
  EXPECT_EQ(-1, unit);
}

TEST_F(FocusOps, FailedMoveKeepsThePosition) {
  sys.MoveLens(300);
  dev->answers["MoveLens"] = 2;
  // Had this refused move been stored, the position would read as base 400 in segment 1.
  sys.MoveLens(2000);
  VQFocusPoints p;
  sys.GetFocusPoints(p);
  EXPECT_EQ(300, p.basePosition);
  EXPECT_EQ(0, p.segment[0]);
}

TEST_F(FocusOps, NoDeviceMovesAndStoresNothing) {
  VQSystem none;
  none.SetPowerCalibrated(1);
  none.MoveLens(800);
  VQFocusPoints p;
  none.GetFocusPoints(p);
  // -1 is the base before a first move; without a device nothing replaces it, and the calibration
  // survives.
  EXPECT_EQ(-1, p.basePosition);
  EXPECT_EQ(1, none.IsPowerCalibrated());
}

TEST_F(FocusOps, ResetClearsResultsAndReappliesSavedSettings) {
  sys.RunFocus();
  sys.SetPowerCalibrated(1);
  sys.SetPropCursor(1, 1);
  sys.SetPropManualScale(1, 1);
  sys.SetAlignLive(0);
  sys.SetProfileLive(0);
  sys.SetPowerDensityLive(0);
  sys.SetPointingDataPresent(1);
  sys.SetSavedClipLevels(0.1, 0.9);
  sys.SetSavedWidthAdjustFactor(1.5);
  sys.SetSavedKEConversion(3, 0.8);
  dev->answers["SetWidthAdjustFactor"] = 2;  // refused: the working copy stays
  // Drops the calls of the run above, so that the log compared below holds those of the reset
  // alone.
  dev->ClearCalls();

  sys.ResetResults();

  EXPECT_EQ(0, sys.HasResults());
  EXPECT_EQ(0, sys.HasFocusPoints());
  EXPECT_EQ(0, sys.IsPowerCalibrated());
  VQFocusPoints p;
  sys.GetFocusPoints(p);
  EXPECT_EQ(-1, p.basePosition);
  EXPECT_EQ(-1, p.waistLocation[0]);
  EXPECT_EQ(-1, p.waistLocation[2]);
  EXPECT_EQ(0, p.error);
  int ci = -1, ce = -1, mi = -1, me = -1;
  sys.GetPropCursor(ci, ce);
  sys.GetPropManualScale(mi, me);
  EXPECT_EQ(0, ci);
  EXPECT_EQ(0, ce);
  EXPECT_EQ(1, mi);  // only the external manual scale is reset
  EXPECT_EQ(0, me);
  EXPECT_EQ(1, sys.IsAlignLive());
  EXPECT_EQ(1, sys.IsProfileLive());
  EXPECT_EQ(1, sys.IsPowerDensityLive());
  EXPECT_EQ(0, sys.HasPointingData());
  EXPECT_EQ(0, sys.HasSecMomData());
  // Comparing whole vectors fixes the order and number of calls too, and shows that the refused
  // width factor does not stop the KE conversion after it.
  const std::vector<std::string> expected = {"SetClipLevels(0.1,0.9)", "SetWidthAdjustFactor(1.5)",
                                             "SetKEConversion(3,0.8)"};
  EXPECT_EQ(expected, dev->Calls());
  double lo = 0, hi = 0, factor = 0, keFactor = 0;
  unsigned char keType = 0;
  sys.GetClipLevels(lo, hi);
  sys.GetWidthAdjustFactor(factor);
  sys.GetKEConversion(keType, keFactor);
  EXPECT_EQ(0.1, lo);
  EXPECT_EQ(0.9, hi);
  // The saved 1.5 was sent but refused, so the working factor is still 1.0.
  EXPECT_EQ(1.0, factor);
  EXPECT_EQ(3, keType);
  EXPECT_EQ(0.8, keFactor);
}

}  // namespace
