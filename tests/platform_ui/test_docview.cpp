// Documents of a single-document template, the recent-file list stored in the user's
// profile and reopened through its numbered commands, creation by class, and the edit view
// that keeps every byte of its text.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/archive.h"
#include "platform/ui/doctempl.h"
#include "platform/ui/editview.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/support/artefacts.h"

namespace {

// Takes a single-document application through whole runs on real files: opening, saving, printing,
// closing and starting again. A file's bytes pass through the archive into TextDoc::Serialize,
// which hands them to its TextView, so the tests read a document's text from the view. StartApp
// and Stop bracket a run, and the recent-file list gets from one run to the next through the
// profile written when the application exits. DocViewTest gives each test a folder of its own for
// files and profile. The static s_keep and the command line outlive a test, so whoever sets them
// must put them back.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode and an explicit length write the bytes unchanged, including zero bytes and any mix
// of line ends.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A document whose text is its file, shown by an edit view.
class TextDoc : public CDocument {
  DECLARE_DYNCREATE(TextDoc)
 public:
  static bool s_keep;  // the user answers "keep it open" to the save question
  // FALSE stops the close under way, and TRUE lets it go on. No question is shown, whether or not
  // the document was modified.
  BOOL SaveModified() override { return s_keep ? FALSE : TRUE; }
  // Serves loading and saving alike, since the archive knows its direction. The text lives only in
  // the first view, so with no view attached nothing is read or written. The cast relies on the
  // template pairing this document with an edit view.
  void Serialize(CArchive& ar) override {
    POSITION pos = GetFirstViewPosition();
    if (auto* view = static_cast<CEditView*>(GetNextView(pos))) view->SerializeRaw(ar);
  }
};
// Lets the template create the document from its runtime class, and registers the name "TextDoc"
// that the lookup by name uses.
IMPLEMENT_DYNCREATE(TextDoc, CDocument)
bool TextDoc::s_keep = false;

constexpr UINT kViewCommand = 600;

// An edit view that counts the change notifications and the commands reaching it, so a test can
// tell one from none or two.
class TextView : public CEditView {
  DECLARE_DYNCREATE(TextView)
 public:
  int changes = 0;
  int commands = 0;
  void OnViewCommand() { ++commands; }
  // This entry takes the place of the base class's own reflected handler, so it must call that
  // one: it marks the document as modified. Its result is passed on because it decides whether the
  // notification continues to the parent.
  BOOL OnChange() {
    ++changes;
    return CEditView::OnEditChange();
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TextView, CEditView)
BEGIN_MESSAGE_MAP(TextView, CEditView)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChange)
ON_COMMAND(kViewCommand, OnViewCommand)
END_MESSAGE_MAP()

class TextApp : public CWinApp {
 public:
  TextApp() : CWinApp("TextApp") {}
};

class DocViewTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A folder of each test's own: the cases may run at the same time.
    folder = vqtest::ArtefactsDir() + "docview-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // Emptied first, because a profile left by an earlier run would put old entries into the
    // recent-file list. The quotes keep a path with blanks in one piece.
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
    // Sends the settings into the test's folder, which keeps the user's own profile out of it and
    // lets a test read the stored file.
    vqui::SetUserConfigFolderForTesting(folder + "config");
  }
  void TearDown() override {
    vqui::SetUserConfigFolderForTesting("");
    UiTest::TearDown();
  }
  // An application with the template and its list, as the program starts one.
  std::unique_ptr<TextApp> StartApp() {
    auto app = std::make_unique<TextApp>();
    // Must precede the next line: the key and the application's name form the path of the profile
    // that the list is loaded from.
    app->SetRegistryKey("Vantriq PC");
    // The list holds four entries at most, which is why the test below opens five files.
    app->LoadStdProfileSettings(4);
    // Only the classes are handed over; document, frame and view are created from them when a file
    // is opened or a new document is made. The application owns the template from here on.
    app->AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(CFrameWnd),
                                               RUNTIME_CLASS(TextView)));
    return app;
  }
  // The main window is unregistered before it is destroyed, so that its end does not quit the
  // message loop. ExitInstance writes the recent-file list and so must run before the object goes.
  // The pointer is taken by reference and is left null, ready for the next StartApp.
  static void Stop(std::unique_ptr<TextApp>& app) {
    if (CWnd* main = app->m_pMainWnd) {
      app->m_pMainWnd = nullptr;
      main->DestroyWindow();
    }
    app->ExitInstance();
    app.reset();
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = folder + name;
    WriteFile(path, bytes);
    return path;
  }
  // A null document gives a null view. The cast holds because the only template registered creates
  // TextView objects.
  static TextView* ViewOf(CDocument* doc) {
    POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
    return static_cast<TextView*>(doc ? doc->GetNextView(pos) : nullptr);
  }

  std::string folder;
};

