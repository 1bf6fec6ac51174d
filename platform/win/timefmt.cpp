/*
 * Converts between calendar fields, time_t and text through the C library. CTime keeps only a
 * time_t; Format and FormatGmt break it down as local time or UTC and pass the fields to
 * FormatTime.
 */
#include "platform/win/timefmt.h"

#include <locale.h>

#include <vector>

#include "platform/win/clock.h"

namespace vqwin {

std::string FormatTime(const char* format, const struct tm& time) {
  if (!format || !*format) return std::string();
  // Created on the first call and kept for the life of the process.
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  // strftime answers 0 both for "does not fit" and for an empty result: grow a few times.
  for (size_t size = 128; size <= (1u << 20); size *= 4) {
    std::vector<char> buf(size);
    const size_t n = strftime_l(buf.data(), size, format, &time, c);
    if (n > 0) return std::string(buf.data(), n);
  }
  return std::string();
}

}  // namespace vqwin

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = dst;
  // mktime normalizes fields out of range: month 13 of 2023 becomes January 2024. It returns -1
  // for a time it cannot represent.
  m_time = std::mktime(&t);
}

CTime CTime::GetCurrentTime() { return CTime(vqwin::WallClockNow()); }

struct tm CTime::Local() const {
  struct tm t = {};
  localtime_r(&m_time, &t);
  return t;
}

std::string CTime::Format(LPCSTR format) const { return vqwin::FormatTime(format, Local()); }

std::string CTime::FormatGmt(LPCSTR format) const {
  struct tm t = {};
  gmtime_r(&m_time, &t);
  return vqwin::FormatTime(format, t);
}
