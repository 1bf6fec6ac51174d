/*
 * Answers each device operation with a constant result code, so that callers written against the
 * device interface take their ordinary failure paths when there is no instrument. No method keeps
 * state or depends on another, so the calls may come in any order and from any thread, and
 * repeating one changes nothing. The general answer is VQDEV_FAILED; operations with a more
 * telling code of their own use that instead.
 */
#include "core/VQNullDevice.h"

// Nothing here writes an out-argument, the owner or the open flag.
int VQNullDevice::GetDllVersion(std::string&) { return VQDEV_FAILED; }
int VQNullDevice::GetAzimuth(float*) { return VQDEV_FAILED; }
int VQNullDevice::GetPositions(float*, float*, float*, float*) { return VQDEV_FAILED; }
int VQNullDevice::GetScaledPositions(float*, float*, float*, float*) { return VQDEV_FAILED; }
// The caller's buffer keeps its former content, so the samples mean something only after a result
// of 0.
int VQNullDevice::GetProfile(unsigned char*) { return VQDEV_FAILED; }
int VQNullDevice::GetPower(float*) { return VQDEV_FAILED; }
int VQNullDevice::GetFocalLength(float*) { return VQDEV_FAILED; }
int VQNullDevice::GetLensPosition(int*) { return VQDEV_FAILED; }
// The two slot selections answer different codes, 14 for detectors and 13 for lenses, so a caller
// can tell which kind is missing.
int VQNullDevice::SelectDetectorSlot(char) { return VQDEV_NO_DETECTOR_SLOTS; }
int VQNullDevice::SelectLensSlot(char) { return VQDEV_NO_LENS_SLOTS; }
// Code 5 says that no scan was possible, unlike 6 and 7, which classify a scan that did run.
int VQNullDevice::RunFocus() { return VQDEV_NO_FOCUS; }
int VQNullDevice::RunCurveFit() { return VQDEV_FAILED; }
int VQNullDevice::GetFocusData(VQFocusPoints*) { return VQDEV_FAILED; }
int VQNullDevice::GetFocusResults(VQFocusResults*) { return VQDEV_FAILED; }
int VQNullDevice::SetClipLevels(float, float) { return VQDEV_FAILED; }
int VQNullDevice::SetDetectorPower(unsigned char) { return VQDEV_FAILED; }
int VQNullDevice::SetKEConversion(unsigned char, double) { return VQDEV_FAILED; }
int VQNullDevice::SetWidthAdjustFactor(double) { return VQDEV_FAILED; }
int VQNullDevice::SetSpecialWeights(int) { return VQDEV_FAILED; }
int VQNullDevice::MoveLens(int) { return VQDEV_FAILED; }
int VQNullDevice::TogglePinhole(int) { return VQDEV_FAILED; }
int VQNullDevice::SetWidth(int, int) { return VQDEV_FAILED; }
int VQNullDevice::SetDelay(int, int) { return VQDEV_FAILED; }
int VQNullDevice::SetGain(int) { return VQDEV_FAILED; }
int VQNullDevice::SetProfilePlane(int) { return VQDEV_FAILED; }
int VQNullDevice::SetSecMomSource(int) { return VQDEV_FAILED; }
int VQNullDevice::SetNoiseClip(int) { return VQDEV_FAILED; }
int VQNullDevice::SetTruncSize(int) { return VQDEV_FAILED; }
int VQNullDevice::SetBackgroundSub(int) { return VQDEV_FAILED; }
int VQNullDevice::SetDiameterSelect(int) { return VQDEV_FAILED; }
int VQNullDevice::Reserved1(int) { return VQDEV_FAILED; }
int VQNullDevice::SetProfileSelect(int) { return VQDEV_FAILED; }
int VQNullDevice::GetSecondMoments(VQSecMomResult*) { return VQDEV_FAILED; }
int VQNullDevice::StoreDetectorRecord(int) { return VQDEV_FAILED; }
int VQNullDevice::StoreLensRecord(int) { return VQDEV_FAILED; }
// The step is both input and output in the interface; here it keeps the value the caller put in.
int VQNullDevice::SetWavelength(double, float*, int) { return VQDEV_WAVELENGTH_NOT_SET; }
// Start-up and reset share code 1, the one meant for having no usable device.
int VQNullDevice::Init() { return VQDEV_NO_DEVICE; }
int VQNullDevice::Reset() { return VQDEV_NO_DEVICE; }
// The one operation that answers 0: it comes first when settings are loaded, and there is nothing
// to prepare here.
int VQNullDevice::OnLoadSettings() { return VQDEV_OK; }
int VQNullDevice::SetAxisOffsets(int, int, int, int) { return VQDEV_NO_AXIS_OFFSETS; }
