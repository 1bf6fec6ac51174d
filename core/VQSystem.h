// The data set of the analyzer: one object holds everything that a mode view shows or a
// data file stores about one measurement situation. There is one live data set (owns the
// device, runs the data-grabber thread, loads and saves the settings file), one per
// opened data file and one temporary one per focus-run file read by the statistics
// wizard (neither has a device nor touches the settings file).
//
// Threads: the live readings are exchanged and copied under the data set's own lock; the
// focus data (results, points, their flags, the lens position, the propagation scales and
// cursors) and the working measurement settings are stored and copied under the focus-data
// lock, so that the remote-control server and the multiple-focus worker can run focus
// operations while the views read them; the scalars those operations set that views read
// (power calibration, the live and data flags) are atomics. The focus-data lock is never
// held across a device call or a call onto another thread. Every other member is read and
// written on the GUI thread without a lock (the settings load and the data-file reader
// write the guarded members directly: the live data set before any other thread uses it, a
// file's data set on one thread). Every
// device call of the data set takes the process-wide device lock and reads the device
// pointer under it, so a device that the data-grabber thread drops (under the same lock)
// is never called. Code outside the data set that calls the device itself must do the
// same: take VQDeviceLock, then call GetDevice() and use the pointer only while it holds
// the lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/VQDevice.h"
#include "core/VQDeviceLock.h"
#include "core/VQRecords.h"
#include "platform/win/win32.h"

class CStdioFile;

// The serial settings handed to a remote-control session.
struct VQRemoteSettings {
  std::string portName;  // "COM%d"
  int baudRate = 0;
  int stopBits = 0;
  int dataBits = 0;
  int parity = 0;  // 1 odd, 2 even, 3 mark, 4 space, any other none
};

// The acquisition settings of one profile plane (0 reference, 1 focal).
struct VQPlaneSettings {
  int pinhole = 0;  // 1..4 = 10, 50, 100, 500 um
  int width = 1;    // 1..100
  int gain = 1;     // 0..maximum gain
  int delay = 1;    // 0..1575
};

class VQSystem {
 public:
  static constexpr int kPointingTableSize = 601;
  static constexpr int kProfileSize = 500;
  static constexpr WPARAM kDeviceLostCommand = 16000;  // posted to the main window
  static constexpr int kSavedOffsetBias = 15000;       // axis offsets are stored + 15000

  VQSystem();
  virtual ~VQSystem();
  VQSystem(const VQSystem&) = delete;
  VQSystem& operator=(const VQSystem&) = delete;

  // ---- Device ------------------------------------------------------------------------
  // The device, or null. See the note on threads above before calling through it.
  VQDevice* GetDevice() const { return m_device.load(std::memory_order_acquire); }
  // Makes an owned device the data set's device (deleting the previous one); used by the
  // hardware start-up. Null drops and deletes the current device.
  void AttachDevice(VQDevice* device);

  // ---- Settings file -----------------------------------------------------------------
  void LoadSettings();
  void SaveSettings();
  struct SettingKey;  // one key of the file, with its member (VQSystemSettings.cpp)
  // 1 once LoadSettings has run: only such a data set writes the file when destroyed.
  int HasLoadedSettings() const { return m_settingsLoaded; }

  // ---- Live readings (copied out of the front buffer under the data set's lock) --------
  int GetLiveAzimuth(float* azimuth);
  int GetLivePositions(float* frontX, float* frontY, float* rearX, float* rearY);
  int GetLiveScaledPositions(float* s0, float* s1, float* s2, float* s3);
  int GetLiveProfile(unsigned char profile[kProfileSize]);
  int GetLivePower(float* counts);
  // The live beam values; written only while focus results are valid.
  void GetLiveM2(float* m2);
  void GetLiveInternalWidths(float* wo2, float* wd2);
  void GetLiveExternalWidths(float* wo2, float* we2);
  void GetLiveInternalDivergence(float* divergence);
  void GetLiveExternalDivergence(float* divergence);
  int IsBeamInRange() const;

  // Data-grabber thread: started once by the hardware start-up after the device is ready.
  void StartDataGrabber();
  int IsDataGrabberStarted() const { return m_grabberStarted ? 1 : 0; }
  // Exchanges the two live buffers; answers 0 when the stop flag is set, else 1.
  int SwapLiveBuffers();
  // Drops the device under the device lock and deletes it.
  void OnDeviceLost();

