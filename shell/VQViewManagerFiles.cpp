// The file commands: opened files as modes of their own, the list of opened files in the
// menu, closing them. Opening and saving data files are not part of the program yet: the
// open commands refuse with a message (after the check of the ten-file limit, which holds
// for every way of opening a file) and the save commands say so.
#include <strings.h>
#include <cstdio>
#include <string>

#include "core/VQMessage.h"
#include "core/VQSystem.h"
#include "platform/ui/app.h"
#include "platform/ui/doctempl.h"
#include "platform/ui/menu.h"
#include "resources/ids.h"
#include "shell/VQMainFrame.h"
#include "shell/VQViewManager.h"

namespace {

// Letter case is ignored, so C:\Run.dat and c:\run.DAT count as the same opened file.
bool SamePath(const std::string& a, const std::string& b) { return ::strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

void VQViewManager::OnFileOpen() {
  if (GetOpenFileCount() >= kMaxOpenFiles) {
    ShowMessage(IDS_TOO_MANY_FILES, MB_ICONSTOP, VQMSG_NOHELP, VQMSG_SHOW);
    return;
  }
  ShowNotAvailable("Opening data files");
}

// A path already in the list is looked up before the limit is checked, so it can be brought up
// even with the list full. That is the one case that answers 1.
int VQViewManager::OpenDataFile(const std::string& path) {
  for (const VQOpenFileRecord* record : m_files)
    if (SamePath(record->m_strPath, path)) {
      SwitchMode(record->m_nMode);
      return 1;
    }
  if (GetOpenFileCount() >= kMaxOpenFiles) {
    ShowMessage(IDS_TOO_MANY_FILES, MB_ICONSTOP, VQMSG_NOHELP, VQMSG_SHOW);
    return 0;
  }
  ShowNotAvailable("Opening data files");
  return 0;
}

// On success the record takes over the system, which OnFileClose and OnFileCloseAll delete with
// it. On -1 nothing was stored and the system stays with the caller.
int VQViewManager::AddOpenFile(const std::string& path, VQSystem* system) {
  if (GetOpenFileCount() >= kMaxOpenFiles) return -1;
  auto* record = new VQOpenFileRecord;
  // The counter moves on with every added file and closing does not turn it back, so a closed
  // file's mode is not given to the next one.
  record->m_nMode = s_nNextFileMode++;
  record->m_pSystem = system;
  record->m_strPath = path;
  m_files.push_back(record);
  return record->m_nMode;
}

void VQViewManager::AddFileViews(int mode, int fileType) {
  if (!m_pMainFrame) return;
  for (int pane = 0; pane < VQPANE_COUNT; ++pane)
    AddView(mode, pane, ViewClass(FileViewClassName(fileType, pane)),
            pane == VQPANE_PLOT ? static_cast<CWnd*>(&m_pMainFrame->m_wndOuterSplitter)
                                : static_cast<CWnd*>(&m_pMainFrame->m_wndInnerSplitter));
}

BOOL VQViewManager::OnOpenRecentFile(UINT nID) {
  CWinApp* app = AfxGetApp();
  CRecentFileList* list = app ? app->GetRecentFileList() : nullptr;
  // The difference is taken signed, so an id below the first recent-file id turns negative and is
  // refused instead of wrapping to a large index.
  const int index = static_cast<int>(nID) - static_cast<int>(ID_FILE_MRU_FILE1);
  if (!list || index < 0 || index >= list->GetSize()) return FALSE;
  const std::string path = (*list)[index];
  if (!path.empty()) OpenDataFile(path);
  return TRUE;
}

void VQViewManager::OnSelectOpenFile(UINT nID) {
  // The ids compared here are those the last BuildOpenFileMenu gave out.
  for (const VQOpenFileRecord* record : m_files)
    if (record->m_nMenuId == static_cast<int>(nID)) {
      SwitchMode(record->m_nMode);
      return;
    }
}

void VQViewManager::BuildOpenFileMenu(CMenu* pPopup) {
  if (!pPopup) return;
  // The popup's first two items are its own; the list of opened files follows them.
  int count = pPopup->GetMenuItemCount();
  if (count > 2) {
    // With two files listed the popup has five items: its own two, the separator at position 2 and
    // the files. Once the separator is gone, the files are deleted by id, so shifting positions do
    // not matter.
    pPopup->DeleteMenu(2, MF_BYPOSITION);
    --count;
  }
  for (int i = 0; i <= count - 2; ++i) pPopup->DeleteMenu(ID_OPEN_FILE_FIRST + i, MF_BYCOMMAND);
  if (!m_files.empty()) pPopup->AppendMenu(MF_SEPARATOR);
  for (size_t i = 0; i < m_files.size(); ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "&%d ", static_cast<int>(i + 1));
    const int id = static_cast<int>(ID_OPEN_FILE_FIRST + i);
    pPopup->AppendMenu(MF_STRING, id, (text + m_files[i]->m_strPath).c_str());
    m_files[i]->m_nMenuId = id;
  }
}

void VQViewManager::OnFileSave() {
  const int mode = GetMode();
  if (mode == VQMODE_USERSETUP) return;
  // A pointing run saves what it has once it is over, and only when there is one.
  if (mode == VQMODE_POINTING) {
    VQSystem* live = GetSystem(0);
    if (live && live->IsPointingRunning()) {
      ShowMessage(IDS_SAVE_POINTING_RUNNING, MB_ICONWARNING, VQMSG_NOHELP, VQMSG_SHOW);
      return;
    }
    if (live && !live->HasPointingData()) {
      ShowMessage(IDS_SAVE_NO_POINTING, MB_ICONWARNING, VQMSG_NOHELP, VQMSG_SHOW);
      return;
    }
  }
  ShowNotAvailable("Saving data files");
}

void VQViewManager::OnFileQuickSave() {
  if (GetMode() == VQMODE_USERSETUP) return;
  ShowNotAvailable("Saving data files");
}

void VQViewManager::OnFileClose() {
  const int mode = GetMode();
  if (!IsFileMode(mode)) return;
  auto it = m_files.begin();
  while (it != m_files.end() && (*it)->m_nMode != mode) ++it;
  if (it == m_files.end()) return;
  if ((*it)->m_pSystem && (*it)->m_pSystem->IsModified()) {
    const int answer =
        ShowMessage(IDS_SAVE_MODIFIED, MB_YESNOCANCEL | MB_ICONQUESTION, VQMSG_NOHELP, VQMSG_SHOW);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) SendCommand(ID_DATA_SAVE);
  }
  // The file's mode is left before its views and data set go, so the current mode is not one whose
  // data is being deleted; the local mode keeps the number for the steps below.
  SwitchMode(VQMODE_ALIGN);
  for (int pane = 0; pane < VQPANE_COUNT; ++pane) RemoveView(mode, pane);
  for (auto record = m_files.begin(); record != m_files.end(); ++record)
    if ((*record)->m_nMode == mode) {
      delete (*record)->m_pSystem;
      delete *record;
      // Erasing invalidates the iterator, so the loop must end right after it.
      m_files.erase(record);
      break;
    }
}

// Works in two passes: the first asks about each modified file, the second closes them all. Cancel
// at any question therefore leaves every file open, even those already answered.
void VQViewManager::OnFileCloseAll() {
  if (m_files.empty()) return;
  for (size_t i = 0; i < m_files.size(); ++i) {
    VQOpenFileRecord* record = m_files[i];
    if (!record->m_pSystem || !record->m_pSystem->IsModified()) continue;
    // The file is brought up first, so the question concerns the file on show.
    SwitchMode(record->m_nMode);
    const int answer =
        ShowMessage(IDS_SAVE_MODIFIED, MB_YESNOCANCEL | MB_ICONQUESTION, VQMSG_NOHELP, VQMSG_SHOW);
    if (answer == IDCANCEL) return;
    if (answer == IDYES) SendCommand(ID_DATA_SAVE);
  }
  SwitchMode(VQMODE_ALIGN);
  for (VQOpenFileRecord* record : m_files) {
    for (int pane = 0; pane < VQPANE_COUNT; ++pane) RemoveView(record->m_nMode, pane);
    delete record->m_pSystem;
    delete record;
  }
  // The list holds dangling pointers after the loop until it is emptied here.
  m_files.clear();
}
