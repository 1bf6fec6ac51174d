// A live data set on the simulated scan head, brought up directly for tests.
//
// BringUp runs the USB device's own start-up dialogue with a scripted operator who lets
// every notice pass and confirms the wavelength in the start-up wavelength dialog (the
// one of SimOptions, else the one offered); the device is then the data set's own, as
// after a successful start-up.
//
// The backend sits behind a recording, fault-injecting wrapper (vqusb::RecordingDriver)
// that is the process-wide driver while the fixture lives; the library starts from a
// fresh state, and the data set's settings file lives in a private program folder.
//
// Declare nothing that uses the data set after the fixture: it destroys the data set
// first (joining the grabber and saving the settings into its own folder).
#pragma once

#include <memory>
#include <string>

#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"
#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "platform/usb/recording.h"

namespace vqtest {

struct SimOptions {
  // The simulated head's scenario.
  headsim::Scenario scenario = headsim::PresetRoundBeam();
  // Another head behind the wrapper instead of the simulated one (then Sim() is null).
  std::shared_ptr<vqusb::Driver> backend;
  // Text of the settings file the data set loads first (empty: no file, the defaults).
  std::string settings;
  // The wavelength confirmed for the run (nm); 0 keeps the working one.
  double wavelength = 0.0;
};

class SimLiveSystem {
 public:
  explicit SimLiveSystem(SimOptions options = SimOptions());
  ~SimLiveSystem();
  SimLiveSystem(const SimLiveSystem&) = delete;
  SimLiveSystem& operator=(const SimLiveSystem&) = delete;

  // Creates the USB device, loads the settings and runs its start-up. Answers 0 when the
  // device is ready and attached to the data set, else the start-up's answer (the device
  // is then deleted and the data set has none).
  int BringUp();
  // BringUp, then the data-grabber thread.
  int BringUpLive();

  VQSystem& System() { return *m_system; }
  // The data set's device while it has one (read under no lock: call it from the test
  // thread only while no grabber can drop the device).
  VQUsbDevice* Device();
  vqusb::RecordingDriver& Usb() { return *m_recorder; }
  // The simulated head (its beam, truth and state), or null for another backend.
  headsim::SimDriver* Sim() { return m_sim.get(); }
  // The scan head drops off the bus: every later open and call fails.
  void DropLine() { m_recorder->Vanish(); }
  // Destroys the data set now (as at exit); System() is invalid afterwards.
  void DestroySystem();
  // The folder that holds the data set's settings file, ending with "/".
  const std::string& ProgramFolder() const { return m_folder; }

 private:
  SimOptions m_options;
  std::string m_folder;
  std::shared_ptr<headsim::SimDriver> m_sim;
  std::shared_ptr<vqusb::RecordingDriver> m_recorder;
  std::unique_ptr<VQSystem> m_system;
};

// True when another thread could take the device lock at this moment: neither the
// calling thread nor any other holds it.
bool DeviceLockFreeForOtherThreads();

}  // namespace vqtest
