// The USB transport against the scripted head: request blocks, answers and failures.
#include <gtest/gtest.h>

#include "tests/hwlink/support_fakehead.h"

namespace hwltest {
namespace {

using vqusb::CallMatch;

class TransportTest : public LibTest {
 protected:
  // Bound once LibTest has built lib; the tests call the transport directly, with no command in
  // between.
  hwl::Transport& t = lib.transport;
};

TEST_F(TransportTest, DeviceCheckAcceptsOnlyTheScanHead) {
  struct Case {
    uint16_t vendor, product;
    bool ok;
  } cases[] = {
      {0x0547, 0x1002, true}, {0x0547, 0x1003, false}, {0x0548, 0x1002, false}, {0x1002, 0x0547, false}};
  // The last pair holds the right numbers swapped, so a check that mixes up vendor and product
  // fails.
  for (const Case& c : cases) {
    head().vendorId = c.vendor;
    head().productId = c.product;
    EXPECT_EQ(t.DeviceCheck(), c.ok) << std::hex << c.vendor << ":" << c.product;
  }
  EXPECT_EQ(Requests(), std::vector<std::string>(4, "descriptor len=18 -> 18"));
}

TEST_F(TransportTest, DeviceCheckFailsWithoutDescriptorOrDevice) {
  // First the device is there but refuses its descriptor, then it is gone; both come out as a
  // plain false.
  usb().FailNth(CallMatch::Code(vqusb::kIoctlGetDeviceDescriptor), 1);
  EXPECT_FALSE(t.DeviceCheck());
  usb().Vanish();
  EXPECT_FALSE(t.DeviceCheck());
}

TEST_F(TransportTest, ConverterReadMasksTwelveBitsAndNamesItsChannel) {
  // The upper four bits must go: 0xF3A5 & 0x0FFF = 0x03A5. The channel addresses A022, A02B and
  // A02D follow no even step.
  head().converter = {0xF3A5, 0x0123, 0x1FFF};
  uint16_t counts = 0;
  ASSERT_EQ(t.ReadConverter(0, &counts), 1);
  EXPECT_EQ(counts, 0x03A5);
  ASSERT_EQ(t.ReadConverter(1, &counts), 1);
  EXPECT_EQ(counts, 0x0123);
  ASSERT_EQ(t.ReadConverter(2, &counts), 1);
  EXPECT_EQ(counts, 0x0FFF);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"IN B5 v=A022 i=0000 len=2", "IN B5 v=A02B i=0000 len=2",
                                                  "IN B5 v=A02D i=0000 len=2"}));
}

TEST_F(TransportTest, ConverterFailuresDeliverNoCounts) {
  // The 77 makes the clearing visible: a failed read sets counts to 0, unlike I2CRead, which
  // leaves its output alone. As 0 can also be a reading, a caller has to look at the return value:
  // 0 for a failure, 22 for a vanished device.
  uint16_t counts = 77;
  EXPECT_EQ(t.ReadConverter(3, &counts), 0);
  EXPECT_EQ(counts, 0);
  EXPECT_TRUE(Lines().empty()) << "an unknown channel sends nothing";

  counts = 77;
  usb().FailNth(CallMatch::Request(0xB5), 1);
  EXPECT_EQ(t.ReadConverter(0, &counts), 0);
  EXPECT_EQ(counts, 0);

  counts = 77;
  usb().Vanish();
  EXPECT_EQ(t.ReadConverter(0, &counts), 22);
  EXPECT_EQ(counts, 0);
}

TEST_F(TransportTest, I2CWriteCarriesTheByteInTheIndex) {
  EXPECT_EQ(t.I2CWrite(0x51, 0x07, 0xAB), 1);
  uint8_t value = 0;
  EXPECT_EQ(t.I2CRead(0x51, 0x07, &value), 1);
  EXPECT_EQ(value, 0xAB);
  // The select, 0xA4, goes out again for the second access although the device is the same.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"IN A4 v=0051 i=0000 len=1", "OUT BD v=0007 i=00AB len=1",
                                                  "IN A4 v=0051 i=0000 len=1", "IN BD v=0007 i=0000 len=1"}));
}

