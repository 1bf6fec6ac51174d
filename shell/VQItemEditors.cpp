/*
 * Turns the user's actions in the grid's editor controls into one message, sent synchronously to
 * the parent with the control id and a value that depends on the kind of control. Lists get their
 * entries through the virtual Fill, reached from Create or from the attach hook; m_bFilled decides
 * which of the two does it. The parent's handler runs while the control is still inside its own
 * notification.
 */
#include "shell/VQItemEditors.h"

#include <algorithm>

#include "platform/ui/gdi.h"
#include "shell/VQMessages.h"

CFont* VQDefaultGuiFont() { return CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))); }

// ---- VQItemCombo -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(VQItemCombo, CComboBox)
ON_WM_CREATE()
ON_CONTROL_REFLECT(CBN_SELENDOK, OnSelEndOk)
END_MESSAGE_MAP()

BOOL VQItemCombo::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // Set first, so that the attach hook the creation runs does not fill the list too.
  m_bFilled = 1;
  if (!CComboBox::Create(dwStyle, rect, pParentWnd, nID)) {
    m_bFilled = 0;
    return FALSE;
  }
  Fill();
  return TRUE;
}

void VQItemCombo::PreSubclassWindow() {
  // A list that a dialog template made.
  if (!m_bFilled) {
    Fill();
    m_bFilled = 1;
  }
  CComboBox::PreSubclassWindow();
}

int VQItemCombo::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  lpCreateStruct->style &= ~CBS_SORT;
  return CComboBox::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void VQItemCombo::OnSelEndOk() {
  CWnd* parent = GetParent();
  if (!parent) return;
  const int sel = GetCurSel();
  // Without a selection the parent gets CB_ERR (-1), so an entry whose own data is -1 could not be
  // told from it.
  const LPARAM data = sel == CB_ERR ? CB_ERR : static_cast<LPARAM>(GetItemData(sel));
  parent->SendMessage(VQM_ITEMCHANGED, static_cast<WPARAM>(GetDlgCtrlID()), data);
}

void VQItemCombo::Fill() {}

void VQItemCombo::AddEntries(const VQListEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int index = AddString(entries[i].text);
    if (index >= 0) SetItemData(index, static_cast<DWORD_PTR>(entries[i].data));
  }
}

void VQItemCombo::FillEntries(const VQListEntry* entries, size_t count) {
  AddEntries(entries, count);
  SetCurSel(0);
}

// ---- VQItemButton ------------------------------------------------------------------------------

BOOL VQItemButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_COMMAND)
    if (CWnd* parent = GetParent()) {
      // The handle is copied first because the handler may destroy this button; after the send, no
      // member may be used until the look-up has found the window.
      HWND self = m_hWnd;
      parent->SendMessage(VQM_ITEMCHANGED, static_cast<WPARAM>(GetDlgCtrlID()), 0);
      if (!FromHandle(self)) return TRUE;  // the panel took the button away
    }
  return CButton::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- VQItemSpin --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(VQItemSpin, CSpinButtonCtrl)
ON_NOTIFY_REFLECT_EX(UDN_DELTAPOS, OnDeltaPos)
END_MESSAGE_MAP()

BOOL VQItemSpin::OnDeltaPos(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMUPDOWN*>(pNMHDR);
  int lower = 0, upper = 0;
  GetRange(lower, upper);
  // The notice comes before the move, so the new position is worked out here: with a range of 0 to
  // 10, a step of 1 at 10 gives 11 and is not reported. An up-down control may have its lower
  // limit above its upper one, hence min and max.
  const int next = nm->iPos + nm->iDelta;
  if (next >= std::min(lower, upper) && next <= std::max(lower, upper))
    if (CWnd* parent = GetParent())
      parent->SendMessage(VQM_ITEMCHANGED, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(nm));
  if (pResult) *pResult = 0;  // the change goes ahead
  return FALSE;
}
