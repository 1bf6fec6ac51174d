// Head memory records: commands 2, 3 and 26 to 33 against the scripted head's memory.
#include <gtest/gtest.h>

#include <algorithm>

#include "hwlink/hwlink.h"
#include "tests/hwlink/support_fakehead.h"

namespace hwltest {
namespace {

using hwl::VQDetectorImage;
using hwl::VQDetectorRecord;
using hwl::VQEntireDetectorImage;
using hwl::VQHeadRecord;
using hwl::VQLensRecord;
using vqusb::CallMatch;

// Drives the head memory commands through LibTest's Run and checks four things: the return word,
// the message text, the library's images and the USB requests seen by the scripted head. The
// head's memory is a plain byte array, so a test plants bytes there before a read or inspects them
// after a write. Slot reads depend on a table that an earlier vqxREAD_DETECTOR must have loaded,
// so those tests run it first. Clearing the log after such a setup leaves only the tested
// command's requests to compare.
class HeadMemoryTest : public LibTest {
 protected:
  // Pages are 256 bytes, so page 5 starts at 0x0500, the same number that appears as v= in the
  // request strings.
  uint8_t* Page(int page) { return head().memory.data() + page * 256; }
  // A record with a correct checksum gives 0 here when n covers the whole record, checksum byte
  // included: 253 for a lens, 124 for a detector.
  int SumMod256(const uint8_t* p, size_t n) {
    unsigned s = 0;
    for (size_t i = 0; i < n; ++i) s += p[i];
    return static_cast<int>(s & 0xFF);
  }
  // The message byte that commands 26 to 30 read.
  uint16_t RunWithByte(uint16_t command, uint8_t byte, void* record) {
    // The '#' fill shows which message bytes a command touched. It leaves no terminator, so msg
    // must not be read as a string unless the command wrote one.
    std::memset(msg, '#', sizeof msg);
    msg[0] = static_cast<char>(byte);
    return Run(command, record);
  }
};

TEST(RecordChecksum, MakesTheRecordSumToZero) {
  VQLensRecord lens;
  std::memset(lens.bytes, 0xFF, 18);  // 0x11EE
  lens.bytes[18] = 0x46;              // bytes 0..251 sum to 0x1234
  lens.UpdateChecksum();
  // The checksum is the two's complement of the low sum byte: 0x100 - 0x34 = 0xCC, and 0x1234 +
  // 0xCC = 0x1300, whose low byte is 0.
  EXPECT_EQ(lens.bytes[252], 0xCC);

  VQDetectorRecord zero;
  // A stale checksum must stay out of the sum. If it were counted, the result would be 0xAB
  // instead of 0.
  zero.bytes[123] = 0x55;
  zero.UpdateChecksum();
  EXPECT_EQ(zero.bytes[123], 0);
}

TEST_F(HeadMemoryTest, ReadDetectorCopiesHeadLensAndDetector) {
  VQDetectorImage image;
  EXPECT_EQ(Run(vqxREAD_DETECTOR, image.data()), 1);
  EXPECT_STREQ(msg, "READ_DETECTOR Scan Head 7");
  // The 64-byte chunks add up to fourteen: 8 for the 512 head bytes, 4 for the 253 lens bytes and
  // 2 for the 124 detector bytes.
  EXPECT_EQ(std::memcmp(image.bytes, Page(0), 512), 0);
  EXPECT_EQ(std::memcmp(image.bytes + VQDetectorImage::kLens, Page(2), 253), 0);
  EXPECT_EQ(std::memcmp(image.bytes + VQDetectorImage::kDetector, Page(5), 124), 0);
  EXPECT_EQ(usb().Opens(), 1) << "one open for all fourteen chunks";
}

TEST_F(HeadMemoryTest, ReadDetectorReportsAFailedReadThroughTheRecordWords) {
  usb().FailNth(CallMatch::Request(0xB6), 9);  // the first lens chunk
  VQDetectorImage image;
  // The 0xAA fill makes the zero detector word below meaningful: it can only come from the command
  // writing the record.
  std::memset(image.bytes, 0xAA, sizeof image.bytes);
  EXPECT_EQ(Run(vqxREAD_DETECTOR, image.data()), 0);
  EXPECT_STREQ(msg, "Detector read failed.");
  EXPECT_EQ(std::memcmp(image.bytes, Page(0), 512), 0) << "the head part that was read";
  EXPECT_EQ(image.Get<int16_t>(VQDetectorImage::kDetector), 0) << "the record is written in any case";
  EXPECT_EQ(Requests().size(), 9u) << "no chunk after the failed one";
}

TEST_F(HeadMemoryTest, ReadDetectorFailsOnAFailedReadWhateverTheImagesHeld) {
  VQDetectorImage image;
  // This successful read leaves valid record words in the library. The failures below must
  // therefore be detected from the transfer itself, not from the words left in the images.
  ASSERT_EQ(Run(vqxREAD_DETECTOR, image.data()), 1);
  usb().FailNth(CallMatch::Request(0xB6), 14);  // the last detector chunk
  EXPECT_EQ(Run(vqxREAD_DETECTOR, image.data()), 0);
  EXPECT_STREQ(msg, "Detector read failed.");
  usb().Vanish();
  EXPECT_EQ(Run(vqxREAD_DETECTOR, image.data()), 0);
  EXPECT_STREQ(msg, "Detector read failed.");
  EXPECT_EQ(image.Get<int16_t>(0), 265) << "the record still receives the images";
}

TEST_F(HeadMemoryTest, BlankMemoryGivesABoundedTerminatedName) {
  // Here the transfers succeed, but the record words read as 0xFFFF, which is -1 as int16_t, and
  // the command reports that as a failed read.
  head().memory.fill(0xFF);
  VQDetectorImage image;
  EXPECT_EQ(Run(vqxREAD_DETECTOR, image.data()), 0);
  EXPECT_STREQ(msg, "Detector read failed.");

  // A valid record whose name fills its whole field without a terminator.
  WriteGoodHeadMemory(head().memory);
  std::memset(Page(0) + 4, 'N', 31);
  std::memset(msg, '#', sizeof msg);
  EXPECT_EQ(Run(vqxREAD_DETECTOR, image.data()), 1);
  // The name field has 31 bytes. The last one gives way to the terminator, so 30 letters remain;
  // the prefix takes 14, the terminator lands at index 44, and index 45 must still be '#'.
  EXPECT_EQ(std::string(msg), "READ_DETECTOR " + std::string(30, 'N'));
  EXPECT_EQ(msg[14 + 31], '#') << "nothing written past the terminator";
}

TEST_F(HeadMemoryTest, WriteDetectorWritesTheHeadAlone) {
  VQDetectorImage image;
  ASSERT_EQ(Run(vqxREAD_DETECTOR, image.data()), 1);
  std::memcpy(image.bytes + VQHeadRecord::kName, "Renamed", 8);
  image.bytes[VQDetectorImage::kLens + 100] ^= 0xFF;  // taken into the lens image, not written
  usb().ClearLog();
  EXPECT_EQ(Run(vqxWRITE_DETECTOR, image.data()), 1);
  EXPECT_STREQ(msg, "Detector over written.");
  EXPECT_STREQ(reinterpret_cast<const char*>(Page(0) + 4), "Renamed");
  EXPECT_EQ(Requests().size(), 8u);
  // The head record's 512 bytes take eight chunks, the last at 0x01C0 = 448, so no request reaches
  // the lens page at 0x0200.
  EXPECT_EQ(Requests()[7], "OUT B6 v=01C0 i=0000 len=64");
  EXPECT_EQ(lib.lens.bytes[100], image.bytes[VQDetectorImage::kLens + 100]);
  EXPECT_NE(Page(2)[100], image.bytes[VQDetectorImage::kLens + 100]);

  // Read back by a fresh library.
  hwl::HwLink fresh;
  VQDetectorImage again;
  EXPECT_EQ(fresh.Dispatch(vqxREAD_DETECTOR, msg, again.data(), 0, 1), 1);
  EXPECT_STREQ(msg, "READ_DETECTOR Renamed");
}

TEST_F(HeadMemoryTest, WriteDetectorRefusesInvalidRecordWordsAndReportsFailedWrites) {
  VQDetectorImage image;
  ASSERT_EQ(Run(vqxREAD_DETECTOR, image.data()), 1);
  VQDetectorImage noDetector = image;
  // The detector word is checked even though the command writes the head part alone. The refusal
  // happens before any USB call and has its own message, distinct from that of a failed transfer.
  noDetector.Set<int16_t>(VQDetectorImage::kDetector, 0);
  usb().ClearLog();
  EXPECT_EQ(Run(vqxWRITE_DETECTOR, noDetector.data()), 0);
  EXPECT_STREQ(msg, "Detector write failed.");
  EXPECT_TRUE(Lines().empty());

  usb().FailNth(CallMatch::Request(0xB6, vqusb::kDirectionOut), 3);
  EXPECT_EQ(Run(vqxWRITE_DETECTOR, image.data()), 0);
  EXPECT_STREQ(msg, "Failed to write to Detector.");
}

TEST_F(HeadMemoryTest, ReadLensSlotCopiesFieldByField) {
  std::memset(Page(2) + 35, 'S', 11);                             // a serial without terminator
  // The slot's page comes from the table in the head image. Without this read, the slot read would
  // return 0 without a transfer.
  ASSERT_EQ(Run(vqxREAD_DETECTOR, VQDetectorImage().data()), 1);  // the slot table
  usb().ClearLog();
  VQLensRecord out;
  std::memset(out.bytes, 0xAA, sizeof out.bytes);
  EXPECT_EQ(RunWithByte(vqxREAD_LENS_SLOT, 0, out.data()), 1);
  EXPECT_EQ(msg[0], 0) << "the slot byte stays as given; no text is written";
  EXPECT_EQ(msg[1], '#');
  EXPECT_STREQ(reinterpret_cast<const char*>(out.bytes + 4), "1S100");
  // "1S100" and its terminator fill bytes 4 to 9, so byte 10 is the first that must keep its old
  // value.
  EXPECT_EQ(out.bytes[4 + 6], 0xAA) << "bytes after a text's terminator are not written";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.bytes + 35)), std::string(10, 'S'));
  EXPECT_EQ(std::memcmp(out.bytes + 66, Page(2) + 66, 253 - 66), 0);
  EXPECT_EQ(out.Get<int16_t>(0), 1);
  EXPECT_EQ(Requests(),
            (std::vector<std::string>{"IN B6 v=0200 i=0000 len=64", "IN B6 v=0240 i=0000 len=64",
                                      "IN B6 v=0280 i=0000 len=64", "IN B6 v=02C0 i=0000 len=61"}));
}

