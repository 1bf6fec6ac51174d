/*
 * Links documents and their views, moves documents to and from files, and drives printing and
 * print preview. AddView and RemoveView change the document's view list and the view's back
 * pointer together, and each destructor breaks the link from its own side. Loading and saving
 * share one helper that runs Serialize over an archive. A print command goes through
 * OnPreparePrinting, which settles the printer and page range in a CPrintInfo, and then to
 * PrintPages, which calls the view's drawing hooks page by page. Preview runs that same loop again
 * whenever its dialog asks for a repaint.
 */
#include "platform/ui/view.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cstdlib>

#include "platform/ui/app.h"
#include "platform/ui/archive.h"
#include "platform/ui/doctempl.h"
#include "platform/ui/gdi.h"
#include "platform/ui/modal.h"
#include "platform/ui/private/gdi_qt.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/wnddc.h"

// ---- CDocument ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() = default;

// Clears the back pointers directly instead of through RemoveView, which would erase from the list
// being walked and call OnChangedViewList during destruction. The views live on without a
// document.
CDocument::~CDocument() {
  for (CView* v : m_viewList) v->m_pDocument = nullptr;
  m_viewList.clear();
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// A null or already attached view is ignored. A view attached elsewhere leaves that document
// first, so it is not in two lists at once.
void CDocument::AddView(CView* pView) {
  if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) return;
  if (pView->m_pDocument && pView->m_pDocument != this) pView->m_pDocument->RemoveView(pView);
  m_viewList.push_back(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

// A view that is not in this list is left alone, so its link to another document survives.
void CDocument::RemoveView(CView* pView) {
  auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
  if (it == m_viewList.end()) return;
  m_viewList.erase(it);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const { return vqui::FirstPosition(m_viewList); }

// The position is an index, not a link to a view. With views A, B, C it stands at 2 after A is
// returned; removing A then makes the next call answer C and skip B.
CView* CDocument::GetNextView(POSITION& rPosition) const { return vqui::NextAt(m_viewList, rPosition); }

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  // A view may detach itself (or others) while it updates: walk a copy, checking each.
  const std::vector<CView*> views = m_viewList;
  for (CView* v : views) {
    if (v == pSender) continue;
    // Only the pointer is compared before the call, so a view deleted by an earlier OnUpdate is
    // skipped. Views added during the walk get no update.
    if (std::find(m_viewList.begin(), m_viewList.end(), v) == m_viewList.end()) continue;
    v->OnUpdate(pSender, lHint, pHint);
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.clear();
  // Cleared after DeleteContents, because an override of that may mark the document modified.
  SetModifiedFlag(FALSE);
  return TRUE;
}

namespace {

// Serialises the document through an archive on the file; FALSE, after a message, when the
// file cannot be opened, read or written.
BOOL SerializeFile(CDocument& doc, LPCSTR path, UINT openFlags, UINT archiveMode, const char* failure) {
  if (!path) return FALSE;
  try {
    CFile file(path, openFlags);
    if (archiveMode == CArchive::load) doc.DeleteContents();
    // With bNoFlushOnDelete an exception that unwinds past the archive does not write its buffer
    // again, so the buffered data reaches the file only through the explicit Close.
    CArchive ar(&file, archiveMode | CArchive::bNoFlushOnDelete);
    ar.m_pDocument = &doc;
    doc.Serialize(ar);
    // The archive closes before the file, since it still has to write into it. Both closes are
    // inside the try, so a write that fails this late is reported too.
    ar.Close();
    file.Close();
  } catch (const CFileException&) {
    // A load that fails partway leaves an empty document, not a half-read one.
    if (archiveMode == CArchive::load) doc.DeleteContents();
    AfxMessageBox((std::string(failure) + " " + path + ".").c_str(), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // Reached only on success, so a failed save keeps the document marked as modified.
  doc.SetModifiedFlag(FALSE);
  return TRUE;
}

}  // namespace

// Leaves the path name and title as they are; SetPathName is a separate step for the caller.
BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName) {
  return SerializeFile(*this, lpszPathName, CFile::modeRead | CFile::shareDenyWrite, CArchive::load,
                       "Cannot open the file");
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName) {
  return SerializeFile(*this, lpszPathName, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive,
                       CArchive::store, "Cannot save the file");
}

void CDocument::Serialize(CArchive&) {}

void CDocument::OnCloseDocument() {
  // The frames go first; the document must outlive their views.
  const BOOL autoDelete = m_bAutoDelete;
  // Off while the frames go, so that code reached from their destruction that consults the flag
  // does not delete the document under this method.
  m_bAutoDelete = FALSE;
  // Handles are collected first because destroying a frame changes m_viewList. Two views in one
  // frame give one entry.
  std::vector<HWND> frames;
  for (CView* v : m_viewList)
    if (CFrameWnd* f = v->GetParentFrame())
      if (std::find(frames.begin(), frames.end(), f->m_hWnd) == frames.end()) frames.push_back(f->m_hWnd);
  // Each handle is looked up again, as destroying one frame may have taken another with it.
  for (HWND h : frames)
    if (CWnd* f = CWnd::FromHandle(h)) f->DestroyWindow();
  m_bAutoDelete = autoDelete;
  DeleteContents();
  // Must stay the last statement; the caller may not use the document afterwards unless
  // m_bAutoDelete was off.
  if (m_bAutoDelete) delete this;
}

void CDocument::SetTitle(LPCSTR lpszTitle) {
  m_strTitle = lpszTitle ? lpszTitle : "";
  for (CView* v : m_viewList)
    if (CFrameWnd* f = v->GetParentFrame()) f->OnUpdateFrameTitle(TRUE);
}

// Either kind of slash ends the directory part: "data\plan.txt" gets the title "plan.txt", and a
// path without a slash becomes the title whole.
void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU) {
  m_strPathName = lpszPathName ? lpszPathName : "";
  const size_t slash = m_strPathName.find_last_of("/\\");
  SetTitle((slash == std::string::npos ? m_strPathName : m_strPathName.substr(slash + 1)).c_str());
  if (bAddToMRU && !m_strPathName.empty())
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName.c_str());
}
void CDocument::DeleteContents() {}
BOOL CDocument::SaveModified() { return TRUE; }
void CDocument::OnChangedViewList() {}

// ---- CPrintInfo --------------------------------------------------------------------------

CPrintInfo::CPrintInfo() : m_pPD(new CPrintDialog) {}
CPrintInfo::~CPrintInfo() { delete m_pPD; }

UINT CPrintInfo::GetFromPage() const {
  return m_pPD->m_bPrintAll ? m_pPD->m_nMinPage : std::max(m_pPD->m_nFromPage, m_pPD->m_nMinPage);
}

// Each end is clamped to one limit only. With pages 1 to 10, a choice of 8 to 20 gives 8 to 10,
// while 12 to 15 gives 12 to 10, for which PrintPages prints nothing.
UINT CPrintInfo::GetToPage() const {
  return m_pPD->m_bPrintAll ? m_pPD->m_nMaxPage : std::min(m_pPD->m_nToPage, m_pPD->m_nMaxPage);
}

// ---- CView -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView() {
  m_bAutoDelete = FALSE;  // being deleted already
  // This still leads to PostNcDestroy, which would delete the view a second time if the flag were
  // set. The document link is cut afterwards, so handlers that run meanwhile can use it.
  if (m_hWnd) DestroyWindow();
  if (m_pDocument) m_pDocument->RemoveView(this);
}

int CView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // Whatever is passed as the create parameter of a view window must be a CCreateContext or null,
  // since the cast is unchecked.
  auto* context = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

void CView::OnDestroy() {
  // The frame must drop its pointer to this view before the view is deleted in PostNcDestroy.
  if (CFrameWnd* frame = GetParentFrame())
    if (frame->GetActiveView() == this) frame->SetActiveView(nullptr, FALSE);
  CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
  // A view's window owns the view.
  if (m_bAutoDelete) delete this;
}

void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc, nullptr);
  OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // A refused activation leaves both the active view and the focus unchanged.
  if (result == MA_NOACTIVATE || result == 4 /* MA_NOACTIVATEANDEAT */) return result;
  if (CFrameWnd* frame = GetParentFrame()) {
    if (frame->GetActiveView() != this) frame->SetActiveView(this);
    // Asked after SetActiveView, which may already have moved the focus here.
    if (CWnd::GetFocus() != this) SetFocus();
  }
  return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM) {
  OnInitialUpdate();
  return 0;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnActivateView(BOOL, CView*, CView*) {}
// With the default maximum of 0xFFFF, page 1 prints and page 2 clears the flag, which ends
// PrintPages before that page starts. An override that decides page by page has to set the flag
// after calling this.
void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo) {
  // A view that does not know its page count prints one page.
  if (pInfo && pInfo->GetMaxPage() == 0xFFFF && pInfo->m_nCurPage > 1) pInfo->m_bContinuePrinting = FALSE;
}