  // ---- Focus data and operations -----------------------------------------------------
  int RunFocus();
  int RefitFocus();
  int RefreshFocusResults();
  void MoveLens(int target);
  void ResetResults();
  void GetFocusResults(VQFocusResults& results) const;
  void GetFocusPoints(VQFocusPoints& points) const;
  // The results flag and, when it is 1, the results and (when asked) the points, copied
  // together; with the flag 0 the outputs are left as they are.
  int GetFocusSnapshot(VQFocusResults& results, VQFocusPoints* points) const;
  int HasResults() const { return m_hasResults; }
  int HasFocusPoints() const { return m_hasFocusPoints; }
  int IsLensAtWaistX() const;
  int IsLensAtWaistY() const;
  int IsLensAtWaistR() const;
  int IsXWaistAtRWaist() const;
  int IsYWaistAtRWaist() const;
  void SetPropFullScales(double internalScale, double externalScale);
  void GetPropFullScales(double& internalScale, double& externalScale) const;
  void SetPropManualScale(int internalManual, int externalManual);
  void GetPropManualScale(int& internalManual, int& externalManual) const;
  void GetPropScaleLimits(double& internalLimit, double& externalLimit) const;
  void GetAzimuth(float& azimuth) const;
  void SetFocalLength(double mm);
  void GetFocalLength(double& mm) const;
  void GetExternalZo(float& x, float& y, float& r) const;
  void GetInternalZoZrR(float& zo, float& zr) const;
  void GetRH1b(double& h1) const;
  void SetFocusScanRange(float upper, float lower);
  void GetFocusScanRange(float& upper, float& lower) const;

  // ---- Second moments ----------------------------------------------------------------
  int SetSecMomProfile(const unsigned char profile[kProfileSize]);
  int AcquireSecondMoments();
  void GetSecMomResult(VQSecMomResult& result) const;
  int HasSecMomData() const { return m_secMomData; }
  int IsSecMomLive() const { return m_secMomLive; }
  void SetSecMomLive(int live) { m_secMomLive = live; }
  void SetNoiseClip(int value);
  void SetTruncSize(int value);
  void SetBackgroundSub(int value);
  void SetDiameterSelect(int value);
  void GetSecMomSource(int& v) const { v = m_secMomSource; }
  void GetNoiseClip(int& v) const { v = m_noiseClip; }
  void GetTruncSize(int& v) const { v = m_truncSize; }
  void GetBackgroundSub(int& v) const { v = m_bkgndSub; }
  void GetDiameterSelect(int& v) const { v = m_diameterSelect; }
  void GetSecMomAuxOption(int& v) const { v = m_secMomAuxOption; }
  void GetProfileSelect(int& v) const { v = m_profileSelect; }
  void GetSecMomPaneSize(int& w, int& h) const { w = m_secMomPane[0], h = m_secMomPane[1]; }
  void SetSecMomPaneSize(int w, int h) { m_secMomPane[0] = w, m_secMomPane[1] = h; }

