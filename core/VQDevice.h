// The device: the one object through which the analyzer reaches the instrument.
//
// VQDevice is the abstract interface; VQUsbDevice drives the scan head through the
// device-access library, VQNullDevice answers fixed codes. The live data set creates the
// device, keeps the pointer and deletes the object; everything else reaches it through
// VQSystem::GetDevice, which gives null when the program runs without hardware.
//
// Every operation answers a device result code (below) unless stated otherwise. Lens
// positions are motor counts, wavelengths nanometres, clip levels fractions of the peak
// (0.16 is 16 %). The operations are declared in the order of their virtual slots
// (0 to 39, then the destructor); do not reorder them.
#pragma once

#include <string>

#include "core/VQRecords.h"
#include "hwlink/hwlink.h"

class VQSystem;

// Device result codes.
enum VQDeviceResult : int {
  VQDEV_OK = 0,
  VQDEV_NO_DEVICE = 1,  // no usable device (start-up and reset)
  VQDEV_FAILED = 2,     // the operation failed or is not available
  VQDEV_WAVELENGTH_NOT_SET = 4,
  VQDEV_NO_FOCUS = 5,                // no focus scan possible
  VQDEV_MULTIPLE_WAISTS = 6,         // a scan channel found more than one beam edge
  VQDEV_NO_WAISTS = 7,               // a scan channel found no beam edge
  VQDEV_WAVELENGTH_NOT_REACHED = 8,  // the doublet did not reach the wavelength
  VQDEV_REFIT_FAILED = 9,
  VQDEV_READ_FAILED = 11,   // reading a record of the head's memory failed
  VQDEV_WRITE_FAILED = 12,  // writing a record or reading it back failed
  VQDEV_NO_LENS_SLOTS = 13,
  VQDEV_NO_DETECTOR_SLOTS = 14,
  VQDEV_SWITCHED = 15,  // start-up ended after a lens or detector change
  VQDEV_NO_FREE_DETECTOR_SLOT = 16,
  VQDEV_NO_FREE_LENS_SLOT = 17,
  // The library's own answers, passed on as they are.
  VQDEV_LINE_DROPPED = CNV_LINE_DROPPED,  // the instrument is gone
  VQDEV_POSITIONS_FAILED = CNV_POSITIONS_FAILED,
  VQDEV_FOCUSING_LIMIT = CNV_FOCUSING_LIMIT,
  VQDEV_SAMPLE_SIZE_LIMIT = CNV_SAMPLE_SIZE_LIMIT,
  VQDEV_MECHANICAL_RESOLUTION_LIMIT = CNV_MECHANICAL_RESOLUTION_LIMIT,
  VQDEV_ABERRATION_LIMIT = CNV_ABERRATION_LIMIT,
  VQDEV_MAXIMUM_GAMMA_LIMIT = CNV_MAXIMUM_GAMMA_LIMIT,
  VQDEV_NO_AXIS_OFFSETS = 35,  // axis offsets cannot be written
};

class VQDevice {
 public:
  static constexpr int kProfileSize = VQPROFILE_SAMPLES;

  VQDevice(const VQDevice&) = delete;
  VQDevice& operator=(const VQDevice&) = delete;

  // The data set that created the device (not owned).
  VQSystem* GetOwner() const { return m_owner; }
  // 1 once the start-up has succeeded; nothing clears it (a lost device is deleted).
  int IsOpen() const { return m_open; }

