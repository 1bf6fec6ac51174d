// Second-moment and pointing data held by the data set.
#include <cstring>

#include "core/VQSystem.h"

// Only the raw samples are replaced. The derived quantities in m_secMom and the m_secMomData flag
// keep what an earlier acquisition or file gave them.
int VQSystem::SetSecMomProfile(const unsigned char profile[kProfileSize]) {
  for (int i = 0; i < kProfileSize; ++i) m_secMom.raw[i] = profile[i];
  return 0;
}

int VQSystem::AcquireSecondMoments() {
  // Cleared before the device call, so a failed acquisition leaves the flag at 0 even when an
  // earlier one succeeded. m_secMom itself is not cleared here.
  m_secMomData = 0;
  const int r = WithDevice(2, [&](VQDevice& d) { return d.GetSecondMoments(&m_secMom); });
  if (r == 0) m_secMomData = 1;
  return r;
}

void VQSystem::GetSecMomResult(VQSecMomResult& result) const { result = m_secMom; }

void VQSystem::SetNoiseClip(int value) {
  // The member follows the device: it changes only when the call returns 0, so a refused value
  // leaves the previous setting in place. The three setters below keep the same rule.
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetNoiseClip(value); }) == 0) m_noiseClip = value;
}

void VQSystem::SetTruncSize(int value) {
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetTruncSize(value); }) == 0) m_truncSize = value;
}

void VQSystem::SetBackgroundSub(int value) {
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetBackgroundSub(value); }) == 0) m_bkgndSub = value;
}

void VQSystem::SetDiameterSelect(int value) {
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetDiameterSelect(value); }) == 0) m_diameterSelect = value;
}

namespace {

// Shared guard of the pointing accessors: a setter with an index outside the table does nothing.
bool InTable(int index) { return index >= 0 && index < VQSystem::kPointingTableSize; }

}  // namespace

void VQSystem::SetPointingValues(int index, float angleX, float angleY, float transX, float transY) {
  if (InTable(index)) m_pointingValues[index] = VQPointingValues{angleX, angleY, transX, transY};
}

void VQSystem::SetPointingRelValues(int index, float angleX, float angleY, float transX, float transY) {
  if (InTable(index)) m_pointingRelValues[index] = VQPointingValues{angleX, angleY, transX, transY};
}

void VQSystem::GetPointingValues(int index, float& angleX, float& angleY, float& transX,
                                 float& transY) const {
  // Out of range, the four references are left as they were, so the caller has to initialise them.
  if (!InTable(index)) return;
  const VQPointingValues& v = m_pointingValues[index];
  angleX = v.angleX, angleY = v.angleY, transX = v.transX, transY = v.transY;
}

void VQSystem::GetPointingRelValues(int index, float& angleX, float& angleY, float& transX,
                                    float& transY) const {
  if (!InTable(index)) return;
  const VQPointingValues& v = m_pointingRelValues[index];
  angleX = v.angleX, angleY = v.angleY, transX = v.transX, transY = v.transY;
}

void VQSystem::SetPointingSample(int index, const VQPointingSample& sample) {
  if (InTable(index)) m_samples[index] = sample;
}

void VQSystem::GetPointingSample(int index, VQPointingSample& sample) const {
  if (InTable(index)) sample = m_samples[index];
}

void VQSystem::SetPointingSampleCount(int count) {
  // Clamped to 0..kPointingTableSize, so the count can bound a loop over the table: -5 becomes 0,
  // and one more than the table size becomes the table size.
  m_sampleCount = count < 0 ? 0 : (count > kPointingTableSize ? kPointingTableSize : count);
}
