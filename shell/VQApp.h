// The application object: starts the program in a fixed order (single instance, profile
// and recent files, the operating-system test, the resource library, the view manager with
// the live data set, the program-wide services, the document template and main frame, the
// hardware start-up, the first mode), offers every command to the view manager first, maps
// help onto the help file and ends the program in the reverse order.
//
// Every window reaches the data through it: GetVQApp()->GetViewManager()->GetSystem(0)
// for the live data set, GetSystem(-2) for the current mode's.
#pragma once

#include "platform/ui/app.h"

class VQViewManager;
class VQAppRegKey;

class VQApp : public CWinApp {
  DECLARE_DYNAMIC(VQApp)
 public:
  VQApp();
  ~VQApp() override;

  // The id of "MessageVQAppAnalyzer"; the main frame's map reads it when a message comes.
  static UINT s_nRegisteredMsg;

  // Null before start-up has made it and after exit.
  VQViewManager* GetViewManager() const { return m_pViewManager; }
  VQAppRegKey* GetRegKey() const { return m_pRegKey; }

  BOOL InitInstance() override;
  // The resource library, the view manager, the registry key, the log, the drawing
  // resources and the busy window; 0 when the library or the view manager is missing.
  int InitSystem();
  int ExitInstance() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // A context 1 to 8 opens that topic of the help file, anything else its default topic.
  void WinHelp(DWORD_PTR dwData, UINT nCmd = 0x0001) override;

  void OnAppAbout();

  DECLARE_MESSAGE_MAP()

 private:
  // The end of start-up, once the main frame is up: hardware, resolution hint, first
  // mode, tip of the day. FALSE when the start-up ended the program.
  BOOL FinishStartup();

  VQViewManager* m_pViewManager = nullptr;
  VQAppRegKey* m_pRegKey = nullptr;
  HANDLE m_hInstanceEvent = nullptr;
};

// The application (null while none is a VQApp).
VQApp* GetVQApp();

// 1 when the operating system reaches the instrument over USB, else 0.
int IsUsbSupportedOs();

// The message of a failed start-up: the program's own text, since the resource library may
// be what is missing.
inline constexpr char kFailedToInitialize[] = "Failed to Initialize System";
