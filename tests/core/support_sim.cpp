#include "tests/core/support_sim.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/VQDeviceLock.h"
#include "hwlink/Library.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"
#include "platform/win/module.h"
#include "tests/core/support_operator.h"

namespace vqtest {

SimLiveSystem::SimLiveSystem(SimOptions options) : m_options(std::move(options)) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vqsim-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  m_folder = tmpl + "/";
  if (!m_options.settings.empty()) {
    std::ofstream(m_folder + "VantriqPC.ini", std::ios::binary) << m_options.settings;
  }
  vqwin::SetProgramDirectoryForTesting(m_folder);

  vqusb::Install();
  std::shared_ptr<vqusb::Driver> backend = m_options.backend;
  if (!backend) backend = m_sim = std::make_shared<headsim::SimDriver>(m_options.scenario);
  m_recorder = std::make_shared<vqusb::RecordingDriver>(backend);
  vqusb::SetDriver(m_recorder);
  hwl::HwLink::ResetInstance();
  VQUsbDevice::ResetScaledAveraging();

  m_system = std::make_unique<VQSystem>();
}

SimLiveSystem::~SimLiveSystem() {
  DestroySystem();
  vqusb::SetDriver(nullptr);
  vqwin::SetProgramDirectoryForTesting("");
  std::error_code ec;
  std::filesystem::remove_all(m_folder, ec);
}

void SimLiveSystem::DestroySystem() { m_system.reset(); }

VQUsbDevice* SimLiveSystem::Device() { return dynamic_cast<VQUsbDevice*>(m_system->GetDevice()); }

int SimLiveSystem::BringUp() {
  // The operator confirms the wavelength and lets every notice pass; the test's clock stays.
  ScriptedOperator op(false);
  op.wavelengthDialog = [this](const vqcore::WavelengthDialogRequest& request) {
    vqcore::WavelengthDialogResult ok;
    ok.answer = IDOK;
    ok.wavelength = m_options.wavelength > 0.0 ? m_options.wavelength : request.wavelength;
    // As the dialog does on opening, so that a doublet's adjustment target is known.
    float step = 0.0f;
    m_system->SetWavelength(ok.wavelength, &step, request.liveReading ? 1 : 0);
    return ok;
  };
  auto* device = new VQUsbDevice(m_system.get());
  m_system->AttachDevice(device);
  m_system->LoadSettings();
  const int r = device->Init();
  if (r != VQDEV_OK) m_system->AttachDevice(nullptr);
  return r;
}

bool DeviceLockFreeForOtherThreads() {
  bool free = false;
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
  if (r == VQDEV_OK) m_system->StartDataGrabber();
  return r;
}

}  // namespace vqtest