TEST_F(DocViewTest, RecentFilesAreStoredAndReopenedByTheirNumberedCommands) {
  std::vector<std::string> paths;
  for (int i = 1; i <= 5; ++i)
    paths.push_back(File("file" + std::to_string(i) + ".txt", "text " + std::to_string(i)));
  auto app = StartApp();
  for (const std::string& p : paths) ASSERT_NE(app->OpenDocumentFile(p.c_str()), nullptr) << p;
  // The second path again, in other letters: it moves up instead of repeating.
  std::string upper = paths[1];
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // After five files the list reads 5, 4, 3, 2, the first having dropped out. Adding the second
  // path in capitals matches the entry without regard to case, so the list becomes 2, 5, 4, 3,
  // with the new spelling kept. The path is only listed here, not opened.
  app->AddToRecentFileList(upper.c_str());
  CRecentFileList& list = *app->GetRecentFileList();
  ASSERT_EQ(list.GetSize(), 4);
  EXPECT_EQ(list[0], upper);
  EXPECT_EQ(list[1], paths[4]);
  EXPECT_EQ(list[2], paths[3]);
  EXPECT_EQ(list[3], paths[2]);
  EXPECT_NE(app->m_pMainWnd, nullptr) << "the first frame is the main window";
  Stop(app);

  // A new run reads the list the last one wrote at its exit.
  const std::string profile = folder + "config/Vantriq PC/TextApp.ini";
  EXPECT_NE(ReadFile(profile).find("[Recent File List]"), std::string::npos);
  app = StartApp();
  EXPECT_EQ((*app->GetRecentFileList())[1], paths[4]);
  // The command's offset is the index in the list: 2 picks the third entry, paths[3], whose text
  // is "text 4". The list then reads 4, 2, 5, 3.
  ASSERT_TRUE(app->OnCmdMsg(ID_FILE_MRU_FILE1 + 2, CN_COMMAND, nullptr, nullptr));
  ASSERT_EQ(app->GetDocTemplates().front()->GetDocuments().size(), 1u);
  CDocument* doc = app->GetDocTemplates().front()->GetDocuments().front();
  EXPECT_EQ(doc->GetPathName(), paths[3]);
  EXPECT_EQ(ViewOf(doc)->GetWindowText(), "text 4");
  EXPECT_EQ((*app->GetRecentFileList())[0], paths[3]) << "the file opened moves to the top";

  // In the menu the entries take the place of the first numbered item.
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  popup.AppendMenu(MF_STRING, 100, "&Open");
  popup.AppendMenu(MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File");
  popup.AppendMenu(MF_STRING, ID_APP_EXIT, "E&xit");
  // The message that announces an opening popup is what fills in the list. Three items become six,
  // as four entries replace the single placeholder: they take positions 1 to 4 and Exit moves to
  // 5.
  app->m_pMainWnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), 0);
  ASSERT_EQ(popup.GetMenuItemCount(), 6);
  EXPECT_EQ(popup.GetMenuItemID(1), ID_FILE_MRU_FILE1);
  EXPECT_EQ(popup.GetMenuString(1, MF_BYPOSITION), "&1 " + paths[3]);
  EXPECT_EQ(popup.GetMenuItemID(4), ID_FILE_MRU_FILE1 + 3);
  EXPECT_EQ(popup.GetMenuItemID(5), ID_APP_EXIT);
  EXPECT_EQ(popup.GetMenuState(ID_FILE_MRU_FILE1 + 3, MF_BYCOMMAND) & MF_GRAYED, 0u);

  // An entry whose file is gone leaves the list after the message.
  std::remove(paths[2].c_str());
  vqtest::ScriptedModals modals;
  // The answer must be in place before the command, which shows its message box before it returns.
  modals.Answer(vqui::ModalKind::MessageBox, IDOK);
  EXPECT_TRUE(app->OnCmdMsg(ID_FILE_MRU_FILE1 + 3, CN_COMMAND, nullptr, nullptr));
  // Three entries are left, so the fourth slot reads as empty.
  EXPECT_EQ((*app->GetRecentFileList())[3], "");
  EXPECT_EQ(doc->GetPathName(), paths[3]) << "the open document stays";
  Stop(app);
}

