// The run's numbers on a data set: the start, the samples and their time stamps, the
// result records and the value tables that the live pass rewrites, and the file view's
// references from an opened pointing file.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <string>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "modes/pointing/VQPointingCalc.h"
#include "platform/win/clock.h"
#include "tests/core/test_datafile_util.h"

namespace {

// Local time is UTC and the wall clock stands where the test puts it.
class TestClock {
 public:
  TestClock() {
    vqwin::SetWallClock([this] { return now; });
  }
  time_t now = 1710428966;  // 03/14/2024 15:09:26 UTC

 private:
  vqtest::PinnedClock m_utc;  // restores the clock and the time zone
};

void Load(VQSystem& s, const char* name, int wantType) {
  int type = 0;
  ASSERT_EQ(0, LoadDataFile(vqtest::FixturePath(name), s, type));
  ASSERT_EQ(wantType, type);
}

VQPointingValues Values(const VQSystem& s, int index, bool relative) {
  VQPointingValues v;
  if (relative) s.GetPointingRelValues(index, v.angleX, v.angleY, v.transX, v.transY);
  else s.GetPointingValues(index, v.angleX, v.angleY, v.transX, v.transY);
  return v;
}

bool IsZero(const VQPointingValues& v) {
  return v.angleX == 0 && v.angleY == 0 && v.transX == 0 && v.transY == 0;
}

// A live data set with focus results (those of the hand-written focus run: Zo of R
// 13.125 mm, focal length 25.40 mm, h1 of R 12.38 mm) and pointing data.
class PointingLive : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Load(live, "focusrun.frd", VQFILE_FRD));
    ASSERT_EQ(1, live.HasResults());
    live.SetPointingDataPresent(1);
    // Left over from an earlier run.
    for (int i = 0; i < VQSystem::kPointingTableSize; ++i) {
      live.SetPointingValues(i, 7, 7, 7, 7);
      live.SetPointingRelValues(i, 7, 7, 7, 7);
    }
    calc.m_filter = 0;
    calc.m_mode = VQPointingCalc::kTranslational;
    calc.m_option = VQPointingCalc::kAbsolute;
    calc.m_transDistance = 0.5f;
  }

  // A sample that moves with its index (sensor counts).
  static VQPointingSample Moving(int i) {
    return {100.0f + 10 * i, -50.0f + 3 * i, 20.0f - 4 * i, 35.0f + 2 * i};
  }

  TestClock clock;
  VQSystem live;
  VQPointingCalc calc;
};

TEST_F(PointingLive, StartSamplesRecordsAndValueTables) {
  calc.BeginRun(live);  // the data set has no device: the live positions read 0
  EXPECT_EQ(1, calc.m_count);
  EXPECT_EQ(1, live.GetPointingSampleCount());
  EXPECT_EQ(0.013125f, calc.m_zo2);
  EXPECT_DOUBLE_EQ(0.0254, calc.m_focalLength);
  EXPECT_DOUBLE_EQ(12.38, calc.m_rh1b);
  for (float r : calc.m_refs) EXPECT_EQ(0.0f, r);
  EXPECT_EQ("03/14/2024 15:09:26", calc.m_results[0].timeStamp);
  EXPECT_EQ("", calc.m_results[1].timeStamp);
  // Every index starts at 0 with the run.
  for (int i = 0; i < VQSystem::kPointingTableSize; ++i) {
    ASSERT_TRUE(IsZero(Values(live, i, false))) << i;
    ASSERT_TRUE(IsZero(Values(live, i, true))) << i;
  }

  // The view repaints before the first tick: with filter None index 1 gets sample 0.
  calc.m_samples[0] = Moving(0);
  ASSERT_EQ(1, calc.ComputeLivePass(live));
  EXPECT_FALSE(IsZero(Values(live, 1, false)));

  // Four ticks, one second apart; each sample keeps the time it was taken.
  for (int i = 1; i <= 4; ++i) {
    clock.now += 1;
    ASSERT_EQ(1, calc.TakeSample(live));
    calc.m_samples[i] = Moving(i);
  }
  EXPECT_EQ(5, calc.m_count);
  EXPECT_EQ(5, live.GetPointingSampleCount());
  clock.now += 60;  // the redraw comes later
  ASSERT_EQ(1, calc.ComputeLivePass(live));

  const char* stamps[] = {"03/14/2024 15:09:26", "03/14/2024 15:09:27", "03/14/2024 15:09:28",
                          "03/14/2024 15:09:29", "03/14/2024 15:09:30"};
  float before[5];
  for (int i = 0; i < 5; ++i) {
    const VQPointingResult& r = calc.m_results[i];
    EXPECT_EQ(i, r.index);
    EXPECT_EQ(stamps[i], r.timeStamp);
    EXPECT_EQ(1, r.present);
    // The filtered value after sample i, x 1000; rows 0 and 1 included.
    EXPECT_EQ(static_cast<float>(calc.m_trace[i].xAfter * 1000), r.x);
    EXPECT_EQ(static_cast<float>(calc.m_trace[i].yAfter * 1000), r.y);
    EXPECT_NE(0.0f, r.x);
    before[i] = r.x;
  }

  // Index m_count holds the newest sample's values as computed and less the first-N
  // means; the indexes that no computing pass wrote still hold 0.
  double rx, ry, fx, fy, v[4];
  VQPointingCalc::SampleMetres(Moving(4), calc.m_refs, rx, ry, fx, fy);
  calc.ComputeAngleTranslation(calc.m_zo2, calc.m_focalLength, calc.m_transDistance, rx, ry, fx, fy, v[0],
                               v[1], v[2], v[3]);
  const VQPointingValues got = Values(live, 5, false), rel = Values(live, 5, true);
  EXPECT_EQ(float(v[0]), got.angleX);
  EXPECT_EQ(float(v[1]), got.angleY);
  EXPECT_EQ(float(v[2]), got.transX);
  EXPECT_EQ(float(v[3]), got.transY);
  EXPECT_EQ(float(v[0] - calc.m_firstMeans[0]), rel.angleX);
  EXPECT_EQ(float(v[3] - calc.m_firstMeans[3]), rel.transY);
  for (int i : {0, 2, 3, 4, 6, 600}) {
    EXPECT_TRUE(IsZero(Values(live, i, false))) << i;
    EXPECT_TRUE(IsZero(Values(live, i, true))) << i;
  }

  // The radial extremes and the polar clamp follow the last pass.
  EXPECT_DOUBLE_EQ(std::hypot(calc.m_maxX, calc.m_maxY), calc.m_maxR);
  EXPECT_DOUBLE_EQ(std::hypot(calc.m_minX, calc.m_minY), calc.m_minR);
  EXPECT_EQ(90, calc.PlotUnits(calc.m_fullScale));
  EXPECT_EQ(-45, calc.PlotUnits(-calc.m_fullScale / 2));
  EXPECT_GT(calc.PolarLimit(), 0);
  EXPECT_LE(calc.PolarLimit(), 90);

  // Another filter: every record is rewritten, the stamps stay.
  calc.m_filter = 3;
  ASSERT_EQ(1, calc.ComputeLivePass(live));
  for (int i = 1; i < 5; ++i) {
    EXPECT_NE(before[i], calc.m_results[i].x) << i;
    EXPECT_EQ(stamps[i], calc.m_results[i].timeStamp);
  }
}

