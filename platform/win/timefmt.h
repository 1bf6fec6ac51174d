// Calendar time in the manner of the framework's CTime. Format and FormatTime use
// strftime in the C locale whatever the process locale, so %b is Jan..Dec and %a Sun..Sat.
#pragma once

#include <ctime>
#include <string>

#include "platform/win/win32.h"

namespace vqwin {
// strftime of a broken-down time in the C locale (no length limit); "" for a null format.
std::string FormatTime(const char* format, const struct tm& time);
}  // namespace vqwin

class CTime {
 public:
  CTime() = default;
  explicit CTime(time_t time) : m_time(time) {}
  // From local calendar fields (month 1-12); dst -1 lets the C library decide.
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

  // Now, from the replaceable wall clock (vqwin::WallClockNow).
  static CTime GetCurrentTime();

  time_t GetTime() const { return m_time; }
  // Local calendar fields: month 1-12, day of week 1 (Sunday) to 7.
  int GetYear() const { return Local().tm_year + 1900; }
  int GetMonth() const { return Local().tm_mon + 1; }
  int GetDay() const { return Local().tm_mday; }
  int GetHour() const { return Local().tm_hour; }
  int GetMinute() const { return Local().tm_min; }
  int GetSecond() const { return Local().tm_sec; }
  int GetDayOfWeek() const { return Local().tm_wday + 1; }

  // strftime of the local time (Format) or of UTC (FormatGmt), in the C locale.
  std::string Format(LPCSTR format) const;
  std::string FormatGmt(LPCSTR format) const;

  bool operator==(const CTime& o) const { return m_time == o.m_time; }
  bool operator!=(const CTime& o) const { return m_time != o.m_time; }
  bool operator<(const CTime& o) const { return m_time < o.m_time; }

 private:
  struct tm Local() const;
  time_t m_time = 0;
};
