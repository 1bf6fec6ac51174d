// The data set's members, accessors and device setters, with a scripted device or none.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/VQSystem.h"
#include "core/VQViewHooks.h"
#include "resources/ids_draw.h"
#include "tests/core/test_system_fakes.h"

namespace {

// Records what the data set hands to the view framework.
class RecordingHooks {
 public:
  // Turns each hook call into one line of text, so a redraw with hint 1 becomes "update 1" and a
  // test can compare order and arguments with a plain vector. The lambdas hold this, so the object
  // must not be copied or moved while its hooks are installed.
  RecordingHooks() {
    vqcore::ViewHooks hooks;
    hooks.updateAllViews = [this](int hint) { calls.push_back("update " + std::to_string(hint)); };
    hooks.setDrawColor = [this](int id, COLORREF c) {
      calls.push_back("color " + std::to_string(id) + "=" + std::to_string(c));
    };
    hooks.setDrawFontFace = [this](const std::string& face) { calls.push_back("face " + face); };
    // The call hands back the hooks that were in force. The destructor reinstates them before the
    // members are destroyed, so the installed lambdas do not outlive the calls vector they push
    // into.
    m_previous = vqcore::SetViewHooks(hooks);
  }
  ~RecordingHooks() { vqcore::SetViewHooks(m_previous); }
  std::vector<std::string> calls;

