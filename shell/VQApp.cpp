/*
 * Brings the application up, routes commands through the view manager and takes everything down at
 * exit. InitInstance tests for another instance, calls InitSystem for the shared services, lets
 * the shell command build the main frame and hands over to FinishStartup for the hardware and the
 * first mode. The view manager and the registry key are owned here as raw pointers. The core and
 * the settings reach them through the view hooks and a key source, and ExitInstance withdraws each
 * of these before deleting the object behind it.
 */
#include "shell/VQApp.h"

#include "core/VQMessage.h"
#include "core/VQSettingsHelpers.h"
#include "core/VQSystem.h"
#include "core/VQViewHooks.h"
#include "platform/ui/doctempl.h"
#include "platform/ui/htmlhelp.h"
#include "platform/ui/instance.h"
#include "platform/ui/uicore.h"
#include "platform/win/module.h"
#include "platform/win/osversion.h"
#include "platform/win/sync.h"
#include "resources/ids.h"
#include "shell/VQADoc.h"
#include "shell/VQAboutDlg.h"
#include "shell/VQBusyWnd.h"
#include "shell/VQDrawResources.h"
#include "shell/VQHtmlHelp.h"
#include "shell/VQInfoDlg.h"
#include "shell/VQMainFrame.h"
#include "shell/VQSplashWnd.h"
#include "shell/VQViewManager.h"

IMPLEMENT_DYNAMIC(VQApp, CWinApp)

BEGIN_MESSAGE_MAP(VQApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

UINT VQApp::s_nRegisteredMsg = 0;

namespace {

constexpr char kResourceLibrary[] = "VQRes.dll";
constexpr char kHelpFile[] = "VantriqPC.chm";

// What the measurement core asks of the views: the hints, the drawing resources' colours
// and face, the live data set. A hint from another thread is posted, never waited for.
void InstallViewHooks() {
  // Each hook looks the application, manager or drawing resources up when it is called and does
  // nothing, or answers null, when they are absent. No pointer is captured, so an update posted
  // from another thread may still run after the manager is gone.
  vqcore::ViewHooks hooks;
  hooks.updateAllViews = [](int hint) {
    auto update = [hint] {
      if (VQApp* app = GetVQApp())
        if (VQViewManager* manager = app->GetViewManager()) manager->UpdateAllViews(hint);
    };
    if (vqui::IsGuiThread()) update();
    else vqui::PostToGuiThread(update);
  };
  hooks.setDrawColor = [](int id, COLORREF colour) {
    if (VQDrawResources* res = GetDrawResources()) res->Set(id, static_cast<intptr_t>(colour));
  };
  hooks.setDrawFontFace = [](const std::string& face) {
    if (VQDrawResources* res = GetDrawResources()) res->Set(VQRES_FONT_FACE, face);
  };
  hooks.liveSystem = []() -> VQSystem* {
    VQApp* app = GetVQApp();
    VQViewManager* manager = app ? app->GetViewManager() : nullptr;
    return manager ? manager->GetSystem(0) : nullptr;
  };
  vqcore::SetViewHooks(std::move(hooks));
}

}  // namespace

VQApp* GetVQApp() {
  // The downcast answers null both for no application and for one of another class, so callers
  // need only the one null test.
  CWinApp* app = AfxGetApp();
  return DYNAMIC_DOWNCAST(VQApp, app);
}

int IsUsbSupportedOs() {
  OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionEx(&info)) return 0;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
    return info.dwMajorVersion > 4 || (info.dwMajorVersion == 4 && info.dwMinorVersion > 0) ? 1 : 0;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_NT) return info.dwMajorVersion >= 5 ? 1 : 0;
  return 0;
}

VQApp::VQApp() : CWinApp("Vantriq PC") {}

VQApp::~VQApp() = default;

// ---- start-up ------------------------------------------------------------------------------

BOOL VQApp::InitInstance() {
  // Registering the same text gives the same id in every process of the session, which lets a
  // second instance address the first by broadcast.
  s_nRegisteredMsg = RegisterWindowMessage("MessageVQAppAnalyzer");
  m_hInstanceEvent = CreateSessionEvent("EventVQAppAnalyzer");
  // Creating an event that exists still yields a valid handle, so only the last error tells the
  // two cases apart. It must be read before another system call can overwrite it.
  if (m_hInstanceEvent && GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another instance runs: it comes forward, this one ends without a window.
    DWORD_PTR answer = 0;
    // The timeout gives each top-level window at most 10 ms, so a hung program cannot hold this
    // instance up for long.
    SendMessageTimeout(HWND_BROADCAST, s_nRegisteredMsg, GetCurrentThreadId(), 0, 0, 10, &answer);
    if (CWnd* active = CWnd::GetActiveWindow()) {
      active->SetActiveWindow();
      if (active->IsIconic()) active->ShowWindow(SW_RESTORE);
    }
    return FALSE;
  }

  // The registry key must be set first, because the profile settings, here a list of four recent
  // files, are then read from below it.
  SetRegistryKey("Vantriq PC");
  LoadStdProfileSettings(4);

  // Only a warning: start-up goes on, since saved files can be viewed without the instrument.
  if (!IsUsbSupportedOs())
    AfxMessageBox(
        "USB not supported under current operating system. Software can be used to view file data "
        "only");

  // Must precede the document template and the main frame, whose resources may come from the
  // library loaded here and whose windows look for the view manager.
  if (!InitSystem()) {
    AfxMessageBox(kFailedToInitialize);
    return FALSE;
  }

  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(VQADoc), RUNTIME_CLASS(VQMainFrame),
                                        RUNTIME_CLASS(VQAView)));
  CCommandLineInfo commandLine;
  ParseCommandLine(commandLine);
  if (commandLine.m_bShowSplash) VQSplashWnd::ShowSplashScreen();
  // Processing the command line makes the document and main frame through the template above, so
  // m_pMainWnd is valid only from here on.
  if (!ProcessShellCommand(commandLine) || !m_pMainWnd) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
  // The bars show the data set's state while the start-up's dialogs run, and the window
  // is on the screen before the hardware start-up holds the thread.
  OnIdle(0);
  m_pMainWnd->UpdateWindow();
  vqui::FlushWindowToScreen(m_pMainWnd->m_hWnd);
  return FinishStartup();
}

