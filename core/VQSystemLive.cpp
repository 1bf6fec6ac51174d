// Live readings: the double buffer, the data-grabber thread that fills it, the device-lost
// path and the live beam values computed from the scaled radii.
#include <cmath>
#include <cstring>

#include "core/VQSystem.h"
#include "platform/win/clock.h"
#include "platform/win/messaging.h"
#include "platform/win/sync.h"

namespace {

constexpr double kInRangeRadius = 11250.0;
constexpr float kPi = 3.1415927f;
constexpr float kPlaneDistanceSquared = 6638.99f;  // mm^2
constexpr DWORD kPassPauseMs = 50;

bool DeviceGone(int answer) { return answer == VQDEV_LINE_DROPPED || answer == VQDEV_POSITIONS_FAILED; }

}  // namespace

int VQSystem::GetLiveAzimuth(float* azimuth) {
  std::lock_guard<std::mutex> lock(m_liveLock);
  *azimuth = m_front->azimuth;
  return 0;
}

int VQSystem::GetLivePositions(float* frontX, float* frontY, float* rearX, float* rearY) {
  std::lock_guard<std::mutex> lock(m_liveLock);
  const float* p = m_front->positions;
  *frontX = p[0];
  *frontY = p[1];
  *rearX = p[2];
  *rearY = p[3];
  const double front = std::sqrt(double(p[0]) * p[0] + double(p[1]) * p[1]);
  const double rear = std::sqrt(double(p[2]) * p[2] + double(p[3]) * p[3]);
  m_beamInRange = front <= kInRangeRadius && rear <= kInRangeRadius ? 1 : 0;
  return 0;
}

// What the live beam values need of the focus data, copied under the focus-data lock
// before the live buffer is locked (the two locks are never held together).
struct VQSystem::LiveBeamInputs {
  int axis = -1;
  bool firstSegment = false;
  float gamma = 0.0f;
  float extZo = 0.0f;
  float extZr = 0.0f;
  float intZr = 0.0f;
  double wavelength = 0.0;
};

int VQSystem::GetLiveScaledPositions(float* s0, float* s1, float* s2, float* s3) {
  LiveBeamInputs in;
  const bool compute = GetLiveBeamInputs(in);
  std::lock_guard<std::mutex> lock(m_liveLock);
  const float* s = m_front->scaled;
  *s0 = s[0];
  *s1 = s[1];
  *s2 = s[2];
  *s3 = s[3];
  if (compute) ComputeLiveBeamValues(*m_front, in);
  return 0;
}

int VQSystem::GetLiveProfile(unsigned char profile[kProfileSize]) {
  std::lock_guard<std::mutex> lock(m_liveLock);
  std::memcpy(profile, m_front->profile, kProfileSize);
  return 0;
}

int VQSystem::GetLivePower(float* counts) {
  std::lock_guard<std::mutex> lock(m_liveLock);
  *counts = m_front->power;
  return 0;
}

int VQSystem::IsBeamInRange() const {
  std::lock_guard<std::mutex> lock(m_liveLock);
  return m_beamInRange;
}

void VQSystem::GetLiveM2(float* m2) {
  if (!m_hasResults) return;
  std::lock_guard<std::mutex> lock(m_liveLock);
  *m2 = m_liveM2;
}

void VQSystem::GetLiveInternalWidths(float* wo2, float* wd2) {
  if (!m_hasResults) return;
  std::lock_guard<std::mutex> lock(m_liveLock);
  *wo2 = m_liveInt2Wo;
  *wd2 = m_liveInt2Wd;
}

void VQSystem::GetLiveExternalWidths(float* wo2, float* we2) {
  if (!m_hasResults) return;
  std::lock_guard<std::mutex> lock(m_liveLock);
  *wo2 = m_liveExt2Wo;
  *we2 = m_liveExt2We;
}

void VQSystem::GetLiveInternalDivergence(float* divergence) {
  if (!m_hasResults) return;
  std::lock_guard<std::mutex> lock(m_liveLock);
  *divergence = m_liveIntDiv;
}

void VQSystem::GetLiveExternalDivergence(float* divergence) {
  if (!m_hasResults) return;
  std::lock_guard<std::mutex> lock(m_liveLock);
  *divergence = m_liveExtDiv;
}

// False when nothing is to be computed: no valid results, no wavelength, or the lens at
// none of the three waists.
bool VQSystem::GetLiveBeamInputs(LiveBeamInputs& in) const {
  in.wavelength = m_wavelength;
  if (!(in.wavelength > 0.0)) return false;
  std::lock_guard<std::mutex> lock(m_focusLock);
  if (!m_hasResults) return false;
  if (IsLensAtWaistLocked(VQAXIS_X)) in.axis = 0;
  else if (IsLensAtWaistLocked(VQAXIS_Y)) in.axis = 1;
  else if (IsLensAtWaistLocked(VQAXIS_R)) in.axis = 2;
  if (in.axis < 0) return false;
  in.firstSegment = m_points.segment[in.axis] == 0;
  in.gamma = static_cast<float>(m_results.gamma[in.axis]);
  in.extZo = static_cast<float>(m_results.extZo[in.axis]);
  in.extZr = static_cast<float>(m_results.extZr[in.axis]);
  in.intZr = static_cast<float>(m_results.intZr[in.axis]);
  return true;
}

