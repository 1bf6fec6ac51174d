// The view manager: the hub of the user interface. It owns the live data set and one data
// set per opened file, creates the three views of every mode (plot, panel, large-font
// view) and keeps a slot for each, shows the current mode's views in the main frame's two
// splitters, hands out data sets (GetSystem), passes the program's window messages and
// update hints on to the views, and holds the program's command map (the application
// offers every command to it first).
//
// The views of a mode are made by class name (VQViewManager::ViewClassName): a mode's
// library joins by linking its view classes into the program. A view whose class is not
// linked in is not made; its pane then shows the empty placeholder.
//
// Threads: the view manager lives on the user-interface thread. GetSystem, FindView and
// SendToViews may be called from other threads (the remote-control server, the
// multiple-focus worker); SendToViews then runs on the user-interface thread while the
// caller waits. The slot and file lists change only on the user-interface thread.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/ui/cmdtarget.h"
#include "platform/ui/view.h"
#include "shell/VQMessages.h"
#include "shell/VQModes.h"

class VQSystem;
class VQADoc;
class VQMainFrame;
class CCmdUI;

// One view of a mode, recorded in creation order. The view is not owned: it goes with its
// window.
class VQViewSlot : public CObject {
 public:
  VQViewSlot(int mode, int pane, CView* view);
  CView* m_pView;
  int m_nMode;
  int m_nPane;
  // The view's window when the slot was made: the view exists while this is its window.
  HWND m_hWndView;
  // The view, or null once its window is gone.
  CView* GetLiveView() const;
};

// One opened data file. Its data set is deleted by the view manager together with the
// record.
class VQOpenFileRecord : public CObject {
 public:
  VQOpenFileRecord() = default;
  int m_nMode = -1;
  VQSystem* m_pSystem = nullptr;
  std::string m_strPath;
  int m_nMenuId = 0;
};

class VQViewManager : public CCmdTarget {
  DECLARE_DYNAMIC(VQViewManager)
 public:
  static constexpr int kMaxOpenFiles = 10;
  static constexpr int kFirstViewId = 5678;

  // Creates the live data set.
  VQViewManager();
  // Deletes the slots, the live data set (which saves the settings) and every opened
  // file's data set and record.
  ~VQViewManager() override;

  int GetMode() const { return m_nMode.load(); }
  // 0: the live data set; -2: the current mode's (the live one in a live mode, the file's
  // in a file mode, null when no record has the mode); anything else null.
  VQSystem* GetSystem(int which);
  VQADoc* GetDocument() const { return m_pDocument; }
  VQMainFrame* GetMainFrame() const { return m_pMainFrame; }
  int IsCreated() const { return m_bCreated; }

  // The hardware start-up of the live data set: 1 to go on, 0 when the program ends
  // (a lens or detector change at start-up; the exit command has been sent).
  int InitSystem();

  // The main frame's client: both splitters with placeholders, then the views of the five
  // live modes. Answers TRUE when the client is made (FALSE fails the frame's creation).
  BOOL CreateModeViews(VQMainFrame* pFrame, LPCREATESTRUCT lpcs, CCreateContext* pContext);
  // Makes a view of the class as a hidden child of the parent and records it; nothing
  // when the slot exists already or the window cannot be made.
  void AddView(int mode, int pane, const CRuntimeClass* pViewClass, CWnd* pParent);
  void RemoveView(int mode, int pane);
  CView* FindView(int mode, int pane) const;
  // The class name of a live mode's view, or of a file type's view; null for none.
  static const char* ViewClassName(int mode, int pane);
  static const char* FileViewClassName(int fileType, int pane);
  // The registered class of that name, or null when its mode is not linked in.
  static const CRuntimeClass* ViewClass(const char* className);

  // Shows the mode's views in the panes and lays them out; answers 1.
  int SwitchMode(int mode);
  // The current mode's pane sizes from its data set into the splitters, then VQHINT_LAYOUT.
  void LayoutPanes();
  // Sends the message to every view; VQM_FILEPARAMCHANGED, VQM_FILESETITEM and
  // VQM_PRINTRESULTS only to the views of the current mode.
  void SendToViews(UINT message, WPARAM wParam, LPARAM lParam);
  // Every view attached to the document gets the hint, shown or not.
  void UpdateAllViews(LPARAM hint);

  void GetCurrentFilePath(std::string& path) const;
  int GetOpenFileCount() const { return static_cast<int>(m_files.size()); }
  const std::vector<VQViewSlot*>& GetSlots() const { return m_slots; }
  const std::vector<VQOpenFileRecord*>& GetOpenFiles() const { return m_files; }

