// Start-up and reset of the USB device: the presence test of the driver device, the
// hardware initialisation with the operator's prompts, the identity of head, lens and
// detector against the settings, the slot lists, the start-up wavelength dialog and the
// settings pushed into the hardware.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/VQDeviceLock.h"
#include "core/VQMessage.h"
#include "core/VQStartupHooks.h"
#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"
#include "core/VQWavelengthSetting.h"
#include "hwlink/hwlink.h"
#include "platform/win/clock.h"
#include "platform/win/handles.h"
#include "resources/ids_strings.h"

namespace {

constexpr size_t kMessageSize = 256;
constexpr DWORD kRetryPauseMs = 10000;  // the head needs this long after a power cycle or a failed check
constexpr int kResetAttempts = 3;       // hardware initialisations a reset tries before it gives up
constexpr int kUnlimited = 0;

int Ask(unsigned id, UINT type) { return ShowMessage(id, type, VQMSG_NOHELP, VQMSG_SHOW); }

void Notice(unsigned id, int timeoutMs) {
  vqcore::InfoDialogRequest notice;
  notice.textId = id;
  notice.timeoutMs = timeoutMs;
  notice.showCheck = 0;
  notice.showOk = 0;
  vqcore::RunInfoDialog(notice);
}

// A text field of a record, up to its terminator and never beyond the field.
std::string Text(const uint8_t* record, size_t offset, size_t size) {
  const uint8_t* p = record + offset;
  return std::string(reinterpret_cast<const char*>(p), hwl::BoundedLength(p, size));
}

int MaxGainOf(int detectorType) { return detectorType == 2 ? 9 : (detectorType == 3 ? 6 : 12); }

// The type word of the detector record, or the type its name says (case-sensitive).
int DetectorTypeFromName(const std::string& name, int typeWord) {
  if (name.find("silicon") != std::string::npos) return 1;
  if (name.find("germanium") != std::string::npos) return 2;
  if (name.find("pyro") != std::string::npos) return 3;
  return typeWord;
}

}  // namespace

// The head image as the start-up reads it, with the texts and values it uses.
struct VQUsbDevice::StartupRecords {
  VQDetectorImage image;
  std::string headName, headSerial, lensName, lensSerial, detectorName, detectorSerial;
  int headType = 0;
  int lensType = 0;
  int detectorType = 0;  // after the name search
  double headScanStep = 0.0;
  double lensMin = 0.0, lensMax = 0.0, detectorMin = 0.0, detectorMax = 0.0;
  double referenceDistance = 0.0;

  int Live() const { return lensType % 2 == 0 ? 1 : 0; }  // a doublet follows its adjustment
};

template <class Record, class Info, class Store>
void VQUsbDevice::ReadSlotList(uint16_t command, size_t typeOffset, Store store) {
  for (int i = 0; i < 3; ++i) {
    char slot[kMessageSize] = {static_cast<char>(i)};
    Record r;
    if (Cnv(command, slot, &r) == 0) return;
    Info entry;
    entry.name = Text(r.data(), Record::kName, Record::kNameSize);
    entry.type = r.template Get<int16_t>(typeOffset);
    entry.serial = Text(r.data(), Record::kSerial, Record::kSerialSize);
    entry.minWavelength = r.template Get<float>(Record::kMinWavelength);
    entry.maxWavelength = r.template Get<float>(Record::kMaxWavelength);
    store(entry, i);
  }
}

// The settings of the data set that the start-up and the reset push into the head, the
// wavelength apart.
struct VQUsbDevice::PushedSettings {
  double wavelength = -1.0, clipLow = 0.16, clipHigh = 0.84;
  int plane = 0, weights = 0, delay = 0, gain = 0, width = 0, pinhole = 0;

  explicit PushedSettings(const VQSystem& owner) {
    owner.GetWavelength(wavelength);
    owner.GetClipLevels(clipLow, clipHigh);
    owner.GetProfilePlane(plane);
    owner.GetSpecialWeights(weights);
    owner.GetDelay(delay);
    owner.GetGain(gain);
    owner.GetWidth(width);
    owner.GetPinhole(pinhole);
  }
};

// Through the data set's setters, each kept when the device answers 0.
void VQUsbDevice::PushSettings(const PushedSettings& s) {
  m_owner->ApplyClipLevels(s.clipLow, s.clipHigh);
  m_owner->SetSpecialWeights(s.weights);
  m_owner->SetGain(s.gain);
  m_owner->SetDelay(s.delay);
  m_owner->SetWidth(s.width);
  m_owner->SetPinhole(s.pinhole);
  SetProfilePlane(s.plane);
}

