// Profile acquisition: command 8 and its three sub-commands.
#include <gtest/gtest.h>

#include "hwlink/hwlink.h"
#include "tests/hwlink/support_fakehead.h"

namespace hwltest {
namespace {

using hwl::VQProfileData;
using vqusb::CallMatch;

// Drives the three profile sub-commands against a scripted head: start opens the stream, read
// takes one profile out of it, stop ends it. The fixture queues packets built from two sample
// patterns, and the tests compare the record, the library's own image and the logged USB calls
// with them. Neither pattern yields 0 (A runs 1 to 200, B 56 to 255), so a 0 in a profile can only
// be a blanked edge.
uint8_t SampleA(int s) { return static_cast<uint8_t>(1 + s % 200); }
uint8_t SampleB(int s) { return static_cast<uint8_t>(255 - s % 200); }

class ProfileTest : public LibTest {
 protected:
  ProfileTest() { head().isoPackets = FakeHead::Profile(SampleA, SampleB); }
  void Init() {
    int32_t status = 0;
    ASSERT_EQ(Run(vqxINIT_HARDWARE, &status), 0);
    ASSERT_EQ(status, 1);  // profile channel 1 (B)
  }
  // Reads the whole state record, changes one field and writes it back, so the other settings keep
  // their values.
  void SetChannel(int32_t channel) {
    hwl::VQStateRecord s;
    Run(vqxGET_STATE, s.data());
    s.Set<int32_t>(hwl::VQStateRecord::kProfileChannel, channel);
    Run(vqxSET_STATE, s.data());
  }
  uint16_t Start() { return Run(vqxGET_PROFILE_DATA, nullptr, CNV_PROFILE_START); }
  uint16_t Read(VQProfileData& p) { return Run(vqxGET_PROFILE_DATA, p.data(), CNV_PROFILE_READ); }
};

TEST_F(ProfileTest, StartReadStopGoldenTrace) {
  Init();
  usb().ClearLog();
  EXPECT_EQ(Start(), 1);
  EXPECT_STREQ(msg, "Failed vqxGET_PROFILE_DATA.");
  VQProfileData p;
  EXPECT_EQ(Read(p), CNV_PROFILE_READY);
  EXPECT_STREQ(msg, "Test vqxGET_PROFILE_DATA.");
  EXPECT_EQ(Run(vqxGET_PROFILE_DATA, nullptr, CNV_PROFILE_STOP), 2);
  EXPECT_STREQ(msg, "Failed vqxGET_PROFILE_DATA.");
  // Only the isoread and the request with value 2 share an open handle. The read length 13680 is
  // 120 packets of 114 bytes.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "open", "resetpipe 2", "isostart pipe=2 size=102 count=120 frames=10 buffers=4",
                         "close", "open", "vendor IN B3 v=0001 i=0000 len=1", "close", "open",
                         "isoread len=13680 -> 13680", "vendor IN B3 v=0002 i=0000 len=1", "close", "open",
                         "vendor IN B3 v=0003 i=0000 len=1", "close", "open", "isostop", "close"}));
}

TEST_F(ProfileTest, ProfileTakesTheChosenChannelWithBlankEdges) {
  Init();
  ASSERT_EQ(Start(), 1);
  VQProfileData p;
  ASSERT_EQ(Read(p), CNV_PROFILE_READY);
  for (int s = 0; s < 500; ++s) {
    const uint8_t expected = s < 15 || s >= 485 ? 0 : SampleB(s);
    ASSERT_EQ(p.bytes[s], expected) << "sample " << s;
  }
  // No new start here: the channel is chosen at read time, so the running stream now yields A.
  SetChannel(0);
  ASSERT_EQ(Read(p), CNV_PROFILE_READY);
  EXPECT_EQ(p.bytes[14], 0);
  EXPECT_EQ(p.bytes[15], SampleA(15));
  EXPECT_EQ(p.bytes[484], SampleA(484));
  EXPECT_EQ(p.bytes[485], 0);
}

TEST_F(ProfileTest, IncompleteReadKeepsThePreviousProfile) {
  Init();
  ASSERT_EQ(Start(), 1);
  VQProfileData first;
  ASSERT_EQ(Read(first), CNV_PROFILE_READY);

  // Block 4 dropped, block 5 delivered twice: nine distinct blocks.
  std::vector<IsoPacket> packets;
  // The repeat makes up for the dropped block in the packet count, so only a check of distinct ids
  // notices the gap. The channels are swapped to make new data differ from the first profile.
  for (const IsoPacket& pk : FakeHead::Profile(SampleB, SampleA)) {
    if (pk.id == 4) continue;
    packets.push_back(pk);
    if (pk.id == 5) packets.push_back(pk);
  }
  head().isoPackets = packets;
  VQProfileData p;
  // At sample 100 the old profile holds 155 and the new packets 101, so 0x77 (119) there can only
  // be this fill.
  std::memset(p.bytes, 0x77, sizeof p.bytes);
  EXPECT_EQ(Read(p), 0);
  EXPECT_STREQ(msg, "Failed vqxGET_PROFILE_DATA.");
  EXPECT_EQ(p.bytes[100], 0x77) << "the record is untouched";
  EXPECT_EQ(std::memcmp(lib.profile.bytes, first.bytes, 500), 0) << "the image keeps the previous profile";

  // A profile channel other than 0 or 1 answers ready with the previous profile.
  head().isoPackets = FakeHead::Profile(SampleB, SampleA);
  SetChannel(2);
  EXPECT_EQ(Read(p), CNV_PROFILE_READY);
  EXPECT_EQ(std::memcmp(p.bytes, first.bytes, 500), 0);
}

TEST_F(ProfileTest, RefusedStartIsReported) {
  usb().FailNth(CallMatch::Code(vqusb::kIoctlStartIsoStream), 1);
  EXPECT_EQ(Start(), 0);
  usb().FailNth(CallMatch::Code(vqusb::kIoctlResetPipe), 1);
  EXPECT_EQ(Start(), 0);
  usb().Vanish();
  EXPECT_EQ(Start(), 0);
  EXPECT_STREQ(msg, "Failed vqxGET_PROFILE_DATA.");
  EXPECT_EQ(Run(vqxGET_PROFILE_DATA, nullptr, CNV_PROFILE_STOP), 2) << "the stop reports nothing";
}

TEST_F(ProfileTest, ReadWithoutStreamOrDeviceAndUnknownSubCommands) {
  VQProfileData p;
  EXPECT_EQ(Read(p), 0) << "no stream";
  // Drops the log of the read above, so the empty log below speaks for the unknown sub-commands
  // alone.
  usb().ClearLog();
  EXPECT_EQ(Run(vqxGET_PROFILE_DATA, p.data(), 3), 0);
  EXPECT_EQ(Run(vqxGET_PROFILE_DATA, p.data(), -1), 0);
  EXPECT_STREQ(msg, "Failed vqxGET_PROFILE_DATA.");
  EXPECT_TRUE(Lines().empty());
  ASSERT_EQ(Start(), 1);
  usb().Vanish();
  EXPECT_EQ(Read(p), 0);
}

}  // namespace
}  // namespace hwltest
