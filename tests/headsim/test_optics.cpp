// The optics against closed forms: beam radius on the planes through a thin lens and a
// thick singlet (Newtonian imaging of a Gaussian between principal planes), the knife-edge
// width against a numerical knife-edge scan, the doublet's focal length over wavelength,
// and the second-moment width of the streamed profile.
#include <gtest/gtest.h>

#include <cmath>

#include "headsim/head.h"
#include "headsim/optics.h"
#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "tests/headsim/sim_test_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// W on a plane at distance `behind` from the rear principal plane, for a waist `before`
// in front of the front principal plane, through a lens of focal length F.
double ImagedRadius(double w0, double m2, double lambdaMm, double F, double before, double behind) {
  double zr = kPi * w0 * w0 / (m2 * lambdaMm);
  double z = before - F;  // waist in front of the front focal point
  double den = z * z + zr * zr;
  double zImage = F * F * z / den;  // image waist behind the back focal point
  double zrImage = F * F * zr / den;
  double w0Image = w0 * F / std::sqrt(den);
  double d = behind - F - zImage;
  return w0Image * std::sqrt(1 + (d / zrImage) * (d / zrImage));
}

struct ThickLens {
  double F, h1, h2;  // principal planes from the front and the rear vertex
};

ThickLens Lensmaker(double n, double r1, double r2, double t) {
  ThickLens l;
  l.F = 1.0 / ((n - 1) * (1 / r1 - 1 / r2 + (n - 1) * t / (n * r1 * r2)));
  l.h1 = -l.F * (n - 1) * t / (n * r2);
  l.h2 = -l.F * (n - 1) * t / (n * r1);
  return l;
}

headsim::OpticalSetup SingletSetup(double thickness, const headsim::AxisBeam& beam) {
  headsim::Scenario s;
  s.caustic = headsim::Caustic::Physical;
  headsim::OpticalSetup setup = headsim::SetupFromScenario(s);
  setup.lens.e1.tMm = thickness;
  setup.beam[0] = setup.beam[1] = beam;
  return setup;
}

TEST(Optics, PlaneRadiusMatchesClosedFormsThroughThinAndThickSinglets) {
  const headsim::AxisBeam beams[] = {{0.5, 1.2, 300}, {0.3, 1.0, -50}, {1.0, 1.5, 900}, {0.15, 3.0, 120}};
  int checked = 0;
  for (double thickness : {0.0, 5.0}) {
    for (const headsim::AxisBeam& beam : beams) {
      headsim::OpticalSetup setup = SingletSetup(thickness, beam);
      headsim::Optics optics(setup);
      double n = optics.Index();
      ThickLens lens = Lensmaker(n, setup.lens.e1.r1Mm, setup.lens.e1.r2Mm, thickness);
      EXPECT_NEAR(optics.FocalLengthMm(), lens.F, 1e-9 * lens.F);
      for (double x : {0.0, 400.0, 955.0, 1612.5, 2090.0}) {
        for (int plane = 0; plane < 2; ++plane) {
          double rear = setup.planeOneZ - setup.lensSum - x * setup.stepMm;
          double front = rear - thickness;
          double before = (front + lens.h1) + beam.zo_mm;  // waist at Z = -zo
          double behind = optics.PlaneZ(plane) - (rear + lens.h2);
          double expected =
              ImagedRadius(beam.w0_mm, beam.m2, setup.wavelengthNm * 1e-6, lens.F, before, behind);
          double got = optics.Radius(0, plane, x);
          EXPECT_NEAR(got, expected, 1e-3 * expected)
              << "t " << thickness << " w0 " << beam.w0_mm << " x " << x << " plane " << plane;
          ++checked;
        }
      }
    }
  }
  EXPECT_EQ(checked, 80);
}

