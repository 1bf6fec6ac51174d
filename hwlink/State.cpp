// The state record: hardware initialisation, the refresh for reading and the application
// of a received record with its converter registers.
#include <cmath>
#include <cstring>

#include "hwlink/Library.h"
#include "platform/win/numeric.h"

namespace hwl {
namespace {

using S = VQStateRecord;

// Converter defaults of the initialisation.
constexpr uint8_t kDefaultClipHighReg = 173;
constexpr uint8_t kDefaultClipLowReg = 82;
constexpr int32_t kDefaultDelay = 3000;
constexpr uint8_t kDefaultRegA02A = 196;
constexpr uint8_t kDefaultWidth = 20;
constexpr uint8_t kNoDetectorAnswer = 0xFF;

bool LensTypeSetsRefit(const VQLensRecord& lens) {
  const char* text = reinterpret_cast<const char*>(lens.bytes + VQLensRecord::kName);
  return std::memcmp(text, "1S", 2) == 0 || std::memcmp(text, "2S", 2) == 0 ||
         std::memcmp(text, " A", 2) == 0;
}

bool Within(double v, double lo, double hi) { return v >= lo && v <= hi; }  // false for NaN

}  // namespace

bool HwLink::HasScanGeometry() const {
  return Within(ScanStepFactor(), kScanStepMin, kScanStepMax) &&
         Within(ScanOffset(), -kPlaneOffsetMax, kPlaneOffsetMax);
}

bool HwLink::HasPositionScale() const {
  return Within(positionScale, kPositionScaleUnit * kWidthAdjustMin, kPositionScaleUnit * kWidthAdjustMax);
}

bool HwLink::HasWavelength() const { return wavelength > 0.0 && wavelength <= kWavelengthMax; }

int HwLink::ReadAzimuth(double* azimuth) {
  uint16_t counts = 0;
  const int answer = transport.ReadConverter(0, &counts);
  if (answer == kTransferOk) *azimuth = AzimuthFromCounts(*this, counts);
  return answer;
}

void HwLink::WriteConverterRegisters() {
  transport.WriteRegisterByte(kRegClipHigh, state.bytes[S::kRegA020]);
  transport.WriteRegisterByte(kRegClipLow, state.bytes[S::kRegA021]);
  transport.WriteRegisterWord(kRegDelayPlane0, static_cast<uint16_t>(state.Get<int32_t>(S::kRegA025)));
  transport.WriteRegisterWord(kRegDelayPlane1, static_cast<uint16_t>(state.Get<int32_t>(S::kRegA026)));
  transport.WriteRegisterByte(kRegA02A, state.bytes[S::kRegA02A]);
  transport.WriteRegisterByte(kRegWidthPlane0, state.bytes[S::kRegA028]);
  transport.WriteRegisterByte(kRegWidthPlane1, state.bytes[S::kRegA029]);
  transport.WriteGainMode(state.bytes[S::kGainCode]);
}

int32_t HwLink::InitHardware() {
  // 1. The device must be the scan head.
  if (!transport.DeviceCheck()) return CNV_INIT_DEVICE_CHECK_FAILED;

  // 2. Defaults (the clip levels hold percent until the first received record).
  wavelength = kDefaultWavelength;
  state.Set<double>(S::kWavelength, wavelength);
  state.Set<float>(S::kClipLow, 16.0f);
  state.Set<float>(S::kClipHigh, 84.0f);
  widthAdjust = 1.0;
  state.Set<double>(S::kWidthAdjust, widthAdjust);
  positionScale = kPositionScaleUnit;
  state.Set<int32_t>(S::kConstant, 1);
  initialised = true;
  profileChannel = 1;
  secMom.backgroundOn = 1;
  secMom.truncWide = 1;
  secMom.truncOn = 1;

  // 3. Detector present and ready.
  uint8_t detectorByte = 0;
  if (!transport.ReadDetectorByte(&detectorByte)) return CNV_INIT_NO_DETECTOR;
  if (detectorByte == 0) {
    if (!transport.ReadDetectorByte(&detectorByte)) return CNV_INIT_NO_DETECTOR;
    if (detectorByte == 0) return CNV_INIT_FAILED;
  }

  // 4. Converter defaults, into the image and the device.
  state.bytes[S::kRegA020] = kDefaultClipHighReg;
  state.bytes[S::kRegA021] = kDefaultClipLowReg;
  state.Set<int32_t>(S::kRegA025, kDefaultDelay);
  state.Set<int32_t>(S::kRegA026, kDefaultDelay);
  state.bytes[S::kRegA02A] = kDefaultRegA02A;
  state.bytes[S::kRegA028] = kDefaultWidth;
  state.bytes[S::kRegA029] = kDefaultWidth;
  gainCode = 0;
  state.bytes[S::kGainCode] = gainCode;
  state.Set<int32_t>(S::kSpecialWeights, specialWeights);
  WriteConverterRegisters();

  // 5. Home the lens; 0xFF means no detector.
  uint8_t recal = 0;
  if (!transport.LensRecalibration(1, &recal)) return CNV_INIT_FAILED;
  if (recal == kNoDetectorAnswer) return CNV_INIT_NO_DETECTOR;

  // 6. Park the lens at its start position.
  uint16_t position = 0;
  transport.ReadMotorPosition(&position);
  motorPosition = kInitMotorPosition;
  uint16_t reached = 0;
  transport.MoveMotor(static_cast<uint16_t>(kInitMotorPosition), &reached);
  if (transport.ReadMotorPosition(&position)) state.Set<int32_t>(S::kMotorPosition, position);

  // 7. Identity records. Without them nothing can be measured: a head whose memory cannot
  //    be read is not ready.
  if (ReadHeadRecords() != 1) return CNV_INIT_FAILED;

  // 8. Lens optics for the current wavelength.
  LensOptics(*this);

  // 9. Lenses that need the far-field refit.
  if (LensTypeSetsRefit(lens)) refitFlag = 1;

  // 10. Reference distances of the focus computation.
  lensDistanceSum =
      lens.Get<double>(VQLensRecord::kLensDistance1) + lens.Get<double>(VQLensRecord::kLensDistance2) +
      lens.Get<double>(VQLensRecord::kLensDistance3) + head.Get<double>(VQHeadRecord::kLensDistance);
  backDistance =
      head.Get<double>(VQHeadRecord::kBackDistance) + lens.Get<double>(VQLensRecord::kBackDistance);

  return CNV_INIT_READY;
}

void HwLink::RefreshState() {
  state.Set<double>(S::kWavelength, wavelength);
  state.Set<int32_t>(S::kFocusValid, focusValid);
  state.Set<int32_t>(S::kMotorPosition, motorPosition);
  state.Set<int32_t>(S::kConstant, 1);
  double azimuth = 0.0;
  if (ReadAzimuth(&azimuth) == kTransferOk) state.Set<double>(S::kAzimuth, azimuth);
  state.Set<double>(S::kClipFactor, clipFactor);
  state.bytes[S::kGainCode] = gainCode;
  state.Set<int32_t>(S::kSpecialWeights, specialWeights ? 1 : 0);
  state.Set<int32_t>(S::kPassMode, secMom.passMode);
  state.Set<int32_t>(S::kProfileChannel, profileChannel);
  state.Set<int32_t>(S::kProfileReady, secMom.profileReady);
  state.Set<int32_t>(S::kSource, secMom.source);
  state.Set<int32_t>(S::kTruncWide, secMom.truncWide);
  state.Set<int32_t>(S::kNoiseClip, secMom.noiseClip);
  state.Set<int32_t>(S::kTruncOn, secMom.truncOn);
  state.Set<int32_t>(S::kBackgroundOn, secMom.backgroundOn);
  state.Set<int32_t>(S::kDiameterSelect, secMom.diameterSelect);
}

void HwLink::ApplyState(const void* record) {
  const uint8_t* in = static_cast<const uint8_t*>(record);

  // 1. Wavelength.
  wavelength = LoadAt<double>(in, S::kWavelength);
  state.Set<double>(S::kWavelength, wavelength);

  // 2. Clip registers from the clip levels (fractions).
  const float high = LoadAt<float>(in, S::kClipHigh);
  const float low = LoadAt<float>(in, S::kClipLow);
  const double highReg = static_cast<double>(high * 100.0f - 50.0f) / 0.196;
  const double lowReg = static_cast<double>(low * 100.0f) / 0.196 + 1.0;
  state.bytes[S::kRegA020] = static_cast<uint8_t>(vq::TruncToInt32(highReg) & 0xFF);
  state.bytes[S::kRegA021] = static_cast<uint8_t>(vq::TruncToInt32(lowReg) & 0xFF);

  // 3. The fields the record sets: 28; 30..53 (clip levels, width adjust, clip factor);
  //    56..107 (delays, widths, gain, special weights, options).
  state.bytes[S::kClipType] = in[S::kClipType];
  std::memcpy(state.bytes + S::kClipLow, in + S::kClipLow, S::kRegA020 - S::kClipLow);
  std::memcpy(state.bytes + S::kRegA025, in + S::kRegA025, S::kAppliedBytes - S::kRegA025);
  clipFactor = LoadAt<double>(in, S::kClipFactor);
  gainCode = in[S::kGainCode];
  secMom.passMode = LoadAt<int32_t>(in, S::kPassMode);
  profileChannel = static_cast<int8_t>(in[S::kProfileChannel]);
  secMom.profileReady = LoadAt<int32_t>(in, S::kProfileReady);
  secMom.source = LoadAt<int32_t>(in, S::kSource);
  secMom.truncWide = LoadAt<int32_t>(in, S::kTruncWide);
  secMom.noiseClip = LoadAt<int32_t>(in, S::kNoiseClip);
  secMom.truncOn = LoadAt<int32_t>(in, S::kTruncOn);
  secMom.backgroundOn = LoadAt<int32_t>(in, S::kBackgroundOn);
  secMom.diameterSelect = LoadAt<int32_t>(in, S::kDiameterSelect);

  // 4. Position scale.
  widthAdjust = LoadAt<double>(in, S::kWidthAdjust);
  positionScale = kPositionScaleUnit * widthAdjust;

  // 5. Special weights decide the refit.
  specialWeights = LoadAt<int32_t>(in, S::kSpecialWeights) != 0 ? 1 : 0;
  refitFlag = specialWeights;

  // 6. Converter registers.
  WriteConverterRegisters();
}

}  // namespace hwl
