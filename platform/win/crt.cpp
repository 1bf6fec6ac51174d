/*
 * Parses and formats numbers independently of the process locale. CrtAtof lets CrtDoubleLength
 * measure the decimal prefix and converts just that part, while CrtAtoi does its own digit loop.
 * FormatC switches the calling thread to the shared C locale and puts the old one back before
 * returning.
 */
#include "platform/win/crt.h"

#include <locale.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vqwin {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

int CrtAtoi(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long v = 0;
  for (; IsDigit(*p); ++p) {
    v = v * 10 + (*p - '0');
    // The cap is one above INT_MAX so that -2147483648 stays exact, and it keeps v * 10 far from
    // overflowing however many digits follow.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;  // saturate
  }
  if (negative) v = -v;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

size_t CrtDoubleLength(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  if (*p == '+' || *p == '-') ++p;
  const char* mantissa = p;
  while (IsDigit(*p)) ++p;
  size_t digits = static_cast<size_t>(p - mantissa);
  if (*p == '.') {
    ++p;
    const char* frac = p;
    while (IsDigit(*p)) ++p;
    digits += static_cast<size_t>(p - frac);
  }
  if (digits == 0) return 0;
  if (*p == 'e' || *p == 'E') {
    // The exponent counts only if it has a digit: "1.5e+" gives length 3, "1.5e+2" gives 6.
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }
  // Measured from text, so leading white space and the sign are included.
  return static_cast<size_t>(p - text);
}

std::string FormatC(const char* format, ...) {
  if (!format) return std::string();
  const locale_t old = uselocale(CLocale());
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass for long output needs its own copy.
  va_copy(again, args);
  char small[256];
  const int n = std::vsnprintf(small, sizeof small, format, args);
  std::string out;
  // Results up to 255 characters fit in small; a negative n, a formatting error, leaves out empty.
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
    out.assign(small, static_cast<size_t>(n));
  } else if (n >= 0) {
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    out.assign(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
  va_end(args);
  uselocale(old);
  return out;
}

double CrtAtof(const char* text) {
  const size_t n = CrtDoubleLength(text);
  if (n == 0) return 0.0;
  // Only the validated decimal prefix reaches strtod, so its extensions never apply.
  const std::string number(text, n);
  double v = strtod_l(number.c_str(), nullptr, CLocale());
  // strtod_l answers infinity on overflow, so "-1e999" becomes -DBL_MAX.
  if (std::isinf(v)) v = std::signbit(v) ? -DBL_MAX : DBL_MAX;
  return v;
}

}  // namespace vqwin
