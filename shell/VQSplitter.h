// The splitter of the main frame's two static splitters, with the operation that puts
// another view into a pane (the view manager's mode switch).
#pragma once

#include "platform/ui/splitter.h"

class VQSplitter : public CSplitterWnd {
  DECLARE_DYNCREATE(VQSplitter)
 public:
  VQSplitter() = default;
  // Puts pView into the pane (row, col): the window that holds the pane's id and pView
  // exchange their ids (GWL_ID), the old one is hidden and pView shown. Answers the window
  // that was in the pane; nothing changes when there is none or it is pView already. The
  // caller lays the splitter out again.
  CWnd* SwapPane(int row, int col, CWnd* pView);
};