TEST_F(HeadMemoryTest, SlotReadsWithoutTransfer) {
  VQLensRecord out;
  // A nonzero marker makes the clearing visible. These first three reads also run before any slot
  // table has been loaded.
  lib.lensSlot.bytes[0] = 9;
  EXPECT_EQ(RunWithByte(vqxREAD_LENS_SLOT, 3, out.data()), 0);
  EXPECT_EQ(lib.lensSlot.bytes[0], 0) << "the slot image is cleared";
  EXPECT_EQ(RunWithByte(vqxREAD_LENS_SLOT, 0xFF, out.data()), 0);
  EXPECT_EQ(RunWithByte(vqxREAD_DETECTOR_SLOT, 3, out.data()), 0);
  // Slot entry 1 has page 0 (empty).
  ASSERT_EQ(Run(vqxREAD_DETECTOR, VQDetectorImage().data()), 1);
  usb().ClearLog();
  EXPECT_EQ(RunWithByte(vqxREAD_LENS_SLOT, 1, out.data()), 0);
  EXPECT_EQ(RunWithByte(vqxREAD_DETECTOR_SLOT, 2, out.data()), 0);
  EXPECT_TRUE(Lines().empty()) << "not even an open";
}

TEST_F(HeadMemoryTest, ReadDetectorSlotUsesEntryThree) {
  ASSERT_EQ(Run(vqxREAD_DETECTOR, VQDetectorImage().data()), 1);
  usb().ClearLog();
  VQDetectorRecord out;
  EXPECT_EQ(RunWithByte(vqxREAD_DETECTOR_SLOT, 0, out.data()), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(out.bytes + 4), "Silicon 1");
  EXPECT_EQ(out.Get<float>(119), 1800.0f);
  // Detector slot 0 is entry 3 of the table, which points to page 5. Its 124 bytes arrive as 64 +
  // 60.
  EXPECT_EQ(Requests(),
            (std::vector<std::string>{"IN B6 v=0500 i=0000 len=64", "IN B6 v=0540 i=0000 len=60"}));
}

