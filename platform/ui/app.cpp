/*
 * Takes the single application object from start-up to exit code and lets free functions reach it.
 * The constructor puts the object in g_app; AfxWinMain, the message boxes and the wait cursor find
 * it there and have a fallback for when there is none. Files are opened through the first document
 * template, whether they come from the command line, the dialog or the recent-file list. The
 * string functions at the end use an installed resolver or, without one, the resource library.
 */
#include "platform/ui/app.h"

#include <unistd.h>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrinter>
#include <algorithm>
#include <mutex>

#include "platform/ui/doctempl.h"
#include "platform/ui/frame.h"
#include "platform/ui/modal.h"
#include "platform/ui/private/gdi_qt.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/uicore.h"
#include "platform/ui/wnd.h"
#include "platform/win/msgbox.h"
#include "platform/win/resource.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
END_MESSAGE_MAP()

namespace {

CWinApp* g_app = nullptr;

std::string ExecutableBaseName() {
  char path[4096];
  // readlink writes no terminating zero, so one byte is kept free for it. A path such as
  // /opt/bin/tool yields tool.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "VantriqPC";
  path[n] = '\0';
  std::string p(path);
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::mutex g_stringMutex;
// Made on the heap and never deleted, so it can still be used while static objects are destroyed.
// Callers hold g_stringMutex.
vqui::StringResolver& Resolver() {
  static auto* r = new vqui::StringResolver;
  return *r;
}

void IdleRound() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // OnIdle is called with 0, 1, 2 and so on until it answers FALSE; the limit of 16 gives the loop
  // back its turn even if it keeps answering TRUE.
  for (LONG n = 0; n < 16 && app->OnIdle(n); ++n) {
  }
}

}  // namespace

CWinApp::CWinApp(LPCSTR lpszAppName) {
  m_exeName = ExecutableBaseName();
  m_appName = lpszAppName ? lpszAppName : m_exeName;
  // These point into the member strings, so the strings must be set first and not be changed
  // afterwards.
  m_pszAppName = m_appName.c_str();
  m_pszExeName = m_exeName.c_str();
  g_app = this;
  vqui::SetIdleHandler(&IdleRound);
}

CWinApp::~CWinApp() {
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  delete m_pRecentFileList;
  delete m_pPrinter;
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
  vqui::RunMainLoop();
  return ExitInstance();
}

int CWinApp::ExitInstance() {
  SaveStdProfileSettings();
  return 0;
}

void CWinApp::WinHelp(DWORD_PTR, UINT) {}

// ---- documents -----------------------------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  // The destructor deletes each entry, so a template listed twice would be deleted twice.
  if (pTemplate && std::find(m_templates.begin(), m_templates.end(), pTemplate) == m_templates.end())
    m_templates.push_back(pTemplate);
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
  if (m_templates.empty() || !lpszFileName || !*lpszFileName) return nullptr;
  return m_templates.front()->OpenDocumentFile(lpszFileName);
}

BOOL CWinApp::SaveAllModified() {
  for (CDocTemplate* t : m_templates)
    if (!t->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  for (CDocTemplate* t : m_templates) t->CloseAllDocuments(bEndSession);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  const std::vector<std::string> args = vqui::CommandLineArguments();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "-x" is a flag; "/x" only when x is a flag the parser knows, since paths begin with "/"
    // here.
    const bool flag =
        a.size() > 1 && (a[0] == '-' || (a[0] == '/' && CCommandLineInfo::IsKnownFlag(a.c_str() + 1)));
    // A lone "-" is passed as a plain parameter. For the arguments -x and /home/a.dat, the parser
    // gets x as a flag and then, unless it knows a flag of that name, the whole path marked as
    // last.
    rCmdInfo.ParseParam(flag ? a.c_str() + 1 : a.c_str(), flag ? TRUE : FALSE, i + 1 == args.size());
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // Routed first so that another handler can take the command; OnFileNew is the fallback.
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      break;
    case CCommandLineInfo::FileOpen:
      if (!OpenDocumentFile(rCmdInfo.m_strFileName.c_str())) return FALSE;
      break;
    default: return TRUE;
  }
  return m_pMainWnd != nullptr;
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  std::string chosen;
  vqui::ModalRequest request;
  request.kind = vqui::ModalKind::FileDialog;
  request.text = "open";
  request.caption = m_appName;
  const int answer = vqui::RunModal(request, [&](vqui::ModalRun& run) -> int {
    QFileDialog dialog(vqui::OuterWidgetOf(m_pMainWnd));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    run.SetEnder([&dialog](int r) {
      // QFileDialog makes done() protected; called through QDialog, where it is public, the
      // virtual call still reaches the file dialog's own.
      static_cast<QDialog&>(dialog).done(r == IDOK ? QDialog::Accepted : QDialog::Rejected);
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
    chosen = vqgdi::FromQString(dialog.selectedFiles().front());
    return IDOK;
  });
  if (answer == IDOK && !chosen.empty()) OpenDocumentFile(chosen.c_str());
}

// ---- the recent-file list ------------------------------------------------------------------

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (nMaxMRU == 0) return;
  // Each entry needs a menu command of its own, so with 16 consecutive ids a request for 20 gives
  // 16.
  const int size = static_cast<int>(std::min<UINT>(nMaxMRU, ID_FILE_MRU_FILE16 - ID_FILE_MRU_FILE1 + 1));
  m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", size);
  m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName) {
  if (m_pRecentFileList && lpszPathName) m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (!m_pRecentFileList) {
    pCmdUI->Enable(FALSE);
    return;
  }
  m_pRecentFileList->UpdateMenu(pCmdUI);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (!m_pRecentFileList) return FALSE;
  const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
  // The command range can be wider than the list, so an id past its end is left unhandled.
  if (index < 0 || index >= m_pRecentFileList->GetSize()) return FALSE;
  // A copy, so the name stays valid if opening the file changes the list.
  const std::string path = (*m_pRecentFileList)[index];
  if (path.empty()) return FALSE;
  if (!OpenDocumentFile(path.c_str())) m_pRecentFileList->Remove(index);
  // The command counts as handled even when the file does not open.
  return TRUE;
}

BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* main = m_pMainWnd;
    if (main && main->m_hWnd && main->IsWindowVisible()) {
      main->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
      // Handlers of the first message may have destroyed the window.
      if (main->m_hWnd) main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
    }
  }
  return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg || !pMsg->hwnd) return FALSE;
  return CWnd::WalkPreTranslateTree(m_pMainWnd, pMsg);
}

