/*
 * Checks that time and number formatting ignores the process locale. The fixture switches to
 * German, where month names and the decimal separator differ, then restores the locale and the
 * wall clock. The length test needs no fixture, as only the size of its result matters.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/win/clock.h"
#include "platform/win/timefmt.h"

namespace {

// Runs the body under a German locale (all categories), as a user's desktop may set it.
class GermanLocale : public testing::Test {
 protected:
  void SetUp() override {
    // A null locale only queries. The name is copied because a later setlocale call may overwrite
    // the returned string.
    m_old = std::setlocale(LC_ALL, nullptr);
    // Skipping here leaves out the test body, but TearDown still runs.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
  }
  void TearDown() override {
    std::setlocale(LC_ALL, m_old.c_str());
    // Drops the test's clock, whose lambda refers to a local of the finished test body.
    vqwin::SetWallClock(nullptr);
  }
  std::string m_old;
};

TEST_F(GermanLocale, FormatUsesEnglishNamesAndCNumbers) {
  const CTime t(2011, 3, 7, 9, 5, 3);
  struct Case {
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {"%H:%M:%S -- %d %b, %Y -- ", "09:05:03 -- 07 Mar, 2011 -- "},
      {"%m/%d/%Y %H:%M:%S", "03/07/2011 09:05:03"},
      {"%d%b%y%H%M", "07Mar110905"},
      {"%a %B", "Mon March"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(t.Format(c.format), c.text) << c.format;
  EXPECT_EQ(CTime(2011, 12, 24, 0, 0, 0).Format("%b"), "Dec");  // "Dez" in German
  EXPECT_EQ(t.GetYear(), 2011);
  EXPECT_EQ(t.GetMonth(), 3);
  EXPECT_EQ(t.GetDay(), 7);
  // Days count from Sunday as 1, so this Monday is 2.
  EXPECT_EQ(t.GetDayOfWeek(), 2);
}

TEST_F(GermanLocale, CurrentTimeComesFromTheWallClock) {
  const CTime fixed(2011, 3, 7, 9, 5, 3);
  vqwin::SetWallClock([&] { return fixed.GetTime(); });
  EXPECT_EQ(CTime::GetCurrentTime().Format("%H:%M:%S %d %b %Y"), "09:05:03 07 Mar 2011");
  EXPECT_EQ(CTime(0).FormatGmt("%Y-%m-%d %H:%M"), "1970-01-01 00:00");
}

TEST(TimeFormat, LongResultsAreNotCut) {
  const std::string format(500, 'x');
  // 500 characters plus a four-digit year.
  EXPECT_EQ(CTime(0).Format((format + "%Y").c_str()).size(), 504u);
}

}  // namespace

#include "platform/win/crt.h"

namespace {

TEST_F(GermanLocale, FormatCAndCrtAtofIgnoreTheDecimalComma) {
  EXPECT_EQ(vqwin::FormatC("%5.3f|%d|%s", 632.8, -3, "M\xB2"), "632.800|-3|M\xB2");
  EXPECT_EQ(vqwin::FormatC("%5.1f", 632.25), "632.2");  // glibc rounds exact ties to even
  EXPECT_EQ(vqwin::FormatC("%s", std::string(1000, 'y').c_str()).size(), 1000u);
  EXPECT_EQ(vqwin::CrtAtof("0.660"), 0.66);
  // Parsing stops at the comma and leaves 0; a German strtod would read 0.66.
  EXPECT_EQ(vqwin::CrtAtof("0,660"), 0.0);
}

}  // namespace