TEST_F(HeadMemoryTest, WriteSlotRecomputesTheChecksumAndWritesAtThePage) {
  VQLensRecord lens;
  lens.Set<int16_t>(0, 1);
  std::memcpy(lens.bytes + 4, "2D200", 6);
  lens.bytes[252] = 0x77;  // wrong: replaced before the write
  // For the slot writes the message byte is the page itself, not a slot index: 3 writes at 0x0300.
  EXPECT_EQ(RunWithByte(vqxWRITE_LENS_SLOT, 3, lens.data()), 1);
  EXPECT_EQ(SumMod256(Page(3), 253), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(Page(3) + 4), "2D200");

  VQDetectorRecord det;
  det.Set<int16_t>(0, 2);
  det.bytes[50] = 0x99;
  EXPECT_EQ(RunWithByte(vqxWRITE_DETECTOR_SLOT, 7, det.data()), 1);
  EXPECT_EQ(SumMod256(Page(7), 124), 0);
  EXPECT_EQ(Page(7)[50], 0x99);

  // Pages outside the slot pages and record words not above 0 write nothing.
  usb().ClearLog();
  // Page 1 holds the second half of the 512-byte head record, so a slot write there would destroy
  // head data.
  EXPECT_EQ(RunWithByte(vqxWRITE_LENS_SLOT, 1, lens.data()), 0);
  EXPECT_EQ(RunWithByte(vqxWRITE_DETECTOR_SLOT, 8, det.data()), 0);
  // Page 6 lies between pages that were accepted, so the zero record word alone causes this
  // refusal.
  det.Set<int16_t>(0, 0);
  EXPECT_EQ(RunWithByte(vqxWRITE_DETECTOR_SLOT, 6, det.data()), 0);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(lib.detector.Get<int16_t>(0), 0) << "the record replaced the image all the same";
}

