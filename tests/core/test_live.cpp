// Live readings through the double buffer: the beam-in-range flag and the live beam values
// computed from the scaled radii and the last focus results.
#include <gtest/gtest.h>

#include <cmath>

#include "core/VQSystem.h"
#include "tests/core/test_system_fakes.h"

namespace {

class LiveValues : public ::testing::Test {
 protected:
  LiveValues() : dev(new FakeDevice(&sys)) {
    sys.AttachDevice(dev);
    float step = 2.0f;
    sys.SetWavelength(632.8, &step, 0);
    // The lens parked at the Y waist in the first segment.
    dev->points.waistLocation[0] = 900;
    dev->points.waistLocation[1] = 300;
    dev->points.waistLocation[2] = 2500;
    for (int& seg : dev->points.segment) seg = 0;
    dev->results.gamma[1] = 4.0;
    dev->results.extZo[1] = 0.3;
    dev->results.extZr[1] = 0.4;
    dev->results.intZr[1] = 8.0;
  }

  void RunAtYWaist() {
    sys.MoveLens(300);
    ASSERT_EQ(0, sys.RunFocus());
    ASSERT_EQ(0, sys.RefreshFocusResults());
    ASSERT_EQ(1, sys.IsLensAtWaistY());
    ASSERT_EQ(0, sys.IsLensAtWaistX());
  }

  // Lets the data-grabber thread deliver these readings to the front buffer.
  void Deliver(const float positions[4], const float scaled[4]) {
    {
      auto lock = dev->Lock();
      std::copy(positions, positions + 4, dev->positions);
      std::copy(scaled, scaled + 4, dev->scaled);
    }
    if (!sys.IsDataGrabberStarted()) sys.StartDataGrabber();
    ASSERT_TRUE(WaitUntil([&] {
      float p[4], s[4];
      sys.GetLivePositions(&p[0], &p[1], &p[2], &p[3]);
      sys.GetLiveScaledPositions(&s[0], &s[1], &s[2], &s[3]);
      return std::equal(p, p + 4, positions) && std::equal(s, s + 4, scaled);
    }));
  }

