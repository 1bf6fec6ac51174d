/*
 * Stands in for the USB head with a driver whose answers come from fields that a test can set.
 * Ioctl sorts the control codes, passes ten-byte vendor requests to VendorRequest, and lays out
 * the stream buffer itself from packets in the form that Profile builds. Requests share state: a
 * motor move is seen by later position requests, and memory writes by later reads. FakeHeadScope
 * installs the head behind a recording driver, and LibTest::Requests turns that record into a list
 * to compare.
 */
#include "tests/hwlink/support_fakehead.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hwlink/Records.h"
#include "platform/usb/ezusb.h"

namespace hwltest {
namespace {

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutDWord(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// The two default profiles differ, and so do their blocks, because 100 divides neither 251 nor
// 256: the blocks of a start at 0, 100, 200, 49 and 149. A swapped channel or misplaced block
// therefore shows.
FakeHead::FakeHead() {
  isoPackets = Profile([](int s) { return static_cast<uint8_t>(s % 251); },
                       [](int s) { return static_cast<uint8_t>(255 - s % 256); });
}

bool FakeHead::Open() { return true; }

void FakeHead::Close() {}

// Builds ten identical frames of 12 packets. Ids 0 and 1 stay without samples and are sent as
// their fill byte. Ids 2 to 6 carry a and 7 to 11 carry b, so id 9 holds b(200) to b(299).
std::vector<IsoPacket> FakeHead::Profile(const std::function<uint8_t(int)>& a,
                                         const std::function<uint8_t(int)>& b) {
  std::vector<IsoPacket> packets;
  for (int frame = 0; frame < 10; ++frame) {
    for (uint8_t id = 0; id < 12; ++id) {
      IsoPacket p;
      p.id = id;
      if (id >= 2) {
        p.samples.resize(100);
        for (int i = 0; i < 100; ++i) {
          const int s = (id <= 6 ? id - 2 : id - 7) * 100 + i;
          p.samples[i] = id <= 6 ? a(s) : b(s);
        }
      }
      packets.push_back(p);
    }
  }
  return packets;
}

// Byte 0 of the block is 1 for a read, byte 4 is the request, and bytes 6 to 9 hold value and
// index, low byte first. Bytes 1 and 2 must be 2 and 0, or the request fails.
bool FakeHead::VendorRequest(const uint8_t* block, uint8_t* data, DWORD length) {
  struct {
    bool in;
    uint8_t request;
    uint16_t value, index;
  } r{block[0] == 1, block[4], Word(block + 6), Word(block + 8)};
  if (block[1] != 2 || block[2] != 0) return false;

  // Fails when the caller's buffer is missing or too small. In a larger one, the bytes past the
  // answer stay as they were.
  auto answer = [&](const void* src, size_t n) {
    if (!data || length < n) return false;
    std::memcpy(data, src, n);
    return true;
  };
  switch (r.request) {
    case 0xA3:
    case 0xB1: return !r.in;
    case 0xB5: {
      int ch = r.value == 0xA022 ? 0 : r.value == 0xA02B ? 1 : r.value == 0xA02D ? 2 : -1;
      if (ch < 0) return false;
      uint8_t w[2];
      PutWord(w, converter[ch]);
      return answer(w, 2);
    }
    case 0xA4: {
      uint8_t z = 0;
      return answer(&z, 1);
    }
    case 0xBD:
      if (r.in) return answer(&i2cRegisters[r.value & 0xFF], 1);
      // On a write the register number is in value and the new byte in the low half of index.
      i2cRegisters[r.value & 0xFF] = static_cast<uint8_t>(r.index);
      return true;
    case 0xB4: {
      uint8_t w[16];
      for (int i = 0; i < 8; ++i) PutWord(w + 2 * i, positionWords[i]);
      return answer(w, 16);
    }
    // A move takes effect at once and falls through to answer with the new position; the two
    // requests below only report it.
    case 0xB2: motor = r.value; [[fallthrough]];
    case 0xB9:
    case 0xBA: {
      uint8_t w[2];
      PutWord(w, motor);
      return answer(w, 2);
    }
    case 0xB7: {
      uint8_t w[8];
      for (int i = 0; i < 4; ++i) PutWord(w + 2 * i, sampleWords[i]);
      return answer(w, 8);
    }
    case 0xB8: motor = 0; return answer(&recalAnswer, 1);
    case 0xBB: {
      // The answers are played in order and the last one repeats, so {1, 2} gives 1, 2, 2 and so
      // on. The list needs at least one entry.
      const uint8_t v = detectorBytes[std::min(detectorReads_, detectorBytes.size() - 1)];
      ++detectorReads_;
      return answer(&v, 1);
    }
    case 0xBC: {
      uint8_t z = 0;
      return answer(&z, 1);
    }
    case 0xB3: {
      uint8_t status = 0;
      // Value 1 loads the countdown and value 2 uses it up: with busyPolls = 3, three polls answer
      // 1 and the next 0. A negative busyPolls answers 1 without end.
      if (r.value == 1) busyLeft_ = busyPolls;
      if (r.value == 2) {
        if (busyPolls < 0) status = 1;
        else if (busyLeft_ > 0) {
          --busyLeft_;
          status = 1;
        }
      }
      return answer(&status, 1);
    }
    case 0xB6: {
      // A plugged accessory takes the place of the head's own memory for reads and writes alike.
      uint8_t* mem = accessoryPlugged ? accessory.data() : memory.data();
      const size_t size = accessoryPlugged ? accessory.size() : memory.size();
      // One request moves at most 64 bytes and must end within the memory.
      if (length > 64 || r.value + length > size) return false;
      if (r.in) return answer(mem + r.value, length);
      std::memcpy(mem + r.value, data, length);
      return true;
    }
    default: return false;
  }
}

bool FakeHead::Ioctl(DWORD code, const void* in, DWORD inLen, void* out, DWORD outLen, DWORD* returned) {
  *returned = 0;
  uint8_t* o = static_cast<uint8_t*>(out);
  const uint8_t* i = static_cast<const uint8_t*>(in);
  bool ok = false;
  switch (code) {
    case vqusb::kIoctlVendorRequest:
      if (inLen != 10) break;
      ok = VendorRequest(i, o, outLen);
      // A successful request reports the full length asked for, even where the answer was shorter.
      if (ok) *returned = outLen;
      break;
    case vqusb::kIoctlGetDeviceDescriptor:
      if (outLen < 18) break;
      std::memset(o, 0, 18);
      o[0] = 18;
      o[1] = 1;
      PutWord(o + 8, vendorId);
      PutWord(o + 10, productId);
      *returned = 18;
      ok = true;
      break;
    case vqusb::kIoctlResetPipe: ok = inLen == 4 && Word(i) == 2; break;
    case vqusb::kIoctlStartIsoStream:
      ok = inLen == 20;
      if (ok) streaming = true;
      break;
    case vqusb::kIoctlStopIsoStream:
      ok = true;
      streaming = false;
      break;
    case vqusb::kIoctlReadIsoBuffer: {
      if (!streaming || inLen != 20) break;
      // A short transfer lays out as many packets as its byte count holds.
      size_t n = isoPackets.size();
      // The division drops a partial packet, but the override itself is still reported as the byte
      // count below.
      if (isoReturnedOverride >= 0) n = std::min(n, static_cast<size_t>(isoReturnedOverride) / 114);
      if (n * 114 > outLen) break;
      std::memset(o, 0, n * 114);
      for (size_t p = 0; p < n; ++p) {
        uint8_t* packet = o + p * 102;
        packet[0] = static_cast<uint8_t>(p);
        packet[1] = isoPackets[p].id;
        for (int s = 0; s < 100; ++s)
          packet[2 + s] = isoPackets[p].samples.empty() ? isoPackets[p].fill : isoPackets[p].samples[s];
        // Descriptors start right after the n packets, so they move forward in a short transfer.
        // The length written here comes from the packet's field, not from its samples, so a test
        // can mark a packet short while its data stays whole.
        uint8_t* d = o + n * 102 + p * 12;
        PutDWord(d, static_cast<uint32_t>(p * 102));
        PutDWord(d + 4, isoPackets[p].length);
        PutDWord(d + 8, 0);
      }
      *returned =
          isoReturnedOverride >= 0 ? static_cast<DWORD>(isoReturnedOverride) : static_cast<DWORD>(n * 114);
      ok = true;
      break;
    }
    default: break;
  }
  return ok;
}

// usb wraps head, so head must be declared before it in the class: members are initialised in that
// order.
FakeHeadScope::FakeHeadScope()
    : head(std::make_shared<FakeHead>()), usb(std::make_shared<vqusb::RecordingDriver>(head)) {
  vqusb::SetDriver(usb);
}
FakeHeadScope::~FakeHeadScope() { vqusb::SetDriver(nullptr); }

// The memory is split into 256-byte pages: the head record in page 0, the lens in page 2, the
// detector in page 5. The 2 and 5 stored behind the names in the head record are the numbers of
// those pages, so moving a record means changing them too.
void WriteGoodHeadMemory(std::array<uint8_t, 2048>& memory) {
  using hwl::StoreAt;
  memory.fill(0);
  uint8_t* head = memory.data();
  StoreAt<int16_t>(head, hwl::VQHeadRecord::kRecordWord, 265);
  StoreAt<int16_t>(head, hwl::VQHeadRecord::kType, 3);
  std::strcpy(reinterpret_cast<char*>(head + 4), "Scan Head 7");
  std::strcpy(reinterpret_cast<char*>(head + 35), "H1234");
  StoreAt<double>(head, 78 + 8, 360.0 / 4096);              // azimuth c1
  const int32_t offsets[4] = {15000, 15010, 15020, 15030};  // for floats 5, 4, 6, 7
  for (int k = 0; k < 4; ++k) StoreAt<int32_t>(head, 134 + 4 * k, offsets[k]);
  StoreAt<double>(head, 168, 0.0508);
  StoreAt<double>(head, 176, 81.48);
  StoreAt<double>(head, 184, 10.0);
  StoreAt<double>(head, 192, 20.0);
  std::strcpy(reinterpret_cast<char*>(head + 240), "1S100");
  head[274] = 2;
  std::strcpy(reinterpret_cast<char*>(head + 275), "Silicon 1");
  head[309] = 5;
  std::strcpy(reinterpret_cast<char*>(head + 310), "1S100");
  // These entries are 33 bytes apart with the page number at byte 32 of each, so the fourth starts
  // at 409 and has its page at 441.
  head[342] = 2;
  std::strcpy(reinterpret_cast<char*>(head + 310 + 33 * 3), "Silicon 1");
  head[342 + 33 * 3] = 5;

  uint8_t* lens = memory.data() + 2 * 256;
  StoreAt<int16_t>(lens, 0, 1);
  StoreAt<int16_t>(lens, 2, 1);  // singlet
  std::strcpy(reinterpret_cast<char*>(lens + 4), "1S100");
  std::strcpy(reinterpret_cast<char*>(lens + 35), "L777");
  StoreAt<double>(lens, 204, 1.0);
  StoreAt<double>(lens, 212, 2.0);
  StoreAt<double>(lens, 228, 3.0);
  StoreAt<double>(lens, 236, 4.0);
  StoreAt<float>(lens, 244, 400.0f);
  StoreAt<float>(lens, 248, 1100.0f);
  // The checksum covers the 252 bytes before it, so it must be written last, and again after any
  // change to the record.
  lens[252] = hwl::RecordChecksum(lens, 252);

  uint8_t* det = memory.data() + 5 * 256;
  StoreAt<int16_t>(det, 0, 1);
  StoreAt<int16_t>(det, 2, 1);
  std::strcpy(reinterpret_cast<char*>(det + 4), "Silicon 1");
  std::strcpy(reinterpret_cast<char*>(det + 35), "D555");
  StoreAt<float>(det, 115, 300.0f);
  StoreAt<float>(det, 119, 1800.0f);
  det[123] = hwl::RecordChecksum(det, 123);
}

}  // namespace hwltest

namespace hwltest {

// Keeps the recorded order, leaves out open and close, and cuts the seven characters of "vendor "
// so that tests compare the bare request. Other lines stay whole.
std::vector<std::string> LibTest::Requests() const {
  std::vector<std::string> out;
  for (const std::string& line : scope.usb->Lines(false)) {
    if (line == "open" || line == "close") continue;
    out.push_back(line.rfind("vendor ", 0) == 0 ? line.substr(7) : line);
  }
  return out;
}

}  // namespace hwltest
