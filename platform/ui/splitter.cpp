/*
 * Divides a window into a fixed grid of panes with bars between them, and turns mouse drags on the
 * bars into new column and row sizes. CreateStatic must succeed before CreateView can fill a cell.
 * The setters and drag handlers change only ideal and minimum sizes; RecalcLayout turns these into
 * current sizes through Distribute and moves the panes. Painting and hit testing walk the same
 * current sizes, so all three walks must advance alike. The m_track members carry a drag from the
 * button press to its release or the loss of capture.
 */
#include "platform/ui/splitter.h"

#include <QCursor>
#include <QWidget>
#include <algorithm>

#include "platform/ui/frame.h"
#include "platform/ui/gdi.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/view.h"
#include "platform/ui/wnddc.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;

CSplitterWnd::~CSplitterWnd() {
  if (m_hWnd) DestroyWindow();
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  // The limit of 16 comes from IdFromRowCol, which gives each row 16 ids: a 17th column would
  // share its id with the first cell of the next row.
  if (m_hWnd || !pParentWnd || nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16) return FALSE;
  m_nRows = nRows;
  m_nCols = nCols;
  // Filled before the window exists, because a WM_SIZE during creation would make RecalcLayout
  // index both vectors.
  m_rows.assign(static_cast<size_t>(nRows), Info{});
  m_cols.assign(static_cast<size_t>(nCols), Info{});
  CRect r;
  pParentWnd->GetClientRect(&r);
  if (!CWnd::Create(nullptr, nullptr, dwStyle | WS_CHILD, r, pParentWnd, nID)) return FALSE;
  SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                              CCreateContext* pContext) {
  if (!m_hWnd || row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || !pViewClass) return FALSE;
  if (GetDlgItem(IdFromRowCol(row, col))) return FALSE;  // the pane is taken
  CObject* object = pViewClass->CreateObject();
  auto* wnd = DYNAMIC_DOWNCAST(CWnd, object);
  if (!wnd) {
    delete object;
    return FALSE;
  }
  // Of several panes made in one column, the last one created decides the column's ideal width;
  // the same holds for a row's height.
  m_cols[static_cast<size_t>(col)].ideal = sizeInit.cx;
  m_rows[static_cast<size_t>(row)].ideal = sizeInit.cy;
  // A view that cannot be created deletes itself (PostNcDestroy).
  if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, sizeInit.cx, sizeInit.cy), this,
                   static_cast<UINT>(IdFromRowCol(row, col)), pContext))
    return FALSE;
  return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols) return nullptr;
  return GetDlgItem(IdFromRowCol(row, col));
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const {
  if (!pWnd || pWnd->GetParent() != this) return FALSE;
  // Reverses IdFromRowCol: an offset of 18 is row 1, column 2. Negative offsets need their own
  // test, since -5 / 16 is 0 and -5 % 16 is -5, which both pass the upper bounds.
  const int id = pWnd->GetDlgCtrlID() - static_cast<int>(AFX_IDW_PANE_FIRST);
  const int row = id / 16, col = id % 16;
  if (id < 0 || row >= m_nRows || col >= m_nCols) return FALSE;
  if (pRow) *pRow = row;
  if (pCol) *pCol = col;
  return TRUE;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  if (col < 0 || col >= m_nCols) return;
  m_cols[static_cast<size_t>(col)].ideal = std::max(cxIdeal, 0);
  m_cols[static_cast<size_t>(col)].min = std::max(cxMin, 0);
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  if (row < 0 || row >= m_nRows) return;
  m_rows[static_cast<size_t>(row)].ideal = std::max(cyIdeal, 0);
  m_rows[static_cast<size_t>(row)].min = std::max(cyMin, 0);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  cxCur = cxMin = 0;
  if (col < 0 || col >= m_nCols) return;
  cxCur = m_cols[static_cast<size_t>(col)].current;
  cxMin = m_cols[static_cast<size_t>(col)].min;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  cyCur = cyMin = 0;
  if (row < 0 || row >= m_nRows) return;
  cyCur = m_rows[static_cast<size_t>(row)].current;
  cyMin = m_rows[static_cast<size_t>(row)].min;
}

// Takes the bars off first, then serves the lines in order. With a total of 300 and two columns,
// 294 is left; a first ideal of 100 gives 100 and 194. A first ideal of 5 with a minimum of 10
// gives 0 and 294.
void CSplitterWnd::Distribute(std::vector<Info>& lines, int total) {
  int left = std::max(total - kBarWidth * static_cast<int>(lines.size() - 1), 0);
  for (size_t i = 0; i < lines.size(); ++i) {
    Info& line = lines[i];
    if (i + 1 == lines.size()) {
      line.current = left;
      break;
    }
    int size = line.ideal < line.min ? 0 : line.ideal;  // below its minimum: closed
    // Only the current size is cut to what is left. The ideal stays, so the line regains its size
    // when the window grows again.
    size = std::min(size, left);
    line.current = size;
    left -= size;
  }
}

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  Distribute(m_cols, client.Width());
  Distribute(m_rows, client.Height());
  int y = 0;
  for (int r = 0; r < m_nRows; ++r) {
    int x = 0;
    const int h = m_rows[static_cast<size_t>(r)].current;
    for (int c = 0; c < m_nCols; ++c) {
      const int w = m_cols[static_cast<size_t>(c)].current;
      // The pane is whoever holds its id now.
      if (CWnd* pane = GetPane(r, c)) pane->MoveWindow(x, y, w, h, TRUE);
      x += w + kBarWidth;
    }
    y += h + kBarWidth;
  }
  // The bars are not child windows, so moving the panes does not redraw them at their new places.
  Invalidate();
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) const {
  CFrameWnd* frame = GetParentFrame();
  CWnd* view = frame ? frame->GetActiveView() : nullptr;
  if (!view || !IsChildPane(view, pRow, pCol)) return nullptr;
  return view;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
  // An explicit window wins over the cell. A pane that is not a CView gets the focus but does not
  // become the frame's active view.
  CWnd* pane = pWnd ? pWnd : GetPane(row, col);
  CFrameWnd* frame = GetParentFrame();
  if (!pane || !frame) return;
  if (auto* view = DYNAMIC_DOWNCAST(CView, pane)) frame->SetActiveView(view);
  pane->SetFocus();
}

