// The property grid of a parameter panel: an owner-drawn report list (control 10200 of
// the panel's form) with the columns "Property" and "Value". It paints the rows without
// cell borders, the selected row in the system's highlight colours; it keeps the row whose
// editor is shown and moves the editor when the selection moves (one switch per click,
// further notices for the same row do not reach the panel); Tab gives the focus to the
// selected row's editor; the editors' VQM_ITEMCHANGED goes on to the panel.
//
// The row objects are the rows' item data; the panel owns them (VQPropertyRows).
#pragma once

#include "platform/ui/commonctl.h"
#include "platform/ui/gdi.h"

class VQPropertyItem;

class VQPropertyGrid : public CListCtrl {
 public:
  VQPropertyGrid();
  ~VQPropertyGrid() override;

  // Moves the selection (and with it the editor) to the row.
  void SelectRow(int row);
  // The row whose editor is shown, -1 for none.
  int GetSelectedRow() const { return m_nSelected; }
  // Forgets the selected row (the rows are gone).
  void ResetSelection() { m_nSelected = -1; }
  // The row's object, or null.
  VQPropertyItem* GetRowItem(int row) const;

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  BOOL OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  BOOL OnKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
  UINT OnGetDlgCode();
  void OnSysColorChange();
  LRESULT OnEditorChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void MakeHighlightObjects();

  CPen m_cellPen;  // PS_NULL: the cells have no border line
  COLORREF m_crHighlightText;
  COLORREF m_crHighlight;
  CBrush m_highlightBrush;
  int m_nSelected;
};
