// Focus-run files: the sections both propagation views write, read back by the data-file
// reader, byte for byte against a hand-written file and on the simulated head.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <string>

#include "core/VQSystem.h"
#include "modes/propagation/VQFocusRunFile.h"
#include "tests/core/support_sim.h"
#include "tests/core/test_datafile_util.h"
#include "tests/core/test_system_fakes.h"

namespace {

using vqtest::Fixture;
using vqtest::LiveSystemHook;
using vqtest::PinnedClock;
using vqtest::ReadBytes;
using vqtest::Written;

// Half a unit of a format's last decimal, the most that writing and reading back may move a
// value (with room for the float rounding of the point values).
constexpr double Within(int decimals) {
  // Three decimals give 0.0005001 and zero decimals give 0.5000001.
  double unit = 1.0;
  for (int i = 0; i < decimals; ++i) unit /= 10.0;
  return 0.5 * unit + 1e-7;
}

// The array reference fixes the length at three, and the order is X, Y, R throughout.
void Triple(double (&to)[3], double x, double y, double r) { to[0] = x, to[1] = y, to[2] = r; }

// The focus run of the hand-written file focusrun.frd, measured through a scripted device.
void MeasureFixtureRun(VQSystem& sys, FakeDevice* dev) {
  sys.SetHeadInfo("Head", 1, "VQ-1042", 1.0);
  sys.SetLensInfo("Singlet f250 A", 1, "L-77", 400.0, 1100.0, 50.0);
  sys.SetDetectorInfo("Si", 1, "D-5", 400.0, 1100.0);
  float step = 2.0f;
  sys.SetWavelength(632.8, &step, 0);
  sys.SetSpecialWeights(1);

  // The values have to be in the device before the two calls at the end, which bring them into the
  // data set.
  VQFocusResults& r = dev->results;
  // Halfway between two whole degrees on purpose: the file shows 46, the largest shift the format
  // allows.
  r.azimuth = 45.5;
  r.focalLength = 25.4f;
  Triple(r.m2, 1.105, 1.212, 1.158);
  Triple(r.ext2Wo, 0.8123, 0.7988, 0.8051);
  Triple(r.ext2We, 2.5, 2.4, 2.45);
  Triple(r.extZo, 0.25, -0.125, 0.0625);
  Triple(r.extZr, 1.3125, 1.25, 1.28);
  Triple(r.extDivergence, 1.234, 1.345, 1.29);
  r.extDivAsymmetry = 1.09;
  r.extAstigmatism = -3.75;
  r.extWaistAsymmetry = 0.9834;
  Triple(r.gamma, 1.01, 1.02, 1.015);
  Triple(r.h1, 12.5, 12.25, 12.375);
  Triple(r.zoStar, 0.5, 0.55, 0.525);
  Triple(r.int2Wo, 0.0345, 0.0351, 0.0348);
  Triple(r.int2Wd, 0.11, 0.12, 0.115);
  Triple(r.intZo, 12.75, 13.5, 13.125);
  Triple(r.intZr, 0.9, 0.95, 0.925);
  Triple(r.intDivergence, 3.2, 3.1, 3.15);
  r.intAstigmatism = 5.5;
  r.intWaistAsymmetry = 1.0174;
  r.intDivAsymmetry = 0.9688;
  r.waistPosition[0] = 1650, r.waistPosition[1] = 1710, r.waistPosition[2] = 1680;

  VQFocusPoints& p = dev->points;
  p.waistLocation[0] = 1650, p.waistLocation[1] = 1710, p.waistLocation[2] = 1680;
  // Each column grows at its own rate, so a swapped column or row shows up. The last row, i = 259,
  // holds 1259, 2518 and 70777.
  for (int i = 0; i < VQFOCUS_POINTS; ++i) {
    p.widthX[i] = static_cast<uint16_t>(1000 + i);
    p.widthY[i] = static_cast<uint16_t>(2000 + 2 * i);
    p.widthR[i] = static_cast<uint32_t>(70000 + 3 * i);  // beyond 16 bits: R is 32-bit
    for (int a = 0; a < 3; ++a) {
      // Each point takes two neighbouring entries, and a / 8.0 keeps the three curves apart. For a
      // = 0 the first entry runs from -0.5078125 at i = 0 through zero at i = 130, so both signs
      // get written.
      p.external[a][2 * i] = static_cast<float>((i - 130) / 256.0 + a / 8.0);
      p.external[a][2 * i + 1] = static_cast<float>(0.5 + (i + a) / 512.0);
    }
  }
  // A fatal assertion returns from the enclosing function, which therefore has to be void.
  ASSERT_EQ(0, sys.RunFocus());
  ASSERT_EQ(0, sys.RefreshFocusResults());
}

std::string FocusRunFile(const VQSystem& sys, VQPointWidths widths) {
  return Written([&](CStdioFile& f) {
    sys.WriteHeader(f);
    EXPECT_EQ(0, WriteFocusRunSections(sys, f, widths));
  });
}

std::string SectionsOnly(const VQSystem& sys, VQPointWidths widths) {
  // Without the header the bytes depend on neither the clock nor the library version, and they
  // begin at the Type line.
  return Written([&](CStdioFile& f) { WriteFocusRunSections(sys, f, widths); });
}

// The text from line n (1-based) on.
std::string FromLine(const std::string& text, int n) {
  // Each step passes one line end, so n = 1 gives the whole text. The tests use n = 4, which drops
  // [HEADER], the time stamp and the line with the library version.
  std::string::size_type at = 0;
  for (int i = 1; i < n && at != std::string::npos; ++i) at = text.find('\n', at) + 1;
  return text.substr(at);
}

// A run read back from its file equals the written one within each format's precision.
void ExpectSameRun(const VQSystem& written, const VQSystem& read) {
  VQFocusResults a, b;
  written.GetFocusResults(a);
  read.GetFocusResults(b);
  // Pointers to members let one loop check all the X, Y, R triples. Each tolerance must follow the
  // number of decimals the writer uses for that row, so a format change has to be repeated here.
  struct Triple3 {
    const char* name;
    double (VQFocusResults::*m)[3];
    double within;
  };
  const Triple3 triples[] = {
      {"M2", &VQFocusResults::m2, Within(3)},         {"ext2Wo", &VQFocusResults::ext2Wo, Within(4)},
      {"ext2We", &VQFocusResults::ext2We, Within(4)}, {"extZo", &VQFocusResults::extZo, Within(4)},
      {"extZr", &VQFocusResults::extZr, Within(4)},   {"extDiv", &VQFocusResults::extDivergence, Within(3)},
      {"gamma", &VQFocusResults::gamma, Within(3)},   {"h1", &VQFocusResults::h1, Within(2)},
      {"zoStar", &VQFocusResults::zoStar, Within(4)}, {"int2Wo", &VQFocusResults::int2Wo, Within(4)},
      {"int2Wd", &VQFocusResults::int2Wd, Within(4)}, {"intZo", &VQFocusResults::intZo, Within(4)},
      {"intZr", &VQFocusResults::intZr, Within(4)},   {"intDiv", &VQFocusResults::intDivergence, Within(3)}};
  for (const Triple3& t : triples)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR((a.*t.m)[k], (b.*t.m)[k], t.within) << t.name << k;
  EXPECT_NEAR(a.extAstigmatism, b.extAstigmatism, Within(2));
  EXPECT_NEAR(a.extWaistAsymmetry, b.extWaistAsymmetry, Within(4));
  EXPECT_NEAR(a.extDivAsymmetry, b.extDivAsymmetry, Within(4));
  EXPECT_NEAR(a.intAstigmatism, b.intAstigmatism, Within(2));
  EXPECT_NEAR(a.intWaistAsymmetry, b.intWaistAsymmetry, Within(4));
  EXPECT_NEAR(a.intDivAsymmetry, b.intDivAsymmetry, Within(4));
  EXPECT_NEAR(a.focalLength, b.focalLength, Within(2));
  // The azimuth is written without decimals: 45.5 comes back as 46, which is 0.5 away and just
  // inside the limit.
  EXPECT_NEAR(a.azimuth, b.azimuth, Within(0));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(a.waistPosition[k], b.waistPosition[k]);
  EXPECT_EQ(a.error, b.error);

  VQFocusPoints p, q;
  written.GetFocusPoints(p);
  read.GetFocusPoints(q);
  // The widths are whole numbers, so even the form with one decimal loses nothing and equality
  // must be exact.
  EXPECT_EQ(p.widthX, q.widthX);
  EXPECT_EQ(p.widthY, q.widthY);
  EXPECT_EQ(p.widthR, q.widthR);
  for (int a3 = 0; a3 < 3; ++a3) {
    EXPECT_EQ(p.waistLocation[a3], q.waistLocation[a3]);
    // At three decimals -0.5078125 comes back as -0.508, off by about 0.00019 and within the
    // 0.0005 allowed.
    for (int i = 0; i < 2 * VQFOCUS_POINTS; ++i) EXPECT_NEAR(p.external[a3][i], q.external[a3][i], Within(3));
  }
}

class FocusRunFileTest : public ::testing::Test {
 protected:
  FocusRunFileTest() : dev(new FakeDevice(&sys)), hook(&sys) {
    sys.AttachDevice(dev);
    MeasureFixtureRun(sys, dev);
  }
  // Runs even when a test leaves early on a fatal assertion, so a German locale cannot leak into
  // the next test.
  ~FocusRunFileTest() override { std::setlocale(LC_ALL, "C"); }

