// The data-file reader: the line grammar and every section's keys and rows, the
// hand-written files of every mode, and files that are cut short, damaged or hostile.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <map>
#include <random>
#include <string>

#include "core/VQSystem.h"
#include "tests/core/test_datafile_util.h"
#include "tests/core/test_system_fakes.h"

namespace {

using vqtest::Fixture;
using vqtest::LfOnly;
using vqtest::ReadBytes;

// section line + "|" + key -> stored values, as the reader's own listing gives them.
std::map<std::string, std::string> Stored(const VQSystem& s, int type) {
  // Rows are looked up by name, so two data sets compare equal without regard to the order of
  // their listings. If a listing gives the same section and key twice, the later values replace
  // the earlier ones. A key that is not listed is absent from the map, which a test can tell apart
  // from a row listed with an empty value.
  std::map<std::string, std::string> out;
  for (const VQStoredValue& v : ListStoredValues(s, type)) out[v.section + "|" + v.key] = v.values;
  return out;
}

// A literal with its NULs.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  // N counts the terminator that the compiler adds, so N - 1 keeps just the written bytes. The
  // explicit length matters: a string built from the bare pointer would end at the first NUL
  // inside the literal.
  return std::string(text, N - 1);
}

// The input must have bare LF ends. A text that already has CRLF would come out with two CRs
// before each LF.
std::string Crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A hand-written file of a mode read into a fresh data set.
void ReadFixture(VQSystem& s, const char* name, int type) {
  // ASSERT_FALSE returns from this helper only, not from the test that called it. Callers
  // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on to check a data set
  // that was not filled.
  const auto r = ReadBytes(s, Fixture(name));
  ASSERT_FALSE(r.readError);
  EXPECT_EQ(type, r.type);
  EXPECT_EQ(0, r.answer);
}

// One data line read into a fresh data set after its section line.
struct LineCase {
  const char* text;    // the file (LF line ends)
  int type;            // the file's type for the listing
  const char* key;     // section line + "|" + key
  const char* values;  // what the listing shows afterwards
};

