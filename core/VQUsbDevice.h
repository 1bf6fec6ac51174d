// The device that drives the scan head through the device-access library's entry point
// cnvHandler. Every operation is a fixed sequence of library commands made under the
// process-wide device lock (VQDeviceLock), so that the user-interface thread, the
// data-grabber thread and the other threads never interleave their commands.
//
// The library records live on the stack of each operation; besides the stream flag only
// the process-wide averaging state of GetScaledPositions survives from one call to the
// next.
#pragma once

#include <cstdint>

#include "core/VQDevice.h"

// The signature of cnvHandler: command, message buffer, record, arg4, arg5.
using VQCnvHandler = uint16_t (*)(uint16_t command, char* message, void* record, int32_t arg4, int32_t arg5);

class VQUsbDevice : public VQDevice {
 public:
  // Talks to the library's cnvHandler.
  explicit VQUsbDevice(VQSystem* owner);
  // Talks to the given entry point instead (a test double of the library).
  VQUsbDevice(VQSystem* owner, VQCnvHandler handler);

  int GetDllVersion(std::string& text) override;
  int GetAzimuth(float* azimuth) override;
  int GetPositions(float* frontX, float* frontY, float* rearX, float* rearY) override;
  int GetScaledPositions(float* s0, float* s1, float* s2, float* s3) override;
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
  // Refuses (2, nothing sent) a position outside 0..VQLENS_TRAVEL.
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
  ~VQUsbDevice() override;

  // Writes the wavelength (nm) into the state record; answers 0.
  virtual int SetStateWavelength(double nm);
  // Sets the state's wide-truncation option to 1 for the value 2, else 0; answers 0.
  virtual int SetTruncWide(int value);

  // 1 while the library's profile stream is open.
  int IsStreamOpen() const;

  // Forgets the process-wide averaging of GetScaledPositions (rings, index and means back
  // to 0), as at program start.
  static void ResetScaledAveraging();

 protected:
  // Starts the library's profile stream: 1 when it opened, else 0 (stored as stream open
  // by the caller). CloseProfileStream stops it; its answer is ignored.
  int OpenProfileStream();
  void CloseProfileStream();

  // One library call; only the low 16 bits of the answer count.
  uint16_t Cnv(uint16_t command, char* message, void* record, int32_t arg4 = 0, int32_t arg5 = 1);

  int m_streamOpen = 0;

 private:
  // A positions command into positions: VQDEV_OK, the lost line's 22 or 24, or
  // VQDEV_FAILED when the library delivered nothing.
  int ReadPositions(uint16_t command, hwl::VQPositions& positions);
  template <class Edit>
  int EditState(Edit&& edit);
  template <class Edit>
  int EditHeadImage(bool setRecordWord, Edit&& edit);
  template <class Record, class Present>
  int StoreSlotRecord(int slot, Record record, Present present, int firstEntry, int firstPage, int noFreeSlot,
                      uint16_t writeCommand);

  VQCnvHandler m_cnv;
};
