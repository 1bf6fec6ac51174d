// The shell's parts of the main frame: the splitter's pane swap in nested splitters, the
// status bar with pane tips, its update object and double clicks, the document and
// placeholder view, and the HTML Help loader with its lasting failure.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/icon.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "resources/ids.h"
#include "shell/VQADoc.h"
#include "shell/VQHtmlHelp.h"
#include "shell/VQSplitter.h"
#include "shell/VQStatusBar.h"

namespace {

// Shared by the mode views and the frame's wavelength command. SetUp empties it, so a test sees
// its own entries.
std::vector<std::string> g_log;

// A file that does not exist reads as an empty string, which the help tests take to mean that no
// viewer ran.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process id keeps test runs side by side apart, and leftovers under the same name are removed
// first. The result ends in a slash, so callers append file names directly.
std::string TempFolder(const std::string& name) {
  const char* t = std::getenv("TMPDIR");
  const std::string folder =
      std::string(t && *t ? t : "/tmp") + "/vq-shell-" + name + "-" + std::to_string(::getpid()) + "/";
  std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str());
  return folder;
}

// A mode's view: notes the hints it gets.
class ModeView : public CView {
  DECLARE_DYNCREATE(ModeView)
 public:
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM hint, CObject*) override {
    // The id is asked for when the hint arrives, so a view swapped into a splitter logs its pane
    // id and not the one it was created with.
    g_log.push_back(std::to_string(GetDlgCtrlID()) + " hint " + std::to_string(hint));
  }
};
IMPLEMENT_DYNCREATE(ModeView, CView)

const UINT kPanes[] = {ID_SEPARATOR, ID_INDICATOR_OPTICS, ID_INDICATOR_ALIGNED, ID_INDICATOR_WAVELENGTH,
                       ID_INDICATOR_CAPS};

// The program's layout: an outer splitter of two columns in the frame, an inner one of two
// rows in the placeholder of the outer right pane, placeholders everywhere.
class Frame : public CFrameWnd {
 public:
  VQSplitter outer;
  VQSplitter inner;
  VQStatusBar status;
  std::vector<UINT> menuRequests;

  // The order matters: a splitter must exist before its panes are filled, and the inner splitter's
  // parent is the placeholder in the outer right pane, which therefore has to be created first. A
  // FALSE from here makes the creation of the frame fail.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* context) override {
    if (!outer.CreateStatic(this, 1, 2)) return FALSE;
    if (!outer.CreateView(0, 0, RUNTIME_CLASS(VQAView), CSize(0, 0), context)) return FALSE;
    if (!outer.CreateView(0, 1, RUNTIME_CLASS(VQAView), CSize(0, 0), context)) return FALSE;
    if (!inner.CreateStatic(outer.GetPane(0, 1), 2, 1)) return FALSE;
    if (!inner.CreateView(0, 0, RUNTIME_CLASS(VQAView), CSize(0, 0), context)) return FALSE;
    if (!inner.CreateView(1, 0, RUNTIME_CLASS(VQAView), CSize(0, 0), context)) return FALSE;
    return TRUE;
  }
  // The base class creates the client area through OnCreateClient, so the splitters exist before
  // the status bar. The bar is added afterwards and takes room from them, hence the new layout at
  // the end.
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    if (!status.Create(this) || !status.SetIndicators(kPanes, sizeof kPanes / sizeof kPanes[0])) return -1;
    RecalcLayout();
    return 0;
  }
  void OnWavelength() { g_log.push_back("wavelength"); }
  void OnUpdatePane(CCmdUI* ui) {
    // The status bar puts a marker in m_pMenu, and only a request with that marker is a
    // VQStatusCmdUI, so this test must come before the cast below. Requests from menus, or those
    // made before a command is sent, are noted and passed on to other handlers.
    if (ui->m_pMenu != kStatusBarMenuMarker) {
      menuRequests.push_back(ui->m_nID);
      ui->ContinueRouting();
      return;
    }
    auto* pane = static_cast<VQStatusCmdUI*>(ui);
    if (ui->m_nID == ID_INDICATOR_ALIGNED) {
      pane->SetText("Beam OUT");
      pane->SetTipText("Beam Not in range");
      pane->SetPaneWidth(90);
      pane->SetIcon(iconOut);
      pane->SetCheck(1);
    } else if (ui->m_nID == ID_INDICATOR_OPTICS) {
      pane->Enable(FALSE);
    } else {
      pane->SetText("632.8 nm");
    }
  }
  HICON iconOut = nullptr;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Frame, CFrameWnd)