  // ---- Pointing ----------------------------------------------------------------------
  // Table accessors take indexes 0..600; others are ignored (getters leave their outputs).
  void SetPointingValues(int index, float angleX, float angleY, float transX, float transY);
  void SetPointingRelValues(int index, float angleX, float angleY, float transX, float transY);
  void GetPointingValues(int index, float& angleX, float& angleY, float& transX, float& transY) const;
  void GetPointingRelValues(int index, float& angleX, float& angleY, float& transX, float& transY) const;
  void SetPointingSample(int index, const VQPointingSample& sample);
  void GetPointingSample(int index, VQPointingSample& sample) const;
  // The count is kept within 0..601.
  void SetPointingSampleCount(int count);
  int GetPointingSampleCount() const { return m_sampleCount; }
  void GetPointingMode(int& v) const { v = m_pointingMode; }
  void SetPointingMode(int v) { m_pointingMode = v; }
  void GetPointingOption(int& v) const { v = m_pointingOption; }
  void SetPointingOption(int v) { m_pointingOption = v; }
  void GetPointingFilter(int& v) const { v = m_pointingFilter; }
  void SetPointingFilter(int v) { m_pointingFilter = v; }
  void GetPointingAuxOption(int& v) const { v = m_pointingAuxOption; }
  void SetPointingAuxOption(int v) { m_pointingAuxOption = v; }
  void GetPointingCursor(int& v) const { v = m_pointingCursor; }
  void SetPointingCursor(int v) { m_pointingCursor = v; }
  int IsPointingRunning() const { return m_pointingRunning; }
  void SetPointingRunning(int v) { m_pointingRunning = v; }
  void GetPointingHours(int& v) const { v = m_pointingHours; }
  void SetPointingHours(int v) { m_pointingHours = v; }
  void GetPointingMinutes(int& v) const { v = m_pointingMinutes; }
  void SetPointingMinutes(int v) { m_pointingMinutes = v; }
  void GetPointingFullScale(int& angular, int& translational) const {
    angular = m_pointingFullScale[0], translational = m_pointingFullScale[1];
  }
  void SetPointingFullScale(int angular, int translational) {
    m_pointingFullScale[0] = angular, m_pointingFullScale[1] = translational;
  }
  void GetTransDistance(float& v) const { v = m_transDistance; }
  void SetTransDistance(float v) { m_transDistance = v; }
  void GetPointingInterval(float& v) const { v = m_pointingInterval; }
  void SetPointingInterval(float v) { m_pointingInterval = v; }
  void GetPointingPaneSize(int& w, int& h) const { w = m_pointingPane[0], h = m_pointingPane[1]; }
  void SetPointingPaneSize(int w, int h) { m_pointingPane[0] = w, m_pointingPane[1] = h; }
  void GetPointingDataPresent(int& v) const { v = m_pointingData; }
  void SetPointingDataPresent(int v) { m_pointingData = v; }
  int HasPointingData() const { return m_pointingData; }

  // ---- Device setters (kept only when the device answers 0; nothing without a device) --
  void SetSpecialWeights(int on);
  void ApplyClipLevels(double low, double high);
  void ApplyWidthAdjustFactor(double factor);
  void ApplyKEConversion(unsigned char type, double factor);
  void SetWidth(int width);
  void SetDelay(int delay);
  void SetGain(int gain);
  void SetPinhole(int code);
  void SelectProfilePlane(int plane);
  int SetWavelength(double nm, float* step, int live);
  int StoreLensRecord(VQLensRecord record, int slot);
  int StoreDetectorRecord(VQDetectorRecord record, int slot);

  // Saved copies (what the settings file holds) and the working copies' getters.
  void SetSavedClipLevels(double low, double high) { m_savedClip[0] = low, m_savedClip[1] = high; }
  void SetSavedWidthAdjustFactor(double f) { m_savedWidthAdjust = f; }
  void SetSavedKEConversion(unsigned char type, double factor) {
    m_savedKEType = type, m_savedKEFactor = factor;
  }
  void GetSavedClipLevels(double& low, double& high) const { low = m_savedClip[0], high = m_savedClip[1]; }
  void GetSavedWidthAdjustFactor(double& f) const { f = m_savedWidthAdjust; }
  void GetSavedKEConversion(unsigned char& type, double& factor) const {
    type = m_savedKEType, factor = m_savedKEFactor;
  }
  void GetClipLevels(double& low, double& high) const;
  void GetWidthAdjustFactor(double& f) const;
  void GetKEConversion(unsigned char& type, double& factor) const;

  // ---- Identity ----------------------------------------------------------------------
  void SetHeadInfo(const std::string& name, int type, const std::string& serial, double scanStepFactor);
  void SetLensInfo(const std::string& name, int type, const std::string& serial, double minNm, double maxNm,
                   double referenceDistance);
  void SetDetectorInfo(const std::string& name, int type, const std::string& serial, double minNm,
                       double maxNm);
  void GetHeadInfo(std::string& name, int& type, std::string& serial) const;
  void GetLensInfo(std::string& name, int& type, std::string& serial, double& minNm, double& maxNm) const;
  void GetDetectorInfo(std::string& name, int& type, std::string& serial, double& minNm, double& maxNm) const;
  // Slots 0..2; other slots are ignored.
  void SetLensSlot(const VQLensInfo& entry, int slot);
  void GetLensSlot(VQLensInfo& entry, int slot) const;
  void SetDetectorSlot(const VQDetectorInfo& entry, int slot);
  void GetDetectorSlot(VQDetectorInfo& entry, int slot) const;
  void SetHeadSlotNames(VQHeadInfo names);
  void GetHeadSlotNames(VQHeadInfo& names) const;
  void GetLensRecord(VQLensRecord& record) const;
  void GetDetectorRecord(VQDetectorRecord& record) const;
  int IsSingletLens() const;
  int IsSilicon() const { return m_detector.type == 1; }
  int IsGermanium() const { return m_detector.type == 2; }
  int IsPyroelectric() const { return m_detector.type == 3; }
  void GetMaxGain(int& gain) const;

