// The update object: the framework asks a command's update handler through it whether a
// menu item, toolbar button or status pane is enabled, checked and what its text is.
#pragma once

#include <string>

#include "platform/ui/cmdtarget.h"

class CMenu;
class CWnd;

class CCmdUI {
 public:
  // Who asks. The status bar's panes, the toolbar's buttons and menu items each use their
  // own update object; the command gate probes before a command runs.
  enum class Source { Probe, Menu, ToolBar, StatusBar, Other };

  CCmdUI() = default;
  virtual ~CCmdUI() = default;

  UINT m_nID = 0;
  UINT m_nIndex = 0;            // position of the item in its menu, toolbar or status bar
  UINT m_nIndexMax = 0;         // number of items there
  CMenu* m_pMenu = nullptr;     // the menu being updated, or null
  CMenu* m_pSubMenu = nullptr;  // the popup the item opens, or null
  CWnd* m_pOther = nullptr;     // the toolbar or status bar being updated, or null
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;

  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);  // 0 unchecked, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCSTR text);
  void SetText(const std::string& text) { SetText(text.c_str()); }
  // Lets the update request go on to the next target after this handler returns.
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  Source GetSource() const { return m_source; }
  BOOL IsFromMenu() const { return m_source == Source::Menu; }

  // Asks the target (and whatever it routes to). With bDisableIfNoHandler an item that no
  // update handler touched is enabled exactly when some target has a command handler.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

 protected:
  explicit CCmdUI(Source source) : m_source(source) {}
  Source m_source = Source::Other;
};

// The probe that the command gate runs before a command that no control sent.
class CTestCmdUI : public CCmdUI {
 public:
  CTestCmdUI() : CCmdUI(Source::Probe) {}
  BOOL m_bEnabled = TRUE;
  void Enable(BOOL bOn = TRUE) override {
    m_bEnabled = bOn;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int) override {}
  void SetRadio(BOOL) override {}
  void SetText(LPCSTR) override {}
};
