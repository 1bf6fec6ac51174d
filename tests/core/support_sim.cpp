/*
 * Puts a data set on a simulated or supplied scan head for tests and takes it apart again. The
 * constructor first sets the process-wide state (program folder, USB driver, library instance,
 * averaging) and only then creates the data set; the destructor undoes this with the data set
 * going first. Because that state is shared by the process, two fixtures alive at once would
 * disturb each other. Bringing up attaches a device, loads the settings and then runs the
 * start-up, which reads the head's records, weighs them against the settings and writes the
 * outcome back through the data set.
 */
#include "tests/core/support_sim.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/VQDeviceLock.h"
#include "hwlink/Library.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"
#include "platform/win/module.h"

namespace vqtest {
namespace {

// A text field of a record: up to its terminator, never beyond the field.
std::string Text(const uint8_t* bytes, size_t offset, size_t size) {
  const uint8_t* p = bytes + offset;
  return std::string(reinterpret_cast<const char*>(p), hwl::BoundedLength(p, size));
}

// The USB device with the start-up steps taken directly (no prompts, no dialogs).
class StartedUsbDevice : public VQUsbDevice {
 public:
  StartedUsbDevice(VQSystem* owner, double wavelength) : VQUsbDevice(owner), m_wavelength(wavelength) {}