// ---- messages go on to the parent --------------------------------------------------------

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  CWnd* parent = GetParent();
  return parent ? static_cast<BOOL>(parent->SendMessage(WM_COMMAND, wParam, lParam)) : FALSE;
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CWnd::OnNotify(wParam, lParam, pResult)) return TRUE;
  CWnd* parent = GetParent();
  if (!parent) return FALSE;
  const LRESULT r = parent->SendMessage(WM_NOTIFY, wParam, lParam);
  if (pResult) *pResult = r;
  // Counts as handled once a parent exists, whatever it answered; the answer itself travels in
  // pResult.
  return TRUE;
}

// ---- drawing and dragging ----------------------------------------------------------------

void CSplitterWnd::OnSize(UINT nType, int, int) {
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                 shadow = GetSysColor(COLOR_BTNSHADOW);
  int x = 0;
  for (int c = 0; c + 1 < m_nCols; ++c) {
    x += m_cols[static_cast<size_t>(c)].current;
    CRect bar(x, 0, x + kBarWidth, client.bottom);
    dc.FillSolidRect(&bar, face);
    dc.Draw3dRect(&bar, light, shadow);
    x += kBarWidth;
  }
  int y = 0;
  for (int r = 0; r + 1 < m_nRows; ++r) {
    y += m_rows[static_cast<size_t>(r)].current;
    CRect bar(0, y, client.right, y + kBarWidth);
    dc.FillSolidRect(&bar, face);
    dc.Draw3dRect(&bar, light, shadow);
    y += kBarWidth;
  }
}

void CSplitterWnd::HitBar(CPoint point, int* colBar, int* rowBar) const {
  *colBar = *rowBar = 0;
  int x = 0;
  for (int c = 0; c + 1 < m_nCols; ++c) {
    x += m_cols[static_cast<size_t>(c)].current;
    // Bars are numbered from 1 so that 0 can mean none. With a first column of 100, x from 100 to
    // 105 is bar 1. Where two bars cross, both results are set and one drag moves both.
    if (point.x >= x && point.x < x + kBarWidth) *colBar = c + 1;
    x += kBarWidth;
  }
  int y = 0;
  for (int r = 0; r + 1 < m_nRows; ++r) {
    y += m_rows[static_cast<size_t>(r)].current;
    if (point.y >= y && point.y < y + kBarWidth) *rowBar = r + 1;
    y += kBarWidth;
  }
}

void CSplitterWnd::StartTracking(int colBar, int rowBar, CPoint point) {
  m_trackCol = colBar;
  m_trackRow = rowBar;
  m_trackStart = point;
  // Starts from the size on screen, not the ideal, which may have been cut or closed by
  // Distribute; otherwise the bar would jump at the first move.
  m_trackIdealCol = colBar ? m_cols[static_cast<size_t>(colBar - 1)].current : 0;
  m_trackIdealRow = rowBar ? m_rows[static_cast<size_t>(rowBar - 1)].current : 0;
  SetCapture();
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  int colBar = 0, rowBar = 0;
  HitBar(point, &colBar, &rowBar);
  if (colBar || rowBar) StartTracking(colBar, rowBar, point);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
  if (!m_trackCol && !m_trackRow) {
    int colBar = 0, rowBar = 0;
    HitBar(point, &colBar, &rowBar);
    if (QWidget* w = vqui::ClientWidgetOf(this)) {
      if (colBar && rowBar) w->setCursor(Qt::SizeAllCursor);
      else if (colBar) w->setCursor(Qt::SplitHCursor);
      else if (rowBar) w->setCursor(Qt::SplitVCursor);
      else w->unsetCursor();
    }
    return;
  }
  // The panes follow the bar while it is dragged.
  if (m_trackCol) {
    Info& col = m_cols[static_cast<size_t>(m_trackCol - 1)];
    // Measured from the start of the drag, so moves do not add up errors. A column of 100 pressed
    // at x 102 and moved to 130 becomes 128; moved to 8 it becomes 6, which Distribute closes at
    // the default minimum, and moving back reopens it.
    col.ideal = std::max(0, m_trackIdealCol + point.x - m_trackStart.x);
  }
  if (m_trackRow) {
    Info& row = m_rows[static_cast<size_t>(m_trackRow - 1)];
    row.ideal = std::max(0, m_trackIdealRow + point.y - m_trackStart.y);
  }
  RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!m_trackCol && !m_trackRow) return;
  // Applies the release point as a last drag step, so it must run before the tracking members are
  // cleared.
  OnMouseMove(nFlags, point);
  m_trackCol = m_trackRow = 0;
  if (CWnd::GetCapture() == this) ReleaseCapture();
}

void CSplitterWnd::OnCaptureChanged(CWnd* pWnd) {
  // Losing the capture ends the drag where it stands; the ideal sizes reached so far are kept.
  if (pWnd != this) m_trackCol = m_trackRow = 0;
}
