/*
 * Makes the document and view classes creatable at run time and gives them mostly empty overrides.
 * The view's real work is passing its size on to a child pane and sending the print commands to
 * the handlers of CView, which call back into OnPreparePrinting.
 */
#include "shell/VQADoc.h"

// ---- VQADoc ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VQADoc, CDocument)

BEGIN_MESSAGE_MAP(VQADoc, CDocument)
END_MESSAGE_MAP()

BOOL VQADoc::OnNewDocument() { return CDocument::OnNewDocument(); }

void VQADoc::Serialize(CArchive&) {}

// ---- VQAView -----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VQAView, CView)

BEGIN_MESSAGE_MAP(VQAView, CView)
ON_WM_SIZE()
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

void VQAView::OnDraw(CDC*) {}

void VQAView::OnSize(UINT nType, int cx, int cy) {
  // The base class handles the message first; a view without a child pane then has nothing more to
  // do.
  CView::OnSize(nType, cx, cy);
  // The placeholder that holds the inner splitter keeps it filling the pane.
  if (CWnd* splitter = GetDlgItem(AFX_IDW_PANE_FIRST)) splitter->MoveWindow(0, 0, cx, cy);
}

// A false result, as after a cancelled print dialog, stops the printing.
BOOL VQAView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void VQAView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void VQAView::OnEndPrinting(CDC*, CPrintInfo*) {}
