// The second-moment analysis: a Gaussian profile's radial diameter and 4σ width, the
// window, background and clip rules, degenerate profiles, and command 13 on a scripted head.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "hwlink/Library.h"
#include "hwlink/SecondMoment.h"
#include "hwlink/hwlink.h"
#include "tests/hwlink/support_fakehead.h"

namespace {

using sm = hwl::VQSecondMomentData;
using hwl::LoadAt;

// Feeds synthetic Gaussian lines, whose width is known in advance, to the second-moment analysis
// and compares the result image with values worked out by hand. The first tests call the passes
// directly on an image filled with a marker byte, which also shows what is left unwritten. The
// later ones send command 13 through the library, where a successful run needs an initialised head
// and a valid focus, and the profile comes either from the record or from the stream.
constexpr double kPitch = 0.01;  // mm per sample at width value 20

// A line through the centre of a Gaussian beam of 1/e² radius W samples.
std::vector<int32_t> Gaussian(double centre, double W, double peak, double background = 0.0) {
  std::vector<int32_t> v(hwl::kProfileSamples);
  // W is the 1/e² radius, so σ is W/2 and 4σ is 2W. With centre 250, W 40 and peak 200, sample 290
  // is 200·exp(-2), about 27.07, stored as 27. Rounding turns the far tails into the plain
  // background value.
  for (int i = 0; i < hwl::kProfileSamples; ++i)
    v[i] = static_cast<int32_t>(
        std::lround(background + peak * std::exp(-2.0 * (i - centre) * (i - centre) / (W * W))));
  return v;
}

hwl::SecondMomentOptions Options() {
  hwl::SecondMomentOptions o;
  o.truncOn = 1;
  o.truncWide = 1;
  o.backgroundOn = 1;
  o.source = 1;
  return o;
}

// The external radius is ten times the internal one, so results of pass 0 and pass 1 differ by a
// known factor. The waist is in mm: 40 samples at the test pitch are 0.4, which gives 4.0 outside.
hwl::SecondMomentBeam Beam(double w0R) {
  hwl::SecondMomentBeam b;
  b.m2R = 1.2;
  b.w0R = w0R;
  b.magnification = 10.0;
  b.WeR = 10.0 * w0R;
  return b;
}

// Holds the result image and the options for one run. Options are set before Run and can be read
// afterwards, because the passes change them in place. The 0xA5 fill lets a test recognise bytes
// that the analysis left alone.
struct Analysis {
  std::vector<uint8_t> image = std::vector<uint8_t>(sm::kSize, 0xA5);
  hwl::SecondMomentOptions options = Options();
  double Array(int k, int pass) const { return LoadAt<double>(image.data(), sm::Array(k, pass)); }
  int32_t Int(size_t off) const { return LoadAt<int32_t>(image.data(), off); }
  double Double(size_t off) const { return LoadAt<double>(image.data(), off); }
  void Run(const std::vector<int32_t>& raw, const hwl::SecondMomentBeam& beam, int32_t widthValue = 20) {
    hwl::RunSecondMomentPasses(image.data(), raw.data(), widthValue, options, beam);
  }
};

TEST(SecondMoment, GaussianProfileGivesTwiceItsRadius) {
  struct Case {
    double centre, W;
    bool truncate;
  } cases[] = {{250.0, 40.0, true},
               {250.0, 40.0, false},
               {200.3, 25.0, true},
               {310.0, 60.0, false},
               {240.0, 12.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "centre " << c.centre << " W " << c.W << " truncation " << c.truncate);
    Analysis a;
    a.options.truncOn = c.truncate;
    // The waist handed over matches the line's own radius, as the truncation window is sized from
    // the beam record and not from the profile.
    a.Run(Gaussian(c.centre, c.W, 200.0, 3.0), Beam(c.W * kPitch));
    EXPECT_EQ(a.Int(sm::kStatus), 0);
    EXPECT_NEAR(a.Double(sm::kDiameter), 2.0 * c.W * kPitch, kPitch);  // R = 2W within one sample
    // This result is in samples while the diameter above is in mm: for W 40 they are 80 and 0.8.
    EXPECT_NEAR(a.Double(sm::kFourSigma), 2.0 * c.W, 1.0);             // 4σ of a 1D Gaussian line
    EXPECT_NEAR(a.Array(9, 0), c.centre * kPitch, kPitch);             // centroid
    EXPECT_NEAR(a.Array(3, 0), 2.0 * c.W * kPitch, kPitch);
    EXPECT_NEAR(a.Array(3, 1), 10.0 * a.Array(3, 0), 1e-12);  // pass 1 through the magnification
    EXPECT_NEAR(a.Array(14, 0), 1.0, 0.02);                   // 4σ / R
    EXPECT_NEAR(a.Array(12, 0), 1.0, 0.05);                   // halves alike
    // Gaussian display curve peaks where the profile does.
    int best = 0;
    // The display curve has 250 points for 500 samples, so point k stands for sample 2k. The
    // strict comparison keeps the first of equal maxima.
    for (int k = 0; k < 250; ++k)
      if (a.Int(sm::kGaussCurve + 4 * k) > a.Int(sm::kGaussCurve + 4 * best)) best = k;
    EXPECT_NEAR(2 * best, c.centre, 2.0);
    if (c.truncate) {
      // Half the window is 1.9 radii, rounded. For centre 250 and W 40, H is 76 and the window
      // runs from 174 to 326.
      const int H = static_cast<int>(c.W * 1.9 + 0.5);
      const int ci = static_cast<int>(c.centre + 0.5);
      EXPECT_NEAR(a.Int(sm::kWindowStart), ci - H, 1);
      EXPECT_NEAR(a.Int(sm::kWindowEnd), ci + H, 1);
    } else {
      EXPECT_EQ(a.Int(sm::kWindowStart), 1);
      EXPECT_EQ(a.Int(sm::kWindowEnd), 499);
    }
  }
}

TEST(SecondMoment, PassesAndOptionsAfterwards) {
  Analysis a;
  // Starts from values other than the ones expected at the end, so the checks on passMode and
  // diameterSelect prove that the passes set them.
  a.options.passMode = 7;
  a.options.diameterSelect = 0;
  a.options.source = 1;
  a.Run(Gaussian(250.0, 40.0, 200.0, 10.0), Beam(0.4));
  // Pass 0 internal, pass 1 external diameters; passes 2 and 3 only their windows.
  EXPECT_EQ(a.Array(0, 0), 1.2);
  // Array 1 is the beam diameter, twice the radius given: 2 · 0.4 inside and 2 · 4.0 outside.
  EXPECT_EQ(a.Array(1, 0), 0.8);
  EXPECT_EQ(a.Array(1, 1), 8.0);
  EXPECT_NEAR(a.Array(4, 0), 20 * 0.256, 1e-12);
  EXPECT_NEAR(a.Array(4, 1), 20 * 0.256 * 10.0, 1e-9);  // e = m in pass 1
  EXPECT_NEAR(a.Array(4, 2), 20 * 0.256, 1e-12);        // pass mode 2: e = 1
  // The window start in mm: width value 20 times 0.0005 is the pitch of 0.01 mm, so a start near
  // sample 174 gives about 1.74.
  EXPECT_NEAR(a.Array(5, 2), a.Int(sm::kWindowStart) * 20 * 0.0005, 1e-12);
  // The level is a percentage of 255: a background of 10 counts is about 3.92.
  EXPECT_NEAR(a.Array(7, 0), 10.0 / 2.55, 0.5);  // background levels
  EXPECT_EQ(a.Array(13, 2), a.Array(13, 3));
  EXPECT_EQ(a.Array(15, 3), a.Array(15, 1));
  // What the passes leave: the source option as it was.
  EXPECT_EQ(a.options.passMode, 2);
  EXPECT_EQ(a.options.diameterSelect, 1);
  EXPECT_EQ(a.options.profileReady, 1);
  EXPECT_EQ(a.options.source, 1);
  // Bytes the analysis does not write keep the caller's value.
  EXPECT_EQ(a.image[sm::kProfile + 17], 0xA5);
  const uint8_t keep[8] = {0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5};
  // Array 13 is not written in pass 0, nor array 0 in pass 2. The finiteness check on degenerate
  // profiles leaves out the same entries.
  EXPECT_EQ(std::memcmp(a.image.data() + sm::Array(13, 0), keep, 8), 0);
  EXPECT_EQ(std::memcmp(a.image.data() + sm::Array(0, 2), keep, 8), 0);

  // Background off: arrays 7 and 8 are 0 in every pass.
  Analysis b;
  b.options.backgroundOn = 0;
  b.Run(Gaussian(250.0, 40.0, 200.0, 10.0), Beam(0.4));
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(b.Array(7, p), 0.0);
    EXPECT_EQ(b.Array(8, p), 0.0);
  }
}