// Each row is a whole small file with one stored value to look up afterwards. A grammar rule is
// added by adding a row; rows that expect an empty or zero value show that the line was ignored or
// had nothing to store.
TEST(DataFileReader, KeysValuesAndTheLineGrammar) {
  // Some expected values come from the width of the stored field. In the profile data 300 is kept
  // in a byte, so it lists as 300 - 256 = 44. In the internal points the first two columns hold 16
  // bits: 70000 becomes 70000 - 65536 = 4464 and -1 becomes 65535. The third column saturates
  // instead, with -5 giving 0 and 99999999999 giving 4294967295. The clip level is given in
  // percent and stored as a fraction, 12.5 as 0.125.
  const LineCase cases[] = {
      // Sections and keys compare without regard to case; blanks inside brackets make
      // another name.
      {"[header]\nhead s/n\tH-1\n", 1, "[HEADER]|Head S/N", "H-1"},
      {"[ HEADER ]\nHead S/N\tH-1\n", 1, "[HEADER]|Head S/N", ""},
      {"Head S/N\tbefore any section\n", 1, "[HEADER]|Head S/N", ""},
      // Fields: trimmed, runs of TABs as one, blanks inside kept, absent ones empty.
      {"[HEADER]\n  Lens Name \t\t \t Two  Words \t\n", 1, "[HEADER]|Lens Name", "Two  Words"},
      {"[HEADER]\nLens Name\n", 1, "[HEADER]|Lens Name", ""},
      // Value texts without regard to case.
      {"[HEADER]\nLens Type\tsINGLET\n", 1, "[HEADER]|Lens Type", "1"},
      {"[HEADER]\nLens Type\tDoublet\n", 1, "[HEADER]|Lens Type", "0"},
      {"[HEADER]\nDet Type\tgermanium\n", 1, "[HEADER]|Det Type", "2"},
      {"[HEADER]\nDet Type\tPYROELECTRIC\n", 1, "[HEADER]|Det Type", "3"},
      {"[HEADER]\nDet Type\tIndium\n", 1, "[HEADER]|Det Type", "-1"},
      {"[HEADER]\nSp.Wts.\tOFF\n", 1, "[HEADER]|Sp.Wts.", "0"},
      {"[HEADER]\nSp.Wts.\tmaybe\n", 1, "[HEADER]|Sp.Wts.", "1"},
      {"[HEADER]\nClip Level Low\t12.5\n", 1, "[HEADER]|Clip Level Low", "0.125"},
      {"[HEADER]\nDet Lambda Limits\t 400.0\t1100.0\n", 1, "[HEADER]|Det Lambda Limits", "400\t1100"},
      {"[HEADER]\nAzimuth\t 46\n", 1, "[HEADER]|Azimuth", "46"},
      // The error text is the last field kept; twelve fields keep ten.
      {"[HEADER]\nError\t0\tSUCCESS\n", 1, "[HEADER]|Error", "0\tSUCCESS"},
      {"[HEADER]\nError\t3\tFOCUSING LIMIT\n", 1, "[HEADER]|Error", "3\tFOCUSING LIMIT"},
      {"[HEADER]\nError\t1\tf2\tf3\tf4\tf5\tf6\tf7\tf8\tf9\tf10\tf11\n", 1, "[HEADER]|Error", "1\tf9"},
      {"[HEADER]\nError\t%s%n%x\n", 1, "[HEADER]|Error", "0\t%s%n%x"},
      // Numbers: the leading part, C locale, no "nan"/"inf"/hex; saturated and finite.
      {"[HEADER]\nWavelength\t123.4xyz\n", 1, "[HEADER]|Wavelength", "123.40000000000001"},
      {"[HEADER]\nWavelength\tnan\n", 1, "[HEADER]|Wavelength", "0"},
      {"[HEADER]\nWavelength\tinf\n", 1, "[HEADER]|Wavelength", "0"},
      {"[HEADER]\nWavelength\t0x10\n", 1, "[HEADER]|Wavelength", "0"},
      {"[HEADER]\nWavelength\t1e999\n", 1, "[HEADER]|Wavelength", "1.7976931348623157e+308"},
      {"[HEADER]\nWavelength\t-1e999\n", 1, "[HEADER]|Wavelength", "-1.7976931348623157e+308"},
      {"[HEADER]\nAzimuth\t1e300\n", 1, "[HEADER]|Azimuth", "3.4028234663852886e+38"},
      {"[HEADER]\nError\t99999999999999999999\tX\n", 1, "[HEADER]|Error", "2147483647\tX"},
      {"[TRANSFORM FOCUS RESULTS]\nT Zo\t123.9\t-99999999999\t7\n", 1, "[TRANSFORM FOCUS RESULTS]|T Zo",
       "123\t-2147483648\t7"},
      // Results: the external Zo negated back, the ratio rows' value in the R column.
      {"[EXTERNAL FOCUS RESULTS]\nZo\t-1.5\t-1.6\t-1.55\tm\n", 1, "[EXTERNAL FOCUS RESULTS]|Zo",
       "1.5\t1.6000000000000001\t1.55"},
      {"[INTERNAL FOCUS RESULTS]\nZo\t-1.5\t-1.6\t-1.55\tmm\n", 1, "[INTERNAL FOCUS RESULTS]|Zo",
       "-1.5\t-1.6000000000000001\t-1.55"},
      {"[EXTERNAL FOCUS RESULTS]\nAstigmatism(Zoy-Zox)/Zrr\t\t\t-3.75\t%\n", 1,
       "[EXTERNAL FOCUS RESULTS]|Astigmatism(Zoy-Zox)/Zrr", "-3.75"},
      {"[TRANSFORM FOCUS RESULTS]\n  Gamma\t1\t2\t3\t-\n", 1, "[TRANSFORM FOCUS RESULTS]|Gamma", "1\t2\t3"},
      {"[TRANSFORM FOCUS RESULTS]\ni m\xB2\t1.5\t2\t3\t-\n", 1, "[INTERNAL FOCUS RESULTS]|M\xB2",
       "1.5\t2\t3"},
      // Numeric rows: headings and rules are no rows; indexes outside the array do nothing.
      {"[INTERNAL FOCUS POINTS]\nIndex\tX\n------\n12\t345.0\t346.0\t70000.0\n", 1,
       "[INTERNAL FOCUS POINTS]|12", "345\t346\t70000"},
      {"[INTERNAL FOCUS POINTS]\n------\n", 1, "[INTERNAL FOCUS POINTS]|0", "0\t0\t0"},
      {"[INTERNAL FOCUS POINTS]\n3\t70000\t-1\t4294967295\n", 1, "[INTERNAL FOCUS POINTS]|3",
       "4464\t65535\t4294967295"},
      {"[INTERNAL FOCUS POINTS]\n3\t1\t2\t99999999999\n", 1, "[INTERNAL FOCUS POINTS]|3", "1\t2\t4294967295"},
      {"[INTERNAL FOCUS POINTS]\n3\t1\t2\t-5\n", 1, "[INTERNAL FOCUS POINTS]|3", "1\t2\t0"},
      {"[INTERNAL FOCUS POINTS]\n260\t1\t2\t3\n", 1, "[INTERNAL FOCUS POINTS]|259", "0\t0\t0"},
      {"[EXTERNAL FOCUS POINTS]\n259\t0.5\t1e39\t-1e39\t2\t3\t4\n", 1, "[EXTERNAL FOCUS POINTS]|259",
       "0.5\t3.4028234663852886e+38\t-3.4028234663852886e+38\t2\t3\t4"},
      {"[PROFILE DATA]\n499\t300\n500\t9\n99999999999999999999\t9\n", 2, "[PROFILE DATA]|499", "44"},
      {"[PROFILE SETTINGS]\nProfilePlane\tfocal plane\n", 2, "[PROFILE SETTINGS]|ProfilePlane", "1"},
      {"[PROFILE SETTINGS]\nProfilePlane\tReference Plane\n", 2, "[PROFILE SETTINGS]|ProfilePlane", "0"},
      {"[PROFILE SETTINGS]\nPinhole\t500UM\n", 2, "[PROFILE SETTINGS]|Pinhole", "4\t4"},
      {"[PROFILE SETTINGS]\nPinhole\n", 2, "[PROFILE SETTINGS]|Pinhole", "0\t0"},
      {"[SECMOM RAW DATA]\n-1\t9\n0\t-7\n", 4, "[SECMOM RAW DATA]|0", "-7"},
      {"[SECMOM OVERLAY DATA]\n250\t9\n249\t8\n", 4, "[SECMOM OVERLAY DATA]|249", "8"},
      {"[SECMOM SETTINGS]\nTruncLimit\twide\n", 4, "[SECMOM SETTINGS]|TruncLimit", "2"},
      {"[SECMOM SETTINGS]\nTruncLimit\tsome\n", 4, "[SECMOM SETTINGS]|TruncLimit", "0"},
      {"[SECMOM SETTINGS]\nNoiseClip\t1\n", 4, "[SECMOM SETTINGS]|NoiseClip", "1"},
      {"[POINTING SETTINGS]\nFilter\t95\n", 3, "[POINTING SETTINGS]|Filter", "1"},
      {"[POINTING SETTINGS]\nFilter\t95 %\n", 3, "[POINTING SETTINGS]|Filter", "0"},
      {"[POINTING SETTINGS]\nMode\tangular\n", 3, "[POINTING SETTINGS]|Mode", "1"},
      {"[POINTING SETTINGS]\nMode\tTranslational\n", 3, "[POINTING SETTINGS]|Mode", "2"},
      {"[POINTING SETTINGS]\nOption\tABSOLUTE\n", 3, "[POINTING SETTINGS]|Option", "1"},
      // Sections that the modes' own readers read are left alone here.
      {"[POINTING DATA]\n0\t1\t2\t3\t4\n[POINTING SETTINGS]\nCurrentIndex\t9\nDuration\t3\t4\n", 3,
       "[POINTING SETTINGS]|Duration", "3\t4"},
      {"[EXTERNAL RESULTS]\nM\xB2x\t1\t2\n[EXTERNAL FOCUS RESULTS]\nM\xB2\t1\n", 1,
       "[EXTERNAL FOCUS RESULTS]|M\xB2", "1\t0\t0"},
  };
  // A failed ASSERT inside the loop ends the whole test, so the rows after it are not tried in
  // that run; a failed EXPECT lets them go on.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Both line ends must give the same stored value. A CR left on the last field would show up in
    // texts such as the lens name, while a number would hide it because reading stops at its
    // leading part.
    for (bool crlf : {false, true}) {
      VQSystem s;
      const auto r = ReadBytes(s, crlf ? Crlf(c.text) : std::string(c.text));
      ASSERT_FALSE(r.readError);
      // The listing is asked for with the row's own type and not with r.type, since these short
      // files have no Type line and the reader reports -1 for them.
      const auto stored = Stored(s, c.type);
      // The key has to be in the listing before at() is called, because at() throws on a missing
      // one. It also makes a misspelt key in the table fail here instead of passing for an empty
      // value.
      ASSERT_EQ(1u, stored.count(c.key)) << c.key;
      EXPECT_EQ(c.values, stored.at(c.key));
    }
  }
}

