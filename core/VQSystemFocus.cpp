// Focus data and focus operations: the scan, the refit, the results, lens moves and the
// reset before a new run.
#include <algorithm>
#include <cmath>

#include "core/VQSystem.h"
#include "platform/win/numeric.h"

namespace {

constexpr int kSegment = 1600;  // motor counts of one segment of the lens travel
constexpr int kTravel = 3200;   // the whole travel, two segments

bool IsFailedScan(int status) { return status == VQDEV_MULTIPLE_WAISTS || status == VQDEV_NO_WAISTS; }

}  // namespace

int VQSystem::LensPositionXLocked() const { return m_points.basePosition + kSegment * m_points.segment[0]; }

// Each operation holds the device lock for its whole conversation with the device, so that
// the focus operations of different threads do not interleave, and takes the focus-data
// lock only to copy the stored data out and to store the new data, never across a device
// call (the device calls back into the data set, and other threads copy while it scans).

int VQSystem::RunFocus() {
  VQDeviceLock device;
  VQDevice* d = GetDevice();
  if (!d || !d->IsOpen()) return 5;
  const int status = d->RunFocus();
  VQFocusPoints points;
  {
    std::lock_guard<std::mutex> lock(m_focusLock);
    points = m_points;
  }
  d->GetFocusData(&points);
  if (IsFailedScan(status)) {
    // The library fitted nothing: what it hands back for R and the external curves is
    // left from the previous fit and must not be drawn with this scan.
    points.ClearFitCurves();
  }
  double largest = 0.0;
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < VQFOCUS_POINTS; ++i) {
      const double width = points.external[axis][2 * i + 1];
      if (width > largest) largest = width;
    }
  }
  const int error = VQFocusErrorFromStatus(status);
  points.error = error;
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_points = std::move(points);
  if (!m_externalManual) m_externalFullScale = largest;
  m_hasFocusPoints = 1;
  m_hasResults = IsFailedScan(status) ? 0 : 1;
  m_results.error = error;
  return status;
}

namespace {

// The smallest external 2Wo of the three axes, in float precision.
double SmallestExternalWaist(const VQFocusResults& r) {
  float m = static_cast<float>(r.ext2Wo[2]);
  if (m > r.ext2Wo[0]) m = static_cast<float>(r.ext2Wo[0]);
  if (m > r.ext2Wo[1]) m = static_cast<float>(r.ext2Wo[1]);
  return m;
}

}  // namespace

int VQSystem::RefitFocus() {
  VQDeviceLock device;
  VQDevice* d = GetDevice();
  if (!d || !d->IsOpen()) return 5;
  const int r = d->RunCurveFit();
  if (r != 0) return r;
  VQFocusPoints points;
  VQFocusResults results;
  {
    std::lock_guard<std::mutex> lock(m_focusLock);
    points = m_points;
    results = m_results;
  }
  const int status = d->GetFocusData(&points);
  const int error = VQFocusErrorFromStatus(status);
  d->GetFocusResults(&results);
  results.error = error;
  points.error = error;
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_points = std::move(points);
  m_results = results;
  m_smallestExt2Wo = SmallestExternalWaist(results);
  m_hasResults = 1;
  return 0;
}

int VQSystem::RefreshFocusResults() {
  VQDeviceLock device;
  VQDevice* d = GetDevice();
  if (!d || !d->IsOpen() || !m_hasResults) return 2;
  VQFocusResults results;
  {
    std::lock_guard<std::mutex> lock(m_focusLock);
    results = m_results;
  }
  const int error = results.error;
  const int r = d->GetFocusResults(&results);
  results.error = error;
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_results = results;
  m_smallestExt2Wo = SmallestExternalWaist(results);
  return r;
}

void VQSystem::MoveLens(int target) {
  VQDeviceLock device;
  VQDevice* d = GetDevice();
  if (!d) return;
  double resolved = target;
  {
    std::lock_guard<std::mutex> lock(m_focusLock);
    switch (target) {
      case -1:
      case -2:
      case -3: resolved = m_points.waistLocation[-target - 1]; break;
      case -4:
        resolved = (m_points.principalPlaneOffset - m_lens.referenceDistance) / m_head.scanStepFactor + 0.5;
        break;
      case -6: resolved = m_hasResults ? LensPositionXLocked() : kSegment; break;
      default: break;
    }
  }
  // A waist of a reset data set (-1), a computed position without a scan step factor
  // (not finite) or any other position off the travel moves nothing.
  if (!std::isfinite(resolved)) return;
  const int position = vq::TruncToInt32(resolved);
  if (position < 0 || position > kTravel) return;

  if (target != -3) SetPowerCalibrated(0);
  const int devicePosition = position > kSegment ? position - kSegment : position;
  if (d->MoveLens(devicePosition) != 0) return;
  const int segment = position > kSegment ? 1 : 0;
  std::lock_guard<std::mutex> lock(m_focusLock);
  for (int axis = 0; axis < 3; ++axis) m_points.segment[axis] = segment;
  m_points.basePosition = devicePosition;
}

