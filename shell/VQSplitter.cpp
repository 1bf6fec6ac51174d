/*
 * Swaps a view into a splitter pane by exchanging window ids, by which the splitter finds its
 * panes.
 */
#include "shell/VQSplitter.h"

IMPLEMENT_DYNCREATE(VQSplitter, CSplitterWnd)

CWnd* VQSplitter::SwapPane(int row, int col, CWnd* pView) {
  CWnd* old = GetDlgItem(IdFromRowCol(row, col));
  if (!old || old == pView || !pView || !pView->m_hWnd) return old;
  // Both ids are read before either is overwritten.
  const LONG_PTR paneId = ::GetWindowLong(old->m_hWnd, GWL_ID);
  const LONG_PTR viewId = ::GetWindowLong(pView->m_hWnd, GWL_ID);
  ::SetWindowLong(old->m_hWnd, GWL_ID, viewId);
  ::SetWindowLong(pView->m_hWnd, GWL_ID, paneId);
  old->ShowWindow(SW_HIDE);
  pView->ShowWindow(SW_SHOW);
  return old;
}