TEST_F(HeadMemoryTest, WriteEntireWritesHeadAndPresentSlots) {
  VQDetectorImage current;
  ASSERT_EQ(Run(vqxREAD_DETECTOR, current.data()), 1);
  lib.lens.bytes[252] = 0;  // recomputed by the command
  VQEntireDetectorImage e;
  std::memcpy(e.bytes, current.bytes, 512);
  e.bytes[VQHeadRecord::SlotPage(2)] = 4;  // lens entry 2 at page 4
  e.bytes[VQHeadRecord::SlotPage(4)] = 0;  // detector entry 4 empty: skipped
  // Entry 1 stays not present. Entry 4 is present but has page 0, so a slot needs both its flag
  // and a page to be written.
  for (int k : {0, 2, 3, 4}) e.Set<uint32_t>(VQEntireDetectorImage::Present(k), 1);
  e.bytes[VQEntireDetectorImage::LensSlot(0) + 10] = 0x10;
  // This byte does not balance the slot's sum, so finding 0x42 in page 2 proves that the command
  // leaves slot checksums alone, unlike the single slot writes.
  e.bytes[VQEntireDetectorImage::LensSlot(0) + 252] = 0x42;  // written as supplied
  e.bytes[VQEntireDetectorImage::LensSlot(2) + 10] = 0x12;
  // The command refuses to run while this word is 0.
  e.Set<int16_t>(VQEntireDetectorImage::DetectorSlot(3), 1);
  e.bytes[VQEntireDetectorImage::DetectorSlot(3) + 10] = 0x13;
  usb().ClearLog();
  EXPECT_EQ(Run(vqxWRITE_ENTIRE_DETECTOR, e.data()), 1);
  EXPECT_STREQ(msg, "Entire Detector over written.");
  EXPECT_EQ(Page(2)[10], 0x10);
  EXPECT_EQ(Page(2)[252], 0x42);
  EXPECT_EQ(Page(4)[10], 0x12);
  EXPECT_EQ(Page(5)[10], 0x13);
  EXPECT_EQ(Page(0)[VQHeadRecord::SlotPage(2)], 4);
  EXPECT_EQ(Requests().size(), 8u + 4 + 4 + 2) << "head, lens slots 0 and 2, detector slot 3";
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "open"), 1);
  EXPECT_EQ(SumMod256(lib.lens.bytes, 253), 0);
  EXPECT_EQ(SumMod256(lib.detector.bytes, 124), 0);
}

