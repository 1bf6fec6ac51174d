// Scenario files and presets: every file reads back to its preset, the parser's errors,
// the backend chosen from the environment, and presets that do what their names say.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "headsim/head.h"
#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "platform/usb/ezusb.h"

namespace {

// Scenarios are compared through their formatted text, so a mismatch prints both texts in full.
std::string Full(const headsim::Scenario& s) { return headsim::FormatScenario(s); }

TEST(Scenarios, EveryPresetHasAFileThatReadsBackToIt) {
  for (const std::string& name : headsim::PresetNames()) {
    SCOPED_TRACE(name);
    headsim::Scenario preset, file;
    ASSERT_TRUE(headsim::FindPreset(name, &preset));
    std::string error;
    // The preset's name is also its file's name. Each ASSERT here leaves the whole test, so the
    // first unreadable file ends the loop.
    ASSERT_TRUE(headsim::LoadScenarioFile(std::string(VQ_SCENARIO_DIR) + "/" + name + ".ini", &file, &error))
        << error;
    EXPECT_EQ(Full(file), Full(preset));
  }
}

TEST(Scenarios, FormattedTextReadsBackToTheSameScenario) {
  headsim::Scenario s;
  s.name = "every kind";
  s.x = {0.31, 1.7, -12.5};
  s.y = {0.123456789012, 2.0, 1e3};
  s.product_id = 0x1003;
  s.memory = headsim::MemoryKind::Blank;
  s.detector = headsim::DetectorKind::Pyro;
  s.detector_ready = false;
  s.caustic = headsim::Caustic::Physical;
  s.plane1 = headsim::Plane1Timing::Gap;
  s.busy_polls = -1;
  s.accessory = headsim::AccessoryKind::Detector;
  s.realtime = true;
  s.tilt_drift_y_mrad_per_min = -0.25;
  s.centroid_drift_x_mm_per_min = 0.003;
  s.tilt_noise_mrad = 0.01;
  // Both forms of the text are read into a fresh Scenario, so whatever the shorter form leaves out
  // has to come from the defaults.
  for (bool onlyChanged : {false, true}) {
    headsim::Scenario back;
    std::string error;
    ASSERT_TRUE(headsim::ParseScenario(headsim::FormatScenario(s, onlyChanged), &back, &error)) << error;
    EXPECT_EQ(Full(back), Full(s));
  }
}

TEST(Scenarios, BadTextIsRefusedWithItsLineAndChangesNothing) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Lines are counted from 1, section headers included. The last three texts parse line by line
  // and fail only on their values, so their messages carry no line number. "0,4" must be refused
  // as a whole, not read as 0 up to the comma. The \xB2 is a single byte, the superscript two of
  // Latin-1, and not UTF-8.
  const Case cases[] = {
      {"[beam]\nw0_mm = 0.4\n[lens]\n", "line 3: unknown section [lens]"},
      {"[beam]\nwaist = 1\n", "line 2: unknown key 'waist' in [beam]"},
      {"[beam]\nw0_mm = 0,4\n", "line 2: bad value '0,4' for w0_mm"},
      {"[head]\ndetector = indium\n", "line 2: bad value 'indium' for detector"},
      {"[head]\nlens = 3\n", "line 2: bad value '3' for lens"},
      {"w0_mm = 1\n", "line 1: a key before the first section"},
      {"[beam\n", "line 1: a section name must end with ']'"},
      {"[beam]\njust text\n", "line 2: expected key = value"},
      {"[beam]\nm2 = 0.8\n", "a waist must be above 0 mm and M\xB2 at least 1"},
      {"[profile]\npinhole_um = 20\n", "pinhole_um must be 10, 50, 100 or 500"},
      {"[noise]\ntilt_mrad = -0.1\n", "noise values must not be negative"},
  };
  for (const Case& c : cases) {
    headsim::Scenario s;
    // The caller's 7 tells an untouched scenario from one reset to defaults. The first case also
    // has a valid w0_mm = 0.4 ahead of its error, so a parser writing straight into s would leave
    // 0.4 there instead of the default 0.5.
    s.power_mw = 7;
    std::string error;
    EXPECT_FALSE(headsim::ParseScenario(c.text, &s, &error)) << c.text;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(s.power_mw, 7) << "unchanged";
    EXPECT_DOUBLE_EQ(s.x.w0_mm, 0.5) << "unchanged";
  }
  headsim::Scenario s;
  std::string error;
  EXPECT_FALSE(headsim::LoadScenarioFile("/nonexistent/x.ini", &s, &error));
  EXPECT_EQ(error, "cannot read scenario file /nonexistent/x.ini");
}

TEST(Scenarios, NumbersReadTheSameInAGermanLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The string returned by setlocale may be overwritten by the next call, so it is copied before
  // the locale changes.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE locale";
  headsim::Scenario s;
  std::string error;
  bool ok = headsim::ParseScenario("[beam]\nwavelength_nm = 1064.5\n", &s, &error);
  std::string text = headsim::FormatScenario(s, true);
  // The locale goes back before the first ASSERT, which would return from the test and leave the
  // German locale to the tests after it.
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(ok) << error;
  EXPECT_DOUBLE_EQ(s.wavelength_nm, 1064.5);
  EXPECT_NE(text.find("wavelength_nm = 1064.5"), std::string::npos);
}

