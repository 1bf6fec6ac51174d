// The USB device against a recording stand-in of the library's entry point: the exact
// command sequences, the record fields written and read, and how the library's answers
// become device result codes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/VQDeviceLock.h"
#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"
#include "hwlink/hwlink.h"
#include "platform/win/module.h"
#include "tests/core/support_sim.h"
#include "tests/platform_win/temp_dir.h"

using hwl::VQFocusData;
using hwl::VQPositions;
using hwl::VQResultsData;
using hwl::VQSecondMomentData;
using hwl::VQStateRecord;

namespace {

struct LibCall {
  uint16_t command = 0;
  int32_t arg4 = 0;
  int32_t arg5 = 0;
  uint8_t message0 = 0;
  std::vector<uint8_t> record;  // the record as handed in, for the commands that read one
};

// What the library would answer, from plain fields; every call is recorded.
class FakeLibrary {
 public:
  FakeLibrary() {
    current = this;
    for (size_t i = 0; i < sizeof state.bytes; ++i) state.bytes[i] = static_cast<uint8_t>(7 * i + 3);
    for (size_t i = 0; i < sizeof image.bytes; ++i) image.bytes[i] = static_cast<uint8_t>(11 * i + 5);
    image.Set<int16_t>(VQHeadRecord::kRecordWord, 1);
    for (int s = 0; s < 3; ++s) {
      for (size_t i = 0; i < sizeof lensSlots[s].bytes; ++i)
        lensSlots[s].bytes[i] = static_cast<uint8_t>(40 * s + i);
      for (size_t i = 0; i < sizeof detectorSlots[s].bytes; ++i)
        detectorSlots[s].bytes[i] = static_cast<uint8_t>(90 + 40 * s + i);
    }
    for (int i = 0; i < 500; ++i) profile[i] = static_cast<uint8_t>(i * 3);
  }
  ~FakeLibrary() { current = nullptr; }

  static uint16_t Handler(uint16_t command, char* message, void* record, int32_t arg4, int32_t arg5) {
    return current->Call(command, message, record, arg4, arg5);
  }

  // The next answers of a command, in turn; when none is queued the default answers.
  void Queue(uint16_t command, std::initializer_list<uint16_t> answers) {
    for (uint16_t a : answers) script[command].push_back(a);
  }

  std::vector<uint16_t> Commands() const {
    std::vector<uint16_t> out;
    for (const auto& c : calls) out.push_back(c.command);
    return out;
  }
  const LibCall* Last(uint16_t command) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->command == command) return &*it;
    return nullptr;
  }

  VQStateRecord state;
  VQDetectorImage image;
  std::array<VQLensRecord, 3> lensSlots;
  std::array<VQDetectorRecord, 3> detectorSlots;
  VQPositions positions;
  float azimuth = 12.5f;
  float power = 345.0f;
  int32_t edges = 0x0101;
  float lambdaOut = 632.8f;
  int32_t motorReached = 0;
  VQFocusData focus;
  VQResultsData results;
  VQSecondMomentData secondMoments;
  uint8_t profile[500] = {};
  std::vector<LibCall> calls;
  // When set, every call checks that no other thread can take the device lock.
  bool checkLock = false;
  std::atomic<int> unlockedCalls{0};

 private:
  static FakeLibrary* current;

  static size_t InputSize(uint16_t command) {
    switch (command) {
      case vqxSET_STATE: return 112;
      case vqxWRITE_DETECTOR: return 889;
      case vqxWRITE_LENS_SLOT: return 253;
      case vqxWRITE_DETECTOR_SLOT: return 124;
      case vqxSET_LAMBDA:
      case vqx_bMoveMotor: return 4;
      case vqx_bDetector_Power: return 1;
      case vqxGET_SECOND_MOMENT_DATA: return 5048;
      default: return 0;
    }
  }

  uint16_t DefaultAnswer(uint16_t command, int32_t arg4) const {
    switch (command) {
      case vqxGET_PROFILE_DATA: return arg4 == 0 ? 1 : arg4 == 1 ? CNV_PROFILE_READY : arg4 == 2 ? 2 : 0;
      case vqxGET_STATE:
      case vqxGET_FOCUS_DATA:
      case vqxGET_RESULTS_DATA:
      case vqxFOCUS:
      case vqxGET_DLL_VERSION:
      case vqx_bDetector_Power: return 0;
      default: return 1;
    }
  }

  uint16_t Call(uint16_t command, char* message, void* record, int32_t arg4, int32_t arg5) {
    if (checkLock && vqtest::DeviceLockFreeForOtherThreads()) ++unlockedCalls;
    LibCall call{command, arg4, arg5, static_cast<uint8_t>(message ? message[0] : 0), {}};
    const size_t in = InputSize(command);
    if (in) call.record.assign(static_cast<uint8_t*>(record), static_cast<uint8_t*>(record) + in);
    calls.push_back(call);

    uint16_t answer = DefaultAnswer(command, arg4);
    auto queued = script.find(command);
    if (queued != script.end() && !queued->second.empty()) {
      answer = queued->second.front();
      queued->second.pop_front();
    }
    const uint8_t slot = call.message0;
    switch (command) {
      case vqxGET_STATE: std::memcpy(record, state.bytes, sizeof state.bytes); break;
      case vqxSET_STATE: std::memcpy(state.bytes, record, sizeof state.bytes); break;
      case vqxREAD_DETECTOR: std::memcpy(record, image.bytes, sizeof image.bytes); break;
      case vqxWRITE_DETECTOR:
        if (answer) std::memcpy(image.bytes, record, sizeof image.bytes);
        break;
      case vqxREAD_LENS_SLOT:
        if (answer && slot < 3) std::memcpy(record, lensSlots[slot].bytes, 253);
        break;
      case vqxREAD_DETECTOR_SLOT:
        if (answer && slot < 3) std::memcpy(record, detectorSlots[slot].bytes, 124);
        break;
      case vqxGET_POSITIONS:
      case vqxGET_POSITIONS_SCALED:
        if (answer != CNV_LINE_DROPPED && answer != CNV_POSITIONS_FAILED)
          std::memcpy(record, positions.bytes, sizeof positions.bytes);
        break;
      case vqxGET_AZIMUTH:
        if (answer == 1) std::memcpy(record, &azimuth, 4);
        break;
      case vqxGET_POWER:
        if (answer == 1) std::memcpy(record, &power, 4);
        break;
      case vqxGET_PROFILE_DATA:
        if (answer == CNV_PROFILE_READY) std::memcpy(record, profile, 500);
        break;
      case vqxFOCUS: std::memcpy(record, &edges, 4); break;
      case vqxGET_FOCUS_DATA: std::memcpy(record, focus.bytes, sizeof focus.bytes); break;
      case vqxGET_RESULTS_DATA: std::memcpy(record, results.bytes, sizeof results.bytes); break;
      case vqxGET_SECOND_MOMENT_DATA:
        if (answer) std::memcpy(record, secondMoments.bytes, sizeof secondMoments.bytes);
        break;
      case vqxSET_LAMBDA: std::memcpy(record, &lambdaOut, 4); break;
      case vqx_bMoveMotor: std::memcpy(record, &motorReached, 4); break;
      case vqxGET_DLL_VERSION: std::memcpy(record, "3.03", 5); break;
      default: break;
    }
    return answer;
  }

  std::map<uint16_t, std::deque<uint16_t>> script;
};
FakeLibrary* FakeLibrary::current = nullptr;

