// Text-to-number conversions with the Windows run-time's atoi/atof behaviour, in the C
// locale whatever the process locale: leading white space, an optional sign, the leading
// decimal number; what follows is ignored and a text without digits gives 0. Unlike glibc,
// "inf", "nan" and hexadecimal forms are not numbers (they give 0), and results never
// overflow: they saturate at the type's range (for doubles at +-DBL_MAX).
#pragma once

#include <string>

namespace vqwin {

int CrtAtoi(const char* text);
double CrtAtof(const char* text);
inline int CrtAtoi(const std::string& text) { return CrtAtoi(text.c_str()); }
inline double CrtAtof(const std::string& text) { return CrtAtof(text.c_str()); }

// printf into a string in the C locale ("." decimal point whatever the process locale).
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The number of leading characters that CrtAtof reads (0 when there is no number).
size_t CrtDoubleLength(const char* text);

}  // namespace vqwin
