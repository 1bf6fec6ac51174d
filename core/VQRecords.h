// The plain records that the data set, the device, the views and the data files exchange:
// identity of head, lenses and detectors, one live reading, the results and measured
// points of a focus run with their error code, the second-moment results and the pointing
// samples and values.
//
// The identity entries, the live reading, the focus results and the pointing records are
// copied member by member. VQFocusPoints and VQSecMomResult own their arrays and are
// copied deeply (each copy has arrays of its own).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hwlink/Records.h"

// The identity records of the head's memory, as the library exchanges them.
using hwl::VQDetectorImage;
using hwl::VQDetectorRecord;
using hwl::VQHeadRecord;
using hwl::VQHeadSlotEntry;
using hwl::VQLensRecord;

// Lens positions are motor counts: the travel 0..3200 is two segments of 1600 counts, and
// a position over the whole travel is the base position plus 1600 x the segment.
constexpr int VQLENS_TRAVEL = 3200;
constexpr int VQLENS_SEGMENT = 1600;
// Points per axis of one focus run.
constexpr int VQFOCUS_POINTS = 260;
// Samples of one beam profile.
constexpr int VQPROFILE_SAMPLES = 500;

// Axes of the focus quantities, always in this order.
enum VQAxis : int { VQAXIS_X = 0, VQAXIS_Y = 1, VQAXIS_R = 2 };
constexpr int VQAXIS_COUNT = 3;

// ---- Identity ---------------------------------------------------------------------------

struct VQLensInfo {
  std::string name;
  int type = -1;  // odd: singlet, even: doublet, -1 unset
  std::string serial;
  double minWavelength = -1.0;      // nm
  double maxWavelength = -1.0;      // nm
  double referenceDistance = -1.0;  // mm
};

struct VQHeadInfo {
  std::string name;
  int type = -1;
  std::string serial;
  double scanStepFactor = 0.0;
  std::string currentLensName;      // name of the head's current lens entry
  std::string currentDetectorName;  // name of the head's current detector entry
  std::array<std::string, 3> lensSlotNames;
  std::array<std::string, 3> detectorSlotNames;
};

struct VQDetectorInfo {
  std::string name;
  int type = -1;  // 1 Silicon, 2 Germanium, 3 Pyroelectric, -1 unset
  std::string serial;
  double minWavelength = -1.0;  // nm
  double maxWavelength = -1.0;  // nm
};

// ---- One live reading -------------------------------------------------------------------

// The profile buffer belongs to the data set that holds the record.
struct VQLiveData {
  float azimuth = 0.0f;              // degrees
  float positions[4] = {};           // counts: front X, front Y, rear X, rear Y
  float scaled[4] = {};              // mm, in the device's order, averaged by the device
  unsigned char* profile = nullptr;  // VQPROFILE_SAMPLES bytes
  float power = 0.0f;                // counts
};

// ---- Focus run --------------------------------------------------------------------------

// The focus error code and its labels.
enum VQFocusError : int {
  VQFOCUS_UNKNOWN = -1,
  VQFOCUS_SUCCESS = 0,
  VQFOCUS_MULTIPLE_WAISTS = 1,
  VQFOCUS_NO_WAISTS = 2,
  VQFOCUS_FOCUSING_LIMIT = 3,
  VQFOCUS_SAMPLE_SIZE_LIMIT = 4,
  VQFOCUS_MECHANICAL_RESOLUTION_LIMIT = 5,
  VQFOCUS_ABERRATION_LIMIT = 6,
  VQFOCUS_MAXIMUM_GAMMA_LIMIT = 7,
};

// The code of a device focus status: 0, 6, 7, 26, 28, 30, 32, 34 give 0 to 7, any other
// status VQFOCUS_UNKNOWN.
int VQFocusErrorFromStatus(int status);
// The label of a code ("SUCCESS" .. "MAXIMUM GAMMA LIMIT"); "UNKNOWN" for -1 and for every
// value outside the table.
const char* VQFocusErrorText(int code);