// Type and answer are separate results: the type comes from the header's Type line, the answer
// from its Error line. Without a Type line the type is -1, which differs from the -2 that
// ReadResult starts with, so the reader must have set it. A Type of 3.9 is cut to 3, and an
// unknown 9 is passed on as it is. Error 0 gives answer 0, and error 3 gives answer 5.
TEST(DataFileReader, TypeLineAndAnswer) {
  struct Case {
    const char* text;
    int type, answer;
  };
  const Case cases[] = {
      {"[HEADER]\nHead S/N\tX\n", -1, 0},
      {"[HEADER]\nType\t2\nType\t4\n", 4, 0},
      {"[HEADER]\ntype\t3.9\n", 3, 0},
      {"[PROFILE SETTINGS]\nType\t2\n", -1, 0},  // only the header's
      {"[HEADER]\nType\t9\nError\t0\tSUCCESS\n", 9, 0},
      {"[HEADER]\nType\t2\nError\t3\tFOCUSING LIMIT\n", 2, 5},
      {"[HEADER]\nType\t2\nError\t-1\tUNKNOWN\nError\t0\tSUCCESS\n", 2, 0},  // the last one holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VQSystem s;
    const auto r = ReadBytes(s, c.text);
    ASSERT_FALSE(r.readError);
    EXPECT_EQ(c.type, r.type);
    EXPECT_EQ(c.answer, r.answer);
  }
  // The error's label is kept in the data set next to the answer, so a caller can still show it
  // after the read has returned.
  VQSystem s;
  ReadBytes(s, "[HEADER]\nError\t3\tFOCUSING LIMIT\n");
  std::string text;
  s.GetErrorText(text);
  EXPECT_EQ("FOCUSING LIMIT", text);
}

