// The library against the simulated scan head: initialisation by scenario, the records of
// the head's memory read and written back, positions, a dropped line and the profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "hwlink/Library.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"
#include "platform/usb/recording.h"

namespace {

using hwl::VQDetectorImage;
using hwl::VQDetectorRecord;
using hwl::VQEntireDetectorImage;
using hwl::VQHeadRecord;
using hwl::VQLensRecord;
using hwl::VQPositions;
using vqusb::CallMatch;

// Runs the library against a simulated scan head instead of scripted replies. Commands go from the
// fixture through the library to a recording driver, which counts and can fail calls, and on to
// the simulator, whose memory and line the tests can reach directly. A scenario sets the beam, the
// head's memory and the stream faults, and has to be complete before the simulator is built from
// it. Most tests initialise first, because later commands rely on the state that this leaves.
// Stored records are checked by their byte sum, which is 0 modulo 256 once the checksum is
// included.
int SumMod256(const uint8_t* p, size_t n) {
  unsigned s = 0;
  for (size_t i = 0; i < n; ++i) s += p[i];
  return static_cast<int>(s & 0xFF);
}

class SimHeadTest : public ::testing::Test {
 protected:
  // Replaces simulator, recorder and library together, so a second call in a test starts from a
  // fresh head and an uninitialised library. The open and close counts start again too, so a
  // balance that matters must be checked before the call.
  void Use(const headsim::Scenario& scenario) {
    sim = std::make_shared<headsim::SimDriver>(scenario);
    usb = std::make_shared<vqusb::RecordingDriver>(sim);
    vqusb::SetDriver(usb);
    lib = std::make_unique<hwl::HwLink>();
  }
  void SetUp() override { Use(headsim::PresetRoundBeam()); }
  void TearDown() override {
    // Covers only the driver installed last; a handle left open by any command in the test shows
    // up here.
    EXPECT_EQ(usb->Opens(), usb->Closes());
    vqusb::SetDriver(nullptr);
  }
  // msg is input as well as output: the slot commands take their number from its first byte, and
  // the commands write their text into it. Set msg[0] immediately before a slot command, or the
  // previous text decides the slot.
  uint16_t Run(uint16_t command, void* record, int32_t arg4 = 0, int32_t arg5 = 1) {
    return lib->Dispatch(command, msg, record, arg4, arg5);
  }
  int32_t Init() {
    // The command itself answers 0 in success and failure alike; the outcome is in the record.
    // 12345 is none of the expected statuses, so an unwritten record is noticed.
    int32_t status = 12345;
    EXPECT_EQ(Run(vqxINIT_HARDWARE, &status), 0);
    return status;
  }
  // One profile read from a freshly initialised head of the round-beam scenario changed by
  // fault; the answer of the read.
  uint16_t ProfileUnder(const std::function<void(headsim::Scenario&)>& fault, hwl::VQProfileData* profile) {
    headsim::Scenario s = headsim::PresetRoundBeam();
    // The fault goes into the scenario before Use, because the simulator is built from it there.
    fault(s);
    Use(s);
    EXPECT_EQ(Init(), 1);
    EXPECT_EQ(Run(vqxGET_PROFILE_DATA, nullptr, 0), 1);
    const uint16_t answer = Run(vqxGET_PROFILE_DATA, profile->data(), 1);
    EXPECT_EQ(usb->Opens(), usb->Closes());
    return answer;
  }

