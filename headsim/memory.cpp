/*
 * Builds the byte images of the head's memory and of a plug-in module from catalogue and scenario
 * data. The record functions write fields at fixed offsets into a zeroed buffer and finish with a
 * checksum. HeadMemory places the head record at the start and the lens and detector records on
 * pages of their own. AccessoryMemory reuses a single lens or detector record, changes its marker
 * byte and renews the checksum.
 */
#include "headsim/memory.h"

#include <algorithm>

#include "headsim/bytes.h"

namespace headsim {
namespace {

// The fields every record begins with: record word, type, name, serial number, text.
void PutIdentity(uint8_t* p, int16_t type, const std::string& name, const std::string& serial,
                 const std::string& text) {
  PutI16(p, 0, kRecordWord);
  PutI16(p, 2, type);
  PutText(p, 4, 31, name);
  PutText(p, 35, 11, serial);
  PutText(p, 46, 20, text);
}

}  // namespace

std::vector<uint8_t> LensRecord(const LensSpec& lens) {
  std::vector<uint8_t> r(kLensRecordSize, 0);
  uint8_t* p = r.data();
  PutIdentity(p, lens.type, lens.name, lens.serial, lens.text);
  PutI16(p, 66, 0);
  PutF64(p, 68, lens.sepA);
  PutF64(p, 76, lens.sepB);
  PutF64(p, 84, lens.sepC);
  for (int i = 0; i < 3; ++i) {
    // B and C alternate: the pairs start at 92, 108 and 124 and end at 140, where the slope
    // follows.
    PutF64(p, 92 + 16 * i, lens.glass.b[i]);
    PutF64(p, 100 + 16 * i, lens.glass.c[i]);
  }
  PutF64(p, 140, lens.potSlope);
  PutF64(p, 148, lens.potOffset);
  PutF64(p, 156, lens.e1.r1Mm);
  PutF64(p, 164, lens.e1.r2Mm);
  PutF64(p, 172, lens.e1.tMm);
  PutF64(p, 180, lens.e2.r1Mm);
  PutF64(p, 188, lens.e2.r2Mm);
  PutF64(p, 196, lens.e2.tMm);
  PutF64(p, 204, lens.mount[0]);
  PutF64(p, 212, lens.mount[1]);
  // potTerm sits between the second and third mount distances, so those three are not contiguous.
  PutF64(p, 220, lens.potTerm);
  PutF64(p, 228, lens.mount[2]);
  PutF64(p, 236, lens.back);
  PutF32(p, 244, lens.lambdaMin);
  PutF32(p, 248, lens.lambdaMax);
  // Covers bytes 0 to 251 and so has to follow all field writes. AccessoryMemory expects the
  // checksum in the record's last byte.
  p[252] = Checksum(p, 252);
  return r;
}

std::vector<uint8_t> DetectorRecord(const DetectorSpec& d) {
  std::vector<uint8_t> r(kDetectorRecordSize, 0);
  uint8_t* p = r.data();
  PutIdentity(p, d.type, d.name, d.serial, d.text);
  size_t n = std::min<size_t>(d.gains.size(), 12);
  // Stores the highest gain index, not the count: five gains give 4, while one gain or none gives
  // 0. Gains past the twelfth are left out, since 67 + 12 × 4 = 115 is the next field.
  PutU8(p, 66, static_cast<uint8_t>(n ? n - 1 : 0));
  for (size_t i = 0; i < n; ++i) PutF32(p, 67 + 4 * i, d.gains[i]);
  PutF32(p, 115, d.lambdaMin);
  PutF32(p, 119, d.lambdaMax);
  p[123] = Checksum(p, 123);
  return r;
}

std::vector<uint8_t> HeadRecord(const HeadSpec& h, int lensSlot, int detectorSlot) {
  std::vector<uint8_t> r(kHeadRecordSize, 0);
  uint8_t* p = r.data();
  PutIdentity(p, h.type, h.name, h.serial, h.text);
  for (int i = 0; i < 7; ++i) PutF64(p, 78 + 8 * i, h.azimuth[i]);
  for (int i = 0; i < 4; ++i) PutI32(p, 134 + 4 * i, h.sensorZero[i]);
  PutF64(p, 168, h.stepMm);
  PutF64(p, 176, h.planeGapMm);
  PutF64(p, 184, h.lensPart);
  PutF64(p, 192, h.backPart);
  const LensSpec& lens = CatalogLens(lensSlot);
  const DetectorSpec& det = CatalogDetector(detectorSlot);
  PutText(p, 240, 34, lens.name);
  PutU8(p, 274, static_cast<uint8_t>(kFirstLensPage + lensSlot));
  PutText(p, 275, 34, det.name);
  PutU8(p, 309, static_cast<uint8_t>(kFirstDetectorPage + detectorSlot));
  // Six directory entries of 33 bytes, a name and its page, lenses first: k = 3 is detector 0,
  // with its name at 409 and its page at 441.
  for (int k = 0; k < 6; ++k) {
    bool isLens = k < 3;
    const std::string& name = isLens ? CatalogLens(k).name : CatalogDetector(k - 3).name;
    PutText(p, 310 + 33 * k, 32, name);
    PutU8(p, 342 + 33 * k, static_cast<uint8_t>(isLens ? kFirstLensPage + k : kFirstDetectorPage + k - 3));
  }
  // Covers bytes 0 to 238; the names and page numbers from 240 on lie outside it.
  p[239] = Checksum(p, 239);
  return r;
}

namespace {
int DetectorSlot(const Scenario& s) {
  // The head record has to name some detector, so None falls back to slot 0.
  return s.detector == DetectorKind::None ? 0 : static_cast<int>(s.detector);
}
}  // namespace

std::vector<uint8_t> HeadMemory(const Scenario& s) {
  std::vector<uint8_t> m(kMemorySize, s.memory == MemoryKind::Blank ? 0xFF : 0x00);
  if (s.memory == MemoryKind::Blank) return m;
  std::vector<uint8_t> head = HeadRecord(HeadFromScenario(s), s.lens, DetectorSlot(s));
  std::copy(head.begin(), head.end(), m.begin());
  // The whole catalogue is stored whatever the scenario selects. A record has to fit its page, or
  // the next copy would overwrite its tail.
  for (int k = 0; k < kLensSlots; ++k) {
    std::vector<uint8_t> rec = LensRecord(CatalogLens(k));
    std::copy(rec.begin(), rec.end(), m.begin() + static_cast<long>((kFirstLensPage + k) * kPageSize));
  }
  for (int k = 0; k < kDetectorSlots; ++k) {
    std::vector<uint8_t> rec = DetectorRecord(CatalogDetector(k));
    std::copy(rec.begin(), rec.end(), m.begin() + static_cast<long>((kFirstDetectorPage + k) * kPageSize));
  }
  return m;
}

std::vector<uint8_t> AccessoryMemory(const Scenario& s) {
  std::vector<uint8_t> m(kAccessorySize, 0xFF);
  std::vector<uint8_t> rec;
  if (s.accessory == AccessoryKind::Lens) rec = LensRecord(CatalogLens(s.accessory_slot));
  if (s.accessory == AccessoryKind::Detector) rec = DetectorRecord(CatalogDetector(s.accessory_slot));
  // With no accessory the module reads as 0xFF throughout.
  if (rec.empty()) return m;
  // The module tells what it holds by the high byte of its first word: 'B' lens, 'C' detector.
  rec[1] = s.accessory == AccessoryKind::Lens ? 'B' : 'C';
  // The marker byte is part of the summed range, so the checksum from the record function no
  // longer holds and is recomputed.
  size_t sum = rec.size() - 1;
  rec[sum] = Checksum(rec.data(), sum);
  std::copy(rec.begin(), rec.end(), m.begin());
  return m;
}

}  // namespace headsim