// The "Type" line gives every mode's pane the size of the type's mode, and marks what the
// file views of the type need.
TEST(DataFileReader, TypeSetsPanesAndFlags) {
  struct Case {
    int type, width;
  };
  // Types 1 to 4 each pick a different pane, and type 7 shares the 102 pane with type 2.
  for (const Case c : {Case{1, 101}, Case{2, 102}, Case{3, 103}, Case{4, 104}, Case{7, 102}}) {
    SCOPED_TRACE(c.type);
    VQSystem s;
    // The four sizes differ so that the result shows which pane was the source. They have to be
    // set before the read, since the Type line copies the size that is stored at that moment. For
    // type 3 the source is 103 by 203, and afterwards the four getters must return just that.
    s.SetPropPaneSize(101, 201);
    s.SetAlignPaneSize(102, 202);
    s.SetPointingPaneSize(103, 203);
    s.SetSecMomPaneSize(104, 204);
    ReadBytes(s, "[HEADER]\nType\t" + std::to_string(c.type) + "\n");
    int w = 0, h = 0;
    // The list deduces one pointer-to-member type, so the four getters must keep the same
    // signature; changing one of them stops this loop from compiling.
    for (auto get : {&VQSystem::GetPropPaneSize, &VQSystem::GetAlignPaneSize, &VQSystem::GetPointingPaneSize,
                     &VQSystem::GetSecMomPaneSize}) {
      (s.*get)(w, h);
      EXPECT_EQ(c.width, w);
      EXPECT_EQ(c.width + 100, h);
    }
    int aux = 0;
    s.GetPointingAuxOption(aux);
    // Comparing two conditions checks both directions: the flag is set for its own type and stays
    // clear for the other types in the list.
    EXPECT_EQ(c.type == 1, s.HasResults() == 1);
    EXPECT_EQ(c.type == 3, aux == 1);
    EXPECT_EQ(c.type == 4, s.HasSecMomData() == 1);
    // This flag runs the other way round: a second-moments file switches live data off, while the
    // other types leave it on.
    EXPECT_EQ(c.type != 4, s.IsSecMomLive() == 1);
  }
}

// The reader stores into its own data set only: no device call, no view update.
TEST(DataFileReader, TouchesNoDeviceAndNoView) {
  // One counter serves both hooks, because the test only needs to know that neither was called
  // during the five reads.
  int updates = 0;
  vqcore::ViewHooks hooks;
  hooks.updateAllViews = [&](int) { ++updates; };
  hooks.setDrawColor = [&](int, COLORREF) { ++updates; };
  // Installing hooks returns the ones that were in place, and they are kept here for putting back
  // at the end.
  const vqcore::ViewHooks previous = vqcore::SetViewHooks(hooks);
  for (const char* name : {"focusrun.frd", "profile.prd", "pointing.ptd", "secmom.smd", "summary.std"}) {
    SCOPED_TRACE(name);
    VQSystem s;
    FakeDevice* dev = new FakeDevice(&s);
    // The device is attached before the read so that a call made by the reader would be recorded.
    // The list must be empty afterwards, which means that attaching must not record a call either.
    s.AttachDevice(dev);
    ASSERT_FALSE(ReadBytes(s, Fixture(name)).readError);
    EXPECT_TRUE(dev->Calls().empty());
  }
  // The hooks refer to the local counter, so they must be out of place before it goes out of
  // scope; a later view update would otherwise write to a dead variable.
  vqcore::SetViewHooks(previous);
  EXPECT_EQ(0, updates);
}

