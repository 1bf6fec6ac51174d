// Control bars of a frame: the toolbar and the status bar. Both draw themselves.
//
// A frame lays out its visible bars (top, bottom, left, right) before its pane
// (CFrameWnd::RecalcLayout). At idle time every visible bar runs the update handlers of its
// buttons or panes against the frame.
//
// Toolbar: buttons by command id with images from the toolbar resource's bitmap, separators
// (whose width may be set, e.g. to hold a child control), check buttons, and buttons with a
// drop-down arrow. A click sends WM_COMMAND (id, BN_CLICKED) with the toolbar's handle to
// its owner; a press on the arrow of a TBSTYLE_DROPDOWN button (with
// TBSTYLE_EX_DRAWDDARROWS) sends WM_NOTIFY TBN_DROPDOWN (NMTOOLBAR, iItem = the command)
// to the parent instead. With CBRS_TOOLTIPS a button's tip is the part of its command's
// string after "\n"; with CBRS_FLYBY the frame's message pane shows the part before it
// while the mouse is over the button.
//
// Status bar: panes by id with texts, styles, widths and icons; pane 0 stretches. A double
// click on a pane sends WM_NOTIFY NM_DBLCLK (NMMOUSE, dwItemSpec = the pane's index) to the
// parent.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/wnd.h"

class CFrameWnd;
class CToolTipCtrl;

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

// Toolbar button styles (state bits, CToolBar::GetButtonStyle)
constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_CHECKED = 0x0100;
constexpr UINT TBBS_INDETERMINATE = 0x0200;
constexpr UINT TBBS_DISABLED = 0x0400;
constexpr UINT TBBS_PRESSED = 0x0800;

// Toolbar control styles, button styles and states (TBBUTTON)
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_FLAT = 0x0800;
constexpr DWORD TBSTYLE_EX_DRAWDDARROWS = 0x0001;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;
constexpr UINT TBSTYLE_DROPDOWN = 0x0008;  // also a button style of CToolBar::SetButtonStyle
constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;

struct TBBUTTON {
  int iBitmap;  // the image index; for a separator its width in pixels (0: the default)
  int idCommand;
  BYTE fsState;
  BYTE fsStyle;
  DWORD_PTR dwData;
  INT_PTR iString;
};

constexpr UINT TBN_DROPDOWN = static_cast<UINT>(-710);
constexpr LRESULT TBDDRET_DEFAULT = 0;

// WM_NOTIFY TBN_DROPDOWN from a toolbar: iItem is the button's command.
struct NMTOOLBAR {
  NMHDR hdr;
  int iItem;
  TBBUTTON tbButton;
  int cchText;
  LPSTR pszText;
  RECT rcButton;  // the button in the toolbar's client coordinates
};

// Status-bar pane styles
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x0400;  // the pane shows no text
constexpr UINT SBPS_STRETCH = 0x0800;   // the pane takes the width that is left

// Status-bar control messages
constexpr UINT SB_SETTEXT = 0x0401;
constexpr UINT SB_GETRECT = 0x040A;
constexpr UINT SB_SETICON = 0x040F;

// WM_NOTIFY of a mouse click on a bar item (NM_CLICK, NM_DBLCLK): dwItemSpec is the index.
struct NMMOUSE {
  NMHDR hdr;
  uintptr_t dwItemSpec;
  uintptr_t dwItemData;
  POINT pt;
  LPARAM dwHitInfo;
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
  // Bars stay where their alignment puts them: docking is accepted and changes nothing.
  void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
  CFrameWnd* GetDockingFrame() const { return m_pDockSite; }

  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 protected:
  BOOL CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, int height);
  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  int m_nCount = 0;
  int m_nHeight = 0;
  CFrameWnd* m_pDockSite = nullptr;
};

class CToolBar;

// The toolbar as the common control sees it (CToolBar::GetToolBarCtrl).
class CToolBarCtrl {
 public:
  explicit CToolBarCtrl(CToolBar* bar) : m_pBar(bar) {}
  DWORD SetExtendedStyle(DWORD dwExStyle);
  DWORD GetExtendedStyle() const;
  // Appends buttons and separators (a separator's iBitmap is its width).
  BOOL AddButtons(int nNumButtons, const TBBUTTON* lpButtons);
  int GetButtonCount() const;
  // The button of a command, in the toolbar's client coordinates.
  BOOL GetRect(int nID, LPRECT lpRect) const;
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const;

