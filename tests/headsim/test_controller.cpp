// The head's answers to every vendor request, its descriptor, motor, sweep, detector and
// converter channels, and the line that drops.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>

#include "headsim/head.h"
#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "platform/usb/ezusb.h"
#include "platform/usb/recording.h"
#include "platform/win/clock.h"
#include "platform/win/handles.h"
#include "tests/headsim/sim_test_util.h"

namespace {

using simtest::In;
using simtest::Vendor;
constexpr uint8_t IN = vqusb::kDirectionIn;
constexpr uint8_t OUT = vqusb::kDirectionOut;

TEST(HeadController, AnswersEveryVendorRequest) {
  struct Row {
    uint8_t dir, request;
    uint16_t value, index;
    DWORD len;
    bool ok;
    const char* answer;  // hex of the answered bytes; nullptr: not checked
  };
  // In order: later rows see what earlier rows set.
  const Row rows[] = {
      {OUT, 0xA3, 0xA020, 0x00AD, 1, true, nullptr},  // clip high := 173
      {IN, 0xA3, 0xA020, 0, 1, true, "AD"},           // read back
      {OUT, 0xB1, 0xA025, 0x0BB8, 2, true, nullptr},  // delay word := 3000
      {IN, 0xB1, 0xA025, 0, 2, false, nullptr},       // no IN form
      {IN, 0xB5, 0xA022, 0, 2, true, "0004"},         // azimuth 90° = 1024 counts
      {IN, 0xB5, 0xA02B, 0, 2, true, "0000"},         // pot of a singlet
      {IN, 0xB5, 0xA02D, 0, 2, true, "8A05"},         // power: 1 mW, silicon at 632.8 nm, code 0
      {IN, 0xB5, 0xA0FF, 0, 2, false, nullptr},       // no such channel
      {IN, 0xA4, 0x0011, 0, 1, false, nullptr},       // no I2C device 0x11
      {IN, 0xBD, 0x0000, 0, 1, false, nullptr},       // nothing selected
      {IN, 0xA4, 0x0048, 0, 1, true, nullptr},
      {IN, 0xBD, 0x0000, 0, 1, true, "19"},           // temperature 25
      {OUT, 0xBD, 0x0005, 0x0077, 1, true, nullptr},  // the byte travels in the index
      {IN, 0xBD, 0x0005, 0, 1, true, "77"},
      {IN, 0xB2, 200, 1, 2, true, "C800"},  // move to 200
      {IN, 0xB9, 0, 0, 2, true, "C800"},
      {IN, 0xB2, 60000, 1, 2, true, "E40C"},  // clamped at the end of travel (3300)
      {IN, 0xB8, 1, 0, 1, true, "00"},        // home; a detector is there
      {IN, 0xB9, 0, 0, 2, true, "0000"},
      {IN, 0xBA, 1600, 0, 2, true, "0000"},  // sweep starts where the motor stands
      {IN, 0xB7, 0, 0, 8, true, nullptr},
      {IN, 0xB9, 0, 0, 2, true, "0000"},
      {IN, 0xBB, 0, 0, 1, true, "01"},         // detector present and ready
      {IN, 0xBC, 0x30, 0, 1, true, nullptr},   // gain code 3
      {IN, 0xB5, 0xA02D, 0, 2, true, "FD01"},  // power at code 3 (÷ 2^1.5)
      {IN, 0xB3, 1, 0, 1, true, "00"},
      {IN, 0xB3, 2, 0, 1, true, "00"},
      {IN, 0xB3, 3, 0, 1, true, "00"},
      {IN, 0xB3, 4, 0, 1, false, nullptr},
      {IN, 0xB6, 0x0000, 0, 4, true, "09010200"},  // head record word 265, type 2
      {IN, 0xB6, 0x07F0, 0, 64, false, nullptr},   // beyond the memory
      {IN, 0xB6, 0x0000, 0, 65, false, nullptr},   // longer than a chunk
      {OUT, 0xB6, 0x07FC, 0, 4, true, nullptr},
      {IN, 0xB6, 0x07FC, 0, 4, true, "DEADBEEF"},
      {IN, 0xA2, 0, 0, 1, true, "00"},
      {IN, 0xC0, 0, 0, 1, false, nullptr},  // unknown request: stall
  };
  headsim::SimDriver head;
  for (const Row& row : rows) {
    std::vector<uint8_t> out;
    if (row.dir == OUT) out = {0xDE, 0xAD, 0xBE, 0xEF};
    simtest::Reply r = Vendor(head, row.dir, row.request, row.value, row.index, row.len, out);
    SCOPED_TRACE(testing::Message() << std::hex << "request " << int(row.request) << " value " << row.value);
    ASSERT_EQ(r.ok, row.ok);
    if (!row.ok) continue;
    if (row.answer) {
      EXPECT_EQ(simtest::Hex(r.data, r.returned), row.answer);
    }
  }
  EXPECT_EQ(head.Register(0xA020), 173);
  EXPECT_EQ(head.Register(0xA025), 3000);
  EXPECT_EQ(head.GainCode(), 3);
}

TEST(HeadController, RejectsBlocksThatAreNotVendorRequestsToTheDevice) {
  headsim::SimDriver head;
  uint8_t block[10];
  vqusb::VendorRequest r;
  r.request = 0xB9;
  for (auto change : {+[](vqusb::VendorRequest& v) { v.requestType = 1; },
                      +[](vqusb::VendorRequest& v) { v.recipient = 1; },
                      +[](vqusb::VendorRequest& v) { v.direction = 7; }}) {
    vqusb::VendorRequest bad = r;
    change(bad);
    vqusb::EncodeVendorRequest(bad, block);
    uint8_t out[2];
    DWORD got = 0;
    EXPECT_FALSE(head.Ioctl(vqusb::kIoctlVendorRequest, block, 10, out, 2, &got));
  }
  DWORD got = 0;
  uint8_t out[2];
  EXPECT_FALSE(head.Ioctl(vqusb::kIoctlVendorRequest, block, 9, out, 2, &got));  // short block
  EXPECT_FALSE(head.Ioctl(0x222000, nullptr, 0, nullptr, 0, &got));              // unpublished code
  uint32_t pipe = 9;
  EXPECT_FALSE(head.Ioctl(vqusb::kIoctlResetPipe, &pipe, 4, nullptr, 0, &got));
  pipe = 2;
  EXPECT_TRUE(head.Ioctl(vqusb::kIoctlResetPipe, &pipe, 4, nullptr, 0, &got));
}

TEST(HeadController, DescriptorCarriesTheScenarioIdentity) {
  for (const headsim::Scenario& s : {headsim::PresetRoundBeam(), headsim::PresetWrongDescriptor()}) {
    headsim::SimDriver head(s);
    uint8_t d[18] = {};
    DWORD got = 0;
    ASSERT_TRUE(head.Ioctl(vqusb::kIoctlGetDeviceDescriptor, nullptr, 0, d, 18, &got));
    EXPECT_EQ(got, 18u);
    EXPECT_EQ(d[0], 18);
    EXPECT_EQ(d[1], 1);
    EXPECT_EQ(vqusb::GetU16(d + 8), 0x0547);
    EXPECT_EQ(vqusb::GetU16(d + 10), s.product_id);
  }
}

TEST(HeadController, DetectorAnswersByScenario) {
  struct Case {
    headsim::Scenario s;
    bool detectorOk;
    const char* detectorByte;
    const char* homeByte;
  };
  const Case cases[] = {{headsim::PresetRoundBeam(), true, "01", "00"},
                        {headsim::PresetDetectorNotReady(), true, "00", "00"},
                        {headsim::PresetNoDetector(), false, nullptr, "FF"}};
  for (const Case& c : cases) {
    headsim::SimDriver head(c.s);
    simtest::Reply det = In(head, 0xBB, 0, 0, 1);
    EXPECT_EQ(det.ok, c.detectorOk) << c.s.name;
    if (c.detectorByte) {
      EXPECT_EQ(simtest::Hex(det.data, 1), c.detectorByte) << c.s.name;
    }
    EXPECT_EQ(simtest::Hex(In(head, 0xB8, 1, 0, 1).data, 1), c.homeByte) << c.s.name;
    EXPECT_EQ(simtest::Hex(In(head, 0xB8, 0, 0, 1).data, 1), "00") << c.s.name;  // only value 1 tells
  }
}

TEST(HeadController, ConverterTagLivesInTheUpperNibble) {
  headsim::Scenario s;
  s.adc_tag = 0xF;
  s.azimuth_deg = 45.0;
  headsim::SimDriver head(s);
  EXPECT_EQ(In(head, 0xB5, 0xA022).Word(), 0xF000 | 512);
}

TEST(HeadController, SweepDeliversThe130StepsThenStops) {
  headsim::SimDriver head;
  In(head, 0xB8, 0, 0, 1);
  EXPECT_EQ(In(head, 0xBA, 1600).Word(), 0);
  std::vector<std::array<uint16_t, 4>> expected;
  head.WithHead([&](headsim::Head& h) {
    for (int k = 0; k < headsim::kSweepSteps; ++k)
      expected.push_back(h.SampleWords(12.5 * k, 12.5 * k + 6.25));
  });
  for (int k = 0; k < headsim::kSweepSteps; ++k) {
    simtest::Reply r = In(head, 0xB7, 0, 0, 8);
    ASSERT_TRUE(r.ok);
    for (size_t w = 0; w < 4; ++w) ASSERT_EQ(r.Word(w), expected[static_cast<size_t>(k)][w]) << "step " << k;
    if (k == 64) {
      EXPECT_EQ(In(head, 0xB9).Word(), 800);
    }
  }
  EXPECT_EQ(In(head, 0xB9).Word(), 1625);
  // after the sweep the samples come from the static position again
  std::array<uint16_t, 4> still{};
  head.WithHead([&](headsim::Head& h) { still = h.SampleWords(1625, 1625); });
  simtest::Reply after = In(head, 0xB7, 0, 0, 8);
  for (size_t w = 0; w < 4; ++w) EXPECT_EQ(after.Word(w), still[w]);

  // a move ends a sweep early
  In(head, 0xB8, 0, 0, 1);
  In(head, 0xBA, 1600);
  In(head, 0xB7, 0, 0, 8);
  In(head, 0xB2, 300, 1);
  In(head, 0xB7, 0, 0, 8);
  EXPECT_EQ(In(head, 0xB9).Word(), 300);
}

TEST(HeadController, PositionWordsFollowTheBeamCentre) {
  headsim::SimDriver head;
  simtest::Reply centred = In(head, 0xB4, 0, 0, 16);
  ASSERT_TRUE(centred.ok);
  ASSERT_EQ(centred.returned, 16u);
  headsim::HeadSpec spec;
  EXPECT_EQ(centred.Word(4), spec.sensorZero[1]);  // front Y
  EXPECT_EQ(centred.Word(5), spec.sensorZero[0]);  // front X
  EXPECT_EQ(centred.Word(6), spec.sensorZero[2]);  // rear X
  EXPECT_EQ(centred.Word(7), spec.sensorZero[3]);  // rear Y
  simtest::Reply samples = In(head, 0xB7, 0, 0, 8);
  for (size_t w = 0; w < 4; ++w) EXPECT_EQ(centred.Word(w), samples.Word(w));

  head.Modify([](headsim::Scenario& s) { s.tilt_x_mrad = 1.0; });
  simtest::Reply tilted = In(head, 0xB4, 0, 0, 16);
  // a tilt of 1 mrad moves the spot in X on both planes (about F × angle = 280 counts near
  // the focus), and not in Y; the rear sensor faces the front one and reads mirrored
  EXPECT_GT(tilted.Word(5) - spec.sensorZero[0], 150);
  EXPECT_LT(tilted.Word(6) - spec.sensorZero[2], -150);
  EXPECT_EQ(tilted.Word(4), spec.sensorZero[1]);
  EXPECT_EQ(tilted.Word(7), spec.sensorZero[3]);
  head.Modify([](headsim::Scenario& s) {
    s.tilt_x_mrad = 0.0;
    s.tilt_y_mrad = 1.0;
  });
  tilted = In(head, 0xB4, 0, 0, 16);
  EXPECT_GT(tilted.Word(4) - spec.sensorZero[1], 150);
  EXPECT_LT(tilted.Word(7) - spec.sensorZero[3], -150);
}

// Drift follows the head's clock (the process's monotonic clock from the head's creation):
// after two minutes the sensors read what a beam standing at the drifted centre and tilt
// gives. Tilt jitter is drawn at every reading, from the scenario's seed.
TEST(HeadController, PositionsDriftWithTheHeadsClockAndJitterPerReading) {
  struct VirtualClock {
    VirtualClock() {
      vqwin::MonotonicClock clock;
      clock.nowMs = [this] { return now.load(); };
      vqwin::SetMonotonicClock(clock);
    }
    ~VirtualClock() { vqwin::ResetMonotonicClock(); }
    std::atomic<uint64_t> now{1000};
  } virtualClock;
  std::atomic<uint64_t>& now = virtualClock.now;
  auto words = [](headsim::SimDriver& h) {
    simtest::Reply r = In(h, 0xB4, 0, 0, 16);
    return std::array<int, 4>{r.Word(4), r.Word(5), r.Word(6), r.Word(7)};
  };

  headsim::Scenario drifting;
  drifting.centroid_drift_x_mm_per_min = 0.01;
  drifting.centroid_drift_y_mm_per_min = -0.02;
  drifting.tilt_drift_x_mrad_per_min = 0.25;
  drifting.tilt_drift_y_mrad_per_min = 0.5;
  headsim::SimDriver head(drifting);
  EXPECT_EQ(words(head), words(*std::make_unique<headsim::SimDriver>()));
  now += 120000;
  headsim::Scenario moved;
  moved.centroid_x_mm = 0.02;
  moved.centroid_y_mm = -0.04;
  moved.tilt_x_mrad = 0.5;
  moved.tilt_y_mrad = 1.0;
  headsim::SimDriver still(moved);
  const std::array<int, 4> drifted = words(head);
  EXPECT_EQ(words(still), drifted);
  EXPECT_NE(words(*std::make_unique<headsim::SimDriver>()), drifted);

  // Jitter: the front X word spreads by sigma times its counts per mrad, around the still
  // beam; the same seed repeats the readings, another seed does not.
  headsim::Scenario tilted;
  tilted.tilt_x_mrad = 1.0;
  const double centre = words(*std::make_unique<headsim::SimDriver>())[1];
  const double perMrad = words(*std::make_unique<headsim::SimDriver>(tilted))[1] - centre;
  headsim::Scenario jittery;
  jittery.tilt_noise_mrad = 0.1;
  headsim::SimDriver a(jittery), b(jittery);
  jittery.seed = 2;
  headsim::SimDriver c(jittery);
  double sum = 0, squares = 0;
  bool sameAsB = true, sameAsC = true;
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    const std::array<int, 4> wa = words(a);
    sameAsB = sameAsB && wa == words(b);
    sameAsC = sameAsC && wa == words(c);
    sum += wa[1] - centre;
    squares += (wa[1] - centre) * (wa[1] - centre);
  }
  EXPECT_TRUE(sameAsB);
  EXPECT_FALSE(sameAsC);
  const double mean = sum / n, sigma = std::sqrt(squares / n - mean * mean);
  const double want = 0.1 * std::fabs(perMrad);  // counts
  EXPECT_NEAR(0.0, mean, 0.1 * want);
  EXPECT_NEAR(want, sigma, 0.1 * want);
}

