// The measurement commands (focus run, refit, lens moves, the wizards, the accessories and
// wavelength dialogs, the device reset) and the commands that open the settings dialogs
// and sheets, and the hardware start-up they build on. The device-lost notice is the only
// command built so far; every other one tells the user that it is not available yet and
// changes nothing.
#include <string>

#include "core/VQDevice.h"
#include "core/VQMessage.h"
#include "core/VQSystem.h"
#include "resources/ids.h"
#include "shell/VQViewManager.h"

void ShowNotAvailable(const char* what) {
  ShowMessageText(std::string(what) + " is not available in this version of the program.", MB_ICONINFORMATION,
                  VQMSG_NOHELP, VQMSG_SHOW);
}

void VQViewManager::OnFocusRun() { ShowNotAvailable("The focus run"); }
void VQViewManager::OnFocusRefit() { ShowNotAvailable("The refit"); }
void VQViewManager::OnMultiFocusRun() { ShowNotAvailable("The multiple focus run"); }
void VQViewManager::OnMultiFocusChoice() { ShowNotAvailable("The multiple focus choice"); }
void VQViewManager::OnStatisticsWizard() { ShowNotAvailable("The statistics wizard"); }
void VQViewManager::OnMoveLens() { ShowNotAvailable("Moving the lens"); }
void VQViewManager::OnMoveToWaistX() { ShowNotAvailable("Moving the lens"); }
void VQViewManager::OnMoveToWaistY() { ShowNotAvailable("Moving the lens"); }
void VQViewManager::OnMoveToWaistR() { ShowNotAvailable("Moving the lens"); }
void VQViewManager::OnFindPinhole() { ShowNotAvailable("The find-pinhole wizard"); }
void VQViewManager::OnPowerCalibrate() { ShowNotAvailable("The power calibration"); }
void VQViewManager::OnSecMomSetup() { ShowNotAvailable("The second-moment setup"); }
void VQViewManager::OnSecMomUpdate() { ShowNotAvailable("The second-moment update"); }
void VQViewManager::OnWavelength() { ShowNotAvailable("The wavelength dialog"); }
void VQViewManager::OnAccessories() { ShowNotAvailable("The accessories dialog"); }
void VQViewManager::OnDeviceReset() { ShowNotAvailable("The device reset"); }
void VQViewManager::OnCustomize() { ShowNotAvailable("The customize sheet"); }
void VQViewManager::OnOptions() { ShowNotAvailable("The options sheet"); }
void VQViewManager::OnClipLevels() { ShowNotAvailable("The clip-level dialog"); }
void VQViewManager::OnSpecialWeights() { ShowNotAvailable("The special-weights dialog"); }

int VQViewManager::RunHardwareStartup() {
  // The device's start-up dialogue is not part of the program yet: the live data set takes
  // its settings and runs without a device.
  m_pSystem->LoadSettings();
  return VQDEV_NO_DEVICE;
}

void VQViewManager::OnDeviceLost() { ShowMessage(IDS_DEVICE_LOST, MB_ICONSTOP, VQMSG_NOHELP, VQMSG_SHOW); }
