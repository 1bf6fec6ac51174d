// The data set: construction and destruction, the device it owns, identity, plane
// settings, the device setters and the info texts.
#include "core/VQSystem.h"

#include <cstring>

#include "core/VQViewHooks.h"
#include "platform/win/crt.h"
#include "resources/ids_draw.h"

namespace {

// Trailing blanks removed, then everything from the last blank on cut off; a name
// without blanks gives the empty text.
std::string ShortenName(const std::string& name) {
  std::string s = name;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // One blank is cut with the last word: "A  50" with two blanks gives "A " with one left, which a
  // second call strips first.
  const std::string::size_type blank = s.rfind(' ');
  return blank == std::string::npos ? std::string() : s.substr(0, blank);
}

}  // namespace

VQSystem::VQSystem() {
  ApplySettingDefaults();
  // A fresh data set shows both cursors and the first 3D choice; a missing key gives 0.
  m_prop3DSelect = 1;
  m_internalCursor = m_externalCursor = 1;
  // The readings borrow their buffers from m_liveProfiles, and m_front and m_back point into
  // m_live, so these addresses are good for this object alone and as long as it lives.
  for (int i = 0; i < 2; ++i) m_live[i].profile = m_liveProfiles[i].data();
  m_front = &m_live[0];
  m_back = &m_live[1];
}

VQSystem::~VQSystem() {
  // The order matters: the remote session and the data grabber are stopped while the members and
  // the device still exist, and the device goes last. Settings are saved only if they were loaded,
  // so a data set that never read them does not write its defaults over the stored ones.
  StopRemoteSessionIfServing();
  StopDataGrabber();
  if (m_settingsLoaded) SaveSettings();
  AttachDevice(nullptr);
}

// Takes ownership of the device and deletes the one held before; null just detaches. The argument
// must not be the device already attached, because the old pointer is deleted after the exchange.
void VQSystem::AttachDevice(VQDevice* device) {
  VQDeviceLock lock;
  VQDevice* old = m_device.exchange(device, std::memory_order_acq_rel);
  // Deleted under the lock: no other thread can be inside one of its operations.
  delete old;
}

// ---- Identity ------------------------------------------------------------------------

void VQSystem::SetHeadInfo(const std::string& name, int type, const std::string& serial,
                           double scanStepFactor) {
  // The current and slot names in the same record are left alone; SetHeadSlotNames fills those.
  m_head.name = name;
  m_head.type = type;
  m_head.serial = serial;
  m_head.scanStepFactor = scanStepFactor;
}

void VQSystem::SetLensInfo(const std::string& name, int type, const std::string& serial, double minNm,
                           double maxNm, double referenceDistance) {
  m_lens.name = name;
  m_lens.type = type;
  m_lens.serial = serial;
  m_lens.minWavelength = minNm;
  m_lens.maxWavelength = maxNm;
  m_lens.referenceDistance = referenceDistance;
}

void VQSystem::SetDetectorInfo(const std::string& name, int type, const std::string& serial, double minNm,
                               double maxNm) {
  m_detector.name = name;
  m_detector.type = type;
  m_detector.serial = serial;
  m_detector.minWavelength = minNm;
  m_detector.maxWavelength = maxNm;
}

void VQSystem::GetHeadInfo(std::string& name, int& type, std::string& serial) const {
  name = m_head.name;
  type = m_head.type;
  serial = m_head.serial;
}

// The reference distance that SetLensInfo stores is not handed out here.
void VQSystem::GetLensInfo(std::string& name, int& type, std::string& serial, double& minNm,
                           double& maxNm) const {
  name = m_lens.name;
  type = m_lens.type;
  serial = m_lens.serial;
  minNm = m_lens.minWavelength;
  maxNm = m_lens.maxWavelength;
}

void VQSystem::GetDetectorInfo(std::string& name, int& type, std::string& serial, double& minNm,
                               double& maxNm) const {
  name = m_detector.name;
  type = m_detector.type;
  serial = m_detector.serial;
  minNm = m_detector.minWavelength;
  maxNm = m_detector.maxWavelength;
}

void VQSystem::SetLensSlot(const VQLensInfo& entry, int slot) {
  // A slot outside 0 to 2 is ignored without any sign to the caller.
  if (slot >= 0 && slot < 3) m_lensSlots[slot] = entry;
}

