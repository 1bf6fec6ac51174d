/*
 * Opens documents into frame windows, keeps the list of recent files and interprets command-line
 * parameters. A template makes the document and the frame from their runtime classes and passes
 * the view class to the frame in a create context. CSingleDocTemplate::OpenDocumentFile drives
 * this: it reuses the one document and its frame when they exist, and otherwise creates them and
 * takes them back if loading fails. The recent files travel from the profile into a fixed array
 * with ReadList, to the menu in UpdateMenu and back to the profile in WriteList.
 */
#include "platform/ui/doctempl.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/app.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"

namespace {

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// ---- CDocTemplate ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource),
      m_pDocClass(pDocClass),
      m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() {
  // The loop runs over a copy, so it stays valid if a document's destruction changes the list. The
  // back pointer is cleared first, so that no document reaches into a template that is going away.
  // Documents without m_bAutoDelete live on without a template.
  const std::vector<CDocument*> docs = m_docs;
  for (CDocument* d : docs) {
    d->m_pDocTemplate = nullptr;
    if (d->m_bAutoDelete) delete d;
  }
  m_docs.clear();
}

// The resource string holds fields separated by line breaks. For "App\nDoc\nType" and index 1,
// start becomes 4 and end 7, which gives "Doc". A missing field and an empty one both answer FALSE
// with an empty string.
BOOL CDocTemplate::GetDocString(std::string& rString, DocStringIndex index) const {
  const std::string all = vqui::LoadResourceString(m_nIDResource);
  size_t start = 0;
  for (int i = 0; i < static_cast<int>(index); ++i) {
    const size_t nl = all.find('\n', start);
    if (nl == std::string::npos) {
      rString.clear();
      return FALSE;
    }
    start = nl + 1;
  }
  const size_t end = all.find('\n', start);
  rString = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return !rString.empty();
}

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CObject* object = m_pDocClass->CreateObject();
  auto* doc = DYNAMIC_DOWNCAST(CDocument, object);
  // An object of another class is deleted, not leaked; a failed creation gives null here, and
  // deleting null does nothing.
  if (!doc) {
    delete object;
    return nullptr;
  }
  AddDocument(doc);
  return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  if (!m_pFrameClass) return nullptr;
  // The context lives on the stack, so the frame may use it only while LoadFrame runs.
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CObject* object = m_pFrameClass->CreateObject();
  auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  // A frame that fails to load deletes itself (PostNcDestroy) once it had a window.
  const BOOL autoDelete = frame->m_bAutoDelete;
  // With the flag off, the frame object outlives a failed LoadFrame and the delete below happens
  // exactly once. On success the frame's own setting is put back.
  frame->m_bAutoDelete = FALSE;
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
    delete frame;
    return nullptr;
  }
  frame->m_bAutoDelete = autoDelete;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::AddDocument(CDocument* pDoc) {
  if (!pDoc || std::find(m_docs.begin(), m_docs.end(), pDoc) != m_docs.end()) return;
  // A document belongs to one template at most, so it leaves its old one before joining this one.
  // Adding it twice has no effect.
  if (pDoc->m_pDocTemplate && pDoc->m_pDocTemplate != this) pDoc->m_pDocTemplate->RemoveDocument(pDoc);
  m_docs.push_back(pDoc);
  pDoc->m_pDocTemplate = this;
}

// Only unlinks the document; deleting it is up to the caller.
void CDocTemplate::RemoveDocument(CDocument* pDoc) {
  auto it = std::find(m_docs.begin(), m_docs.end(), pDoc);
  if (it == m_docs.end()) return;
  m_docs.erase(it);
  pDoc->m_pDocTemplate = nullptr;
}

POSITION CDocTemplate::GetFirstDocPosition() const { return vqui::FirstPosition(m_docs); }

CDocument* CDocTemplate::GetNextDoc(POSITION& rPos) const { return vqui::NextAt(m_docs, rPos); }

BOOL CDocTemplate::SaveAllModified() {
  // Saving may run dialogs and close documents. The copy keeps the loop valid, and each pointer is
  // looked up in the live list before it is used. The first refusal ends the loop, and later
  // documents are not asked.
  const std::vector<CDocument*> docs = m_docs;
  for (CDocument* d : docs)
    if (std::find(m_docs.begin(), m_docs.end(), d) != m_docs.end() && !d->SaveModified()) return FALSE;
  return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  // Closing one document may remove others as well, hence the copy and the check against the live
  // list.
  const std::vector<CDocument*> docs = m_docs;
  for (CDocument* d : docs)
    if (std::find(m_docs.begin(), m_docs.end(), d) != m_docs.end()) d->OnCloseDocument();
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  if (!pDocument) return;
  std::string title;
  if (!GetDocString(title, docName) || title.empty()) title = "Untitled";
  pDocument->SetTitle(title.c_str());
}

