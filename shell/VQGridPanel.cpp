/*
 * Fills a two-column grid with row objects and connects it to the panel around it. VQPropertyRows
 * owns the objects, and each grid row holds a pointer to its object as item data, so the two must
 * be emptied together. VQGridPanel prepares the grid in OnInitialUpdate and lets BuildRows add the
 * rows. After that, selection changes update the help text, set requests go to SetItem, and
 * changes made in a row travel to the main window.
 */
#include "shell/VQGridPanel.h"

#include "platform/ui/app.h"
#include "platform/ui/dlgdata.h"
#include "platform/win/resource.h"
#include "resources/ids_views.h"
#include "shell/VQItemEditors.h"
#include "shell/VQMessages.h"
#include "shell/VQPropertyKinds.h"

// ---- VQPropertyRows ----------------------------------------------------------------------------

VQPropertyRows::~VQPropertyRows() {
  // Leaves the grid alone, as its window may be gone by now.
  for (VQPropertyItem* item : m_items) delete item;
}

void VQPropertyRows::InitGrid(VQPropertyGrid* pGrid) {
  m_pGrid = pGrid;
  // The pointer is kept even without a window, so later methods test for the window again.
  if (!pGrid || !pGrid->m_hWnd) return;
  pGrid->SetExtendedStyle(pGrid->GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  CRect client;
  pGrid->GetClientRect(&client);
  pGrid->InsertColumn(0, "Property", LVCFMT_LEFT, client.Width() / 2);
  pGrid->InsertColumn(1, "Value", LVCFMT_LEFT, client.Width() / 2);
  pGrid->SetFont(VQDefaultGuiFont());
}

int VQPropertyRows::InsertRow(VQPropertyItem* pItem, const char* name) {
  // A missing grid window and a failed insert both end as -1. Using the item count as the index
  // puts the row at the end.
  const int row =
      m_pGrid && m_pGrid->m_hWnd ? m_pGrid->InsertItem(m_pGrid->GetItemCount(), name ? name : "") : -1;
  if (row == -1) {
    delete pItem;  // the row is dropped
    return -1;
  }
  pItem->ShowEditor(FALSE, m_pGrid, CRect(0, 0, 0, 0), 1);  // made hidden
  return row;
}

void VQPropertyRows::FinishRow(int row, VQPropertyItem* pItem, const char* valueText) {
  m_pGrid->SetItemText(row, 1, valueText ? valueText : "");
  // From here the grid row points at the object, and the list below makes sure it is deleted
  // later.
  m_pGrid->SetItemData(row, reinterpret_cast<DWORD_PTR>(pItem));
  m_items.push_back(pItem);
}

VQPropertyItem* VQPropertyRows::AddRow(VQPropertyItem* pItem, const char* name, const char* valueText) {
  if (!pItem) return nullptr;
  const int row = InsertRow(pItem, name);
  if (row == -1) return nullptr;
  FinishRow(row, pItem, valueText);
  return pItem;
}

VQButtonItem* VQPropertyRows::AddButtonRow(VQButtonItem* pItem, const char* name, const char* caption,
                                           const char* valueText) {
  if (!pItem) return nullptr;
  const int row = InsertRow(pItem, name);
  if (row == -1) return nullptr;
  // The caption is set after InsertRow has made the editor and before the row is linked to the
  // object.
  pItem->SetText(caption);
  FinishRow(row, pItem, valueText);
  return pItem;
}

VQTextItem* VQPropertyRows::AddHeader(const char* name) {
  // The cast holds because AddRow returns the very object it was given, or null.
  return static_cast<VQTextItem*>(AddRow(new VQTextItem(0), name, ""));
}

bool VQPropertyRows::HelpText(const NMHDR* pNMHDR, std::string& text) const {
  const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  if (!nm || nm->iItem == -1) return false;
  text.clear();
  const VQPropertyItem* item = m_pGrid ? m_pGrid->GetRowItem(nm->iItem) : nullptr;
  // A header row has id 0 and leaves the text empty, which clears the description box.
  if (item && item->GetId() != 0) text = vqwin::LoadResourceString(item->GetId());
  return true;
}

HBRUSH VQPropertyRows::DescriptionColor(CDC* pDC, CWnd* pWnd, UINT nDescriptionId) {
  if (!pDC || !pWnd || pWnd->GetDlgCtrlID() != static_cast<int>(nDescriptionId)) return nullptr;
  CRect client;
  pWnd->GetClientRect(&client);
  pDC->Rectangle(&client);  // the frame, in the DC's pen and brush
  // Drops any earlier clip region, so the intersection below depends on the box alone: a box of
  // 200 by 60 is clipped to 1..199 by 1..59.
  pDC->SelectClipRgn(nullptr);
  client.DeflateRect(1, 1);
  pDC->IntersectClipRect(&client);
  pDC->SetBkMode(TRANSPARENT);
  return GetSysColorBrush(COLOR_INFOBK);
}

VQPropertyItem* VQPropertyRows::Find(UINT id, int* pRow) const {
  if (!m_pGrid || !m_pGrid->m_hWnd) return nullptr;
  const int count = m_pGrid->GetItemCount();
  for (int row = 0; row < count; ++row) {
    VQPropertyItem* item = m_pGrid->GetRowItem(row);
    if (item && item->GetId() == id) {
      if (pRow) *pRow = row;
      return item;
    }
  }
  return nullptr;
}

LRESULT VQPropertyRows::SetItem(WPARAM id, LPARAM value) {
  int row = -1;
  VQPropertyItem* item = Find(static_cast<UINT>(id), &row);
  // The answer is 1 here too, so the sender cannot tell whether the row exists.
  if (!item) return 1;
  m_pGrid->SelectRow(row);
  item->Activate();
  // Compared as an int, so a 64-bit 0xFFFFFFFF counts as -1 as well.
  if (static_cast<int>(value) != -1) item->SetValue(static_cast<int>(value));
  return 1;
}

void VQPropertyRows::DeleteAll() {
  // The grid is emptied before the objects are deleted, so no row is left pointing at a deleted
  // object.
  if (m_pGrid && m_pGrid->m_hWnd) m_pGrid->DeleteAllItems();
  if (m_pGrid) m_pGrid->ResetSelection();
  for (VQPropertyItem* item : m_items) delete item;
  // Without this the destructor would delete the same objects again.
  m_items.clear();
}

// ---- VQGridPanel -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(VQGridPanel, CFormView)

BEGIN_MESSAGE_MAP(VQGridPanel, CFormView)
ON_WM_MEASUREITEM()
ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROPERTY_GRID, OnGridItemChanged)
ON_WM_CTLCOLOR()
ON_MESSAGE(VQM_SETITEM, OnSetItem)
ON_MESSAGE(VQM_FILESETITEM, OnFileSetItem)
ON_MESSAGE(VQM_ITEMCHANGED, OnItemChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

VQGridPanel::VQGridPanel(UINT nIDTemplate, BOOL filePanel)
    : CFormView(nIDTemplate), m_bFilePanel(filePanel) {}

void VQGridPanel::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PROPERTY_GRID, m_grid);
  DDX_Text(pDX, IDC_PROPERTY_HELP, m_strHelp);
}