ON_WM_CREATE()
ON_COMMAND(ID_INDICATOR_WAVELENGTH, OnWavelength)
ON_UPDATE_COMMAND_UI_RANGE(ID_INDICATOR_BAUD, ID_INDICATOR_LENSPOS, OnUpdatePane)
END_MESSAGE_MAP()

class FramePartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vqui::EnsureApplication();
    g_log.clear();
    // A dialog or message that a test did not plan for counts as a failure and is cancelled, so
    // the run does not hang waiting for a user.
    vqui::SetModalHook([](const vqui::ModalRequest& r) {
      ADD_FAILURE() << "unexpected " << vqui::ModalKindName(r.kind) << ": " << r.text;
      return vqui::ModalAnswer::Return(IDCANCEL);
    });
    frame = new Frame;
    CCreateContext context;
    context.m_pCurrentDoc = &doc;
    context.m_pNewViewClass = RUNTIME_CLASS(VQAView);
    ASSERT_TRUE(frame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, nullptr,
                              0, &context));
    app.m_pMainWnd = frame;
    frame->InitialUpdateFrame(&doc, TRUE);
  }
  void TearDown() override {
    // The application must not keep a pointer to a destroyed window. The frame is never deleted
    // here, because a CFrameWnd deletes itself once its window is gone; the test on m_hWnd covers
    // a frame whose creation failed.
    app.m_pMainWnd = nullptr;
    if (frame->m_hWnd) frame->DestroyWindow();
    vqui::ProcessPendingEvents();
    vqui::SetModalHook(nullptr);
  }
  // A mode view as the view manager makes one: hidden, in the splitter, with its own id.
  ModeView* AddView(CWnd* parent, UINT id) {
    // WS_VISIBLE is left out, so the view starts hidden until SwapPane shows it. No create context
    // is passed, so the view is joined to the document by hand. Null means that the window could
    // not be made.
    auto* v = static_cast<ModeView*>(RUNTIME_CLASS(ModeView)->CreateObject());
    if (!v->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 0, 0), parent, id)) return nullptr;
    doc.AddView(v);
    return v;
  }
  // Going through screen coordinates gives both position and size within the given parent, so
  // rectangles taken before and after a swap can be compared directly.
  static CRect RectIn(CWnd* w, CWnd* in) {
    CRect r;
    w->GetWindowRect(&r);
    in->ScreenToClient(&r);
    return r;
  }

  CWinApp app{"Vantriq PC"};
  VQADoc doc;
  Frame* frame = nullptr;
};

