// The frame window: a top-level window with a menu, an icon, accelerators, control bars
// (bars.h) and a pane (the child with the id AFX_IDW_PANE_FIRST, a view or a splitter)
// that fills what the bars leave.
//
// Command routing of the frame: the active view (and its document), then the frame's
// own map, then the application's OnCmdMsg. At idle time every visible control bar runs
// the update handlers of its buttons or panes against the frame; when a pop-up menu of
// the frame opens, its items are updated the same way (an item without any handler is
// disabled while m_bAutoMenuEnable is on). Keys that match the frame's accelerator table
// become commands before any window sees them.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/bars.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

class CView;
class CDocument;
class CDocTemplate;
struct CCreateContext;

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
constexpr DWORD FWS_SNAPTOBARS = 0x00002000;

// WinHelp commands (CWinApp::WinHelp).
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_FINDER = 0x000B;
constexpr DWORD HID_BASE_COMMAND = 0x00010000;
constexpr DWORD HID_BASE_RESOURCE = 0x00020000;

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd();
  ~CFrameWnd() override;

  static const CRect rectDefault;

  // A top-level frame; with a context the view class of the context is created as the
  // pane AFX_IDW_PANE_FIRST (OnCreateClient).
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // Creates the frame titled with the application's name, with the menu, the accelerators
  // and the icon of the resource id (those that the resource library has).
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  BOOL LoadAccelTable(UINT nIDResource);
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

  CView* GetActiveView() const { return m_pViewActive; }
  // The old view gets OnActivateView(FALSE, ...); the new one is told too when bNotify.
  // The focus does not move.
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  CFrameWnd* GetActiveFrame() { return this; }
  // Sends WM_INITIALUPDATE to every descendant (hidden ones included) and shows the frame.
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  void ActivateFrame(int nCmdShow = -1);
  // The title: the application's name, with FWS_ADDTOTITLE "document - application".
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  const std::string& GetTitle() const { return m_strTitle; }
  void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }

  // Places the visible control bars (top and bottom) and lets the pane with the id
  // AFX_IDW_PANE_FIRST fill the rest of the client area.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  void AddControlBar(CControlBar* pBar);
  void RemoveControlBar(CControlBar* pBar);
  CControlBar* GetControlBar(UINT nID);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
  void DockControlBar(CControlBar*, UINT = 0, LPCRECT = nullptr) { RecalcLayout(); }

  // Text of the message pane (pane 0 of the status bar) for a command id: its string up to
  // "\n" (AFX_IDS_IDLEMESSAGE is the idle prompt).
  virtual void GetMessageString(UINT nID, std::string& rMessage) const;
  void SetMessageText(LPCSTR lpszText);
  void SetMessageText(UINT nID);

  // The frame deletes itself when its window is destroyed (frames are made with new).
  void PostNcDestroy() override;
  BOOL m_bAutoDelete = TRUE;

  // Print preview running over this frame (its OnClose ends the preview first).
  BOOL m_bPreviewMode = FALSE;
  BOOL m_bAutoMenuEnable = TRUE;
  HACCEL m_hAccelTable = nullptr;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The frame's accelerators for the keys of its windows.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Handlers of the frame's map. OnCreate creates the client (OnCreateClient with the
  // creation context) and lays it out. OnClose ends print preview if it runs; the main
  // frame asks the application to save and close every document, another frame asks its
  // document; then the window is destroyed.
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnClose();
  void OnSize(UINT nType, int cx, int cy);
  void OnSetFocus(CWnd* pOldWnd);
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  // WM_COMMANDHELP: the application's help for the id in lParam (the frame's own topic for 0).
  LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  // CAPS, NUM and SCRL panes: shown while the key's lock is on.
  void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

  // Help commands, for derived frames to bind: ID_HELP asks the focus window and its
  // parents (WM_COMMANDHELP) before the application's default topic; ID_HELP_INDEX and
  // ID_DEFAULT_HELP open the help finder; ID_CONTEXT_HELP the contents.
  void OnHelp();
  void OnHelpFinder();
  void OnHelpIndex();
  void OnContextHelp();

  DECLARE_MESSAGE_MAP()

 protected:
  CView* m_pViewActive = nullptr;
  std::vector<CControlBar*> m_listControlBars;
  CMenu* m_pFrameMenu = nullptr;  // the menu LoadFrame loaded
  std::string m_strTitle;
  DWORD m_dwDockStyle = 0;
  friend class CView;
};