void VQGridPanel::OnInitialUpdate() {
  // The base call runs DoDataExchange, which attaches m_grid to its window; InitGrid can add no
  // columns before that.
  CFormView::OnInitialUpdate();
  m_rows.InitGrid(&m_grid);
  BuildRows();
}

void VQGridPanel::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (nIDCtl == static_cast<int>(IDC_PROPERTY_GRID)) VQPropertyRows::MeasureRow(lpMeasureItemStruct);
  else CFormView::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void VQGridPanel::OnGridItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  // Writes m_strHelp to the description box; a notice without an item leaves the old text there.
  if (m_rows.HelpText(pNMHDR, m_strHelp)) UpdateData(FALSE);
  if (pResult) *pResult = 0;
}

HBRUSH VQGridPanel::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (HBRUSH brush = VQPropertyRows::DescriptionColor(pDC, pWnd, IDC_PROPERTY_HELP)) return brush;
  return CFormView::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Every view hears both requests: each panel answers the one of its kind of mode.
LRESULT VQGridPanel::OnSetItem(WPARAM wParam, LPARAM lParam) {
  return m_bFilePanel ? 0 : m_rows.SetItem(wParam, lParam);
}

LRESULT VQGridPanel::OnFileSetItem(WPARAM wParam, LPARAM lParam) {
  return m_bFilePanel ? m_rows.SetItem(wParam, lParam) : 0;
}

LRESULT VQGridPanel::OnItemChanged(WPARAM wParam, LPARAM lParam) {
  CWnd* main = AfxGetMainWnd();
  // The main window's answer goes back to the grid, or 0 when there is no main window.
  return main ? main->SendMessage(m_bFilePanel ? VQM_FILEITEMCHANGED : VQM_ITEMCHANGED, wParam, lParam) : 0;
}

void VQGridPanel::OnDestroy() {
  CFormView::OnDestroy();
  // A parent gets WM_DESTROY while its child windows still exist, so the grid can still be emptied
  // here.
  m_rows.DeleteAll();
}