// The results of one focus run; every member zero after construction. X, Y, R triples are
// indexed by VQAxis.
struct VQFocusResults {
  double azimuth = 0.0;      // degrees
  double focalLength = 0.0;  // mm
  double m2[3] = {};
  double ext2Wo[3] = {};           // mm
  double ext2We[3] = {};           // mm
  double extZo[3] = {};            // m, with the library's sign (shown and written negated)
  double extZr[3] = {};            // m
  double extDivergence[3] = {};    // mrad
  double extDivAsymmetry = 0.0;    // theta y / theta x
  double extAstigmatism = 0.0;     // (Zoy - Zox) / Zrr, %
  double extWaistAsymmetry = 0.0;  // 2Woy / 2Wox
  double gamma[3] = {};
  double h1[3] = {};             // mm
  double zoStar[3] = {};         // m
  double int2Wo[3] = {};         // mm
  double int2Wd[3] = {};         // mm
  double intZo[3] = {};          // mm
  double intZr[3] = {};          // mm
  double intDivergence[3] = {};  // mrad
  double intAstigmatism = 0.0;   // %
  double intWaistAsymmetry = 0.0;
  double intDivAsymmetry = 0.0;
  int waistPosition[3] = {};    // motor counts (the transform table's "T Zo")
  int error = VQFOCUS_SUCCESS;  // VQFocusError
};
static_assert(sizeof(VQFocusResults) == 416, "VQFocusResults is 416 bytes");

// The measured points of one focus run. Owns its arrays; a copy is deep.
struct VQFocusPoints {
  VQFocusPoints();

  // Back to the construction state: positions -1, arrays 0, segments 1, the rest 0.
  void Clear();
  // Clears what a fit leaves behind: the internal R widths and the three external curves.
  void ClearFitCurves();

  int basePosition = -1;                // counts 0..1600 within the current segment
  int waistLocation[3] = {-1, -1, -1};  // counts 0..3200 over the whole travel
  // Internal widths in the library's width units, VQFOCUS_POINTS each.
  std::vector<uint16_t> widthX;
  std::vector<uint16_t> widthY;
  std::vector<uint32_t> widthR;
  // External curves X, Y, R: VQFOCUS_POINTS pairs each, interleaved as distance (m) at
  // 2i and width (mm) at 2i + 1.
  std::vector<float> external[3];
  int segment[3] = {1, 1, 1};  // 0 or 1: the lens segment each axis's position refers to
  // The distance range common to the three external curves (m): [0] upper end, [1] lower.
  float scanRange[2] = {0.0f, 0.0f};
  double principalPlaneOffset = 0.0;  // of the lens
  int error = VQFOCUS_SUCCESS;        // a copy of the results' error code
};

// ---- Second moments ---------------------------------------------------------------------

// The second-moment results. Owns its three arrays; a copy is deep. Each of the sixteen
// quantities holds four values indexed by the source.
struct VQSecMomResult {
  enum Source : int { kInternal = 0, kExternal = 1, kDSRelative = 2, kDSAbsolute = 3 };
  static constexpr int kRawSize = 500;
  static constexpr int kAdjustedSize = 500;
  static constexpr int kOverlaySize = 250;
  static constexpr int kQuantityCount = 16;

  VQSecMomResult();

  // Quantity 0..15 in the order of the members below; null for any other index.
  double* Quantity(int index);
  const double* Quantity(int index) const;

  std::vector<int> raw;         // the analysed profile, 0..255 per sample
  std::vector<int> adjusted;    // the processed profile
  std::vector<int> overlay;     // the overlay curve
  int width = 0;                // sample spacing in units of 0.0005 mm
  double d4SigmaRatio[4] = {};  // linear / radial 4 sigma diameter ratio
  double keConvFactor[4] = {};  // knife-edge to 4 sigma conversion factor
  double dsRatio[4] = {};       // radial D-S ratio
  double scanLimit[4] = {};     // mm
  double truncLimitL[4] = {};   // mm
  double truncLimitR[4] = {};   // mm
  double backgroundL[4] = {};   // %
  double backgroundR[4] = {};   // %
  double m2KE[4] = {};          // M2 from the 16 % / 84 % knife-edge widths
  double waistKE[4] = {};       // 2Wor from those widths, mm
  double m2Sigma[4] = {};       // M2 from the 4 sigma widths
  double waistSigma[4] = {};    // 2Wor from those widths, mm
  double meanLocation[4] = {};  // location of the mean
  double radialVarL[4] = {};    // mm2
  double radialVarR[4] = {};    // mm2
  double varRatio[4] = {};      // left / right variance ratio
  double linearRmsDia = 0.0;
  double radialRmsDia = 0.0;
  int truncStart = 0;  // sample index
  int truncStop = 0;   // sample index
};

// ---- Pointing ---------------------------------------------------------------------------

// Raw front and rear positions of one pointing sample (detector counts).
struct VQPointingSample {
  float frontX = 0.0f;
  float frontY = 0.0f;
  float rearX = 0.0f;
  float rearY = 0.0f;
};

// Angles (radians) and translations (metres) of one pointing sample.
struct VQPointingValues {
  float angleX = 0.0f;
  float angleY = 0.0f;
  float transX = 0.0f;
  float transY = 0.0f;
};
