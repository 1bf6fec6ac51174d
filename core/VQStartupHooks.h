// What the device's start-up and reset ask of the user interface: the busy window around
// long device steps, the information dialogs (notices that close themselves, the
// reminder with its check box) and the start-up wavelength dialog. The shell installs
// these hooks with its dialogs; the core never sees the windows.
//
// Without a hook nobody is asked: the busy window is not shown, an information dialog
// answers its check value unchanged and the wavelength dialog answers Cancel, so the
// start-up goes on with the wavelength not confirmed.
//
// The hooks are called on the user-interface thread, also while that thread holds the
// device lock (the start-up holds it across its dialogs); a dialog that reaches the device
// re-enters the lock on the same thread.
#pragma once

#include <functional>
#include <string>

#include "platform/win/win32.h"

class VQSystem;

namespace vqcore {

// An information dialog with the text of a resource string.
struct InfoDialogRequest {
  unsigned textId = 0;
  int timeoutMs = -1;  // closes itself as if OK were pressed; -1 never
  int showCheck = 1;
  int checkValue = 1;
  int showOk = 1;
};

// What the wavelength dialog is filled with.
struct WavelengthDialogRequest {
  VQSystem* system = nullptr;  // the data set whose device the dialog sets the wavelength on
  std::string headName, headSerial;
  std::string lensName, lensSerial;
  std::string detectorName, detectorSerial;
  std::string rangeLabel;  // "Wavelength (%5.1f - %5.1f) nm:"
  double minNm = 0.0;      // the accepted range, both ends included
  double maxNm = 0.0;
  double wavelength = 632.8;
  bool liveReading = false;  // a doublet lens: its adjustment is followed live
};

// What it answers. The new lens and detector fields mean something only when their name
// is not empty.
struct WavelengthDialogResult {
  int answer = IDCANCEL;  // IDOK or IDCANCEL
  double wavelength = 0.0;
  bool changed = false;  // the operator completed a lens or detector change
  std::string newLensName, newLensSerial;
  int newLensSlot = -1;  // 0..2
  std::string newDetectorName, newDetectorSerial;
  int newDetectorSlot = -1;  // 0..2 (the head's entries 3..5)
};

struct StartupHooks {
  std::function<void(bool show)> showBusyWindow;
  std::function<int(const InfoDialogRequest&)> infoDialog;  // answers the final check value
  std::function<WavelengthDialogResult(const WavelengthDialogRequest&)> wavelengthDialog;
};

// Installs the hooks (an empty member leaves that call unhandled); answers the previous ones.
StartupHooks SetStartupHooks(StartupHooks hooks);

void ShowBusy(bool show);
int RunInfoDialog(const InfoDialogRequest& request);
WavelengthDialogResult RunWavelengthDialog(const WavelengthDialogRequest& request);

// Shows the busy window for its lifetime when show is true.
class BusyScope {
 public:
  explicit BusyScope(bool show = true) : m_shown(show) {
    if (m_shown) ShowBusy(true);
  }
  ~BusyScope() {
    if (m_shown) ShowBusy(false);
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool m_shown;
};

// The range both the lens and the detector allow: the larger minimum, the smaller maximum.
void AccessoryRange(const VQSystem& system, double& minNm, double& maxNm);

// The wavelength dialog filled from the data set's head, lens and detector, its range and
// the given wavelength; the live reading is on for a doublet (even lens type).
WavelengthDialogRequest MakeWavelengthRequest(VQSystem& system, double wavelength);

}  // namespace vqcore