void VQSystem::ResetResults() {
  VQDeviceLock device;  // no focus operation of another thread stores in between
  {
    std::lock_guard<std::mutex> lock(m_focusLock);
    m_hasResults = 0;
    m_hasFocusPoints = 0;
    m_points.basePosition = -1;
    for (int axis = 0; axis < 3; ++axis) m_points.waistLocation[axis] = -1;
    m_results.error = 0;
    m_points.error = 0;
    m_internalCursor = 0;
    m_externalCursor = 0;
    m_externalManual = 0;
  }
  SetPowerCalibrated(0);
  m_alignLive = 1;
  m_profileLive = 1;
  m_powerDensityLive = 1;
  ApplyClipLevels(m_savedClip[0], m_savedClip[1]);
  ApplyWidthAdjustFactor(m_savedWidthAdjust);
  ApplyKEConversion(m_savedKEType, m_savedKEFactor);
  m_pointingData = 0;
  m_secMomData = 0;
}

void VQSystem::GetFocusResults(VQFocusResults& results) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  results = m_results;
}

void VQSystem::GetFocusPoints(VQFocusPoints& points) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  points = m_points;
}

int VQSystem::GetFocusSnapshot(VQFocusResults& results, VQFocusPoints* points) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  if (!m_hasResults) return 0;
  results = m_results;
  if (points) *points = m_points;
  return 1;
}

int VQSystem::IsLensAtWaistLocked(int axis) const {
  return m_points.waistLocation[axis] == m_points.basePosition + kSegment * m_points.segment[axis] ? 1 : 0;
}

int VQSystem::IsLensAtWaist(int axis) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  return IsLensAtWaistLocked(axis);
}

int VQSystem::IsLensAtWaistX() const { return IsLensAtWaist(VQAXIS_X); }

int VQSystem::IsLensAtWaistY() const { return IsLensAtWaist(VQAXIS_Y); }

int VQSystem::IsLensAtWaistR() const { return IsLensAtWaist(VQAXIS_R); }

int VQSystem::IsXWaistAtRWaist() const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  return m_points.waistLocation[2] == m_points.waistLocation[0] ? 1 : 0;
}

int VQSystem::IsYWaistAtRWaist() const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  return m_points.waistLocation[2] == m_points.waistLocation[1] ? 1 : 0;
}

void VQSystem::SetPropFullScales(double internalScale, double externalScale) {
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_internalFullScale = internalScale;
  m_externalFullScale = externalScale;
}

void VQSystem::GetPropFullScales(double& internalScale, double& externalScale) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  internalScale = m_internalFullScale;
  externalScale = m_externalFullScale;
}

void VQSystem::SetPropManualScale(int internalManual, int externalManual) {
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_internalManual = internalManual;
  m_externalManual = externalManual;
}

void VQSystem::GetPropManualScale(int& internalManual, int& externalManual) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  internalManual = m_internalManual;
  externalManual = m_externalManual;
}

void VQSystem::GetPropScaleLimits(double& internalLimit, double& externalLimit) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  internalLimit = m_internalScaleLimit;
  externalLimit = m_smallestExt2Wo;
}

void VQSystem::GetPropCursor(int& internalCursor, int& externalCursor) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  internalCursor = m_internalCursor;
  externalCursor = m_externalCursor;
}

void VQSystem::SetPropCursor(int internalCursor, int externalCursor) {
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_internalCursor = internalCursor;
  m_externalCursor = externalCursor;
}

void VQSystem::GetAzimuth(float& azimuth) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  azimuth = static_cast<float>(m_results.azimuth);
}

void VQSystem::SetFocalLength(double mm) {
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_results.focalLength = mm;
}

void VQSystem::GetFocalLength(double& mm) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  mm = m_results.focalLength;
}

void VQSystem::GetExternalZo(float& x, float& y, float& r) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  x = static_cast<float>(m_results.extZo[0]);
  y = static_cast<float>(m_results.extZo[1]);
  r = static_cast<float>(m_results.extZo[2]);
}

void VQSystem::GetInternalZoZrR(float& zo, float& zr) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  zo = static_cast<float>(m_results.intZo[2]);
  zr = static_cast<float>(m_results.intZr[2]);
}

void VQSystem::GetRH1b(double& h1) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  h1 = m_results.h1[2];
}

void VQSystem::SetFocusScanRange(float upper, float lower) {
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_scanRange[0] = upper;
  m_scanRange[1] = lower;
}

void VQSystem::GetFocusScanRange(float& upper, float& lower) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  upper = m_scanRange[0];
  lower = m_scanRange[1];
}
