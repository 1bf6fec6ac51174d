// The main frame's status bar: panes with tool tips of their own, whose widths and icons
// the frame's update handlers set, and whose double-clicked panes send their id to the
// frame as a command.
//
// The update object VQStatusCmdUI carries the marker 9999 in its menu member (never used as
// a menu), by which the frame's handlers tell a request of the status bar from a menu's.
#pragma once

#include "platform/ui/bars.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/tooltip.h"

// The marker in VQStatusCmdUI::m_pMenu.
inline CMenu* const kStatusBarMenuMarker = reinterpret_cast<CMenu*>(static_cast<uintptr_t>(9999));

class VQStatusBar : public CStatusBar {
 public:
  VQStatusBar() = default;

  int m_bFirstSizing = 1;  // 1 until the pane tips are registered
  CToolTipCtrl m_tip;

  // Each pane in turn: its own command handling first, then the target's, without
  // disabling panes that have no handler.
  void OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHandler) override;
  // Mouse messages of the bar reach its tips.
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // The tool of a pane follows the pane's rectangle.
  void RefreshTool(int nIndex);

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT nType, int cx, int cy);
  void OnDestroy();
  void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class VQStatusCmdUI : public CCmdUI {
 public:
  VQStatusCmdUI() : CCmdUI(Source::StatusBar) {}

  // On the pane at m_nIndex of the status bar in m_pOther.
  void Enable(BOOL bOn = TRUE) override;
  void SetCheck(int nCheck = 1) override;
  void SetText(LPCSTR lpszText) override;
  virtual void SetTipText(LPCSTR lpszText);
  virtual void SetPaneWidth(int nWidth);
  virtual void SetIcon(HICON hIcon);

 private:
  VQStatusBar* Bar() const { return static_cast<VQStatusBar*>(m_pOther); }
};
