// Hostile values in the head record and the state (not numbers, far out of range, the int32
// extremes) through the commands that compute with them: defined failures, no undefined
// behaviour (the test command runs this under UndefinedBehaviorSanitizer too).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hwlink/Library.h"
#include "hwlink/hwlink.h"
#include "tests/hwlink/support_simhead.h"

namespace {

using hwl::VQHeadRecord;
using hwl::VQStateRecord;
using hwltest::SimHead;
using hwltest::SimLibrary;

enum class Field { ScanStep, PlaneOffset, WidthAdjust, Wavelength };

const char* Name(Field f) {
  switch (f) {
    case Field::ScanStep: return "scan step factor";
    case Field::PlaneOffset: return "plane offset";
    case Field::WidthAdjust: return "width adjust factor";
    case Field::Wavelength: return "wavelength";
  }
  return "";
}

// The head record's value goes into the head memory and is read by command 2; the state's
// with command 17 (clip levels as fractions, the rest as the library keeps it).
void Apply(SimHead& head, SimLibrary& L, Field field, double value) {
  if (field == Field::ScanStep || field == Field::PlaneOffset) {
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    head.sim->WriteMemory(field == Field::ScanStep ? VQHeadRecord::kScanStep : VQHeadRecord::kScanOffset,
                          bytes);
    hwl::VQDetectorImage image;
    L.Run(vqxREAD_DETECTOR, image.data());
    return;
  }
  VQStateRecord s = L.State();
  s.Set<float>(VQStateRecord::kClipLow, 0.16f);
  s.Set<float>(VQStateRecord::kClipHigh, 0.84f);
  s.Set<double>(field == Field::WidthAdjust ? VQStateRecord::kWidthAdjust : VQStateRecord::kWavelength,
                value);
  EXPECT_EQ(L.Run(vqxSET_STATE, s.data()), 1);
}

// Every value the program reads from the records is a number.
void ExpectNumbers(SimLibrary& L) {
  const hwl::VQResultsData r = L.Results();
  for (size_t off = hwl::VQResultsData::kAzimuth; off < hwl::VQResultsData::kWaistCounts; off += 8)
    ASSERT_TRUE(std::isfinite(r.Get<double>(off))) << off;
  const hwl::VQFocusData d = L.FocusData();
  for (size_t off = hwl::VQFocusData::kExternalX; off < hwl::VQFocusData::kPrincipalPlane; off += 4)
    ASSERT_TRUE(std::isfinite(d.Get<float>(off))) << off;
}

TEST(HostileValues, ScansAndRefitsFailAndEveryCommandStaysDefined) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double int32Max = std::numeric_limits<int32_t>::max();
  const double int32Min = std::numeric_limits<int32_t>::min();
  struct Case {
    Field field;
    double value;
    bool measures;  // the value lies within the field's physical range
  };
  std::vector<Case> cases;
  for (Field f : {Field::ScanStep, Field::PlaneOffset, Field::WidthAdjust, Field::Wavelength})
    for (double v : {nan, 1e87, -1e87, 0.0, int32Max, int32Min})
      cases.push_back({f, v, f == Field::PlaneOffset && v == 0.0});
  cases.push_back({Field::WidthAdjust, 1e12, false});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(Name(c.field)) + " " + std::to_string(c.value));
    const bool scale = c.field == Field::WidthAdjust;

    // Before the scan: the scan fails at once, as a scan without waists.
    {
      SimHead head("round");
      SimLibrary L;
      L.Init();
      Apply(head, L, c.field, c.value);
      head.usb->ClearLog();
      const int32_t word = L.Focus();
      if (!c.measures) {
        EXPECT_EQ(word, 0);
        EXPECT_STREQ(L.msg, "FOCUS unsuccessful.");
        EXPECT_TRUE(head.Requests().empty());
        EXPECT_EQ(L.State().Get<int32_t>(VQStateRecord::kFocusValid), 0);
        int32_t valid = -1;
        EXPECT_EQ(L.Run(vqxCURVEFIT, &valid), 0);
        EXPECT_EQ(valid, 0);
      }
      ExpectNumbers(L);
      hwl::VQPositions p;
      p.SetValue(0, -5.0f);
      EXPECT_EQ(L.Run(vqxGET_POSITIONS_SCALED, p.data()), scale ? 0 : 1);
      EXPECT_TRUE(std::isfinite(p.Value(0)));
      if (scale) {
        EXPECT_EQ(p.Value(0), -5.0f);
      }
    }

    // After a valid scan: a refit with the value fails (but for the width adjust factor: the
    // kept samples keep the scale of their scan), the stored results stay numbers and the
    // second moments run on them while the focus is valid.
    {
      SimHead head("round");
      SimLibrary L;
      L.Init();
      ASSERT_EQ(L.Focus(), 0x0101);
      Apply(head, L, c.field, c.value);
      int32_t valid = -1;
      const uint16_t refit = L.Run(vqxCURVEFIT, &valid);
      if (!c.measures && !scale) {
        EXPECT_EQ(refit, 0);
      }
      EXPECT_EQ(valid, refit);
      ExpectNumbers(L);
      std::vector<uint8_t> secMom(hwl::VQSecondMomentData::kSize, 0);
      const uint16_t ran = L.Run(vqxGET_SECOND_MOMENT_DATA, secMom.data());
      EXPECT_EQ(ran, refit);
    }
  }
}

TEST(HostileValues, IntegerExtremesInTheStateAndThePositionOffsets) {
  for (int32_t extreme : {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(extreme);
    SimHead head("round");
    std::vector<uint8_t> offsets(16);
    for (int i = 0; i < 4; ++i) std::memcpy(offsets.data() + 4 * i, &extreme, 4);
    head.sim->WriteMemory(VQHeadRecord::kPositionOffsets, offsets);
    SimLibrary L;
    L.Init();
    ASSERT_EQ(L.Focus(), 0x0101);
    // Delays, special weights and every option of the second-moment analysis.
    VQStateRecord s = L.State();
    s.Set<float>(VQStateRecord::kClipLow, 0.16f);
    s.Set<float>(VQStateRecord::kClipHigh, 0.84f);
    for (size_t off = VQStateRecord::kRegA025; off < VQStateRecord::kAppliedBytes; off += 4)
      if (off != VQStateRecord::kRegA02A) s.Set<int32_t>(off, extreme);
    EXPECT_EQ(L.Run(vqxSET_STATE, s.data()), 1);

    hwl::VQPositions p;
    EXPECT_EQ(L.Run(vqxGET_POSITIONS, p.data()), 1);
    for (int i = 4; i < 8; ++i) EXPECT_TRUE(std::isfinite(p.Value(i)));
    std::vector<uint8_t> secMom(hwl::VQSecondMomentData::kSize, 0);
    EXPECT_EQ(L.Run(vqxGET_SECOND_MOMENT_DATA, secMom.data()), 1);
    for (int k = 0; k < 16; ++k)
      for (int pass = 0; pass < 4; ++pass)
        ASSERT_TRUE(
            std::isfinite(hwl::LoadAt<double>(secMom.data(), hwl::VQSecondMomentData::Array(k, pass))));
    L.Focus();
    ExpectNumbers(L);
  }
}

}  // namespace