// A data set as the owner and a USB device over the stand-in library, attached to it.
class UsbDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VQUsbDevice::ResetScaledAveraging();
    device = new VQUsbDevice(&owner, &FakeLibrary::Handler);
    owner.AttachDevice(device);
  }

  FakeLibrary lib;
  VQSystem owner;
  VQUsbDevice* device = nullptr;
};

using Commands = std::vector<uint16_t>;

template <typename T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
  T v;
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// ---- State setters ----------------------------------------------------------------------

struct Field {
  size_t offset;
  std::vector<uint8_t> bytes;
};
template <typename T>
Field F(size_t offset, T value) {
  Field f{offset, std::vector<uint8_t>(sizeof(T))};
  std::memcpy(f.bytes.data(), &value, sizeof(T));
  return f;
}

struct SetterCase {
  const char* name;
  int detectorType;  // of the owner, for the gain
  std::function<int(VQUsbDevice&)> op;
  std::vector<Field> written;
};

TEST_F(UsbDeviceTest, StateSettersReadTheStateChangeOnlyTheirFieldsAndWriteItBack) {
  const std::vector<SetterCase> cases = {
      {"clip levels",
       1,
       [](VQUsbDevice& d) { return d.SetClipLevels(0.1f, 0.9f); },
       {F(30, 0.1f), F(34, 0.9f)}},
      {"KE conversion",
       1,
       [](VQUsbDevice& d) { return d.SetKEConversion(3, 1.25); },
       {F<uint8_t>(28, 3), F(46, 1.25)}},
      {"width adjust", 1, [](VQUsbDevice& d) { return d.SetWidthAdjustFactor(1.5); }, {F(38, 1.5)}},
      {"special weights", 1, [](VQUsbDevice& d) { return d.SetSpecialWeights(1); }, {F<int32_t>(68, 1)}},
      {"width reference", 1, [](VQUsbDevice& d) { return d.SetWidth(1, 0); }, {F<uint8_t>(65, 100)}},
      {"width focal", 1, [](VQUsbDevice& d) { return d.SetWidth(100, 1); }, {F<uint8_t>(66, 1)}},
      {"delay reference", 1, [](VQUsbDevice& d) { return d.SetDelay(0, 0); }, {F<int32_t>(56, 1575 * 32)}},
      {"delay focal", 1, [](VQUsbDevice& d) { return d.SetDelay(1575, 1); }, {F<int32_t>(60, 0)}},
      {"gain silicon", 1, [](VQUsbDevice& d) { return d.SetGain(4); }, {F<uint8_t>(67, 8)}},
      {"gain germanium", 2, [](VQUsbDevice& d) { return d.SetGain(4); }, {F<uint8_t>(67, 5)}},
      {"gain pyroelectric", 3, [](VQUsbDevice& d) { return d.SetGain(4); }, {F<uint8_t>(67, 2)}},
      {"profile plane", 1, [](VQUsbDevice& d) { return d.SetProfilePlane(1); }, {F<int32_t>(76, 1)}},
      {"source 1", 1, [](VQUsbDevice& d) { return d.SetSecMomSource(1); }, {F<int32_t>(84, 1)}},
      {"source 2", 1, [](VQUsbDevice& d) { return d.SetSecMomSource(2); }, {F<int32_t>(84, 0)}},
      {"noise clip", 1, [](VQUsbDevice& d) { return d.SetNoiseClip(1); }, {F<int32_t>(92, 1)}},
      {"trunc off",
       1,
       [](VQUsbDevice& d) { return d.SetTruncSize(0); },
       {F<int32_t>(96, 0), F<int32_t>(88, 1)}},
      {"trunc narrow",
       1,
       [](VQUsbDevice& d) { return d.SetTruncSize(1); },
       {F<int32_t>(96, 1), F<int32_t>(88, 0)}},
      {"trunc wide",
       1,
       [](VQUsbDevice& d) { return d.SetTruncSize(2); },
       {F<int32_t>(96, 1), F<int32_t>(88, 1)}},
      {"background", 1, [](VQUsbDevice& d) { return d.SetBackgroundSub(1); }, {F<int32_t>(100, 1)}},
      {"diameter 1", 1, [](VQUsbDevice& d) { return d.SetDiameterSelect(1); }, {F<int32_t>(104, 1)}},
      {"diameter 2", 1, [](VQUsbDevice& d) { return d.SetDiameterSelect(2); }, {F<int32_t>(104, 0)}},
      {"state wavelength", 1, [](VQUsbDevice& d) { return d.SetStateWavelength(1064.0); }, {F(0, 1064.0)}},
      {"trunc wide 2", 1, [](VQUsbDevice& d) { return d.SetTruncWide(2); }, {F<int32_t>(88, 1)}},
      {"trunc wide 1", 1, [](VQUsbDevice& d) { return d.SetTruncWide(1); }, {F<int32_t>(88, 0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    owner.SetDetectorInfo("det", c.detectorType, "S1", 400.0, 1100.0);
    lib.calls.clear();
    const VQStateRecord before = lib.state;
    // A refused state write changes nothing in the answer.
    lib.Queue(vqxSET_STATE, {0});
    EXPECT_EQ(c.op(*device), 0);
    ASSERT_EQ(lib.Commands(), (Commands{vqxGET_STATE, vqxSET_STATE}));
    std::vector<uint8_t> expected(before.bytes, before.bytes + sizeof before.bytes);
    for (const auto& f : c.written) std::memcpy(expected.data() + f.offset, f.bytes.data(), f.bytes.size());
    EXPECT_EQ(lib.calls[1].record, expected);
    lib.state = before;
  }
}

// ---- Plain readers and commands ---------------------------------------------------------

TEST_F(UsbDeviceTest, ReadersPassTheLibraryValuesOn) {
  std::string version = "old";
  EXPECT_EQ(device->GetDllVersion(version), 0);
  EXPECT_EQ(version, "3.03");

  float azimuth = -1.0f;
  EXPECT_EQ(device->GetAzimuth(&azimuth), 0);
  EXPECT_EQ(azimuth, 12.5f);

  float power = -1.0f;
  EXPECT_EQ(device->GetPower(&power), 0);
  EXPECT_EQ(power, 345.0f);
  // A failed power read answers 0 and leaves the value.
  lib.Queue(vqxGET_POWER, {0});
  power = -1.0f;
  EXPECT_EQ(device->GetPower(&power), 0);
  EXPECT_EQ(power, -1.0f);

  lib.results.Set<double>(40, 250.25);
  float focal = 0.0f;
  EXPECT_EQ(device->GetFocalLength(&focal), 0);
  EXPECT_EQ(focal, 250.25f);

  lib.state.Set<int32_t>(VQStateRecord::kMotorPosition, 1234);
  int position = 0;
  EXPECT_EQ(device->GetLensPosition(&position), 0);
  EXPECT_EQ(position, 1234);
}

TEST_F(UsbDeviceTest, AzimuthLineDropIsPassedOnWithTheValueUntouched) {
  float azimuth = -7.0f;
  lib.Queue(vqxGET_AZIMUTH, {CNV_LINE_DROPPED, 0});
  EXPECT_EQ(device->GetAzimuth(&azimuth), 22);
  EXPECT_EQ(azimuth, -7.0f);
  // A read that fails otherwise answers 0 and keeps the value too.
  EXPECT_EQ(device->GetAzimuth(&azimuth), 0);
  EXPECT_EQ(azimuth, -7.0f);
}

TEST_F(UsbDeviceTest, PositionsComeOutInFrontAndRearOrderAndFailuresLeaveThem) {
  for (int i = 0; i < 8; ++i) lib.positions.SetValue(i, 10.0f * static_cast<float>(i));
  float fx = 0, fy = 0, rx = 0, ry = 0;
  EXPECT_EQ(device->GetPositions(&fx, &fy, &rx, &ry), 0);
  EXPECT_EQ(fx, 50.0f);
  EXPECT_EQ(fy, 40.0f);
  EXPECT_EQ(rx, 60.0f);
  EXPECT_EQ(ry, 70.0f);

  for (uint16_t failure : {CNV_LINE_DROPPED, CNV_POSITIONS_FAILED}) {
    float out[4] = {-1, -2, -3, -4};
    lib.Queue(vqxGET_POSITIONS, {failure});
    lib.Queue(vqxGET_POSITIONS_SCALED, {failure});
    EXPECT_EQ(device->GetPositions(&out[0], &out[1], &out[2], &out[3]), failure);
    EXPECT_EQ(device->GetScaledPositions(&out[0], &out[1], &out[2], &out[3]), failure);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], -2.0f);
    EXPECT_EQ(out[2], -3.0f);
    EXPECT_EQ(out[3], -4.0f);
  }

  float s[4];
  EXPECT_EQ(device->GetScaledPositions(&s[0], &s[1], &s[2], &s[3]), 0);
  EXPECT_EQ(s[0], 10.0f);
  EXPECT_EQ(s[1], 0.0f);
  EXPECT_EQ(s[2], 20.0f);
  EXPECT_EQ(s[3], 30.0f);
}

TEST_F(UsbDeviceTest, ProfileStreamOpensLazilyStaysOpenAndReopensAfterAFocusRun) {
  unsigned char buffer[500];
  EXPECT_EQ(device->IsStreamOpen(), 0);
  EXPECT_EQ(device->GetProfile(buffer), 0);
  EXPECT_EQ(std::memcmp(buffer, lib.profile, 500), 0);
  EXPECT_EQ(device->GetProfile(buffer), 0);
  ASSERT_EQ(lib.calls.size(), 3u);
  EXPECT_EQ(lib.calls[0].arg4, CNV_PROFILE_START);
  EXPECT_EQ(lib.calls[1].arg4, CNV_PROFILE_READ);
  EXPECT_EQ(lib.calls[2].arg4, CNV_PROFILE_READ);
  EXPECT_EQ(lib.calls[1].arg5, 1);
  EXPECT_EQ(device->IsStreamOpen(), 1);

  lib.calls.clear();
  device->RunFocus();
  EXPECT_EQ(device->IsStreamOpen(), 0);
  ASSERT_EQ(lib.Commands(), (Commands{vqxGET_PROFILE_DATA, vqxFOCUS, vqxGET_STATE}));
  EXPECT_EQ(lib.calls[0].arg4, CNV_PROFILE_STOP);

  lib.calls.clear();
  EXPECT_EQ(device->GetProfile(buffer), 0);
  ASSERT_EQ(lib.calls.size(), 2u);
  EXPECT_EQ(lib.calls[0].arg4, CNV_PROFILE_START);
}

TEST_F(UsbDeviceTest, FailedProfileLeavesTheBufferAlone) {
  unsigned char buffer[500];
  std::memset(buffer, 0xEE, sizeof buffer);
  // The stream does not open: 2, and the next call tries to open it again.
  lib.Queue(vqxGET_PROFILE_DATA, {0});
  EXPECT_EQ(device->GetProfile(buffer), 2);
  EXPECT_EQ(device->IsStreamOpen(), 0);
  // Opened, but no complete profile.
  lib.Queue(vqxGET_PROFILE_DATA, {1, 0});
  EXPECT_EQ(device->GetProfile(buffer), 2);
  for (unsigned char b : buffer) ASSERT_EQ(b, 0xEE);
  EXPECT_EQ(device->IsStreamOpen(), 1);
}

TEST_F(UsbDeviceTest, DestructorClosesAnOpenStreamOnly) {
  owner.AttachDevice(nullptr);  // never opened: nothing sent
  EXPECT_TRUE(lib.calls.empty());

  auto* d = new VQUsbDevice(&owner, &FakeLibrary::Handler);
  owner.AttachDevice(d);
  unsigned char buffer[500];
  d->GetProfile(buffer);
  lib.calls.clear();
  owner.AttachDevice(nullptr);
  ASSERT_EQ(lib.calls.size(), 1u);
  EXPECT_EQ(lib.calls[0].command, vqxGET_PROFILE_DATA);
  EXPECT_EQ(lib.calls[0].arg4, CNV_PROFILE_STOP);
}

TEST_F(UsbDeviceTest, CommandsWithoutAResult) {
  lib.motorReached = 555;
  EXPECT_EQ(device->MoveLens(800), 0);
  ASSERT_EQ(lib.Commands(), (Commands{vqx_bMoveMotor}));
  EXPECT_EQ(At<int32_t>(lib.calls[0].record, 0), 800);

  lib.calls.clear();
  EXPECT_EQ(device->TogglePinhole(3), 0);
  EXPECT_EQ(lib.Commands(), (Commands{vqxPINHOLE_SWITCH}));

  lib.calls.clear();
  EXPECT_EQ(device->SetDetectorPower(1), 0);
  ASSERT_EQ(lib.Commands(), (Commands{vqx_bDetector_Power}));
  EXPECT_EQ(lib.calls[0].record[0], 1);

  lib.calls.clear();
  EXPECT_EQ(device->Reserved1(5), 0);
  EXPECT_EQ(device->SetProfileSelect(2), 0);
  EXPECT_EQ(device->OnLoadSettings(), 0);
  EXPECT_TRUE(lib.calls.empty());
}

TEST_F(UsbDeviceTest, MoveLensRefusesPositionsOutsideTheTravelBeforeAnyMotion) {
  for (int position : {-4, -1, 3201, 65536, -2147483647 - 1}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(device->MoveLens(position), 2);
  }
  EXPECT_TRUE(lib.calls.empty());
  EXPECT_EQ(device->MoveLens(0), 0);
  EXPECT_EQ(device->MoveLens(3200), 0);
  EXPECT_EQ(lib.calls.size(), 2u);
}

// ---- Focus ------------------------------------------------------------------------------

TEST_F(UsbDeviceTest, FocusClassification) {
  struct Case {
    int32_t status;
    int32_t edges;  // channel A count x 256 + channel B count
    int answer;
  };
  const Case cases[] = {
      {0, 0x0101, 0}, {0, 0x0102, 6}, {0, 0x0201, 6},   {0, 0x0003, 7},   {0, 0x0300, 7},
      {0, 0x0000, 7}, {0, 0x0505, 6}, {26, 0x0101, 26}, {34, 0x0003, 34}, {30, 0x0102, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "status " << c.status << " edges " << c.edges);
    lib.state.Set<int32_t>(VQStateRecord::kFocusStatus, c.status);
    lib.edges = c.edges;
    EXPECT_EQ(device->RunFocus(), c.answer);
  }
}

TEST_F(UsbDeviceTest, RefitAnswers) {
  lib.Queue(vqxCURVEFIT, {1, 0, 2});
  EXPECT_EQ(device->RunCurveFit(), 0);
  EXPECT_EQ(device->RunCurveFit(), 9);
  EXPECT_EQ(device->RunCurveFit(), 9);
}

TEST_F(UsbDeviceTest, FocusDataIsUnpackedAtItsOffsets) {
  VQFocusData& f = lib.focus;
  for (int i = 0; i < 260; ++i) {
    f.Set<uint16_t>(4 + 2 * i, static_cast<uint16_t>(1000 + i));
    f.Set<uint16_t>(524 + 2 * i, static_cast<uint16_t>(2000 + i));
    f.Set<uint32_t>(1044 + 4 * i, 70000u + static_cast<uint32_t>(i));
  }
  const int32_t edges[3] = {812, 799, 805};
  const int32_t flags[3] = {0, 1, 1};
  for (int k = 0; k < 3; ++k) {
    f.Set<int32_t>(2084 + 4 * k, edges[k]);
    f.Set<int32_t>(2096 + 4 * k, flags[k]);
    for (int i = 0; i < 520; ++i) f.Set<float>(2108 + 2080 * k + 4 * i, static_cast<float>(k * 10000 + i));
  }
  f.Set<float>(8348, -0.25f);
  f.Set<float>(8352, 0.75f);
  f.Set<double>(8356, 123.5);
  lib.state.Set<int32_t>(VQStateRecord::kFocusStatus, 28);

  VQFocusPoints p;
  p.basePosition = 321;
  p.error = 4;
  EXPECT_EQ(device->GetFocusData(&p), 28);
  EXPECT_EQ(lib.Commands(), (Commands{vqxGET_STATE, vqxGET_FOCUS_DATA}));
  EXPECT_EQ(p.waistLocation[0], 812);
  EXPECT_EQ(p.waistLocation[1], 1600 + 799);
  EXPECT_EQ(p.waistLocation[2], 1600 + 805);
  EXPECT_EQ(p.segment[0], 0);
  EXPECT_EQ(p.segment[1], 1);
  EXPECT_EQ(p.segment[2], 1);
  for (int i = 0; i < 260; ++i) {
    ASSERT_EQ(p.widthX[i], 1000 + i);
    ASSERT_EQ(p.widthY[i], 2000 + i);
    ASSERT_EQ(p.widthR[i], 70000u + static_cast<uint32_t>(i));
  }
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 520; ++i) ASSERT_EQ(p.external[k][i], static_cast<float>(k * 10000 + i));
  EXPECT_EQ(p.scanRange[0], 0.75f);
  EXPECT_EQ(p.scanRange[1], -0.25f);
  EXPECT_EQ(p.principalPlaneOffset, 123.5);
  // The base position and the error copy are the data set's.
  EXPECT_EQ(p.basePosition, 321);
  EXPECT_EQ(p.error, 4);
  float upper = 0, lower = 0;
  owner.GetFocusScanRange(upper, lower);
  EXPECT_EQ(upper, 0.75f);
  EXPECT_EQ(lower, -0.25f);
}

