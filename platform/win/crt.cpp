#include "crt.h"

#include <locale.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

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
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }
  return static_cast<size_t>(p - text);
}

double CrtAtof(const char* text) {
  const size_t n = CrtDoubleLength(text);
  if (n == 0) return 0.0;
  // Only the validated decimal prefix reaches strtod, so its extensions never apply.
  const std::string number(text, n);
  double v = strtod_l(number.c_str(), nullptr, CLocale());
  if (std::isinf(v)) v = std::signbit(v) ? -DBL_MAX : DBL_MAX;
  return v;
}

}  // namespace vqwin