TEST(DataFileReader, ProfileFile) {
  VQSystem s;
  ASSERT_NO_FATAL_FAILURE(ReadFixture(s, "profile.prd", VQFILE_PRD));
  float azimuth = 0;
  s.GetLiveAzimuth(&azimuth);
  EXPECT_EQ(46.0f, azimuth);
  int plane = 0, pinhole = 0;
  s.GetProfilePlane(plane);
  s.GetPinhole(pinhole);
  EXPECT_EQ(1, plane);
  // The value is the position in the list of pinholes and not a size. In the grammar table above,
  // 500UM is stored as 4 in the same way.
  EXPECT_EQ(3, pinhole);
  unsigned char profile[VQSystem::kProfileSize];
  s.GetLiveProfile(profile);
  // The fixture's samples follow i * 7 modulo 256, so a row stored one place off is noticed.
  // Sample 17 breaks the pattern on purpose: the formula gives 119 but the file holds 200, which
  // shows that the values come from the file.
  for (int i = 0; i < VQSystem::kProfileSize; ++i) EXPECT_EQ(i == 17 ? 200 : (i * 7) % 256, profile[i]) << i;
  std::string name, serial;
  int type = 0;
  double lo = 0, hi = 0, nm = 0, focal = 0;
  // The same variables receive the lens and then the detector, so the lens values must be checked
  // before the next getter overwrites them.
  s.GetLensInfo(name, type, serial, lo, hi);
  EXPECT_EQ("Doublet 100mm B", name);
  EXPECT_EQ(0, type);
  s.GetDetectorInfo(name, type, serial, lo, hi);
  EXPECT_EQ(2, type);
  EXPECT_EQ("G-12", serial);
  EXPECT_EQ(700.0, lo);
  EXPECT_EQ(1800.0, hi);
  s.GetWavelength(nm);
  s.GetFocalLength(focal);
  EXPECT_EQ(1064.0, nm);
  EXPECT_EQ(100.0, focal);
  // It starts at 1 because the expected value is 0; a getter that stored nothing would otherwise
  // pass.
  int weights = 1;
  s.GetSpecialWeights(weights);
  EXPECT_EQ(0, weights);
}

TEST(DataFileReader, PointingFile) {
  VQSystem s;
  ASSERT_NO_FATAL_FAILURE(ReadFixture(s, "pointing.ptd", VQFILE_PTD));
  int mode = 0, option = 0, filter = 0, hours = 0, minutes = 0, aux = 0;
  s.GetPointingMode(mode);
  s.GetPointingOption(option);
  s.GetPointingFilter(filter);
  s.GetPointingHours(hours);
  s.GetPointingMinutes(minutes);
  s.GetPointingAuxOption(aux);
  // The numbers follow the value texts of the grammar table, where angular is 1 and translational
  // is 2. The aux option checked below comes from the file's type and not from a settings line.
  EXPECT_EQ(1, mode);
  EXPECT_EQ(2, option);
  EXPECT_EQ(2, filter);
  EXPECT_EQ(1, hours);
  EXPECT_EQ(30, minutes);
  EXPECT_EQ(1, aux);
  float distance = 0, zo = 0, zr = 0, azimuth = 0;
  s.GetTransDistance(distance);
  // The expected value is a float literal because the distance is stored as a float. The double
  // 1.23 is a different number and would not compare equal.
  EXPECT_EQ(1.23f, distance);
  s.GetInternalZoZrR(zo, zr);
  EXPECT_FLOAT_EQ(12.345f, zo);
  double h1 = 0, focal = 0;
  s.GetRH1b(h1);
  EXPECT_DOUBLE_EQ(6.789, h1);
  s.GetFocalLength(focal);
  EXPECT_DOUBLE_EQ(50.8, focal);
  s.GetLiveAzimuth(&azimuth);
  EXPECT_EQ(12.0f, azimuth);
  EXPECT_EQ(1, s.IsPyroelectric());
  // The sample lines and the result and statistics sections are the file view's.
  EXPECT_EQ(0, s.GetPointingSampleCount());
  // Index 0 is asked for although the count is 0. A front X of 0 shows that the file's first
  // sample line did not reach the live series.
  VQPointingSample sample;
  s.GetPointingSample(0, sample);
  EXPECT_EQ(0.0f, sample.frontX);
}