TEST_F(UsbDeviceTest, FocusResultsAreUnpackedMemberByMember) {
  // Every double of the record holds its own offset.
  for (size_t off = 8; off <= 184; off += 8) lib.results.Set<double>(off, static_cast<double>(off));
  for (size_t off = 212; off <= 428; off += 8) lib.results.Set<double>(off, static_cast<double>(off));
  lib.results.Set<int32_t>(200, 1601);
  lib.results.Set<int32_t>(204, 1602);
  lib.results.Set<int32_t>(208, 1603);

  VQFocusResults r;
  r.error = 3;
  EXPECT_EQ(device->GetFocusResults(&r), 0);
  struct Triple {
    const char* name;
    const double* values;
    double first;
    double sign;
  };
  const Triple triples[] = {
      {"m2", r.m2, 16, 1},           {"ext2Wo", r.ext2Wo, 48, 1},
      {"ext2We", r.ext2We, 72, 1},   {"extZo", r.extZo, 96, 1},
      {"extZr", r.extZr, 120, 1},    {"extDiv", r.extDivergence, 144, 1},
      {"gamma", r.gamma, 212, 1},    {"h1", r.h1, 236, 1},
      {"zoStar", r.zoStar, 260, -1}, {"int2Wo", r.int2Wo, 292, 1},
      {"int2Wd", r.int2Wd, 316, 1},  {"intZo", r.intZo, 340, 1},
      {"intZr", r.intZr, 364, 1},    {"intDiv", r.intDivergence, 388, 1},
  };
  for (const auto& t : triples) {
    SCOPED_TRACE(t.name);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.values[k], t.sign * (t.first + 8 * k));
  }
  EXPECT_EQ(r.azimuth, 8);
  EXPECT_EQ(r.focalLength, 40);
  EXPECT_EQ(r.extDivAsymmetry, 184);
  EXPECT_EQ(r.extAstigmatism, -168);
  EXPECT_EQ(r.extWaistAsymmetry, 176);
  EXPECT_EQ(r.intAstigmatism, 412);
  EXPECT_EQ(r.intWaistAsymmetry, 420);
  EXPECT_EQ(r.intDivAsymmetry, 428);
  EXPECT_EQ(r.waistPosition[0], 1601);
  EXPECT_EQ(r.waistPosition[1], 1602);
  EXPECT_EQ(r.waistPosition[2], 1603);
  EXPECT_EQ(r.error, 3);  // the data set's
}

