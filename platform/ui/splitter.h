// Static splitter windows: a grid of panes (rows x columns) divided by bars that the user
// drags. Each pane is the child window that holds the pane's id (IdFromRowCol); layout
// looks the panes up by id every time, so two windows that exchange their ids exchange
// their places. Rows and columns have an ideal and a minimum size: the last row and column
// take what is left, and one dragged or set below its minimum closes to nothing.
// Commands and notifications that reach the splitter go on to its parent.
#pragma once

#include <vector>

#include "platform/ui/wnd.h"

struct CCreateContext;

class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  CSplitterWnd();
  ~CSplitterWnd() override;

  // At most 16 rows and 16 columns.
  BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                    UINT nID = AFX_IDW_PANE_FIRST);
  // A view of the class as the pane (row, col), with its initial size as the row's and
  // column's ideal size; FALSE when it cannot be made.
  virtual BOOL CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                          CCreateContext* pContext);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  // The window holding the pane's id, or null.
  CWnd* GetPane(int row, int col) const;
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;
  int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }

  // Ideal and minimum size of a column or row; RecalcLayout applies them.
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  // The current size (as laid out) and the minimum.
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  virtual void RecalcLayout();

  // The active view of the parent frame when it is one of the panes, else null.
  CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr) const;
  void SetActivePane(int row, int col, CWnd* pWnd = nullptr);

  static constexpr int kBarWidth = 6;  // width of a splitter bar in pixels

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  void OnSize(UINT nType, int cx, int cy);
  void OnPaint();
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnCaptureChanged(CWnd* pWnd);
  DECLARE_MESSAGE_MAP()

 protected:
  struct Info {
    int ideal = 0;
    int min = 10;
    int current = 0;
  };
  // Which bar a point is on: the column bar (left of column n, 1 and up) and the row bar.
  void HitBar(CPoint point, int* colBar, int* rowBar) const;
  // The laid-out sizes of a dimension: every line but the last at its ideal size (nothing
  // below its minimum), the last takes the rest.
  static void Distribute(std::vector<Info>& lines, int total);
  void StartTracking(int colBar, int rowBar, CPoint point);

  int m_nRows = 0;
  int m_nCols = 0;
  std::vector<Info> m_rows;
  std::vector<Info> m_cols;
  int m_trackCol = 0;  // the bar being dragged (0: none)
  int m_trackRow = 0;
  CPoint m_trackStart;
  int m_trackIdealCol = 0;
  int m_trackIdealRow = 0;
};