TEST(DataFileReader, SecondMomentsFile) {
  VQSystem s;
  ASSERT_NO_FATAL_FAILURE(ReadFixture(s, "secmom.smd", VQFILE_SMD));
  EXPECT_EQ(1, s.HasSecMomData());
  EXPECT_EQ(0, s.IsSecMomLive());
  // The background flag starts at 1 since the file is expected to turn it off, while the other two
  // start at 0 and are expected to become 1.
  int trunc = 0, noise = 0, background = 1;
  s.GetTruncSize(trunc);
  s.GetNoiseClip(noise);
  s.GetBackgroundSub(background);
  EXPECT_EQ(1, trunc);
  EXPECT_EQ(1, noise);
  EXPECT_EQ(0, background);
  VQSecMomResult m;
  s.GetSecMomResult(m);
  EXPECT_EQ(40, m.truncStart);
  EXPECT_EQ(460, m.truncStop);
  EXPECT_EQ(12, m.width);
  EXPECT_DOUBLE_EQ(1.234, m.radialRmsDia);
  EXPECT_DOUBLE_EQ(1.111, m.linearRmsDia);
  // The radial blocks: external (source 1) and internal (source 0, every value 1 more).
  for (int source : {VQSecMomResult::kExternal, VQSecMomResult::kInternal}) {
    SCOPED_TRACE(source);
    const double b = source == VQSecMomResult::kInternal ? 1.0 : 0.0;
    EXPECT_DOUBLE_EQ(1.15 + b, m.m2KE[source]);
    EXPECT_DOUBLE_EQ(0.812 + b, m.waistKE[source]);
    EXPECT_DOUBLE_EQ(1.20 + b, m.m2Sigma[source]);
    EXPECT_DOUBLE_EQ(0.845 + b, m.waistSigma[source]);
    EXPECT_DOUBLE_EQ(3.5 + b, m.scanLimit[source]);
    EXPECT_DOUBLE_EQ(-1.25 - b, m.truncLimitL[source]);
    EXPECT_DOUBLE_EQ(1.3 + b, m.truncLimitR[source]);
    EXPECT_DOUBLE_EQ(2.5 + b, m.backgroundL[source]);
    EXPECT_DOUBLE_EQ(2.75 + b, m.backgroundR[source]);
    EXPECT_DOUBLE_EQ(0.012 + b, m.meanLocation[source]);
    EXPECT_DOUBLE_EQ(0.123 + b, m.radialVarL[source]);
    EXPECT_DOUBLE_EQ(0.134 + b, m.radialVarR[source]);
    EXPECT_DOUBLE_EQ(0.918 + b, m.varRatio[source]);
  }
  // The D-S ratio blocks: absolute (source 3) and relative (source 2, every value 2 more).
  for (int source : {VQSecMomResult::kDSAbsolute, VQSecMomResult::kDSRelative}) {
    SCOPED_TRACE(source);
    const double b = source == VQSecMomResult::kDSRelative ? 2.0 : 0.0;
    EXPECT_DOUBLE_EQ(0.5 + b, m.dsRatio[source]);
    EXPECT_DOUBLE_EQ(4.0 + b, m.scanLimit[source]);
    EXPECT_DOUBLE_EQ(-2.0 - b, m.truncLimitL[source]);
    EXPECT_DOUBLE_EQ(2.0 + b, m.truncLimitR[source]);
    EXPECT_DOUBLE_EQ(1.0 + b, m.backgroundL[source]);
    EXPECT_DOUBLE_EQ(1.5 + b, m.backgroundR[source]);
    EXPECT_DOUBLE_EQ(0.95 + b, m.d4SigmaRatio[source]);
    EXPECT_DOUBLE_EQ(1.25 + b, m.keConvFactor[source]);
    // A ratio block has no KE value of its own, so its slot must still be 0 after the radial
    // blocks have been read.
    EXPECT_EQ(0.0, m.m2KE[source]);
  }
  // The two arrays use different factors and moduli so that they cannot be mistaken for each
  // other. At i = 100 the raw value is 300 % 256 = 44 and the adjusted one 500 % 251 = 249.
  for (int i = 0; i < VQSecMomResult::kRawSize; ++i) {
    EXPECT_EQ((i * 3) % 256, m.raw[i]) << i;
    EXPECT_EQ((i * 5) % 251, m.adjusted[i]) << i;
  }
  // The overlay starts at 1000 and falls by one per row, to 751 at row 249. These values do not
  // fit in a byte, so they also show that the overlay is not narrowed as the profile samples are.
  for (int i = 0; i < VQSecMomResult::kOverlaySize; ++i) EXPECT_EQ(1000 - i, m.overlay[i]) << i;
  float azimuth = 0;
  s.GetLiveAzimuth(&azimuth);
  EXPECT_EQ(30.0f, azimuth);
}

// A summary file's report sections belong to the statistics view: only its header is read.
TEST(DataFileReader, SummaryFileHeader) {
  VQSystem s;
  ASSERT_NO_FATAL_FAILURE(ReadFixture(s, "summary.std", VQFILE_STD));
  std::string name, serial;
  int type = 0;
  s.GetHeadInfo(name, type, serial);
  EXPECT_EQ("VQ-5005", serial);
  VQFocusResults results;
  s.GetFocusResults(results);
  // The summary has results of its own, but they must not land in the focus-run results. A value
  // other than 0 here would mean that a report section was taken for one of the focus sections.
  EXPECT_EQ(0.0, results.m2[0]);
  EXPECT_EQ(0.0, results.int2Wo[0]);
  EXPECT_EQ(0, s.HasResults());
}

