// The plain records: initial values, copy and ownership, the focus error table.
#include <gtest/gtest.h>

#include <string>

#include "core/VQRecords.h"

namespace {

// Goes from the raw status to the code and from the code to its label. The known statuses have
// gaps, so neighbours such as 5, 27 and 36 must fall to the unknown code and not to the nearest
// entry.
TEST(FocusErrorTest, StatusCodeAndLabel) {
  struct Case {
    int status;
    int code;
    const char* label;
  };
  const Case cases[] = {
      {0, VQFOCUS_SUCCESS, "SUCCESS"},
      {6, VQFOCUS_MULTIPLE_WAISTS, "MULTIPLE WAISTS"},
      {7, VQFOCUS_NO_WAISTS, "NO WAISTS"},
      {26, VQFOCUS_FOCUSING_LIMIT, "FOCUSING LIMIT"},
      {28, VQFOCUS_SAMPLE_SIZE_LIMIT, "SAMPLE SIZE LIMIT"},
      {30, VQFOCUS_MECHANICAL_RESOLUTION_LIMIT, "MECHANICAL RESOLUTION LIMIT"},
      {32, VQFOCUS_ABERRATION_LIMIT, "ABERRATION LIMIT"},
      {34, VQFOCUS_MAXIMUM_GAMMA_LIMIT, "MAXIMUM GAMMA LIMIT"},
      {1, VQFOCUS_UNKNOWN, "UNKNOWN"},
      {5, VQFOCUS_UNKNOWN, "UNKNOWN"},
      {27, VQFOCUS_UNKNOWN, "UNKNOWN"},
      {36, VQFOCUS_UNKNOWN, "UNKNOWN"},
      {-1, VQFOCUS_UNKNOWN, "UNKNOWN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(VQFocusErrorFromStatus(c.status), c.code);
    EXPECT_STREQ(VQFocusErrorText(VQFocusErrorFromStatus(c.status)), c.label);
  }
  // A code read from a file that lies outside the table has the unknown label.
  for (int code : {8, 26, -2, 1 << 30}) EXPECT_STREQ(VQFocusErrorText(code), "UNKNOWN");
  // Codes 0 to 7 are the labelled ones, which makes 8 the first code outside. 26 is a known status
  // but no code: the label lookup takes the converted value, not the status.
  for (int code = 0; code <= 7; ++code) EXPECT_STRNE(VQFocusErrorText(code), "UNKNOWN");
}

TEST(FocusPointsTest, ConstructionAndDeepCopy) {
  VQFocusPoints a;
  EXPECT_EQ(a.basePosition, -1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(a.waistLocation[k], -1);
    EXPECT_EQ(a.segment[k], 1);
    ASSERT_EQ(a.external[k].size(), 2u * VQFOCUS_POINTS);
    for (float v : a.external[k]) ASSERT_EQ(v, 0.0f);
  }
  ASSERT_EQ(a.widthX.size(), size_t(VQFOCUS_POINTS));
  ASSERT_EQ(a.widthY.size(), size_t(VQFOCUS_POINTS));
  ASSERT_EQ(a.widthR.size(), size_t(VQFOCUS_POINTS));
  for (int i = 0; i < VQFOCUS_POINTS; ++i) {
    ASSERT_EQ(a.widthX[i], 0);
    ASSERT_EQ(a.widthY[i], 0);
    ASSERT_EQ(a.widthR[i], 0u);
  }
  EXPECT_EQ(a.scanRange[0], 0.0f);
  EXPECT_EQ(a.scanRange[1], 0.0f);
  EXPECT_EQ(a.principalPlaneOffset, 0.0);
  EXPECT_EQ(a.error, 0);

  a.widthX[3] = 11;
  // 70000 does not fit in 16 bits, so the radial widths must be held in a wider type.
  a.widthR[259] = 70000;
  a.external[2][519] = 1.5f;
  a.basePosition = 800;
  // b goes through the assignment operator and c through the copy constructor, because both have
  // to give the copy storage of its own.
  VQFocusPoints b;
  b = a;
  VQFocusPoints c(a);
  EXPECT_NE(b.widthX.data(), a.widthX.data());
  EXPECT_NE(c.external[2].data(), a.external[2].data());
  // The source is changed after copying. A copy that shared its buffers would now read 0 instead
  // of 11 and 1.5.
  a.widthX[3] = 0;
  a.external[2][519] = 0.0f;
  EXPECT_EQ(b.widthX[3], 11);
  EXPECT_EQ(b.widthR[259], 70000u);
  EXPECT_EQ(b.external[2][519], 1.5f);
  EXPECT_EQ(c.external[2][519], 1.5f);
  EXPECT_EQ(b.basePosition, 800);
}

TEST(FocusPointsTest, ClearingAfterAFailedFitAndBeforeARun) {
  VQFocusPoints p;
  p.basePosition = 100;
  p.waistLocation[1] = 2000;
  p.widthX[0] = 1;
  p.widthY[0] = 2;
  p.widthR[0] = 3;
  p.external[0][0] = 4.0f;
  p.external[2][7] = 5.0f;
  p.segment[2] = 0;
  p.scanRange[0] = 0.5f;
  p.principalPlaneOffset = 2.0;
  p.error = 2;

  // The fit clearing works on a copy, so that p still has all its changed values when Clear is
  // tested further down.
  VQFocusPoints fit = p;
  fit.ClearFitCurves();  // the fit's products go, the measured X and Y widths stay
  EXPECT_EQ(fit.widthR[0], 0u);
  EXPECT_EQ(fit.external[0][0], 0.0f);
  EXPECT_EQ(fit.external[2][7], 0.0f);
  EXPECT_EQ(fit.widthX[0], 1);
  EXPECT_EQ(fit.widthY[0], 2);
  EXPECT_EQ(fit.basePosition, 100);

  p.Clear();
  const VQFocusPoints fresh;
  EXPECT_EQ(p.basePosition, -1);
  EXPECT_EQ(p.waistLocation[1], -1);
  // Whole containers are compared with a new record, which also finds leftovers in elements this
  // test did not set. Note that the cleared values are not all zero: locations go back to -1 and
  // segments to 1.
  EXPECT_EQ(p.widthX, fresh.widthX);
  EXPECT_EQ(p.widthY, fresh.widthY);
  EXPECT_EQ(p.widthR, fresh.widthR);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p.external[k], fresh.external[k]);
  EXPECT_EQ(p.segment[2], 1);
  EXPECT_EQ(p.scanRange[0], 0.0f);
  EXPECT_EQ(p.principalPlaneOffset, 0.0);
  EXPECT_EQ(p.error, 0);
}

TEST(SecMomResultTest, ConstructionQuantitiesAndDeepCopy) {
  VQSecMomResult a;
  ASSERT_EQ(a.raw.size(), 500u);
  ASSERT_EQ(a.adjusted.size(), 500u);
  ASSERT_EQ(a.overlay.size(), 250u);
  for (int v : a.raw) ASSERT_EQ(v, 0);
  for (int v : a.adjusted) ASSERT_EQ(v, 0);
  for (int v : a.overlay) ASSERT_EQ(v, 0);
  // Each quantity is a row of four values, reached by index 0 to 15.
  for (int q = 0; q < VQSecMomResult::kQuantityCount; ++q)
    for (int p = 0; p < 4; ++p) ASSERT_EQ(a.Quantity(q)[p], 0.0);
  EXPECT_EQ(a.width, 0);
  EXPECT_EQ(a.linearRmsDia, 0.0);
  EXPECT_EQ(a.radialRmsDia, 0.0);
  EXPECT_EQ(a.truncStart, 0);
  EXPECT_EQ(a.truncStop, 0);

  // The quantities in their order, and nothing beyond.
  EXPECT_EQ(a.Quantity(0), a.d4SigmaRatio);
  // These compare addresses: Quantity hands out the member array itself, not a copy. Reordering
  // the table would give callers that use an index the wrong quantity.
  EXPECT_EQ(a.Quantity(2), a.dsRatio);
  EXPECT_EQ(a.Quantity(8), a.m2KE);
  EXPECT_EQ(a.Quantity(15), a.varRatio);
  EXPECT_EQ(a.Quantity(-1), nullptr);
  EXPECT_EQ(a.Quantity(16), nullptr);

  a.raw[499] = 255;
  // 499 and 249 are the last elements, so a copy that stopped short would be noticed.
  a.overlay[249] = 9;
  a.m2Sigma[3] = 1.1;
  VQSecMomResult b;
  b = a;
  a.raw[499] = 0;
  a.overlay[249] = 0;
  EXPECT_EQ(b.raw[499], 255);
  EXPECT_EQ(b.overlay[249], 9);
  EXPECT_EQ(b.m2Sigma[3], 1.1);
  EXPECT_NE(b.raw.data(), a.raw.data());
}

// An unset type, wavelength or distance is -1, since 0 could be taken for a real value; the scan
// step factor starts at 0.
TEST(IdentityRecordTest, InitialValuesAndCopies) {
  VQLensInfo lens;
  EXPECT_TRUE(lens.name.empty());
  EXPECT_EQ(lens.type, -1);
  EXPECT_EQ(lens.minWavelength, -1.0);
  EXPECT_EQ(lens.maxWavelength, -1.0);
  EXPECT_EQ(lens.referenceDistance, -1.0);
  VQHeadInfo head;
  EXPECT_EQ(head.type, -1);
  EXPECT_EQ(head.scanStepFactor, 0.0);
  VQDetectorInfo detector;
  EXPECT_EQ(detector.type, -1);
  EXPECT_EQ(detector.maxWavelength, -1.0);

  lens.name = "1S-250 BK7";
  lens.serial = "L0042";
  VQLensInfo copy = lens;
  // Changes one character in place and clears the other string, so text shared between the two
  // records would show in the copy.
  lens.name[0] = '2';
  lens.serial.clear();
  EXPECT_EQ(copy.name, "1S-250 BK7");
  EXPECT_EQ(copy.serial, "L0042");

  head.lensSlotNames[2] = "slot";
  VQHeadInfo headCopy = head;
  head.lensSlotNames[2] = "changed";
  EXPECT_EQ(headCopy.lensSlotNames[2], "slot");

  VQFocusResults results;
  // Looks at the raw bytes, padding included, so the record must start as zeros throughout. A new
  // field with a nonzero initial value fails here, and the message gives its offset.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&results);
  for (size_t i = 0; i < sizeof results; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

}  // namespace