  // ---- Wavelength --------------------------------------------------------------------
  void GetWavelength(double& nm) const { nm = m_wavelength; }
  int IsWavelengthConfirmed() const { return m_wavelengthConfirmed; }
  void SetWavelengthConfirmed() { m_wavelengthConfirmed = 1; }
  void ClearWavelengthConfirmed() { m_wavelengthConfirmed = 0; }

  // ---- Plane settings (of the selected plane; outputs untouched for another plane) -----
  void GetPinhole(int& code) const;
  void GetWidth(int& width) const;
  void GetDelay(int& delay) const;
  void GetGain(int& gain) const;
  void GetProfilePlane(int& plane) const { plane = m_profilePlane; }

  // ---- Plain members -----------------------------------------------------------------
  void GetSpecialWeights(int& v) const { v = m_specialWeights; }
  void GetM2Display(int& v) const { v = m_msqrd; }
  void SetM2Display(int v) { m_msqrd = v; }
  void GetPlotColors(COLORREF& plot, COLORREF& background) const {
    plot = m_colorPlot, background = m_colorBkgnd;
  }
  void SetPlotColors(COLORREF plot, COLORREF background);
  void GetAxisColors(COLORREF& x, COLORREF& y, COLORREF& r) const {
    x = m_colorX, y = m_colorY, r = m_colorR;
  }
  void SetAxisColors(COLORREF x, COLORREF y, COLORREF r);
  void GetFontName(std::string& face) const { face = m_fontName; }
  void SetFontName(const std::string& face);
  void GetAlignZoom(int& v) const { v = m_alignZoom; }
  void SetAlignZoom(int v) { m_alignZoom = v; }
  void GetLargeFontOption(int& v) const { v = m_largeFontOption; }
  void SetLargeFontOption(int v) { m_largeFontOption = v; }
  void GetAlignPaneSize(int& w, int& h) const { w = m_alignPane[0], h = m_alignPane[1]; }
  void SetAlignPaneSize(int w, int h) { m_alignPane[0] = w, m_alignPane[1] = h; }
  void GetPropPaneSize(int& w, int& h) const { w = m_propPane[0], h = m_propPane[1]; }
  void SetPropPaneSize(int w, int h) { m_propPane[0] = w, m_propPane[1] = h; }
  void GetPropDataSelect(int& v) const { v = m_propDataSelect; }
  void SetPropDataSelect(int v) { m_propDataSelect = v; }
  void GetProp2DSelect(int& v) const { v = m_prop2DSelect; }
  void SetProp2DSelect(int v) { m_prop2DSelect = v; }
  void GetPropDisplaySelect(int& v) const { v = m_propDisplaySelect; }
  void SetPropDisplaySelect(int v) { m_propDisplaySelect = v; }
  void GetProp3DSelect(int& v) const { v = m_prop3DSelect; }
  void SetProp3DSelect(int v) { m_prop3DSelect = v; }
  void GetPropCursor(int& internalCursor, int& externalCursor) const;
  void SetPropCursor(int internalCursor, int externalCursor);
  void GetPowerDensityShow(int& v) const { v = m_powerDensityShow; }
  void SetPowerDensityShow(int v) { m_powerDensityShow = v; }
  void GetProfileShow(int& v) const { v = m_profileShow; }
  void SetProfileShow(int v) { m_profileShow = v; }
  void GetPowerCalFactor(float& v) const { v = m_powerCalFactor; }
  void SetPowerCalFactor(float v) { m_powerCalFactor = v; }
  void GetPowerCalPower(float& v) const { v = m_powerCalPower; }
  void SetPowerCalPower(float v) { m_powerCalPower = v; }
  void GetPowerCalUnit(int& v) const { v = m_powerCalUnit; }
  void SetPowerCalUnit(int v) { m_powerCalUnit = v; }
  int IsPowerCalibrated() const { return m_powerCalibrated; }
  // A non-zero value is stored; 0 also clears factor and power and sets the unit to -1.
  void SetPowerCalibrated(int calibrated);
  int IsAlignLive() const { return m_alignLive; }
  void SetAlignLive(int v) { m_alignLive = v; }
  int IsProfileLive() const { return m_profileLive; }
  void SetProfileLive(int v) { m_profileLive = v; }
  int IsPowerDensityLive() const { return m_powerDensityLive; }
  void SetPowerDensityLive(int v) { m_powerDensityLive = v; }
  int IsPinholeFound() const { return m_pinholeFound; }
  void SetPinholeFound(int v) { m_pinholeFound = v; }
  void GetRememberToDialog(int& v) const { v = m_options[0]; }
  void SetRememberToDialog(int v) { m_options[0] = v; }
  void GetAzimuthWarning(int& v) const { v = m_options[1]; }
  void SetAzimuthWarning(int v) { m_options[1] = v; }
  void GetSpWtsWarning(int& v) const { v = m_options[2]; }
  void SetSpWtsWarning(int v) { m_options[2] = v; }
  void GetBeepPowerDensityMax(int& v) const { v = m_options[3]; }
  void SetBeepPowerDensityMax(int v) { m_options[3] = v; }
  void GetColorsWarning(int& v) const { v = m_options[4]; }
  void SetColorsWarning(int v) { m_options[4] = v; }
  void GetFocusConfirm(int& v) const { v = m_options[5]; }
  void SetFocusConfirm(int v) { m_options[5] = v; }
  void GetResolutionCheck(int& v) const { v = m_options[6]; }
  void SetResolutionCheck(int v) { m_options[6] = v; }
  void GetAxisOffsetEnabled(int& v) const { v = m_options[7]; }
  // The number of scaled readings the device averages; a stored value below 1 counts as 1.
  void GetLiveDataAverage(int& v) const { v = m_liveDataAverage < 1 ? 1 : m_liveDataAverage; }
  void GetCommBaudRate(int& v) const { v = m_commBaud; }
  void SetCommBaudRate(int v) { m_commBaud = v; }
  void GetCommPort(int& v) const { v = m_commPort; }
  void SetCommPort(int v) { m_commPort = v; }
  void GetCommStopBits(int& v) const { v = m_commStopBits; }
  void SetCommStopBits(int v) { m_commStopBits = v; }
  void GetCommDataBits(int& v) const { v = m_commDataBits; }
  void SetCommDataBits(int v) { m_commDataBits = v; }
  void GetCommParity(int& v) const { v = m_commParity; }
  void SetCommParity(int v) { m_commParity = v; }
  // Offsets -15000..15000; kept as offset + 15000, the form the head record uses.
  void GetAxisOffsets(int& a, int& b, int& c, int& d) const;
  void SetAxisOffsets(int a, int b, int c, int d);
  void SetStoredAxisOffsets(int a, int b, int c, int d);
  int IsModified() const { return m_modified; }
  void SetModified(int v) { m_modified = v; }
  void GetPromptForName(int& v) const { v = m_promptForName; }
  void SetPromptForName(int v) { m_promptForName = v; }
  void GetPromptForNotes(int& v) const { v = m_promptForNotes; }
  void SetPromptForNotes(int v) { m_promptForNotes = v; }
  int IsQuickSave() const { return m_quickSave; }
  void SetQuickSave(int v) { m_quickSave = v; }