// Only the outermost begin and end touch Qt's override cursor: for 1, 1, -1, -1 the first call
// sets it and the last restores it. A surplus -1 is ignored, and the count is kept even without a
// Qt application.
void CWinApp::DoWaitCursor(int nCode) {
  if (nCode > 0) {
    if (m_nWaitCursorCount++ == 0 && qApp) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (nCode < 0) {
    if (m_nWaitCursorCount > 0 && --m_nWaitCursorCount == 0 && qApp) QApplication::restoreOverrideCursor();
  } else if (m_nWaitCursorCount > 0 && qApp) {
    QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
  }
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT) {
  CWnd* main = m_pMainWnd;
  return ::MessageBox(main ? main->m_hWnd : nullptr, lpszPrompt, m_pszAppName, nType);
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SendMessage(WM_CLOSE, 0, 0);
}

QPrinter* CWinApp::GetPrinter() {
  // A null result is not remembered: the next call tries again.
  if (!m_pPrinter) m_pPrinter = vqgdi::CreateApplicationPrinter().release();
  return m_pPrinter;
}

void CWinApp::OnFilePrintSetup() {
  QPrinter* printer = GetPrinter();
  vqui::ModalRequest request;
  request.kind = vqui::ModalKind::PageSetupDialog;
  request.text = "print set-up";
  request.caption = m_appName;
  vqui::RunModal(request, [&](vqui::ModalRun& run) -> int {
    if (!printer) return IDCANCEL;
    QPageSetupDialog dialog(printer, vqui::OuterWidgetOf(m_pMainWnd));
    run.SetEnder([&dialog](int r) { dialog.done(r == IDOK ? QDialog::Accepted : QDialog::Rejected); });
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
  });
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() {
  CWinApp* app = g_app;
  return app ? app->GetMainWnd() : nullptr;
}

LPCSTR AfxGetAppName() {
  CWinApp* app = g_app;
  return app && app->m_pszAppName ? app->m_pszAppName : "";
}

int AfxWinMain(int argc, char** argv) {
  // QApplication keeps a reference to the count, which must therefore outlive this call.
  static int s_argc = argc;
  // Recorded before Qt starts, since Qt removes the options it knows from argv.
  vqui::SetCommandLine(argc, argv);
  vqui::EnsureApplication(s_argc, argv);
  vqgdi::UseDisplayScreenSize();  // the screen's real size on a display
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  // A failed start skips the loop but still runs ExitInstance, whose result, 0 by default, becomes
  // the exit code.
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp) {
  if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(lpszText ? lpszText : "", nType, nIDHelp);
  return ::MessageBox(nullptr, lpszText ? lpszText : "", "", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  const std::string text = vqui::LoadResourceString(nIDPrompt);
  // Without a help id of its own the box passes on the prompt's id.
  if (CWinApp* app = AfxGetApp())
    return app->DoMessageBox(text.c_str(), nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
  return ::MessageBox(nullptr, text.c_str(), "", nType);
}

CWaitCursor::CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
}
CWaitCursor::~CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
}
void CWaitCursor::Restore() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}

namespace vqui {

StringResolver SetStringResolver(StringResolver resolver) {
  std::lock_guard<std::mutex> lock(g_stringMutex);
  StringResolver old = std::move(Resolver());
  Resolver() = std::move(resolver);
  return old;
}

bool HasResourceString(UINT id) {
  StringResolver r;
  {
    // Copied under the lock and called outside it, so a resolver that uses these functions itself
    // does not wait for its own lock.
    std::lock_guard<std::mutex> lock(g_stringMutex);
    r = Resolver();
  }
  std::string text;
  if (!r) return vqwin::FindResourceData(nullptr, RT_STRING, id, nullptr) != nullptr;
  return r(id, text);
}

std::string LoadResourceString(UINT id) {
  StringResolver r;
  {
    std::lock_guard<std::mutex> lock(g_stringMutex);
    r = Resolver();
  }
  if (!r) return vqwin::LoadResourceString(id);  // the loaded resource library
  std::string text;
  // An installed resolver has the last word: if it fails, the library is not asked and any text it
  // wrote is dropped.
  if (!r(id, text)) return std::string();
  return text;
}

}  // namespace vqui
