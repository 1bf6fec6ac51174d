// Windows over Qt widgets. A CWnd owns one widget while it has a window (m_hWnd); the
// handle is a value that is never reused, so a message posted to a window that is gone
// is dropped. Messages are dispatched through the class's message map (msgmap.h) and
// then DefWindowProc. Every window call belongs on the GUI thread; SendMessage and
// PostMessage may be called from any thread.
#pragma once

#include <string>

#include "platform/ui/cmdtarget.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/winmsg.h"

class CDC;
class CDataExchange;
class CFont;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;
typedef struct HBRUSH__* HBRUSH;
class CMenu;
struct CCreateContext;

// The opaque handle type of platform/win/win32.h. Handles are never dereferenced.
struct HWND__ {
  int unused;
};

namespace vqui {
class WindowImpl;
}

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)
 public:
  CWnd();
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return GetSafeHwnd(); }
  // The C++ object of a handle, or null for a handle that is not (or no longer) a window.
  static CWnd* FromHandle(HWND hWnd);
  static CWnd* FromHandlePermanent(HWND hWnd) { return FromHandle(hWnd); }

  // ---- creation and destruction ----
  // className may be null; rect is in the parent's client coordinates (screen coordinates
  // for a top-level window); nID is the control id of a child window.
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                int cx, int cy, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // Called after the window is gone (m_hWnd is null); views and self-owned windows delete themselves here.
  virtual void PostNcDestroy();
  // Runs once when a C++ object takes a window: during its creation (before WM_CREATE) and
  // when SubclassWindow attaches it to an existing window (DDX_Control).
  virtual void PreSubclassWindow();
  // Makes this object the window's own: its messages reach this object's map first and the
  // window class's behaviour after. Only windows that a template made (and whose object
  // nobody holds) can be taken; answers FALSE otherwise.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  // Gives the window back to an object of the framework's own; answers its handle.
  HWND UnsubclassWindow();

  // ---- messages ----
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Sends to every descendant (children first level, then theirs when bDeep).
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The default processing of the message being handled now.
  LRESULT Default();
  // The message being handled now on this thread (message 0 outside any).
  static const MSG* GetCurrentMessage();
  // WM_COMMAND: reflection to the sending control, the disabled-command gate, routing.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // A message reflected from the parent; answers TRUE when this control handled it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Keyboard and mouse messages pass here before dispatch (parents first up to the top level).
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // PreTranslateMessage of the message's window and its parents, up to pStop or the top level.
  static BOOL WalkPreTranslateTree(CWnd* pStop, MSG* pMsg);
  // Runs the update handlers of the frame's control bars; see CFrameWnd.
  virtual void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHandler);

  // ---- dialog items and data exchange (dialogs, form views, property pages)
  // TRUE moves the controls' values into the members (DoDataExchange with saving and
  // validation; FALSE after a failed check, which has told the user and focused the
  // control); FALSE writes the members into the controls.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange* pDX);
  // Keyboard navigation of a dialog (Tab, arrows in a group, Enter, Esc, mnemonics) for a
  // message to this window or one of its descendants; answers TRUE when it took the message.
  BOOL IsDialogMessage(MSG* pMsg);
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void SetDlgItemText(int nID, LPCSTR text);
  int GetDlgItemText(int nID, LPSTR buffer, int maxCount) const;
  std::string GetDlgItemText(int nID) const;
  void SetDlgItemInt(int nID, UINT value, BOOL bSigned = TRUE);
  // The item's text as a whole number ("12abc" fails); *pTranslated tells whether it was one.
  UINT GetDlgItemInt(int nID, BOOL* pTranslated = nullptr, BOOL bSigned = TRUE) const;
  void CheckDlgButton(int nID, UINT nCheck);
  UINT IsDlgButtonChecked(int nID) const;
  // Checks nIDCheck and clears the other buttons of nIDFirst..nIDLast; no BN_CLICKED.
  void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck);
  int GetCheckedRadioButton(int nIDFirst, int nIDLast) const;

  // ---- state ----
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  void SetWindowText(LPCSTR text);
  void SetWindowText(const std::string& text) { SetWindowText(text.c_str()); }
  int GetWindowText(LPSTR buffer, int maxCount) const;
  void GetWindowText(std::string& text) const;
  std::string GetWindowText() const;
  int GetWindowTextLength() const;
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT nFlags = 0);
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);
  LONG_PTR GetWindowLong(int index) const;
  LONG_PTR SetWindowLong(int index, LONG_PTR value);
  CWnd* GetDlgItem(int nID) const;
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pNewParent);
  CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwner);
  CWnd* GetTopLevelParent() const;
  // The frame that holds this window (the nearest CFrameWnd ancestor), or null.
  class CFrameWnd* GetParentFrame() const;
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return GetWindow(nFlag); }
  BOOL IsChild(const CWnd* pWnd) const;
  BOOL SetRedraw(BOOL bRedraw = TRUE);

  // ---- geometry ----
  void GetClientRect(LPRECT rect) const;
  void GetWindowRect(LPRECT rect) const;
  void ClientToScreen(LPPOINT point) const;
  void ClientToScreen(LPRECT rect) const;
  void ScreenToClient(LPPOINT point) const;
  void ScreenToClient(LPRECT rect) const;
  void MoveWindow(int x, int y, int cx, int cy, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void CenterWindow(CWnd* pAlternateOwner = nullptr);

  // ---- painting ----
  // Marks the whole client area for repainting; bErase also erases it first (WM_ERASEBKGND).
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT rect, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT rect);
  // Repaints the invalid part now (WM_PAINT before this call returns), if there is one.
  void UpdateWindow();
  BOOL RedrawWindow(LPCRECT rect = nullptr, UINT flags = 0);
  BOOL GetUpdateRect(LPRECT rect, BOOL bErase = FALSE) const;
  // A DC over the client area (CClientDC); give it back with ReleaseDC.
  CDC* GetDC();
  int ReleaseDC(CDC* pDC);
  // The colour WM_ERASEBKGND fills with by default (white).
  void SetBackgroundColor(COLORREF color);
  COLORREF GetBackgroundColor() const;

  // ---- focus, capture, activation ----
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* SetCapture();
  static CWnd* GetCapture();
  static CWnd* GetActiveWindow();
  CWnd* SetActiveWindow();
  CWnd* SetForegroundWindow() { return SetActiveWindow(); }
  BOOL SetForegroundWindowBool() { return SetActiveWindow() != nullptr; }
  void BringWindowToTop() { SetActiveWindow(); }

  // ---- fonts and menus ----
  // The font the window's text uses (WM_SETFONT); the object stays the caller's.
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* pMenu);
  void DrawMenuBar();
  // The icon of a top-level window (the window system shows it); answers the previous one.
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;

  // ---- timers ----
  // Replaces a timer of the same id on this window. Answers the id (0 on failure).
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
  BOOL KillTimer(UINT_PTR nIDEvent);

  // ---- default handlers (the message crackers of msgmap.h call these names) ----
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnDestroy();
  void OnNcDestroy();
  void OnClose();
  void OnSize(UINT nType, int cx, int cy);
  void OnMove(int x, int y);
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnTimer(UINT_PTR nIDEvent);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnRButtonDown(UINT nFlags, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnRButtonDblClk(UINT nFlags, CPoint point);
  void OnMButtonDown(UINT nFlags, CPoint point);
  void OnMButtonUp(UINT nFlags, CPoint point);
  void OnNcMouseMove(UINT nHitTest, CPoint point);
  void OnNcLButtonDown(UINT nHitTest, CPoint point);
  void OnNcRButtonDown(UINT nHitTest, CPoint point);
  void OnNcMButtonDown(UINT nHitTest, CPoint point);
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  void OnSetFocus(CWnd* pOldWnd);
  void OnKillFocus(CWnd* pNewWnd);
  void OnContextMenu(CWnd* pWnd, CPoint pos);
  void OnCaptureChanged(CWnd* pWnd);
  void OnShowWindow(BOOL bShow, UINT nStatus);
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  UINT OnGetDlgCode();
  void OnSysColorChange();
  void OnFontChange();
  // The defaults offer the message to the control it is about (reflection), then answer
  // what the window's default answers (a null brush: the control's own colours).
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct);
  void OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct);

  vqui::WindowImpl* GetImpl() const { return m_pImpl; }

  DECLARE_MESSAGE_MAP()

 private:
  friend class vqui::WindowImpl;
  vqui::WindowImpl* m_pImpl = nullptr;
  CWnd* m_pOwner = nullptr;
};

