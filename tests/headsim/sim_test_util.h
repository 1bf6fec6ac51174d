// Small helpers for driving the simulated head through its driver interface.
#pragma once

#include <string>
#include <vector>

#include "headsim/sim_driver.h"
#include "platform/usb/ezusb.h"

namespace simtest {

// Sends one vendor request to a driver and returns its success flag, byte count and data together,
// so that a test can check an answer in one expression.
struct Reply {
  bool ok = false;
  DWORD returned = 0;
  std::vector<uint8_t> data;
  // Little-endian: bytes C8 00 give 200. Bytes 2i and 2i + 1 must exist in data.
  uint16_t Word(size_t i = 0) const { return static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8)); }
};

inline Reply Vendor(vqusb::Driver& d, uint8_t dir, uint8_t request, uint16_t value, uint16_t index, DWORD len,
                    std::vector<uint8_t> out = {}) {
  vqusb::VendorRequest r;
  r.direction = dir;
  r.request = request;
  r.value = value;
  r.index = index;
  Reply reply;
  reply.data = out;
  // Cuts or zero-pads the payload to len: four bytes sent with len 1 leave only the first.
  reply.data.resize(len);
  reply.ok = vqusb::SendVendorRequest(d, r, reply.data.data(), len, &reply.returned);
  return reply;
}

inline Reply In(vqusb::Driver& d, uint8_t request, uint16_t value = 0, uint16_t index = 0, DWORD len = 2) {
  return Vendor(d, vqusb::kDirectionIn, request, value, index, len);
}

inline std::string Hex(const std::vector<uint8_t>& bytes, size_t n) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n && i < bytes.size(); ++i) {
    s.push_back(digits[bytes[i] >> 4]);
    s.push_back(digits[bytes[i] & 15]);
  }
  return s;
}

}  // namespace simtest
