// Tool tips: a small pop-up window with a line of text that appears while the mouse rests
// over a tool (a rectangle of a window) and goes away when the mouse leaves it or a button
// is pressed. The owner relays its mouse messages to the control (RelayEvent); the tip
// shows after the initial delay and hides after the auto-pop delay.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/wnd.h"

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_SUBCLASS = 0x0010;

constexpr DWORD TTDT_AUTOMATIC = 0;  // initial = the delay, auto-pop = 10 x, reshow = 1/5
constexpr DWORD TTDT_RESHOW = 1;
constexpr DWORD TTDT_AUTOPOP = 2;
constexpr DWORD TTDT_INITIAL = 3;

constexpr UINT WM_MOUSELEAVE = 0x02A3;

struct TOOLINFO {
  UINT cbSize = sizeof(TOOLINFO);
  UINT uFlags = 0;
  HWND hwnd = nullptr;  // the window the tool's rectangle belongs to
  UINT_PTR uId = 0;     // the tool's id within that window
  RECT rect{};          // client coordinates of hwnd
  HINSTANCE hinst = nullptr;
  LPSTR lpszText = nullptr;  // in: the text; out: a buffer of at least 80 characters, or null
  LPARAM lParam = 0;
};
using LPTOOLINFO = TOOLINFO*;

class CToolTipCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolTipCtrl)
 public:
  CToolTipCtrl();
  ~CToolTipCtrl() override;

  // A hidden pop-up owned by the parent's top-level window.
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  void Activate(BOOL bActivate);
  // TTDT_AUTOMATIC sets all three delays from one value; the others set one (milliseconds).
  void SetDelayTime(DWORD dwDuration, int iTime);
  void SetDelayTime(UINT nDelay) { SetDelayTime(TTDT_AUTOMATIC, static_cast<int>(nDelay)); }
  int GetDelayTime(DWORD dwDuration) const;

  BOOL AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
  void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
  // Every tool of the window.
  void DelAllTools(CWnd* pWnd);
  // By window and id; the text is copied into lpszText when it is given.
  BOOL GetToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  void SetToolInfo(const TOOLINFO* pToolInfo);
  void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
  void UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
  std::string GetText(CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  int GetToolCount() const { return static_cast<int>(m_tools.size()); }
  // The tool the mouse rests over (whether or not its tip shows yet); FALSE for none.
  BOOL GetCurrentTool(LPTOOLINFO lpToolInfo) const;

  // Mouse messages of the tools' windows: moves start, change or end the tip, buttons hide it.
  // WM_MOUSELEAVE sent to the control ends it too.
  void RelayEvent(MSG* lpMsg);
  // Shows or hides the tip now (the delays are for the mouse).
  void Pop();
  BOOL IsTipShown() const;

  void OnTimer(UINT_PTR nIDEvent);
  void OnPaint();
  // WM_MOUSELEAVE relayed by the owner: the mouse left the tools' window.
  LRESULT OnMouseLeaveTool(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  struct Tool {
    HWND hwnd;
    UINT_PTR id;
    RECT rect;
    std::string text;
    LPARAM lParam;
  };
  Tool* Find(HWND hwnd, UINT_PTR id);
  const Tool* Find(HWND hwnd, UINT_PTR id) const;
  void Show();
  void Hide();

  std::vector<Tool> m_tools;
  BOOL m_bActive = TRUE;
  int m_initial = 500, m_autoPop = 5000, m_reshow = 100;
  HWND m_hotWnd = nullptr;  // the tool the mouse rests over
  UINT_PTR m_hotId = 0;
  bool m_hasHot = false;
  POINT m_lastScreen{0, 0};
};
