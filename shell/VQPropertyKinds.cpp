/*
 * Gives the property grid its headings, push buttons, up-down numbers and decimal numbers. An
 * editor is made by the first ShowEditor that succeeds and afterwards only moved, shown or hidden,
 * so setting a caption, value or text has no effect before that. SetRange differs: it stores its
 * limits, and the later creation applies them. While a number row has no editor, GetValueText
 * answers 0 and the grid draws the list's own text.
 */
#include "shell/VQPropertyKinds.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/gdi.h"

namespace {

// Over the cell without changing the Z order; the empty cell of the hidden creation gives
// no negative size.
void Place(CWnd& w, int x, int y, int cx, int cy) {
  w.SetWindowPos(nullptr, x, y, std::max(0, cx), std::max(0, cy), SWP_NOZORDER | SWP_NOACTIVATE);
}

void ShowAndEnable(CWnd& w, bool on) {
  w.ShowWindow(on ? SW_SHOW : SW_HIDE);
  w.EnableWindow(on ? TRUE : FALSE);
}

}  // namespace

// ---- VQTextItem --------------------------------------------------------------------------------

BOOL VQTextItem::Draw(LPDRAWITEMSTRUCT di, int column) {
  // Every path answers 1, so the grid neither paints a heading itself nor highlights it when it is
  // selected.
  if (column != 0) return 1;  // the value cell of a header stays unpainted
  auto* grid = dynamic_cast<CListCtrl*>(CWnd::FromHandle(di->hwndItem));
  CDC* dc = CDC::FromHandle(di->hDC);
  if (!grid || !dc) return 1;
  const int row = static_cast<int>(di->itemID);
  CRect cell;
  if (!grid->GetSubItemRect(row, 0, LVIR_LABEL, cell)) return 1;
  const std::string text = grid->GetItemText(row, 0);
  CFont* current = CFont::FromHandle(reinterpret_cast<HFONT>(grid->SendMessage(WM_GETFONT)));
  if (!current) current = VQDefaultGuiFont();
  LOGFONT lf{};
  if (current) current->GetLogFont(&lf);
  lf.lfWeight = FW_BOLD;
  CFont bold;
  bold.CreateFontIndirect(&lf);
  CFont* old = dc->SelectObject(&bold);
  dc->DrawText(text, &cell, 0);
  // The old font goes back before the local bold font is destroyed at the end of the function.
  if (old) dc->SelectObject(old);
  return 1;
}

// ---- VQButtonItem ------------------------------------------------------------------------------

VQButtonItem::VQButtonItem(UINT id) : VQPropertyItem(id), m_bCreated(0) {}

VQButtonItem::~VQButtonItem() {
  if (m_bCreated && m_button.m_hWnd) m_button.DestroyWindow();
}

BOOL VQButtonItem::ShowEditor(BOOL show, CWnd* parent, const RECT& cell, int) {
  if (!m_bCreated && m_button.Create("", WS_CHILD, cell, parent, GetId())) {
    m_button.SetFont(VQDefaultGuiFont(), TRUE);
    m_bCreated = 1;
  }
  if (m_bCreated && m_button.m_hWnd) {
    if (show) {
      const CRect r(cell);
      Place(m_button, r.right - kButtonWidth, r.top, kButtonWidth, r.Height());
      ShowAndEnable(m_button, true);
    } else {
      ShowAndEnable(m_button, false);
    }
  }
  return 1;
}

void VQButtonItem::Activate() {
  if (m_bCreated && m_button.m_hWnd) m_button.SetFocus();
}

BOOL VQButtonItem::SetText(const char* caption) {
  // Answers 0 while there is no button, so the caller can tell that the caption was not taken.
  if (!m_bCreated || !m_button.m_hWnd) return 0;
  m_button.SetWindowText(caption ? caption : "");
  return 1;
}

// ---- VQSpinItem --------------------------------------------------------------------------------

VQSpinItem::VQSpinItem(UINT id)
    : VQPropertyItem(id), m_nStart(-32767), m_nUpper(32767), m_nLower(-32767), m_bCreated(0) {}

VQSpinItem::~VQSpinItem() {
  // The handles are tested, not m_bCreated, since a pair of which only one window could be made
  // leaves that flag clear. The up-down goes before its buddy.
  if (m_spin.m_hWnd) m_spin.DestroyWindow();
  if (m_edit.m_hWnd) m_edit.DestroyWindow();
}

