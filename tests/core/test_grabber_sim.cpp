// A live data set on the simulated head through the library: the data-grabber thread's
// readings follow the beam, a focus run through the data set gives the library's results,
// and a line that drops while the thread runs ends it, drops the device and posts 16000.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/VQDeviceLock.h"
#include "hwlink/hwlink.h"
#include "tests/core/support_sim.h"
#include "tests/core/test_system_fakes.h"

namespace {

using vqtest::SimLiveSystem;

// A library command under the device lock, as every caller beside the data-grabber
// thread must make it.
uint16_t Lib(uint16_t command, void* record) {
  VQDeviceLock lock;
  char message[256] = {};
  return cnvHandler(command, message, record, 0, 1);
}

float FrontX(VQSystem& s) {
  float p[4];
  s.GetLivePositions(&p[0], &p[1], &p[2], &p[3]);
  return p[0];
}

class LiveOnSim : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, sim.BringUpLive());
    ASSERT_EQ(1, System().IsDataGrabberStarted());
    // The first readings arrive.
    ASSERT_TRUE(WaitUntil([&] {
      float a = 0;
      System().GetLiveAzimuth(&a);
      return std::fabs(a - sim.Sim()->GetScenario().azimuth_deg) < 0.2;
    }));
  }
  VQSystem& System() { return sim.System(); }

  RecordingSink sink;
  SimLiveSystem sim;  // destroyed first: joins the grabber
};

TEST_F(LiveOnSim, ReadingsFollowTheSimulatedBeam) {
  VQSystem& s = System();
  float p[4], r[4], power = 0;
  s.GetLivePositions(&p[0], &p[1], &p[2], &p[3]);
  for (float v : p) EXPECT_LT(std::fabs(v), 200.0f);  // a centred beam
  EXPECT_EQ(1, s.IsBeamInRange());
  ASSERT_TRUE(WaitUntil([&] {
    s.GetLiveScaledPositions(&r[0], &r[1], &r[2], &r[3]);
    s.GetLivePower(&power);
    unsigned char profile[500];
    s.GetLiveProfile(profile);
    return std::all_of(r, r + 4, [](float v) { return v > 0.0f; }) && power > 0.0f &&
           *std::max_element(profile, profile + 500) > 0;
  }));

  const float before = FrontX(s);
  sim.Sim()->Modify([](headsim::Scenario& sc) { sc.centroid_x_mm = 1.0; });
  EXPECT_TRUE(WaitUntil([&] { return std::fabs(FrontX(s) - before) > 1000.0f; }));
  // Beyond the 11250 counts of the sensors' range.
  sim.Sim()->Modify([](headsim::Scenario& sc) { sc.centroid_x_mm = 12.0; });
  EXPECT_TRUE(WaitUntil([&] {
    s.GetLivePositions(&p[0], &p[1], &p[2], &p[3]);
    return s.IsBeamInRange() == 0;
  }));
  EXPECT_TRUE(sink.Posts().empty());
}