  // Info texts 1..17 for the status panes and the data-file header; other items leave
  // the text unchanged.
  void GetInfoText(int item, std::string& text) const;

  // ---- Remote-control session ----------------------------------------------------------
  // Keeps the settings and starts the session thread, which opens the port of the
  // remote-control server with them and serves commands on this data set. Answers 1 when
  // the thread started; 0 when it could not, or while a session thread still runs.
  int StartRemoteSession(const VQRemoteSettings& settings);
  // Ends the session: stops the server, waits for the session thread (serving the GUI
  // thread's events and calls meanwhile, when called there) and closes the port. Returns
  // promptly whatever the session is doing (opening, prompting, in a long command, ended).
  // Answers the server's stop (0); 0 when no session was started.
  int StopRemoteSession();
  // 1 while the session thread runs (it ends by itself after a failed open or write).
  int IsRemoteSessionRunning() const;

  // ---- Data files (core/VQDataFile.h) --------------------------------------------------
  // Writes the [HEADER] block at the file's position; answers 0. Write errors throw
  // CFileException.
  int WriteHeader(CStdioFile& file) const;
  // Reads the file from its position to its end into this data set; type := the last
  // "Type" line (-1 without one). Answers 5 when an "Error" line with a non-zero code was
  // read, else 0. Throws CFileException on a read error and for a file cut short.
  int ReadDataFile(CStdioFile& file, int& type);
  // Stores what one data line of a section says; answers the index of the numeric row it
  // stored, else -1.
  int ParseDataLine(int section, const std::string& line, int& type);