void VQSystem::GetLensSlot(VQLensInfo& entry, int slot) const {
  // For a slot outside 0 to 2 the entry keeps what the caller put in it, so it should be
  // initialised before the call. The detector slots follow the same rule.
  if (slot >= 0 && slot < 3) entry = m_lensSlots[slot];
}

void VQSystem::SetDetectorSlot(const VQDetectorInfo& entry, int slot) {
  if (slot >= 0 && slot < 3) m_detectorSlots[slot] = entry;
}

void VQSystem::GetDetectorSlot(VQDetectorInfo& entry, int slot) const {
  if (slot >= 0 && slot < 3) entry = m_detectorSlots[slot];
}

// Takes over just the current lens and detector names and the slot names; the name, type, serial
// and scan step factor in the argument are ignored.
void VQSystem::SetHeadSlotNames(VQHeadInfo names) {
  m_head.currentLensName = names.currentLensName;
  m_head.currentDetectorName = names.currentDetectorName;
  for (int i = 0; i < 3; ++i) {
    m_head.lensSlotNames[i] = names.lensSlotNames[i];
    m_head.detectorSlotNames[i] = names.detectorSlotNames[i];
  }
}

// Fills the same members that SetHeadSlotNames stores and leaves the rest of the caller's record
// untouched.
void VQSystem::GetHeadSlotNames(VQHeadInfo& names) const {
  names.currentLensName = m_head.currentLensName;
  names.currentDetectorName = m_head.currentDetectorName;
  for (int i = 0; i < 3; ++i) {
    names.lensSlotNames[i] = m_head.lensSlotNames[i];
    names.detectorSlotNames[i] = m_head.detectorSlotNames[i];
  }
}

void VQSystem::GetLensRecord(VQLensRecord& record) const { record = m_lensRecord; }

void VQSystem::GetDetectorRecord(VQDetectorRecord& record) const { record = m_detectorRecord; }

// The low bit decides: type 3 is a singlet, type 4 a doublet. The unset type -1 has its low bit
// set and so counts as a singlet.
int VQSystem::IsSingletLens() const { return (m_lens.type & 1) != 0 ? 1 : 0; }

// 12 is the fallback for a detector that is neither germanium nor pyroelectric. SetPinhole uses
// this limit as the gain for a newly chosen pinhole.
void VQSystem::GetMaxGain(int& gain) const { gain = IsGermanium() ? 9 : (IsPyroelectric() ? 6 : 12); }

// ---- Plane settings ------------------------------------------------------------------

VQPlaneSettings* VQSystem::SelectedPlane() {
  // Null when m_profilePlane is neither 0 nor 1, so callers must test the result. The pointer
  // leads into m_planes, and writing through it changes the stored settings.
  return m_profilePlane == 0 || m_profilePlane == 1 ? &m_planes[m_profilePlane] : nullptr;
}

const VQPlaneSettings* VQSystem::SelectedPlane() const {
  return m_profilePlane == 0 || m_profilePlane == 1 ? &m_planes[m_profilePlane] : nullptr;
}

// Without a selected plane the output keeps the caller's value, so it should be initialised first;
// the same holds for GetWidth, GetDelay and GetGain.
void VQSystem::GetPinhole(int& code) const {
  if (const VQPlaneSettings* p = SelectedPlane()) code = p->pinhole;
}

void VQSystem::GetWidth(int& width) const {
  if (const VQPlaneSettings* p = SelectedPlane()) width = p->width;
}

void VQSystem::GetDelay(int& delay) const {
  if (const VQPlaneSettings* p = SelectedPlane()) delay = p->delay;
}

void VQSystem::GetGain(int& gain) const {
  if (const VQPlaneSettings* p = SelectedPlane()) gain = p->gain;
}

// ---- Device setters ------------------------------------------------------------------

void VQSystem::SetSpecialWeights(int on) {
  // The member follows the device: it is stored only when the call answers 0, so a failed call
  // leaves the old value on record. The setters below keep the same rule.
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetSpecialWeights(on); }) == 0) m_specialWeights = on;
}

