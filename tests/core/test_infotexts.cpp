// The info texts of the status panes and the data-file header.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/VQSystem.h"
#include "tests/core/test_system_fakes.h"

namespace {

// Checks the numbered texts that a data set builds from its head, lens, detector, wavelength, clip
// and position data. Info hands GetInfoText a string already holding a marker and returns what is
// there afterwards, so an item that writes nothing can be told from one that writes an empty text.
// The tests fill the data set through its setters and attach a fake device where they set a
// wavelength or move the lens.
std::string Info(const VQSystem& s, int item, const std::string& before = "<unchanged>") {
  std::string text = before;
  s.GetInfoText(item, text);
  return text;
}

TEST(InfoTexts, EveryItemOfAConfiguredDataSet) {
  VQSystem s;
  auto* dev = new FakeDevice(&s);
  dev->focalLength = 25.4f;
  s.AttachDevice(dev);
  s.SetHeadInfo("Head", 1, "H123", 0.05);
  s.SetLensInfo("A B C", 2, "L9", 400.0, 1100.0, 20.0);
  s.SetDetectorInfo("Ge", 2, "D7", 800.04, 1799.96);
  float step = 2.0f;
  ASSERT_EQ(0, s.SetWavelength(632.8, &step, 0));
  s.ApplyClipLevels(0.135, 0.865);
  s.SetSpecialWeights(2);
  s.SetCommBaudRate(9600);

  struct Case {
    int item;
    const char* text;
  };
  // Items 0 and 18 lie just outside the range and keep the marker. Detector limits are rounded to
  // one decimal, 1799.96 to 1800.0, and clip levels become percentages, 0.135 to 13.5. Item 13 is
  // -1 because the lens has not been moved.
  const Case cases[] = {{1, "H123"},  {2, "A"},           {3, "Doublet"},     {4, "L9"},
                        {5, "800.0"}, {6, "1800.0"},      {7, "Germanium"},   {8, "D7"},
                        {9, "632.8"}, {10, "13.5"},       {11, "86.5"},       {12, "Sp.Wts.On"},
                        {13, "-1"},   {14, "OK"},         {15, "25.40"},      {16, " B"},
                        {17, "9600"}, {0, "<unchanged>"}, {18, "<unchanged>"}};
  for (const Case& c : cases) EXPECT_EQ(c.text, Info(s, c.item)) << c.item;
}

// The texts go into the status panes and the [HEADER] of data files: a decimal point
// whatever the user's locale.
TEST(InfoTexts, NumbersTakeAPointInEveryLocale) {
  // Copied into a string because later setlocale calls may overwrite the returned buffer.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  VQSystem s;
  auto* dev = new FakeDevice(&s);
  dev->focalLength = 25.4f;
  s.AttachDevice(dev);
  s.SetDetectorInfo("Si", 1, "D1", 400.3, 1100.0);
  float step = 2.0f;
  s.SetWavelength(632.8, &step, 0);
  const std::pair<int, const char*> cases[] = {{5, "400.3"}, {6, "1100.0"}, {9, "632.8"},
                                               {10, "16.0"}, {11, "84.0"},  {15, "25.40"}};
  for (const auto& c : cases) EXPECT_EQ(c.second, Info(s, c.first)) << c.first;
  // The locale is process-wide and must be put back for later tests. The checks above are EXPECTs,
  // which do not return early and skip this.
  std::setlocale(LC_ALL, old.c_str());
}

TEST(InfoTexts, LensNameShortening) {
  struct Case {
    const char* name;
    const char* item2;
    const char* item16;
  };
  // With single blanks between words, the last word appears in neither text and the one before it
  // goes to item 16 with its blank.
  const Case cases[] = {
      {"A B C", "A", " B"}, {"Singlet 25 mm F4", "Singlet 25", " mm"}, {"Lens", "", ""}, {"A B  ", "", "A"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    VQSystem s;
    s.SetLensInfo(c.name, 1, "", 0, 0, 0);
    EXPECT_EQ(c.item2, Info(s, 2)) << c.name;
    EXPECT_EQ(c.item16, Info(s, 16)) << c.name;
  }
}

TEST(InfoTexts, DetectorTypeLensTypeAndDefaults) {
  VQSystem s;
  struct Case {
    int type;
    const char* text;
  };
  // Types 0 and -1 follow valid ones on the same data set, so the marker shows that no earlier
  // name is repeated.
  for (Case c :
       {Case{1, "Silicon"}, Case{3, "Pyroelectric"}, Case{0, "<unchanged>"}, Case{-1, "<unchanged>"}}) {
    s.SetDetectorInfo("", c.type, "", 0, 0);
    EXPECT_EQ(c.text, Info(s, 7)) << c.type;
  }
  EXPECT_EQ("Singlet", Info(s, 3));  // the unset type -1
  // Short numbers are padded to five characters here, hence the leading blank.
  EXPECT_EQ(" -1.0", Info(s, 9));
  EXPECT_EQ("16.0", Info(s, 10));
  EXPECT_EQ("84.0", Info(s, 11));
  EXPECT_EQ("Sp.Wts.Off", Info(s, 12));
  EXPECT_EQ(" 0.00", Info(s, 15));
}

TEST(InfoTexts, LensPositionFollowsMovesAndResults) {
  VQSystem s;
  auto* dev = new FakeDevice(&s);
  s.AttachDevice(dev);
  s.MoveLens(2000);
  EXPECT_EQ("400", Info(s, 13));  // without results: the base position
  s.RunFocus();
  // The lens has not moved since the last check; with results the text counts over the whole
  // travel, 1600 + 400.
  EXPECT_EQ("2000", Info(s, 13));
}

}  // namespace
