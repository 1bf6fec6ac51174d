// The device of a program without an instrument: every operation answers a fixed code and
// touches nothing (no out-argument, no owner, no open flag).
#pragma once

#include "core/VQDevice.h"

// Overrides every pure virtual operation of VQDevice, which is what allows an object of it to be
// created. An operation added to the interface needs an override here too, or the class becomes
// abstract.
class VQNullDevice final : public VQDevice {
 public:
  // The owner is only stored. SetOpen is never called in this class, so IsOpen keeps answering 0
  // for the object's whole life.
  explicit VQNullDevice(VQSystem* owner) : VQDevice(owner) {}

  // The virtual slots follow the declaration order in VQDevice, not the order here; override turns
  // a signature that drifts from the interface into a compile error.
  int GetDllVersion(std::string& text) override;
  int GetAzimuth(float* azimuth) override;
  int GetPositions(float* frontX, float* frontY, float* rearX, float* rearY) override;
  int GetScaledPositions(float* s0, float* s1, float* s2, float* s3) override;
  // An array parameter is really a pointer, so this matches the definition taking unsigned char*,
  // and the size is not checked.
  int GetProfile(unsigned char profile[kProfileSize]) override;
  int GetPower(float* counts) override;
  int GetFocalLength(float* focalLength) override;
  int GetLensPosition(int* position) override;
  int SelectDetectorSlot(char entry) override;
  int SelectLensSlot(char slot) override;
  int RunFocus() override;
  int RunCurveFit() override;
  int GetFocusData(VQFocusPoints* points) override;
  int GetFocusResults(VQFocusResults* results) override;
  int SetClipLevels(float low, float high) override;
  int SetDetectorPower(unsigned char on) override;
  int SetKEConversion(unsigned char type, double factor) override;
  int SetWidthAdjustFactor(double factor) override;
  int SetSpecialWeights(int on) override;
  int MoveLens(int position) override;
  int TogglePinhole(int code) override;
  int SetWidth(int width, int plane) override;
  int SetDelay(int delay, int plane) override;
  int SetGain(int gain) override;
  int SetProfilePlane(int plane) override;
  int SetSecMomSource(int source) override;
  int SetNoiseClip(int value) override;
  int SetTruncSize(int value) override;
  int SetBackgroundSub(int value) override;
  int SetDiameterSelect(int value) override;
  int Reserved1(int value) override;
  int SetProfileSelect(int value) override;
  int GetSecondMoments(VQSecMomResult* result) override;
  int StoreDetectorRecord(int slot) override;
  int StoreLensRecord(int slot) override;
  int SetWavelength(double nm, float* step, int live) override;
  int Init() override;
  int Reset() override;
  int OnLoadSettings() override;
  int SetAxisOffsets(int a, int b, int c, int d) override;
  // Virtual through the base, so deleting by a VQDevice pointer is correct; the owner is not
  // deleted with it.
  ~VQNullDevice() override = default;
};