// ---- Second moments ---------------------------------------------------------------------

TEST_F(UsbDeviceTest, SecondMomentsSendTheRawProfileAndUnpackTheResults) {
  VQSecondMomentData& s = lib.secondMoments;
  for (int k = 0; k < 16; ++k)
    for (int p = 0; p < 4; ++p) s.Set<double>(508 + 32 * k + 8 * p, 100.0 * k + p);
  for (int i = 0; i < 500; ++i) s.Set<int32_t>(1044 + 4 * i, 3 * i);
  for (int i = 0; i < 250; ++i) s.Set<int32_t>(3044 + 4 * i, 5 * i);
  s.Set<int32_t>(504, 81);
  s.Set<double>(1020, 1.5);
  s.Set<double>(1028, 2.5);
  s.Set<int32_t>(1036, 17);
  s.Set<int32_t>(1040, 480);

  VQSecMomResult result;
  for (int i = 0; i < 500; ++i) result.raw[i] = i;  // 256 and up keep only their low byte
  EXPECT_EQ(device->GetSecondMoments(&result), 0);
  const LibCall* call = lib.Last(vqxGET_SECOND_MOMENT_DATA);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(At<int32_t>(call->record, 0), 1);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(call->record[4 + i], static_cast<uint8_t>(i & 0xFF));

  const int arrayOf[16] = {14, 15, 13, 4, 5, 6, 7, 8, 0, 1, 2, 3, 9, 10, 11, 12};
  for (int q = 0; q < 16; ++q)
    for (int p = 0; p < 4; ++p) ASSERT_EQ(result.Quantity(q)[p], 100.0 * arrayOf[q] + p) << q;
  EXPECT_EQ(result.dsRatio[1], 100.0 * 13 + 1);  // one named member, to pin the order
  for (int i = 0; i < 500; ++i) ASSERT_EQ(result.adjusted[i], 3 * i);
  for (int i = 0; i < 250; ++i) ASSERT_EQ(result.overlay[i], 5 * i);
  EXPECT_EQ(result.width, 81);
  EXPECT_EQ(result.linearRmsDia, 1.5);
  EXPECT_EQ(result.radialRmsDia, 2.5);
  EXPECT_EQ(result.truncStart, 17);
  EXPECT_EQ(result.truncStop, 480);
  EXPECT_EQ(result.raw[300], 300);  // the raw profile is the caller's
}