TEST_F(LiveOnSim, FocusRunGivesTheLibrarysResults) {
  VQSystem& s = System();
  ASSERT_EQ(0, s.RunFocus());  // while the grabber keeps reading
  EXPECT_EQ(1, s.HasResults());
  EXPECT_EQ(1, s.HasFocusPoints());
  ASSERT_EQ(0, s.RefreshFocusResults());

  VQFocusResults results;
  VQFocusPoints points;
  s.GetFocusResults(results);
  s.GetFocusPoints(points);
  hwl::VQResultsData raw;
  hwl::VQFocusData data;
  Lib(vqxGET_RESULTS_DATA, &raw);
  Lib(vqxGET_FOCUS_DATA, &data);
  EXPECT_EQ(VQFOCUS_SUCCESS, results.error);
  using R = hwl::VQResultsData;
  using F = hwl::VQFocusData;
  EXPECT_EQ(raw.Get<double>(R::kFocalLength), results.focalLength);
  double largest = 0.0;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(raw.Get<double>(R::Axis(R::kM2, k)), results.m2[k]);
    EXPECT_EQ(raw.Get<double>(R::Axis(R::kExtWaistDiameter, k)), results.ext2Wo[k]);
    EXPECT_EQ(raw.Get<double>(R::Axis(R::kExtZo, k)), results.extZo[k]);
    EXPECT_EQ(raw.Get<double>(R::Axis(R::kIntZr, k)), results.intZr[k]);
    EXPECT_EQ(raw.Get<double>(R::Axis(R::kGamma, k)), results.gamma[k]);
    const int segment = data.Get<int32_t>(F::Flag(k));
    EXPECT_EQ(segment * VQLENS_SEGMENT + data.Get<int32_t>(F::Edge(k)), points.waistLocation[k]);
    EXPECT_EQ(segment, points.segment[k]);
    for (int i = 0; i < VQFOCUS_POINTS; ++i)
      largest = std::max<double>(largest, points.external[k][2 * i + 1]);
  }
  EXPECT_EQ(data.Get<uint16_t>(F::kChannelA + 2 * 100), points.widthX[100]);
  EXPECT_EQ(data.Get<float>(F::kExternalX + 4 * 201), points.external[0][201]);
  double internalScale = 0, externalScale = 0;
  s.GetPropFullScales(internalScale, externalScale);
  EXPECT_EQ(largest, externalScale);
  double internalLimit = -1, smallest = -1;
  s.GetPropScaleLimits(internalLimit, smallest);
  EXPECT_EQ(static_cast<double>(
                static_cast<float>(std::min({results.ext2Wo[0], results.ext2Wo[1], results.ext2Wo[2]}))),
            smallest);
  const headsim::Truth truth = sim.Sim()->GetTruth();
  EXPECT_NEAR(truth.external[0].m2, results.m2[VQAXIS_X], 0.05 * truth.external[0].m2);

  // The lens goes to the R waist; the grabber reopens the profile stream and the live
  // beam values come from the radii there.
  s.MoveLens(-3);
  EXPECT_EQ(1, s.IsLensAtWaistR());
  EXPECT_NEAR(points.waistLocation[2] - VQLENS_SEGMENT * points.segment[2], sim.Sim()->MotorPosition(), 0.5);
  float m2 = 0.0f;
  ASSERT_TRUE(WaitUntil([&] {
    float r[4];
    s.GetLiveScaledPositions(&r[0], &r[1], &r[2], &r[3]);
    s.GetLiveM2(&m2);
    return m2 > 0.0f;
  }));
  // The two-plane estimate at the waist is close to the fitted M2, not equal to it.
  EXPECT_NEAR(results.m2[VQAXIS_R], m2, 0.2 * results.m2[VQAXIS_R]);
}

TEST_F(LiveOnSim, ADroppedLineEndsTheGrabberAndLeavesNoDevice) {
  VQSystem& s = System();
  VQFocusPoints points;
  s.GetFocusPoints(points);
  const int base = points.basePosition;
  sim.DropLine();
  ASSERT_TRUE(WaitUntil([&] { return s.GetDevice() == nullptr && !sink.Posts().empty(); }));
  const auto posts = sink.Posts();
  ASSERT_EQ(1u, posts.size());
  EXPECT_EQ(WM_COMMAND, posts[0].message);
  EXPECT_EQ(16000u, posts[0].wParam);

  // The no-device answers of the data set, and the last reading stays on show.
  EXPECT_EQ(5, s.RunFocus());
  EXPECT_EQ(5, s.RefitFocus());
  EXPECT_EQ(2, s.RefreshFocusResults());
  EXPECT_EQ(2, s.AcquireSecondMoments());
  float step = 2.0f;
  EXPECT_EQ(2, s.SetWavelength(1064.0, &step, 0));
  int clip = -1;
  s.SetNoiseClip(1);
  s.GetNoiseClip(clip);
  EXPECT_EQ(0, clip);
  s.MoveLens(1000);
  s.GetFocusPoints(points);
  EXPECT_EQ(base, points.basePosition);
  float azimuth = 0, later = 0;
  s.GetLiveAzimuth(&azimuth);
  EXPECT_NEAR(sim.Sim()->GetScenario().azimuth_deg, azimuth, 0.2);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));  // two passes, were there any
  s.GetLiveAzimuth(&later);
  EXPECT_EQ(azimuth, later);

  sim.DestroySystem();  // saves the settings without waiting for anything
  EXPECT_EQ(1u, sink.Posts().size());
}

}  // namespace
