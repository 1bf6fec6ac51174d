// The pointing values of the live beam against values worked out by hand (in exact decimal
// arithmetic) from the two-plane formula: the positions from the sensor centres, the rear
// sensor mirrored, the undefined crossing distances.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/remote/fixtures.h"
#include "tests/remote/harness.h"

namespace {

constexpr double k = 3.54e-7;  // metres per count

void ExpectNear(double expected, double actual) {
  EXPECT_NEAR(expected, actual, 1e-12 * std::fabs(expected));
}

class PointingMath : public ::testing::Test {
 protected:
  PointingMath() : fixture(vqtest::MakeFixture(WithResults())), server(&fixture->sys) {}
  static vqtest::FixtureState WithResults() {
    vqtest::FixtureState state;
    state.results = true;
    return state;
  }
  std::unique_ptr<vqtest::Fixture> fixture;  // h1 R 3.75 mm
  vqtest::ScriptedServer server;
};

TEST_F(PointingMath, HandWorkedValues) {
  double ax = 0, ay = 0, tx = 0, ty = 0;
  // Zo2 0.05 m, f 0.1 m, D 0.5 m; front (1000, -2000) counts, rear (500, 300) read mirrored.
  EXPECT_EQ(0,
            server.io.PointingMath(0.05, 0.1, 0.5, -500 * k, -300 * k, 1000 * k, -2000 * k, ax, ay, tx, ty));
  ExpectNear(0.0050296685082872926, ax);
  ExpectNear(0.0026322909760589318, ay);
  ExpectNear(0.0023470061464088399, tx);
  ExpectNear(0.0008306452992633517, ty);
}

TEST_F(PointingMath, UndefinedCrossingDistances) {
  double ax = 1, ay = 1, tx = 1, ty = 1;
  // Front and rear X both centred: the X denominator is exactly 0, its crossing distance 100.
  EXPECT_EQ(1, server.io.PointingMath(0.05, 0.1, 0.0, 0.0, -300 * k, 0.0, -2000 * k, ax, ay, tx, ty));
  EXPECT_EQ(0.0, ax);
  EXPECT_EQ(0.0, tx);  // (100 - h) x angle X, with angle X 0
  EXPECT_TRUE(std::isfinite(ay) && std::isfinite(ty));
  EXPECT_EQ(3, server.io.PointingMath(0.05, 0.1, 0.0, 0.0, 0.0, 0.0, 0.0, ax, ay, tx, ty));
  EXPECT_EQ(0.0, ty);
}

TEST(ComputePointing, TheLiveBeamFromTheSensorCentres) {
  vqtest::FixtureState state;
  state.results = true;
  auto fixture = vqtest::MakeFixture(state);
  vqtest::ScriptedServer server(&fixture->sys);
  // Positions 1000.7, -2000.2, 500.9, 300.4 counts; focal length 100 mm, internal Zo R 52 mm
  // (0.052 in single precision), h1 R 3.75 mm; D 0.5 m. Results in mrad and mm.
  double v[4];
  server.io.ComputePointing(0.5, v[0], v[1], v[2], v[3]);
  ExpectNear(4.8992816980109026, v[0]);
  ExpectNear(2.4845192577456903, v[1]);
  ExpectNear(2.2692630107815424, v[2]);
  ExpectNear(0.7425364122190814, v[3]);
}

}  // namespace
