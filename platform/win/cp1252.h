// Windows-1252 <-> UTF-8 with our own table (0x80-0x9F differ from Latin-1). Program
// strings are Windows-1252 bytes; these conversions run only at the edges (Qt, terminal).
#pragma once

#include <string>

namespace vqwin {

// The code point of one Windows-1252 byte; the five undefined bytes give U+FFFD.
char32_t Cp1252ToCodePoint(unsigned char byte);
// The Windows-1252 byte of a code point, or -1 when the code page has none.
int CodePointToCp1252(char32_t cp);

// Whole strings. Undefined bytes become U+FFFD; code points without a byte, and
// malformed UTF-8 (one '?' per bad byte), become '?'.
std::string Cp1252ToUtf8(const std::string& text);
std::string Utf8ToCp1252(const std::string& text);

}  // namespace vqwin
