// The application object: one per process, made before the program starts. AfxWinMain
// starts Qt, runs InitInstance, the message loop and ExitInstance. Commands that reach
// the application go through its OnCmdMsg, which the program overrides to set its own
// order (its view manager first).
#pragma once

#include <functional>
#include <string>

#include "platform/ui/cmdtarget.h"
#include "platform/ui/winmsg.h"

class CWnd;
class QPrinter;

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  // Without a name the application is named after its executable.
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  CWnd* m_pMainWnd = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  int m_nWaitCursorCount = 0;

  virtual BOOL InitInstance();
  // Runs the message loop until WM_QUIT; answers ExitInstance's code.
  virtual int Run();
  virtual int ExitInstance();
  // Idle processing: count 0 updates the main frame's control bars. Answers TRUE to be
  // called again (with the next count) before the loop waits.
  virtual BOOL OnIdle(LONG lCount);
  // Every posted message and input message passes here first; the default asks the
  // target window and its parents up to the main window.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }
  // nCode 1 begins (nestable), -1 ends, 0 shows the wait cursor again if it is on.
  virtual void DoWaitCursor(int nCode);
  virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

  // ID_APP_EXIT: closes the main window.
  void OnAppExit();
  // ID_FILE_PRINT_SETUP: the printer set-up, kept for later print jobs.
  void OnFilePrintSetup();
  // The printer of print jobs (made on first use; null when there is none).
  QPrinter* GetPrinter();

  DECLARE_MESSAGE_MAP()

 private:
  std::string m_appName;
  std::string m_exeName;
  QPrinter* m_pPrinter = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();

// The program's entry: starts Qt (C numeric locale), then the application object's
// InitInstance, Run and ExitInstance. Answers the exit code.
int AfxWinMain(int argc, char** argv);

// Message boxes captioned with the application's name. By string id: the text of the
// resource string (empty when there is none).
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));

// The wait cursor for the lifetime of the object.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore();
};

namespace vqui {
// Resource strings by id, for AfxMessageBox and the status bar's panes: those of the
// loaded resource library, or of a resolver that tests install (answers the previous one).
using StringResolver = std::function<bool(UINT id, std::string& text)>;
StringResolver SetStringResolver(StringResolver resolver);
// The string, or "" when there is none.
std::string LoadResourceString(UINT id);
bool HasResourceString(UINT id);
}  // namespace vqui
