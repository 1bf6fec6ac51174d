// The frame window and its control bars (as far as command routing and the update of
// toolbar buttons and status panes go).
//
// Command routing of the frame: the active view (and its document), then the frame's
// own map, then the application's OnCmdMsg. At idle time every visible control bar runs
// the update handlers of its buttons or panes against the frame; when a pop-up menu of
// the frame opens, its items are updated the same way (an item without any handler is
// disabled while m_bAutoMenuEnable is on).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/wnd.h"

class CView;
class CDocument;
class CControlBar;
struct CCreateContext;

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
constexpr DWORD FWS_SNAPTOBARS = 0x00002000;

// Control-bar styles
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_GRIPPER = 0x00400000;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0040;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr UINT ID_SEPARATOR = 0;

// Toolbar button styles (state bits)
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_INDETERMINATE = 0x0200;
constexpr UINT TBBS_DISABLED = 0x0400;
constexpr UINT TBBS_PRESSED = 0x0800;

// Status-bar pane styles
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x0400;  // the pane shows no text
constexpr UINT SBPS_STRETCH = 0x0800;   // the pane takes the width that is left

// WM_NOTIFY of a mouse click on a bar item (NM_CLICK, NM_DBLCLK): dwItemSpec is the index.
struct NMMOUSE {
  NMHDR hdr;
  uintptr_t dwItemSpec;
  uintptr_t dwItemData;
  POINT pt;
  LPARAM dwHitInfo;
};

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
  // Creates the frame titled with the application's name; the menu of the resource id
  // comes from the menu loader when it has one.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

  CView* GetActiveView() const { return m_pViewActive; }
  // The old view gets OnActivateView(FALSE, ...); the new one is told too when bNotify.
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  // Sends WM_INITIALUPDATE to every descendant (hidden ones included) and shows the frame.
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

  // Places the visible control bars (top and bottom) and lets the pane with the id
  // AFX_IDW_PANE_FIRST fill the rest of the client area.
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  void AddControlBar(CControlBar* pBar);
  void RemoveControlBar(CControlBar* pBar);
  CControlBar* GetControlBar(UINT nID);
  void EnableDocking(DWORD) {}

  // Text of the message pane (pane 0 of the status bar) for a command id.
  virtual void GetMessageString(UINT nID, std::string& rMessage) const;
  void SetMessageText(LPCSTR lpszText);
  void SetMessageText(UINT nID);

  // The frame deletes itself when its window is destroyed (frames are made with new).
  void PostNcDestroy() override;
  BOOL m_bAutoDelete = TRUE;

  // Print preview running over this frame (its OnClose ends the preview first).
  BOOL m_bPreviewMode = FALSE;
  BOOL m_bAutoMenuEnable = TRUE;

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // Handlers of the frame's map. OnCreate creates the client (OnCreateClient with the
  // creation context) and lays it out.
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnClose();
  void OnSize(UINT nType, int cx, int cy);
  void OnSetFocus(CWnd* pOldWnd);
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 protected:
  CView* m_pViewActive = nullptr;
  std::vector<CControlBar*> m_listControlBars;
  CMenu* m_pFrameMenu = nullptr;  // the menu LoadFrame loaded
  friend class CView;
};

class CControlBar : public CWnd {
  DECLARE_DYNAMIC(CControlBar)
 public:
  CControlBar();
  ~CControlBar() override;

  // Runs the update handlers of the bar's items against pTarget (the frame).
  void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHandler) override = 0;
  // Width or height the bar takes in its frame (cx for left/right bars, cy for top/bottom).
  virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
  int GetCount() const;

  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 protected:
  BOOL CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, int height);
  DWORD m_dwStyle = 0;
  int m_nCount = 0;
  int m_nHeight = 0;
  CFrameWnd* m_pDockSite = nullptr;
};

// Toolbar buttons by command id; a click sends WM_COMMAND (id, BN_CLICKED) with the
// toolbar's handle to the frame.
class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                UINT nID = AFX_IDW_TOOLBAR);
  // ID_SEPARATOR entries become separators; a null list makes count empty buttons.
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
  UINT GetItemID(int nIndex) const;
  int CommandToIndex(UINT nIDFind) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  // The button's text (shown instead of an image while the toolbar has no bitmap).
  BOOL SetButtonText(int nIndex, LPCSTR lpszText);

  void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHandler) override;

 private:
  struct Button;
  void Rebuild();
  std::vector<Button>* m_pButtons;
};

// Status panes by id: pane texts, styles and widths; SBPS_DISABLED hides a pane's text.
// A double click on a pane sends WM_NOTIFY NM_DBLCLK (NMMOUSE, dwItemSpec = pane index)
// to the parent.
class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
              UINT nID = AFX_IDW_STATUS_BAR);
  // Each pane's text is the resource string of its id; pane 0 stretches.
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
  UINT GetItemID(int nIndex) const;
  int CommandToIndex(UINT nIDFind) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
  std::string GetPaneText(int nIndex) const;
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);

  void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHandler) override;

  void OnPaint();
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  struct Pane;
  std::vector<Pane>* m_pPanes;
  int HitTest(CPoint point) const;
};