TEST_F(TransportTest, I2CStopsAfterAFailedSelect) {
  // FailAll, since the read and the write below must each meet a failed select; no 0xBD may follow
  // it.
  usb().FailAll(CallMatch::Request(0xA4));
  uint8_t value = 5;
  EXPECT_EQ(t.I2CRead(1, 2, &value), 0);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(t.I2CWrite(1, 2, 3), 0);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"IN A4 v=0001 i=0000 len=1 FAIL injected",
                                                  "IN A4 v=0001 i=0000 len=1 FAIL injected"}));
}

TEST_F(TransportTest, SampleWordsAreDeliveredInTheChannelOrder) {
  head().sampleWords = {10, 11, 12, 13};
  uint16_t a = 0, b = 0, c = 0, d = 0;
  ASSERT_EQ(t.ReadSamples(&a, &b, &c, &d), 1);
  // The first two words change places: word 1 goes to a, word 0 to b.
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(c, 12);
  EXPECT_EQ(d, 13);
  // A failed read and a dropped line are told apart, and neither delivers words.
  head().sampleWords = {20, 21, 22, 23};
  usb().FailNth(CallMatch::Request(0xB7), 1);
  EXPECT_EQ(t.ReadSamples(&a, &b, &c, &d), 0);
  usb().Vanish();
  EXPECT_EQ(t.ReadSamples(&a, &b, &c, &d), 22);
  EXPECT_EQ(a, 11);
  EXPECT_EQ(d, 13);
}

TEST_F(TransportTest, MotorMoveAnswersThePositionReachedOrKeepsTheTarget) {
  uint16_t reached = 0;
  ASSERT_EQ(t.MoveMotor(1234, &reached), 1);
  EXPECT_EQ(reached, 1234);
  usb().FailNth(CallMatch::Request(0xB2), 1);
  EXPECT_EQ(t.MoveMotor(999, &reached), 0);
  // On failure the target stands in for the position, so only the return value tells that the move
  // was not confirmed.
  EXPECT_EQ(reached, 999);
  EXPECT_EQ(Requests()[0], "IN B2 v=04D2 i=0001 len=2");
}

TEST_F(TransportTest, ProfileStreamStartIsNotSentAfterAFailedReset) {
  EXPECT_EQ(t.StartProfileStream(), 1);
  usb().FailNth(CallMatch::Code(vqusb::kIoctlResetPipe), 1);
  EXPECT_EQ(t.StartProfileStream(), 0);
  // Two starts but one isostart: the reset goes first, and its failure ends the second start.
  EXPECT_EQ(Requests(),
            (std::vector<std::string>{"resetpipe 2", "isostart pipe=2 size=102 count=120 frames=10 buffers=4",
                                      "resetpipe 2 FAIL injected"}));
}

// ---- Profile blocks ---------------------------------------------------------------------

std::vector<IsoPacket> Without(std::vector<IsoPacket> packets, uint8_t id) {
  std::vector<IsoPacket> out;
  for (const IsoPacket& p : packets)
    if (p.id != id) out.push_back(p);
  return out;
}

// Ids 2..11 once each, in order.
std::vector<IsoPacket> OnePerBlock() {
  std::vector<IsoPacket> out;
  for (uint8_t id = 2; id <= 11; ++id) {
    IsoPacket p;
    p.id = id;
    // With the fill equal to the id, a sample's value names the block it came from.
    p.fill = id;
    out.push_back(p);
  }
  return out;
}