// The view comes before its document, so a handler in the view hides the document's handler for
// the same command.
BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  if (!pInfo) return FALSE;
  CWinApp* app = AfxGetApp();
  // A printer already set in pInfo wins over the application's.
  QPrinter* printer = pInfo->m_pPrinter ? pInfo->m_pPrinter : (app ? app->GetPrinter() : nullptr);
  if (!printer) {
    AfxMessageBox("No printer is available.", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  const char* pdf = std::getenv("VQ_PRINT_PDF");
  if (!pInfo->m_bPreview && pdf && *pdf) {
    // Output goes to the PDF file the environment names now.
    vqgdi::ConfigurePrinter(*printer);
  }
  if (!pInfo->m_bPreview && !pInfo->m_bDirect) {
    vqui::ModalRequest request;
    request.kind = vqui::ModalKind::PrintDialog;
    request.text = "print";
    request.caption = AfxGetAppName();
    request.window = this;
    const int answer = vqui::RunModal(request, [&](vqui::ModalRun& run) -> int {
      QPrintDialog dialog(printer, vqui::OuterWidgetOf(GetTopLevelParent()));
      const UINT minPage = pInfo->GetMinPage(), maxPage = pInfo->GetMaxPage();
      // 0xFFFF means the page count is unknown, so the dialog gets no limits.
      if (maxPage != 0xFFFF) {
        dialog.setMinMax(static_cast<int>(minPage), static_cast<int>(maxPage));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
      }
      // Lets the modal hook close the dialog from outside with a command id as its result.
      run.SetEnder([&dialog](int r) { dialog.done(r == IDOK ? QDialog::Accepted : QDialog::Rejected); });
      if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
      if (printer->printRange() == QPrinter::PageRange) {
        pInfo->m_pPD->m_bPrintAll = FALSE;
        // Qt answers 0 when no page is set; raising it to 1 keeps the range valid.
        pInfo->m_pPD->m_nFromPage = static_cast<UINT>(std::max(1, printer->fromPage()));
        pInfo->m_pPD->m_nToPage = static_cast<UINT>(std::max(1, printer->toPage()));
      }
      return IDOK;
    });
    if (answer != IDOK) return FALSE;
  }
  pInfo->m_pPrinter = printer;
  pInfo->m_bPrepared = TRUE;
  return TRUE;
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

int CView::PrintPages(QPrinter* printer, CPrintInfo* pInfo) {
  if (!printer || !pInfo) return -1;
  CDC dc;
  if (!dc.AttachPrinter(printer, pInfo->m_bPreview)) return -1;
  dc.m_bPrinting = TRUE;
  OnBeginPrinting(&dc, pInfo);
  std::string docName = m_pDocument ? m_pDocument->GetTitle() : std::string();
  if (docName.empty()) docName = AfxGetAppName();
  if (dc.StartDoc(docName.c_str()) <= 0) {
    // OnBeginPrinting has already run, so its counterpart must run on this way out too.
    OnEndPrinting(&dc, pInfo);
    dc.Detach();
    return -1;
  }
  int printed = 0;
  bool failed = false;
  // Read after OnBeginPrinting, so a view can still set its page count there.
  const UINT from = pInfo->GetFromPage(), to = pInfo->GetToPage();
  pInfo->m_bContinuePrinting = TRUE;
  for (UINT page = from; page <= to && !failed; ++page) {
    pInfo->m_nCurPage = page;
    // Runs before StartPage so that a view can end the job without putting out an empty page.
    OnPrepareDC(&dc, pInfo);
    if (!pInfo->m_bContinuePrinting) break;
    if (dc.StartPage() <= 0) {
      failed = true;
      break;
    }
    pInfo->m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    dc.DPtoLP(&pInfo->m_rectDraw);
    // The page start resets the DC: prepare it again for the page's drawing.
    OnPrepareDC(&dc, pInfo);
    OnPrint(&dc, pInfo);
    if (dc.EndPage() <= 0) failed = true;
    ++printed;
    if (page == 0xFFFFu) break;
  }
  if (failed) dc.AbortDoc();
  else dc.EndDoc();
  OnEndPrinting(&dc, pInfo);
  dc.Detach();
  // A job the view stops at its first page answers 0, which callers do not treat as a failure.
  // Pages 3 to 5 printed in full answer 3.
  return failed ? -1 : printed;
}

void CView::OnFilePrint() {
  CPrintInfo info;
  const MSG* current = CWnd::GetCurrentMessage();
  // Must run while the command message is being handled, and before the print dialog's own loop
  // makes other messages current.
  info.m_bDirect = current->message == WM_COMMAND && LOWORD(current->wParam) == ID_FILE_PRINT_DIRECT;
  if (!OnPreparePrinting(&info)) return;
  // An override of OnPreparePrinting may answer TRUE without calling DoPreparePrinting; the
  // printer is then chosen here.
  if (!info.m_bPrepared && !DoPreparePrinting(&info)) return;
  if (PrintPages(info.m_pPrinter, &info) < 0) AfxMessageBox("Printing failed.", MB_OK | MB_ICONEXCLAMATION);
}

void CView::OnFilePrintPreview() {
  CPrintInfo info;
  info.m_bPreview = TRUE;
  if (!OnPreparePrinting(&info)) return;
  if (!info.m_bPrepared && !DoPreparePrinting(&info)) return;
  QPrinter* settings = info.m_pPrinter;
  CFrameWnd* frame = GetParentFrame();
  if (CWnd* main = AfxGetMainWnd())
    if (!frame || main->IsKindOf(RUNTIME_CLASS(CFrameWnd))) frame = static_cast<CFrameWnd*>(main);
  vqui::ModalRequest request;
  request.kind = vqui::ModalKind::PrintPreview;
  request.text = "print preview";
  request.caption = AfxGetAppName();
  request.window = this;
  // The view is kept by handle because it may be destroyed while the dialog's event loop runs;
  // each repaint looks it up again.
  HWND self = m_hWnd;
  if (frame) frame->m_bPreviewMode = TRUE;
  HWND frameH = frame ? frame->m_hWnd : nullptr;
  vqui::RunModal(request, [&](vqui::ModalRun& run) -> int {
    QPrinter preview(QPrinter::HighResolution);
    if (settings) {
      preview.setPageLayout(settings->pageLayout());
      preview.setResolution(settings->resolution());
    }
    QPrintPreviewDialog dialog(&preview, vqui::OuterWidgetOf(GetTopLevelParent()));
    dialog.setWindowTitle(vqgdi::ToQString(std::string(AfxGetAppName())));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
      CView* view = static_cast<CView*>(CWnd::FromHandle(self));
      if (!view) return;
      // A fresh CPrintInfo for each repaint keeps the page number and continue flag of one pass
      // out of the next. Only the page settings are copied over.
      CPrintInfo pass;
      pass.m_bPreview = TRUE;
      pass.m_pPrinter = p;
      pass.m_bPrepared = TRUE;
      *pass.m_pPD = *info.m_pPD;
      view->PrintPages(p, &pass);
    });
    run.SetEnder([&dialog](int r) { dialog.done(r == IDOK ? QDialog::Accepted : QDialog::Rejected); });
    return dialog.exec() == QDialog::Accepted ? IDOK : IDCANCEL;
  });
  // Looked up again, since the frame may have gone while the dialog was open.
  if (CWnd* f = CWnd::FromHandle(frameH)) static_cast<CFrameWnd*>(f)->m_bPreviewMode = FALSE;
}
