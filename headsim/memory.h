// The head's 2048-byte memory and the accessory module's memory, built from a scenario:
// a head record (pages 0-1), three lens records (pages 2-4) and three detector records
// (pages 5-7), each with its checksum byte.
#pragma once

#include <cstdint>
#include <vector>

#include "headsim/catalog.h"
#include "headsim/scenario.h"

namespace headsim {

constexpr size_t kMemorySize = 2048;
constexpr size_t kPageSize = 256;
constexpr size_t kHeadRecordSize = 512;
constexpr size_t kLensRecordSize = 253;      // 252 and the checksum byte
constexpr size_t kDetectorRecordSize = 124;  // 123 and the checksum byte
constexpr size_t kAccessorySize = 256;
constexpr int16_t kRecordWord = 265;
constexpr int kFirstLensPage = 2;
constexpr int kFirstDetectorPage = 5;

std::vector<uint8_t> LensRecord(const LensSpec& lens);
std::vector<uint8_t> DetectorRecord(const DetectorSpec& detector);
// The head record with the given current lens and detector slots (0..2).
std::vector<uint8_t> HeadRecord(const HeadSpec& head, int lensSlot, int detectorSlot);

// All 0xFF for MemoryKind::Blank.
std::vector<uint8_t> HeadMemory(const Scenario& scenario);
// The module's record at address 0, the rest 0xFF (all 0xFF without an accessory).
std::vector<uint8_t> AccessoryMemory(const Scenario& scenario);

}  // namespace headsim