TEST_F(DocViewTest, TheEditViewKeepsEveryByteInAndOut) {
  std::string bytes;
  // All 256 values, so the text has a zero byte early on and would be cut short by anything that
  // treats it as a C string.
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  // Adds the three kinds of line end, which an editor tends to make uniform, then the no-break
  // space, which Qt's plain text turns into an ordinary one, and the five bytes that Windows-1252
  // leaves unassigned.
  bytes += "line\r\nlone LF\nlone CR\rend \xA0\x81\x8D\x8F\x90\x9D";
  const std::string path = File("bytes.bin", bytes);
  auto app = StartApp();
  CDocument* doc = app->OpenDocumentFile(path.c_str());
  ASSERT_NE(doc, nullptr);
  TextView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetWindowText(), bytes);
  EXPECT_EQ(view->GetBufferLength(), bytes.size());
  EXPECT_EQ(view->changes, 0) << "text the program sets makes no EN_CHANGE";
  EXPECT_FALSE(doc->IsModified());
  const std::string copy = folder + "copy.bin";
  ASSERT_TRUE(doc->OnSaveDocument(copy.c_str()));
  EXPECT_EQ(ReadFile(copy), bytes);

  // Typing changes the text, tells the view (and its document), and reads back as bytes.
  view->SetWindowText("ab\r\ncd");
  // Offset 4 lies behind the CR and LF, just before the c.
  view->SetSel(4, 4);
  auto* editor = vqui::ClientWidgetOf(view)->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  // The degree sign takes two bytes in UTF-8, but must come back from the view as the single byte
  // B0.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_degree, Qt::NoModifier, QString::fromUtf8("\u00B0"));
  QCoreApplication::sendEvent(editor, &key);
  // The literal is split because c and d are hex digits and would otherwise be read as part of the
  // \xB0 escape.
  EXPECT_EQ(view->GetWindowText(),
            "ab\r\n\xB0"
            "cd");
  // One change for the key alone: the SetWindowText above added none.
  EXPECT_EQ(view->changes, 1);
  EXPECT_TRUE(doc->IsModified());
  int start = 0, end = 0;
  view->GetSel(start, end);
  EXPECT_EQ(start, 5) << "selections count bytes, a CRLF two";

  // The frame's accelerators come before the editor.
  auto* frame = static_cast<CFrameWnd*>(app->m_pMainWnd);
  const ACCEL accel = {FVIRTKEY | FCONTROL, 'J', kViewCommand};
  frame->m_hAccelTable = CreateAcceleratorTable(&accel, 1);
  // Carries the line feed that Ctrl+J stands for as its text, so an editor that received the key
  // could insert it.
  QKeyEvent ctrlJ(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier, QString(QChar(0x0A)));
  QCoreApplication::sendEvent(editor, &ctrlJ);
  EXPECT_EQ(view->commands, 1);
  EXPECT_EQ(view->GetWindowText(),
            "ab\r\n\xB0"
            "cd")
      << "the key made no text";
  // The handle is cleared once the table is destroyed, so the frame, which lives until Stop, does
  // not go on using it.
  DestroyAcceleratorTable(frame->m_hAccelTable);
  frame->m_hAccelTable = nullptr;

  // Read-only: keys change nothing.
  view->SetReadOnly(TRUE);
  EXPECT_TRUE(view->IsReadOnly());
  QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
  QCoreApplication::sendEvent(editor, &x);
  EXPECT_EQ(view->GetWindowText(),
            "ab\r\n\xB0"
            "cd");
  EXPECT_EQ(view->changes, 1);
  Stop(app);
}

TEST_F(DocViewTest, TheCommandLineMakesANewDocumentOrOpensItsFile) {
  const std::string path = File("given.txt", "given");
  struct Case {
    std::vector<std::string> args;
    bool splash;
    std::string text;  // of the document's view
  };
  const Case cases[] = {{{"prog"}, true, ""}, {{"prog", "/nologo", path}, false, "given"}};
  for (const Case& c : cases) {
    std::vector<char*> argv;
    // The pointers lead into the strings of the case, which outlive the run. The cast is needed
    // only because argv is traditionally not const.
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    vqui::SetCommandLine(static_cast<int>(argv.size()), argv.data());
    auto app = StartApp();
    CCommandLineInfo info;
    app->ParseCommandLine(info);
    EXPECT_EQ(info.m_bShowSplash, c.splash ? TRUE : FALSE);
    ASSERT_TRUE(app->ProcessShellCommand(info));
    ASSERT_NE(app->m_pMainWnd, nullptr);
    EXPECT_TRUE(app->m_pMainWnd->IsWindowVisible());
    CDocument* doc = app->GetDocTemplates().front()->GetDocuments().front();
    EXPECT_EQ(ViewOf(doc)->GetWindowText(), c.text);
    Stop(app);
  }
  // The command line belongs to the whole process; dropping it keeps a later test from starting
  // with this one's arguments.
  vqui::SetCommandLine(0, nullptr);
}