  // 0: the device-access library's version text.
  virtual int GetDllVersion(std::string& text) = 0;
  // 1: the head's azimuth reading (degrees).
  virtual int GetAzimuth(float* azimuth) = 0;
  // 2: the four position-detector readings in counts.
  virtual int GetPositions(float* frontX, float* frontY, float* rearX, float* rearY) = 0;
  // 3: the four scaled position values, averaged over [Global] LiveDataAverage readings.
  virtual int GetScaledPositions(float* s0, float* s1, float* s2, float* s3) = 0;
  // 4: one beam profile of the selected profile channel.
  virtual int GetProfile(unsigned char profile[kProfileSize]) = 0;
  // 5: the power reading in counts.
  virtual int GetPower(float* counts) = 0;
  // 6: the focal length (mm) of the library's focus results.
  virtual int GetFocalLength(float* focalLength) = 0;
  // 7: the lens motor position.
  virtual int GetLensPosition(int* position) = 0;
  // 8: makes the detector of slot-table entry 3, 4 or 5 the current detector.
  virtual int SelectDetectorSlot(char entry) = 0;
  // 9: makes the lens of slot 0, 1 or 2 the current lens.
  virtual int SelectLensSlot(char slot) = 0;
  // 10: runs one focus scan and classifies it: 0, 6, 7 or 26 to 34.
  virtual int RunFocus() = 0;
  // 11: fits the caustic again on the stored scan; 9 when the fit fails.
  virtual int RunCurveFit() = 0;
  // 12: the measured points of the last scan; answers the classification status.
  virtual int GetFocusData(VQFocusPoints* points) = 0;
  // 13: the computed focus results (all but the error code).
  virtual int GetFocusResults(VQFocusResults* results) = 0;
  // 14: the clip levels of the width measurement.
  virtual int SetClipLevels(float low, float high) = 0;
  // 15: the detector-power command (0 or 1); only the start-up calls it.
  virtual int SetDetectorPower(unsigned char on) = 0;
  // 16: the clip-width conversion type and factor.
  virtual int SetKEConversion(unsigned char type, double factor) = 0;
  // 17: the width adjust factor.
  virtual int SetWidthAdjustFactor(double factor) = 0;
  // 18: the special-weights switch of the curve fit.
  virtual int SetSpecialWeights(int on) = 0;
  // 19: moves the lens motor to a position of the travel 0..VQLENS_TRAVEL.
  virtual int MoveLens(int position) = 0;
  // 20: the pinhole switch (code 1 to 4 = 10, 50, 100, 500 um).
  virtual int TogglePinhole(int code) = 0;
  // 21: the sampling width (1 to 100) of a profile plane.
  virtual int SetWidth(int width, int plane) = 0;
  // 22: the sampling delay (0 to 1575) of a profile plane.
  virtual int SetDelay(int delay, int plane) = 0;
  // 23: the amplifier gain (0 to the detector's largest gain).
  virtual int SetGain(int gain) = 0;
  // 24: the profile channel (0 reference plane, 1 focal plane).
  virtual int SetProfilePlane(int plane) = 0;
  // 25 to 29: the second-moment options.
  virtual int SetSecMomSource(int source) = 0;
  virtual int SetNoiseClip(int value) = 0;
  virtual int SetTruncSize(int value) = 0;  // 0 off, 1 narrow, 2 wide
  virtual int SetBackgroundSub(int value) = 0;
  virtual int SetDiameterSelect(int value) = 0;
  // 30: nothing; answers 0.
  virtual int Reserved1(int value) = 0;
  // 31: nothing at the device (the setting lives in the data set); answers 0.
  virtual int SetProfileSelect(int value) = 0;
  // 32: second-moment analysis of the raw profile held in the result.
  virtual int GetSecondMoments(VQSecMomResult* result) = 0;
  // 33: writes the owner's kept detector record into slot 0..2 (-1: the first free one).
  virtual int StoreDetectorRecord(int slot) = 0;
  // 34: the same for the owner's kept lens record.
  virtual int StoreLensRecord(int slot) = 0;
  // 35: sets the wavelength; step is the library's setting step in, its answer out; live
  // is 1 for a doublet lens.
  virtual int SetWavelength(double nm, float* step, int live) = 0;
  // 36: the start-up dialogue with the hardware.
  virtual int Init() = 0;
  // 37: re-initialises the hardware on the user's command.
  virtual int Reset() = 0;
  // 38: called first by VQSystem::LoadSettings; answers 0.
  virtual int OnLoadSettings() = 0;
  // 39: writes the four axis offsets (each offset + 15000) into the head record.
  virtual int SetAxisOffsets(int a, int b, int c, int d) = 0;
  // 40
  virtual ~VQDevice() = default;

 protected:
  explicit VQDevice(VQSystem* owner) : m_owner(owner) {}
  void SetOpen(int open) { m_open = open; }

  VQSystem* m_owner;
  int m_open = 0;
};