  // Both failure returns come before the first setter call on the data set, so a head that does
  // not answer leaves the loaded settings as they were.
  int StartUp() {
    VQSystem& owner = *m_owner;
    VQDeviceLock lock;
    char message[256] = {};

    // Hardware initialisation.
    int32_t status = 0;
    Cnv(vqxINIT_HARDWARE, message, &status);
    if (status != CNV_INIT_READY) return VQDEV_NO_DEVICE;

    // The records of the head's memory.
    VQDetectorImage image;
    if (Cnv(vqxREAD_DETECTOR, message, &image) == 0) return VQDEV_NO_DEVICE;
    // The three record pointers look into the local image, so they and the lambdas that capture
    // them are valid only within this call.
    const uint8_t* head = image.data() + VQDetectorImage::kHead;
    const uint8_t* lens = image.data() + VQDetectorImage::kLens;
    const uint8_t* det = image.data() + VQDetectorImage::kDetector;
    // The offsets are consecutive 32-bit values, so offset(3) reads 12 bytes after the first.
    auto offset = [head](int i) {
      return hwl::LoadAt<int32_t>(head, VQHeadRecord::kPositionOffsets + 4 * i);
    };
    owner.SetStoredAxisOffsets(offset(0), offset(1), offset(2), offset(3));

    const std::string detName = Text(det, VQDetectorRecord::kName, VQDetectorRecord::kNameSize);
    int detType = hwl::LoadAt<int16_t>(det, VQDetectorRecord::kType);
    // A known word in the name overrides the stored type: a "germanium" name with stored type 1
    // gives 2. The search is case-sensitive, the first match wins, and a name with none of the
    // words keeps the stored type.
    if (detName.find("silicon") != std::string::npos) detType = 1;
    else if (detName.find("germanium") != std::string::npos) detType = 2;
    else if (detName.find("pyro") != std::string::npos) detType = 3;

    // These working values start from the loaded settings, which is why LoadSettings has to run
    // before StartUp. They may be changed below and are written back at the end.
    double wavelength = 0.0, clipLow = 0.0, clipHigh = 0.0;
    int plane = 0, weights = 0, delay = 0, gain = 0, width = 0;
    owner.GetWavelength(wavelength);
    owner.GetClipLevels(clipLow, clipHigh);
    owner.GetProfilePlane(plane);
    owner.GetSpecialWeights(weights);
    owner.GetDelay(delay);
    owner.GetGain(gain);
    owner.GetWidth(width);

    // Identity against the settings; the defaults on a difference.
    const std::string headName = Text(head, VQHeadRecord::kName, VQHeadRecord::kNameSize);
    const std::string headSerial = Text(head, VQHeadRecord::kSerial, VQHeadRecord::kSerialSize);
    const std::string lensName = Text(lens, VQLensRecord::kName, VQLensRecord::kNameSize);
    const std::string lensSerial = Text(lens, VQLensRecord::kSerial, VQLensRecord::kSerialSize);
    const std::string detSerial = Text(det, VQDetectorRecord::kSerial, VQDetectorRecord::kSerialSize);
    const int lensType = hwl::LoadAt<int16_t>(lens, VQLensRecord::kFlags);
    std::string sName, sSerial, lName, lSerial, dName, dSerial;
    int sType = 0, lType = 0, dType = 0;
    double lMin = 0, lMax = 0, dMin = 0, dMax = 0;
    owner.GetHeadInfo(sName, sType, sSerial);
    owner.GetLensInfo(lName, lType, lSerial, lMin, lMax);
    owner.GetDetectorInfo(dName, dType, dSerial, dMin, dMax);
    // One differing name or serial, or another lens type, is enough to bring in the defaults. The
    // head and detector types are fetched but take no part in the comparison.
    const bool same = sSerial == headSerial && lSerial == lensSerial && dSerial == detSerial &&
                      sName == headName && lName == lensName && dName == detName && lType == lensType;
    if (!same) {
      // The comma puts both assignments under the condition. The gain is only ever lowered: for
      // type 2 a gain of 10 becomes 9, while 4 stays 4. A type outside 1 to 3 keeps wavelength and
      // gain, yet still gets the default clip levels.
      if (detType == 1) wavelength = 632.8, gain = std::min(gain, 12);
      if (detType == 2) wavelength = 1064.0, gain = std::min(gain, 9);
      if (detType == 3) wavelength = 10600.0, gain = std::min(gain, 6);
      clipLow = 0.16;
      clipHigh = 0.84;
      // A name shorter than two characters is taken whole, without an exception. The weights are
      // only switched on here; otherwise the setting stands.
      const std::string two = lensName.substr(0, 2);
      if (two == "1S" || two == "2S" || two == " A" || detType == 3) weights = 1;
    }

    // Slot names, the current lens, the slot lists.
    VQHeadInfo names;
    names.currentLensName = Text(head, VQHeadRecord::kCurrentLensName, VQHeadRecord::kCurrentLensNameSize);
    names.currentDetectorName =
        Text(head, VQHeadRecord::kCurrentDetectorName, VQHeadRecord::kCurrentDetectorNameSize);
    // Six entries lie in a row, lenses first: i = 1 reads entry 1 for the lens and entry 4 for the
    // detector.
    for (int i = 0; i < 3; ++i) {
      names.lensSlotNames[i] = Text(head, VQHeadRecord::SlotEntry(i), VQHeadSlotEntry::kNameSize);
      names.detectorSlotNames[i] = Text(head, VQHeadRecord::SlotEntry(i + 3), VQHeadSlotEntry::kNameSize);
    }
    owner.SetHeadSlotNames(names);
    const double reference = hwl::LoadAt<double>(lens, VQLensRecord::kLensDistance1) +
                             hwl::LoadAt<double>(lens, VQLensRecord::kLensDistance2) +
                             hwl::LoadAt<double>(lens, VQLensRecord::kLensDistance3) +
                             hwl::LoadAt<double>(head, VQHeadRecord::kLensDistance);
    auto setLens = [&] {
      owner.SetLensInfo(lensName, lensType, lensSerial,
                        hwl::LoadAt<float>(lens, VQLensRecord::kMinWavelength),
                        hwl::LoadAt<float>(lens, VQLensRecord::kMaxWavelength), reference);
    };
    setLens();
    ReadSlots<VQLensRecord, VQLensInfo>(vqxREAD_LENS_SLOT, VQLensRecord::kFlags, VQLensRecord::kMinWavelength,
                                        VQLensRecord::kMaxWavelength,
                                        [&](const VQLensInfo& e, int i) { owner.SetLensSlot(e, i); });
    ReadSlots<VQDetectorRecord, VQDetectorInfo>(
        vqxREAD_DETECTOR_SLOT, VQDetectorRecord::kType, VQDetectorRecord::kMinWavelength,
        VQDetectorRecord::kMaxWavelength,
        [&](const VQDetectorInfo& e, int i) { owner.SetDetectorSlot(e, i); });

    // The wavelength the operator would confirm.
    if (m_wavelength > 0.0) wavelength = m_wavelength;
    owner.SetWavelengthConfirmed();

    // The settings into the hardware.
    const bool doublet = lensType % 2 == 0;
    float step = 2.0f;
    // By now the wavelength is the option's if that is positive, else the default or the setting.
    // The last argument follows the parity of the lens type: 2 or 4 passes 1, while 1 or 3 passes
    // 0.
    owner.SetWavelength(wavelength, &step, doublet ? 1 : 0);
    owner.ApplyClipLevels(clipLow, clipHigh);
    owner.SetSpecialWeights(weights);
    owner.SetGain(gain);
    owner.SetDelay(delay);
    owner.SetWidth(width);
    owner.SetPinhole(detType == 3 ? 3 : 1);
    SetProfilePlane(plane);
    setLens();
    owner.SetHeadInfo(headName, hwl::LoadAt<int16_t>(head, VQHeadRecord::kType), headSerial,
                      hwl::LoadAt<double>(head, VQHeadRecord::kScanStep));
    owner.SetDetectorInfo(detName, detType, detSerial,
                          hwl::LoadAt<float>(det, VQDetectorRecord::kMinWavelength),
                          hwl::LoadAt<float>(det, VQDetectorRecord::kMaxWavelength));

    SetOpen(1);
    // The stream's answer is only kept in the member; it does not change the result of the
    // start-up.
    m_streamOpen = OpenProfileStream();
    return VQDEV_OK;
  }