 private:
  vqcore::ViewHooks m_previous;
};

// Fixture with an open device that answers 0 to an operation until a test puts another code into
// dev->answers under the operation's name.
class SystemWithDevice : public ::testing::Test {
 protected:
  // Members are built in declaration order, so sys is complete before its address goes to the
  // device. That is why sys must stay declared above dev.
  SystemWithDevice() : dev(new FakeDevice(&sys)) { sys.AttachDevice(dev); }
  VQSystem sys;
  FakeDevice* dev;  // owned by sys
};

// Pins the starting values with no device attached. The settings tests further down rely on
// several of them, such as gain, width and delay of 1 and pinhole code 0.
TEST(SystemDefaults, FreshDataSet) {
  VQSystem s;
  EXPECT_EQ(nullptr, s.GetDevice());
  EXPECT_EQ(0, s.IsWavelengthConfirmed());
  EXPECT_EQ(0, s.HasResults());
  EXPECT_EQ(0, s.HasFocusPoints());
  EXPECT_EQ(0, s.HasPointingData());
  EXPECT_EQ(0, s.HasSecMomData());
  EXPECT_EQ(0, s.HasLoadedSettings());
  EXPECT_EQ(0, s.IsDataGrabberStarted());

  // The odd seed makes a getter that writes nothing fail: it would return -12345, which no row of
  // the table expects.
  auto get = [&](void (VQSystem::*getter)(int&) const) {
    int v = -12345;
    (s.*getter)(v);
    return v;
  };
  struct IntCase {
    const char* name;
    void (VQSystem::*getter)(int&) const;
    int expected;
  };
  const IntCase ints[] = {
      {"MSQRD", &VQSystem::GetM2Display, 1},
      {"SpecialWeights", &VQSystem::GetSpecialWeights, 0},
      {"LiveDataAverage", &VQSystem::GetLiveDataAverage, 1},
      {"zoom", &VQSystem::GetAlignZoom, 1},
      {"large font", &VQSystem::GetLargeFontOption, 0},
      {"plane", &VQSystem::GetProfilePlane, 0},
      {"profile show", &VQSystem::GetProfileShow, 0},
      {"power density show", &VQSystem::GetPowerDensityShow, 0},
      {"pinhole", &VQSystem::GetPinhole, 0},
      {"width", &VQSystem::GetWidth, 1},
      {"gain", &VQSystem::GetGain, 1},
      {"delay", &VQSystem::GetDelay, 1},
      {"unit", &VQSystem::GetPowerCalUnit, -1},
      {"data select", &VQSystem::GetPropDataSelect, 1},
      {"2D select", &VQSystem::GetProp2DSelect, 1},
      {"display select", &VQSystem::GetPropDisplaySelect, 1},
      {"3D select", &VQSystem::GetProp3DSelect, 1},
      {"pointing mode", &VQSystem::GetPointingMode, 2},
      {"pointing option", &VQSystem::GetPointingOption, 1},
      {"pointing filter", &VQSystem::GetPointingFilter, 0},
      {"row 15103", &VQSystem::GetPointingAuxOption, 0},
      {"pointing cursor", &VQSystem::GetPointingCursor, 1},
      {"hours", &VQSystem::GetPointingHours, 0},
      {"minutes", &VQSystem::GetPointingMinutes, 2},
      {"secmom source", &VQSystem::GetSecMomSource, 1},
      {"noise clip", &VQSystem::GetNoiseClip, 0},
      {"trunc size", &VQSystem::GetTruncSize, 0},
      {"bkgnd sub", &VQSystem::GetBackgroundSub, 0},
      {"diameter select", &VQSystem::GetDiameterSelect, 1},
      {"profile select", &VQSystem::GetProfileSelect, 1},
      {"secmom option", &VQSystem::GetSecMomAuxOption, 0},
      {"remember", &VQSystem::GetRememberToDialog, 1},
      {"resolution", &VQSystem::GetResolutionCheck, 1},
      {"axis offset option", &VQSystem::GetAxisOffsetEnabled, 0},
      // The serial settings start as the serial-settings dialog shows them: 9600,n,8,1 on COM1.
      {"baud", &VQSystem::GetCommBaudRate, 9600},
      {"port", &VQSystem::GetCommPort, 1},
      {"stop bits", &VQSystem::GetCommStopBits, 1},
      {"data bits", &VQSystem::GetCommDataBits, 8},
      {"parity", &VQSystem::GetCommParity, 5},
      {"prompt for name", &VQSystem::GetPromptForName, 1},
      {"prompt for notes", &VQSystem::GetPromptForNotes, 1},
  };
  // The row's name is streamed into the failure message, because the shared expectation would not
  // otherwise tell which getter was wrong.
  for (const IntCase& c : ints) EXPECT_EQ(c.expected, get(c.getter)) << c.name;

  EXPECT_EQ(1, s.IsAlignLive());
  EXPECT_EQ(1, s.IsProfileLive());
  EXPECT_EQ(1, s.IsPowerDensityLive());
  EXPECT_EQ(1, s.IsPinholeFound());
  EXPECT_EQ(1, s.IsSecMomLive());
  EXPECT_EQ(1, s.IsBeamInRange());
  EXPECT_EQ(0, s.IsPowerCalibrated());
  EXPECT_EQ(0, s.IsModified());
  EXPECT_EQ(1, s.IsSingletLens());  // the unset type -1 is odd
  double wavelength = 0, lo = 0, hi = 0, factor = 0;
  s.GetWavelength(wavelength);
  s.GetClipLevels(lo, hi);
  s.GetWidthAdjustFactor(factor);
  EXPECT_EQ(-1.0, wavelength);
  EXPECT_EQ(0.16, lo);
  EXPECT_EQ(0.84, hi);
  EXPECT_EQ(1.0, factor);
  std::string font;
  s.GetFontName(font);
  EXPECT_EQ("Tahoma", font);
  COLORREF plot = 1, background = 1, x = 0, y = 0, r = 0;
  s.GetPlotColors(plot, background);
  s.GetAxisColors(x, y, r);
  // COLORREF keeps red in the low byte, then green, then blue: 16777215 is 0xFFFFFF, white; 255 is
  // red; 65535 is 0x00FFFF, red plus green, so yellow; 16776960 is 0xFFFF00, green plus blue, so
  // cyan.
  EXPECT_EQ(16777215u, plot);
  EXPECT_EQ(0u, background);
  EXPECT_EQ(255u, x);
  EXPECT_EQ(65535u, y);
  EXPECT_EQ(16776960u, r);
  int internalCursor = 0, externalCursor = 0;
  s.GetPropCursor(internalCursor, externalCursor);
  EXPECT_EQ(1, internalCursor);  // unlike a settings file without the key
  EXPECT_EQ(1, externalCursor);
  unsigned char keType = 1, savedKEType = 1;
  double keFactor = 1, savedKEFactor = 1;
  s.GetKEConversion(keType, keFactor);
  s.GetSavedKEConversion(savedKEType, savedKEFactor);
  // Both values are unsigned and are widened to int before the addition, so the sum is 0 only when
  // each of them is 0.
  EXPECT_EQ(0, keType + savedKEType);
  EXPECT_EQ(0.0, keFactor + savedKEFactor);
  s.GetSavedClipLevels(lo, hi);
  EXPECT_EQ(0.16, lo);
  EXPECT_EQ(0.84, hi);
  int a = 1, b = 1, c = 1, d = 1, w = 0, h = 0;
  s.GetAxisOffsets(a, b, c, d);
  EXPECT_EQ(0, a + b + c + d);
  for (auto pane : {&VQSystem::GetAlignPaneSize, &VQSystem::GetPropPaneSize, &VQSystem::GetPointingPaneSize,
                    &VQSystem::GetSecMomPaneSize}) {
    (s.*pane)(w, h);
    EXPECT_EQ(300, w);
    EXPECT_EQ(400, h);
  }
  // The live beam values start at M2 0 and 1.0 for the others, but are only handed out
  // with valid results.
  float m2 = -1;
  s.GetLiveM2(&m2);
  EXPECT_EQ(-1.0f, m2);
}

TEST(SystemDefaults, FreshSecondMomentResultIsZero) {
  VQSystem s;
  VQSecMomResult r;
  // Starts the vector with the wrong size and nonzero content, so the checks below pass only if
  // the getter replaces it as a whole with 500 zeros.
  r.raw.assign(3, 7);
  s.GetSecMomResult(r);
  ASSERT_EQ(500u, r.raw.size());
  ASSERT_EQ(500u, r.adjusted.size());
  ASSERT_EQ(250u, r.overlay.size());
  for (int v : r.raw) ASSERT_EQ(0, v);
  EXPECT_EQ(0, r.width);
  EXPECT_EQ(0.0, r.radialRmsDia);
}

// Covers two ways a device ends: destroying the data set that owns it, and OnDeviceLost, which
// deletes the device, clears the pointer and leaves the data set usable.
TEST(SystemDevice, DestructionAndLossDeleteTheDevice) {
  auto* s = new VQSystem;
  auto* dev = new FakeDevice(s);
  // The flag is shared with the device and has to be fetched while the device still exists. After
  // the deletion it can be read, whereas dev itself must not be touched.
  auto deleted = dev->DeletedFlag();
  s->AttachDevice(dev);
  EXPECT_EQ(dev, s->GetDevice());
  delete s;
  EXPECT_EQ(1, deleted->load());

  VQSystem lost;
  auto* dev2 = new FakeDevice(&lost);
  auto deleted2 = dev2->DeletedFlag();
  lost.AttachDevice(dev2);
  lost.OnDeviceLost();
  EXPECT_EQ(nullptr, lost.GetDevice());
  EXPECT_EQ(1, deleted2->load());
}

// Runs each setter three times: without a device, with a device that refuses with code 2, and with
// one that accepts. Only the last may change the stored value, so the data set does not drift away
// from what the device holds.
TEST_F(SystemWithDevice, DeviceSettersKeepOnlyWhatTheDeviceAccepts) {
  struct Case {
    const char* call;  // what the device sees
    std::function<void(VQSystem&)> set;
    std::function<std::string(const VQSystem&)> get;
    const char* before;
    const char* after;
  };
  // Wraps an int getter as a function returning text, so rows of different types share one table.
  // The pointer g is captured by value because the returned lambda is used after this call has
  // ended.
  auto ints = [](void (VQSystem::*g)(int&) const) {
    return [g](const VQSystem& s) {
      int v = 0;
      (s.*g)(v);
      return std::to_string(v);
    };
  };
  const Case cases[] = {
      {"SetSpecialWeights(1)", [](VQSystem& s) { s.SetSpecialWeights(1); },
       ints(&VQSystem::GetSpecialWeights), "0", "1"},
      {"SetClipLevels(0.2,0.7)", [](VQSystem& s) { s.ApplyClipLevels(0.2, 0.7); },
       [](const VQSystem& s) {
         // The two texts of this row are formatted differently. The fake device receives floats
         // and prints them with %g, so 0.2 appears as "0.2" in the call, while to_string writes
         // six decimals and gives "0.200000" here.
         double lo, hi;
         s.GetClipLevels(lo, hi);
         return std::to_string(lo) + " " + std::to_string(hi);
       },
       "0.160000 0.840000", "0.200000 0.700000"},
      {"SetWidthAdjustFactor(1.3)", [](VQSystem& s) { s.ApplyWidthAdjustFactor(1.3); },
       [](const VQSystem& s) {
         double f;
         s.GetWidthAdjustFactor(f);
         return std::to_string(f);
       },
       "1.000000", "1.300000"},
      {"SetKEConversion(2,0.5)", [](VQSystem& s) { s.ApplyKEConversion(2, 0.5); },
       [](const VQSystem& s) {
         unsigned char t;
         double f;
         s.GetKEConversion(t, f);
         // The unsigned char is promoted to int by to_string, so type 2 prints as the digit 2 and
         // not as a control character.
         return std::to_string(t) + " " + std::to_string(f);
       },
       "0 0.000000", "2 0.500000"},
      {"SetWidth(50,0)", [](VQSystem& s) { s.SetWidth(50); }, ints(&VQSystem::GetWidth), "1", "50"},
      {"SetDelay(1000,0)", [](VQSystem& s) { s.SetDelay(1000); }, ints(&VQSystem::GetDelay), "1", "1000"},
      {"SetGain(5)", [](VQSystem& s) { s.SetGain(5); }, ints(&VQSystem::GetGain), "1", "5"},
      {"SetNoiseClip(1)", [](VQSystem& s) { s.SetNoiseClip(1); }, ints(&VQSystem::GetNoiseClip), "0", "1"},
      {"SetTruncSize(2)", [](VQSystem& s) { s.SetTruncSize(2); }, ints(&VQSystem::GetTruncSize), "0", "2"},
      {"SetBackgroundSub(1)", [](VQSystem& s) { s.SetBackgroundSub(1); }, ints(&VQSystem::GetBackgroundSub),
       "0", "1"},
      {"SetDiameterSelect(2)", [](VQSystem& s) { s.SetDiameterSelect(2); },
       ints(&VQSystem::GetDiameterSelect), "1", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Cuts the expected call at the parenthesis, "SetWidth(50,0)" to "SetWidth", since answers is
    // keyed by the bare operation name.
    const std::string op = std::string(c.call).substr(0, std::string(c.call).find('('));
    VQSystem none;
    c.set(none);
    EXPECT_EQ(c.before, c.get(none));

    VQSystem refusing;
    auto* d = new FakeDevice(&refusing);
    d->answers[op] = 2;
    refusing.AttachDevice(d);
    c.set(refusing);
    EXPECT_EQ(c.before, c.get(refusing));

    // The rows share sys and dev, so the log is emptied first. The comparison then also proves
    // that the setter made exactly one device call.
    dev->ClearCalls();
    c.set(sys);
    EXPECT_EQ(std::vector<std::string>{c.call}, dev->Calls());
    EXPECT_EQ(c.after, c.get(sys));
  }
}

TEST_F(SystemWithDevice, PinholeTakesStoredOrDefaultPlaneSettings) {
  RecordingHooks hooks;
  // The plane is chosen before the pinhole because width and delay are sent with the plane as
  // second argument, which is 1 in the calls expected below.
  sys.SelectProfilePlane(1);
  sys.SetPinhole(1);  // a new code on the focal plane: its defaults
  dev->ClearCalls();
  hooks.calls.clear();

  sys.SetPinhole(2);
  // The pinhole is switched first and its settings follow, as the answer to the switch decides
  // whether they are sent. Four device calls lead to a single redraw.
  std::vector<std::string> expected = {"TogglePinhole(2)", "SetGain(12)", "SetWidth(96,1)",
                                       "SetDelay(601,1)"};
  EXPECT_EQ(expected, dev->Calls());
  EXPECT_EQ(std::vector<std::string>{"update 1"}, hooks.calls);
  int pinhole = 0, width = 0, delay = 0, gain = 0;
  sys.GetPinhole(pinhole);
  sys.GetWidth(width);
  sys.GetDelay(delay);
  sys.GetGain(gain);
  EXPECT_EQ(2, pinhole);
  EXPECT_EQ(96, width);
  EXPECT_EQ(601, delay);
  EXPECT_EQ(12, gain);

  // The same code again re-sends what the plane holds.
  sys.SetWidth(40);
  dev->ClearCalls();
  sys.SetPinhole(2);
  // Only the width differs from the first switch to code 2: the 40 set above replaces the default
  // 96, while gain 12 and delay 601 are still the plane's values. Repeating a code therefore does
  // not bring the defaults back.
  expected = {"TogglePinhole(2)", "SetGain(12)", "SetWidth(40,1)", "SetDelay(601,1)"};
  EXPECT_EQ(expected, dev->Calls());

  // A refused switch changes nothing and redraws nothing.
  dev->answers["TogglePinhole"] = 2;
  dev->ClearCalls();
  hooks.calls.clear();
  sys.SetPinhole(3);
  EXPECT_EQ(std::vector<std::string>{"TogglePinhole(3)"}, dev->Calls());
  EXPECT_TRUE(hooks.calls.empty());
  sys.GetPinhole(pinhole);
  EXPECT_EQ(2, pinhole);
}

// Plane 0 is selected in a fresh data set, so no plane call is needed. The delay default goes with
// the pinhole code and does not rise with it: 1361 for code 3, 609 for code 4.
TEST_F(SystemWithDevice, PinholeDefaultsOfTheReferencePlane) {
  sys.SetPinhole(3);
  std::vector<std::string> expected = {"TogglePinhole(3)", "SetGain(12)", "SetWidth(95,0)",
                                       "SetDelay(1361,0)"};
  EXPECT_EQ(expected, dev->Calls());
  sys.SetPinhole(4);
  int delay = 0;
  sys.GetDelay(delay);
  EXPECT_EQ(609, delay);
}

TEST_F(SystemWithDevice, SelectProfilePlane) {
  RecordingHooks hooks;
  sys.SelectProfilePlane(0);  // already selected: nothing at all
  sys.SelectProfilePlane(2);  // no such plane
  EXPECT_TRUE(dev->Calls().empty());
  EXPECT_TRUE(hooks.calls.empty());

  sys.SelectProfilePlane(1);
  // After the plane switch come the plane's gain, width and delay, then its pinhole code followed
  // by the same three again, the sequence SetPinhole produces. The values are the fresh ones: 1
  // for the settings and 0 for the pinhole.
  const std::vector<std::string> expected = {"SetProfilePlane(1)", "SetGain(1)",       "SetWidth(1,1)",
                                             "SetDelay(1,1)",      "TogglePinhole(0)", "SetGain(1)",
                                             "SetWidth(1,1)",      "SetDelay(1,1)"};
  EXPECT_EQ(expected, dev->Calls());
  int plane = -1;
  sys.GetProfilePlane(plane);
  EXPECT_EQ(1, plane);
  EXPECT_EQ(2u, hooks.calls.size());

  // With the plane switch refused, the sequence stops after its first call and the selected plane
  // stays 1.
  dev->answers["SetProfilePlane"] = 2;
  dev->ClearCalls();
  sys.SelectProfilePlane(0);
  sys.GetProfilePlane(plane);
  EXPECT_EQ(1, plane);
  EXPECT_EQ(1u, dev->Calls().size());
}

TEST_F(SystemWithDevice, WavelengthIsKeptOnlyAtTheFinalStep) {
  dev->focalLength = 25.4f;
  // Results must exist beforehand, or the final check that a new wavelength discards them would
  // prove nothing.
  sys.RunFocus();
  ASSERT_EQ(1, sys.HasResults());
  float step = 1.0f;
  // This call passes step 1 and live 1, the later ones step 2 and live 0. The device accepts it
  // with 0, yet neither wavelength nor focal length is stored and the results survive.
  EXPECT_EQ(0, sys.SetWavelength(632.8, &step, 1));
  EXPECT_EQ(2.0f, step);  // the device's answer comes back
  double nm = 0, focal = 0;
  sys.GetWavelength(nm);
  sys.GetFocalLength(focal);
  EXPECT_EQ(-1.0, nm);
  EXPECT_EQ(0.0, focal);
  EXPECT_EQ(1, sys.HasResults());

  step = 2.0f;
  dev->answers["SetWavelength"] = 4;
  EXPECT_EQ(4, sys.SetWavelength(632.8, &step, 0));
  sys.GetWavelength(nm);
  EXPECT_EQ(-1.0, nm);

  dev->answers["SetWavelength"] = 0;
  step = 2.0f;
  EXPECT_EQ(0, sys.SetWavelength(632.8, &step, 0));
  sys.GetWavelength(nm);
  sys.GetFocalLength(focal);
  EXPECT_EQ(632.8, nm);
  // The device reports a float and the data set returns a double. 25.4f widened to double is not
  // equal to 25.4, so the value is narrowed again before the comparison.
  EXPECT_EQ(25.4f, static_cast<float>(focal));
  EXPECT_EQ(0, sys.HasResults());  // a new wavelength invalidates the results

  VQSystem none;
  step = 2.0f;
  // Without a device the answer is 2 and the step is left as passed in. StoreDetectorRecord and
  // AcquireSecondMoments answer the same code in that situation.
  EXPECT_EQ(2, none.SetWavelength(632.8, &step, 0));
  EXPECT_EQ(2.0f, step);
}

TEST_F(SystemWithDevice, StoredRecordsKeepTextsWithinTheirFields) {
  VQLensRecord lens;
  std::memset(lens.bytes, 'x', sizeof lens.bytes);  // no terminators anywhere
  sys.GetLensRecord(lens);
  ASSERT_EQ(0, lens.bytes[4]);  // the kept record starts zeroed

  VQLensRecord in;
  std::memset(in.bytes, 'A', sizeof in.bytes);
  // The four bytes are "S12" and its terminator, filling 35 to 38. The serial field runs to 45, so
  // 39 to 45 still hold 'A' in the input but must stay 0 in the kept record.
  std::memcpy(in.bytes + 35, "S12", 4);  // a terminated serial: the bytes after it are not copied
  dev->answers["StoreLensRecord"] = 17;
  // Unlike the device setters, storing keeps the record even when the device fails: code 17 goes
  // back to the caller, and the reads below still find the new bytes. Slot -1 reaches the device
  // unchanged.
  EXPECT_EQ(17, sys.StoreLensRecord(in, -1));
  EXPECT_EQ("StoreLensRecord(-1)", dev->Calls().back());
  sys.GetLensRecord(lens);
  for (int i = 4; i < 35; ++i) ASSERT_EQ('A', lens.bytes[i]) << i;  // an unterminated name: the whole field
  EXPECT_EQ(0, std::memcmp(lens.bytes + 35, "S12", 4));
  for (int i = 39; i < 46; ++i) ASSERT_EQ(0, lens.bytes[i]) << i;
  for (int i = 46; i < 253; ++i) ASSERT_EQ('A', lens.bytes[i]) << i;

  VQSystem none;
  VQDetectorRecord det;
  det.bytes[2] = 3;
  // The record is kept without a device as well, although the call answers 2.
  EXPECT_EQ(2, none.StoreDetectorRecord(det, 0));
  VQDetectorRecord kept;
  none.GetDetectorRecord(kept);
  EXPECT_EQ(3, kept.bytes[2]);
}

TEST(SystemAccessors, AxisOffsetsAreStoredWithTheirBias) {
  VQSystem s;
  s.SetAxisOffsets(-15000, 15000, 0, 12);
  int a, b, c, d;
  s.GetAxisOffsets(a, b, c, d);
  EXPECT_EQ(-15000, a);
  EXPECT_EQ(15000, b);
  EXPECT_EQ(0, c);
  EXPECT_EQ(12, d);
  // The stored form is the offset plus 15000, so 0 reads back as -15000, 30000 as 15000 and 15001
  // as 1. Offsets from -15000 to 15000 thus become nonnegative numbers.
  s.SetStoredAxisOffsets(0, 30000, 15000, 15001);  // as the head record keeps them
  s.GetAxisOffsets(a, b, c, d);
  EXPECT_EQ(-15000, a);
  EXPECT_EQ(15000, b);
  EXPECT_EQ(0, c);
  EXPECT_EQ(1, d);
}

TEST(SystemAccessors, PointingTablesCheckTheIndex) {
  VQSystem s;
  // 600 is the last valid index of a 601-entry table. Writes to 601 and -1 are dropped, and reads
  // there leave the caller's variables alone, which the -1 put into ax further down makes visible.
  s.SetPointingValues(600, 1, 2, 3, 4);
  s.SetPointingRelValues(0, 5, 6, 7, 8);
  s.SetPointingValues(601, 9, 9, 9, 9);
  s.SetPointingValues(-1, 9, 9, 9, 9);
  float ax = -1, ay = -1, tx = -1, ty = -1;
  s.GetPointingValues(600, ax, ay, tx, ty);
  EXPECT_EQ(1.0f, ax);
  EXPECT_EQ(4.0f, ty);
  s.GetPointingRelValues(0, ax, ay, tx, ty);
  EXPECT_EQ(5.0f, ax);
  EXPECT_EQ(8.0f, ty);
  ax = -1;
  s.GetPointingValues(601, ax, ay, tx, ty);
  s.GetPointingRelValues(-1, ax, ay, tx, ty);
  EXPECT_EQ(-1.0f, ax);

  VQPointingSample sample{1, 2, 3, 4};
  s.SetPointingSample(601, sample);
  s.SetPointingSample(3, sample);
  VQPointingSample out;
  s.GetPointingSample(3, out);
  EXPECT_EQ(3.0f, out.rearX);
  // A count may be 601 although an index may not. Values outside are clamped, not rejected: -5
  // becomes 0 and 700 becomes 601.
  for (int count : {-5, 0, 601, 700}) {
    s.SetPointingSampleCount(count);
    EXPECT_EQ(count < 0 ? 0 : (count > 601 ? 601 : count), s.GetPointingSampleCount());
  }
}

TEST(SystemAccessors, IdentitySlotsAndHeadSlotNames) {
  VQSystem s;
  VQLensInfo lens;
  lens.name = "Lens B";
  lens.serial = "LB";
  s.SetLensSlot(lens, 2);
  s.SetLensSlot(lens, 3);  // no such slot
  VQLensInfo out;
  out.name = "untouched";
  s.GetLensSlot(out, 3);
  EXPECT_EQ("untouched", out.name);
  s.GetLensSlot(out, 2);
  EXPECT_EQ("Lens B", out.name);
  EXPECT_EQ("LB", out.serial);

  s.SetHeadInfo("Head", 4, "H-1", 0.0508);
  VQHeadInfo names;
  // SetHeadSlotNames takes over the lens and detector slot names but not the head's own name,
  // which is why GetHeadInfo still returns "Head" below.
  names.name = "ignored";
  names.currentLensName = "current lens";
  names.detectorSlotNames[2] = "det 3";
  s.SetHeadSlotNames(names);
  VQHeadInfo got;
  s.GetHeadSlotNames(got);
  EXPECT_EQ("current lens", got.currentLensName);
  EXPECT_EQ("det 3", got.detectorSlotNames[2]);
  std::string name, serial;
  int type = 0;
  s.GetHeadInfo(name, type, serial);
  EXPECT_EQ("Head", name);
  EXPECT_EQ(4, type);

  struct Gain {
    int type;
    int maxGain;
  };
  // The gain limit follows the detector type: 12, 9 and 6 for types 1, 2 and 3. The unset type -1
  // gets 12, like type 1.
  for (Gain g : {Gain{1, 12}, Gain{2, 9}, Gain{3, 6}, Gain{-1, 12}}) {
    s.SetDetectorInfo("D", g.type, "S", 400, 1100);
    int gain = 0;
    s.GetMaxGain(gain);
    EXPECT_EQ(g.maxGain, gain) << g.type;
  }
}

TEST(SystemAccessors, ColoursAndFontReachTheDrawingResources) {
  RecordingHooks hooks;
  VQSystem s;
  s.SetPlotColors(0x00FF00, 0x101010);
  s.SetAxisColors(1, 2, 3);
  s.SetFontName("Arial");
  auto color = [](int id, COLORREF c) { return "color " + std::to_string(id) + "=" + std::to_string(c); };
  // The background is sent before the plot colour, although it is the second argument. Comparing
  // the whole list also shows that these setters request no redraw and that constructing the data
  // set sends nothing.
  const std::vector<std::string> expected = {color(VQRES_COLOR_BKGND, 0x101010),
                                             color(VQRES_COLOR_PLOT, 0x00FF00),
                                             color(VQRES_COLOR_X, 1),
                                             color(VQRES_COLOR_Y, 2),
                                             color(VQRES_COLOR_R, 3),
                                             "face Arial"};
  EXPECT_EQ(expected, hooks.calls);
}

TEST(SystemAccessors, PowerCalibrationClearsTogether) {
  VQSystem s;
  s.SetPowerCalFactor(2.0f);
  s.SetPowerCalPower(5.0f);
  s.SetPowerCalUnit(2);
  // The number is kept as given and not reduced to 1. Setting 0 later also resets the power to 0
  // and the unit to -1, the unit's value in a fresh data set.
  s.SetPowerCalibrated(3);
  EXPECT_EQ(3, s.IsPowerCalibrated());
  float power = 0;
  s.GetPowerCalPower(power);
  EXPECT_EQ(5.0f, power);
  s.SetPowerCalibrated(0);
  int unit = 0;
  s.GetPowerCalPower(power);
  s.GetPowerCalUnit(unit);
  EXPECT_EQ(0.0f, power);
  EXPECT_EQ(-1, unit);
}

TEST_F(SystemWithDevice, SecondMomentAcquisition) {
  unsigned char profile[500];
  // 255 is the largest sample and checks the widening to int: read as a signed char it would come
  // back as -1.
  std::memset(profile, 255, sizeof profile);
  EXPECT_EQ(0, sys.SetSecMomProfile(profile));
  dev->secMom.width = 7;
  dev->secMom.adjusted[3] = 42;
  EXPECT_EQ(0, sys.AcquireSecondMoments());
  EXPECT_EQ(1, sys.HasSecMomData());
  VQSecMomResult r;
  sys.GetSecMomResult(r);
  // The fake device puts back the raw samples it was given when it fills in its result, so these
  // values come from SetSecMomProfile and must survive the acquisition.
  for (int v : r.raw) ASSERT_EQ(255, v);
  EXPECT_EQ(7, r.width);
  EXPECT_EQ(42, r.adjusted[3]);

  dev->answers["GetSecondMoments"] = 2;
  EXPECT_EQ(2, sys.AcquireSecondMoments());
  // A failed acquisition only withdraws the flag. Callers have to ask HasSecMomData before using
  // the record, since its old numbers remain readable.
  EXPECT_EQ(0, sys.HasSecMomData());
  sys.GetSecMomResult(r);
  EXPECT_EQ(7, r.width);  // the old values stay in the record

  VQSystem none;
  EXPECT_EQ(2, none.AcquireSecondMoments());
}

}  // namespace