TEST_F(TransportTest, ProfileBlocksCountDistinctCompleteBlocks) {
  struct Case {
    const char* name;
    std::vector<IsoPacket> packets;
    int returnedOverride;
    int blocks;
  };
  std::vector<IsoPacket> shortPacket = OnePerBlock();
  // A full packet is 102 bytes; one byte less costs the whole block.
  shortPacket[2].length = 101;  // block 4
  std::vector<IsoPacket> droppedAndRepeated = Without(OnePerBlock(), 4);
  // The ids now run 2, 3, 5, so index 2 is block 5. Ten packets arrive with nine different ids;
  // counting packets would give 10.
  droppedAndRepeated.push_back(droppedAndRepeated[2]);  // block 5 again
  std::vector<IsoPacket> foreignIds = OnePerBlock();
  foreignIds[0].id = 12;
  foreignIds[1].id = 0;
  // A returned packet takes 114 bytes, 12 more than its 102 of data. 5 * 114 + 113 = 683 is one
  // byte short of six packets, so five count.
  const Case cases[] = {
      {"ten frames", FakeHead::Profile([](int) { return 1; }, [](int) { return 2; }), -1, 10},
      {"one packet per block", OnePerBlock(), -1, 10},
      {"block 4 missing", Without(OnePerBlock(), 4), -1, 9},
      {"block 4 of length 101", shortPacket, -1, 9},
      {"a dropped and a repeated block", droppedAndRepeated, -1, 9},
      {"ids outside 2..11", foreignIds, -1, 8},
      {"short byte count: 5 packets", OnePerBlock(), 5 * 114 + 113, 5},
      {"nothing returned", OnePerBlock(), 0, 0},
  };
  ASSERT_EQ(t.StartProfileStream(), 1);
  uint8_t a[500], b[500];
  for (const Case& c : cases) {
    head().isoPackets = c.packets;
    head().isoReturnedOverride = c.returnedOverride;
    EXPECT_EQ(t.ReadProfileBlocks(a, b), c.blocks) << c.name;
  }
}

TEST_F(TransportTest, ProfileBlocksFillTheChannelsAndClearThemFirst) {
  ASSERT_EQ(t.StartProfileStream(), 1);
  uint8_t a[500], b[500];
  // 0xEE is neither zero nor a fill used here, so a sample that was neither filled nor cleared
  // shows.
  std::memset(a, 0xEE, sizeof a);
  std::memset(b, 0xEE, sizeof b);
  head().isoPackets = OnePerBlock();
  head().isoPackets.resize(5);  // channel A only
  EXPECT_EQ(t.ReadProfileBlocks(a, b), 5);
  for (int s = 0; s < 500; ++s) {
    // A block holds 100 samples: 0 to 99 read 2, and 400 to 499 read 6. Without ids 7 to 11, b
    // stays zero.
    ASSERT_EQ(a[s], 2 + s / 100) << s;
    ASSERT_EQ(b[s], 0) << s;
  }
  // The busy poll goes out under the same open as the buffer read.
  usb().ClearLog();
  // Three busy answers and the one that ends the wait make the four v=0002 lines below. The read
  // asks for 120 * 114 = 13680 bytes and gets 5 * 114 = 570.
  head().busyPolls = 3;
  t.AcquisitionControl(1);
  EXPECT_EQ(t.ReadProfileBlocks(a, b), 5);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"open", "vendor IN B3 v=0001 i=0000 len=1", "close", "open",
                                      "isoread len=13680 -> 570", "vendor IN B3 v=0002 i=0000 len=1",
                                      "vendor IN B3 v=0002 i=0000 len=1", "vendor IN B3 v=0002 i=0000 len=1",
                                      "vendor IN B3 v=0002 i=0000 len=1", "close"}));
}

TEST_F(TransportTest, ProfileBlocksFailures) {
  uint8_t a[500], b[500];
  EXPECT_EQ(t.ReadProfileBlocks(a, b), 0) << "no stream started";

  ASSERT_EQ(t.StartProfileStream(), 1);
  head().busyPolls = -1;
  // The head stays busy here, so this limit alone ends the polling.
  t.busyPollLimit = 50;
  EXPECT_EQ(t.ReadProfileBlocks(a, b), 0) << "the head never leaves busy";
  head().busyPolls = 0;

  t.failBufferAllocation = [] { return true; };
  usb().ClearLog();
  EXPECT_EQ(t.ReadProfileBlocks(a, b), 0) << "no buffer";
  // The buffer is asked for after the open, so the handle has to be closed on this path too.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"open", "close"}));
  t.failBufferAllocation = nullptr;

  usb().FailNth(CallMatch::Code(vqusb::kIoctlReadIsoBuffer), 1);
  EXPECT_EQ(t.ReadProfileBlocks(a, b), 0) << "read refused";

  // The failures above leave the stream usable: ten blocks arrive without a new start.
  EXPECT_EQ(t.ReadProfileBlocks(a, b), 10);
  usb().Vanish();
  EXPECT_EQ(t.ReadProfileBlocks(a, b), 22);
}

}  // namespace
}  // namespace hwltest
