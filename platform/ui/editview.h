// The edit view: a view that is a multi-line text editor. Its text is Windows-1252 bytes
// and stays byte for byte what was put in, whatever the bytes: line ends (CRLF is a line
// break; a lone CR or LF and other control bytes show as control pictures), the five bytes
// the code page leaves undefined and NUL included. WM_GETTEXT / WM_SETTEXT read and write
// the bytes. A change the user makes sends EN_CHANGE to the parent (the view sees it first,
// reflected, and marks its document modified); text set by the program sends none, as
// for a multi-line edit control. Printing paginates the text.
#pragma once

#include <string>

#include "platform/ui/view.h"

class CArchive;
class CFont;

class CEditView : public CView {
  DECLARE_DYNCREATE(CEditView)
 public:
  CEditView();
  ~CEditView() override;

  // The view is its own edit control.
  CEditView& GetEditCtrl() { return *this; }
  const CEditView& GetEditCtrl() const { return *this; }

  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  BOOL IsReadOnly() const;
  // Selection in bytes of the text (a CRLF counts two).
  void GetSel(int& nStartChar, int& nEndChar) const;
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  // Replaces the selection as if the user typed it (EN_CHANGE follows).
  void ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo = FALSE);
  UINT GetBufferLength() const;
  int GetLineCount() const;

  // The whole text, raw: loading reads every byte of the file into the text, storing writes
  // the text's bytes (CArchive errors propagate as CFileException).
  void SerializeRaw(CArchive& ar);
  void ReadFromArchive(CArchive& ar, UINT nLen);
  void WriteToArchive(CArchive& ar);

  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnSize(UINT nType, int cx, int cy);
  void OnSetFocus(CWnd* pOldWnd);
  LRESULT OnSetText(WPARAM, LPARAM lParam);
  LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetTextLength(WPARAM, LPARAM);
  LRESULT OnSetFont(WPARAM wParam, LPARAM lParam);
  BOOL OnEditChange();
  DECLARE_MESSAGE_MAP()

  // For the stand-in's widget glue: the user changed the text.
  void NotifyUserChange();

 private:
  struct Editor;
  std::string Text() const;
  Editor* m_pEditor = nullptr;
  bool m_bSettingText = false;
  // Printing: the text's lines and how many fit on a page.
  struct PrintState;
  PrintState* m_pPrint = nullptr;
};
