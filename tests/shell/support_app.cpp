/*
 * Runs the whole program inside a test process, with its paths redirected into a temporary folder.
 * The constructor prepares screen, folders, registry and settings before it creates the
 * application, because Start reads them through InitInstance. Stop closes the window and leaves
 * the instance; the destructor calls it, then undoes the path overrides and deletes the folder.
 * The overrides are global to the process, so two runs must not overlap.
 */
#include "tests/shell/support_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/VQMessage.h"
#include "core/VQSystem.h"
#include "platform/ui/app.h"
#include "platform/ui/uicore.h"
#include "platform/win/module.h"

namespace vqtest {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The process number and a counter keep names apart between parallel processes and between calls,
// as in "/tmp/vq-app-4711-1/". The name goes into a quoted shell command, so it must hold no
// single quote.
std::string NewTempFolder(const std::string& name) {
  const char* t = std::getenv("TMPDIR");
  static int serial = 0;
  const std::string folder = std::string(t && *t ? t : "/tmp") + "/vq-" + name + "-" +
                             std::to_string(::getpid()) + "-" + std::to_string(++serial) + "/";
  std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
  ::chmod(folder.c_str(), 0700);
  return folder;
}

AppRun::AppRun(AppOptions options) : m_options(std::move(options)) {
  vqui::EnsureApplication();
  vqgdi::ScreenMetrics screen;
  screen.width = m_options.screenWidth;
  screen.height = m_options.screenHeight;
  m_previousScreen = vqgdi::SetScreenMetrics(screen);

  m_folder = NewTempFolder("app");
  for (const char* sub : {"program", "profile", "runtime", "nolibrary"})
    ::mkdir((m_folder + sub).c_str(), 0700);
  vqwin::SetProgramDirectoryForTesting(ProgramFolder());
  // The library folder is pointed at an empty folder, so the search for the resource library finds
  // nothing there.
  if (!m_options.resourceLibrary) vqwin::SetLibraryDirectoryForTesting(m_folder + "nolibrary/");
  vqui::SetUserConfigFolderForTesting(ProfileFolder());
  ::setenv("XDG_RUNTIME_DIR", (m_folder + "runtime").c_str(), 1);
  const std::string registry = m_folder + "registry.reg";
  if (!m_options.registry.empty()) WriteWholeFile(registry, m_options.registry);
  ::setenv("VQ_REGISTRY", registry.c_str(), 1);
  ResetLoggingMasks();
  if (!m_options.settings.empty()) WriteWholeFile(SettingsPath(), m_options.settings);
  if (!m_options.tips.empty()) WriteWholeFile(ProgramFolder() + "vqtips.txt", m_options.tips);

  m_modals = std::make_unique<ScriptedModals>();
  m_app = std::make_unique<VQApp>();
}

AppRun::~AppRun() {
  Stop();
  // The application goes before the modal script, so the script is still there while the
  // application is being destroyed.
  m_app.reset();
  m_modals.reset();
  vqwin::SetProgramDirectoryForTesting("");
  vqwin::SetLibraryDirectoryForTesting("");
  vqui::SetUserConfigFolderForTesting("");
  vqgdi::SetScreenMetrics(m_previousScreen);
  ResetLoggingMasks();
  std::system(("rm -rf '" + m_folder + "'").c_str());
}

BOOL AppRun::Start() {
  // Set before InitInstance, so that Stop still runs ExitInstance after a failed start.
  m_started = true;
  const BOOL started = m_app->InitInstance();
  vqui::ProcessPendingEvents();
  if (started) Idle();
  return started;
}

void AppRun::Stop() {
  if (!m_started || m_stopped) return;
  m_stopped = true;
  // A failed start can leave no main window, and an earlier close can leave an object without a
  // handle; both skip the message.
  if (CWnd* main = m_app->m_pMainWnd)
    if (main->m_hWnd) main->SendMessage(WM_CLOSE, 0, 0);
  vqui::ProcessPendingEvents();
  m_app->ExitInstance();
  vqui::ProcessPendingEvents();
}

VQMainFrame& AppRun::Frame() { return *DYNAMIC_DOWNCAST(VQMainFrame, m_app->m_pMainWnd); }

VQSystem& AppRun::Live() { return *Manager().GetSystem(0); }

void AppRun::Idle() {
  vqui::ProcessPendingEvents();
  vqui::RunIdle();
}

}  // namespace vqtest
