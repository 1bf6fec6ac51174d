// The library object: every image and kept value of the device-access library, and the
// dispatcher of cnvHandler's commands.
//
// One process instance sits behind the export (HwLink::Instance); tests build their own
// objects or replace the process instance to start from a fresh library state.
// Single-threaded by contract: the caller serialises all calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "hwlink/MeasureState.h"
#include "hwlink/Records.h"
#include "hwlink/SecondMoment.h"
#include "hwlink/Transport.h"
#include "hwlink/hwlink.h"

namespace hwl {

// Constants fixed at load.
constexpr double kPositionScaleUnit = 0.000354;  // position scale per unit of width adjust
constexpr double kDefaultWavelength = 632.8;     // nm, set by the hardware initialisation
constexpr int32_t kInitMotorPosition = 200;
constexpr const char* kDllVersion = "3.03";

// Physical ranges of the values a measurement takes from the head record and the state. A
// value outside its range, or not a number, is a blank or corrupt record: the command that
// needs it fails instead of computing with it.
constexpr double kScanStepMin = 1e-4;  // mm per motor count (0.0508 on every head built)
constexpr double kScanStepMax = 10.0;
constexpr double kPlaneOffsetMax = 1e4;  // |mm| between the two detection planes
constexpr double kWidthAdjustMin = 1e-3;
constexpr double kWidthAdjustMax = 1e3;
constexpr double kWavelengthMax = 1e6;  // nm

// The slot arrays of vqxWRITE_ENTIRE_DETECTOR.
struct SlotArrays {
  uint32_t present[6] = {};
  VQLensRecord lens[3];
  VQDetectorRecord detector[3];
};

class HwLink {
 public:
  HwLink();
  ~HwLink();
  HwLink(const HwLink&) = delete;
  HwLink& operator=(const HwLink&) = delete;

  // Runs one command: the command's row, its record and message copies; commands outside
  // 1..34 answer 0 and touch nothing.
  uint16_t Dispatch(uint16_t command, char* message, void* record, int32_t arg4, int32_t arg5);

  // The process instance behind cnvHandler (created at the first use).
  static HwLink& Instance();
  // Replaces the process instance by a fresh one (zero images, load constants).
  static void ResetInstance();

  // ---- Transport --------------------------------------------------------------------
  Transport transport;

  // ---- Images -------------------------------------------------------------------------
  VQHeadRecord head;                // commands 2, 3, 28
  VQLensRecord lens;                // current lens with its checksum byte
  VQDetectorRecord detector;        // current detector
  VQLensRecord lensSlot;            // command 26
  VQDetectorRecord detectorSlot;    // command 27
  SlotArrays slots;                 // command 28
  VQStateRecord state;              // commands 1, 6, 17
  VQPositions positions;            // commands 9, 10, 24
  VQProfileData profile;            // command 8
  VQFocusData focusData;            // commands 5, 7, 25
  VQResultsData results;            // commands 11, 14, 5, 25
  VQSecondMomentData secondMoment;  // command 13

  // ---- Values kept beside the images -------------------------------------------------
  double wavelength = 0.0;                    // nm; the state record's wavelength
  double positionScale = kPositionScaleUnit;  // mm per position word (0.000354 x width adjust)
  double widthAdjust = 0.0;    // width adjust factor of the last command 17 (or 1.0 after init)
  double clipFactor = 0.0;     // clip conversion factor (state offset 46)
  uint8_t gainCode = 0;        // state offset 67
  int32_t specialWeights = 0;  // 1 when the last applied offset 68 was non-zero
  int32_t refitFlag = 0;       // far-field refit of the caustic fit
  int32_t focusValid = 0;      // state offset 8: last scan or refit ended valid
  int32_t motorPosition = 0;   // kept motor position (state offset 12 on reading)
  bool initialised = false;    // set by the hardware initialisation (enables the
                               // second-moment analysis)
  // Option fields (state offsets 72 to 104) as kept: the profile channel and the options of
  // the second-moment analysis.
  int8_t profileChannel = 0;  // low byte of offset 76: 0 channel A, 1 channel B
  SecondMomentOptions secMom;
  // Reference distances of the focus computation, set by the initialisation.
  double lensDistanceSum = 0.0;  // lens 204 + 212 + 228 + head 184
  double backDistance = 0.0;     // head 192 + lens 236

