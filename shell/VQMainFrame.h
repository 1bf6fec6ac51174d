// The program's one top-level window: the toolbar with the file-name field and the zoom
// drop-down, the status bar with fourteen panes, and the two static splitters in which the
// view manager shows the current mode's views. It answers a second program start, relays
// the views' messages through the view manager, fills the status panes from the current
// data set and closes every opened file before it lets itself be closed.
#pragma once

#include <string>

#include "platform/ui/frame.h"
#include "shell/VQSplitter.h"
#include "shell/VQStatusBar.h"

class VQSystem;
class VQViewManager;

class VQToolBar : public CToolBar {
  DECLARE_DYNAMIC(VQToolBar)
 public:
  VQToolBar();
  ~VQToolBar() override;

  // The text of the file-name field.
  void SetFileName(const std::string& name);
  const std::string& GetFileName() const { return m_strFileName; }
  // 1 shows the field, anything else hides it.
  void ShowFileName(int show);
  // Appends the separator that holds the field and makes the field over it.
  BOOL CreateFileNameField();
  CWnd* GetFileNameField() { return m_wndFileName.m_hWnd ? &m_wndFileName : nullptr; }

  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  HBRUSH m_hBackground;
  std::string m_strFileName;
  CWnd m_wndFileName;
};

class VQMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(VQMainFrame)
 public:
  static constexpr int kPaneCount = 14;

  VQMainFrame();
  ~VQMainFrame() override;

  int m_bStartupDone = 0;         // set by the application at the end of start-up
  VQSplitter m_wndInnerSplitter;  // 2 rows: the panel above the large-font view
  VQSplitter m_wndOuterSplitter;  // 2 columns: the plot view, then the inner splitter
  VQToolBar m_wndToolBar;
  VQStatusBar m_wndStatusBar;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  // In a file mode the idle prompt is the file's name.
  void GetMessageString(UINT nID, std::string& rMessage) const override;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnClose();
  void OnSize(UINT nType, int cx, int cy);
  LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  LRESULT OnActivateInstance(WPARAM wParam, LPARAM lParam);
  void OnUpdateInfoPane(CCmdUI* pCmdUI);
  void OnToolbarDropDown(NMHDR* pNMHDR, LRESULT* pResult);
  LRESULT OnItemChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnFileItemChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnPrintResults(WPARAM wParam, LPARAM lParam);
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

  // The text and tool tip of a status pane (20130 to 20139) for the data set: the pane's
  // resource string as a format with the data set's info texts, split at its line break.
  static void FormatInfoPane(UINT nID, const VQSystem& system, std::string& text, std::string& tip);

  DECLARE_MESSAGE_MAP()

 private:
  VQViewManager* ViewManager() const;
};