// Runs under m_liveLock. The values stay as they are unless every input gives a finite value.
void VQSystem::ComputeLiveBeamValues(const VQLiveData& live, const LiveBeamInputs& in) {
  const int axis = in.axis;
  const float extZr = in.extZr;
  const float intZr = in.intZr;
  if (!(extZr > 0.0f) || !(intZr > 0.0f)) return;

  const float* s = live.scaled;
  const float k = static_cast<float>(kPi / (in.wavelength / 1000000.0));
  const float c = kPlaneDistanceSquared;
  const bool firstSegment = in.firstSegment;
  float w = 0.0f;
  float r = 0.0f;
  if (axis == 0) {
    w = firstSegment ? s[0] : s[2];
    r = firstSegment ? s[2] : s[0];
  } else if (axis == 1) {
    w = firstSegment ? s[1] : s[3];
    r = firstSegment ? s[3] : s[1];
  } else {
    const float a = std::sqrt((s[3] * s[3] + s[2] * s[2]) / 2.0f);
    const float b = std::sqrt((s[1] * s[1] + s[0] * s[0]) / 2.0f);
    w = firstSegment ? b : a;
    r = firstSegment ? a : b;
  }
  const float m2 = std::sqrt(std::fabs(r * r - w * w) / c) * k * w;
  const float int2Wo = 2.0f * w;
  const float gamma = in.gamma;
  const float ext2Wo = std::sqrt(gamma) * int2Wo;
  const float extZo = in.extZo;
  const float ext2We = std::sqrt(extZo * extZo / (extZr * extZr) + 1.0f) * ext2Wo;
  const float int2Wd = std::sqrt(c / (intZr * intZr) + 1.0f) * int2Wo;
  const float intDiv = 2.0f * m2 / (k * int2Wo) * 2000.0f;
  const float extDiv = 2.0f * m2 / (k * ext2Wo) * 2000.0f;
  const float values[] = {m2, int2Wo, ext2Wo, ext2We, int2Wd, intDiv, extDiv};
  for (float v : values) {
    if (!std::isfinite(v)) return;  // no beam on the detector, or results that cannot hold
  }
  m_liveM2 = m2;
  m_liveInt2Wo = int2Wo;
  m_liveExt2Wo = ext2Wo;
  m_liveExt2We = ext2We;
  m_liveInt2Wd = int2Wd;
  m_liveIntDiv = intDiv;
  m_liveExtDiv = extDiv;
}

int VQSystem::SwapLiveBuffers() {
  std::lock_guard<std::mutex> lock(m_liveLock);
  std::swap(m_front, m_back);
  return m_stop ? 0 : 1;
}

void VQSystem::StartDataGrabber() {
  if (m_grabberStarted) return;
  m_grabber = CreateThread(nullptr, 0, &VQSystem::DataGrabberThreadProc, this, 0, nullptr);
  if (!m_grabber) return;
  m_grabberStarted = true;
  SetThreadPriority(m_grabber, THREAD_PRIORITY_LOWEST);
}

DWORD VQSystem::DataGrabberThreadProc(LPVOID system) {
  static_cast<VQSystem*>(system)->DataGrabberLoop();
  return 0;
}

void VQSystem::StopDataGrabber() {
  {
    std::lock_guard<std::mutex> lock(m_liveLock);
    m_stop = 1;
  }
  // Joined whenever it was started; the thread never waits for another thread, so this
  // returns after its current pass.
  if (m_grabber) {
    WaitForSingleObject(m_grabber, INFINITE);
    CloseHandle(m_grabber);
    m_grabber = nullptr;
  }
}

void VQSystem::DataGrabberLoop() {
  bool lost = false;
  for (;;) {
    // Only this thread moves the buffer pointers, so it reads them without the lock;
    // nobody else reads the back buffer.
    VQLiveData* back = m_back;
    int r = WithDevice(-1, [&](VQDevice& d) { return d.GetAzimuth(&back->azimuth); });
    if (r == -1) break;  // the device was dropped already: nothing to read
    if (DeviceGone(r)) {
      lost = true;
      break;
    }
    r = WithDevice(-1, [&](VQDevice& d) {
      return d.GetPositions(&back->positions[0], &back->positions[1], &back->positions[2],
                            &back->positions[3]);
    });
    if (DeviceGone(r)) {
      lost = true;
      break;
    }
    r = WithDevice(-1, [&](VQDevice& d) {
      return d.GetScaledPositions(&back->scaled[0], &back->scaled[1], &back->scaled[2], &back->scaled[3]);
    });
    if (DeviceGone(r)) {
      lost = true;
      break;
    }
    WithDevice(-1, [&](VQDevice& d) { return d.GetPower(&back->power); });
    if (WithDevice(-1, [&](VQDevice& d) { return d.GetProfile(back->profile); }) != 0) {
      // Keep the last good profile rather than the one of two passes ago.
      std::memcpy(back->profile, m_front->profile, kProfileSize);
    }
    Sleep(kPassPauseMs);
    if (!SwapLiveBuffers()) break;
  }
  if (lost) {
    OnDeviceLost();
    ::PostMessage(GetMainWindowHandle(), WM_COMMAND, kDeviceLostCommand, 0);
  }
}

void VQSystem::OnDeviceLost() { AttachDevice(nullptr); }
