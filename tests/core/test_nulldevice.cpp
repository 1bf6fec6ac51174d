// The device of a program without an instrument: fixed answers, nothing touched.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/VQNullDevice.h"
#include "core/VQSystem.h"

namespace {

// Out-arguments filled with a pattern before each call; the null device must leave them.
struct OutArgs {
  std::string text = "kept";
  float f[4] = {1.5f, 2.5f, 3.5f, 4.5f};
  int position = 77;
  unsigned char profile[500];
  VQFocusPoints points;
  VQFocusResults results;
  VQSecMomResult secMom;
  float step = 2.0f;

  // Moves one element in several records away from its construction value, so that a call that
  // clears or refills a record shows up as well as one that writes results into it.
  OutArgs() {
    std::memset(profile, 0xA5, sizeof profile);
    points.basePosition = 5;
    points.widthX[0] = 9;
    results.m2[0] = 1.25;
    secMom.raw[0] = 42;
    secMom.width = 3;
  }
  // Compares the simple values with a newly built object and the records with the literals set in
  // the constructor. waistLocation, focalLength and adjusted were not set there, so they must
  // still hold their construction values of -1, 0 and 0.
  bool Untouched() const {
    OutArgs fresh;
    return text == fresh.text && std::memcmp(f, fresh.f, sizeof f) == 0 && position == fresh.position &&
           std::memcmp(profile, fresh.profile, sizeof profile) == 0 && points.basePosition == 5 &&
           points.widthX[0] == 9 && points.waistLocation[0] == -1 && results.m2[0] == 1.25 &&
           results.focalLength == 0.0 && secMom.raw[0] == 42 && secMom.width == 3 &&
           secMom.adjusted[0] == 0 && step == fresh.step;
  }
};

// Wrapping each call in a lambda brings operations with different parameters into one table. The
// number serves the failure trace; the answer is the exact return code expected.
struct Slot {
  int number;
  int answer;
  std::function<int(VQDevice&, OutArgs&)> call;
};

// Most operations answer 2. The others have codes of their own: 14 and 13 for the detector and
// lens slots, 5 for a focus run, 4 for the wavelength, 1 for Init and Reset, 0 for OnLoadSettings
// and 35 for the axis offsets. A caller can tell them apart, so changing one of them must show
// here.
TEST(NullDeviceTest, EveryOperationAnswersItsFixedCodeAndTouchesNothing) {
  const Slot slots[] = {
      {0, 2, [](VQDevice& d, OutArgs& o) { return d.GetDllVersion(o.text); }},
      {1, 2, [](VQDevice& d, OutArgs& o) { return d.GetAzimuth(&o.f[0]); }},
      {2, 2, [](VQDevice& d, OutArgs& o) { return d.GetPositions(&o.f[0], &o.f[1], &o.f[2], &o.f[3]); }},
      {3, 2,
       [](VQDevice& d, OutArgs& o) { return d.GetScaledPositions(&o.f[0], &o.f[1], &o.f[2], &o.f[3]); }},
      {4, 2, [](VQDevice& d, OutArgs& o) { return d.GetProfile(o.profile); }},
      {5, 2, [](VQDevice& d, OutArgs& o) { return d.GetPower(&o.f[0]); }},
      {6, 2, [](VQDevice& d, OutArgs& o) { return d.GetFocalLength(&o.f[0]); }},
      {7, 2, [](VQDevice& d, OutArgs& o) { return d.GetLensPosition(&o.position); }},
      {8, 14, [](VQDevice& d, OutArgs&) { return d.SelectDetectorSlot(3); }},
      {9, 13, [](VQDevice& d, OutArgs&) { return d.SelectLensSlot(0); }},
      {10, 5, [](VQDevice& d, OutArgs&) { return d.RunFocus(); }},
      {11, 2, [](VQDevice& d, OutArgs&) { return d.RunCurveFit(); }},
      {12, 2, [](VQDevice& d, OutArgs& o) { return d.GetFocusData(&o.points); }},
      {13, 2, [](VQDevice& d, OutArgs& o) { return d.GetFocusResults(&o.results); }},
      {14, 2, [](VQDevice& d, OutArgs&) { return d.SetClipLevels(0.16f, 0.84f); }},
      {15, 2, [](VQDevice& d, OutArgs&) { return d.SetDetectorPower(1); }},
      {16, 2, [](VQDevice& d, OutArgs&) { return d.SetKEConversion(1, 2.0); }},
      {17, 2, [](VQDevice& d, OutArgs&) { return d.SetWidthAdjustFactor(1.0); }},
      {18, 2, [](VQDevice& d, OutArgs&) { return d.SetSpecialWeights(1); }},
      {19, 2, [](VQDevice& d, OutArgs&) { return d.MoveLens(800); }},
      {20, 2, [](VQDevice& d, OutArgs&) { return d.TogglePinhole(1); }},
      {21, 2, [](VQDevice& d, OutArgs&) { return d.SetWidth(50, 0); }},
      {22, 2, [](VQDevice& d, OutArgs&) { return d.SetDelay(100, 1); }},
      {23, 2, [](VQDevice& d, OutArgs&) { return d.SetGain(4); }},
      {24, 2, [](VQDevice& d, OutArgs&) { return d.SetProfilePlane(1); }},
      {25, 2, [](VQDevice& d, OutArgs&) { return d.SetSecMomSource(1); }},
      {26, 2, [](VQDevice& d, OutArgs&) { return d.SetNoiseClip(1); }},
      {27, 2, [](VQDevice& d, OutArgs&) { return d.SetTruncSize(2); }},
      {28, 2, [](VQDevice& d, OutArgs&) { return d.SetBackgroundSub(1); }},
      {29, 2, [](VQDevice& d, OutArgs&) { return d.SetDiameterSelect(1); }},
      {30, 2, [](VQDevice& d, OutArgs&) { return d.Reserved1(0); }},
      {31, 2, [](VQDevice& d, OutArgs&) { return d.SetProfileSelect(1); }},
      {32, 2, [](VQDevice& d, OutArgs& o) { return d.GetSecondMoments(&o.secMom); }},
      {33, 2, [](VQDevice& d, OutArgs&) { return d.StoreDetectorRecord(-1); }},
      {34, 2, [](VQDevice& d, OutArgs&) { return d.StoreLensRecord(-1); }},
      {35, 4, [](VQDevice& d, OutArgs& o) { return d.SetWavelength(632.8, &o.step, 1); }},
      {36, 1, [](VQDevice& d, OutArgs&) { return d.Init(); }},
      {37, 1, [](VQDevice& d, OutArgs&) { return d.Reset(); }},
      {38, 0, [](VQDevice& d, OutArgs&) { return d.OnLoadSettings(); }},
      {39, 35, [](VQDevice& d, OutArgs&) { return d.SetAxisOffsets(15000, 15000, 15000, 15000); }},
  };
  VQSystem owner;
  VQFocusResults ownerResults;
  owner.GetFocusResults(ownerResults);
  // The device stays on the stack and is not attached to the owner, which would otherwise take it
  // over and delete it. Being declared later, it is also destroyed before the owner it points to.
  VQNullDevice device(&owner);
  EXPECT_EQ(device.GetOwner(), &owner);
  for (const auto& slot : slots) {
    SCOPED_TRACE(testing::Message() << "slot " << slot.number);
    // New arguments for each slot, so that a value changed by one call is not blamed on the next.
    OutArgs out;
    EXPECT_EQ(slot.call(device, out), slot.answer);
    EXPECT_TRUE(out.Untouched());
    // Checked after each call, so neither Init nor Reset may turn the null device into an open
    // one.
    EXPECT_EQ(device.IsOpen(), 0);
  }
  // Nothing reached the owner either.
  float upper = 9, lower = 9;
  // Both variables start at 9, so the zeros below prove that the getter wrote them and that the
  // owner's scan range is still empty after the RunFocus call in slot 10.
  owner.GetFocusScanRange(upper, lower);
  EXPECT_EQ(upper, 0.0f);
  EXPECT_EQ(lower, 0.0f);
  EXPECT_EQ(owner.HasResults(), 0);
}

// Deleting through the base pointer relies on a virtual destructor in VQDevice. A null owner must
// be accepted by the constructor, and GetOwner and Init must work with it.
TEST(NullDeviceTest, DeletesThroughTheInterface) {
  VQDevice* device = new VQNullDevice(nullptr);
  EXPECT_EQ(device->GetOwner(), nullptr);
  EXPECT_EQ(device->Init(), 1);
  delete device;
}

}  // namespace
