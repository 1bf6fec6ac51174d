// Documents and views, and the view's print loop.
//
// Printing (ID_FILE_PRINT with the print dialog, ID_FILE_PRINT_DIRECT without it,
// ID_FILE_PRINT_PREVIEW in Qt's preview; a view routes these commands to OnFilePrint and
// OnFilePrintPreview in its own message map):
//   OnPreparePrinting (calls DoPreparePrinting: the print dialog unless direct or preview)
//   OnBeginPrinting
//   for each page from..to: OnPrepareDC, StartPage, m_rectDraw = the page in logical
//     units, OnPrepareDC, OnPrint (m_nCurPage), EndPage
//   OnEndPrinting
// The DC is a printer DC over the application's printer (or the preview's).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/frame.h"
#include "platform/ui/wnd.h"

class CDocument;
class CView;
class CDocTemplate;
class QPrinter;

struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

using POSITION = struct VQPositionTag*;

namespace vqui {
// A position in a list of the framework (documents, views): 1-based index, null past the end.
template <class T>
POSITION FirstPosition(const std::vector<T*>& list) {
  return list.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}
template <class T>
T* NextAt(const std::vector<T*>& list, POSITION& rPosition) {
  const size_t index = reinterpret_cast<uintptr_t>(rPosition);
  if (index == 0 || index > list.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  rPosition = index < list.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(index + 1)) : nullptr;
  return list[index - 1];
}
}  // namespace vqui

class CArchive;

// A document holds the data its views show. UpdateAllViews reaches every attached view,
// hidden ones included. A document made by a template belongs to it; OnCloseDocument
// destroys the frames of its views and deletes it (m_bAutoDelete).
class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
 public:
  CDocument();
  ~CDocument() override;  // detaches its views and leaves its template

  void AddView(CView* pView);
  void RemoveView(CView* pView);
  POSITION GetFirstViewPosition() const;
  CView* GetNextView(POSITION& rPosition) const;
  const std::vector<CView*>& GetViews() const { return m_viewList; }
  // OnUpdate(pSender, lHint, pHint) of every attached view but the sender.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);

  virtual BOOL OnNewDocument();
  // Reads the file through Serialize (a loading archive); FALSE, after a message, when it
  // cannot be opened or read.
  virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
  // Writes the file through Serialize (a storing archive); FALSE, after a message, on failure.
  virtual BOOL OnSaveDocument(LPCSTR lpszPathName);
  virtual void Serialize(CArchive& ar);
  virtual void OnCloseDocument();
  virtual void DeleteContents();
  virtual BOOL SaveModified();
  virtual void OnChangedViewList();
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
  const std::string& GetTitle() const { return m_strTitle; }
  // Also the title of the frames that show the document.
  virtual void SetTitle(LPCSTR lpszTitle);
  const std::string& GetPathName() const { return m_strPathName; }
  // The title becomes the file's name; with bAddToMRU the path joins the recent-file list.
  virtual void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  BOOL m_bAutoDelete = TRUE;
  CDocTemplate* m_pDocTemplate = nullptr;  // set by the template that holds the document

 protected:
  std::vector<CView*> m_viewList;
  std::string m_strTitle;
  std::string m_strPathName;
  BOOL m_bModified = FALSE;
};

// The print dialog's choices as the print loop sees them.
class CPrintDialog {
 public:
  CPrintDialog() = default;
  UINT m_nFromPage = 1;
  UINT m_nToPage = 1;
  UINT m_nMinPage = 1;
  UINT m_nMaxPage = 0xFFFF;
  BOOL m_bPrintAll = TRUE;
  UINT GetFromPage() const { return m_nFromPage; }
  UINT GetToPage() const { return m_nToPage; }
  BOOL PrintAll() const { return m_bPrintAll; }
  BOOL PrintRange() const { return !m_bPrintAll; }
};

struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  CPrintDialog* m_pPD;
  BOOL m_bDirect = FALSE;   // no print dialog
  BOOL m_bPreview = FALSE;  // rendering for print preview
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 1;
  LPVOID m_lpUserData = nullptr;
  CRect m_rectDraw;  // the page in logical units, for OnPrint
  std::string m_strPageDesc;

  void SetMinPage(UINT nMinPage) { m_pPD->m_nMinPage = nMinPage; }
  void SetMaxPage(UINT nMaxPage) { m_pPD->m_nMaxPage = nMaxPage; }
  UINT GetMinPage() const { return m_pPD->m_nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_nMaxPage; }
  // The pages to print: the dialog's range, else all of min..max.
  UINT GetFromPage() const;
  UINT GetToPage() const;
  UINT GetOffsetPage() const { return m_nCurPage - GetFromPage(); }

  // The printer DoPreparePrinting chose (the application's, or the preview's).
  QPrinter* m_pPrinter = nullptr;
  BOOL m_bPrepared = FALSE;  // DoPreparePrinting has run and succeeded
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)
 public:
  CView();
  ~CView() override;

  CDocument* GetDocument() const { return m_pDocument; }

  virtual void OnDraw(CDC* pDC) = 0;
  // Default: OnUpdate(nullptr, 0, nullptr).
  virtual void OnInitialUpdate();
  // Default: Invalidate(TRUE).
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  virtual void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView);
  virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);

  // ---- printing
  // Default: DoPreparePrinting.
  virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
  // The application's printer and, unless direct or preview, the print dialog (through the
  // modal hook). FALSE when the user cancels or there is no printer.
  BOOL DoPreparePrinting(CPrintInfo* pInfo);
  virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
  // Default: OnDraw.
  virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
  virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
  // ID_FILE_PRINT and ID_FILE_PRINT_DIRECT (the command being handled tells which).
  void OnFilePrint();
  void OnFilePrintPreview();
  // The print loop on a printer: answers the number of pages printed, -1 on failure.
  int PrintPages(QPrinter* printer, CPrintInfo* pInfo);

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void PostNcDestroy() override;  // views delete themselves
  BOOL m_bAutoDelete = TRUE;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnPaint();
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 protected:
  CDocument* m_pDocument = nullptr;
  friend class CDocument;
};
