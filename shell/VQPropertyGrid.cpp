/*
 * Paints the rows of a list and keeps one row's editor open over its value cell. A selection
 * change arrives as a reflected LVN_ITEMCHANGED, which hides the old row's editor, shows the new
 * row's and records that row in m_nSelected. The editors are children of the grid, so their
 * reports reach it first and go on to the panel. When the rows are replaced, ResetSelection has to
 * be called, or m_nSelected may stand for a different row.
 */
#include "shell/VQPropertyGrid.h"

#include <string>

#include "shell/VQMessages.h"
#include "shell/VQPropertyItem.h"

BEGIN_MESSAGE_MAP(VQPropertyGrid, CListCtrl)
ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, OnItemChanged)
ON_NOTIFY_REFLECT_EX(LVN_KEYDOWN, OnKeyDown)
ON_WM_GETDLGCODE()
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(VQM_ITEMCHANGED, OnEditorChanged)
END_MESSAGE_MAP()

VQPropertyGrid::VQPropertyGrid() : m_crHighlightText(0), m_crHighlight(0), m_nSelected(-1) {
  MakeHighlightObjects();
}

VQPropertyGrid::~VQPropertyGrid() = default;

void VQPropertyGrid::MakeHighlightObjects() {
  m_crHighlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  m_crHighlight = GetSysColor(COLOR_HIGHLIGHT);
  // The old objects go first so that a change of the system colours can rebuild them. This relies
  // on DrawItem taking them out of the device context again, since GDI does not delete a selected
  // pen or brush.
  m_highlightBrush.DeleteObject();
  m_highlightBrush.CreateSolidBrush(m_crHighlight);
  m_cellPen.DeleteObject();
  m_cellPen.CreatePen(PS_NULL, 0, m_crHighlight);
}

VQPropertyItem* VQPropertyGrid::GetRowItem(int row) const {
  if (row < 0 || row >= GetItemCount()) return nullptr;
  return reinterpret_cast<VQPropertyItem*>(GetItemData(row));
}

void VQPropertyGrid::SelectRow(int row) {
  constexpr UINT kBoth = LVIS_SELECTED | LVIS_FOCUSED;
  // OnItemChanged drops the notice for clearing the old row, because that row is still
  // m_nSelected; the notice for the new row then switches the editors.
  if (m_nSelected >= 0) SetItemState(m_nSelected, 0, kBoth);
  SetItemState(row, kBoth, kBoth);
  m_nSelected = row;
}

void VQPropertyGrid::DrawItem(LPDRAWITEMSTRUCT di) {
  CDC* dc = CDC::FromHandle(di->hDC);
  if (!dc) return;
  if (di->itemID == static_cast<UINT>(-1)) {
    CRect r(di->rcItem);
    dc->DrawText("There are no items to show in the list", &r, DT_CENTER);
    return;
  }
  const int row = static_cast<int>(di->itemID);
  VQPropertyItem* item = GetRowItem(row);
  CHeaderCtrl* header = GetHeaderCtrl();
  const int columns = header ? header->GetItemCount() : 0;
  for (int column = 0; column < columns; ++column) {
    if (item && item->Draw(di, column)) continue;
    const bool selected = (di->itemState & (ODS_SELECTED | ODS_FOCUS)) != 0;
    CRect cell;
    if (!GetSubItemRect(row, column, LVIR_LABEL, cell)) continue;
    std::string text;
    // The row's own text wins over the list's, so the current value of an editor shows even while
    // the editor is hidden.
    if (!item || !item->GetValueText(column, text)) text = GetItemText(row, column);

    const int oldMode = dc->SetBkMode(OPAQUE);
    CPen* oldPen = dc->SelectObject(&m_cellPen);
    CBrush* oldBrush = nullptr;
    COLORREF oldText = 0, oldBack = 0;
    if (selected) {
      oldBrush = dc->SelectObject(&m_highlightBrush);
      oldText = dc->SetTextColor(m_crHighlightText);
      oldBack = dc->SetBkColor(m_crHighlight);
    }
    // With the null pen this fills the cell (a little past its right edge, under the
    // gridline) with the brush of the row.
    dc->Rectangle(cell.left, cell.top, cell.right + 3, cell.bottom);
    dc->DrawText(text, &cell, 0);
    if (selected) {
      dc->SetBkColor(oldBack);
      dc->SetTextColor(oldText);
      if (oldBrush) dc->SelectObject(oldBrush);
    }
    if (oldPen) dc->SelectObject(oldPen);
    dc->SetBkMode(oldMode);
  }
}

BOOL VQPropertyGrid::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  if (pResult) *pResult = 0;
  // The row that has the editor, or a change that is no state change: the panel does not
  // hear of it.
  if (nm->iItem == m_nSelected || !(nm->uChanged & LVIF_STATE)) return TRUE;
  CRect cell(0, 0, 0, 0);
  GetSubItemRect(nm->iItem, 1, LVIR_LABEL, cell);
  HWND self = m_hWnd;
  if (m_nSelected != -1)
    if (VQPropertyItem* old = GetRowItem(m_nSelected)) old->ShowEditor(FALSE, this, cell, 1);
  // Hiding the old editor can run other code. If the grid's window is no longer found afterwards,
  // neither the new row nor m_nSelected is touched.
  if (!FromHandle(self)) return TRUE;
  if (VQPropertyItem* next = GetRowItem(nm->iItem)) next->ShowEditor(TRUE, this, cell, 1);
  m_nSelected = nm->iItem;
  return FALSE;
}

BOOL VQPropertyGrid::OnKeyDown(NMHDR* pNMHDR, LRESULT*) {
  const auto* kd = reinterpret_cast<const NMLVKEYDOWN*>(pNMHDR);
  if (kd->wVKey == VK_TAB && m_nSelected != -1)
    if (VQPropertyItem* item = GetRowItem(m_nSelected)) item->Activate();
  return FALSE;
}

// Without this flag the dialog manager would use Tab to move the focus, and OnKeyDown would not
// see it.
UINT VQPropertyGrid::OnGetDlgCode() { return CListCtrl::OnGetDlgCode() | DLGC_WANTTAB; }

void VQPropertyGrid::OnSysColorChange() {
  CListCtrl::OnSysColorChange();
  MakeHighlightObjects();
}

LRESULT VQPropertyGrid::OnEditorChanged(WPARAM wParam, LPARAM lParam) {
  CWnd* parent = GetParent();
  // Sent, not posted: lParam can point to a local float of the editor.
  return parent ? parent->SendMessage(VQM_ITEMCHANGED, wParam, lParam) : 0;
}