void VQSystem::ApplyClipLevels(double low, double high) {
  const int r = WithDevice(
      -1, [&](VQDevice& d) { return d.SetClipLevels(static_cast<float>(low), static_cast<float>(high)); });
  if (r != 0) return;
  // Taken after the device call, so the lock is not held during a device conversation. Both limits
  // change under one lock, and GetClipLevels cannot see one new and one old. They are fractions:
  // 0.135 means 13.5 %.
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_clip[0] = low;
  m_clip[1] = high;
}

void VQSystem::ApplyWidthAdjustFactor(double factor) {
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetWidthAdjustFactor(factor); }) != 0) return;
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_widthAdjust = factor;
}

void VQSystem::ApplyKEConversion(unsigned char type, double factor) {
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetKEConversion(type, factor); }) != 0) return;
  // The type and its factor belong together and are replaced under one lock, so that
  // GetKEConversion reads a matching pair.
  std::lock_guard<std::mutex> lock(m_focusLock);
  m_keType = type;
  m_keFactor = factor;
}

void VQSystem::GetClipLevels(double& low, double& high) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  low = m_clip[0];
  high = m_clip[1];
}

void VQSystem::GetWidthAdjustFactor(double& f) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  f = m_widthAdjust;
}

void VQSystem::GetKEConversion(unsigned char& type, double& factor) const {
  std::lock_guard<std::mutex> lock(m_focusLock);
  type = m_keType;
  factor = m_keFactor;
}

void VQSystem::SetWidth(int width) {
  // Width and delay are sent to the device together with the plane they apply to, and then kept in
  // that plane's record.
  const int plane = m_profilePlane;
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetWidth(width, plane); }) != 0) return;
  if (VQPlaneSettings* p = SelectedPlane()) p->width = width;
}

void VQSystem::SetDelay(int delay) {
  const int plane = m_profilePlane;
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetDelay(delay, plane); }) != 0) return;
  if (VQPlaneSettings* p = SelectedPlane()) p->delay = delay;
}

void VQSystem::SetGain(int gain) {
  // Unlike width and delay, the gain is sent without a plane, yet it is recorded per plane.
  // SelectProfilePlane therefore has to send the stored gain again after a change of plane.
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetGain(gain); }) != 0) return;
  if (VQPlaneSettings* p = SelectedPlane()) p->gain = gain;
}

void VQSystem::SetPinhole(int code) {
  if (WithDevice(-1, [&](VQDevice& d) { return d.TogglePinhole(code); }) != 0) return;
  VQPlaneSettings* p = SelectedPlane();
  if (!p) return;  // no plane record to keep the code in
  // A copy holds the target values, so gain, width and delay in the stored record change through
  // the setters alone, each after its device call succeeded. With an unchanged code the copy
  // simply repeats the stored settings.
  VQPlaneSettings chosen = *p;
  if (code != p->pinhole) {
    // A different pinhole drops the plane's own adjustments: the gain goes to the detector's
    // maximum, and width and delay to fixed values. On plane 0, code 1 gives width 95 and delay
    // 1361, code 2 gives width 95 and delay 609; on plane 1 both delays are 8 lower.
    const bool odd = code == 1 || code == 3;
    GetMaxGain(chosen.gain);
    if (m_profilePlane == 0) {
      chosen.width = 95;
      chosen.delay = odd ? 1361 : 609;
    } else {
      chosen.width = 96;
      chosen.delay = odd ? 1353 : 601;
    }
  }
  p->pinhole = code;
  SetGain(chosen.gain);
  SetWidth(chosen.width);
  SetDelay(chosen.delay);
  vqcore::UpdateAllViews(vqcore::kHintRefresh);
}

void VQSystem::SelectProfilePlane(int plane) {
  // Only the two planes exist; another value would leave no plane record to work on.
  if (plane == m_profilePlane || (plane != 0 && plane != 1)) return;
  if (WithDevice(-1, [&](VQDevice& d) { return d.SetProfilePlane(plane); }) != 0) return;
  // Must be set before the setters below, since they read it to choose both the plane sent to the
  // device and the record they write.
  m_profilePlane = plane;
  // Copied because the setters write into this same record while its values are still being used.
  const VQPlaneSettings stored = m_planes[plane];
  SetGain(stored.gain);
  SetWidth(stored.width);
  SetDelay(stored.delay);
  // The stored code equals the one in the record, so SetPinhole takes its unchanged path: after
  // toggling the pinhole it sends the same gain, width and delay once more.
  SetPinhole(stored.pinhole);
  vqcore::UpdateAllViews(vqcore::kHintRefresh);
}