TEST(Scenarios, SimBackendTakesItsScenarioFromTheEnvironment) {
  struct Case {
    const char* scenario;  // nullptr: unset
    bool opens;
    uint16_t productId;
  };
  std::string file = std::string(VQ_SCENARIO_DIR) + "/wrong-descriptor.ini";
  // The variable may be unset, which gives the default product id, or hold a file path or a preset
  // name. A file that cannot be read makes Open fail.
  const Case cases[] = {{nullptr, true, 0x1002},
                        {file.c_str(), true, 0x1003},
                        {"limit30", true, 0x1002},
                        {"/nonexistent.ini", false, 0}};
  vqusb::RegisterBackend("sim", &headsim::MakeSimDriverFromEnvironment);
  for (const Case& c : cases) {
    if (c.scenario) setenv("VQ_SIM_SCENARIO", c.scenario, 1);
    else unsetenv("VQ_SIM_SCENARIO");
    std::shared_ptr<vqusb::Driver> d = vqusb::MakeDriver("sim");
    // A driver is made even for the unreadable file; the failure shows only at Open.
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Open(), c.opens) << (c.scenario ? c.scenario : "unset");
    if (!c.opens) continue;
    uint8_t desc[18];
    DWORD got = 0;
    ASSERT_TRUE(d->Ioctl(vqusb::kIoctlGetDeviceDescriptor, nullptr, 0, desc, 18, &got));
    // Bytes 10 and 11 of a USB device descriptor hold the product id, low byte first.
    EXPECT_EQ(vqusb::GetU16(desc + 10), c.productId);
  }
  unsetenv("VQ_SIM_SCENARIO");
}

// What the library's classification makes of a beam, from the truth.
int LimitStatus(const headsim::Truth& t) {
  // The checks run in a fixed order and the first match wins, so a beam that breaks several limits
  // reports only the earliest. Only axes 0 and 1 are tested, and one of them is enough.
  double F = t.focalLengthMm;
  auto any = [&](auto test) { return test(0) || test(1); };
  auto s = [&](int a) { return t.internal[a].ziMm - F; };
  // s is the distance of the internal waist from the focal plane. At s = 0 the quotient is
  // infinite, so gamma cannot exceed it and the check passes on to the next.
  if (any([&](int a) { return t.internal[a].gamma > std::fabs(F * F / (16 * s(a))); })) return 34;
  if (any([&](int a) { return t.internal[a].zrMm > 250; })) return 26;
  if (any([&](int a) { return t.internal[a].zrMm < 2.2; })) return 28;
  if (any([&](int a) { return t.internal[a].w0Mm < 0.025; })) return 30;
  if (any([&](int a) {
        const headsim::AxisTruth& e = t.external[a];
        // The waist radius grown over the distance zoM by the Gaussian beam law. The beam's
        // diameter may reach 1/35 of the focal length: with F = 100 mm that is about 2.86 mm.
        double ref = e.w0DiameterMm / 2 * std::sqrt(std::pow(e.zoM / e.zrM, 2) + 1);
        return 2 * ref / F > 1.0 / 35;
      }))
    return 32;
  return 0;
}

// The library's edge finder (window 24) on one channel's 260 samples: the number of crossings.
int Crossings(const std::vector<int>& S) {
  // Each difference is the sum of 12 samples less the sum of the next 12, which gives 237
  // differences for 260 samples. It is positive where the signal falls and negative where it
  // rises, so a change from plus to minus marks a minimum, as at a waist. Zero passes both
  // comparisons, so a flat stretch counts at each step.
  const int w = 24, h = 12;
  std::vector<long> D;
  for (int p = 0; p <= 260 - w; ++p) {
    long d = 0;
    for (int q = p; q < p + h; ++q) d += S[static_cast<size_t>(q)] - S[static_cast<size_t>(q + h)];
    D.push_back(d);
  }
  int count = 0;
  for (size_t p = 1; p < D.size(); ++p)
    if (D[p] <= 0 && D[p - 1] >= 0) ++count;
  return count;
}

TEST(Presets, EachDoesWhatItsNameSays) {
  for (const std::string& name : headsim::PresetNames()) {
    SCOPED_TRACE(name);
    headsim::Scenario s;
    ASSERT_TRUE(headsim::FindPreset(name, &s));
    headsim::SimDriver head(s);
    headsim::Truth t = head.GetTruth();
    // The digits after "limit" are the expected status, so "limit30" must give 30; any other name
    // must give 0. A new preset starting with "limit" needs a number right after it, or stoi
    // throws.
    int expected = name.rfind("limit", 0) == 0 ? std::stoi(name.substr(5)) : 0;
    EXPECT_EQ(LimitStatus(t), expected);
    // one waist per scan channel in a clean sweep
    std::vector<int> a(260), b(260);
    head.WithHead([&](headsim::Head& h) {
      for (int k = 0; k < headsim::kSweepSteps; ++k) {
        // Each lens step yields four words. Words 1 and 2 become the first and second half of
        // channel a, words 0 and 3 those of b. The halves start at 0 and 130, so the sweep must
        // not exceed 130 steps.
        std::array<uint16_t, 4> w =
            h.SampleWords(h.GetOptics().SweepLensCounts(0, k), h.GetOptics().SweepLensCounts(1, k));
        a[static_cast<size_t>(k)] = w[1];
        a[static_cast<size_t>(130 + k)] = w[2];
        b[static_cast<size_t>(k)] = w[0];
        b[static_cast<size_t>(130 + k)] = w[3];
      }
    });
    EXPECT_EQ(Crossings(a), 1);
    EXPECT_EQ(Crossings(b), 1);
    for (int axis = 0; axis < 2; ++axis) {
      ASSERT_TRUE(t.internal[axis].found);
      // A new preset whose waist lies in plane 1 must have "segment1" in its name or be added
      // here; all others are held to plane 0.
      if (name.find("segment1") != std::string::npos || name == "pointing") {
        EXPECT_EQ(t.internal[axis].plane, 1);
      } else {
        EXPECT_EQ(t.internal[axis].plane, 0);
      }
    }
  }
}

}  // namespace