TEST_F(UsbDeviceTest, SecondMomentsNotRunOrZeroMomentLeaveTheResult) {
  lib.secondMoments.Set<int32_t>(504, 81);
  VQSecMomResult result;
  result.width = 5;
  lib.Queue(vqxGET_SECOND_MOMENT_DATA, {0});
  EXPECT_EQ(device->GetSecondMoments(&result), 2);
  EXPECT_EQ(result.width, 5);

  lib.secondMoments.Set<int32_t>(5044, 36);
  EXPECT_EQ(device->GetSecondMoments(&result), 2);
  EXPECT_EQ(result.width, 5);
  EXPECT_EQ(result.adjusted[10], 0);
}

// ---- Wavelength -------------------------------------------------------------------------

TEST_F(UsbDeviceTest, WavelengthAnswers) {
  struct Case {
    int live;
    uint16_t library;
    int answer;
    float stepSent;
  };
  const Case cases[] = {
      {0, 1, 0, 0.0f}, {0, 0, 4, 0.0f}, {0, 2, 4, 0.0f}, {1, 1, 0, 2.0f}, {1, 0, 8, 2.0f}, {1, 3, 4, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "live " << c.live << " library " << c.library);
    lib.calls.clear();
    lib.Queue(vqxSET_LAMBDA, {c.library});
    lib.lambdaOut = 1.75f;
    float step = 2.0f;
    EXPECT_EQ(device->SetWavelength(1064.0, &step, c.live), c.answer);
    ASSERT_EQ(lib.Commands(), (Commands{vqxGET_STATE, vqxSET_STATE, vqxSET_LAMBDA}));
    EXPECT_EQ(At<double>(lib.calls[1].record, 0), 1064.0);
    EXPECT_EQ(At<float>(lib.calls[2].record, 0), c.stepSent);
    EXPECT_EQ(step, 1.75f);  // the library's answer stays in the step
  }
}