// ---- CSingleDocTemplate ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass,
                                       const CRuntimeClass* pFrameClass, const CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass) {}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  // A second document is turned away silently and keeps the template pointer it had.
  if (!m_docs.empty() && m_docs.front() != pDoc) return;  // one document only
  CDocTemplate::AddDocument(pDoc);
}

// A null path means a new document. Null is answered both when the user declines to give up the
// current document and when a step fails.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* doc = m_docs.empty() ? nullptr : m_docs.front();
  CFrameWnd* frame = nullptr;
  bool newDoc = false;
  if (doc) {
    if (!doc->SaveModified()) return nullptr;  // the user keeps the document
    // Takes the first view that has a frame. If no view has one, a new frame is made for the
    // existing document.
    for (CView* v : doc->GetViews())
      if ((frame = v->GetParentFrame()) != nullptr) break;
  } else {
    doc = CreateNewDocument();
    if (!doc) return nullptr;
    newDoc = true;
  }
  bool newFrame = false;
  if (!frame) {
    // The frame comes before the loading, so a failure here leaves the contents of a reused
    // document untouched.
    frame = CreateNewFrame(doc, nullptr);
    if (!frame) {
      if (newDoc) delete doc;
      return nullptr;
    }
    newFrame = true;
  }
  // Document handlers may close the frame; the handle tells later whether it still exists.
  HWND frameH = frame->m_hWnd;
  // Undoes only what this call has created: a reused document or frame stays. The frame goes
  // first, while the document it was created for still exists.
  auto failed = [&]() -> CDocument* {
    if (newFrame)
      if (CWnd* f = CWnd::FromHandle(frameH)) f->DestroyWindow();
    if (newDoc) delete doc;
    return nullptr;
  };
  if (!lpszPathName) {
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) return failed();
  } else {
    if (!doc->OnOpenDocument(lpszPathName)) return failed();
    // Set only after a successful load, so a failed open does not rename the document.
    doc->SetPathName(lpszPathName);
  }
  if (!CWnd::FromHandle(frameH)) return nullptr;
  CWinApp* app = AfxGetApp();
  // Done before the initial update, so code that runs there already finds the main window. A main
  // window that is already set is kept.
  if (newFrame && app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  InitialUpdateFrame(frame, doc, bMakeVisible);
  return doc;
}

// ---- CRecentFileList ---------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize, int)
    : m_names(static_cast<size_t>(std::max(nSize, 0))),
      m_nStart(nStart),
      m_section(lpszSection ? lpszSection : "Recent File List"),
      m_entryFormat(lpszEntryFormat ? lpszEntryFormat : "File%d") {}

// An index out of range gives a reference to a shared empty string, so callers need no check of
// their own.
const std::string& CRecentFileList::operator[](int nIndex) const {
  static const std::string none;
  return nIndex >= 0 && nIndex < GetSize() ? m_names[static_cast<size_t>(nIndex)] : none;
}

void CRecentFileList::Add(LPCSTR lpszPathName) {
  if (!lpszPathName || !*lpszPathName || m_names.empty()) return;
  const std::string path = lpszPathName;
  const std::string key = Lower(path);
  // With A, B, C, D in the list, adding E shifts from slot 3 and gives E, A, B, C. Adding b finds
  // B in slot 1 and gives b, A, C, D: the new spelling wins and the rest keeps its order.
  size_t at = m_names.size() - 1;  // the last one drops out unless the path is there already
  for (size_t i = 0; i < m_names.size(); ++i)
    if (!m_names[i].empty() && Lower(m_names[i]) == key) at = i;
  for (size_t i = at; i > 0; --i) m_names[i] = m_names[i - 1];
  m_names[0] = path;
}

void CRecentFileList::Remove(int nIndex) {
  if (nIndex < 0 || nIndex >= GetSize()) return;
  m_names.erase(m_names.begin() + nIndex);
  // The list keeps its length; free slots are empty strings at the end.
  m_names.emplace_back();
}

namespace {

std::string EntryName(const std::string& format, UINT number) {
  char entry[64];
  // The name is cut at 63 characters. "File%d" with 1 gives "File1".
  std::snprintf(entry, sizeof entry, format.c_str(), number);
  return entry;
}

}  // namespace

