// The records that cross cnvHandler and the head memory, as byte layouts.
//
// Every record is a plain byte image of its stated size; fields are read and written at
// their byte offsets with memcpy (little-endian, IEEE single floats and doubles, no
// alignment). A record type is a struct holding only the byte array, so its size is
// the record's size and a copy is a byte copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the record layouts are little-endian and are accessed in host byte order"
#endif

namespace hwl {

// Reads a value of type T at byte offset off of base.
template <typename T>
inline T LoadAt(const void* base, size_t off) {
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(base) + off, sizeof v);
  return v;
}

// Writes a value of type T at byte offset off of base.
template <typename T>
inline void StoreAt(void* base, size_t off, T v) {
  std::memcpy(static_cast<uint8_t*>(base) + off, &v, sizeof v);
}

// Length of a text of at most size bytes (a field without a terminator has length size).
inline size_t BoundedLength(const void* text, size_t size) {
  const void* end = std::memchr(text, 0, size);
  return end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - static_cast<const uint8_t*>(text))
             : size;
}

// Copies the text src (a field of srcSize bytes, terminated or not) into dst, a field or
// buffer of dstSize bytes: at most dstSize - 1 characters, always followed by a terminator.
// Bytes of dst after the terminator are not written.
inline void CopyBoundedText(char* dst, size_t dstSize, const void* src, size_t srcSize) {
  if (dstSize == 0) return;
  size_t n = BoundedLength(src, srcSize);
  if (n > dstSize - 1) n = dstSize - 1;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

template <size_t N>
struct ByteImage {
  static constexpr size_t kSize = N;
  uint8_t bytes[N] = {};

  template <typename T>
  T Get(size_t off) const {
    static_assert(sizeof(T) <= N, "field larger than the record");
    return LoadAt<T>(bytes, off);
  }
  template <typename T>
  void Set(size_t off, T v) {
    static_assert(sizeof(T) <= N, "field larger than the record");
    StoreAt<T>(bytes, off, v);
  }
  uint8_t* data() { return bytes; }
  const uint8_t* data() const { return bytes; }
  void Clear() { std::memset(bytes, 0, N); }
  void CopyFrom(const void* src) { std::memcpy(bytes, src, N); }
  void CopyTo(void* dst) const { std::memcpy(dst, bytes, N); }
};

// Checksum byte of a record: the two's-complement negation of the 8-bit sum of the
// count bytes before it, so that those bytes and the checksum sum to 0 modulo 256.
inline uint8_t RecordChecksum(const uint8_t* bytes, size_t count) {
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<uint8_t>(0u - sum);
}

// ---------------------------------------------------------------------------------------
// The state record: measuring conditions in, library status out.
struct VQStateRecord : ByteImage<112> {
  static constexpr size_t kWavelength = 0;        // double, nm
  static constexpr size_t kFocusValid = 8;        // s32
  static constexpr size_t kMotorPosition = 12;    // s32, counts
  static constexpr size_t kConstant = 16;         // s32, always 1
  static constexpr size_t kAzimuth = 20;          // double
  static constexpr size_t kClipType = 28;         // u8
  static constexpr size_t kReserved = 29;         // u8
  static constexpr size_t kClipLow = 30;          // float, fraction
  static constexpr size_t kClipHigh = 34;         // float, fraction
  static constexpr size_t kWidthAdjust = 38;      // double
  static constexpr size_t kClipFactor = 46;       // double
  static constexpr size_t kRegA020 = 54;          // u8, clip high register
  static constexpr size_t kRegA021 = 55;          // u8, clip low register
  static constexpr size_t kRegA025 = 56;          // s32, plane 0 delay
  static constexpr size_t kRegA026 = 60;          // s32, plane 1 delay
  static constexpr size_t kRegA02A = 64;          // u8
  static constexpr size_t kRegA028 = 65;          // u8, plane 0 width
  static constexpr size_t kRegA029 = 66;          // u8, plane 1 width
  static constexpr size_t kGainCode = 67;         // u8
  static constexpr size_t kSpecialWeights = 68;   // s32
  static constexpr size_t kPassMode = 72;         // s32
  static constexpr size_t kProfileChannel = 76;   // s32 (low byte kept)
  static constexpr size_t kProfileReady = 80;     // s32
  static constexpr size_t kSource = 84;           // s32
  static constexpr size_t kTruncWide = 88;        // s32
  static constexpr size_t kNoiseClip = 92;        // s32
  static constexpr size_t kTruncOn = 96;          // s32
  static constexpr size_t kBackgroundOn = 100;    // s32
  static constexpr size_t kDiameterSelect = 104;  // s32
  static constexpr size_t kFocusStatus = 108;     // s32: 0, 26, 28, 30, 32, 34
  // Bytes 0..107 are what a received record may change.
  static constexpr size_t kAppliedBytes = 108;
};
static_assert(sizeof(VQStateRecord) == 112, "VQStateRecord is 112 bytes");

// Positions: eight single floats, the head's position words 0 to 7 (scaled or offset
// corrected by the command that reads them).
struct VQPositions : ByteImage<32> {
  enum Word : int {
    kRadiusY0 = 0,  // beam radii on detection plane 0 and 1 (scaled by command 10)
    kRadiusX0 = 1,
    kRadiusX1 = 2,
    kRadiusY1 = 3,
    kFrontY = 4,  // position sensors (commands 9 and 24)
    kFrontX = 5,
    kRearX = 6,
    kRearY = 7,
  };
  static constexpr size_t Float(int i) { return static_cast<size_t>(i) * 4; }
  float Value(int i) const { return Get<float>(Float(i)); }
  void SetValue(int i, float v) { Set<float>(Float(i), v); }
};
static_assert(sizeof(VQPositions) == 32, "VQPositions is 32 bytes");

// Profile: 500 unsigned 8-bit samples.
struct VQProfileData : ByteImage<500> {
  static constexpr size_t kSamples = 500;
  static constexpr size_t kBlankEdge = 15;  // samples 0..14 and 485..499 are 0
};
static_assert(sizeof(VQProfileData) == 500, "VQProfileData is 500 bytes");

// One entry of the head's slot table.
struct VQHeadSlotEntry : ByteImage<33> {
  static constexpr size_t kName = 0;  // char[32], terminated
  static constexpr size_t kNameSize = 32;
  static constexpr size_t kPage = 32;  // u8, 0 = empty
};
static_assert(sizeof(VQHeadSlotEntry) == 33, "VQHeadSlotEntry is 33 bytes");

// The head record (head memory pages 0 and 1).
struct VQHeadRecord : ByteImage<512> {
  static constexpr size_t kRecordWord = 0;  // s16, valid when at least 1
  static constexpr size_t kType = 2;        // s16
  static constexpr size_t kName = 4;        // char[31]
  static constexpr size_t kNameSize = 31;
  static constexpr size_t kSerial = 35;  // char[11]
  static constexpr size_t kSerialSize = 11;
  static constexpr size_t kText = 46;  // char[20]
  static constexpr size_t kTextSize = 20;
  static constexpr size_t kAzimuthCal = 78;        // double[7], c0..c6
  static constexpr size_t kPositionOffsets = 134;  // s32[4], for position floats 5, 4, 6, 7
  static constexpr size_t kScanStep = 168;         // double, scan step factor f
  static constexpr size_t kScanOffset = 176;       // double, scan offset o
  static constexpr size_t kLensDistance = 184;     // double
  static constexpr size_t kBackDistance = 192;     // double
  static constexpr size_t kChecksum = 239;         // u8, kept as received
  static constexpr size_t kCurrentLensName = 240;  // char[34]
  static constexpr size_t kCurrentLensNameSize = 34;
  static constexpr size_t kCurrentLensPage = 274;      // u8
  static constexpr size_t kCurrentDetectorName = 275;  // char[34]
  static constexpr size_t kCurrentDetectorNameSize = 34;
  static constexpr size_t kCurrentDetectorPage = 309;  // u8
  static constexpr size_t kSlotTable = 310;            // 6 x VQHeadSlotEntry
  static constexpr int kSlotCount = 6;                 // entries 0..2 lenses, 3..5 detectors
  static constexpr size_t SlotEntry(int k) { return kSlotTable + 33 * static_cast<size_t>(k); }
  static constexpr size_t SlotPage(int k) { return SlotEntry(k) + VQHeadSlotEntry::kPage; }

  int16_t RecordWord() const { return Get<int16_t>(kRecordWord); }
  double AzimuthCoefficient(int i) const { return Get<double>(kAzimuthCal + 8 * static_cast<size_t>(i)); }
  int32_t PositionOffset(int i) const { return Get<int32_t>(kPositionOffsets + 4 * static_cast<size_t>(i)); }
  double ScanStepFactor() const { return Get<double>(kScanStep); }
  double ScanOffset() const { return Get<double>(kScanOffset); }
  uint8_t SlotPageByte(int k) const { return bytes[SlotPage(k)]; }
};
static_assert(sizeof(VQHeadRecord) == 512, "VQHeadRecord is 512 bytes");

// A lens record: 252 bytes and a checksum byte.
struct VQLensRecord : ByteImage<253> {
  static constexpr size_t kRecordWord = 0;  // s16, valid above 0
  static constexpr size_t kFlags = 2;       // s16, bit 0 set = singlet
  static constexpr size_t kName = 4;        // char[31], type text and name
  static constexpr size_t kNameSize = 31;
  static constexpr size_t kSerial = 35;
  static constexpr size_t kSerialSize = 11;
  static constexpr size_t kText = 46;
  static constexpr size_t kTextSize = 20;
  static constexpr size_t kKept66 = 66;       // s16
  static constexpr size_t kSeparationA = 68;  // double
  static constexpr size_t kSeparationB = 76;
  static constexpr size_t kSeparationC = 84;
  static constexpr size_t kSellmeier = 92;  // B1, C1, B2, C2, B3, C3 (doubles)
  static constexpr size_t kPotSlope = 140;
  static constexpr size_t kPotOffset = 148;
  static constexpr size_t kElement1 = 156;  // R1, R2, t
  static constexpr size_t kElement2 = 180;  // R1, R2, t
  static constexpr size_t kLensDistance1 = 204;
  static constexpr size_t kLensDistance2 = 212;
  static constexpr size_t kPotTermFactor = 220;
  static constexpr size_t kLensDistance3 = 228;
  static constexpr size_t kBackDistance = 236;
  static constexpr size_t kMinWavelength = 244;  // float, nm
  static constexpr size_t kMaxWavelength = 248;  // float, nm
  static constexpr size_t kChecksum = 252;       // u8
  static constexpr size_t kRecordBytes = 252;    // the bytes the checksum covers

  int16_t RecordWord() const { return Get<int16_t>(kRecordWord); }
  bool IsSinglet() const { return (Get<int16_t>(kFlags) & 1) != 0; }
  void UpdateChecksum() { bytes[kChecksum] = RecordChecksum(bytes, kRecordBytes); }
};
static_assert(sizeof(VQLensRecord) == 253, "VQLensRecord is 253 bytes");

// A detector record (124 bytes, the last one the checksum).
struct VQDetectorRecord : ByteImage<124> {
  static constexpr size_t kRecordWord = 0;  // s16, valid above 0
  static constexpr size_t kType = 2;        // s16
  static constexpr size_t kName = 4;        // char[31]
  static constexpr size_t kNameSize = 31;
  static constexpr size_t kSerial = 35;
  static constexpr size_t kSerialSize = 11;
  static constexpr size_t kText = 46;
  static constexpr size_t kTextSize = 20;
  static constexpr size_t kGainCount = 66;       // u8, number of gain factors minus one
  static constexpr size_t kGainFactors = 67;     // float[12]
  static constexpr size_t kMinWavelength = 115;  // float, nm
  static constexpr size_t kMaxWavelength = 119;  // float, nm
  static constexpr size_t kChecksum = 123;       // u8
  static constexpr size_t kRecordBytes = 123;

  int16_t RecordWord() const { return Get<int16_t>(kRecordWord); }
  void UpdateChecksum() { bytes[kChecksum] = RecordChecksum(bytes, kRecordBytes); }
};
static_assert(sizeof(VQDetectorRecord) == 124, "VQDetectorRecord is 124 bytes");

// Head, current lens (with its checksum byte) and current detector in one record.
struct VQDetectorImage : ByteImage<889> {
  static constexpr size_t kHead = 0;
  static constexpr size_t kLens = 512;          // 252 bytes
  static constexpr size_t kLensChecksum = 764;  // 1 byte
  static constexpr size_t kDetector = 765;      // 124 bytes
};
static_assert(sizeof(VQDetectorImage) == 889, "VQDetectorImage is 889 bytes");
static_assert(VQDetectorImage::kDetector + sizeof(VQDetectorRecord) == sizeof(VQDetectorImage), "layout");

// Head and all six slot records with their present flags.
struct VQEntireDetectorImage : ByteImage<1667> {
  static constexpr size_t kHead = 0;
  static constexpr size_t kPresent = 512;  // u32[6]
  static constexpr size_t Present(int k) { return kPresent + 4 * static_cast<size_t>(k); }
  static constexpr size_t LensSlot(int k) { return 536 + 253 * static_cast<size_t>(k); }           // k = 0..2
  static constexpr size_t DetectorSlot(int k) { return 1295 + 124 * static_cast<size_t>(k - 3); }  // k = 3..5
};
static_assert(sizeof(VQEntireDetectorImage) == 1667, "VQEntireDetectorImage is 1667 bytes");
static_assert(VQEntireDetectorImage::DetectorSlot(5) + 124 == 1667, "layout");

// The focus data of the last scan (vqxGET_FOCUS_DATA). Axes X, Y, R (0, 1, 2).
struct VQFocusData : ByteImage<8364> {
  static constexpr size_t kPoints = 260;           // samples per channel, points per curve
  static constexpr size_t kValid = 0;              // s32 focus valid
  static constexpr size_t kChannelA = 4;           // u16[260] channel A (X) samples
  static constexpr size_t kChannelB = 524;         // u16[260] channel B (Y) samples
  static constexpr size_t kInternalR = 1044;       // u32[260] fitted internal R width, sample units
  static constexpr size_t kEdges = 2084;           // s32[3] edges X, Y, R, counts within their segment
  static constexpr size_t kFlags = 2096;           // s32[3] segment flags X, Y, R
  static constexpr size_t kExternalX = 2108;       // 260 x (float distance m, float width mm)
  static constexpr size_t kExternalY = 4188;       // the same for Y
  static constexpr size_t kExternalR = 6268;       // the fitted external R curve
  static constexpr size_t kRangeLower = 8348;      // float, lower end of the common range (at most 0)
  static constexpr size_t kRangeUpper = 8352;      // float, upper end (at least 0)
  static constexpr size_t kPrincipalPlane = 8356;  // double, lens principal-plane offset

  static constexpr size_t Edge(int axis) { return kEdges + 4 * static_cast<size_t>(axis); }
  static constexpr size_t Flag(int axis) { return kFlags + 4 * static_cast<size_t>(axis); }
  static constexpr size_t External(int axis) { return kExternalX + kCurveSize * static_cast<size_t>(axis); }
  static constexpr size_t kCurveSize = kPoints * 8;
};
static_assert(sizeof(VQFocusData) == 8364, "VQFocusData is 8364 bytes");
static_assert(VQFocusData::kInternalR == VQFocusData::kChannelB + 2 * VQFocusData::kPoints &&
                  VQFocusData::kEdges == VQFocusData::kInternalR + 4 * VQFocusData::kPoints &&
                  VQFocusData::External(2) == VQFocusData::kExternalR &&
                  VQFocusData::kRangeLower == VQFocusData::kExternalR + VQFocusData::kCurveSize &&
                  VQFocusData::kPrincipalPlane + 8 == VQFocusData::kSize,
              "VQFocusData layout");

// The focus results (vqxGET_RESULTS_DATA): doubles unless said; a triple is X, Y, R at
// consecutive doubles (Axis gives the one of an axis).
struct VQResultsData : ByteImage<436> {
  static constexpr size_t kValid = 0;                     // s32 focus valid
  static constexpr size_t kMotorPosition = 4;             // s32, read at packing
  static constexpr size_t kAzimuth = 8;                   // degrees
  static constexpr size_t kM2 = 16;                       // triple
  static constexpr size_t kFocalLength = 40;              // mm
  static constexpr size_t kExtWaistDiameter = 48;         // triple, external 2Wo, mm
  static constexpr size_t kExtRefDiameter = 72;           // triple, 2We at the lens reference plane
  static constexpr size_t kExtZo = 96;                    // triple, m
  static constexpr size_t kExtZr = 120;                   // triple, m
  static constexpr size_t kExtDivergence = 144;           // triple, mrad
  static constexpr size_t kExtAstigmatism = 168;          // (ZoY - ZoX) / ZrR x 100
  static constexpr size_t kExtWaistAsymmetry = 176;       // 2WoY / 2WoX
  static constexpr size_t kExtDivergenceAsymmetry = 184;  // ThetaY / ThetaX
  static constexpr size_t kReserved192 = 192;             // 0
  static constexpr size_t kWaistCounts = 200;             // s32[3], segment x 1600 + edge
  static constexpr size_t kGamma = 212;                   // triple, magnification squared
  static constexpr size_t kH1 = 236;                      // triple
  static constexpr size_t kZoStar = 260;                  // triple
  static constexpr size_t kReserved284 = 284;             // 0
  static constexpr size_t kIntWaistDiameter = 292;        // triple, internal 2Wo, mm
  static constexpr size_t kIntDiameter2Wd = 316;          // triple, at 81.48 mm from the waist
  static constexpr size_t kIntZo = 340;                   // triple, mm
  static constexpr size_t kIntZr = 364;                   // triple, mm
  static constexpr size_t kIntDivergence = 388;           // triple, mrad
  static constexpr size_t kIntAstigmatism = 412;
  static constexpr size_t kIntWaistAsymmetry = 420;
  static constexpr size_t kIntDivergenceAsymmetry = 428;

  static constexpr size_t Axis(size_t triple, int axis) { return triple + 8 * static_cast<size_t>(axis); }
  static constexpr size_t WaistCount(int axis) { return kWaistCounts + 4 * static_cast<size_t>(axis); }
};
static_assert(sizeof(VQResultsData) == 436, "VQResultsData is 436 bytes");
static_assert(VQResultsData::kIntDivergenceAsymmetry + 8 == VQResultsData::kSize, "VQResultsData layout");

// The second-moment analysis (vqxGET_SECOND_MOMENT_DATA): sixteen arrays of four passes
// (Array gives entry pass of array k), each array named by what it holds.
struct VQSecondMomentData : ByteImage<5048> {
  static constexpr size_t kAnalyseGiven = 0;     // s32 in: non-zero analyses the profile below
  static constexpr size_t kProfile = 4;          // u8[500] in
  static constexpr size_t kWidthValue = 504;     // s32 out: sets the sample pitch (x 0.0005 mm)
  static constexpr size_t kArrays = 508;         // double[16][4]
  static constexpr size_t kFourSigma = 1020;     // double, 4 sigma width of the last computation, samples
  static constexpr size_t kDiameter = 1028;      // double, radial diameter R of the last computation
  static constexpr size_t kWindowStart = 1036;   // s32, first sample used
  static constexpr size_t kWindowEnd = 1040;     // s32, last sample used
  static constexpr size_t kSubtracted = 1044;    // s32[500] background-subtracted profile
  static constexpr size_t kGaussCurve = 3044;    // s32[250] Gaussian display curve
  static constexpr size_t kProfileCurve = 4044;  // s32[250] profile display curve
  static constexpr size_t kStatus = 5044;        // s32: CNV_SECMOM_FAILED or 0
  static constexpr int kArrayCount = 16;
  static constexpr int kPasses = 4;

  // The arrays. The focus results were measured with the knife-edge (clip-level) widths;
  // the analysis adds those from the profile's moments.
  enum Quantity : int {
    kKnifeEdgeM2 = 0,       // M² R of the focus results
    kKnifeEdgeWaist = 1,    // 2Wo R of the focus results (internal, or external), mm
    kSigmaM2 = 2,           // M² from the profile's radial diameter
    kSigmaWaist = 3,        // 2Wo R from the radial diameter, mm
    kScanLimit = 4,         // mm
    kTruncationLeft = 5,    // mm
    kTruncationRight = 6,   // mm
    kBackgroundLeft = 7,    // %
    kBackgroundRight = 8,   // %
    kMeanLocation = 9,      // the centroid
    kVarianceLeft = 10,     // radial variance of the left half, mm²
    kVarianceRight = 11,    // of the right half, mm²
    kVarianceRatio = 12,    // left / right
    kDSRatio = 13,          // radial D-S ratio: the centre samples against the Gaussian peak
    kLinearToRadial = 14,   // linear 4 sigma width / radial diameter
    kKnifeEdgeFactor = 15,  // knife-edge to 4 sigma conversion factor
  };
  static constexpr size_t Array(int k, int pass) {
    return kArrays + 32 * static_cast<size_t>(k) + 8 * static_cast<size_t>(pass);
  }
  static constexpr size_t Subtracted(int i) { return kSubtracted + 4 * static_cast<size_t>(i); }
  static constexpr size_t GaussCurve(int n) { return kGaussCurve + 4 * static_cast<size_t>(n); }
  static constexpr size_t ProfileCurve(int n) { return kProfileCurve + 4 * static_cast<size_t>(n); }
};
static_assert(sizeof(VQSecondMomentData) == 5048, "VQSecondMomentData is 5048 bytes");
static_assert(VQSecondMomentData::Array(VQSecondMomentData::kArrayCount, 0) ==
                      VQSecondMomentData::kFourSigma &&
                  VQSecondMomentData::kStatus + 4 == VQSecondMomentData::kSize,
              "VQSecondMomentData layout");

}  // namespace hwl
