// The common controls the program uses: the report list view with its header, and the
// up-down (spin) control. They notify their parent with WM_NOTIFY:
//   - a list view sends LVN_ITEMCHANGING / LVN_ITEMCHANGED for every change of an item's
//     state, text or data, the program's changes included; when the selection moves, the
//     item that loses it is reported before the one that gains it. LVN_KEYDOWN comes with
//     every key pressed on it; NM_CLICK, NM_DBLCLK and NM_RCLICK with the mouse.
//   - an up-down control sends UDN_DELTAPOS before its position changes (see ctlmsg.h), then
//     WM_VSCROLL (or WM_HSCROLL) with SB_THUMBPOSITION.
// An owner-drawn list view (LVS_OWNERDRAWFIXED) asks its parent for the row height once
// (WM_MEASUREITEM, again after WM_SETFONT) and draws every visible row with WM_DRAWITEM;
// an empty one draws item -1. No Qt here.
#pragma once

#include <string>

#include "platform/ui/ctlmsg.h"
#include "platform/ui/wnd.h"

class CHeaderCtrl : public CWnd {
  DECLARE_DYNAMIC(CHeaderCtrl)
 public:
  CHeaderCtrl() = default;
  int GetItemCount() const;
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const;
};

class CListCtrl : public CWnd {
  DECLARE_DYNAMIC(CListCtrl)
 public:
  CListCtrl() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  DWORD GetExtendedStyle() const;
  DWORD SetExtendedStyle(DWORD dwNewStyle);
  COLORREF GetBkColor() const;
  BOOL SetBkColor(COLORREF cr);

  // nWidth -1: wide enough for the heading. Answers the new column's index, -1 on failure.
  int InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                   int nSubItem = -1);
  int InsertColumn(int nCol, const LVCOLUMN* pColumn);
  BOOL DeleteColumn(int nCol);
  int GetColumnWidth(int nCol) const;
  BOOL SetColumnWidth(int nCol, int cx);
  CHeaderCtrl* GetHeaderCtrl() const;

  int GetItemCount() const;
  // Answers the new item's index, -1 on failure (an index past the end appends).
  int InsertItem(int nItem, LPCSTR lpszItem);
  int InsertItem(const LVITEM* pItem);
  BOOL DeleteItem(int nItem);
  BOOL DeleteAllItems();
  BOOL SetItemText(int nItem, int nSubItem, LPCSTR lpszText);
  std::string GetItemText(int nItem, int nSubItem) const;
  int GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const;
  BOOL SetItemData(int nItem, DWORD_PTR dwData);
  DWORD_PTR GetItemData(int nItem) const;
  // Only LVIS_SELECTED and LVIS_FOCUSED are kept. Selecting an item clears the selection
  // of the others (single selection); focusing one takes the focus from the others.
  BOOL SetItemState(int nItem, UINT nState, UINT nMask);
  UINT GetItemState(int nItem, UINT nMask) const;
  int GetNextItem(int nItem, int nFlags) const;
  UINT GetSelectedCount() const;
  int GetSelectionMark() const;
  int SetSelectionMark(int iIndex);

  // Rectangles in client coordinates: LVIR_BOUNDS the whole row, LVIR_LABEL its first
  // column (GetItemRect); for a subitem its cell.
  BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
  BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
  int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
  int HitTest(LVHITTESTINFO* pHitTestInfo) const;
  int SubItemHitTest(LVHITTESTINFO* pInfo) const;
  BOOL EnsureVisible(int nItem, BOOL bPartialOK);
  int GetTopIndex() const;
  int GetCountPerPage() const;

  // LVS_OWNERDRAWFIXED: called with the parent's WM_DRAWITEM.
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CSpinButtonCtrl : public CWnd {
  DECLARE_DYNAMIC(CSpinButtonCtrl)
 public:
  CSpinButtonCtrl() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // With UDS_SETBUDDYINT the buddy shows the position; with UDS_ALIGNRIGHT / LEFT the
  // control moves to the buddy's edge and the buddy narrows.
  CWnd* SetBuddy(CWnd* pWndBuddy);
  CWnd* GetBuddy() const;
  int SetBase(int nBase);  // 10 or 16
  UINT GetBase() const;
  // The up arrow moves towards nUpper (which may be the smaller bound).
  void SetRange(short nLower, short nUpper);
  void SetRange32(int nLower, int nUpper);
  DWORD GetRange() const;  // MAKELONG(upper, lower)
  void GetRange(int& nLower, int& nUpper) const;
  void GetRange32(int& nLower, int& nUpper) const { GetRange(nLower, nUpper); }
  // The position is clamped into the range. Answer the previous one.
  int SetPos(int nPos);
  int SetPos32(int nPos) { return SetPos(nPos); }
  // The low word is the position (read from a UDS_SETBUDDYINT buddy's text); the high
  // word is non-zero when that text was no number in the range.
  int GetPos() const;
  int GetPos32(BOOL* lpbError = nullptr) const;
};