  // The remote-session settings last handed to a session.
  const VQRemoteSettings& GetRemoteSettings() const { return m_remote; }
  // The text after the code on the "Error" line of a focus-run file this data set read.
  void GetErrorText(std::string& text) const { text = m_errorText; }
  void SetErrorText(const std::string& text) { m_errorText = text; }

 private:
  friend struct VQDataFileTable;  // the reader's table of keys and rows
  template <class F>
  int WithDevice(int noDevice, F&& f);
  VQPlaneSettings* SelectedPlane();
  const VQPlaneSettings* SelectedPlane() const;
  struct LiveBeamInputs;
  // Under m_focusLock.
  int LensPositionXLocked() const;
  int IsLensAtWaistLocked(int axis) const;
  int IsLensAtWaist(int axis) const;
  bool GetLiveBeamInputs(LiveBeamInputs& in) const;
  void ComputeLiveBeamValues(const VQLiveData& live, const LiveBeamInputs& in);
  void StopRemoteSessionIfServing();
  void DataGrabberLoop();
  static DWORD DataGrabberThreadProc(LPVOID system);
  void StopDataGrabber();
  static const std::vector<SettingKey>& SettingKeys();
  void ApplySettingDefaults();

  // Members the settings file holds have no initialiser here: the constructor gives them
  // the file's defaults (SettingKeys).