TEST_F(FramePartsTest, SwapPaneKeepsEachPanesSizeAndPanesAreFoundById) {
  frame->outer.SetColumnInfo(0, 350, 10);
  frame->outer.RecalcLayout();
  // The inner splitter gets a fixed size before its row height is set, so the rectangles noted
  // below do not depend on the frame's own layout.
  frame->inner.MoveWindow(0, 0, 444, 560);
  frame->inner.SetRowInfo(0, 240, 10);
  frame->inner.RecalcLayout();
  CWnd* placePlot = frame->outer.GetPane(0, 0);
  CWnd* placePanel = frame->inner.GetPane(0, 0);
  const CRect plotRect = RectIn(placePlot, &frame->outer);
  const CRect panelRect = RectIn(placePanel, &frame->inner);
  const CRect resultsRect = RectIn(frame->inner.GetPane(1, 0), &frame->inner);

  ModeView* plot = AddView(&frame->outer, 5678);
  ModeView* panel = AddView(&frame->inner, 5679);
  ModeView* results = AddView(&frame->inner, 5680);
  ASSERT_TRUE(plot && panel && results);
  CWnd* placeResults = frame->inner.GetPane(1, 0);
  // SwapPane returns the window that was in the pane. The caller has to keep that pointer if it
  // wants to put the window back, as is done with placePlot further down.
  EXPECT_EQ(frame->outer.SwapPane(0, 0, plot), placePlot);
  EXPECT_EQ(frame->inner.SwapPane(0, 0, panel), placePanel);
  EXPECT_EQ(frame->inner.SwapPane(1, 0, results), placeResults);
  frame->outer.RecalcLayout();
  frame->inner.RecalcLayout();

  EXPECT_EQ(frame->outer.GetPane(0, 0), plot);
  EXPECT_EQ(frame->inner.GetPane(0, 0), panel);
  EXPECT_EQ(frame->inner.GetPane(1, 0), results);
  EXPECT_EQ(placePlot->GetDlgCtrlID(), 5678) << "the placeholder took the view's id";
  EXPECT_FALSE(placePlot->IsWindowVisible());
  EXPECT_TRUE(plot->IsWindowVisible());
  EXPECT_EQ(RectIn(plot, &frame->outer), plotRect);
  EXPECT_EQ(RectIn(panel, &frame->inner), panelRect);
  EXPECT_EQ(RectIn(results, &frame->inner), resultsRect);
  int cur = 0, min = 0;
  frame->outer.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, 350);

  // The view in the pane already: nothing changes.
  EXPECT_EQ(frame->outer.SwapPane(0, 0, plot), plot);
  EXPECT_EQ(plot->GetDlgCtrlID(), frame->outer.IdFromRowCol(0, 0));
  // Back again: the placeholder returns to its place and size.
  EXPECT_EQ(frame->outer.SwapPane(0, 0, placePlot), plot);
  frame->outer.RecalcLayout();
  EXPECT_EQ(frame->outer.GetPane(0, 0), placePlot);
  EXPECT_EQ(RectIn(placePlot, &frame->outer), plotRect);
  EXPECT_EQ(plot->GetDlgCtrlID(), 5678);

  // The document's update reaches the mode views, hidden or not.
  g_log.clear();
  doc.UpdateAllViews(nullptr, 1, nullptr);
  std::vector<std::string> hints;
  for (const std::string& s : g_log) hints.push_back(s);
  std::sort(hints.begin(), hints.end());
  // Pane ids start at 59648 and grow by 16 a row and 1 a column, so the views in rows 0 and 1 of
  // the inner splitter report 59648 and 59664. The plot view is out of its pane and has 5678
  // again. Placeholders write no entry.
  EXPECT_EQ(hints, (std::vector<std::string>{"5678 hint 1", "59648 hint 1", "59664 hint 1"}));
}