int VQUsbDevice::IsUsbDevicePresent() {
  char name[64];
  std::snprintf(name, sizeof name, "%s%s", "\\\\.\\", "Ezusb-0");
  HANDLE h = CreateFile(name, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(h);
  return 1;
}

int VQUsbDevice::WaitForDriverDevice() {
  while (!IsUsbDevicePresent()) {
    if (Ask(IDS_DRIVER_MISSING, MB_RETRYCANCEL) != IDRETRY) return VQDEV_NO_DEVICE;
  }
  return VQDEV_OK;
}

// Runs under the device lock. Statuses -1 and -2 ask the operator, who may retry without
// limit; any other failing status ends at once, unless maxAttempts allows more tries.
int VQUsbDevice::InitialiseHardware(int maxAttempts) {
  for (int attempt = 1;; ++attempt) {
    char message[kMessageSize] = {};
    int32_t status = CNV_INIT_FAILED;
    {
      vqcore::BusyScope busy;
      Cnv(vqxINIT_HARDWARE, message, &status);
    }
    if (status == CNV_INIT_READY) return VQDEV_OK;
    if (maxAttempts != kUnlimited && attempt >= maxAttempts) return VQDEV_NO_DEVICE;
    if (status == CNV_INIT_NO_DETECTOR) {
      if (Ask(IDS_NO_DETECTOR, MB_YESNO) != IDYES) return VQDEV_NO_DEVICE;
      SetDetectorPower(0);
      if (Ask(IDS_DETECTOR_POWER_OFF, MB_OKCANCEL) != IDOK) return VQDEV_NO_DEVICE;
      SetDetectorPower(1);
    } else if (status == CNV_INIT_DEVICE_CHECK_FAILED) {
      if (Ask(IDS_DEVICE_CHECK_FAILED, MB_RETRYCANCEL) != IDRETRY) return VQDEV_NO_DEVICE;
    } else if (maxAttempts == kUnlimited) {
      Ask(IDS_HARDWARE_INIT_FAILED, MB_OK | MB_ICONSTOP);
      return VQDEV_NO_DEVICE;
    }
    Sleep(kRetryPauseMs);
  }
}

int VQUsbDevice::ReadStartupRecords(StartupRecords& r) {
  char message[kMessageSize] = {};
  if (Cnv(vqxREAD_DETECTOR, message, &r.image) == 0) return VQDEV_NO_DEVICE;
  const uint8_t* head = r.image.data() + VQDetectorImage::kHead;
  const uint8_t* lens = r.image.data() + VQDetectorImage::kLens;
  const uint8_t* det = r.image.data() + VQDetectorImage::kDetector;

  // The head keeps the offsets in the data set's stored form (offset + 15000).
  auto offset = [head](int i) { return hwl::LoadAt<int32_t>(head, VQHeadRecord::kPositionOffsets + 4 * i); };
  m_owner->SetStoredAxisOffsets(offset(0), offset(1), offset(2), offset(3));

  r.headName = Text(head, VQHeadRecord::kName, VQHeadRecord::kNameSize);
  r.headSerial = Text(head, VQHeadRecord::kSerial, VQHeadRecord::kSerialSize);
  r.headType = hwl::LoadAt<int16_t>(head, VQHeadRecord::kType);
  r.headScanStep = hwl::LoadAt<double>(head, VQHeadRecord::kScanStep);
  r.lensName = Text(lens, VQLensRecord::kName, VQLensRecord::kNameSize);
  r.lensSerial = Text(lens, VQLensRecord::kSerial, VQLensRecord::kSerialSize);
  r.lensType = hwl::LoadAt<int16_t>(lens, VQLensRecord::kFlags);
  r.lensMin = hwl::LoadAt<float>(lens, VQLensRecord::kMinWavelength);
  r.lensMax = hwl::LoadAt<float>(lens, VQLensRecord::kMaxWavelength);
  r.referenceDistance = hwl::LoadAt<double>(lens, VQLensRecord::kLensDistance1) +
                        hwl::LoadAt<double>(lens, VQLensRecord::kLensDistance2) +
                        hwl::LoadAt<double>(lens, VQLensRecord::kLensDistance3) +
                        hwl::LoadAt<double>(head, VQHeadRecord::kLensDistance);
  r.detectorName = Text(det, VQDetectorRecord::kName, VQDetectorRecord::kNameSize);
  r.detectorSerial = Text(det, VQDetectorRecord::kSerial, VQDetectorRecord::kSerialSize);
  r.detectorType = DetectorTypeFromName(r.detectorName, hwl::LoadAt<int16_t>(det, VQDetectorRecord::kType));
  r.detectorMin = hwl::LoadAt<float>(det, VQDetectorRecord::kMinWavelength);
  r.detectorMax = hwl::LoadAt<float>(det, VQDetectorRecord::kMaxWavelength);
  return VQDEV_OK;
}

// The head's identity into the data set, the detector type among it: the gain and plane
// settings pushed later are coded for the detector that is plugged in.
void VQUsbDevice::TakeIdentity(const StartupRecords& r) {
  m_owner->SetLensInfo(r.lensName, r.lensType, r.lensSerial, r.lensMin, r.lensMax, r.referenceDistance);
  m_owner->SetHeadInfo(r.headName, r.headType, r.headSerial, r.headScanStep);
  m_owner->SetDetectorInfo(r.detectorName, r.detectorType, r.detectorSerial, r.detectorMin, r.detectorMax);
}

int VQUsbDevice::PushWavelength(double nm, int live) {
  vqcore::BusyScope busy(live != 0);
  return ApplyWavelength(*m_owner, nm, live);
}

int VQUsbDevice::Init() {
  if (!m_owner) return VQDEV_NO_DEVICE;
  VQSystem& owner = *m_owner;
  if (WaitForDriverDevice() != VQDEV_OK) return VQDEV_NO_DEVICE;
  Notice(IDS_HEAD_FOUND, 5000);

  VQDeviceLock lock;  // held across every dialog below
  if (InitialiseHardware(kUnlimited) != VQDEV_OK) return VQDEV_NO_DEVICE;
  StartupRecords rec;
  if (ReadStartupRecords(rec) != VQDEV_OK) {
    Ask(IDS_HARDWARE_INIT_FAILED, MB_OK | MB_ICONSTOP);
    return VQDEV_NO_DEVICE;
  }

  PushedSettings pushed(owner);
  double& wavelength = pushed.wavelength;

  // Identity against the settings; another head, lens or detector takes the defaults.
  std::string name[3], serial[3];
  int type[3] = {};
  double unused = 0.0;
  owner.GetHeadInfo(name[0], type[0], serial[0]);
  owner.GetLensInfo(name[1], type[1], serial[1], unused, unused);
  owner.GetDetectorInfo(name[2], type[2], serial[2], unused, unused);
  const bool same = serial[0] == rec.headSerial && serial[1] == rec.lensSerial &&
                    serial[2] == rec.detectorSerial && name[0] == rec.headName && name[1] == rec.lensName &&
                    name[2] == rec.detectorName && type[1] == rec.lensType;
  if (!same) {
    Ask(IDS_IDENTITY_CHANGED, MB_OK | MB_ICONINFORMATION);
    static constexpr double kDefaultNm[] = {632.8, 1064.0, 10600.0};
    if (rec.detectorType >= 1 && rec.detectorType <= 3) wavelength = kDefaultNm[rec.detectorType - 1];
    pushed.clipLow = 0.16;
    pushed.clipHigh = 0.84;
    const std::string two = rec.lensName.substr(0, 2);
    if (two == "1S" || two == "2S" || two == " A" || rec.detectorType == 3) pushed.weights = 1;
  }
  pushed.gain = std::clamp(pushed.gain, 0, MaxGainOf(rec.detectorType));
  pushed.pinhole = rec.detectorType == 3 ? 3 : 1;

  int remind = 0;
  owner.GetRememberToDialog(remind);
  if (remind != 0) {
    vqcore::InfoDialogRequest reminder;
    reminder.textId = IDS_REMEMBER_TO;
    reminder.timeoutMs = 15000;
    reminder.checkValue = remind;
    owner.SetRememberToDialog(vqcore::RunInfoDialog(reminder));
  }

  const uint8_t* head = rec.image.data() + VQDetectorImage::kHead;
  VQHeadInfo names;
  names.currentLensName = Text(head, VQHeadRecord::kCurrentLensName, VQHeadRecord::kCurrentLensNameSize);
  names.currentDetectorName =
      Text(head, VQHeadRecord::kCurrentDetectorName, VQHeadRecord::kCurrentDetectorNameSize);
  for (int i = 0; i < 3; ++i) {
    names.lensSlotNames[i] = Text(head, VQHeadRecord::SlotEntry(i), VQHeadSlotEntry::kNameSize);
    names.detectorSlotNames[i] = Text(head, VQHeadRecord::SlotEntry(i + 3), VQHeadSlotEntry::kNameSize);
  }
  owner.SetHeadSlotNames(names);
  TakeIdentity(rec);

  // The slot lists: each ends at the first slot that cannot be read.
  ReadSlotList<VQLensRecord, VQLensInfo>(vqxREAD_LENS_SLOT, VQLensRecord::kFlags,
                                         [&](const VQLensInfo& e, int i) { owner.SetLensSlot(e, i); });
  ReadSlotList<VQDetectorRecord, VQDetectorInfo>(
      vqxREAD_DETECTOR_SLOT, VQDetectorRecord::kType,
      [&](const VQDetectorInfo& e, int i) { owner.SetDetectorSlot(e, i); });

  // The operator confirms the wavelength, or changes to another lens or detector of the head.
  const vqcore::WavelengthDialogResult choice =
      vqcore::RunWavelengthDialog(vqcore::MakeWavelengthRequest(owner, wavelength));
  if (choice.answer == IDOK && choice.changed) {
    PushWavelength(wavelength, rec.Live());
    if (!choice.newLensName.empty() &&
        (choice.newLensName != rec.lensName || choice.newLensSerial != rec.lensSerial) &&
        SelectLensSlot(static_cast<char>(choice.newLensSlot)) != VQDEV_OK)
      return VQDEV_WRITE_FAILED;
    if (!choice.newDetectorName.empty() &&
        (choice.newDetectorName != rec.detectorName || choice.newDetectorSerial != rec.detectorSerial) &&
        SelectDetectorSlot(static_cast<char>(choice.newDetectorSlot + 3)) != VQDEV_OK)
      return VQDEV_WRITE_FAILED;
    return VQDEV_SWITCHED;
  }
  const bool confirmed = choice.answer == IDOK;
  if (confirmed) wavelength = choice.wavelength;
  owner.ClearWavelengthConfirmed();

  // The settings into the hardware; a setting the device refuses keeps the previous value.
  if (PushWavelength(wavelength, rec.Live()) == VQDEV_OK) {
    if (confirmed) owner.SetWavelengthConfirmed();
  } else if (confirmed) {
    Ask(IDS_WAVELENGTH_NOT_ACCEPTED, MB_OK | MB_ICONINFORMATION);
  }
  PushSettings(pushed);

  SetOpen(1);
  m_streamOpen = OpenProfileStream();
  return VQDEV_OK;
}

int VQUsbDevice::Reset() {
  if (!m_owner) return VQDEV_NO_DEVICE;
  VQSystem& owner = *m_owner;
  if (WaitForDriverDevice() != VQDEV_OK) return VQDEV_NO_DEVICE;
  Notice(IDS_RESETTING, 15000);

  VQDeviceLock lock;
  // The stream is started afresh on the re-initialised hardware.
  if (m_streamOpen == 1) CloseProfileStream();
  m_streamOpen = 0;
  if (InitialiseHardware(kResetAttempts) != VQDEV_OK) return VQDEV_NO_DEVICE;
  {
    char message[kMessageSize] = {};
    VQDetectorImage image;
    if (Cnv(vqxREAD_DETECTOR, message, &image) == 0) return VQDEV_NO_DEVICE;
  }

  // The initialisation put the library back to its defaults: the data set's settings go
  // back in, as the start-up pushes them.
  PushedSettings pushed(owner);
  const double wavelength = pushed.wavelength;
  int maxGain = 12;
  owner.GetMaxGain(maxGain);
  pushed.gain = std::clamp(pushed.gain, 0, maxGain);
  if (pushed.pinhole < 1 || pushed.pinhole > 4) pushed.pinhole = owner.IsPyroelectric() ? 3 : 1;
  const int live = owner.IsSingletLens() ? 0 : 1;
  if (wavelength > 0.0) {
    if (live) {
      // A doublet's adjustment target is worked out again before the final step.
      float step = 0.0f;
      owner.SetWavelength(wavelength, &step, live);
    }
    if (PushWavelength(wavelength, live) != VQDEV_OK && owner.IsWavelengthConfirmed()) {
      owner.ClearWavelengthConfirmed();
      Ask(IDS_WAVELENGTH_NOT_ACCEPTED, MB_OK | MB_ICONINFORMATION);
    }
  }
  PushSettings(pushed);
  m_streamOpen = OpenProfileStream();
  return VQDEV_OK;
}