  // The order of these members matters: the clock is pinned before the data set exists, dev needs
  // the address of sys, and the hook is released before the data set is destroyed.
  PinnedClock clock;
  VQSystem sys;
  FakeDevice* dev;  // owned by sys, which is also the live data set
  LiveSystemHook hook;
};

TEST_F(FocusRunFileTest, LiveViewWritesTheHandWrittenFileInEveryLocale) {
  const std::string expected = Fixture("focusrun.frd");
  ASSERT_FALSE(expected.empty());
  // The German locale uses a decimal comma, so a writer that followed the locale would differ from
  // the expected bytes.
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    // setlocale returns null and changes nothing when the locale is not installed; that pass is
    // skipped, and the C locale still covers the bytes.
    if (!std::setlocale(LC_ALL, locale)) continue;
    const std::string bytes = FocusRunFile(sys, VQPointWidths::kDecimal);
    EXPECT_EQ(expected, bytes);

    // What the format asks for, whatever the fixture says.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
    EXPECT_EQ(std::string::npos, bytes.find("\r\r"));
    // The superscript two is the single byte B2, not its two-byte UTF-8 form.
    EXPECT_NE(std::string::npos, bytes.find("\r\nM\xB2\t1.105\t"));
    // The file carries the opposite sign of extZo: 0.25, -0.125 and 0.0625 are written as -0.2500,
    // 0.1250 and -0.0625. The read-back test holds only if the reader turns the sign again.
    EXPECT_NE(std::string::npos, bytes.find("\r\nZo\t-0.2500\t0.1250\t-0.0625\tm\r\n"));
    // Together the two checks ask for a rule of exactly 81 dashes and for none longer.
    EXPECT_NE(std::string::npos, bytes.find("\r\n" + std::string(81, '-') + "\r\n"));
    EXPECT_EQ(std::string::npos, bytes.find(std::string(82, '-')));
    EXPECT_NE(std::string::npos,
              bytes.find("\r\n259\t1259.0\t2518.0\t70777.0\r\n\r\n[EXTERNAL FOCUS POINTS]"));
    EXPECT_EQ(std::string::npos, bytes.find("\r\n260\t"));
  }
}