TEST_F(HeadMemoryTest, WriteEntireRefusalsAndFailures) {
  VQEntireDetectorImage e;
  std::memcpy(e.bytes, Page(0), 512);
  EXPECT_EQ(Run(vqxWRITE_ENTIRE_DETECTOR, e.data()), 0) << "first detector slot word 0";
  EXPECT_STREQ(msg, "Entire Detector read copy failed.");
  EXPECT_TRUE(Lines().empty());

  e.Set<int16_t>(VQEntireDetectorImage::DetectorSlot(3), 1);
  usb().FailNth(CallMatch::Request(0xB6), 2);
  EXPECT_EQ(Run(vqxWRITE_ENTIRE_DETECTOR, e.data()), 0);
  EXPECT_STREQ(msg, "Failed to write to Entire Detector.");
}

TEST_F(HeadMemoryTest, AccessoryModuleByType) {
  head().accessoryPlugged = true;
  // The snapshot lets the test prove that an unknown module leaves the lens image unchanged.
  const hwl::VQLensRecord lensBefore = lib.lens;

  head().accessory.fill(0);
  head().accessory[1] = 'A';
  VQLensRecord out;
  EXPECT_EQ(Run(vqxREAD_DONGLE, out.data()), 0);
  EXPECT_STREQ(msg, "Dongle read failed. Unknown Accessory.");
  EXPECT_EQ(std::memcmp(lib.lens.bytes, lensBefore.bytes, 253), 0);

  // Byte 1 selects the record type: 'B' is taken as a lens and returns 1, 'C' as a detector and
  // returns 2.
  head().accessory[1] = 'B';
  std::memcpy(head().accessory.data() + 4, "2S075 module", 13);
  EXPECT_EQ(Run(vqxREAD_DONGLE, out.data()), 1);
  EXPECT_STREQ(msg, "READ_DONGLE 2S075 module");
  EXPECT_EQ(lib.lens.bytes[1], 'B');
  EXPECT_STREQ(reinterpret_cast<const char*>(out.bytes + 4), "2S075 module");

  head().accessory.fill(0);
  head().accessory[1] = 'C';
  std::memcpy(head().accessory.data() + 4, "Germanium", 10);
  VQDetectorRecord det;
  EXPECT_EQ(Run(vqxREAD_DONGLE, det.data()), 2);
  EXPECT_STREQ(msg, "READ_DONGLE Germanium");
  EXPECT_STREQ(reinterpret_cast<const char*>(lib.detector.bytes + 4), "Germanium");

  usb().ClearLog();
  head().accessory.fill(0);
  EXPECT_EQ(Run(vqxREAD_DONGLE, out.data()), 0);
  // The first four bytes decide the type, so without a known one the body is never requested.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"IN B6 v=0000 i=0000 len=4"}));
}

TEST_F(HeadMemoryTest, AccessoryWritesRecomputeTheChecksum) {
  head().accessoryPlugged = true;
  VQLensRecord lens;
  lens.bytes[7] = 0x33;
  lens.bytes[252] = 0x01;
  // The record word is 0 here, yet the write goes ahead; the slot writes refuse such a record. The
  // checksum 0x01 is replaced by 0xCD, since 0x33 + 0xCD = 0x100.
  EXPECT_EQ(Run(vqxWRITE_LENS_DONGLE, lens.data()), 1);
  EXPECT_EQ(SumMod256(head().accessory.data(), 253), 0);
  EXPECT_EQ(head().accessory[7], 0x33);

  VQDetectorRecord det;  // all zero: checksum 0
  det.bytes[123] = 0x80;
  EXPECT_EQ(Run(vqxWRITE_DETECTOR_DONGLE, det.data()), 1);
  EXPECT_EQ(head().accessory[123], 0);
  EXPECT_EQ(Requests().back(), "OUT B6 v=0040 i=0000 len=60");

  usb().Vanish();
  EXPECT_EQ(Run(vqxWRITE_DETECTOR_DONGLE, det.data()), 0);
}

}  // namespace
}  // namespace hwltest