// The live view computes only while its data set has focus results and pointing data;
// otherwise the records read absent and the tables keep what they hold.
TEST_F(PointingLive, NoComputationWithoutResultsOrPointingData) {
  calc.BeginRun(live);
  for (int i = 1; i < 6; ++i) calc.TakeSample(live);
  ASSERT_EQ(1, calc.ComputeLivePass(live));
  const VQPointingValues stored = Values(live, 6, false);

  live.SetPointingDataPresent(0);  // a focus run cleared it
  EXPECT_EQ(0, calc.ComputeLivePass(live));
  EXPECT_EQ(0, calc.m_statsPresent);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(0, calc.m_results[i].present) << i;
  EXPECT_EQ(stored.transX, Values(live, 6, false).transX);

  VQSystem noResults;
  noResults.SetPointingDataPresent(1);
  EXPECT_EQ(0, calc.ComputeLivePass(noResults));
}

TEST_F(PointingLive, SamplingStopsAt600) {
  calc.BeginRun(live);
  int taken = 1;
  while (calc.TakeSample(live)) ++taken;
  EXPECT_EQ(600, taken);
  EXPECT_EQ(600, calc.m_count);
  EXPECT_EQ(600, live.GetPointingSampleCount());
  EXPECT_EQ(0, calc.TakeSample(live));
}

// The file view repeats the start's averaging on the saved sample 0: the start means come
// out as that sample exactly, and the run constants come from the file.
TEST(PointingFile, ReferencesFromTheSavedStart) {
  VQSystem file;
  ASSERT_NO_FATAL_FAILURE(Load(file, "pointing.ptd", VQFILE_PTD));
  for (int option : {VQPointingCalc::kAbsolute, VQPointingCalc::kRelative}) {
    VQPointingCalc c;
    c.m_option = option;
    const VQPointingSample s0 = {100.3f, -0.1f, 12345.678f, -7.7f};
    c.m_samples[0] = s0;
    c.ComputeFileReferences(file);
    EXPECT_EQ(s0.frontX, c.m_samples[0].frontX);
    EXPECT_EQ(s0.rearY, c.m_samples[0].rearY);
    EXPECT_EQ(-s0.frontX, c.m_startMeans[0]);
    EXPECT_EQ(-s0.frontY, c.m_startMeans[1]);
    EXPECT_EQ(s0.rearX, c.m_startMeans[2]);
    EXPECT_EQ(s0.rearY, c.m_startMeans[3]);
    for (float r : c.m_refs) EXPECT_EQ(0.0f, r);
    EXPECT_EQ(static_cast<float>(static_cast<double>(12.345f) * 0.001), c.m_zo2);
    EXPECT_DOUBLE_EQ(0.0508, c.m_focalLength);
    EXPECT_DOUBLE_EQ(6.789, c.m_rh1b);
  }
}

}  // namespace