int VQApp::InitSystem() {
  // The program keeps no handle: every resource is found through the framework's search.
  if (!LoadLibrary(kResourceLibrary)) return 0;
  m_pViewManager = new VQViewManager;
  m_pRegKey = new VQAppRegKey;
  // The key source reads the member at each call, so it must be cleared before the key is deleted.
  SetProgramKeySource([this]() { return m_pRegKey; });
  OpenLogFile();
  CreateDrawResources();
  StartBusyWindow();
  InstallViewHooks();
  return 1;
}

BOOL VQApp::FinishStartup() {
  auto* frame = DYNAMIC_DOWNCAST(VQMainFrame, m_pMainWnd);
  // TRUE lets the message loop run and take the pending end of the program; nothing below may
  // touch the data set in that case.
  if (!m_pViewManager->InitSystem()) return TRUE;  // the program is being ended

  VQSystem* live = m_pViewManager->GetSystem(0);
  int resolution = 0;
  live->GetResolutionCheck(resolution);
  // The hint appears when either dimension differs: 1024 x 768 passes, 1280 x 768 does not. A
  // stored check of 0 suppresses it on any screen.
  if (resolution && (GetSystemMetrics(SM_CXSCREEN) != 1024 || GetSystemMetrics(SM_CYSCREEN) != 768)) {
    VQInfoDlg hint;
    hint.m_bShowCheck = 1;
    hint.m_nCheck = resolution;
    hint.SetText(vqui::LoadResourceString(IDS_RESOLUTION_HINT).c_str());
    hint.DoModal();
    // The check box state goes back to the data set, so clearing it stops the hint from coming up
    // again.
    live->SetResolutionCheck(hint.m_nCheck);
  }
  VQSplashWnd::HideSplashScreen();
  m_pViewManager->UpdateAllViews(VQHINT_REFRESH);
  m_pViewManager->SwitchMode(VQMODE_ALIGN);
  if (frame) frame->m_bStartupDone = 1;

  int tip = 0;
  // The tip needs a readable, nonzero "StartUp" entry and a live main window; it is sent as a menu
  // command and so takes the same route as the operator's own choice.
  if (IniReadInt(VQINI_TIP, "StartUp", tip) && tip && m_pMainWnd && m_pMainWnd->m_hWnd)
    m_pMainWnd->SendMessage(WM_COMMAND, ID_TIP_OF_THE_DAY, 0);
  return TRUE;
}

// ---- shut-down -----------------------------------------------------------------------------

int VQApp::ExitInstance() {
  // Empty hooks go in first, so that the core no longer reaches for the views while the manager is
  // being destroyed. The registry key and the log stay until afterwards, because the data set
  // still saves its settings during that deletion.
  vqcore::SetViewHooks(vqcore::ViewHooks());
  delete m_pViewManager;  // the live data set saves the settings and ends its thread
  m_pViewManager = nullptr;
  if (m_hInstanceEvent) {
    CloseHandle(m_hInstanceEvent);
    m_hInstanceEvent = nullptr;
  }
  SetProgramKeySource(nullptr);
  delete m_pRegKey;
  m_pRegKey = nullptr;
  CloseLogFile();
  DestroyDrawResources();
  CloseBusyWindow();
  // Looking the module up adds no reference, so this release balances the LoadLibrary of
  // InitSystem. It comes after the busy window, whose dialog template lives in the library.
  if (HMODULE resources = GetModuleHandle(kResourceLibrary)) FreeLibrary(resources);
  return CWinApp::ExitInstance();
}

// ---- commands and messages -----------------------------------------------------------------

BOOL VQApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The manager may be missing early in start-up and after exit; commands then go straight to the
  // framework.
  if (m_pViewManager && m_pViewManager->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL VQApp::PreTranslateMessage(MSG* pMsg) {
  // The splash screen sees each message first and can consume it before accelerators and dialogs
  // do.
  if (VQSplashWnd::PreTranslateAppMessage(pMsg)) return TRUE;
  return CWinApp::PreTranslateMessage(pMsg);
}

void VQApp::WinHelp(DWORD_PTR dwData, UINT) {
  if (dwData >= 1 && dwData <= 8) InvokeHtmlHelp(nullptr, kHelpFile, HH_HELP_CONTEXT, dwData);
  else InvokeHtmlHelp(nullptr, kHelpFile, HH_DISPLAY_TOPIC, 0);
}

void VQApp::OnAppAbout() {
  VQAboutDlg about;
  about.DoModal();
}
