// The program started in the test's process as it starts for a user (VQApp::InitInstance on
// offscreen Qt), in folders of its own: the program folder (settings file, log, tips file),
// the user's profile, the registry file and the runtime folder of the single-instance
// event. The resource library is loaded from the build's program folder, as the program
// loads it. Every modal loop goes through a script (tests/platform_ui/support_ui.h).
//
// Fake mode views (support_views.h) stand in for the modes' views where a test wants them.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/gdi.h"
#include "shell/VQApp.h"
#include "shell/VQMainFrame.h"
#include "shell/VQViewManager.h"
#include "tests/platform_ui/support_ui.h"

class VQSystem;

namespace vqtest {

struct AppOptions {
  std::string settings;         // the settings file's text (empty: no file)
  std::string registry;         // the registry file's text (empty: none)
  std::string tips;             // vqtips.txt in the program folder (empty: none)
  bool resourceLibrary = true;  // false: the library folder holds no resource library
  int screenWidth = 1024;
  int screenHeight = 768;
};

class AppRun {
 public:
  explicit AppRun(AppOptions options = AppOptions());
  // Closes the program if it still runs (Stop).
  ~AppRun();
  AppRun(const AppRun&) = delete;
  AppRun& operator=(const AppRun&) = delete;

  // InitInstance, then the idle update once the frame is up. Answers what InitInstance did.
  BOOL Start();
  // Closes the main window and runs ExitInstance (once).
  void Stop();

  VQApp& App() { return *m_app; }
  VQViewManager& Manager() { return *m_app->GetViewManager(); }
  VQMainFrame& Frame();
  VQSystem& Live();
  // One round of the idle update (toolbar buttons, status panes).
  void Idle();
  // The script of the modal loops.
  ScriptedModals& Modals() { return *m_modals; }

  const std::string& Folder() const { return m_folder; }
  std::string ProgramFolder() const { return m_folder + "program/"; }
  std::string SettingsPath() const { return ProgramFolder() + "VantriqPC.ini"; }
  std::string LogPath() const { return ProgramFolder() + "VQLog.log"; }
  std::string ProfileFolder() const { return m_folder + "profile/"; }

 private:
  AppOptions m_options;
  std::string m_folder;
  std::unique_ptr<ScriptedModals> m_modals;
  std::unique_ptr<VQApp> m_app;
  vqgdi::ScreenMetrics m_previousScreen;
  bool m_started = false;
  bool m_stopped = false;
};

// A file's whole content ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
// A new empty folder of the test's own under $TMPDIR, ending with "/".
std::string NewTempFolder(const std::string& name);

}  // namespace vqtest