BOOL VQSpinItem::GetValueText(int column, std::string& text) {
  if (column != 1 || !m_bCreated || !m_spin.m_hWnd) return 0;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(LOWORD(static_cast<DWORD>(m_spin.GetPos()))));
  text = digits;
  return 1;
}

BOOL VQSpinItem::ShowEditor(BOOL show, CWnd* parent, const RECT& cell, int) {
  if (!m_bCreated) {
    // Each window once: a second try makes only the one that is missing.
    if (!m_spin.m_hWnd)
      m_spin.Create(WS_CHILD | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, cell, parent, GetId());
    // The edit takes the row's id plus one, so that number should not be the id of another row in
    // the same grid.
    if (!m_edit.m_hWnd) m_edit.Create(WS_CHILD | ES_NUMBER, cell, parent, GetId() + 1);
    if (m_spin.m_hWnd && m_edit.m_hWnd) {
      m_spin.SetBuddy(&m_edit);
      m_spin.SetBase(10);
      m_spin.SetRange32(m_nLower, m_nUpper);
      // An up-down control moves a position outside its range to the nearest limit: with a range
      // of 0 to 100 the default start of -32767 becomes 0.
      m_spin.SetPos(m_nStart);
      m_bCreated = 1;
    }
  }
  if (m_bCreated && m_spin.m_hWnd && m_edit.m_hWnd) {
    const CRect r(cell);
    Place(m_spin, r.right - kSpinWidth, r.top, kSpinWidth, r.Height());
    // In a cell from 100 to 220 the edit starts at 101 and is 120 - (kSpinWidth + 1) wide, so it
    // ends at 220 - kSpinWidth, just where the up-down begins.
    Place(m_edit, r.left + 1, r.top, r.Width() - (kSpinWidth + 1), r.Height() - 1);
    const bool on = show == 1;
    ShowAndEnable(m_spin, on);
    ShowAndEnable(m_edit, on);
    if (on) m_spin.SetPos(m_spin.GetPos32());  // rewrites the edit's text
  }
  return 1;
}

void VQSpinItem::SetValue(int value) {
  if (m_bCreated && m_spin.m_hWnd) m_spin.SetPos(value);
}

void VQSpinItem::Activate() {
  if (!m_bCreated || !m_edit.m_hWnd) return;
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
}

void VQSpinItem::SetRange(int lower, int upper) {
  m_nLower = lower;
  m_nUpper = upper;
  if (m_bCreated && m_spin.m_hWnd) m_spin.SetRange32(lower, upper);
}

// ---- VQNumberItem ------------------------------------------------------------------------------

VQNumberItem::VQNumberItem(UINT id, int integerDigits, int decimalDigits, BOOL minusAllowed)
    : VQPropertyItem(id), m_bCreated(0), m_edit(integerDigits, decimalDigits, minusAllowed) {}

VQNumberItem::~VQNumberItem() {
  if (m_bCreated && m_edit.m_hWnd) m_edit.DestroyWindow();
}

BOOL VQNumberItem::GetValueText(int column, std::string& text) {
  if (column != 1 || !m_bCreated || !m_edit.m_hWnd) return 0;
  text = m_edit.GetWindowText();
  return 1;
}

BOOL VQNumberItem::ShowEditor(BOOL show, CWnd* parent, const RECT& cell, int) {
  if (!m_bCreated && m_edit.Create(WS_CHILD, cell, parent, GetId())) {
    m_edit.SetFont(VQDefaultGuiFont(), TRUE);
    m_bCreated = 1;
  }
  if (m_bCreated && m_edit.m_hWnd) {
    if (show) {
      const CRect r(cell);
      Place(m_edit, r.left + 1, r.top, r.Width(), r.Height() - 1);
      ShowAndEnable(m_edit, true);
    } else {
      ShowAndEnable(m_edit, false);
    }
  }
  return 1;
}

void VQNumberItem::Activate() {
  if (!m_bCreated || !m_edit.m_hWnd) return;
  m_edit.SetFocus();
  // With the whole text selected, a typed digit replaces it; without that, a field already at its
  // digit limit would refuse the digit.
  m_edit.SetSel(0, -1);
}

BOOL VQNumberItem::SetText(const char* text) {
  if (!m_bCreated || !m_edit.m_hWnd) return 0;
  // The edit takes this as text set by the program: the digit limits are not applied, but the new
  // value is still reported as VQM_ITEMCHANGED, which the grid passes on to the panel.
  m_edit.SetWindowText(text ? text : "");
  return 1;
}