// ---- Scaled-position averaging ------------------------------------------------------------

// The owner's settings file gives the number of readings averaged.
class AveragingTest : public ::testing::Test {
 protected:
  struct ProgramFolder {
    explicit ProgramFolder(const std::string& path) { vqwin::SetProgramDirectoryForTesting(path); }
    ~ProgramFolder() { vqwin::SetProgramDirectoryForTesting(""); }
  };

  void UseAverage(int n) {
    TempDir::Write(folder.File("VantriqPC.ini"), "[Global]\r\nLiveDataAverage=" + std::to_string(n) + "\r\n");
    owner.LoadSettings();
    VQUsbDevice::ResetScaledAveraging();
  }
  float Feed(float value) {
    for (int i = 0; i < 4; ++i) lib.positions.SetValue(i, value);
    float s[4];
    EXPECT_EQ(device->GetScaledPositions(&s[0], &s[1], &s[2], &s[3]), 0);
    EXPECT_EQ(s[0], s[1]);
    EXPECT_EQ(s[0], s[3]);
    return s[0];
  }

  TempDir folder;
  ProgramFolder program{folder.path()};
  FakeLibrary lib;
  VQSystem owner;
  VQUsbDevice* device = [this] {
    auto* d = new VQUsbDevice(&owner, &FakeLibrary::Handler);
    owner.AttachDevice(d);
    return d;
  }();
};

TEST_F(AveragingTest, FourReadingsRampUpAndThenSlide) {
  UseAverage(4);
  std::vector<float> out;
  for (float v : {4.0f, 8.0f, 12.0f, 16.0f, 20.0f}) out.push_back(Feed(v));
  EXPECT_EQ(out, (std::vector<float>{1, 3, 6, 10, 14}));
}

TEST_F(AveragingTest, EachOutputAveragesItsOwnChannel) {
  UseAverage(2);
  lib.positions.SetValue(0, 2.0f);
  lib.positions.SetValue(1, 4.0f);
  lib.positions.SetValue(2, 6.0f);
  lib.positions.SetValue(3, 8.0f);
  float s[4];
  device->GetScaledPositions(&s[0], &s[1], &s[2], &s[3]);
  device->GetScaledPositions(&s[0], &s[1], &s[2], &s[3]);
  EXPECT_EQ(s[0], 4.0f);  // float 1
  EXPECT_EQ(s[1], 2.0f);  // float 0
  EXPECT_EQ(s[2], 6.0f);
  EXPECT_EQ(s[3], 8.0f);
}

TEST_F(AveragingTest, OneGivesTheReadingsAndLeavesTheRingsAlone) {
  UseAverage(1);
  EXPECT_EQ(Feed(5.0f), 5.0f);
  EXPECT_EQ(Feed(9.0f), 9.0f);
}

TEST_F(AveragingTest, BelowOneCountsAsOne) {
  for (int n : {0, -3}) {
    UseAverage(n);
    EXPECT_EQ(Feed(5.0f), 5.0f);
    EXPECT_EQ(Feed(9.0f), 9.0f);
  }
}

TEST_F(AveragingTest, AboveSixtyFourCountsAsSixtyFour) {
  UseAverage(100);
  EXPECT_EQ(Feed(64.0f), 1.0f);
  for (int i = 1; i < 64; ++i) Feed(64.0f);
  EXPECT_EQ(Feed(128.0f), 65.0f);  // the 65th reading replaced the first
}

// ---- Head record edits ------------------------------------------------------------------

std::vector<uint8_t> Bytes(const VQDetectorImage& image) {
  return {image.bytes, image.bytes + sizeof image.bytes};
}

