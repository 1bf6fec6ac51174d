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

int VQSystem::LensPositionX() const { return m_points.basePosition + kSegment * m_points.segment[0]; }

int VQSystem::RunFocus() {
  int status = 0;
  {
    VQDeviceLock lock;
    VQDevice* d = GetDevice();
    if (!d || !d->IsOpen()) return 5;
    status = d->RunFocus();
    d->GetFocusData(&m_points);
  }
  if (IsFailedScan(status)) {
    // The library fitted nothing: what it hands back for R and the external curves is
    // left from the previous fit and must not be drawn with this scan.
    m_points.ClearFitCurves();
  }
  double largest = 0.0;
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < VQFOCUS_POINTS; ++i) {
      const double width = m_points.external[axis][2 * i + 1];
      if (width > largest) largest = width;
    }
  }
  if (!m_externalManual) m_externalFullScale = largest;
  m_hasFocusPoints = 1;
  m_hasResults = IsFailedScan(status) ? 0 : 1;
  m_results.error = VQFocusErrorFromStatus(status);
  m_points.error = m_results.error;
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
  VQDeviceLock lock;
  VQDevice* d = GetDevice();
  if (!d || !d->IsOpen()) return 5;
  const int r = d->RunCurveFit();
  if (r != 0) return r;
  const int status = d->GetFocusData(&m_points);
  const int error = VQFocusErrorFromStatus(status);
  d->GetFocusResults(&m_results);
  m_results.error = error;
  m_points.error = error;
  m_smallestExt2Wo = SmallestExternalWaist(m_results);
  m_hasResults = 1;
  return 0;
}

int VQSystem::RefreshFocusResults() {
  VQDeviceLock lock;
  VQDevice* d = GetDevice();
  if (!d || !d->IsOpen() || !m_hasResults) return 2;
  const int error = m_results.error;
  const int r = d->GetFocusResults(&m_results);
  m_results.error = error;
  m_smallestExt2Wo = SmallestExternalWaist(m_results);
  return r;
}

void VQSystem::MoveLens(int target) {
  VQDeviceLock lock;
  VQDevice* d = GetDevice();
  if (!d) return;
  double resolved = target;
  switch (target) {
    case -1:
    case -2:
    case -3: resolved = m_points.waistLocation[-target - 1]; break;
    case -4:
      resolved = (m_points.principalPlaneOffset - m_lens.referenceDistance) / m_head.scanStepFactor + 0.5;
      break;
    case -6: resolved = m_hasResults ? LensPositionX() : kSegment; break;
    default: break;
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
  for (int axis = 0; axis < 3; ++axis) m_points.segment[axis] = segment;
  m_points.basePosition = devicePosition;
}

void VQSystem::ResetResults() {
  m_hasResults = 0;
  m_hasFocusPoints = 0;
  SetPowerCalibrated(0);
  m_points.basePosition = -1;
  for (int axis = 0; axis < 3; ++axis) m_points.waistLocation[axis] = -1;
  m_results.error = 0;
  m_points.error = 0;
  m_internalCursor = 0;
  m_externalCursor = 0;
  m_externalManual = 0;
  m_alignLive = 1;
  m_profileLive = 1;
  m_powerDensityLive = 1;
  ApplyClipLevels(m_savedClip[0], m_savedClip[1]);
  ApplyWidthAdjustFactor(m_savedWidthAdjust);
  ApplyKEConversion(m_savedKEType, m_savedKEFactor);
  m_pointingData = 0;
  m_secMomData = 0;
}

void VQSystem::GetFocusResults(VQFocusResults& results) const { results = m_results; }

void VQSystem::GetFocusPoints(VQFocusPoints& points) const { points = m_points; }

int VQSystem::IsLensAtWaist(int axis) const {
  return m_points.waistLocation[axis] == m_points.basePosition + kSegment * m_points.segment[axis] ? 1 : 0;
}

int VQSystem::IsLensAtWaistX() const { return IsLensAtWaist(VQAXIS_X); }

int VQSystem::IsLensAtWaistY() const { return IsLensAtWaist(VQAXIS_Y); }

int VQSystem::IsLensAtWaistR() const { return IsLensAtWaist(VQAXIS_R); }

int VQSystem::IsXWaistAtRWaist() const {
  return m_points.waistLocation[2] == m_points.waistLocation[0] ? 1 : 0;
}

int VQSystem::IsYWaistAtRWaist() const {
  return m_points.waistLocation[2] == m_points.waistLocation[1] ? 1 : 0;
}

void VQSystem::SetPropFullScales(double internalScale, double externalScale) {
  m_internalFullScale = internalScale;
  m_externalFullScale = externalScale;
}

void VQSystem::GetPropFullScales(double& internalScale, double& externalScale) const {
  internalScale = m_internalFullScale;
  externalScale = m_externalFullScale;
}

void VQSystem::SetPropManualScale(int internalManual, int externalManual) {
  m_internalManual = internalManual;
  m_externalManual = externalManual;
}

void VQSystem::GetPropManualScale(int& internalManual, int& externalManual) const {
  internalManual = m_internalManual;
  externalManual = m_externalManual;
}

void VQSystem::GetPropScaleLimits(double& internalLimit, double& externalLimit) const {
  internalLimit = m_internalScaleLimit;
  externalLimit = m_smallestExt2Wo;
}

void VQSystem::GetAzimuth(float& azimuth) const { azimuth = static_cast<float>(m_results.azimuth); }

void VQSystem::SetFocalLength(double mm) { m_results.focalLength = mm; }

void VQSystem::GetFocalLength(double& mm) const { mm = m_results.focalLength; }

void VQSystem::GetExternalZo(float& x, float& y, float& r) const {
  x = static_cast<float>(m_results.extZo[0]);
  y = static_cast<float>(m_results.extZo[1]);
  r = static_cast<float>(m_results.extZo[2]);
}

void VQSystem::GetInternalZoZrR(float& zo, float& zr) const {
  zo = static_cast<float>(m_results.intZo[2]);
  zr = static_cast<float>(m_results.intZr[2]);
}

void VQSystem::GetRH1b(double& h1) const { h1 = m_results.h1[2]; }

void VQSystem::SetFocusScanRange(float upper, float lower) {
  m_scanRange[0] = upper;
  m_scanRange[1] = lower;
}

void VQSystem::GetFocusScanRange(float& upper, float& lower) const {
  upper = m_scanRange[0];
  lower = m_scanRange[1];
}