  // Remote-session settings; the error text of a read focus-run file.
  VQRemoteSettings m_remote;
  std::string m_errorText;
  // Pointing samples.
  std::array<VQPointingSample, kPointingTableSize> m_samples{};
  int m_sampleCount = 0;
  // Identity: the current lens, the head, the current detector, the head's slots.
  VQLensInfo m_lens;
  VQHeadInfo m_head;
  VQDetectorInfo m_detector;
  std::array<VQLensInfo, 3> m_lensSlots;
  std::array<VQDetectorInfo, 3> m_detectorSlots;
  // The records last handed to StoreLensRecord / StoreDetectorRecord.
  VQLensRecord m_lensRecord{};
  VQDetectorRecord m_detectorRecord{};
  // Guards the focus data (m_points, m_results, the results and points flags, the
  // propagation cursors, manual flags, scales and scale limit, the focus scan pair) and the
  // working measurement settings.
  mutable std::mutex m_focusLock;
  // Focus points; the [Options] flags RememberToDialog .. Resolution, AxisOffset.
  VQFocusPoints m_points;
  std::array<int, 8> m_options;
  // Focus results.
  VQFocusResults m_results{};
  // Live readings with their profile buffers.
  std::array<VQLiveData, 2> m_live{};
  std::array<std::array<unsigned char, kProfileSize>, 2> m_liveProfiles{};
  // Second-moment results.
  VQSecMomResult m_secMom;
  // Live-buffer control.
  VQLiveData* m_back = nullptr;
  VQLiveData* m_front = nullptr;
  mutable std::mutex m_liveLock;
  int m_stop = 0;  // guarded by m_liveLock
  // Quick save; wavelength (nm, -1 unset).
  int m_quickSave = 0;
  double m_wavelength;
  int m_wavelengthConfirmed = 0;
  // Measurement settings, working (under m_focusLock) then saved.
  double m_clip[2];
  double m_savedClip[2];
  double m_widthAdjust;
  double m_savedWidthAdjust;
  unsigned char m_keType;
  unsigned char m_savedKEType;
  double m_keFactor;
  double m_savedKEFactor;
  // Live beam values (guarded by m_liveLock).
  float m_liveM2 = 0.0f;
  float m_liveInt2Wo = 1.0f;
  float m_liveExt2Wo = 1.0f;
  float m_liveInt2Wd = 1.0f;
  float m_liveExt2We = 1.0f;
  float m_liveIntDiv = 1.0f;
  float m_liveExtDiv = 1.0f;
  // Averaging, special weights, M² or K display.
  int m_liveDataAverage;
  int m_specialWeights;
  int m_msqrd;
  // Serial settings: what the serial-settings dialog starts from (9600,n,8,1 on COM1).
  int m_commBaud = 9600;
  int m_commStopBits = 1;
  int m_commDataBits = 8;
  int m_commParity = 5;
  int m_commPort = 1;
  // Results and focus points valid (written under m_focusLock).
  std::atomic<int> m_hasResults{0};
  std::atomic<int> m_hasFocusPoints{0};
  // Colours and font.
  COLORREF m_colorPlot;
  COLORREF m_colorBkgnd;
  COLORREF m_colorX;
  COLORREF m_colorY;
  COLORREF m_colorR;
  std::string m_fontName;
  // Alignment and profile (the beam-in-range flag is guarded by m_liveLock).
  int m_alignZoom = 1;
  int m_beamInRange = 1;
  std::atomic<int> m_alignLive{1};
  int m_alignPane[2];
  int m_largeFontOption = 0;
  int m_profilePlane;
  std::atomic<int> m_profileLive{1};
  int m_pinholeFound = 1;
  int m_profileShow;
  // Plane 0 reference, plane 1 focal.
  std::array<VQPlaneSettings, 2> m_planes{};
  // Power density.
  int m_powerDensityShow;
  std::atomic<int> m_powerCalibrated{0};
  std::atomic<float> m_powerCalFactor{0.0f};
  std::atomic<float> m_powerCalPower{0.0f};
  std::atomic<int> m_powerCalUnit{-1};
  std::atomic<int> m_powerDensityLive{1};
  // Propagation display (cursors, manual flags, scales and limit under m_focusLock).
  int m_propDataSelect = 1;
  int m_prop2DSelect = 1;
  int m_propDisplaySelect = 1;
  int m_propPane[2];
  int m_internalCursor;
  int m_externalCursor;
  int m_prop3DSelect;
  int m_internalManual = 0;
  int m_externalManual = 0;
  double m_internalFullScale = 0.0;
  double m_externalFullScale = 0.0;
  double m_internalScaleLimit = 0.0;
  double m_smallestExt2Wo = 0.0;
  float m_scanRange[2] = {0.0f, 0.0f};
  // Pointing.
  int m_pointingMode;
  int m_pointingOption;
  int m_pointingFilter;
  int m_pointingAuxOption = 0;
  int m_pointingPane[2];
  int m_pointingCursor = 1;
  int m_pointingRunning = 0;
  int m_pointingMinutes = 2;
  int m_pointingHours = 0;
  int m_pointingFullScale[2] = {0, 0};
  float m_transDistance = 0.0f;
  std::atomic<int> m_pointingData{0};
  float m_pointingInterval = 0.0f;
  std::array<VQPointingValues, kPointingTableSize> m_pointingValues{};
  std::array<VQPointingValues, kPointingTableSize> m_pointingRelValues{};
  // Second moments.
  int m_secMomPane[2];
  int m_secMomSource = 1;
  int m_noiseClip;
  int m_truncSize;
  int m_bkgndSub;
  int m_diameterSelect;
  int m_profileSelect;
  int m_secMomAuxOption = 0;
  int m_secMomLive = 1;
  std::atomic<int> m_secMomData{0};
  // File state.
  int m_modified = 0;
  int m_promptForName = 1;
  int m_promptForNotes = 1;
  // Axis offsets (stored form); the sleep-mode timer, written as 0 and never read.
  int m_axisOffsets[4] = {kSavedOffsetBias, kSavedOffsetBias, kSavedOffsetBias, kSavedOffsetBias};
  int m_sleepModeTimer;
  // The device (owned); written under the device lock.
  std::atomic<VQDevice*> m_device{nullptr};

  int m_settingsLoaded = 0;
  HANDLE m_grabber = nullptr;  // the data-grabber thread, joined by the destructor
  bool m_grabberStarted = false;
};

// The session thread of a remote-control session; its argument is the data set whose
// StartRemoteSession started it.
DWORD RemoteSessionThreadProc(LPVOID system);

template <class F>
int VQSystem::WithDevice(int noDevice, F&& f) {
  VQDeviceLock lock;
  VQDevice* d = GetDevice();
  return d ? f(*d) : noDevice;
}