  // Position words of the last positions read, kept as single floats.
  float positionWords[8] = {};
  // Channel buffers of the last profile block read (channel A blocks 2..6, B 7..11).
  uint8_t channelA[kChannelSamples] = {};
  uint8_t channelB[kChannelSamples] = {};

  // State of the measuring commands.
  MeasureState measure;

  // ---- Helpers for the commands ------------------------------------------------------
  // Scan step factor f and plane offset o of the head record.
  double ScanStepFactor() const { return head.ScanStepFactor(); }
  double ScanOffset() const { return head.ScanOffset(); }
  // True when f and o lie within their physical ranges (false for the zeros of a head
  // record not read yet): no scan or refit computes with them otherwise.
  bool HasScanGeometry() const;
  // True when the position scale comes from a width adjust factor within its range.
  bool HasPositionScale() const;
  // True when the wavelength is a number above 0 and within its range.
  bool HasWavelength() const;
  bool LensIsSinglet() const { return lens.IsSinglet(); }

  // Converter channel 0 through the head's azimuth calibration: 1 with *azimuth, 0 read
  // failed, 22 device not opened (*azimuth untouched on failure).
  int ReadAzimuth(double* azimuth);

  // ---- Head memory (request 0xB6 in chunks of at most 64 bytes) ---------------------
  // Head record at 0, current lens at page head[274], current detector at page head[309]:
  // 1, or 0 at the first failed chunk (bytes already received stay in the images).
  int ReadHeadRecords();
  // Head image to addresses 0..511: 1 or 0.
  int WriteHeadRecord();
  // Slot k: 0..2 lens into the lens slot image, 3..5 detector into the detector slot
  // image; a page byte of 0 fails before any transfer; k above 5 answers 1.
  int ReadSlot(int k);
  // Page 2..4: the lens image; 5..7: the detector image; written at page x 256.
  // Any other page: no transfer, 0.
  int WritePage(uint8_t page);
  // Head image, then every present slot record at the page of its slot entry.
  int WriteEntire();
  // Accessory module: 1 lens read into the lens image, 2 detector into the detector image,
  // 0 other type byte or failure.
  int ReadAccessory();
  int WriteAccessoryLens();
  int WriteAccessoryDetector();

  // ---- State record and hardware set-up ------------------------------------------
  int32_t InitHardware();               // status of command 1
  void RefreshState();                  // command 6's refresh of the state image
  void ApplyState(const void* record);  // command 17
  void WriteConverterRegisters();

  // ---- Profile --------------------------------------------------------------------
  // Sub-command of vqxGET_PROFILE_DATA: start 1 (0 when refused), read 10 or 0, stop 2.
  uint16_t ProfileCommand(int32_t subCommand);
  // One profile from the stream into the profile image: 10 or 0.
  uint16_t ReadOneProfile();
};

// Writes a fixed status text into the caller's message buffer (terminated; nothing for a
// null buffer).
void WriteMessage(char* message, const char* text);
// Writes prefix followed by the text field (size bytes, terminated or not; at most size - 1
// characters are taken) into the message buffer, terminated.
void WriteMessageWithField(char* message, const char* prefix, const void* field, size_t size);

// Provided by the measuring code (lens optics and azimuth conversion).
// Singlet or doublet optics for the current wavelength (chosen by the lens flags).
void LensOptics(HwLink& lib);
// Azimuth from converter channel 0 counts through the head's calibration c0..c6.
double AzimuthFromCounts(const HwLink& lib, uint16_t counts);

}  // namespace hwl
