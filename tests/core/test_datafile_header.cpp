// The [HEADER] block of the data files: its bytes, in any locale, and where its values come
// from (the data set written, the library version from the live data set's device).
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/VQSystem.h"
#include "tests/core/test_datafile_util.h"
#include "tests/core/test_system_fakes.h"

namespace {

using vqtest::LiveSystemHook;
using vqtest::PinnedClock;
using vqtest::Written;

std::string HeaderOf(const VQSystem& system) {
  return Written([&](CStdioFile& f) { EXPECT_EQ(0, system.WriteHeader(f)); });
}

TEST(DataFileHeader, FreshDataSetInEveryLocale) {
  // Unset numbers appear as -1.0 padded to five characters, and an unset lens counts as a singlet.
  // The version stays empty because no live data set is hooked in here.
  const std::string expected =
      "[HEADER]\r\n"
      "Timestamp\t03/14/2024 15:09:26\r\n"
      "Software Revision 3.03\thwlink Revision \r\n"
      "Head S/N\t\r\n"
      "Lens Name\t\r\n"
      "Lens Type\tSinglet\r\n"
      "Lens S/N\t\r\n"
      "Det Lambda Limits\t -1.0\t -1.0\r\n"
      "Det Type\t\r\n"
      "Det S/N\t\r\n"
      "Wavelength\t -1.0\r\n"
      "FocalLength\t 0.00\r\n"
      "Clip Level Low\t16.0\r\n"
      "Clip Level High\t84.0\r\n"
      "Sp.Wts.\tOff\r\n";
  PinnedClock clock;
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    if (!std::setlocale(LC_ALL, locale)) continue;  // de_DE comes with the bootstrap
    VQSystem fresh;
    EXPECT_EQ(expected, HeaderOf(fresh));
  }
  // The locale belongs to the whole process, so later tests would inherit the German one.
  std::setlocale(LC_ALL, "C");
}

// A file view's data set has no device: the version is the live device's, whatever the
// written data set's own device would answer.
TEST(DataFileHeader, ValuesOfTheDataSetVersionOfTheLiveDevice) {
  PinnedClock clock;
  VQSystem live;
  FakeDevice* liveDevice = new FakeDevice(&live);
  live.AttachDevice(liveDevice);

  VQSystem written;
  FakeDevice* own = new FakeDevice(&written);
  // A failing answer that must never be asked for; the count at the end proves that the written
  // data set's own device was left alone.
  own->answers["GetDllVersion"] = 22;
  written.AttachDevice(own);
  // Tabs separate fields and line ends separate lines, so each such character in a name or serial
  // becomes one space: "L\r\n7" is expected as "L  7", with two.
  written.SetHeadInfo("Head", 1, "H\t42\r", 1.0);
  written.SetLensInfo("Lens\nTwo", 2, "L\r\n7", 400.0, 1100.0, 50.0);
  // Type 0 has no name and leaves the field empty. 1100.25 is an exact tie at one decimal and goes
  // to the even digit, 1100.2.
  written.SetDetectorInfo("Det", 0, "D\t1", 400.0, 1100.25);
  float step = 2.0f;
  ASSERT_EQ(0, written.SetWavelength(632.8, &step, 0));
  written.SetFocalLength(25.4);
  written.SetSpecialWeights(1);

  const std::string tail =
      "Head S/N\tH 42 \r\n"
      "Lens Name\tLens Two\r\n"
      "Lens Type\tDoublet\r\n"
      "Lens S/N\tL  7\r\n"
      "Det Lambda Limits\t400.0\t1100.2\r\n"
      "Det Type\t\r\n"
      "Det S/N\tD 1\r\n"
      "Wavelength\t632.8\r\n"
      "FocalLength\t25.40\r\n"
      "Clip Level Low\t16.0\r\n"
      "Clip Level High\t84.0\r\n"
      "Sp.Wts.\tOn\r\n";
  const std::string head =
      "[HEADER]\r\nTimestamp\t03/14/2024 15:09:26\r\nSoftware Revision 3.03\thwlink Revision ";

  struct Case {
    const char* name;
    VQSystem* liveSystem;
    int liveAnswer;
    const char* version;
  };
  VQSystem noDevice;
  // Only a live device that answers 0 supplies a version; a failure, a missing device or no live
  // data set leaves the field empty, and the header is still written in full.
  const Case cases[] = {{"live device", &live, 0, "1.00"},
                        {"live device fails", &live, 22, ""},
                        {"live data set without a device", &noDevice, 0, ""},
                        {"no live data set", nullptr, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    liveDevice->answers["GetDllVersion"] = c.liveAnswer;
    // The hook lasts for one pass, so each case sets its own live data set.
    LiveSystemHook hook(c.liveSystem);
    EXPECT_EQ(head + c.version + "\r\n" + tail, HeaderOf(written));
  }
  EXPECT_EQ(0, own->CountOf("GetDllVersion"));
}

TEST(DataFileHeader, DetectorTypesAndSingletLenses) {
  PinnedClock clock;
  struct Case {
    int lensType, detectorType;
    const char* lens;
    const char* detector;
  };
  // The lens word follows parity, so 3 is a singlet, 4 a doublet and the odd -1 a singlet again.
  // Detector type 7 is unknown and gives an empty field.
  const Case cases[] = {{1, 1, "Singlet", "Silicon"},
                        {3, 2, "Singlet", "Germanium"},
                        {4, 3, "Doublet", "Pyroelectric"},
                        {-1, 7, "Singlet", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detector);
    VQSystem s;
    s.SetLensInfo("", c.lensType, "", 0, 0, 0);
    s.SetDetectorInfo("", c.detectorType, "", 0, 0);
    const std::string text = HeaderOf(s);
    // The line ends on both sides pin the whole line, so the empty detector case fails if anything
    // follows the tab.
    EXPECT_NE(std::string::npos, text.find(std::string("\r\nLens Type\t") + c.lens + "\r\n"));
    EXPECT_NE(std::string::npos, text.find(std::string("\r\nDet Type\t") + c.detector + "\r\n"));
  }
}

}  // namespace
