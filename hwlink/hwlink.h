// The device-access library's one entry point, cnvHandler, and its command numbers.
//
// cnvHandler(command, message, record, arg4, arg5): command 1..34 (CnvCommand); message a
// caller's text buffer (256 bytes; commands 26 to 30 read its first byte as a slot or page
// number); record the command's record (layouts in hwlink/Records.h); arg4 and arg5 are
// read by commands 8 (arg4), 12 and 16 (both). Answers a 16-bit result. Not reentrant:
// the caller serialises every call.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define HWLINK_EXPORT __attribute__((visibility("default")))
#else
#define HWLINK_EXPORT
#endif

extern "C" HWLINK_EXPORT uint16_t cnvHandler(uint16_t command, char* message, void* record, int32_t arg4,
                                             int32_t arg5);

enum CnvCommand : uint16_t {
  vqxINIT_HARDWARE = 1,
  vqxREAD_DETECTOR = 2,
  vqxWRITE_DETECTOR = 3,
  vqxSET_LAMBDA = 4,
  vqxFOCUS = 5,
  vqxGET_STATE = 6,
  vqxGET_FOCUS_DATA = 7,
  vqxGET_PROFILE_DATA = 8,
  vqxGET_POSITIONS = 9,
  vqxGET_POSITIONS_SCALED = 10,
  vqxGET_RESULTS_DATA = 11,
  vqxGET_I2C_DEVICE = 12,
  vqxGET_SECOND_MOMENT_DATA = 13,
  vqxGET_AZIMUTH = 14,
  vqxGET_POWER = 15,
  vqxSET_I2C_DEVICE = 16,
  vqxSET_STATE = 17,
  vqxPINHOLE_SWITCH = 18,
  vqx_bMoveMotor = 19,
  vqx_bLensRecal = 20,
  vqx_bDetector_Power = 21,
  vqxGET_AZIMUTH_COUNTS = 22,
  vqxGET_WAVELENGTH_COUNTS = 23,
  vqxGET_POSITIONS_COUNTS = 24,
  vqxCURVEFIT = 25,
  vqxREAD_LENS_SLOT = 26,
  vqxREAD_DETECTOR_SLOT = 27,
  vqxWRITE_ENTIRE_DETECTOR = 28,
  vqxWRITE_DETECTOR_SLOT = 29,
  vqxWRITE_LENS_SLOT = 30,
  vqxREAD_DONGLE = 31,
  vqxWRITE_LENS_DONGLE = 32,
  vqxWRITE_DETECTOR_DONGLE = 33,
  vqxGET_DLL_VERSION = 34,
};

// Results shared with the caller.
constexpr uint16_t CNV_PROFILE_READY = 10;     // a profile was delivered
constexpr uint16_t CNV_LINE_DROPPED = 22;      // the driver device could not be opened
constexpr uint16_t CNV_POSITIONS_FAILED = 24;  // the positions read itself failed

// Status of vqxINIT_HARDWARE (its record).
constexpr int32_t CNV_INIT_READY = 1;
constexpr int32_t CNV_INIT_FAILED = 0;
constexpr int32_t CNV_INIT_NO_DETECTOR = -1;
constexpr int32_t CNV_INIT_DEVICE_CHECK_FAILED = -2;

// Focus classification status (state record offset 108): the first measuring limit the
// last scan or refit met, cleared at the start of every scan.
constexpr int32_t CNV_NO_LIMIT = 0;
constexpr int32_t CNV_FOCUSING_LIMIT = 26;               // internal Rayleigh range above 250 mm
constexpr int32_t CNV_SAMPLE_SIZE_LIMIT = 28;            // internal Rayleigh range below 2.2 mm
constexpr int32_t CNV_MECHANICAL_RESOLUTION_LIMIT = 30;  // internal waist below 0.025 mm
constexpr int32_t CNV_ABERRATION_LIMIT = 32;             // reference-plane diameter / F above 1/Q
constexpr int32_t CNV_MAXIMUM_GAMMA_LIMIT = 34;          // magnification beyond the lens's range

// Status of the second-moment record (offset 5044): a moment sum was zero, the analysis
// means nothing.
constexpr int32_t CNV_SECMOM_FAILED = 36;

// The edge-count word of vqxFOCUS: channel A count x 256 + (channel B count & 0xFF).
constexpr int CnvEdgeCountA(int32_t word) {
  return static_cast<int>((static_cast<uint32_t>(word) >> 8) & 0xFF);
}
constexpr int CnvEdgeCountB(int32_t word) { return static_cast<int>(static_cast<uint32_t>(word) & 0xFF); }

// Sub-commands of vqxGET_PROFILE_DATA (arg4).
constexpr int32_t CNV_PROFILE_START = 0;
constexpr int32_t CNV_PROFILE_READ = 1;
constexpr int32_t CNV_PROFILE_STOP = 2;
