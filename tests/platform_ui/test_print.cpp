// The view's print loop: the print dialog, the order of the printing calls, a second page
// printed by another window on the same DC, output to PDF, and print preview.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/private/uiqt.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"

namespace {

using Log = std::vector<std::string>;
// Runs a view's print loop from the menu command to the finished PDF or the preview. The fixture
// builds a frame with a PlotView in it and points VQ_PRINT_PDF at a file in a temporary folder.
// The view's overrides log each step; page 1 is drawn by the view itself, and page 2 goes by this
// message to a ResultsWnd, which draws on the same DC. The tests then compare the shared log, the
// captured drawing rectangle and the written file.
constexpr UINT kPrintResults = WM_USER + 23;  // (CDC*, CPrintInfo*)

// Prints page 2 on the DC it is handed, as a results view does for a plot view.
class ResultsWnd : public CWnd {
 public:
  Log* log = nullptr;
  // The pointers travel as integers and are valid only during the call. This relies on
  // SendMessage, which returns after the handler has finished; a posted message could find the DC
  // gone.
  LRESULT OnPrintResults(WPARAM w, LPARAM l) {
    auto* dc = reinterpret_cast<CDC*>(w);
    auto* info = reinterpret_cast<CPrintInfo*>(l);
    log->push_back("results page " + std::to_string(info->m_nCurPage));
    dc->TextOut(100, 100, "Results");
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ResultsWnd, CWnd)
ON_MESSAGE(kPrintResults, OnPrintResults)
END_MESSAGE_MAP()

class PlotView : public CView {
  DECLARE_DYNCREATE(PlotView)
 public:
  // Static because the frame makes the view from its runtime class, without constructor arguments.
  // The log and the results window must be set before a print command is sent, as the handlers use
  // them unchecked.
  static Log* log;
  static HWND results;
  static CRect lastRectDraw;
  static bool lastPreview;

  void OnDraw(CDC* dc) override { dc->Rectangle(0, 0, 1024, 768); }
  BOOL OnPreparePrinting(CPrintInfo* info) override {
    log->push_back("prepare");
    // The page range is set before DoPreparePrinting, so that the dialog and the loop work with
    // pages 1 to 2. When that call fails, as after Cancel, the job ends before OnBeginPrinting.
    info->SetMaxPage(2);
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(CDC*, CPrintInfo* info) override {
    log->push_back(std::string("begin") + (info->m_bPreview ? " preview" : ""));
  }
  void OnPrepareDC(CDC* dc, CPrintInfo* info) override {
    // Drawing on the screen comes without print info and keeps its own mapping.
    if (!info) return;
    // The mode comes first, because GDI ignores both extents in the fixed mapping modes.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(1024, 768);
    // Spreads 1024 x 768 logical units over 11 x 8.25 inches. The factor 825 / 100 stays in
    // integers: at 600 dpi the viewport is 6600 x 4950 pixels.
    dc->SetViewportExt(dc->GetDeviceCaps(LOGPIXELSX) * 11, dc->GetDeviceCaps(LOGPIXELSY) * 825 / 100);
    log->push_back("preparedc " + std::to_string(info->m_nCurPage));
  }
  void OnPrint(CDC* dc, CPrintInfo* info) override {
    log->push_back("print " + std::to_string(info->m_nCurPage));
    lastRectDraw = info->m_rectDraw;
    lastPreview = info->m_bPreview != 0;
    if (info->m_nCurPage == 1) OnDraw(dc);
    else ::SendMessage(results, kPrintResults, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(info));
  }
  void OnEndPrinting(CDC*, CPrintInfo*) override { log->push_back("end"); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(PlotView, CView)
BEGIN_MESSAGE_MAP(PlotView, CView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()
Log* PlotView::log = nullptr;
HWND PlotView::results = nullptr;
CRect PlotView::lastRectDraw;
bool PlotView::lastPreview = false;

class PrintTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("job.pdf").toStdString();
    const char* old = std::getenv("VQ_PRINT_PDF");
    hadOld = old != nullptr;
    // Copied before setenv runs, which may invalidate the pointer from getenv.
    if (old) oldPath = old;
    setenv("VQ_PRINT_PDF", path.c_str(), 1);
    PlotView::log = &log;
    frame = new CFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(PlotView);
    ASSERT_TRUE(frame->Create(nullptr, "Print", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480), nullptr, nullptr,
                              0, &context));
    // The frame made the view from the context during Create and gave it the ID of the first pane.
    view = static_cast<PlotView*>(frame->GetDlgItem(AFX_IDW_PANE_FIRST));
    ASSERT_NE(view, nullptr);
    // The frame passes commands on to its active view, which is how the print commands reach
    // PlotView.
    frame->SetActiveView(view);
    results.log = &log;
    ASSERT_TRUE(results.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), frame, 77));
    PlotView::results = results.m_hWnd;
  }
  void TearDown() override {
    // This window is a child of the frame but its object is a member of the fixture, so it is
    // taken down while the frame still exists.
    results.DestroyWindow();
    frame->DestroyWindow();  // the frame deletes itself
    // hadOld tells a variable that was unset from one that was set to an empty text.
    if (hadOld) setenv("VQ_PRINT_PDF", oldPath.c_str(), 1);
    else unsetenv("VQ_PRINT_PDF");
    UiTest::TearDown();
  }
  QByteArray Pdf() const {
    QFile f(QString::fromStdString(path));
    // A file that cannot be opened gives no bytes and so a page count of 0.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static int PageCount(const QByteArray& pdf) {
    // The lookahead keeps /Type /Pages, the node of the page tree, out of the count. Latin-1 turns
    // each byte into one character, so binary parts of the file do no harm.
    return static_cast<int>(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page(?!s)")));
  }

  CWinApp app{"PrintTest"};
  QTemporaryDir dir;
  std::string path, oldPath;
  bool hadOld = false;
  Log log;
  CFrameWnd* frame = nullptr;
  PlotView* view = nullptr;
  ResultsWnd results;
};

TEST_F(PrintTest, TwoPageJobGoesThroughTheDialogToTwoLandscapeLetterPages) {
  vqtest::ScriptedModals modals;
  modals.Answer(vqui::ModalKind::PrintDialog, IDOK);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);