  // ---- file commands (VQViewManagerFiles.cpp) -----------------------------------------
  void OnFileOpen();
  // Opens the file as a file mode of its own (also for the recent files and the wizards).
  // Answers 1 when the file is open afterwards (also when it was open already).
  int OpenDataFile(const std::string& path);
  BOOL OnOpenRecentFile(UINT nID);
  void OnSelectOpenFile(UINT nID);
  // Records an opened file with its own data set (owned from now on) under the next file
  // mode; answers the mode, or -1 (nothing taken) when ten files are open already.
  int AddOpenFile(const std::string& path, VQSystem* system);
  // The three views of a file type for a file mode (none for a type without views).
  void AddFileViews(int mode, int fileType);
  // The opened files at the end of the popup that holds ID_DATA_CLOSE.
  void BuildOpenFileMenu(CMenu* pPopup);
  void OnFileSave();
  void OnFileQuickSave();
  void OnFileClose();
  void OnFileCloseAll();

  // ---- commands (VQViewManagerCommands.cpp) -------------------------------------------
  void OnUpdateCommand(CCmdUI* pCmdUI);
  void OnDataPrint();
  void OnDataPrintPreview();
  void OnModeAlign();
  void OnModeProp();
  void OnModePointing();
  void OnModeSecMom();
  void OnModeUserSetup();
  void OnAlignZoom();
  void OnRun();
  void OnHold();
  void OnCursorPrev();
  void OnCursorNext();
  void OnHelpTopic7();
  void OnHelpTopic8();
  void OnSupportMail();
  void OnHomePage();
  void OnTipOfTheDay();
  void OnHelpContents();
  void OnAlignContextCommand(UINT nID);
  void OnUpdateAlignContextCommand(CCmdUI* pCmdUI);
  void OnPropContextCommand(UINT nID);
  void OnUpdatePropContextCommand(CCmdUI* pCmdUI);
  void OnPointingContextCommand(UINT nID);
  void OnUpdatePointingContextCommand(CCmdUI* pCmdUI);
  void OnSecMomContextCommand(UINT nID);
  void OnUpdateSecMomContextCommand(CCmdUI* pCmdUI);
  // One context-menu item: select a row, set a row's value (with the data set's setter),
  // or press a row.
  struct ContextAction {
    enum Kind { Select, Set, Press } kind;
    UINT id;
    UINT row;
    int value;
    void (*setter)(VQSystem&, int);
  };

  // ---- measurement and settings commands (VQViewManagerMeasure.cpp) --------------------
  void OnFocusRun();
  void OnFocusRefit();
  void OnMultiFocusRun();
  void OnMultiFocusChoice();
  void OnStatisticsWizard();
  void OnMoveLens();
  void OnMoveToWaistX();
  void OnMoveToWaistY();
  void OnMoveToWaistR();
  void OnFindPinhole();
  void OnPowerCalibrate();
  void OnSecMomSetup();
  void OnSecMomUpdate();
  void OnWavelength();
  void OnAccessories();
  void OnDeviceReset();
  void OnDeviceLost();
  void OnCustomize();
  void OnOptions();
  void OnClipLevels();
  void OnSpecialWeights();

  DECLARE_MESSAGE_MAP()

 private:
  // The view that shows in a pane of the mode: its own, else the pane's placeholder.
  CWnd* PaneView(int mode, int pane) const;
  // The live data set's hardware start-up (VQViewManagerMeasure.cpp): the device's answer,
  // VQDEV_OK, VQDEV_NO_DEVICE, or VQDEV_WRITE_FAILED / VQDEV_SWITCHED after a lens or
  // detector change at start-up.
  int RunHardwareStartup();
  // Sends the command to the main window (WM_COMMAND) and waits for it.
  void SendCommand(UINT nID);
  // The context commands: switch to the live mode (not in a file mode), the item's
  // messages to the views, then update all views.
  void RunContextAction(int liveMode, UINT nID, const ContextAction* actions, size_t count);

  std::atomic<int> m_nMode{VQMODE_NONE};
  std::vector<VQViewSlot*> m_slots;
  std::vector<VQOpenFileRecord*> m_files;
  int m_bCreated = 0;
  VQSystem* m_pSystem = nullptr;
  VQMainFrame* m_pMainFrame = nullptr;
  VQADoc* m_pDocument = nullptr;
  // The splitter panes' own placeholders, shown where a mode has no view.
  CWnd* m_pPlaceholder[VQPANE_COUNT] = {nullptr, nullptr, nullptr};
  HWND m_hPlaceholder[VQPANE_COUNT] = {nullptr, nullptr, nullptr};

  // Program-wide: the control id of the next view and the mode of the next opened file;
  // neither is given out twice.
  static int s_nNextViewId;
  static int s_nNextFileMode;
};

// Tells the user that a command is not part of this version of the program.
void ShowNotAvailable(const char* what);