// Win32 calls on handles, for code that holds an HWND (all GUI thread but IsWindow).
BOOL IsWindow(HWND hWnd);
BOOL IsWindowVisible(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL UpdateWindow(HWND hWnd);
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL bErase);
BOOL EnableWindow(HWND hWnd, BOOL bEnable);
BOOL DestroyWindow(HWND hWnd);
BOOL SetWindowText(HWND hWnd, LPCSTR text);
int GetWindowText(HWND hWnd, LPSTR buffer, int maxCount);
BOOL GetClientRect(HWND hWnd, LPRECT rect);
BOOL GetWindowRect(HWND hWnd, LPRECT rect);
BOOL ClientToScreen(HWND hWnd, LPPOINT point);
BOOL ScreenToClient(HWND hWnd, LPPOINT point);
BOOL MoveWindow(HWND hWnd, int x, int y, int cx, int cy, BOOL bRepaint);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT flags);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hWnd);
HWND GetParent(HWND hWnd);
HWND GetDlgItem(HWND hDlg, int nID);
int GetDlgCtrlID(HWND hWnd);
LONG_PTR GetWindowLong(HWND hWnd, int index);
LONG_PTR SetWindowLong(HWND hWnd, int index, LONG_PTR value);
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer);
BOOL KillTimer(HWND hWnd, UINT_PTR nIDEvent);
// Input of two threads joined: nothing to do here (one GUI thread).
inline BOOL AttachThreadInput(DWORD, DWORD, BOOL) { return TRUE; }
void MessageBeep(UINT type);
// Changes system colours (GetSysColor and the system brushes), then sends
// WM_SYSCOLORCHANGE to every window, top-level ones first and each one's children after
// it. Answers FALSE when an index is out of range (the colours before it are changed).
BOOL SetSysColors(int count, const int* elements, const COLORREF* colors);
// The state of a key as the input being handled left it: bit 15 while it is down, bit 0
// toggled on (VK_CAPITAL, VK_NUMLOCK, VK_SCROLL).
SHORT GetKeyState(int virtualKey);
// The mouse pointer's position on the screen.
BOOL GetCursorPos(LPPOINT point);