void CRecentFileList::ReadList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // Entries are numbered from m_nStart + 1, the same way in WriteList. An entry that is not in the
  // profile empties its slot.
  for (size_t i = 0; i < m_names.size(); ++i)
    m_names[i] =
        app->GetProfileString(m_section.c_str(), EntryName(m_entryFormat, m_nStart + i + 1).c_str(), "");
}

void CRecentFileList::WriteList() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // Empty slots are written too, as a null value, so a file removed from the list does not come
  // back with the next ReadList.
  for (size_t i = 0; i < m_names.size(); ++i) {
    const std::string entry = EntryName(m_entryFormat, m_nStart + i + 1);
    // A path that the profile cannot hold (a line break) leaves its entry empty.
    if (m_names[i].empty() || !app->WriteProfileString(m_section.c_str(), entry.c_str(), m_names[i].c_str()))
      app->WriteProfileString(m_section.c_str(), entry.c_str(), nullptr);
  }
}

std::string CRecentFileList::GetMenuText(int nIndex) const {
  std::string path;
  // A & in a path is doubled so that the menu shows it and does not take it for a mnemonic:
  // "R&D.txt" in slot 0 becomes "&1 R&&D.txt".
  for (char c : (*this)[nIndex]) {
    path += c;
    if (c == '&') path += '&';
  }
  return "&" + std::to_string(nIndex + 1) + " " + path;
}

// Counts the filled slots from the front and rebuilds the menu entries at the position of the item
// being updated. Without a menu, as for a button, only the enabled state is set.
void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI) {
  CMenu* menu = pCmdUI ? pCmdUI->m_pMenu : nullptr;
  if (!menu) {
    if (pCmdUI) pCmdUI->Enable(!m_names.empty() && !m_names[0].empty());
    return;
  }
  int count = 0;
  while (count < GetSize() && !m_names[static_cast<size_t>(count)].empty()) ++count;
  const UINT first = ID_FILE_MRU_FILE1;
  // Read only while the item still has its own text; once entries have been shown, a file name
  // stands at this position.
  if (!m_haveShownEntries) m_placeholder = menu->GetMenuString(pCmdUI->m_nIndex, MF_BYPOSITION);
  if (count == 0) {
    // The placeholder item, disabled, in place of entries shown before.
    for (UINT id = first + 1; id <= ID_FILE_MRU_FILE16; ++id) menu->DeleteMenu(id, MF_BYCOMMAND);
    menu->ModifyMenu(pCmdUI->m_nIndex, MF_BYPOSITION | MF_STRING, first, m_placeholder.c_str());
    pCmdUI->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
    pCmdUI->Enable(FALSE);
    m_haveShownEntries = false;
    return;
  }
  // Remove the item and the entries of an earlier update, then insert the entries where it was.
  m_haveShownEntries = true;
  // The item being updated goes as well, so the insertions start exactly at its old position.
  for (UINT id = first; id <= ID_FILE_MRU_FILE16; ++id) menu->DeleteMenu(id, MF_BYCOMMAND);
  for (int i = 0; i < count; ++i)
    menu->InsertMenu(pCmdUI->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                     first + static_cast<UINT>(i), GetMenuText(i).c_str());
  // The update loop goes on after the entries.
  pCmdUI->m_nIndex += static_cast<UINT>(count - 1);
  // With three entries put in at index 5, m_nIndex is now 7, the last of them. The limit has to
  // follow the new item count, or the loop would miss items at the end of the menu.
  pCmdUI->m_nIndexMax = static_cast<UINT>(menu->GetMenuItemCount());
  // Marks the enabled state as settled, although Enable was not called for the new entries.
  pCmdUI->m_bEnableChanged = TRUE;
}

// ---- CCommandLineInfo --------------------------------------------------------------------

bool CCommandLineInfo::IsKnownFlag(const char* pszFlag) {
  if (!pszFlag) return false;
  const std::string flag = Lower(pszFlag);
  return flag == "nologo" || flag == "embedding" || flag == "automation" || flag == "dde" || flag == "p" ||
         flag == "pt" || flag == "unregister" || flag == "unregserver";
}

// Flags compare without regard to case, and one that is not listed here changes nothing. The last
// argument is not used.
void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
  if (!pszParam) return;
  if (bFlag) {
    const std::string flag = Lower(pszParam);
    if (flag == "nologo") m_bShowSplash = FALSE;
    else if (flag == "embedding") m_bRunEmbedded = TRUE;
    else if (flag == "automation") m_bRunAutomated = TRUE;
    return;
  }
  // The first parameter that is not a flag is the file; later ones are ignored. Only FileNew turns
  // into FileOpen, so a command chosen otherwise stays in force.
  if (m_strFileName.empty()) {
    m_strFileName = pszParam;
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  }
}
