// The application object: one per process, made before the program starts. AfxWinMain
// starts Qt, runs InitInstance, the message loop and ExitInstance. Commands that reach
// the application go through its OnCmdMsg, which the program overrides to set its own
// order (its view manager first).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/cmdtarget.h"
#include "platform/ui/winmsg.h"

class CWnd;
class CCmdUI;
class CDocument;
class CDocTemplate;
class CRecentFileList;
class CCommandLineInfo;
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

  // ---- documents
  // The application owns the templates it is given.
  void AddDocTemplate(CDocTemplate* pTemplate);
  const std::vector<CDocTemplate*>& GetDocTemplates() const { return m_templates; }
  // The file opened by the first template; null when it cannot be opened.
  virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
  // Every template's documents asked (SaveModified), then closed.
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  // The program's arguments (argv[1..]) into the command-line information.
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  // FileNew: ID_FILE_NEW through the command routing (OnFileNew when nobody takes it);
  // FileOpen: OpenDocumentFile. Answers whether there is a main window afterwards.
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
  // ID_FILE_NEW: a new document of the first template.
  void OnFileNew();
  // ID_FILE_OPEN: the file chosen in the open dialog.
  void OnFileOpen();

  // ---- the profile: the application's settings in the user's configuration folder
  // (profile.h). SetRegistryKey names the place, as the registry key does on Windows.
  void SetRegistryKey(LPCSTR lpszRegistryKey);
  LPCSTR m_pszRegistryKey = nullptr;
  LPCSTR m_pszProfileName = nullptr;
  std::string GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);

  // ---- the recent-file list (doctempl.h), nMaxMRU entries
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  void SaveStdProfileSettings();
  virtual void AddToRecentFileList(LPCSTR lpszPathName);
  CRecentFileList* GetRecentFileList() const { return m_pRecentFileList; }
  // ID_FILE_MRU_FILE1: the list in the menu.
  void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
  // ID_FILE_MRU_FILE1..16: opens the entry; an entry that does not open leaves the list.
  BOOL OnOpenRecentFile(UINT nID);

  // ---- help: the program's help for the data (a context, or a command or resource id
  // with HID_BASE_COMMAND / HID_BASE_RESOURCE added). The default does nothing.
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = 0x0001);

  // ID_APP_EXIT: closes the main window.
  void OnAppExit();
  // ID_FILE_PRINT_SETUP: the printer set-up, kept for later print jobs.
  void OnFilePrintSetup();
  // The printer of print jobs (made on first use; null when there is none).
  QPrinter* GetPrinter();

  DECLARE_MESSAGE_MAP()

 protected:
  CRecentFileList* m_pRecentFileList = nullptr;

 private:
  std::string m_appName;
  std::string m_exeName;
  std::string m_registryKey;
  std::string m_profileName;
  std::vector<CDocTemplate*> m_templates;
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
// The program's arguments as AfxWinMain received them (ParseCommandLine).
void SetCommandLine(int argc, char** argv);
std::vector<std::string> CommandLineArguments();
// The user's configuration folder of the program ($XDG_CONFIG_HOME/VantriqPC/, else
// ~/.config/VantriqPC/), ending with "/"; where the profile file lies. Tests move it (an
// empty text restores it).
std::string UserConfigFolder();
void SetUserConfigFolderForTesting(const std::string& folder);
// The file that holds the application's profile.
std::string ProfileFilePath(const CWinApp& app);

// Resource strings by id, for AfxMessageBox and the status bar's panes: those of the
// loaded resource library, or of a resolver that tests install (answers the previous one).
using StringResolver = std::function<bool(UINT id, std::string& text)>;
StringResolver SetStringResolver(StringResolver resolver);
// The string, or "" when there is none.
std::string LoadResourceString(UINT id);
bool HasResourceString(UINT id);
}  // namespace vqui