 private:
  CToolBar* m_pBar;
};

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
 public:
  CToolBar();
  ~CToolBar() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                UINT nID = AFX_IDW_TOOLBAR);
  // The buttons of the toolbar resource and the images of the bitmap of the same id (from
  // the resource library). FALSE when either is missing or they do not match.
  BOOL LoadToolBar(UINT nIDResource);
  // Button images: a strip of images of cx x cy side by side.
  BOOL LoadBitmap(UINT nIDResource);
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  // ID_SEPARATOR entries become separators; a null list makes count empty buttons.
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
  // The number of panes.
  int GetCount() const;
  UINT GetItemID(int nIndex) const;
  int CommandToIndex(UINT nIDFind) const;
  UINT GetButtonStyle(int nIndex) const;
  // TBBS_ bits, and TBSTYLE_DROPDOWN for a button with an arrow.
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  // The button's text (shown instead of an image while the toolbar has no bitmap).
  BOOL SetButtonText(int nIndex, LPCSTR lpszText);
  // For a separator: its width (nImage) and command; for a button: its image.
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  CToolBarCtrl& GetToolBarCtrl() { return m_ctrl; }
  // The bar's own tip control (CBRS_TOOLTIPS), or null.
  CToolTipCtrl* GetToolTips() const { return m_pToolTip; }

  void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHandler) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnPaint();
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  LRESULT OnMouseLeave(WPARAM, LPARAM);
  void OnCaptureChanged(CWnd* pWnd);
  DECLARE_MESSAGE_MAP()

 private:
  friend class CToolBarCtrl;
  struct Button;
  struct Images;
  int HitTest(CPoint point, bool* onArrow = nullptr) const;
  void Layout();
  void SetHot(int index);
  void RedrawButton(int index);
  void DrawButton(CDC& dc, int index);
  void SyncTips();

  std::vector<Button>* m_pButtons;
  Images* m_pImages;
  CToolBarCtrl m_ctrl{this};
  CToolTipCtrl* m_pToolTip = nullptr;
  DWORD m_dwCtrlStyle = TBSTYLE_FLAT;
  DWORD m_dwExStyle = 0;
  CSize m_sizeButton{23, 22};
  CSize m_sizeImage{16, 16};
  int m_hot = -1;      // the button under the mouse
  int m_pressed = -1;  // the button held down, while the mouse is captured
  bool m_pressedInside = false;
};

class CStatusBar;

// The status bar as the common control sees it (CStatusBar::GetStatusBarCtrl).
class CStatusBarCtrl {
 public:
  explicit CStatusBarCtrl(CStatusBar* bar) : m_pBar(bar) {}
  // Shows the icon at the left of the pane (null removes it).
  BOOL SetIcon(int nPane, HICON hIcon);
  HICON GetIcon(int nPane) const;
  BOOL SetText(LPCSTR lpszText, int nPane, int nType);
  BOOL GetRect(int nPane, LPRECT lpRect) const;

 private:
  CStatusBar* m_pBar;
};

class CStatusBar : public CControlBar {
  DECLARE_DYNAMIC(CStatusBar)
 public:
  CStatusBar();
  ~CStatusBar() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
              UINT nID = AFX_IDW_STATUS_BAR);
  // Each pane's text is the resource string of its id up to "\n"; pane 0 stretches.
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
  // The number of panes.
  int GetCount() const;
  UINT GetItemID(int nIndex) const;
  int CommandToIndex(UINT nIDFind) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;
  BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
  std::string GetPaneText(int nIndex) const;
  void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
  void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
  UINT GetPaneStyle(int nIndex) const;
  void SetPaneStyle(int nIndex, UINT nStyle);
  CStatusBarCtrl& GetStatusBarCtrl() { return m_ctrl; }
  HICON GetPaneIcon(int nIndex) const;

  void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHandler) override;

  void OnPaint();
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  LRESULT OnSetIcon(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetRect(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  friend class CStatusBarCtrl;
  struct Pane;
  std::vector<Pane>* m_pPanes;
  CStatusBarCtrl m_ctrl{this};
  int HitTest(CPoint point) const;
  void InvalidatePane(int nIndex);
};