TEST(SecondMoment, WindowBackgroundAndClip) {
  // Centroid 10 and H 30: the window starts at 0.
  Analysis a;
  a.options.backgroundOn = 0;
  // The waist is 29.7 / 1.9 samples, so H is 29.7 rounded to 30 although the line itself has a
  // radius of only 4. The window would run from -20 to 40, and its start is held at 0.
  a.Run(Gaussian(10.0, 4.0, 200.0), Beam(29.7 * kPitch / 1.9));
  EXPECT_EQ(a.Int(sm::kWindowStart), 0);
  EXPECT_EQ(a.Int(sm::kWindowEnd), 40);

  // A sloped background: noise clip keeps negatives at 0, values above 255 become 255.
  std::vector<int32_t> raw(hwl::kProfileSamples, 50);
  // With the background at 50, sample 300 becomes 350 and is capped at 255 whatever the option
  // says. Sample 301 becomes -50, which only the noise clip raises to 0.
  raw[300] = 400;
  raw[301] = 0;
  for (int clip : {0, 1}) {
    Analysis b;
    b.options.noiseClip = clip;
    b.options.truncOn = 0;
    b.Run(raw, Beam(0.4));
    EXPECT_EQ(b.Int(sm::kSubtracted + 4 * 300), 255);
    EXPECT_EQ(b.Int(sm::kSubtracted + 4 * 301), clip ? 0 : -50);
    EXPECT_EQ(b.Int(sm::kSubtracted + 4 * 100), 0);
  }
}

