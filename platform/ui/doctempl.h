// Document templates, the recent-file list and the command line.
//
// A single-document template makes its document, frame and view by class (run-time class
// information): the first new or opened document creates the frame from the template's
// resource id (LoadFrame: menu, accelerators, icon) with the view as its pane; later ones
// reuse the document and its frame. The frame made first becomes the main window.
//
// The recent-file list keeps the last paths opened, newest first, without repeats (paths
// compare without regard to case); the application reads it at start
// (LoadStdProfileSettings) and writes it at exit (ExitInstance), in its profile (app.h).
// In a menu its entries replace the item ID_FILE_MRU_FILE1 and carry the commands
// ID_FILE_MRU_FILE1 and up.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/cmdtarget.h"
#include "platform/ui/view.h"

class CFrameWnd;
class CCmdUI;

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)
 public:
  // The parts of the template's string (resource nIDResource), separated by "\n".
  enum DocStringIndex {
    windowTitle,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName
  };

  CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
               const CRuntimeClass* pViewClass);
  ~CDocTemplate() override;  // deletes the documents it still holds

  virtual BOOL GetDocString(std::string& rString, DocStringIndex index) const;
  // A new document (null path) or the file opened into a document, shown in its frame.
  // Null when the document or its frame cannot be made or the file cannot be read.
  virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  const std::vector<CDocument*>& GetDocuments() const { return m_docs; }
  POSITION GetFirstDocPosition() const;
  CDocument* GetNextDoc(POSITION& rPos) const;
  // Asks every document (SaveModified); FALSE when one says no.
  virtual BOOL SaveAllModified();
  // Closes every document (OnCloseDocument: its frames go with it).
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual void SetDefaultTitle(CDocument* pDocument);

  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;

 protected:
  std::vector<CDocument*> m_docs;
};

class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)
 public:
  CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                     const CRuntimeClass* pViewClass);
  CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  void AddDocument(CDocument* pDoc) override;  // one document at most
};

class CRecentFileList {
 public:
  // Entries nStart + 1 .. in the profile section, named by the format ("File%d").
  CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize, int nMaxDispLen = 0);
  virtual ~CRecentFileList() = default;

  int GetSize() const { return static_cast<int>(m_names.size()); }
  // The path at the index, "" when there is none.
  const std::string& operator[](int nIndex) const;
  // To the top; an equal path (without regard to case) moves up instead of repeating.
  virtual void Add(LPCSTR lpszPathName);
  virtual void Remove(int nIndex);
  virtual void ReadList();
  virtual void WriteList();
  // The text of the entry in a menu: "&1 path", with "&" of the path doubled.
  std::string GetMenuText(int nIndex) const;
  // Replaces the menu item of the update (ID_FILE_MRU_FILE1) by the entries, or shows it
  // disabled when the list is empty.
  virtual void UpdateMenu(CCmdUI* pCmdUI);

 private:
  std::vector<std::string> m_names;
  UINT m_nStart;
  std::string m_section;
  std::string m_entryFormat;
  std::string m_placeholder = "Recent File";  // the menu item the entries replace
  bool m_haveShownEntries = false;
};

class CCommandLineInfo {
 public:
  enum {
    FileNew,
    FileOpen,
    FilePrint,
    FilePrintTo,
    FileDDE,
    AppUnregister,
    FileNothing = -1
  } m_nShellCommand = FileNew;
  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  std::string m_strFileName;

  virtual ~CCommandLineInfo() = default;
  // One argument: a flag (without its "-" or "/") or the file to open (the first parameter).
  virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);
  // The flags the framework's parser knows (without regard to case).
  static bool IsKnownFlag(const char* pszFlag);
};
