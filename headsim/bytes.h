// Little-endian fields of byte records, read and written at their offsets.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace headsim {

inline void PutU8(uint8_t* rec, size_t off, uint8_t v) { rec[off] = v; }
inline void PutI16(uint8_t* rec, size_t off, int16_t v) {
  // Shifting the unsigned copy keeps the bit pattern of negative values: -2 is stored as FE FF.
  uint16_t u = static_cast<uint16_t>(v);
  rec[off] = static_cast<uint8_t>(u);
  rec[off + 1] = static_cast<uint8_t>(u >> 8);
}
inline void PutI32(uint8_t* rec, size_t off, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) rec[off + i] = static_cast<uint8_t>(u >> (8 * i));
}
inline void PutF32(uint8_t* rec, size_t off, float v) {
  static_assert(sizeof(float) == 4, "IEEE single");
  uint32_t u;
  // Copying the bits carries the float's exact pattern into the integer without a conversion of
  // its value.
  std::memcpy(&u, &v, 4);
  PutI32(rec, off, static_cast<int32_t>(u));
}
inline void PutF64(uint8_t* rec, size_t off, double v) {
  static_assert(sizeof(double) == 8, "IEEE double");
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) rec[off + i] = static_cast<uint8_t>(u >> (8 * i));
}
// A terminated text in a field of `size` bytes (cut to size - 1 characters).
inline void PutText(uint8_t* rec, size_t off, size_t size, const std::string& text) {
  // Clearing the whole field first supplies the terminator and wipes older text. With size 4,
  // "ABCD" is stored as "ABC" and a zero byte. The size must be at least 1, since size - 1 would
  // wrap at 0.
  std::memset(rec + off, 0, size);
  std::memcpy(rec + off, text.data(), text.size() < size ? text.size() : size - 1);
}

inline int16_t GetI16(const uint8_t* rec, size_t off) {
  return static_cast<int16_t>(static_cast<uint16_t>(rec[off] | (rec[off + 1] << 8)));
}
inline int32_t GetI32(const uint8_t* rec, size_t off) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(rec[off + i]) << (8 * i);
  return static_cast<int32_t>(u);
}
inline float GetF32(const uint8_t* rec, size_t off) {
  uint32_t u = static_cast<uint32_t>(GetI32(rec, off));
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}
inline double GetF64(const uint8_t* rec, size_t off) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(rec[off + i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}
inline std::string GetText(const uint8_t* rec, size_t off, size_t size) {
  // Stops at the first zero byte or at the field's end, so a field filled without a terminator is
  // returned whole.
  size_t n = 0;
  while (n < size && rec[off + n]) ++n;
  return std::string(reinterpret_cast<const char*>(rec + off), n);
}

// The byte that makes a record's bytes sum to 0 modulo 256.
inline uint8_t Checksum(const uint8_t* rec, size_t count) {
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i) sum += rec[i];
  // Negates the low byte of the sum: a sum of 0x1F0 leaves 0xF0 and gives 0x10, and a sum of 0
  // gives 0. The checksum's own byte must be outside count or still zero.
  return static_cast<uint8_t>(-static_cast<int>(sum & 0xFF) & 0xFF);
}

}  // namespace headsim