TEST(SecondMoment, DegenerateProfilesFailWithDefinedResults) {
  struct Case {
    const char* name;
    std::vector<int32_t> raw;
    double w0R;
    int32_t widthValue;
  } cases[] = {
      {"all zero", std::vector<int32_t>(hwl::kProfileSamples, 0), 0.4, 20},
      {"flat, nothing above the background", std::vector<int32_t>(hwl::kProfileSamples, 80), 0.4, 20},
      {"beam at the first sample", Gaussian(0.0, 3.0, 250.0), 0.03, 20},
      {"beam at the last sample", Gaussian(499.0, 3.0, 250.0), 0.03, 20},
      {"zero pitch", Gaussian(250.0, 40.0, 200.0), 0.4, 0},
      {"no focus waist", Gaussian(250.0, 40.0, 200.0), 0.0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Analysis a;
    a.Run(c.raw, Beam(c.w0R), c.widthValue);
    // A failed analysis must still leave finite numbers, since callers receive the image along
    // with the status. The entries skipped below are array 13 in passes 0 and 1, and arrays 0 to 3
    // and 9 to 12 in passes 2 and 3.
    EXPECT_EQ(a.Int(sm::kStatus), CNV_SECMOM_FAILED);
    for (int k = 0; k < 16; ++k)
      for (int p = 0; p < 4; ++p)
        if (!((k == 13 && p < 2) || ((k < 4 || (k >= 9 && k <= 12)) && p >= 2))) {
          EXPECT_TRUE(std::isfinite(a.Array(k, p))) << k << " " << p;
        }
    EXPECT_TRUE(std::isfinite(a.Double(sm::kDiameter)));
    EXPECT_TRUE(std::isfinite(a.Double(sm::kFourSigma)));
  }
  // M² of exactly 1 leaves f without meaning but the analysis stands.
  Analysis m;
  hwl::SecondMomentBeam beam = Beam(0.4);
  beam.m2R = 1.0;
  m.Run(Gaussian(250.0, 40.0, 200.0), beam);
  EXPECT_EQ(m.Int(sm::kStatus), 0);
  EXPECT_EQ(m.Array(15, 0), 0.0);
}

// Command 13 on the scripted head.
class SecondMomentCommand : public hwltest::LibTest {
 protected:
  void Init() {
    int32_t status = 0;
    Run(vqxINIT_HARDWARE, &status);
    ASSERT_EQ(status, 1);
  }
  // Sets the focus results directly in the library instead of running a measurement. The numbers
  // are those of Beam(0.4), so a line of radius 40 samples should again give a diameter of 0.8 mm.
  void ValidFocus() {
    lib.focusValid = 1;
    lib.measure.results.extM2R = 1.2;
    lib.measure.results.intWaistR = 0.4;
    lib.measure.results.extWaistR = 4.0;
    lib.measure.results.magnification = 10.0;
  }
  // Builds a command record filled with 0x11. With given set, the profile bytes hold the Gaussian,
  // whose peak of 200 fits a byte; otherwise they keep the fill, which later shows whether the
  // command wrote there.
  std::vector<uint8_t> Record(bool given) {
    std::vector<uint8_t> rec(sm::kSize, 0x11);
    hwl::StoreAt<int32_t>(rec.data(), sm::kAnalyseGiven, given ? 1 : 0);
    const std::vector<int32_t> g = Gaussian(250.0, 40.0, 200.0);
    if (given)
      for (int i = 0; i < hwl::kProfileSamples; ++i) rec[sm::kProfile + i] = static_cast<uint8_t>(g[i]);
    return rec;
  }
};

TEST_F(SecondMomentCommand, GivenProfile) {
  Init();
  ValidFocus();
  std::vector<uint8_t> rec = Record(true);
  const std::vector<uint8_t> before = rec;
  usb().ClearLog();
  EXPECT_EQ(Run(vqxGET_SECOND_MOMENT_DATA, rec.data()), 1);
  EXPECT_STREQ(msg, "Test vqxGET_SECOND_MOMENT_DATA.");
  EXPECT_TRUE(Requests().empty());  // nothing is read from the head
  EXPECT_EQ(std::memcmp(rec.data() + sm::kProfile, before.data() + sm::kProfile, hwl::kProfileSamples), 0);
  EXPECT_EQ(LoadAt<int32_t>(rec.data(), sm::kWidthValue), 20);  // the plane 1 width
  EXPECT_NEAR(LoadAt<double>(rec.data(), sm::kDiameter), 0.8, kPitch);
  EXPECT_EQ(LoadAt<int32_t>(rec.data(), sm::kStatus), 0);
  EXPECT_EQ(lib.channelB[250], 200);  // the profile replaced channel B

  hwl::VQStateRecord s;
  Run(vqxGET_STATE, s.data());
  // The options changed by the passes remain visible in the library's state after the command,
  // while the source option does not change.
  EXPECT_EQ(s.Get<int32_t>(hwl::VQStateRecord::kPassMode), 2);
  EXPECT_EQ(s.Get<int32_t>(hwl::VQStateRecord::kDiameterSelect), 1);
  EXPECT_EQ(s.Get<int32_t>(hwl::VQStateRecord::kSource), 0);  // as the initialisation left it
}

TEST_F(SecondMomentCommand, FreshProfileFromTheStream) {
  Init();
  ValidFocus();
  // Channel A is all zero, so a diameter of 0.8 can only come from channel B, the one selected at
  // initialisation.
  const std::vector<int32_t> g = Gaussian(250.0, 40.0, 200.0);
  head().isoPackets =
      hwltest::FakeHead::Profile([](int) { return 0; }, [&g](int s) { return static_cast<uint8_t>(g[s]); });
  std::vector<uint8_t> rec = Record(false);
  usb().ClearLog();
  EXPECT_EQ(Run(vqxGET_SECOND_MOMENT_DATA, rec.data()), 1);
  const std::vector<std::string> req = Requests();
  ASSERT_GE(req.size(), 6u);
  EXPECT_EQ(req[0], "resetpipe 2");
  EXPECT_EQ(req[1].rfind("isostart", 0), 0u) << req[1];
  EXPECT_EQ(req[2], "IN B3 v=0001 i=0000 len=1");
  EXPECT_EQ(req[3].rfind("isoread", 0), 0u) << req[3];
  // Counted from the end, because the number of requests between the first read and the stop is
  // not fixed here.
  EXPECT_EQ(req[req.size() - 2], "IN B3 v=0003 i=0000 len=1");
  EXPECT_EQ(req.back(), "isostop");
  EXPECT_NEAR(LoadAt<double>(rec.data(), sm::kDiameter), 0.8, kPitch);
  EXPECT_EQ(LoadAt<int32_t>(rec.data(), sm::kWidthValue), 20);  // channel 1: the plane 0 width
  EXPECT_EQ(rec[sm::kProfile + 250], 0x11);                     // the record's profile is not written
  EXPECT_EQ(lib.channelB[250], static_cast<uint8_t>(g[250]));
}

TEST_F(SecondMomentCommand, WithoutValidFocusTheRecordIsUntouched) {
  Init();
  std::vector<uint8_t> rec = Record(true);
  const std::vector<uint8_t> before = rec;
  EXPECT_EQ(Run(vqxGET_SECOND_MOMENT_DATA, rec.data()), 0);
  // The text is the same as after a successful run, so only the answer 0 tells the caller that
  // nothing was analysed.
  EXPECT_STREQ(msg, "Test vqxGET_SECOND_MOMENT_DATA.");
  EXPECT_EQ(rec, before);
}

TEST_F(SecondMomentCommand, BeforeInitialisationNothingRuns) {
  // The focus is made valid so that the absent initialisation is the only reason left for the
  // refusal.
  ValidFocus();
  std::vector<uint8_t> rec = Record(true);
  const std::vector<uint8_t> before = rec;
  EXPECT_EQ(Run(vqxGET_SECOND_MOMENT_DATA, rec.data()), 0);
  EXPECT_EQ(rec, before);
}

}  // namespace