TEST_F(FocusRunFileTest, FileViewWritesWholeWidths) {
  const std::string live = SectionsOnly(sys, VQPointWidths::kDecimal);
  const std::string file = SectionsOnly(sys, VQPointWidths::kWhole);
  // Row 12 is 1000 + 12, 2000 + 24 and 70000 + 36.
  EXPECT_NE(std::string::npos, live.find("\r\n12\t1012.0\t2024.0\t70036.0\r\n"));
  EXPECT_NE(std::string::npos, file.find("\r\n12\t1012\t2024\t70036\r\n"));
  // Everything else is the same.
  auto withoutInternalPoints = [](const std::string& s) {
    // Cuts from the internal heading up to the external one, so the text on both sides is still
    // compared.
    const auto begin = s.find("[INTERNAL FOCUS POINTS]"), end = s.find("[EXTERNAL FOCUS POINTS]");
    return s.substr(0, begin) + s.substr(end);
  };
  EXPECT_EQ(withoutInternalPoints(live), withoutInternalPoints(file));
}

TEST_F(FocusRunFileTest, ErrorLineOfEveryCode) {
  struct Case {
    int code;
    const char* lines;  // from the error line to the first section line
  };
  // Codes outside the known range, here -2 and 8, are written as -1. Success is followed by one
  // blank line, every other case by two.
  const Case cases[] = {
      {-2, "Error\t-1\tUNKNOWN\r\n\r\n\r\n["},
      {-1, "Error\t-1\tUNKNOWN\r\n\r\n\r\n["},
      {0, "Error\t0\tSUCCESS\r\n\r\n["},
      {3, "Error\t3\tFOCUSING LIMIT\r\n\r\n\r\n["},
      {7, "Error\t7\tMAXIMUM GAMMA LIMIT\r\n\r\n\r\n["},
      {8, "Error\t-1\tUNKNOWN\r\n\r\n\r\n["},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    int type = 0;
    // The parser is the way in for an error code without a new measurement. The text "X" must not
    // reach the file: the name is written from the code.
    sys.ParseDataLine(VQSECTION_HEADER, "Error\t" + std::to_string(c.code) + "\tX", type);
    const std::string bytes = SectionsOnly(sys, VQPointWidths::kDecimal);
    EXPECT_EQ(std::string("Type\t1\r\nAzimuth\t 46\r\n") + c.lines, bytes.substr(0, bytes.find('[') + 1));
  }
}