void PutSlotEntry(VQDetectorImage& image, int entry, const char* name, uint8_t page) {
  uint8_t* e = image.bytes + VQHeadRecord::SlotEntry(entry);
  std::memset(e, 0, 33);
  std::memcpy(e, name, std::strlen(name));
  e[32] = page;
}

TEST_F(UsbDeviceTest, SelectLensSlotMakesTheSlotTheCurrentLens) {
  PutSlotEntry(lib.image, 1, "2S-100 Doublet", 3);
  const std::vector<uint8_t> before = Bytes(lib.image);
  EXPECT_EQ(device->SelectLensSlot(1), 0);
  ASSERT_EQ(lib.Commands(),
            (Commands{vqxREAD_DETECTOR, vqxREAD_LENS_SLOT, vqxWRITE_DETECTOR, vqxREAD_DETECTOR}));
  EXPECT_EQ(lib.calls[1].message0, 1);

  std::vector<uint8_t> expected = before;
  expected[0] = 265 & 0xFF;
  expected[1] = 265 >> 8;
  std::memset(expected.data() + 240, 0, 33);
  std::memcpy(expected.data() + 240, "2S-100 Doublet", 14);
  expected[273] = 0;  // the slot name's last byte
  expected[274] = 3;  // its page
  std::memcpy(expected.data() + 512, lib.lensSlots[1].bytes, 253);
  // Bytes after the copied text keep what the head held.
  for (size_t i = 240 + 15; i < 273; ++i) expected[i] = before[i];
  EXPECT_EQ(lib.calls[2].record, expected);
}

TEST_F(UsbDeviceTest, SelectDetectorSlotMakesTheEntryTheCurrentDetector) {
  PutSlotEntry(lib.image, 4, "Germanium", 6);
  const std::vector<uint8_t> before = Bytes(lib.image);
  EXPECT_EQ(device->SelectDetectorSlot(4), 0);
  ASSERT_EQ(lib.Commands(),
            (Commands{vqxREAD_DETECTOR, vqxREAD_DETECTOR_SLOT, vqxWRITE_DETECTOR, vqxREAD_DETECTOR}));
  EXPECT_EQ(lib.calls[1].message0, 1);
  std::vector<uint8_t> expected = before;
  expected[0] = 265 & 0xFF;
  expected[1] = 265 >> 8;
  std::memcpy(expected.data() + 275, "Germanium", 10);
  expected[308] = 0;
  expected[309] = 6;
  std::memcpy(expected.data() + 765, lib.detectorSlots[1].bytes, 124);
  EXPECT_EQ(lib.calls[2].record, expected);
}

TEST_F(UsbDeviceTest, AnUnterminatedSlotNameStaysInsideTheCurrentNameField) {
  uint8_t* e = lib.image.bytes + VQHeadRecord::SlotEntry(0);
  std::memset(e, 'L', 32);  // no terminator in the whole name field
  e[32] = 2;
  const std::vector<uint8_t> before = Bytes(lib.image);
  EXPECT_EQ(device->SelectLensSlot(0), 0);
  const std::vector<uint8_t>& written = lib.calls[2].record;
  for (size_t i = 240; i < 272; ++i) ASSERT_EQ(written[i], 'L');
  EXPECT_EQ(written[272], 0);
  EXPECT_EQ(written[273], 'L');
  EXPECT_EQ(written[274], 2);
  // Nothing after the field changed but the lens part.
  for (size_t i = 275; i < 512; ++i) ASSERT_EQ(written[i], before[i]) << i;
}

TEST_F(UsbDeviceTest, HeadRecordEditFailures) {
  struct Case {
    const char* name;
    uint16_t failing;  // the command that answers 0
    int nth;           // its n-th call (1 or 2)
    int answer;
    bool written;
  };
  const Case cases[] = {
      {"head read", vqxREAD_DETECTOR, 1, 11, false},
      {"slot read", vqxREAD_LENS_SLOT, 1, 11, false},
      {"write", vqxWRITE_DETECTOR, 1, 12, true},
      {"check", vqxREAD_DETECTOR, 2, 12, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lib.calls.clear();
    if (c.nth == 2) lib.Queue(c.failing, {1, 0});
    else lib.Queue(c.failing, {0});
    EXPECT_EQ(device->SelectLensSlot(2), c.answer);
    EXPECT_EQ(lib.Last(vqxWRITE_DETECTOR) != nullptr, c.written);
  }
}

TEST_F(UsbDeviceTest, SlotArgumentsOutsideTheTableAreRefusedUntouched) {
  EXPECT_EQ(device->SelectLensSlot(3), 2);
  EXPECT_EQ(device->SelectLensSlot(static_cast<char>(-1)), 2);
  EXPECT_EQ(device->SelectDetectorSlot(2), 2);
  EXPECT_EQ(device->SelectDetectorSlot(6), 2);
  EXPECT_TRUE(lib.calls.empty());
}

TEST_F(UsbDeviceTest, AxisOffsetsAreWrittenWithTheRecordWordAsRead) {
  lib.image.Set<int16_t>(0, 7);
  EXPECT_EQ(device->SetAxisOffsets(15001, 14000, 0, 30000), 0);
  ASSERT_EQ(lib.Commands(), (Commands{vqxREAD_DETECTOR, vqxWRITE_DETECTOR, vqxREAD_DETECTOR}));
  const auto& w = lib.calls[1].record;
  EXPECT_EQ(At<int16_t>(w, 0), 7);
  EXPECT_EQ(At<int32_t>(w, 134), 15001);
  EXPECT_EQ(At<int32_t>(w, 138), 14000);
  EXPECT_EQ(At<int32_t>(w, 142), 0);
  EXPECT_EQ(At<int32_t>(w, 146), 30000);

  lib.Queue(vqxREAD_DETECTOR, {0});
  EXPECT_EQ(device->SetAxisOffsets(1, 2, 3, 4), 11);
  lib.Queue(vqxWRITE_DETECTOR, {0});
  EXPECT_EQ(device->SetAxisOffsets(1, 2, 3, 4), 12);
}

// ---- Storing records into head slots ------------------------------------------------------

VQLensRecord NamedLens(const char* name, const char* serial) {
  VQLensRecord r;
  r.Set<int16_t>(0, 1);
  std::memcpy(r.bytes + 4, name, std::strlen(name));
  std::memcpy(r.bytes + 35, serial, std::strlen(serial));
  return r;
}

TEST_F(UsbDeviceTest, StoreLensRecordTakesTheFirstFreeSlot) {
  VQLensInfo taken;
  taken.name = "1S-250";
  taken.serial = "L1";
  owner.SetLensSlot(taken, 0);
  owner.SetLensSlot(taken, 1);
  VQLensInfo nameOnly;
  nameOnly.name = "no serial";
  owner.SetLensSlot(nameOnly, 2);  // a slot without a serial counts as free

  EXPECT_EQ(owner.StoreLensRecord(NamedLens("2S-100", "L7"), -1), 0);
  ASSERT_EQ(lib.Commands(),
            (Commands{vqxREAD_DETECTOR, vqxWRITE_LENS_SLOT, vqxWRITE_DETECTOR, vqxREAD_DETECTOR}));
  EXPECT_EQ(lib.calls[1].message0, 4);  // page of slot 2
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(lib.calls[1].record.data() + 4)), "2S-100");
  const auto& w = lib.calls[2].record;
  const size_t entry = VQHeadRecord::SlotEntry(2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.data() + entry)), "2S-100");
  EXPECT_EQ(w[entry + 31], 0);
  EXPECT_EQ(w[entry + 32], 4);
  EXPECT_EQ(At<int16_t>(w, 0), 265);
}

