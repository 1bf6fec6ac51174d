// The head memory built from a scenario: record layout, checksums, slot table, the
// blank memory and the accessory module, read through request 0xB6 as the library reads it.
#include <gtest/gtest.h>

#include <numeric>

#include "headsim/bytes.h"
#include "headsim/memory.h"
#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "tests/headsim/sim_test_util.h"

namespace {

// Checks the simulated head's memory by reading it back through request 0xB6 and comparing fields
// at fixed offsets with the lens and detector catalogues. ReadChunks joins the replies into one
// byte vector, and SumOf adds up a record, which must come to 0 modulo 256 with its checksum byte
// included. The head record starts at address 0, and the lens and detector records sit on 256-byte
// pages: lenses on 2 to 4, detectors on 5 to 7.
uint8_t SumOf(const std::vector<uint8_t>& m, size_t from, size_t count) {
  return static_cast<uint8_t>(
      std::accumulate(m.begin() + static_cast<long>(from), m.begin() + static_cast<long>(from + count), 0u) &
      0xFF);
}

// Reads a record in the library's chunks.
std::vector<uint8_t> ReadChunks(headsim::SimDriver& head, uint16_t start, std::vector<DWORD> chunks) {
  std::vector<uint8_t> bytes;
  uint16_t address = start;
  for (DWORD n : chunks) {
    simtest::Reply r = simtest::In(head, 0xB6, address, 0, n);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.returned, n);
    bytes.insert(bytes.end(), r.data.begin(), r.data.end());
    // The address moves on by 64 whatever n was, so only the last chunk may be shorter if the
    // bytes are to be contiguous: 64, 64, 64, 61 gives 253 bytes in a row.
    address = static_cast<uint16_t>(address + 64);
  }
  return bytes;
}

TEST(HeadMemory, RecordsAreValidWithTheirChecksums) {
  headsim::Scenario s = headsim::PresetRoundBeam();
  // Lens 1 lies on page 2 + 1 = 3 and germanium on page 5 + 1 = 6, the values expected at bytes
  // 274 and 309 below.
  s.lens = 1;
  s.detector = headsim::DetectorKind::Germanium;
  headsim::SimDriver head(s);
  std::vector<uint8_t> head512 = ReadChunks(head, 0, {64, 64, 64, 64, 64, 64, 64, 64});
  const uint8_t* h = head512.data();
  EXPECT_EQ(headsim::GetI16(h, 0), 265);
  EXPECT_EQ(SumOf(head512, 0, 240), 0) << "byte 239 makes bytes 0..239 sum to 0";
  EXPECT_DOUBLE_EQ(headsim::GetF64(h, 168), 0.0508);
  EXPECT_DOUBLE_EQ(headsim::GetF64(h, 176), 81.4832);
  EXPECT_DOUBLE_EQ(headsim::GetF64(h, 78 + 8), 360.0 / 4096.0);
  EXPECT_EQ(headsim::GetI32(h, 134), 15012);
  EXPECT_EQ(h[274], 3) << "current lens: the doublet's page";
  EXPECT_EQ(h[309], 6) << "current detector: germanium's page";
  EXPECT_EQ(headsim::GetText(h, 240, 34), headsim::CatalogLens(1).name);
  EXPECT_EQ(headsim::GetText(h, 275, 34), headsim::CatalogDetector(1).name);
  const char* detectorWords[] = {"silicon", "germanium", "pyro"};
  for (int k = 0; k < 6; ++k) {
    // A slot takes 33 bytes, a 32-byte name and then its page number. Slot 4 has its name at 442
    // and its page at 474, where 5 + 4 - 3 = 6 is expected.
    int page = h[342 + 33 * k];
    EXPECT_EQ(page, k < 3 ? 2 + k : 5 + k - 3) << "slot " << k;
    std::string name = headsim::GetText(h, 310 + 33 * k, 32);
    if (k >= 3) {
      EXPECT_NE(name.find(detectorWords[k - 3]), std::string::npos) << name;
    }
  }

  for (int page = 2; page <= 4; ++page) {
    std::vector<uint8_t> lens = ReadChunks(head, static_cast<uint16_t>(page * 256), {64, 64, 64, 61});
    SCOPED_TRACE(page);
    EXPECT_EQ(SumOf(lens, 0, 253), 0);
    EXPECT_GT(headsim::GetI16(lens.data(), 0), 0);
    int16_t type = headsim::GetI16(lens.data(), 2);
    EXPECT_EQ(type & 1, page == 3 ? 0 : 1) << "bit 0: singlet";
    float lo = headsim::GetF32(lens.data(), 244), hi = headsim::GetF32(lens.data(), 248);
    EXPECT_LT(lo, 632.8f);
    EXPECT_GT(hi, 1064.0f);
    // the record's glass gives the real index (C held as the root of the usual constant)
    double q = (1000.0 / 632.8) * (1000.0 / 632.8), n2 = 1;
    // Sellmeier sum with the wavelength in micrometres: q is 1/λ², about 2.497 at 0.6328 µm. The
    // three B, C pairs of doubles start at byte 92, 16 bytes apart.
    for (int i = 0; i < 3; ++i) {
      double b = headsim::GetF64(lens.data(), 92 + 16 * i), c = headsim::GetF64(lens.data(), 100 + 16 * i);
      n2 += b / (1 - c * c * q);
    }
    EXPECT_NEAR(std::sqrt(n2), headsim::CatalogLens(page - 2).glass.Index(632.8), 1e-12);
  }
  for (int page = 5; page <= 7; ++page) {
    std::vector<uint8_t> det = ReadChunks(head, static_cast<uint16_t>(page * 256), {64, 60});
    SCOPED_TRACE(page);
    EXPECT_EQ(SumOf(det, 0, 124), 0);
    EXPECT_EQ(headsim::GetI16(det.data(), 2), page - 4) << "type 1 silicon, 2 germanium, 3 pyroelectric";
    // Byte 66 holds the number of gains less one, so 6 stands for 7 gains.
    int gains = det[66] + 1;
    EXPECT_GE(gains, 7);
    EXPECT_LE(gains, 12);
    EXPECT_FLOAT_EQ(headsim::GetF32(det.data(), 67), 1.0f);
  }
}