TEST(HeadController, LineDropsAfterTheScriptedNumberOfCalls) {
  auto head = std::make_shared<headsim::SimDriver>(headsim::PresetLineDrop(5));
  ASSERT_TRUE(head->Open());
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(In(*head, 0xB9).ok) << i;
  EXPECT_FALSE(In(*head, 0xB9).ok);
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_TRUE(head->Dropped());
  EXPECT_FALSE(head->Open());

  // the same seen through CreateFile: the device name no longer opens
  vqusb::Install();
  vqusb::SetDriver(head);
  EXPECT_EQ(CreateFile("\\\\.\\Ezusb-0", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  vqusb::SetDriver(nullptr);
}

TEST(HeadController, InitialisationSequenceThroughTheDriverDevice) {
  // The requests of the library's hardware initialisation, through CreateFile and a recorder.
  auto head = std::make_shared<headsim::SimDriver>();
  auto rec = std::make_shared<vqusb::RecordingDriver>(head);
  vqusb::Install();
  vqusb::SetDriver(rec);
  auto transfer = [](uint8_t dir, uint8_t request, uint16_t value, uint16_t index, DWORD len) {
    HANDLE h =
        CreateFile("\\\\.\\Ezusb-0", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    vqusb::VendorRequest r;
    r.direction = dir;
    r.request = request;
    r.value = value;
    r.index = index;
    uint8_t block[10], data[64] = {static_cast<uint8_t>(index)};
    vqusb::EncodeVendorRequest(r, block);
    DWORD got = 0;
    BOOL ok = DeviceIoControl(h, vqusb::kIoctlVendorRequest, block, 10, data, len, &got, nullptr);
    CloseHandle(h);
    return ok;
  };
  EXPECT_TRUE(transfer(IN, 0xBB, 0, 0, 1));
  EXPECT_TRUE(transfer(OUT, 0xA3, 0xA020, 173, 1));
  EXPECT_TRUE(transfer(OUT, 0xA3, 0xA021, 82, 1));
  EXPECT_TRUE(transfer(IN, 0xB8, 1, 0, 1));
  EXPECT_TRUE(transfer(IN, 0xB2, 200, 1, 2));
  for (uint16_t chunk = 0; chunk < 8; ++chunk) EXPECT_TRUE(transfer(IN, 0xB6, chunk * 64, 0, 64));
  vqusb::SetDriver(nullptr);

  std::vector<std::string> lines = rec->Lines(false);
  ASSERT_EQ(lines.size(), 13u * 3);
  EXPECT_EQ(lines[0], "open");
  EXPECT_EQ(lines[1], "vendor IN BB v=0000 i=0000 len=1");
  EXPECT_EQ(lines[2], "close");
  EXPECT_EQ(rec->Lines()[4], "vendor OUT A3 v=A020 i=00AD len=1 <- AD");
  EXPECT_EQ(rec->Lines()[13], "vendor IN B2 v=00C8 i=0001 len=2 -> C800");
  EXPECT_EQ(rec->Opens(), 13);
  EXPECT_EQ(rec->Closes(), 13);
  EXPECT_EQ(head->Opens(), 13);
  EXPECT_EQ(head->Register(0xA021), 82);
  EXPECT_EQ(head->MotorPosition(), 200);
}

}  // namespace