int VQSystem::SetWavelength(double nm, float* step, int live) {
  // Saved first because the device call receives the pointer and may change *step. The pointer
  // must not be null.
  const float passedStep = *step;
  VQDeviceLock lock;  // one device conversation: the setting, the reset and the focal length
  const int r = WithDevice(2, [&](VQDevice& d) { return d.SetWavelength(nm, step, live); });
  // Only a call that came in with step 2 and was answered with 0 changes the data set; with any
  // other step the recorded wavelength, results and focal length stay as they are.
  if (r == 0 && passedStep == 2.0f) {
    // Results belong to the wavelength they were measured at, so a new one discards them, while
    // setting 632.8 again over 632.8 keeps them. The focal length is fetched again in both cases.
    if (nm != m_wavelength) {
      ResetResults();
      m_wavelength = nm;
    }
    float focal = 0.0f;
    if (WithDevice(-1, [&](VQDevice& d) { return d.GetFocalLength(&focal); }) == 0) SetFocalLength(focal);
  }
  return r;
}

namespace {

// Copies a record's bytes, its text fields only up to and including their terminating
// zero and never beyond the field.
template <class Record>
void CopyRecordTexts(Record& to, const Record& from, std::initializer_list<std::pair<int, int>> texts) {
  // Starts as a full copy of the new record; the loop then puts back the target's old bytes behind
  // each text. Each pair is a field's offset and length and must lie inside the record.
  Record merged = from;
  for (const auto& field : texts) {
    const unsigned char* src = from.bytes + field.first;
    const void* zero = std::memchr(src, 0, static_cast<size_t>(field.second));
    // For the field at 35 with 11 bytes, a text of 4 characters uses 5 with its zero, and bytes 40
    // to 45 stay as they were. Without a zero the whole field counts as used and nothing is put
    // back.
    const int used =
        zero ? static_cast<int>(static_cast<const unsigned char*>(zero) - src) + 1 : field.second;
    std::memcpy(merged.bytes + field.first + used, to.bytes + field.first + used,
                static_cast<size_t>(field.second - used));
  }
  to = merged;
}

}  // namespace

int VQSystem::StoreLensRecord(VQLensRecord record, int slot) {
  // The three text fields adjoin, covering bytes 4 to 65; all bytes outside them are copied as
  // they come. The device call gets just the slot and not the record, so the member is filled
  // first, and it stays changed even if storing fails.
  CopyRecordTexts(m_lensRecord, record, {{4, 31}, {35, 11}, {46, 20}});
  return WithDevice(2, [&](VQDevice& d) { return d.StoreLensRecord(slot); });
}

int VQSystem::StoreDetectorRecord(VQDetectorRecord record, int slot) {
  // The text fields lie at the same offsets as in the lens record, and the order of copying and
  // storing is the same.
  CopyRecordTexts(m_detectorRecord, record, {{4, 31}, {35, 11}, {46, 20}});
  return WithDevice(2, [&](VQDevice& d) { return d.StoreDetectorRecord(slot); });
}

// ---- Plain members with side effects -------------------------------------------------

void VQSystem::SetPlotColors(COLORREF plot, COLORREF background) {
  m_colorPlot = plot;
  m_colorBkgnd = background;
  // The colours are kept twice, in the members and in the drawing table under their resource ids;
  // changing a member directly would leave the table with the old colour.
  vqcore::SetDrawColor(VQRES_COLOR_BKGND, background);
  vqcore::SetDrawColor(VQRES_COLOR_PLOT, plot);
}

void VQSystem::SetAxisColors(COLORREF x, COLORREF y, COLORREF r) {
  m_colorX = x;
  m_colorY = y;
  m_colorR = r;
  vqcore::SetDrawColor(VQRES_COLOR_X, x);
  vqcore::SetDrawColor(VQRES_COLOR_Y, y);
  vqcore::SetDrawColor(VQRES_COLOR_R, r);
}