TEST_F(FramePartsTest, StatusPanesCarryTipsThatFollowThemAndSendTheirIdOnADoubleClick) {
  VQStatusBar& sb = frame->status;
  ASSERT_NE(sb.m_tip.m_hWnd, nullptr);
  EXPECT_EQ(sb.m_bFirstSizing, 0);
  EXPECT_EQ(sb.m_tip.GetToolCount(), 4) << "no tool for the separator pane";
  TOOLINFO ti;
  ASSERT_TRUE(sb.m_tip.GetToolInfo(ti, &sb, ID_INDICATOR_WAVELENGTH));
  CRect pane;
  // Pane 3 is the wavelength pane: the index counts the separator at 0, although that pane has no
  // tip.
  sb.GetItemRect(3, &pane);
  EXPECT_EQ(CRect(ti.rect), pane);
  EXPECT_EQ(ti.lParam, static_cast<LPARAM>(ID_INDICATOR_WAVELENGTH));
  frame->MoveWindow(0, 0, 640, 480);
  sb.GetItemRect(3, &pane);
  ASSERT_TRUE(sb.m_tip.GetToolInfo(ti, &sb, ID_INDICATOR_WAVELENGTH));
  EXPECT_EQ(CRect(ti.rect), pane) << "the tip moved with its pane";

  HMODULE res = LoadLibrary("VQRes.dll");
  ASSERT_NE(res, nullptr);
  frame->iconOut = LoadIcon(nullptr, MAKEINTRESOURCE(IDI_BEAM_OUT));
  ASSERT_NE(frame->iconOut, nullptr);
  // The bar asks the frame about its panes through Frame::OnUpdatePane, which fills in text, tip,
  // width, icon and check for the aligned pane, disables the optics pane and writes the
  // wavelength. The checks below read these back by pane index.
  sb.OnUpdateCmdUI(frame, TRUE);
  EXPECT_EQ(sb.GetPaneText(2), "Beam OUT");
  EXPECT_EQ(sb.m_tip.GetText(&sb, ID_INDICATOR_ALIGNED), "Beam Not in range");
  UINT id = 0, style = 0;
  int width = 0;
  sb.GetPaneInfo(2, id, style, width);
  EXPECT_EQ(id, ID_INDICATOR_ALIGNED);
  EXPECT_EQ(width, 90);
  EXPECT_EQ(style & SBPS_POPOUT, SBPS_POPOUT) << "a checked pane is drawn popped out";
  EXPECT_EQ(sb.GetStatusBarCtrl().GetIcon(2), frame->iconOut);
  EXPECT_EQ(sb.GetPaneStyle(1) & SBPS_DISABLED, SBPS_DISABLED);
  EXPECT_EQ(sb.GetPaneText(3), "632.8 nm");
  EXPECT_TRUE(frame->menuRequests.empty()) << "the bar's requests carry the marker";
  FreeLibrary(res);

  // A double click on a pane sends its id as a command to the frame, which the command's
  // update rules pass first (a request without the marker).
  sb.GetItemRect(3, &pane);
  sb.SendMessage(WM_LBUTTONDBLCLK, 0, MAKEPOINTLPARAM(pane.left + 4, pane.top + 4));
  EXPECT_EQ(g_log, std::vector<std::string>{"wavelength"});
  EXPECT_EQ(frame->menuRequests, std::vector<UINT>{ID_INDICATOR_WAVELENGTH});

  // A menu's request for a pane id is told apart and routed on.
  frame->menuRequests.clear();
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  popup.AppendMenu(MF_STRING, ID_INDICATOR_WAVELENGTH, "Wavelength");
  // Opening the popup makes the frame send an update request for its item. Its m_pMenu is the menu
  // and not the marker, so OnUpdatePane notes the id and leaves the request to others.
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), 0);
  EXPECT_EQ(frame->menuRequests, std::vector<UINT>{ID_INDICATOR_WAVELENGTH});
}

TEST_F(FramePartsTest, TheDocumentAndThePlaceholderAreMadeByClassAndThePlaceholderPrints) {
  CObject* d = CRuntimeClass::FromName("VQADoc")->CreateObject();
  CObject* v = CRuntimeClass::FromName("VQAView")->CreateObject();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(d->IsKindOf(RUNTIME_CLASS(CDocument)));
  EXPECT_TRUE(v->IsKindOf(RUNTIME_CLASS(CView)));
  EXPECT_TRUE(static_cast<VQADoc*>(d)->OnNewDocument());
  delete d;
  delete v;

  // The print command reaches the framework's printing: its dialog, here cancelled.
  const std::string printFolder = TempFolder("print");
  const std::string pdf = printFolder + "page.pdf";
  setenv("VQ_PRINT_PDF", pdf.c_str(), 1);
  int dialogs = 0;
  // Replaces the hook from SetUp, which would report the print dialog as unexpected. Cancelling
  // ends the printing there, and the counter shows that the command sent to the placeholder opened
  // exactly one dialog.
  vqui::SetModalHook([&](const vqui::ModalRequest& r) {
    if (r.kind == vqui::ModalKind::PrintDialog) ++dialogs;
    else ADD_FAILURE() << "unexpected " << vqui::ModalKindName(r.kind);
    return vqui::ModalAnswer::Return(IDCANCEL);
  });
  CWnd* placeholder = frame->outer.GetPane(0, 0);
  ASSERT_NE(placeholder, nullptr);
  placeholder->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  unsetenv("VQ_PRINT_PDF");
  std::system(("rm -rf '" + printFolder + "'").c_str());
  EXPECT_EQ(dialogs, 1);
}

class HtmlHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loader remembers its outcome across calls, a failure included, so each test has to begin
    // and end with a reset.
    ResetHtmlHelpLoaderForTesting();
    folder = TempFolder("help");
    // The viewer: notes what it is asked to show.
    viewer = folder + "viewer.sh";
    std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << folder << "shown.txt'\n";
    std::system(("chmod +x '" + viewer + "'").c_str());
    setenv("VQ_HELP_VIEWER", viewer.c_str(), 1);
    // This file is never written, so no control can be found through the registry until a test
    // points the variable elsewhere.
    setenv("VQ_REGISTRY", (folder + "none.reg").c_str(), 1);
    std::ofstream(folder + "VantriqPC.chm") << "help";
  }
  void TearDown() override {
    ResetHtmlHelpLoaderForTesting();
    vqwin::SetLibraryDirectoryForTesting("");
    unsetenv("VQ_HELP_VIEWER");
    unsetenv("VQ_REGISTRY");
    std::system(("rm -rf '" + folder + "'").c_str());
  }
  // What the viewer was asked to show, waiting a little for it to run.
  std::string Shown(size_t lines) {
    // Up to 200 rounds of 10 ms, about two seconds. After that the text found so far is returned,
    // so a missing line shows up in the caller's comparison and not as an endless wait.
    for (int i = 0; i < 200; ++i) {
      const std::string s = ReadFile(folder + "shown.txt");
      if (static_cast<size_t>(std::count(s.begin(), s.end(), '\n')) >= lines) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadFile(folder + "shown.txt");
  }
  std::string folder;
  std::string viewer;
};

TEST_F(HtmlHelpTest, WithoutTheControlHelpDoesNothingAndNeverTriesAgain) {
  vqwin::SetLibraryDirectoryForTesting(folder);  // no control here
  const std::string file = folder + "VantriqPC.chm";
  EXPECT_EQ(InvokeHtmlHelp(nullptr, file.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
  vqwin::SetLibraryDirectoryForTesting("");  // the control could be loaded now
  EXPECT_EQ(InvokeHtmlHelp(nullptr, file.c_str(), HH_HELP_CONTEXT, 3), nullptr);
  // The viewer would run in a process of its own, so it is given a moment before the empty log is
  // taken as proof.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadFile(folder + "shown.txt"), "") << "the failure lasts";
}

TEST_F(HtmlHelpTest, TheControlByNameOrByTheRegistryShowsTheFileWhenThereIsOne) {
  const std::string file = folder + "VantriqPC.chm";
  InvokeHtmlHelp(nullptr, file.c_str(), HH_HELP_CONTEXT, 3);
  EXPECT_EQ(Shown(1), file + "\n") << "loaded by its name from the program folder";
  InvokeHtmlHelp(nullptr, (folder + "missing.chm").c_str(), HH_DISPLAY_TOPIC, 0);
  // The missing file was asked for in between, so two equal lines in the log show that it added
  // none.
  InvokeHtmlHelp(nullptr, file.c_str(), HH_DISPLAY_TOPIC, 0);
  EXPECT_EQ(Shown(2), file + "\n" + file + "\n") << "no help file: nothing shown";

  // The control the registry names for its class, wherever it lies.
  ResetHtmlHelpLoaderForTesting();
  // The reset above makes the loader search afresh; otherwise the control it already holds would
  // serve this call too. The copy has another name, so only its registry entry can lead to it.
  const std::string control = folder + "control.ocx";
  std::system(("cp '" + vqwin::LibraryPath("hhctrl.ocx") + "' '" + control + "'").c_str());
  std::ofstream(folder + "help.reg") << "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\CLSID\\{ADB880A6-D8FF-11CF-9377-"
                                        "00AA003B7A11}\\InprocServer32]\n@=\""
                                     << control << "\"\n";
  setenv("VQ_REGISTRY", (folder + "help.reg").c_str(), 1);
  // No control lies in this folder, so loading by name fails and the third line in the log has to
  // come from the copy.
  vqwin::SetLibraryDirectoryForTesting(folder + "nowhere");  // not by name
  InvokeHtmlHelp(nullptr, file.c_str(), HH_DISPLAY_TOPIC, 0);
  EXPECT_EQ(Shown(3), file + "\n" + file + "\n" + file + "\n");
}

}  // namespace
