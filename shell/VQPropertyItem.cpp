/*
 * Supplies the neutral behaviour of a row and the common part of the rows edited with a drop-down
 * list. The base answers 0 throughout, which makes the grid fall back to its own painting and
 * text. A list row makes its window when ShowEditor is first called; until then its value can be
 * neither read nor set.
 */
#include "shell/VQPropertyItem.h"

#include <cstring>

#include "shell/VQItemEditors.h"

VQPropertyItem::VQPropertyItem(UINT id) : m_crBack(0), m_crText(0), m_nId(id) {
  std::memset(&m_logFont, 0, sizeof m_logFont);
}

VQPropertyItem::~VQPropertyItem() = default;

BOOL VQPropertyItem::GetValueText(int, std::string&) { return 0; }
BOOL VQPropertyItem::ShowEditor(BOOL, CWnd*, const RECT&, int) { return 0; }
BOOL VQPropertyItem::Draw(LPDRAWITEMSTRUCT, int) { return 0; }
BOOL VQPropertyItem::MeasureItem(LPMEASUREITEMSTRUCT, int) { return 0; }
void VQPropertyItem::SetValue(int) {}
void VQPropertyItem::Activate() {}

// ---- VQComboItem -------------------------------------------------------------------------------

VQComboItem::VQComboItem(UINT id) : VQPropertyItem(id), m_bCreated(0), m_pList(nullptr) {}

VQComboItem::~VQComboItem() {
  // The window must go while the object that wraps it still exists.
  if (m_bCreated && m_pList && m_pList->m_hWnd) m_pList->DestroyWindow();
  delete m_pList;
}

BOOL VQComboItem::GetValueText(int column, std::string& text) {
  if (column == 0 || !m_bCreated || !m_pList || !m_pList->m_hWnd) return 0;
  text = m_pList->GetWindowText();
  return 1;
}

BOOL VQComboItem::ShowEditor(BOOL show, CWnd* parent, const RECT& cell, int) {
  if (!m_pList) return 1;
  if (!m_bCreated) {
    // A failed creation leaves the flag clear: the next call tries again.
    if (m_pList->Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST, cell, parent, GetId())) {
      m_pList->SetFont(VQDefaultGuiFont(), TRUE);
      FillList(m_pList);
      m_pList->SetCurSel(0);
      m_bCreated = 1;
    }
  }
  if (m_bCreated && m_pList->m_hWnd) {
    const CRect r(cell);
    // The list is moved even when it is about to be hidden. The grid then passes the newly chosen
    // row's cell, and the next call that shows the list puts it back in place.
    m_pList->SetWindowPos(nullptr, r.left + 1, r.top, r.Width(), kDroppedHeight,
                          SWP_NOZORDER | SWP_NOACTIVATE);
    m_pList->ShowWindow(show == 1 ? SW_SHOW : SW_HIDE);
    m_pList->EnableWindow(show == 1);
  }
  return 1;
}

void VQComboItem::SetValue(int value) {
  // A value set before the list window exists is dropped, not kept for later.
  if (!m_bCreated || !m_pList || !m_pList->m_hWnd) return;
  const int count = m_pList->GetCount();
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(m_pList->GetItemData(i)) == value) {
      m_pList->SetCurSel(i);
      return;
    }
  }
}

void VQComboItem::Activate() {
  if (m_bCreated && m_pList && m_pList->m_hWnd) m_pList->SetFocus();
}

BOOL VQComboItem::FillList(VQItemCombo*) { return 1; }