// Reading the live file back gives the run within the precision of each format.
TEST_F(FocusRunFileTest, ReadBackEqualsTheRunWithinTheFormats) {
  VQSystem file;
  const auto read = ReadBytes(file, FocusRunFile(sys, VQPointWidths::kDecimal));
  ASSERT_FALSE(read.readError);
  EXPECT_EQ(0, read.answer);
  EXPECT_EQ(VQFILE_FRD, read.type);
  EXPECT_EQ(1, file.HasResults());
  EXPECT_EQ(1, file.HasFocusPoints());

  ExpectSameRun(sys, file);

  // The header's values too.
  double nm = 0, low = 0, high = 0;
  file.GetWavelength(nm);
  file.GetClipLevels(low, high);
  EXPECT_NEAR(632.8, nm, 1e-9);
  // No test code sets the clip levels: 0.16 and 0.84 are the data set's defaults, written as 16.0
  // and 84.0 percent. The tolerance leaves room for the conversion.
  EXPECT_NEAR(0.16, low, 1e-12);
  EXPECT_NEAR(0.84, high, 1e-12);
  int weights = 0;
  file.GetSpecialWeights(weights);
  EXPECT_EQ(1, weights);
  std::string name, serial;
  int type = 0;
  double lo = 0, hi = 0;
  file.GetLensInfo(name, type, serial, lo, hi);
  EXPECT_EQ("Singlet f250 A", name);
  EXPECT_EQ(1, type);
  EXPECT_EQ("L-77", serial);
  file.GetDetectorInfo(name, type, serial, lo, hi);
  // The header holds the type as a word, so "Silicon" must turn back into 1. It has no line for
  // the detector's name, which is why the name is not checked.
  EXPECT_EQ(1, type);
  EXPECT_EQ("D-5", serial);
  EXPECT_EQ(400.0, lo);
  EXPECT_EQ(1100.0, hi);
  file.GetHeadInfo(name, type, serial);
  EXPECT_EQ("VQ-1042", serial);
}

// A file view re-saves what it read; saving that again changes nothing after the time
// stamp and the library version.
TEST_F(FocusRunFileTest, ResavingAResavedFileKeepsItsBytes) {
  VQSystem first;
  ASSERT_EQ(0, ReadBytes(first, Fixture("focusrun.frd")).answer);
  // Rounding happened when the fixture was written, so these values already fit their formats and
  // a further round trip has nothing left to change.
  const std::string once = FocusRunFile(first, VQPointWidths::kWhole);
  VQSystem second;
  ASSERT_EQ(0, ReadBytes(second, once).answer);
  const std::string twice = FocusRunFile(second, VQPointWidths::kWhole);
  EXPECT_EQ(FromLine(once, 4), FromLine(twice, 4));
  EXPECT_NE(std::string::npos, once.find("\r\n0\t1000\t2000\t70000\r\n"));
  // Only the internal point rows differ from the live view's file.
  const std::string fixture = Fixture("focusrun.frd");
  const auto points = [](const std::string& s) { return s.find("[INTERNAL FOCUS POINTS]"); };
  // The heading is searched in the shortened text, because its position shifts with the three
  // lines dropped. The comparison ends there and leaves out the external points.
  EXPECT_EQ(FromLine(fixture, 4).substr(0, points(FromLine(fixture, 4))),
            FromLine(once, 4).substr(0, points(FromLine(once, 4))));
}

// The whole chain on the simulated head: a focus run, its file, the file read back.
TEST(FocusRunFileSim, MeasuredRunWrittenAndReadBackGivesTheSameResults) {
  PinnedClock clock;
  vqtest::SimLiveSystem sim;
  ASSERT_EQ(0, sim.BringUp());
  VQSystem& live = sim.System();
  // Declared after the fixture so that it is released before the data set is destroyed.
  LiveSystemHook hook(&live);
  live.ResetResults();
  ASSERT_EQ(0, live.RunFocus());
  ASSERT_EQ(0, live.RefreshFocusResults());
  const std::string bytes = FocusRunFile(live, VQPointWidths::kDecimal);
  std::string version;
  ASSERT_EQ(0, sim.Device()->GetDllVersion(version));
  EXPECT_NE(std::string::npos, bytes.find("\thwlink Revision " + version + "\r\n"));
  // An empty version would also be found in the line checked above, so it has to be ruled out
  // separately.
  EXPECT_FALSE(version.empty());

  VQSystem file;
  const auto read = ReadBytes(file, bytes);
  ASSERT_FALSE(read.readError);
  ASSERT_EQ(0, read.answer);
  EXPECT_EQ(VQFILE_FRD, read.type);
  ExpectSameRun(live, file);
  // Reading a file must not give the data set a device.
  EXPECT_EQ(nullptr, file.GetDevice());
}

}  // namespace