  QuickSleeps quick;
  VQSystem sys;
  FakeDevice* dev;  // owned by sys
};

const float kCentred[4] = {0, 0, 0, 0};
const float kYWaistRadii[4] = {0.9f, 0.5f, 1.1f, 0.7f};

TEST_F(LiveValues, BeamValuesAtTheYWaist) {
  RunAtYWaist();
  Deliver(kCentred, kYWaistRadii);
  const float k = static_cast<float>(3.1415927f / (632.8 / 1000000.0));
  const float w = 0.5f, r = 0.7f;
  const float m2 = std::sqrt(std::fabs(r * r - w * w) / 6638.99f) * k * w;
  float got = 0, wo = 0, wd = 0, ewo = 0, ewe = 0, idiv = 0, ediv = 0;
  sys.GetLiveM2(&got);
  sys.GetLiveInternalWidths(&wo, &wd);
  sys.GetLiveExternalWidths(&ewo, &ewe);
  sys.GetLiveInternalDivergence(&idiv);
  sys.GetLiveExternalDivergence(&ediv);
  EXPECT_FLOAT_EQ(m2, got);
  EXPECT_FLOAT_EQ(1.0f, wo);
  EXPECT_FLOAT_EQ(std::sqrt(6638.99f / 64.0f + 1.0f), wd);
  EXPECT_FLOAT_EQ(2.0f, ewo);
  EXPECT_FLOAT_EQ(std::sqrt(0.3f * 0.3f / (0.4f * 0.4f) + 1.0f) * 2.0f, ewe);
  EXPECT_FLOAT_EQ(2.0f * m2 / k * 2000.0f, idiv);
  EXPECT_FLOAT_EQ(2.0f * m2 / (k * 2.0f) * 2000.0f, ediv);
}

TEST_F(LiveValues, RadialWaistInTheSecondSegmentTakesTheSecondPair) {
  dev->points.waistLocation[1] = 2600;  // neither X nor Y at the lens
  for (int& seg : dev->points.segment) seg = 1;
  sys.MoveLens(2500);
  ASSERT_EQ(0, sys.RunFocus());
  ASSERT_EQ(1, sys.IsLensAtWaistR());
  dev->results.intZr[2] = 5.0;
  dev->results.extZr[2] = 1.0;
  dev->results.gamma[2] = 1.0;
  sys.RefreshFocusResults();
  const float radii[4] = {0.3f, 0.4f, 0.6f, 0.8f};
  Deliver(kCentred, radii);
  float wo = 0, wd = 0;
  sys.GetLiveInternalWidths(&wo, &wd);
  EXPECT_FLOAT_EQ(2.0f * std::sqrt((0.64f + 0.36f) / 2.0f), wo);  // w from the second pair
}

TEST_F(LiveValues, NothingComputedWithoutValidInputs) {
  // Without results the getters leave their outputs alone.
  Deliver(kCentred, kYWaistRadii);
  float out = -7;
  sys.GetLiveM2(&out);
  EXPECT_EQ(-7.0f, out);

  // Results, but the lens at none of the waists: the construction values stay.
  sys.MoveLens(1000);
  ASSERT_EQ(0, sys.RunFocus());
  float s[4];
  sys.GetLiveScaledPositions(&s[0], &s[1], &s[2], &s[3]);
  float wo = 0, wd = 0;
  sys.GetLiveM2(&out);
  sys.GetLiveInternalWidths(&wo, &wd);
  EXPECT_EQ(0.0f, out);
  EXPECT_EQ(1.0f, wo);
  EXPECT_EQ(1.0f, wd);

  // At the Y waist with a zero Rayleigh range, or no beam at all: still nothing.
  sys.MoveLens(300);
  dev->results.intZr[1] = 0.0;
  sys.RefreshFocusResults();
  sys.GetLiveScaledPositions(&s[0], &s[1], &s[2], &s[3]);
  sys.GetLiveM2(&out);
  EXPECT_EQ(0.0f, out);
  Deliver(kCentred, kCentred);
  dev->results.intZr[1] = 8.0;
  sys.RefreshFocusResults();
  sys.GetLiveScaledPositions(&s[0], &s[1], &s[2], &s[3]);
  sys.GetLiveM2(&out);
  sys.GetLiveInternalWidths(&wo, &wd);
  EXPECT_EQ(0.0f, out);
  EXPECT_EQ(1.0f, wo);
}

TEST_F(LiveValues, NothingComputedWithoutAWavelength) {
  VQSystem s;
  auto* d = new FakeDevice(&s);
  d->points = dev->points;
  d->results = dev->results;
  std::copy(kYWaistRadii, kYWaistRadii + 4, d->scaled);
  s.AttachDevice(d);
  s.MoveLens(300);
  ASSERT_EQ(0, s.RunFocus());
  s.StartDataGrabber();
  ASSERT_TRUE(WaitUntil([&] {
    float r[4];
    s.GetLiveScaledPositions(&r[0], &r[1], &r[2], &r[3]);
    return r[1] == 0.5f;
  }));
  float out = -7;
  s.GetLiveM2(&out);
  EXPECT_EQ(0.0f, out);
}

TEST_F(LiveValues, BeamInRangeBoundary) {
  const float limit = 11250.0f;
  const float above = std::nextafter(limit, 20000.0f);
  struct Case {
    float p[4];
    int inRange;
  };
  const Case cases[] = {
      {{limit, 0, 0, 11000}, 1}, {{0, -limit, limit - 1, 0}, 1}, {{above, 0, 0, 0}, 0},
      {{0, 0, 0, -above}, 0},    {{8000, 8000, 0, 0}, 0},  // the radius counts, not each co-ordinate
  };
  for (const Case& c : cases) {
    Deliver(c.p, kCentred);
    EXPECT_EQ(c.inRange, sys.IsBeamInRange()) << c.p[0] << " " << c.p[1] << " " << c.p[2] << " " << c.p[3];
  }
}

}  // namespace