 private:
  // The slot list of one kind: slots 0..2 in turn until one cannot be read.
  template <class Record, class Info, class Store>
  void ReadSlots(uint16_t command, size_t typeOffset, size_t minOffset, size_t maxOffset, Store store) {
    for (int i = 0; i < 3; ++i) {
      // The slot number travels in the first byte and the rest is zero; the buffer is built anew
      // for each slot.
      char slot[256] = {static_cast<char>(i)};
      Record r;
      // The first unreadable slot ends the list: if slot 1 fails, only slot 0 is stored and slot 2
      // is not asked for.
      if (Cnv(command, slot, &r) == 0) return;
      Info entry;
      entry.name = Text(r.data(), Record::kName, Record::kNameSize);
      entry.type = r.template Get<int16_t>(typeOffset);
      entry.serial = Text(r.data(), Record::kSerial, Record::kSerialSize);
      entry.minWavelength = r.template Get<float>(minOffset);
      entry.maxWavelength = r.template Get<float>(maxOffset);
      store(entry, i);
    }
  }

  double m_wavelength;
};

}  // namespace

SimLiveSystem::SimLiveSystem(SimOptions options) : m_options(std::move(options)) {
  // mkdtemp replaces the X characters in place, so it needs a writable string. The unique folder
  // keeps fixtures from reading each other's settings.
  std::string tmpl = (std::filesystem::temp_directory_path() / "vqsim-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  m_folder = tmpl + "/";
  if (!m_options.settings.empty()) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the settings are loaded.
    std::ofstream(m_folder + "VantriqPC.ini", std::ios::binary) << m_options.settings;
  }
  vqwin::SetProgramDirectoryForTesting(m_folder);

  vqusb::Install();
  std::shared_ptr<vqusb::Driver> backend = m_options.backend;
  // m_sim is set only on this path and shares the driver with the recorder.
  if (!backend) backend = m_sim = std::make_shared<headsim::SimDriver>(m_options.scenario);
  m_recorder = std::make_shared<vqusb::RecordingDriver>(backend);
  vqusb::SetDriver(m_recorder);
  hwl::HwLink::ResetInstance();
  VQUsbDevice::ResetScaledAveraging();

  m_system = std::make_unique<VQSystem>();
}

SimLiveSystem::~SimLiveSystem() {
  // The data set must go while its driver and folder still exist; a second call after an explicit
  // DestroySystem does nothing.
  DestroySystem();
  vqusb::SetDriver(nullptr);
  vqwin::SetProgramDirectoryForTesting("");
  // With the error code, a failed removal is ignored instead of thrown out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_folder, ec);
}

void SimLiveSystem::DestroySystem() { m_system.reset(); }

VQUsbDevice* SimLiveSystem::Device() { return dynamic_cast<VQUsbDevice*>(m_system->GetDevice()); }

int SimLiveSystem::BringUp() {
  auto* device = new StartedUsbDevice(m_system.get(), m_options.wavelength);
  m_system->AttachDevice(device);
  m_system->LoadSettings();
  const int r = device->StartUp();
  // The data set owns the device, so the local pointer must not be used after this; the answer was
  // saved beforehand.
  if (r != VQDEV_OK) m_system->AttachDevice(nullptr);
  return r;
}

bool DeviceLockFreeForOtherThreads() {
  bool free = false;
  // A critical section can be entered again by the thread that holds it, so a try on the calling
  // thread would succeed even while it holds the lock. The join makes the result complete before
  // it is read.
  std::thread([&] {
    if (TryEnterCriticalSection(VQDeviceLock::Section())) {
      free = true;
      LeaveCriticalSection(VQDeviceLock::Section());
    }
  }).join();
  return free;
}

int SimLiveSystem::BringUpLive() {
  const int r = BringUp();
  // The grabber starts only after StartUp has returned and its lock object is gone.
  if (r == VQDEV_OK) m_system->StartDataGrabber();
  return r;
}

}  // namespace vqtest
