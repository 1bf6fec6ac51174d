// The isochronous profile stream: packet and descriptor layout, frames, the injected
// stream faults, the acquisition busy poll; real-time pacing on a virtual clock; and the
// head used from two threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "headsim/head.h"
#include "headsim/sim_driver.h"
#include "platform/win/clock.h"
#include "tests/headsim/sim_test_util.h"

namespace {

// Ten frames of 12 packets, each with 102 data bytes and a 12-byte descriptor: 120 * 114 = 13680.
constexpr DWORD kBuffer = 13680;

bool Start(headsim::SimDriver& head) {
  uint8_t block[20];
  vqusb::EncodeIsoControl(vqusb::IsoControl{}, block);
  DWORD got = 0;
  return head.Ioctl(vqusb::kIoctlStartIsoStream, block, 20, nullptr, 0, &got);
}

// The buffer is filled with 0xEE first, so bytes the driver leaves alone cannot pass for zero
// samples or for data of an earlier read.
bool Read(headsim::SimDriver& head, std::vector<uint8_t>& buf, DWORD* got) {
  uint8_t block[20];
  vqusb::EncodeIsoControl(vqusb::IsoControl{}, block);
  buf.assign(kBuffer, 0xEE);
  return head.Ioctl(vqusb::kIoctlReadIsoBuffer, block, 20, buf.data(), kBuffer, got);
}

// The library's assembly of one profile pair from a buffer: the first ten valid blocks.
struct Assembled {
  int blocks = 0;
  std::vector<int> a = std::vector<int>(500, 0), b = std::vector<int>(500, 0);
};

// All data comes first and the descriptors follow, so their place depends on the byte count: 9 *
// 114 bytes mean 9 packets and descriptors from byte 918. Packets of another length and ids 0 and
// 1 are skipped. Ids 2 to 6 fill channel a and 7 to 11 channel b, 100 samples each, so id 9 lands
// at b[200]. The count is of blocks taken, not of different ones: a repeated id overwrites its
// samples and still uses up one of the ten.
Assembled Assemble(const std::vector<uint8_t>& buf, DWORD got) {
  Assembled r;
  DWORD n = got / 114;
  for (DWORD p = 0; p < n && r.blocks < 10; ++p) {
    if (vqusb::GetU32(&buf[n * 102 + p * 12 + 4]) != 102) continue;
    int id = buf[p * 102 + 1];
    if (id < 2 || id > 11) continue;
    std::vector<int>& ch = id <= 6 ? r.a : r.b;
    int first = (id <= 6 ? id - 2 : id - 7) * 100;
    for (int i = 0; i < 100; ++i)
      ch[static_cast<size_t>(first + i)] = buf[p * 102 + 2 + static_cast<size_t>(i)];
    ++r.blocks;
  }
  return r;
}

TEST(IsoStream, PacketsAndDescriptorsInFramesOfTwelve) {
  headsim::SimDriver head;
  std::vector<uint8_t> buf;
  DWORD got = 0;
  EXPECT_FALSE(Read(head, buf, &got)) << "no stream started";
  ASSERT_TRUE(Start(head));
  simtest::In(head, 0xBC, 4 * 16, 0, 1);  // keep the default beam unsaturated
  ASSERT_TRUE(Read(head, buf, &got));
  ASSERT_EQ(got, kBuffer);
  for (DWORD p = 0; p < 120; ++p) {
    EXPECT_EQ(buf[p * 102 + 1], p % 12) << p;
    EXPECT_EQ(buf[p * 102], p & 0xFF) << p;
    const uint8_t* d = &buf[120 * 102 + p * 12];
    // A descriptor is three 32-bit words: the packet's offset in the data area, its length, and a
    // zero.
    EXPECT_EQ(vqusb::GetU32(d), p * 102);
    EXPECT_EQ(vqusb::GetU32(d + 4), 102u);
    EXPECT_EQ(vqusb::GetU32(d + 8), 0u);
  }
  Assembled r = Assemble(buf, got);
  EXPECT_EQ(r.blocks, 10);
  std::vector<double> analogA, analogB;
  head.WithHead([&](headsim::Head& h) {
    analogA = h.AnalogProfile(0);
    analogB = h.AnalogProfile(1);
  });
  for (size_t i = 0; i < 500; ++i) {
    // The stream carries whole bytes, so the analog value is cut at 255 and may differ by half a
    // count from rounding.
    EXPECT_NEAR(r.a[i], std::min(analogA[i], 255.0), 0.5) << i;
    EXPECT_NEAR(r.b[i], std::min(analogB[i], 255.0), 0.5) << i;
  }
  uint32_t pipe = 2;
  EXPECT_TRUE(head.Ioctl(vqusb::kIoctlResetPipe, &pipe, 4, nullptr, 0, &got));
  EXPECT_TRUE(head.Ioctl(vqusb::kIoctlStopIsoStream, nullptr, 0, nullptr, 0, &got));
  EXPECT_FALSE(Read(head, buf, &got)) << "stopped";
}

TEST(IsoStream, InjectedFaultsShowInTheAssembledProfile) {
  struct Case {
    const char* name;
    void (*set)(headsim::Scenario&);
    int blocks;       // blocks the library takes
    int holeChannel;  // channel with a block of zeros (-1 none)
    int holeStart;    // its first sample
    DWORD bytes;      // byte count answered
  };
  // With block 4 dropped, a[200..299] stays zero and the tenth block comes from the next frame.
  // With it repeated, the ten are used up at id 10, so id 11 is never taken and b[400..499] stays
  // zero. A short descriptor makes the assembly skip that packet and go on into the next frame.
  // Nine packets hold ids 0 to 8, of which seven carry samples. A frame torn at id 5 gives ids 5
  // to 11, then 2 to 4 of the next.
  const Case cases[] = {
      {"dropped block 4", [](headsim::Scenario& s) { s.iso_drop_block = 4; }, 10, 0, 200, kBuffer},
      {"repeated block 4", [](headsim::Scenario& s) { s.iso_dup_block = 4; }, 10, 1, 400, kBuffer},
      {"short descriptor 7", [](headsim::Scenario& s) { s.iso_short_block = 7; }, 10, -1, 0, kBuffer},
      {"short transfer", [](headsim::Scenario& s) { s.iso_short_bytes = 9 * 114; }, 7, -1, 0, 9 * 114},
      {"torn frame", [](headsim::Scenario& s) { s.iso_offset = 5; }, 10, -1, 0, kBuffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headsim::Scenario s;
    // The hole in channel b lies at the profile's far end, where a noiseless signal could be near
    // zero by itself.
    s.profile_noise = 2.0;
    c.set(s);
    headsim::SimDriver head(s);
    simtest::In(head, 0xBC, 4 * 16, 0, 1);
    ASSERT_TRUE(Start(head));
    std::vector<uint8_t> buf;
    DWORD got = 0;
    ASSERT_TRUE(Read(head, buf, &got));
    EXPECT_EQ(got, c.bytes);
    Assembled r = Assemble(buf, got);
    EXPECT_EQ(r.blocks, c.blocks);
    if (c.holeChannel >= 0) {
      const std::vector<int>& ch = c.holeChannel == 0 ? r.a : r.b;
      int sum = 0;
      for (int i = c.holeStart; i < c.holeStart + 100; ++i) sum += ch[static_cast<size_t>(i)];
      EXPECT_EQ(sum, 0);
    }
    if (std::string(c.name) == "torn frame") {
      EXPECT_EQ(buf[1], 5) << "the buffer starts inside a frame";
      EXPECT_EQ(buf[7 * 102 + 1], 0) << "the next frame begins after block 11";
    }
    if (std::string(c.name) == "short descriptor 7") {
      EXPECT_EQ(vqusb::GetU32(&buf[120 * 102 + 7 * 12 + 4]), 101u);
    }
  }
}

TEST(IsoStream, BusyPollAfterARead) {
  for (int polls : {0, 3, -1}) {
    headsim::Scenario s;
    s.busy_polls = polls;
    headsim::SimDriver head(s);
    ASSERT_TRUE(Start(head));
    std::vector<uint8_t> buf;
    DWORD got = 0;
    ASSERT_TRUE(Read(head, buf, &got));
    int busy = 0;
    // After one read exactly busy_polls polls answer busy and the rest answer ready. With -1 the
    // head never becomes ready, so the loop needs its own bound.
    for (int i = 0; i < 1000; ++i)
      if (simtest::In(head, 0xB3, 2, 0, 1).data[0]) ++busy;
    EXPECT_EQ(busy, polls < 0 ? 1000 : polls);
  }
}

// A virtual monotonic clock: sleeps advance it and are added up.
struct VirtualClock {
  // The clock hooks are lambdas without captures, so the time lives in static members that all
  // instances share. The destructor puts the real clock back for later tests; keep only one
  // instance alive at a time.
  static uint64_t now;
  static uint64_t slept;
  VirtualClock() {
    now = 1000000;
    slept = 0;
    vqwin::SetMonotonicClock({[] { return now; },
                              [](uint32_t ms) {
                                now += ms;
                                slept += ms;
                              }});
  }
  ~VirtualClock() { vqwin::ResetMonotonicClock(); }
};
uint64_t VirtualClock::now = 0;
uint64_t VirtualClock::slept = 0;

TEST(Pacing, RealtimeTakesInstrumentTimeInstantTakesNone) {
  VirtualClock clock;
  for (bool realtime : {false, true}) {
    SCOPED_TRACE(realtime);
    headsim::Scenario s;
    s.realtime = realtime;
    headsim::SimDriver head(s);
    EXPECT_EQ(head.Realtime(), realtime);
    VirtualClock::slept = 0;
    simtest::In(head, 0xB2, 2000, 1);  // 2000 counts at 4000 counts/s
    EXPECT_EQ(VirtualClock::slept, realtime ? 500u : 0u);
    simtest::In(head, 0xB8, 0, 0, 1);  // back home: 500 ms and 50 ms to find the index
    VirtualClock::slept = 0;
    simtest::In(head, 0xBA, 1600);
    for (int k = 0; k < 130; ++k) simtest::In(head, 0xB7, 0, 0, 8);
    // Each of the 130 sample requests takes 10 ms of instrument time, 1300 ms in all.
    EXPECT_EQ(VirtualClock::slept, realtime ? 130u * 10 : 0u);

    ASSERT_TRUE(Start(head));
    std::vector<uint8_t> buf;
    DWORD got = 0;
    VirtualClock::slept = 0;
    Read(head, buf, &got);
    Read(head, buf, &got);  // back to back: waits for a whole new buffer each time
    // Two reads of 120 ms each, the time in which the stream fills one buffer.
    EXPECT_EQ(VirtualClock::slept, realtime ? 240u : 0u);
    // Only now moves, not slept. The 1000 ms exceed the 120 ms of a buffer, so the next read finds
    // one complete and must not wait.
    VirtualClock::now += 1000;  // the stream went on meanwhile
    VirtualClock::slept = 0;
    Read(head, buf, &got);
    EXPECT_EQ(VirtualClock::slept, 0u);
  }
}

TEST(Threads, BeamChangesWhileReadsRun) {
  auto head = std::make_shared<headsim::SimDriver>();
  ASSERT_TRUE(Start(*head));
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  // The stream is started before this thread exists, because a failed ASSERT would return and
  // destroy a thread that is still joinable, which ends the program. The reader counts its
  // failures in an atomic for the main thread to check.
  std::thread reader([&] {
    std::vector<uint8_t> buf;
    DWORD got = 0;
    for (int i = 0; i < 400 && !stop; ++i) {
      simtest::Reply r = simtest::In(*head, 0xB7, 0, 0, 8);
      if (!r.ok || r.Word(1) == 0) ++bad;
      if (!simtest::In(*head, 0xB4, 0, 0, 16).ok) ++bad;
      if (i % 20 == 0 && !Read(*head, buf, &got)) ++bad;
    }
  });
  for (int i = 0; i < 200; ++i) {
    head->SetBeam(i % 3, headsim::AxisBeam{0.4 + 0.001 * i, 1.1, 250.0 + i});
    head->Modify([i](headsim::Scenario& s) { s.power_mw = 0.5 + 0.01 * i; });
    headsim::Truth t = head->GetTruth();
    // Written as a negated comparison so that a NaN counts as bad too.
    if (!(t.external[2].m2 >= 1.0)) ++bad;
  }
  stop = true;
  // The join must come before bad is checked, and before the locals the thread holds by reference
  // go away.
  reader.join();
  EXPECT_EQ(bad, 0);
  // The last change, i = 199, must survive: 0.5 + 1.99 = 2.49.
  EXPECT_DOUBLE_EQ(head->GetScenario().power_mw, 0.5 + 0.01 * 199);
}

}  // namespace