  // OnPrepareDC is expected twice before each page, so it must give the same mapping when
  // repeated; it does, as it sets absolute extents.
  const Log expected{"prepare",     "begin",       "preparedc 1", "preparedc 1",    "print 1",
                     "preparedc 2", "preparedc 2", "print 2",     "results page 2", "end"};
  EXPECT_EQ(log, expected);
  EXPECT_FALSE(PlotView::lastPreview);
  // The page in logical units of the view's mapping: 11 x 8.25 inches map to 1024 x 768.
  EXPECT_EQ(PlotView::lastRectDraw.left, 0);
  EXPECT_EQ(PlotView::lastRectDraw.top, 0);
  // 1024 units are the full 11 inches, so the rectangle must be a little narrower than the sheet:
  // 950 units are about 10.2 inches.
  EXPECT_GT(PlotView::lastRectDraw.right, 950);
  EXPECT_LT(PlotView::lastRectDraw.right, 1024);

  const QByteArray pdf = Pdf();
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  EXPECT_EQ(PageCount(pdf), 2);
  const QRegularExpression media(
      "/MediaBox\\s*\\[\\s*0\\s+0\\s+(\\d+(?:\\.\\d+)?)\\s+(\\d+(?:\\.\\d+)?)\\s*\\]");
  auto it = media.globalMatch(QString::fromLatin1(pdf));
  int boxes = 0;
  while (it.hasNext()) {
    const auto m = it.next();
    // PDF units are 1/72 inch: 11 x 72 = 792 wide and 8.5 x 72 = 612 high, which is Letter in
    // landscape.
    EXPECT_NEAR(m.captured(1).toDouble(), 792.0, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 612.0, 0.5);
    ++boxes;
  }
  // One box is enough for two pages, since a page may inherit it from the page tree; the check
  // also fails when the loop found none.
  EXPECT_GE(boxes, 1);
}

TEST_F(PrintTest, CancelInThePrintDialogPrintsNothing) {
  vqtest::ScriptedModals modals;
  modals.Answer(vqui::ModalKind::PrintDialog, IDCANCEL);
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
  // The dialog opens inside OnPreparePrinting, so that step is logged and no later one.
  EXPECT_EQ(log, Log{"prepare"});
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(PrintTest, DirectPrintingShowsNoDialog) {
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);  // any modal would fail the test
  EXPECT_EQ(PageCount(Pdf()), 2);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "end");
}

TEST_F(PrintTest, PreviewRendersBothPagesWithoutWritingTheFile) {
  vqtest::Watchdog dog(30, "print preview");
  vqtest::ScriptedModals modals;
  int previewPages = -1;
  modals.Run(vqui::ModalKind::PrintPreview, [&](vqui::ModalRun& run) {
    run.When(
        [&] {
          QWidget* modal = QApplication::activeModalWidget();
          if (!modal) {
            for (QWidget* w : QApplication::topLevelWidgets())
              if (w->isVisible() && w->findChild<QPrintPreviewWidget*>()) modal = w;
          }
          auto* preview = modal ? modal->findChild<QPrintPreviewWidget*>() : nullptr;
          // Keeps waiting until the preview has laid out its pages. The count is stored here
          // because the widget belongs to a window that is about to close.
          if (!preview || preview->pageCount() == 0) return false;
          previewPages = preview->pageCount();
          return true;
        },
        [&] { run.End(IDCANCEL); });
  });
  frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  EXPECT_EQ(previewPages, 2);
  EXPECT_TRUE(PlotView::lastPreview);
  EXPECT_NE(std::find(log.begin(), log.end(), "results page 2"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "begin preview"), log.end());
  // VQ_PRINT_PDF still names the file, yet the preview must not create it.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
  EXPECT_FALSE(frame->m_bPreviewMode);
}

}  // namespace