TEST_F(UsbDeviceTest, StoreRecordWithEverySlotTakenWritesNothing) {
  VQLensInfo lens;
  lens.name = "lens";
  lens.serial = "L";
  VQDetectorInfo detector;
  detector.name = "det";
  detector.serial = "D";
  for (int i = 0; i < 3; ++i) {
    owner.SetLensSlot(lens, i);
    owner.SetDetectorSlot(detector, i);
  }
  EXPECT_EQ(owner.StoreLensRecord(NamedLens("new", "N"), -1), 17);
  EXPECT_EQ(owner.StoreDetectorRecord(VQDetectorRecord(), -1), 16);
  EXPECT_EQ(lib.Commands(), (Commands{vqxREAD_DETECTOR, vqxREAD_DETECTOR}));
  // A slot number beyond the table answers the same.
  lib.calls.clear();
  EXPECT_EQ(device->StoreLensRecord(3), 17);
  EXPECT_EQ(device->StoreDetectorRecord(-2), 16);
  EXPECT_EQ(lib.Last(vqxWRITE_DETECTOR), nullptr);
}

TEST_F(UsbDeviceTest, StoreDetectorRecordIntoAGivenSlot) {
  VQDetectorRecord record;
  record.Set<int16_t>(0, 1);
  std::memset(record.bytes + 4, 'D', 31);  // a name that fills its whole field
  EXPECT_EQ(owner.StoreDetectorRecord(record, 1), 0);
  const LibCall* slotWrite = lib.Last(vqxWRITE_DETECTOR_SLOT);
  ASSERT_NE(slotWrite, nullptr);
  EXPECT_EQ(slotWrite->message0, 6);
  const auto& w = lib.Last(vqxWRITE_DETECTOR)->record;
  const size_t entry = VQHeadRecord::SlotEntry(4);
  for (size_t i = 0; i < 31; ++i) ASSERT_EQ(w[entry + i], 'D');
  EXPECT_EQ(w[entry + 31], 0);
  EXPECT_EQ(w[entry + 32], 6);

  lib.Queue(vqxWRITE_DETECTOR_SLOT, {0});
  EXPECT_EQ(device->StoreDetectorRecord(0), 12);
}

// ---- The device lock ----------------------------------------------------------------------

TEST_F(UsbDeviceTest, EveryLibraryCallIsMadeUnderTheDeviceLock) {
  lib.checkLock = true;
  unsigned char profile[500];
  float f[4];
  int position = 0;
  std::string text;
  VQFocusPoints points;
  VQFocusResults results;
  VQSecMomResult secMom;
  float step = 2.0f;
  device->GetDllVersion(text);
  device->GetAzimuth(&f[0]);
  device->GetPositions(&f[0], &f[1], &f[2], &f[3]);
  device->GetScaledPositions(&f[0], &f[1], &f[2], &f[3]);
  device->GetProfile(profile);
  device->GetPower(&f[0]);
  device->GetFocalLength(&f[0]);
  device->GetLensPosition(&position);
  device->SelectDetectorSlot(3);
  device->SelectLensSlot(0);
  device->RunFocus();
  device->RunCurveFit();
  device->GetFocusData(&points);
  device->GetFocusResults(&results);
  device->SetClipLevels(0.2f, 0.8f);
  device->SetKEConversion(1, 2.0);
  device->SetWidthAdjustFactor(1.0);
  device->SetSpecialWeights(0);
  device->MoveLens(100);
  device->TogglePinhole(1);
  device->SetWidth(50, 0);
  device->SetDelay(100, 1);
  device->SetGain(3);
  device->SetProfilePlane(0);
  device->SetSecMomSource(1);
  device->SetNoiseClip(0);
  device->SetTruncSize(1);
  device->SetBackgroundSub(0);
  device->SetDiameterSelect(1);
  device->GetSecondMoments(&secMom);
  device->StoreDetectorRecord(0);
  device->StoreLensRecord(0);
  device->SetWavelength(800.0, &step, 1);
  device->SetAxisOffsets(1, 2, 3, 4);
  device->SetTruncWide(2);
  EXPECT_GT(lib.calls.size(), 40u);
  EXPECT_EQ(lib.unlockedCalls.load(), 0);
}

}  // namespace