  std::shared_ptr<headsim::SimDriver> sim;
  std::shared_ptr<vqusb::RecordingDriver> usb;
  std::unique_ptr<hwl::HwLink> lib;
  char msg[256] = {};
};

TEST_F(SimHeadTest, InitialisationStatusByScenario) {
  struct Case {
    const char* name;
    headsim::Scenario scenario;
    int32_t status;
  } cases[] = {
      {"round beam", headsim::PresetRoundBeam(), 1},
      {"no detector", headsim::PresetNoDetector(), -1},
      {"detector not ready", headsim::PresetDetectorNotReady(), 0},
      {"wrong descriptor", headsim::PresetWrongDescriptor(), -2},
  };
  for (const Case& c : cases) {
    Use(c.scenario);
    EXPECT_EQ(Init(), c.status) << c.name;
    EXPECT_EQ(usb->Opens(), usb->Closes()) << c.name;
  }
}

TEST_F(SimHeadTest, RecordsCarryValidChecksumsAndWriteBack) {
  ASSERT_EQ(Init(), 1);
  VQDetectorImage image;
  ASSERT_EQ(Run(vqxREAD_DETECTOR, image.data()), 1);
  EXPECT_EQ(std::string(msg, 14), "READ_DETECTOR ");
  EXPECT_EQ(SumMod256(image.bytes + VQDetectorImage::kLens, 253), 0) << "lens record and checksum";
  EXPECT_EQ(SumMod256(image.bytes + VQDetectorImage::kDetector, 124), 0) << "detector record and checksum";

  // A changed head record written and read back by a fresh library.
  std::memset(image.bytes + VQHeadRecord::kName, 0, VQHeadRecord::kNameSize);
  std::memcpy(image.bytes + VQHeadRecord::kName, "Bench head", 10);
  ASSERT_EQ(Run(vqxWRITE_DETECTOR, image.data()), 1);
  EXPECT_STREQ(msg, "Detector over written.");
  // A new library object has not seen the changed image, so what it returns has to come from the
  // head's memory.
  hwl::HwLink fresh;
  VQDetectorImage again;
  ASSERT_EQ(fresh.Dispatch(vqxREAD_DETECTOR, msg, again.data(), 0, 1), 1);
  EXPECT_STREQ(msg, "READ_DETECTOR Bench head");
  EXPECT_EQ(std::memcmp(again.bytes, image.bytes, 512), 0);

  // The current lens and detector stored into free slot pages get valid checksums and
  // read back through the slot table.
  VQLensRecord lens;
  std::memcpy(lens.bytes, image.bytes + VQDetectorImage::kLens, 253);
  lens.bytes[252] ^= 0x5A;  // recomputed by the command
  // The write commands take a page number: page 4 starts at byte 1024 of the memory and page 7 at
  // 1792.
  msg[0] = 4;
  ASSERT_EQ(Run(vqxWRITE_LENS_SLOT, lens.data()), 1);
  VQDetectorRecord det;
  std::memcpy(det.bytes, image.bytes + VQDetectorImage::kDetector, 124);
  msg[0] = 7;
  ASSERT_EQ(Run(vqxWRITE_DETECTOR_SLOT, det.data()), 1);
  const std::vector<uint8_t> memory = sim->Memory();
  EXPECT_EQ(SumMod256(memory.data() + 4 * 256, 253), 0);
  EXPECT_EQ(SumMod256(memory.data() + 7 * 256, 124), 0);

  VQEntireDetectorImage entire;
  std::memcpy(entire.bytes, again.bytes, 512);
  // Enters the two pages in the head's slot table. The read commands below take slot numbers and
  // find the page here: lens slot 2 through entry 2, detector slot 2 through entry 5.
  entire.bytes[VQHeadRecord::SlotPage(2)] = 4;
  entire.bytes[VQHeadRecord::SlotPage(5)] = 7;
  std::memcpy(entire.bytes + VQEntireDetectorImage::DetectorSlot(3), memory.data() + 5 * 256, 124);
  ASSERT_EQ(Run(vqxWRITE_ENTIRE_DETECTOR, entire.data()), 1) << msg;  // head only: no present flags
  ASSERT_EQ(Run(vqxREAD_DETECTOR, image.data()), 1);
  VQLensRecord slot2;
  msg[0] = 2;
  ASSERT_EQ(Run(vqxREAD_LENS_SLOT, slot2.data()), 1);
  // Compares bytes 66 to 251. The checksum at 252 is left out because the local copy still holds
  // the spoiled one.
  EXPECT_EQ(std::memcmp(slot2.bytes + 66, lens.bytes + 66, 253 - 66 - 1), 0);
  VQDetectorRecord slot5;
  msg[0] = 2;
  ASSERT_EQ(Run(vqxREAD_DETECTOR_SLOT, slot5.data()), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(slot5.bytes + 4), reinterpret_cast<const char*>(det.bytes + 4));
}

TEST_F(SimHeadTest, PositionsAreCorrectedByTheHeadOffsets) {
  headsim::Scenario s = headsim::PresetRoundBeam();
  s.centroid_x_mm = 0.25;
  s.centroid_y_mm = -0.10;
  Use(s);
  ASSERT_EQ(Init(), 1);
  VQPositions raw, corrected;
  ASSERT_EQ(Run(vqxGET_POSITIONS_COUNTS, raw.data()), 1);
  ASSERT_EQ(Run(vqxGET_POSITIONS, corrected.data()), 1);
  // Floats 5, 4, 6, 7 less the offsets at 134, 138, 142, 146.
  const int floatOf[4] = {5, 4, 6, 7};
  for (int k = 0; k < 4; ++k) {
    const int i = floatOf[k];
    EXPECT_EQ(corrected.Value(i), raw.Value(i) - static_cast<float>(lib->head.PositionOffset(k)))
        << "float " << i;
  }
  // Makes sure that the comparison above ran on a beam that is really displaced.
  EXPECT_NE(corrected.Value(5), 0.0f) << "an off-centre beam";

  // A centred beam reads 0 once the offsets are taken off.
  Use(headsim::PresetRoundBeam());
  ASSERT_EQ(Init(), 1);
  ASSERT_EQ(Run(vqxGET_POSITIONS, corrected.data()), 1);
  for (int i = 4; i < 8; ++i) EXPECT_NEAR(corrected.Value(i), 0.0f, 1.0f) << "float " << i;
}

TEST_F(SimHeadTest, DroppedLineAnswers22AndAFailedRead24) {
  ASSERT_EQ(Init(), 1);
  VQPositions p;
  ASSERT_EQ(Run(vqxGET_POSITIONS, p.data()), 1);
  const VQPositions before = p;
  // One failed request on a line that is still up gives 24; once the line is dropped, the same
  // command gives 22.
  usb->FailNth(CallMatch::Request(0xB4), 1);
  EXPECT_EQ(Run(vqxGET_POSITIONS, p.data()), 24);
  sim->Drop();
  EXPECT_EQ(Run(vqxGET_POSITIONS, p.data()), 22);
  EXPECT_EQ(Run(vqxGET_POSITIONS_SCALED, p.data()), 22);
  // None of the three failed commands may touch the 32 bytes of the record, so the caller keeps
  // the last good positions.
  EXPECT_EQ(std::memcmp(p.bytes, before.bytes, 32), 0);
  int32_t status = 0;
  EXPECT_EQ(Run(vqxINIT_HARDWARE, &status), 0);
  EXPECT_EQ(status, -2);
}

TEST_F(SimHeadTest, LineDropScenarioEndsInLineDropped) {
  Use(headsim::PresetLineDrop(40));
  ASSERT_EQ(Init(), 1);
  VQPositions p;
  uint16_t answer = 1;
  // The bound of 100 ends the loop even if the line never drops. The drop may first show as a
  // failed read or as a lost line, but the next call must answer 22.
  for (int i = 0; i < 100 && answer == 1; ++i) answer = Run(vqxGET_POSITIONS, p.data());
  EXPECT_TRUE(answer == 22 || answer == 24) << answer;
  EXPECT_EQ(Run(vqxGET_POSITIONS, p.data()), 22);
}

TEST_F(SimHeadTest, ProfileOfFiveHundredSamplesWithBlankEdges) {
  ASSERT_EQ(Init(), 1);
  ASSERT_EQ(Run(vqxGET_PROFILE_DATA, nullptr, 0), 1);
  hwl::VQProfileData profile;
  // The fill differs from 0, so the blank edges must have been written by the read.
  std::memset(profile.bytes, 0xEE, sizeof profile.bytes);
  ASSERT_EQ(Run(vqxGET_PROFILE_DATA, profile.data(), 1), CNV_PROFILE_READY);
  for (int s = 0; s < 15; ++s) {
    EXPECT_EQ(profile.bytes[s], 0) << s;
    EXPECT_EQ(profile.bytes[499 - s], 0) << 499 - s;
  }
  EXPECT_GT(*std::max_element(profile.bytes + 15, profile.bytes + 485), 20) << "a beam in the middle";
  EXPECT_EQ(Run(vqxGET_PROFILE_DATA, nullptr, 2), 2);
}

// Faults of the stream's first frame: the library reads on into the next frames until it
// has every block, so the profile is the one a clean stream gives.
TEST_F(SimHeadTest, StreamFaultsStillGiveTheWholeProfile) {
  // The reference goes through the same helper as the faulty runs, so the fault is the only
  // difference between the profiles.
  hwl::VQProfileData clean;
  ASSERT_EQ(ProfileUnder([](headsim::Scenario&) {}, &clean), CNV_PROFILE_READY);

  struct Case {
    const char* name;
    std::function<void(headsim::Scenario&)> fault;
  } cases[] = {
      {"dropped block", [](headsim::Scenario& s) { s.iso_drop_block = 9; }},
      {"dropped and repeated block",
       [](headsim::Scenario& s) {
         s.iso_drop_block = 9;
         s.iso_dup_block = 10;
       }},
      {"short descriptor", [](headsim::Scenario& s) { s.iso_short_block = 9; }},
      {"torn frames", [](headsim::Scenario& s) { s.iso_offset = 5; }},
  };
  for (const Case& c : cases) {
    hwl::VQProfileData profile;
    EXPECT_EQ(ProfileUnder(c.fault, &profile), CNV_PROFILE_READY) << c.name;
    EXPECT_EQ(std::memcmp(profile.bytes, clean.bytes, 500), 0) << c.name;
  }
}

// Here the stream can never supply a whole profile: the head stays busy, or the transfer ends
// after 912 bytes, eight packets of 114, too few for ten blocks. The read must then answer 0
// instead of a partial profile.
TEST_F(SimHeadTest, StreamWithoutCompleteProfileGivesNone) {
  struct Case {
    const char* name;
    std::function<void(headsim::Scenario&)> fault;
  } cases[] = {
      {"busy forever", [](headsim::Scenario& s) { s.busy_polls = -1; }},
      {"short transfer", [](headsim::Scenario& s) { s.iso_short_bytes = 8 * 114; }},
  };
  for (const Case& c : cases) {
    hwl::VQProfileData profile;
    EXPECT_EQ(ProfileUnder(c.fault, &profile), 0) << c.name;
  }
}

TEST_F(SimHeadTest, BlankMemoryFailsTheReadCleanly) {
  Use(headsim::PresetBlankMemory());
  // The current lens page 0xFF lies outside the memory: the head is not ready.
  EXPECT_EQ(Init(), 0);
  EXPECT_STREQ(msg, "Failed to Initialize_hardware.");
  VQDetectorImage image;
  // Leaves msg without a terminator, so the text comparison passes only if the command writes a
  // complete string of its own.
  std::memset(msg, '#', sizeof msg);
  EXPECT_EQ(Run(vqxREAD_DETECTOR, image.data()), 0);
  EXPECT_STREQ(msg, "Detector read failed.");
  EXPECT_FALSE(lib->HasScanGeometry()) << "an erased scan step factor is not usable";
  VQLensRecord slot;
  // Slot 0 is looked up in the erased slot table, which yields page 0xFF.
  msg[0] = 0;
  EXPECT_EQ(Run(vqxREAD_LENS_SLOT, slot.data()), 0) << "page 0xFF lies outside the memory";
}

}  // namespace