TEST(Optics, RigidCausticIsThePhysicalImageAtTheWaistPosition) {
  for (const headsim::Scenario& s : {headsim::PresetRoundBeam(), headsim::PresetAccuracy(1.5, 1)}) {
    headsim::OpticalSetup rigid = headsim::SetupFromScenario(s);
    headsim::OpticalSetup physical = rigid;
    physical.caustic = headsim::Caustic::Physical;
    headsim::Optics r(rigid), p(physical);
    const headsim::InternalWaist& w = r.Waist(0);
    ASSERT_TRUE(w.found);
    EXPECT_EQ(w.plane, s.name == "round" ? 0 : 1);
    EXPECT_NEAR(r.Radius(0, w.plane, w.lensCounts), p.Radius(0, w.plane, w.lensCounts), 1e-9);
    EXPECT_NEAR(r.Radius(0, w.plane, w.lensCounts), w.w0Mm, 1e-12);
    // the rigid caustic keeps its waist while the lens moves: a translated hyperbola
    double dz = 300 * rigid.stepMm;
    double expected = w.w0Mm * std::sqrt(1 + (dz / w.zrMm) * (dz / w.zrMm));
    EXPECT_NEAR(r.Radius(0, w.plane, w.lensCounts + 300), expected, 1e-12);
    // the physical image slides: 300 counts away its radius differs
    EXPECT_GT(std::fabs(p.Radius(0, w.plane, w.lensCounts + 300) - expected), 1e-4 * expected);
    // Gamma and the internal Rayleigh range follow Newtonian imaging of the external beam
    double zrExt = kPi * s.x.w0_mm * s.x.w0_mm / (s.x.m2 * s.wavelength_nm * 1e-6);
    EXPECT_NEAR(w.gamma * w.zrMm, zrExt, 1e-9 * zrExt);
  }
}

// Knife-edge scan of a Gaussian of 1/e² radius W: the edge positions where the passed power
// crosses the two fractions, found on a fine grid of the numerically integrated profile.
double NumericKnifeEdge(double W, double low, double high) {
  const int n = 200001;
  double span = 4 * W, dx = 2 * span / (n - 1), total = 0;
  std::vector<double> passed(n);
  for (int i = 0; i < n; ++i) {
    double x = -span + i * dx;
    total += std::exp(-2 * x * x / (W * W)) * dx;
    passed[static_cast<size_t>(i)] = total;
  }
  auto crossing = [&](double f) {
    for (int i = 1; i < n; ++i) {
      double a = passed[static_cast<size_t>(i - 1)] / total, b = passed[static_cast<size_t>(i)] / total;
      if (a < f && b >= f) return -span + (i - 1 + (f - a) / (b - a)) * dx;
    }
    return 0.0;
  };
  return crossing(high) - crossing(low);
}

TEST(Optics, KnifeEdgeWidthMatchesAKnifeEdgeScan) {
  struct Clip {
    uint8_t high, low;
  };
  for (Clip c : {Clip{173, 82}, Clip{204, 52}, Clip{128, 128}}) {
    headsim::SimDriver head;
    simtest::Vendor(head, vqusb::kDirectionOut, 0xA3, 0xA020, c.high, 1);
    simtest::Vendor(head, vqusb::kDirectionOut, 0xA3, 0xA021, c.low, 1);
    double high = (50 + 0.196 * c.high) / 100, low = 0.196 * (c.low - 1) / 100;
    for (double lens : {0.0, 955.0, 1500.0}) {
      simtest::In(head, 0xB2, static_cast<uint16_t>(lens), 1);
      simtest::Reply r = simtest::In(head, 0xB7, 0, 0, 8);
      head.WithHead([&](headsim::Head& h) {
        for (int plane = 0; plane < 2; ++plane) {
          double W = h.GetOptics().Radius(0, plane, lens);
          double width = h.ClipWidth(W);
          EXPECT_NEAR(width, NumericKnifeEdge(W, low, high), 1e-3 * width) << int(c.high) << " " << lens;
          // word 1 is X on plane 0, word 2 X on plane 1: the width in 0.354 µm counts, rounded
          double word = r.Word(plane == 0 ? 1 : 2);
          EXPECT_NEAR(word, width / headsim::kWordMm, 0.5);
        }
      });
    }
  }
  EXPECT_NEAR(headsim::KnifeEdgeFactor(0.16, 0.84), 0.99446, 1e-5);
}

TEST(Optics, DoubletHoldsItsFocalLengthAtTheGapItsRecordAsks) {
  const headsim::LensSpec& doublet = headsim::CatalogLens(1);
  for (double nm : {400.0, 632.8, 1064.0}) {
    double gap = headsim::TargetDoubletGap(doublet, nm);
    headsim::Abcd m = headsim::LensMatrix(doublet, doublet.glass.Index(nm), gap);
    double n = doublet.glass.Index(nm);
    // two thick elements combined between their principal planes
    ThickLens e1 = Lensmaker(n, doublet.e1.r1Mm, doublet.e1.r2Mm, doublet.e1.tMm);
    ThickLens e2 = Lensmaker(n, doublet.e2.r1Mm, doublet.e2.r2Mm, doublet.e2.tMm);
    double d = gap - e1.h2 + e2.h1;
    double F = 1 / (1 / e1.F + 1 / e2.F - d / (e1.F * e2.F));
    EXPECT_NEAR(headsim::FocalLength(m), F, 1e-9 * F) << nm;
    EXPECT_NEAR(F, 100.0, 0.05) << nm;
  }
}