void VQSystem::SetFontName(const std::string& face) {
  m_fontName = face;
  vqcore::SetDrawFontFace(face);
}

void VQSystem::SetPowerCalibrated(int calibrated) {
  m_powerCalibrated = calibrated;
  // Switching the calibration off also clears its factor, power and unit. Switching it on sets
  // just the flag, so the caller has to supply the three values separately.
  if (calibrated == 0) {
    m_powerCalFactor = 0.0f;
    m_powerCalPower = 0.0f;
    m_powerCalUnit = -1;
  }
}

void VQSystem::GetAxisOffsets(int& a, int& b, int& c, int& d) const {
  // The stored offsets carry a constant bias, which is removed here and added in SetAxisOffsets:
  // an offset of 5 is stored as 5 + kSavedOffsetBias and read back as 5.
  a = m_axisOffsets[0] - kSavedOffsetBias;
  b = m_axisOffsets[1] - kSavedOffsetBias;
  c = m_axisOffsets[2] - kSavedOffsetBias;
  d = m_axisOffsets[3] - kSavedOffsetBias;
}

void VQSystem::SetAxisOffsets(int a, int b, int c, int d) {
  SetStoredAxisOffsets(a + kSavedOffsetBias, b + kSavedOffsetBias, c + kSavedOffsetBias,
                       d + kSavedOffsetBias);
}

// Takes values that already contain the bias; passing plain offsets here would shift them by it
// when they are read.
void VQSystem::SetStoredAxisOffsets(int a, int b, int c, int d) {
  m_axisOffsets[0] = a;
  m_axisOffsets[1] = b;
  m_axisOffsets[2] = c;
  m_axisOffsets[3] = d;
}

// ---- Info texts ----------------------------------------------------------------------

void VQSystem::GetInfoText(int item, std::string& text) const {
  // Items outside 1 to 17 leave the text unchanged, and so does item 7 when the detector is none
  // of the three kinds.
  switch (item) {
    case 1: text = m_head.serial; break;
    // Drops the last two words: "A B 50 mm" gives "A B". A name of one or two words gives the
    // empty text.
    case 2: text = ShortenName(ShortenName(m_lens.name)); break;
    case 3: text = IsSingletLens() ? "Singlet" : "Doublet"; break;
    case 4: text = m_lens.serial; break;
    case 5: text = vqwin::FormatC("%5.1f", m_detector.minWavelength); break;
    case 6: text = vqwin::FormatC("%5.1f", m_detector.maxWavelength); break;
    case 7:
      if (IsSilicon()) text = "Silicon";
      else if (IsGermanium()) text = "Germanium";
      else if (IsPyroelectric()) text = "Pyroelectric";
      break;
    case 8: text = m_detector.serial; break;
    case 9: text = vqwin::FormatC("%5.1f", m_wavelength); break;
    case 10:
    case 11: {
      double low = 0.0, high = 0.0;
      GetClipLevels(low, high);
      // Shown in percent: a level of 0.135 becomes "13.5".
      text = vqwin::FormatC("%3.1f", (item == 10 ? low : high) * 100.0);
      break;
    }
    case 12: text = m_specialWeights >= 1 ? "Sp.Wts.On" : "Sp.Wts.Off"; break;
    case 13: {
      // This mutex is not recursive, so nothing called while it is held may lock it again;
      // GetClipLevels, for one, takes it itself.
      std::lock_guard<std::mutex> lock(m_focusLock);
      text = std::to_string(m_hasResults ? LensPositionXLocked() : m_points.basePosition);
      break;
    }
    case 14: text = IsBeamInRange() ? "OK" : "OUT"; break;
    case 15: {
      double focal = 0.0;
      GetFocalLength(focal);
      text = vqwin::FormatC("%5.2f", focal);
      break;
    }
    case 16: {
      // Picks the word before the last one: "A B 50 mm" is shortened to "A B 50" and gives " 50"
      // with its leading blank. A two-word name such as "50 mm" gives "50" without one.
      const std::string shortened = ShortenName(m_lens.name);
      const std::string::size_type blank = shortened.rfind(' ');
      text = blank == std::string::npos ? shortened : shortened.substr(blank);
      break;
    }
    case 17: text = std::to_string(m_commBaud); break;
    default: break;
  }
}