TEST(HeadMemory, ChecksumRule) {
  std::vector<uint8_t> rec(252, 0);
  for (size_t i = 0; i < 18; ++i) rec[i] = 0xFF;  // 18 × 255 = 0x11EE
  rec[18] = 0x46;                                 // + 0x46 = 0x1234
  // The checksum is the negated low byte of the sum: 0x100 - 0x34 = 0xCC.
  EXPECT_EQ(headsim::Checksum(rec.data(), 252), 0xCC);
  std::vector<uint8_t> zeros(123, 0);
  EXPECT_EQ(headsim::Checksum(zeros.data(), 123), 0);
}

TEST(HeadMemory, BlankMemoryIsAllOnes) {
  headsim::SimDriver head(headsim::PresetBlankMemory());
  // 32 chunks of 64 bytes cover all 2048 bytes. With braces the vector would hold just the two
  // values 32 and 64.
  std::vector<uint8_t> all = ReadChunks(head, 0, std::vector<DWORD>(32, 64));
  EXPECT_EQ(all, std::vector<uint8_t>(2048, 0xFF));
}

TEST(HeadMemory, PluggedAccessoryAnswersInPlaceOfTheHead) {
  struct Case {
    headsim::AccessoryKind kind;
    char marker;
    size_t size;
  };
  for (const Case& c :
       {Case{headsim::AccessoryKind::Lens, 'B', 253}, Case{headsim::AccessoryKind::Detector, 'C', 124}}) {
    headsim::Scenario s;
    s.accessory = c.kind;
    s.accessory_slot = 2;
    s.accessory_plugged = true;
    headsim::SimDriver head(s);
    std::vector<uint8_t> rec = ReadChunks(head, 0, {64, 64, 64, 61});
    EXPECT_EQ(rec[1], c.marker);
    // Both kinds are read as 253 bytes, but a detector record ends after 124, so the sum stops at
    // the record's own size.
    EXPECT_EQ(SumOf(rec, 0, c.size), 0);
    // Unplugging is done on the running head, so the next read must already see the head's own
    // record.
    head.Modify([](headsim::Scenario& m) { m.accessory_plugged = false; });
    EXPECT_EQ(headsim::GetI16(ReadChunks(head, 0, {64}).data(), 0), 265) << "the head answers again";
  }
}

}  // namespace