TEST_F(DocViewTest, TheEditViewPrintsItsTextPageByPage) {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + "\r\n";
  const std::string path = File("long.txt", text);
  const std::string pdf = folder + "long.pdf";
  // Sends the print job to a file. It must be set before the print command, and is removed
  // straight after so that later printing is not affected.
  setenv("VQ_PRINT_PDF", pdf.c_str(), 1);
  auto app = StartApp();
  CDocument* doc = app->OpenDocumentFile(path.c_str());
  ASSERT_NE(doc, nullptr);
  ViewOf(doc)->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
  unsetenv("VQ_PRINT_PDF");
  const std::string bytes = ReadFile(pdf);
  size_t pages = 0;
  // Counts the page objects in the raw PDF. The search text also matches the "/Type /Pages" node
  // of the page tree, which the comparison of 12 characters leaves out. If no file was written,
  // the count is 0 and the first check fails.
  for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_GE(pages, 3u) << "300 lines take several pages";
  // Thirty pages would mean only ten lines on each, a sign of wrong line heights or margins.
  EXPECT_LT(pages, 30u);
  Stop(app);
}

TEST_F(DocViewTest, ClassesAreCreatedByTheirNames) {
  struct Case {
    const char* name;
    bool creatable;
  };
  // CWnd and CView are known by name but cannot be created that way, which differs from a name
  // that is not known at all.
  const Case cases[] = {{"CEditView", true}, {"TextDoc", true}, {"CFrameWnd", true},
                        {"CWnd", false},     {"CView", false},  {"NoSuchClass", false}};
  for (const Case& c : cases) {
    const CRuntimeClass* rc = CRuntimeClass::FromName(c.name);
    if (std::string(c.name) == "NoSuchClass") {
      EXPECT_EQ(rc, nullptr);
      continue;
    }
    ASSERT_NE(rc, nullptr) << c.name;
    CObject* object = rc->CreateObject();
    EXPECT_EQ(object != nullptr, c.creatable) << c.name;
    if (object) {
      // Comparing pointers is enough, as each class has a single runtime class object.
      EXPECT_EQ(object->GetRuntimeClass(), rc) << c.name;
      EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CCmdTarget))) << c.name;
      delete object;
    }
  }
  EXPECT_TRUE(RUNTIME_CLASS(TextView)->IsDerivedFrom(RUNTIME_CLASS(CView)));
  EXPECT_FALSE(RUNTIME_CLASS(CView)->IsDerivedFrom(RUNTIME_CLASS(TextView)));
}

TEST_F(DocViewTest, ClosingTheMainFrameClosesItsDocumentUnlessTheUserKeepsIt) {
  auto app = StartApp();
  const std::string path = File("closing.txt", "x");
  CDocument* doc = app->OpenDocumentFile(path.c_str());
  ASSERT_NE(doc, nullptr);
  CWnd* main = app->m_pMainWnd;
  ASSERT_NE(main, nullptr);
  // SendMessage returns only when the close has been handled, so the flag is needed just around
  // that call.
  TextDoc::s_keep = true;
  main->SendMessage(WM_CLOSE);
  TextDoc::s_keep = false;
  EXPECT_EQ(app->m_pMainWnd, main);
  EXPECT_TRUE(main->IsWindowVisible());
  EXPECT_EQ(app->GetDocTemplates().front()->GetDocuments().size(), 1u);
  // The frame is deleted during this call, so main must not be used after it.
  main->SendMessage(WM_CLOSE);
  EXPECT_EQ(app->m_pMainWnd, nullptr) << "destroying the main window clears it";
  EXPECT_TRUE(app->GetDocTemplates().front()->GetDocuments().empty()) << "the document closed with it";
  // The main window's end quits the loop: let that quit end a loop now, not a later test's.
  vqtest::Watchdog dog(20, "quit");
  vqui::ProcessPendingEvents();
  vqui::RunMainLoop();
  // Stop is not used here because the main window is already gone; only the exit work remains.
  app->ExitInstance();
}

}  // namespace