// LF line ends read as CRLF ones do, for every fixture.
TEST(DataFileReader, LfOnlyFilesReadAsCrlfFiles) {
  for (const char* name : {"focusrun.frd", "profile.prd", "pointing.ptd", "secmom.smd", "summary.std"}) {
    SCOPED_TRACE(name);
    const std::string crlf = Fixture(name);
    // Without this check a fixture saved with bare LF ends would be compared with itself, and the
    // test would pass without testing anything.
    ASSERT_NE(std::string::npos, crlf.find("\r\n"));
    VQSystem a, b;
    const auto ra = ReadBytes(a, crlf);
    const auto rb = ReadBytes(b, LfOnly(crlf));
    ASSERT_FALSE(ra.readError);
    ASSERT_FALSE(rb.readError);
    EXPECT_EQ(ra.type, rb.type);
    // The complete listings are compared, so a difference in one key is enough to fail, and the
    // failure message prints both maps.
    EXPECT_EQ(Stored(a, ra.type), Stored(b, rb.type));
  }
}

// A focus-run file is written whole; one that lacks a part was cut short and is refused
// rather than shown with zeros for the missing part.
TEST(DataFileReader, FocusRunFileCutShortIsAReadError) {
  const std::string whole = Fixture("focusrun.frd");
  // Removes the text from the first match of one marker up to, but not including, the next match
  // of the other. With the markers for rows 137 and 138 the line end before 137 goes and the one
  // before 138 stays, so rows 136 and 138 remain on lines of their own.
  auto without = [&](const std::string& from, const std::string& to) {
    const auto a = whole.find(from), b = whole.find(to, a + from.size());
    return whole.substr(0, a) + whole.substr(b);
  };
  struct Case {
    const char* name;
    std::string bytes;
    bool readError;
  };
  // This must match the last point row of the fixture byte for byte. Its position is used as the
  // length of a cut below, and if it were not found that cut would return the whole file; hence
  // the check that follows.
  const std::string lastRow = "259\t0.504\t1.006\t0.629\t1.008\t0.754\t1.010\r\n";
  ASSERT_NE(std::string::npos, whole.find(lastRow));
  // The fixture ends with its last row, a line end and an empty line. Cutting 2 bytes removes just
  // the empty line and still loads, cutting 3 leaves a lone CR, and cutting 10 stops the last row
  // after 0.754. The row cases show that the reader needs each index and not a number of lines:
  // repeating row 5 does not make up for 137, but 137 given late does. The byte 1A ends a
  // text-mode read, so what follows it counts as missing.
  const Case cases[] = {
      {"whole", whole, false},
      {"cut inside a line", whole.substr(0, whole.size() - 10), true},
      {"cut between CR and LF", whole.substr(0, whole.size() - 3), true},
      {"cut at a line end", whole.substr(0, whole.find(lastRow)), true},
      {"without the empty last line", whole.substr(0, whole.size() - 2), false},
      {"without a result section", without("[TRANSFORM FOCUS RESULTS]", "[INTERNAL FOCUS POINTS]"), true},
      {"without a point row", without("\r\n137\t", "\r\n138\t"), true},
      {"a row twice, one missing",
       without("\r\n137\t", "\r\n138\t") + "[INTERNAL FOCUS POINTS]\r\n5\t1\t2\t3\r\n", true},
      {"a missing row given at the end",
       without("\r\n137\t", "\r\n138\t") + "[INTERNAL FOCUS POINTS]\r\n137\t1\t2\t3\r\n", false},
      {"an end-of-file mark inside a line", whole.substr(0, 3000) + "\x1A" + whole.substr(3000), true},
      {"an end-of-file mark after the last line", whole + "\x1A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VQSystem s;
    const auto r = ReadBytes(s, c.bytes);
    EXPECT_EQ(c.readError, r.readError);
    // The LF variant needs its own data set, so that nothing kept from the first read can stand in
    // for a missing part.
    VQSystem lf;
    EXPECT_EQ(c.readError, ReadBytes(lf, LfOnly(c.bytes)).readError);
  }
}

// Files of other types load what they hold when cut at a line end; inside a line, they
// are cut short too.
TEST(DataFileReader, OtherFilesCutShort) {
  const std::string profile = Fixture("profile.prd");
  // The match begins at the line end before row 300. Keeping 2 more bytes completes row 299, and
  // keeping 4 leaves a last line of just 30 with no line end.
  const auto row300 = profile.find("\r\n300\t");
  VQSystem atLineEnd;
  const auto r = ReadBytes(atLineEnd, profile.substr(0, row300 + 2));
  ASSERT_FALSE(r.readError);
  EXPECT_EQ(VQFILE_PRD, r.type);
  unsigned char samples[VQSystem::kProfileSize];
  atLineEnd.GetLiveProfile(samples);
  // Row 299 holds 2093 % 256 = 45. Row 300 would have been 52, so the 0 shows that the missing
  // rows keep the fresh data set's value.
  EXPECT_EQ((299 * 7) % 256, samples[299]);
  EXPECT_EQ(0, samples[300]);
  VQSystem insideALine;
  EXPECT_TRUE(ReadBytes(insideALine, profile.substr(0, row300 + 4)).readError);
}

TEST(DataFileReader, HostileFiles) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::string noise(1 << 16, '\0');
  for (char& c : noise) c = static_cast<char>(random() & 0xFF);
  std::string noiseLines = noise;
  // The closing line end keeps the noise from being refused merely for stopping inside its last
  // line.
  noiseLines += '\n';
  std::string hugeLine = "[HEADER]\nHead S/N\t" + std::string(10 << 20, 'A') + "\n";
  // A run of TABs is one separator, so these 65536 count as a single gap and the line has two
  // fields.
  std::string manyTabs = "[HEADER]\nLens Name" + std::string(1 << 16, '\t') + "x\n";

  // With kEither the test asks only that the reader returns or throws a file exception. ReadBytes
  // catches no other kind, so a different exception still fails the test.
  enum { kLoads, kRefused, kEither };
  struct Case {
    const char* name;
    std::string bytes;
    int outcome;
    int type;  // of a file that loads
  };
  // The NUL cases go through Bytes because a plain literal would be cut at the NUL and the file
  // would lose its tail. In the end-of-file case the type stays 2, since the line that sets 3 lies
  // behind the mark. The huge type saturates at INT_MAX.
  const Case cases[] = {
      {"empty", "", kLoads, -1},
      {"no Type line", "just some text\nand more\n", kLoads, -1},
      {"random bytes", noiseLines, kEither, -1},
      {"a NUL inside a line", Bytes("[HEADER]\nType\t2\0\t9\nHead S/N\tA\0B\n"), kLoads, 2},
      {"an end-of-file mark at a line start", "[HEADER]\nType\t2\n\x1AType\t3\n", kLoads, 2},
      {"a 10 MB line", hugeLine, kRefused, -1},
      {"a line of TABs", manyTabs, kLoads, -1},
      {"a huge type", "[HEADER]\nType\t99999999999999999\n", kLoads, INT_MAX},
      {"a negative type", "[HEADER]\nType\t-7\n", kLoads, -7},
      {"a section line only", "[HEADER]\n", kLoads, -1},
      {"brackets only", "[]\n[\n]\n", kLoads, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VQSystem s;
    const auto r = ReadBytes(s, c.bytes);
    if (c.outcome != kEither) {
      EXPECT_EQ(c.outcome == kRefused, r.readError);
    }
    if (c.outcome == kLoads) {
      EXPECT_EQ(c.type, r.type);
    }
  }
  // The NUL ends the field's text, so the serial number is A and the B after it is dropped.
  VQSystem nul;
  ReadBytes(nul, Bytes("[HEADER]\nHead S/N\tA\0B\n"));
  std::string name, serial;
  int type = 0;
  nul.GetHeadInfo(name, type, serial);
  EXPECT_EQ("A", serial);
}

TEST(DataFileReader, SectionIdsAndLines) {
  // Blanks and line ends around the brackets are trimmed and case is ignored, but the brackets are
  // required and nothing else may follow them.
  EXPECT_EQ(VQSECTION_HEADER, SectionIdFromHeader("[HEADER]"));
  EXPECT_EQ(VQSECTION_HEADER, SectionIdFromHeader(" \t[Header]\r\n"));
  EXPECT_EQ(VQSECTION_UNKNOWN, SectionIdFromHeader("[HEADER] x"));
  EXPECT_EQ(VQSECTION_UNKNOWN, SectionIdFromHeader("HEADER"));
  EXPECT_EQ(VQSECTION_TRANSFORM_RESULTS, SectionIdFromHeader("[transform results]"));
  // Turning an id into its line and back must give the same id, which also rules out two ids
  // sharing one line. Ids 7 to 9 have no line and give an empty text, so there is nothing to turn
  // back. A new section id needs the upper bound raised to be covered.
  for (int id = 1; id <= 25; ++id) {
    SCOPED_TRACE(id);
    const std::string line = SectionLine(id);
    if (id >= 7 && id <= 9) {
      EXPECT_EQ("", line);
      continue;
    }
    EXPECT_EQ(id, SectionIdFromHeader(line));
  }
}

}  // namespace