// Reads one streamed buffer and assembles the two channels as the library does.
void ReadChannels(headsim::SimDriver& head, std::vector<int>& a, std::vector<int>& b) {
  uint8_t block[20];
  vqusb::EncodeIsoControl(vqusb::IsoControl{}, block);
  std::vector<uint8_t> buf(13680);
  DWORD got = 0;
  ASSERT_TRUE(head.Ioctl(vqusb::kIoctlReadIsoBuffer, block, 20, buf.data(), 13680, &got));
  a.assign(500, 0);
  b.assign(500, 0);
  DWORD n = got / 114;
  int taken = 0;
  for (DWORD p = 0; p < n && taken < 10; ++p) {
    if (vqusb::GetU32(&buf[n * 102 + p * 12 + 4]) != 102) continue;
    int id = buf[p * 102 + 1];
    std::vector<int>& ch = id <= 6 ? a : b;
    if (id < 2 || id > 11) continue;
    int first = (id <= 6 ? id - 2 : id - 7) * 100;
    for (int i = 0; i < 100; ++i)
      ch[static_cast<size_t>(first + i)] = buf[p * 102 + 2 + static_cast<size_t>(i)];
    ++taken;
  }
}

TEST(Optics, StreamedProfileHasTheSecondMomentDiameterOfTheBeam) {
  headsim::Scenario s;
  s.profile_background = 0;
  headsim::SimDriver head(s);
  uint8_t iso[20];
  vqusb::EncodeIsoControl(vqusb::IsoControl{}, iso);
  DWORD got = 0;
  ASSERT_TRUE(head.Ioctl(vqusb::kIoctlStartIsoStream, iso, 20, nullptr, 0, &got));
  // the program's reference and focal plane set-up for the 10 µm pinhole
  simtest::Vendor(head, vqusb::kDirectionOut, 0xB1, 0xA025, (1575 - 1361) * 32, 2);
  simtest::Vendor(head, vqusb::kDirectionOut, 0xB1, 0xA026, (1575 - 1353) * 32, 2);
  simtest::Vendor(head, vqusb::kDirectionOut, 0xA3, 0xA028, 101 - 95, 1);
  simtest::Vendor(head, vqusb::kDirectionOut, 0xA3, 0xA029, 101 - 96, 1);
  struct Case {
    uint16_t lens;
    uint16_t gainCode;
    int plane;
  };
  for (Case c : {Case{200, 0, 0}, Case{200, 0, 1}, Case{700, 5, 0}, Case{0, 1, 1}}) {
    simtest::In(head, 0xB2, c.lens, 1);
    simtest::In(head, 0xBC, static_cast<uint16_t>(c.gainCode * 16), 0, 1);
    std::vector<int> a, b;
    ReadChannels(head, a, b);
    const std::vector<int>& v = c.plane == 0 ? a : b;
    double pitch = (c.plane == 0 ? 6 : 5) * 0.0005;
    double s0 = 0, s1 = 0, s2 = 0, peak = 0;
    for (int i = 0; i < 500; ++i) {
      s0 += v[static_cast<size_t>(i)];
      s1 += i * v[static_cast<size_t>(i)];
      s2 += double(i) * i * v[static_cast<size_t>(i)];
      peak = std::max(peak, double(v[static_cast<size_t>(i)]));
    }
    SCOPED_TRACE(testing::Message() << "lens " << c.lens << " plane " << c.plane);
    ASSERT_GT(peak, 60) << "a usable signal";
    ASSERT_LT(peak, 255) << "not saturated";
    double centre = s1 / s0, sigma = std::sqrt(s2 / s0 - centre * centre);
    double W = 0;
    head.WithHead([&](headsim::Head& h) { W = h.GetOptics().Radius(0, c.plane, c.lens); });
    EXPECT_NEAR(4 * sigma, 2 * W / pitch, 1.0);
    EXPECT_NEAR(centre, 250, 1.0) << "centred by the default delay";
  }
}

}  // namespace
