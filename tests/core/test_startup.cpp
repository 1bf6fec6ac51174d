// The live data set's hardware start-up on the simulated head, with a scripted operator:
// the prompts of the presence test and of the hardware initialisation, the identity
// against the settings, the start-up wavelength dialog with its lens and detector change,
// the settings pushed into the head, and the device reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hwlink/hwlink.h"
#include "platform/usb/recording.h"
#include "platform/win/ini.h"
#include "resources/ids_strings.h"
#include "tests/core/support_operator.h"
#include "tests/core/support_sim.h"

namespace {

using hwl::VQStateRecord;
using vqcore::WavelengthDialogRequest;
using vqcore::WavelengthDialogResult;
using vqtest::ScriptedOperator;
using vqtest::SimOptions;
using Boxes = std::vector<unsigned>;

uint16_t Lib(uint16_t command, void* record) {
  char message[256] = {};
  return cnvHandler(command, message, record, 0, 1);
}

VQStateRecord LibraryState() {
  VQStateRecord state;
  Lib(vqxGET_STATE, &state);
  return state;
}

std::string Text(const uint8_t* p, size_t size) {
  return std::string(reinterpret_cast<const char*>(p), hwl::BoundedLength(p, size));
}

// The head's current lens and detector names, as its memory holds them now.
std::pair<std::string, std::string> CurrentAccessories() {
  VQDetectorImage image;
  Lib(vqxREAD_DETECTOR, &image);
  return {
      Text(image.data() + VQDetectorImage::kLens + VQLensRecord::kName, VQLensRecord::kNameSize),
      Text(image.data() + VQDetectorImage::kDetector + VQDetectorRecord::kName, VQDetectorRecord::kNameSize)};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A settings text with one value changed.
std::string WithValue(const std::string& settings, const char* section, const char* key, const char* value) {
  char name[] = "/tmp/vqstartup-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return settings;
  std::ofstream(name, std::ios::binary) << settings;
  WritePrivateProfileString(section, key, value, name);
  std::string out = ReadFile(name);
  std::remove(name);
  return out;
}

// Settings of another head, with values the defaults replace.
const char* const kStaleSettings =
    "[Head]\r\nSerial=H-0001\r\nName=old head\r\n"
    "[Global]\r\nWavelength=500\r\nLoClip=0.2\r\nHiClip=0.7\r\nSpecialWeights=0\r\nMSQRD=1\r\n";

// One start of the program on the simulated head.
struct Start {
  explicit Start(SimOptions options = SimOptions()) : sim(std::move(options)) {}
  VQSystem& System() { return sim.System(); }
  int Run() { return System().InitHardware(); }
  std::string SavedSettings() {
    System().SaveSettings();
    return ReadFile(sim.ProgramFolder() + "VantriqPC.ini");
  }
  void Rewrite(const std::string& settings) {
    std::ofstream(sim.ProgramFolder() + "VantriqPC.ini", std::ios::binary) << settings;
  }
  // Memory writes of the head (the image and slot records go through request 0xB6 OUT).
  int MemoryWrites() {
    int n = 0;
    for (const vqusb::CallRecord& c : sim.Usb().Calls())
      n += c.vendor && c.request.request == 0xB6 && c.request.direction == vqusb::kDirectionOut;
    return n;
  }

  ScriptedOperator op;
  vqtest::SimLiveSystem sim;
};

SimOptions Options(headsim::Scenario scenario, const std::string& settings = kStaleSettings) {
  SimOptions o;
  o.scenario = scenario;
  o.settings = settings;
  return o;
}

headsim::Scenario WithDetector(headsim::DetectorKind kind) {
  headsim::Scenario s = headsim::PresetRoundBeam();
  s.detector = kind;
  return s;
}

TEST(Startup, ANewHeadTakesTheDefaultsOfItsDetectorAndTheNextStartKeepsTheSettings) {
  struct Case {
    headsim::DetectorKind detector;
    double wavelength;
    int maxGain;
    int pinhole;
  };
  const Case cases[] = {{headsim::DetectorKind::Silicon, 632.8, 12, 1},
                        {headsim::DetectorKind::Germanium, 1064.0, 9, 1},
                        {headsim::DetectorKind::Pyro, 10600.0, 6, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wavelength);
    std::string saved;
    {
      Start start(Options(WithDetector(c.detector)));
      start.op.infoDialog = [](const vqcore::InfoDialogRequest& r) {
        return r.textId == IDS_REMEMBER_TO ? 0 : 1;
      };
      ASSERT_EQ(start.Run(), 0);
      VQSystem& s = start.System();
      EXPECT_EQ(start.op.Boxes(), Boxes{IDS_IDENTITY_CHANGED});
      EXPECT_EQ(start.op.Notices(), (Boxes{IDS_HEAD_FOUND, IDS_REMEMBER_TO}));
      ASSERT_EQ(start.op.WavelengthRequests().size(), 1u);
      const WavelengthDialogRequest request = start.op.WavelengthRequests()[0];
      EXPECT_EQ(request.wavelength, c.wavelength);
      EXPECT_EQ(request.headSerial, "SH-20417");
      EXPECT_FALSE(request.liveReading);

      double low = 0, high = 0;
      int weights = 0, gain = -1, pinhole = 0, remind = 1;
      s.GetClipLevels(low, high);
      s.GetSpecialWeights(weights);
      s.GetGain(gain);
      s.GetPinhole(pinhole);
      s.GetRememberToDialog(remind);
      EXPECT_EQ(low, 0.16);
      EXPECT_EQ(high, 0.84);
      EXPECT_EQ(weights, 1) << "the lens name begins with 1S";
      EXPECT_EQ(gain, c.maxGain);
      EXPECT_EQ(pinhole, c.pinhole);
      EXPECT_EQ(remind, 0);
      // The gain is coded for the detector that is plugged in.
      EXPECT_EQ(start.sim.Sim()->GainCode(), 0);
      EXPECT_EQ(s.IsWavelengthConfirmed(), 1);
      EXPECT_EQ(s.IsDataGrabberStarted(), 1);
      ASSERT_NE(s.GetDevice(), nullptr);
      EXPECT_EQ(s.GetDevice()->IsOpen(), 1);
      EXPECT_EQ(start.sim.Device()->IsStreamOpen(), 1);
      EXPECT_GT(start.op.BusyShows(), 0);
      EXPECT_EQ(start.op.BusyDepth(), 0);
      saved = start.SavedSettings();
    }
    Start again(Options(WithDetector(c.detector), saved));
    ASSERT_EQ(again.Run(), 0);
    EXPECT_EQ(again.op.Boxes(), Boxes{});
    EXPECT_EQ(again.op.Notices(), Boxes{IDS_HEAD_FOUND}) << "the reminder was switched off";
    ASSERT_EQ(again.op.WavelengthRequests().size(), 1u);
    EXPECT_EQ(again.op.WavelengthRequests()[0].wavelength, c.wavelength);
  }
}

TEST(Startup, AGainBeyondTheDetectorsRangeIsKeptWithinIt) {
  std::string saved;
  {
    Start start(Options(WithDetector(headsim::DetectorKind::Germanium)));
    ASSERT_EQ(start.Run(), 0);
    saved = start.SavedSettings();
  }
  // The same head, but the settings name the detector silicon (largest gain 12) and the
  // focal plane, whose stored pinhole the start-up keeps with its gain.
  saved = WithValue(saved, "Detector", "Type", "1");
  saved = WithValue(saved, "ProfilePlot", "PlaneSelected", "1");
  Start start(Options(WithDetector(headsim::DetectorKind::Germanium), saved));
  ASSERT_EQ(start.Run(), 0);
  EXPECT_EQ(start.op.Boxes(), Boxes{});
  int gain = -1, plane = -1;
  start.System().GetProfilePlane(plane);
  start.System().GetGain(gain);
  EXPECT_EQ(plane, 1);
  EXPECT_EQ(gain, 9);
  EXPECT_EQ(LibraryState().Get<uint8_t>(VQStateRecord::kGainCode), 0);
  EXPECT_EQ(start.System().IsGermanium(), 1);
}

TEST(Startup, NoDetectorAsksToCycleItsPower) {
  struct Case {
    const char* name;
    std::vector<int> noDetector, powerOff;
    bool plugIn;
    int answer;
    Boxes boxes;
  };
  const Case cases[] = {
      {"No", {IDNO}, {}, false, 1, {IDS_NO_DETECTOR}},
      {"Yes, Cancel", {IDYES}, {IDCANCEL}, false, 1, {IDS_NO_DETECTOR, IDS_DETECTOR_POWER_OFF}},
      {"Yes, OK, still none, No",
       {IDYES, IDNO},
       {IDOK},
       false,
       1,
       {IDS_NO_DETECTOR, IDS_DETECTOR_POWER_OFF, IDS_NO_DETECTOR}},
      {"Yes, OK, plugged in",
       {IDYES},
       {IDOK},
       true,
       0,
       {IDS_NO_DETECTOR, IDS_DETECTOR_POWER_OFF, IDS_IDENTITY_CHANGED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start start(Options(headsim::PresetNoDetector()));
    start.op.Answer(IDS_NO_DETECTOR, c.noDetector);
    start.op.Answer(IDS_DETECTOR_POWER_OFF, c.powerOff);
    if (c.plugIn) {
      start.op.OnBox(IDS_DETECTOR_POWER_OFF, [&] {
        start.sim.Sim()->Modify([](headsim::Scenario& s) { s.detector = headsim::DetectorKind::Silicon; });
      });
    }
    EXPECT_EQ(start.Run(), c.answer);
    EXPECT_EQ(start.op.Boxes(), c.boxes);
    EXPECT_EQ(start.System().GetDevice() != nullptr, c.answer == 0);
    // The head is given ten seconds after its power comes back on.
    if (c.powerOff == std::vector<int>{IDOK}) {
      EXPECT_GE(start.op.VirtualMs(), 10000u);
    }
    EXPECT_EQ(start.op.BusyDepth(), 0);
  }
}

TEST(Startup, AWrongDescriptorAsksToRetry) {
  {
    Start start(Options(headsim::PresetWrongDescriptor()));
    start.op.Answer(IDS_DEVICE_CHECK_FAILED, {IDRETRY, IDRETRY, IDCANCEL});
    EXPECT_EQ(start.Run(), 1);
    EXPECT_EQ(start.op.Boxes(),
              (Boxes{IDS_DEVICE_CHECK_FAILED, IDS_DEVICE_CHECK_FAILED, IDS_DEVICE_CHECK_FAILED}));
    EXPECT_GE(start.op.VirtualMs(), 20000u);
    EXPECT_EQ(start.System().GetDevice(), nullptr);
  }
  Start start(Options(headsim::PresetWrongDescriptor()));
  start.op.OnBox(IDS_DEVICE_CHECK_FAILED,
                 [&] { start.sim.Sim()->Modify([](headsim::Scenario& s) { s.product_id = 0x1002; }); });
  EXPECT_EQ(start.Run(), 0);
  EXPECT_EQ(start.op.Boxes(), (Boxes{IDS_DEVICE_CHECK_FAILED, IDS_IDENTITY_CHANGED}));
}

TEST(Startup, CancelAtThePresencePromptRunsWithoutADeviceAndLoadsTheSettingsAgain) {
  Start start(Options(headsim::PresetRoundBeam()));
  start.sim.Usb().FailAll(vqusb::CallMatch::Opens());
  // While the prompt is up the settings file changes: only a second load sees it.
  start.op.OnBox(IDS_DRIVER_MISSING,
                 [&] { start.Rewrite(WithValue(kStaleSettings, "Global", "MSQRD", "0")); });
  start.op.Answer(IDS_DRIVER_MISSING, {IDRETRY, IDCANCEL});
  EXPECT_EQ(start.Run(), 1);
  EXPECT_EQ(start.op.Boxes(), (Boxes{IDS_DRIVER_MISSING, IDS_DRIVER_MISSING}));
  EXPECT_EQ(start.op.Notices(), Boxes{});
  EXPECT_EQ(start.System().GetDevice(), nullptr);
  EXPECT_EQ(start.System().IsDataGrabberStarted(), 0);
  int m2 = -1;
  start.System().GetM2Display(m2);
  EXPECT_EQ(m2, 0);
}

TEST(Startup, TheHeadPluggedInAtThePresencePromptStartsOnRetry) {
  Start start(Options(headsim::PresetRoundBeam()));
  start.sim.Usb().FailAll(vqusb::CallMatch::Opens());
  start.op.OnBox(IDS_DRIVER_MISSING, [&] { start.sim.Usb().ClearFaults(); });
  start.op.Answer(IDS_DRIVER_MISSING, {IDRETRY});
  EXPECT_EQ(start.Run(), 0);
  EXPECT_EQ(start.op.Boxes(), (Boxes{IDS_DRIVER_MISSING, IDS_IDENTITY_CHANGED}));
}

TEST(Startup, ABlankHeadMemoryIsReportedAndTheProgramRunsWithoutTheHead) {
  Start start(Options(headsim::PresetBlankMemory()));
  EXPECT_EQ(start.Run(), 1);
  EXPECT_EQ(start.op.Boxes(), Boxes{IDS_HARDWARE_INIT_FAILED});
  EXPECT_EQ(start.System().GetDevice(), nullptr);
}

// The wavelength dialog as the operator leaves it; the dialog sends every entry to the head.
std::function<WavelengthDialogResult(const WavelengthDialogRequest&)> Dialog(VQSystem& system, int answer,
                                                                             double wavelength) {
  return [&system, answer, wavelength](const WavelengthDialogRequest& r) {
    float step = 0.0f;
    system.SetWavelength(wavelength, &step, r.liveReading ? 1 : 0);
    WavelengthDialogResult out;
    out.answer = answer;
    out.wavelength = wavelength;
    return out;
  };
}

TEST(Startup, TheWavelengthIsConfirmedOnlyWhenTheHeadAcceptsIt) {
  struct Case {
    int lens;  // 1 is the doublet, whose adjustment is set for 632.8 nm
    int answer;
    double entered;
    int confirmed;
    double stored;
    Boxes boxes;
  };
  const Case cases[] = {
      {0, IDOK, 700.0, 1, 700.0, {IDS_IDENTITY_CHANGED}},
      {0, IDCANCEL, 700.0, 0, 632.8, {IDS_IDENTITY_CHANGED}},
      {1, IDOK, 632.8, 1, 632.8, {IDS_IDENTITY_CHANGED}},
      {1, IDOK, 1000.0, 0, 500.0, {IDS_IDENTITY_CHANGED, IDS_WAVELENGTH_NOT_ACCEPTED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entered);
    headsim::Scenario scenario = headsim::PresetRoundBeam();
    scenario.lens = c.lens;
    Start start(Options(scenario));
    start.op.wavelengthDialog = Dialog(start.System(), c.answer, c.entered);
    ASSERT_EQ(start.Run(), 0);
    EXPECT_EQ(start.op.Boxes(), c.boxes);
    EXPECT_EQ(start.System().IsWavelengthConfirmed(), c.confirmed);
    double stored = 0.0;
    start.System().GetWavelength(stored);
    EXPECT_EQ(stored, c.stored);
    // The library works with the wavelength the data set keeps.
    EXPECT_NEAR(LibraryState().Get<double>(VQStateRecord::kWavelength), c.stored, 1e-9);
    EXPECT_EQ(start.op.WavelengthRequests().at(0).liveReading, c.lens == 1);
  }
}

// The wavelength dialog ending with a completed change to these slots (-1: unchanged).
std::function<WavelengthDialogResult(const WavelengthDialogRequest&)> Change(VQSystem& system, int lensSlot,
                                                                             int detectorSlot) {
  return [&system, lensSlot, detectorSlot](const WavelengthDialogRequest&) {
    WavelengthDialogResult out;
    out.answer = IDOK;
    out.changed = true;
    out.wavelength = 1.0;  // not taken: the wavelength before the dialog is applied
    if (lensSlot >= 0) {
      VQLensInfo lens;
      system.GetLensSlot(lens, lensSlot);
      out.newLensName = lens.name;
      out.newLensSerial = lens.serial;
      out.newLensSlot = lensSlot;
    }
    if (detectorSlot >= 0) {
      VQDetectorInfo detector;
      system.GetDetectorSlot(detector, detectorSlot);
      out.newDetectorName = detector.name;
      out.newDetectorSerial = detector.serial;
      out.newDetectorSlot = detectorSlot;
    }
    return out;
  };
}

TEST(Startup, AChangeOfLensOrDetectorEndsTheStartUpWithTheNewOnesSelected) {
  struct Case {
    int lensSlot, detectorSlot;
    std::string lens, detector;
    bool writes;
  };
  const Case cases[] = {
      {1, -1, "2D-100 telephoto doublet", "silicon photodiode", true},
      {-1, 2, "1S-100 BK7 singlet", "pyroelectric detector", true},
      {2, 1, "1S-100 UV fused silica", "germanium photodiode", true},
      {0, 0, "1S-100 BK7 singlet", "silicon photodiode", false},  // the ones in use: nothing switched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lens + " / " + c.detector);
    Start start(Options(headsim::PresetRoundBeam()));
    start.op.wavelengthDialog = Change(start.System(), c.lensSlot, c.detectorSlot);
    start.sim.Usb().ClearLog();
    EXPECT_EQ(start.Run(), VQDEV_SWITCHED);
    EXPECT_EQ(CurrentAccessories(), std::make_pair(c.lens, c.detector));
    EXPECT_EQ(start.MemoryWrites() > 0, c.writes);
    // The device stays until exit, never opened; no readings are taken.
    ASSERT_NE(start.System().GetDevice(), nullptr);
    EXPECT_EQ(start.System().GetDevice()->IsOpen(), 0);
    EXPECT_EQ(start.System().IsDataGrabberStarted(), 0);
    double stored = 0.0;
    start.System().GetWavelength(stored);
    EXPECT_EQ(stored, 632.8) << "the wavelength as it stood before the dialog";
  }
}

TEST(Startup, ASwitchThatFailsAnswers12AndLeavesTheDetectorAlone) {
  Start start(Options(headsim::PresetRoundBeam()));
  auto change = Change(start.System(), 1, 1);
  start.op.wavelengthDialog = [&](const WavelengthDialogRequest& r) {
    start.sim.Usb().FailAll(vqusb::CallMatch::Request(0xB6, vqusb::kDirectionOut));
    return change(r);
  };
  EXPECT_EQ(start.Run(), VQDEV_WRITE_FAILED);
  start.sim.Usb().ClearFaults();
  EXPECT_EQ(CurrentAccessories().second, "silicon photodiode");
  EXPECT_EQ(start.System().IsDataGrabberStarted(), 0);
  ASSERT_NE(start.System().GetDevice(), nullptr);
}

TEST(Startup, AResetPutsTheSettingsBackIntoTheReinitialisedHead) {
  Start start(Options(headsim::PresetRoundBeam()));
  ASSERT_EQ(start.Run(), 0);
  VQSystem& s = start.System();
  float step = 2.0f;
  ASSERT_EQ(s.SetWavelength(700.0, &step, 0), 0);
  s.ApplyClipLevels(0.2, 0.8);
  s.SetSpecialWeights(0);

  ASSERT_NE(s.GetDevice(), nullptr);
  EXPECT_EQ(s.GetDevice()->Reset(), 0);
  EXPECT_EQ(start.op.Notices().back(), IDS_RESETTING);
  const VQStateRecord state = LibraryState();
  EXPECT_NEAR(state.Get<float>(VQStateRecord::kClipLow), 0.2f, 1e-6);
  EXPECT_NEAR(state.Get<float>(VQStateRecord::kClipHigh), 0.8f, 1e-6);
  EXPECT_EQ(state.Get<int32_t>(VQStateRecord::kSpecialWeights), 0);
  EXPECT_EQ(state.Get<double>(VQStateRecord::kWavelength), 700.0);
  EXPECT_EQ(state.Get<int32_t>(VQStateRecord::kProfileChannel) & 0xFF, 0);
  EXPECT_EQ(s.IsWavelengthConfirmed(), 1);
  EXPECT_EQ(start.sim.Device()->IsStreamOpen(), 1);
  EXPECT_EQ(start.op.BusyDepth(), 0);
}

TEST(Startup, AResetThatCannotInitialiseTheHeadGivesUp) {
  Start start(Options(headsim::PresetRoundBeam()));
  ASSERT_EQ(start.Run(), 0);
  const size_t before = start.op.Boxes().size();
  start.sim.Sim()->Modify([](headsim::Scenario& s) { s.product_id = 0x1003; });
  // Retry is the prompt's default: the operator keeps asking for more, the reset stops.
  EXPECT_EQ(start.System().GetDevice()->Reset(), 1);
  const Boxes boxes = start.op.Boxes();
  EXPECT_EQ(Boxes(boxes.begin() + before, boxes.end()),
            (Boxes{IDS_DEVICE_CHECK_FAILED, IDS_DEVICE_CHECK_FAILED}));
  EXPECT_EQ(start.op.BusyDepth(), 0);
}

}  // namespace
// The scan head drops off the bus at points all through the start-up: the start-up ends
// with a device or without one, tells the operator when the head did not come up, and
// never hangs or crashes.
TEST(Startup, AHeadThatDropsOffAnywhereInTheStartUpLeavesAClearOutcome) {
  int calls = 0;
  {
    Start start(Options(headsim::PresetRoundBeam()));
    ASSERT_EQ(start.sim.BringUp(), 0);
    calls = static_cast<int>(start.sim.Usb().Calls().size());
  }
  ASSERT_GT(calls, 100);
  for (int n = 1; n <= calls; n += 11) {
    SCOPED_TRACE(n);
    Start start(Options(headsim::PresetRoundBeam()));
    start.sim.Usb().FailFrom(vqusb::CallMatch::AnyCall(), n);
    start.op.Answer(IDS_DRIVER_MISSING, {IDCANCEL});
    start.op.Answer(IDS_DEVICE_CHECK_FAILED, {IDRETRY, IDCANCEL});
    start.op.Answer(IDS_NO_DETECTOR, {IDNO});
    const int r = start.Run();
    ASSERT_TRUE(r == 0 || r == 1) << r;
    // A head that came up runs its readings (which drop it again when its line is gone).
    EXPECT_EQ(start.System().IsDataGrabberStarted(), r == 0 ? 1 : 0);
    const Boxes boxes = start.op.Boxes();
    EXPECT_LE(boxes.size(), 4u);
    if (r == 1) {
      EXPECT_EQ(start.System().GetDevice(), nullptr);
      ASSERT_FALSE(boxes.empty()) << "the operator is told why the head is not used";
      const unsigned last = boxes.back();
      EXPECT_TRUE(last == IDS_DRIVER_MISSING || last == IDS_HARDWARE_INIT_FAILED ||
                  last == IDS_DEVICE_CHECK_FAILED || last == IDS_NO_DETECTOR)
          << last;
    }
    EXPECT_EQ(start.op.BusyDepth(), 0);
  }
}

// The wavelength dialog follows a doublet's adjustment through answer 8 and its step; a
// setting the library refuses answers 8 as well, with a step of 0.0 that is no deviation.
TEST(WavelengthSetting, ARefusalIsToldApartFromADeviation) {
  struct Case {
    int lens;
    float step;
    int answer;
    int failed;
  };
  const Case cases[] = {
      {1, 0.0f, VQDEV_WAVELENGTH_NOT_REACHED, 0},  // doublet, target worked out: the deviation
      {1, 1.0f, VQDEV_WAVELENGTH_NOT_REACHED, 0},  // doublet, the deviation again
      {0, 1.0f, VQDEV_WAVELENGTH_NOT_REACHED, 1},  // a singlet has no adjustment to follow
      {1, 5.0f, VQDEV_WAVELENGTH_NOT_REACHED, 1},  // no such step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lens " << c.lens << " step " << c.step);
    SimOptions options;
    options.scenario.lens = c.lens;
    ScriptedOperator virtualTime;  // the doublet's settling passes at once
    vqtest::SimLiveSystem sim(options);
    ASSERT_EQ(sim.BringUp(), 0);
    float step = c.step;
    EXPECT_EQ(sim.Device()->SetWavelength(700.0, &step, 1), c.answer);
    EXPECT_EQ(sim.Device()->LastWavelengthFailed(), c.failed);
    if (c.failed) {
      EXPECT_EQ(step, 0.0f);
    }
    float singletStep = 2.0f;
    sim.Device()->SetWavelength(700.0, &singletStep, 0);
    EXPECT_EQ(sim.Device()->LastWavelengthFailed(), 0);
  }
}
