/*
 * Filters what the user types or pastes into a number field and reports changes of the text to the
 * parent. Typed keys are let into the edit first and judged afterwards by OnChar or OnKeyDown,
 * which put the earlier text back; OnChange judges the changes that come by other ways. Two flags
 * tell OnChange who is changing the text, because EN_CHANGE arrives while the change is still
 * under way.
 */
#include "shell/VQNumericEdit.h"

#include "platform/win/crt.h"
#include "shell/VQMessages.h"

BEGIN_MESSAGE_MAP(VQNumericEdit, CEdit)
ON_WM_CHAR()
ON_WM_KEYDOWN()
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChange)
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

VQNumericEdit::VQNumericEdit(int integerDigits, int decimalDigits, BOOL minusAllowed)
    : m_nIntegerDigits(integerDigits), m_nDecimalDigits(decimalDigits), m_bMinusAllowed(minusAllowed) {}

void VQNumericEdit::PreSubclassWindow() {
  CEdit::PreSubclassWindow();
  m_lastText = m_hWnd ? GetWindowText() : std::string();
  m_lastCaret = 0;
}

bool VQNumericEdit::WithinLimits(std::string text, bool minusIsSign) const {
  // With 3 and 2 digits allowed, "-123.45" loses its minus, has its point at 3 and 6 - 3 - 1 = 2
  // decimals, and passes.
  if (minusIsSign && !text.empty() && text[0] == '-') text.erase(0, 1);
  const size_t point = text.find('.');
  if (point == std::string::npos) return static_cast<int>(text.size()) <= m_nIntegerDigits;
  return static_cast<int>(point) <= m_nIntegerDigits &&
         static_cast<int>(text.size() - point - 1) <= m_nDecimalDigits;
}

bool VQNumericEdit::Acceptable(const std::string& text) const {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= '0' && c <= '9') || c == '.') continue;
    if (c == '-' && i == 0 && m_bMinusAllowed) continue;
    return false;
  }
  return WithinLimits(text, true);
}

void VQNumericEdit::Restore(const std::string& text, int caret) {
  SetWindowText(text);
  SetSel(caret, caret);
}

void VQNumericEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  const bool minus = nChar == '-';
  const bool accepted =
      (nChar >= '0' && nChar <= '9') || nChar == '.' || nChar == VK_BACK || (minus && m_bMinusAllowed);
  if (!accepted) {
    MessageBeep(0);
    return;
  }
  const std::string before = GetWindowText();
  int start = 0, end = 0;
  GetSel(start, end);
  // EN_CHANGE comes from inside the call below, so the flag must be up before it. The parent
  // therefore hears a value that is refused afterwards and then, through Restore, the old one
  // again.
  m_inKeyRule = true;
  CEdit::OnChar(nChar, nRepCnt, nFlags);
  m_inKeyRule = false;
  if (!m_hWnd) return;
  const std::string after = GetWindowText();
  if (minus && (after.empty() || after[0] != '-' || (!before.empty() && before[0] == '-'))) {
    Restore(before, start);
    return;
  }
  if (!WithinLimits(after, true)) Restore(before, start);
}

void VQNumericEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  const std::string before = GetWindowText();
  int start = 0, end = 0;
  GetSel(start, end);
  const bool del = nChar == VK_DELETE;
  m_inKeyRule = del;
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
  m_inKeyRule = false;
  if (!del || !m_hWnd) return;
  // With three integer digits allowed, deleting the point of "12.34" leaves "1234", four digits,
  // so the point comes back.
  if (!WithinLimits(GetWindowText(), false)) Restore(before, start);
}

BOOL VQNumericEdit::OnChange() {
  const std::string text = GetWindowText();
  float value = static_cast<float>(vqwin::CrtAtof(text));
  if (CWnd* parent = GetParent())
    parent->SendMessage(VQM_ITEMCHANGED, static_cast<WPARAM>(GetDlgCtrlID()),
                        reinterpret_cast<LPARAM>(&value));
  // The parent's handler may have destroyed the control.
  if (!m_hWnd) return FALSE;
  if (!m_inKeyRule && !m_programText && !Acceptable(text)) {
    // A paste or another change of the user that the key rules did not see.
    Restore(m_lastText, m_lastCaret);
    return FALSE;
  }
  m_lastText = text;
  int start = 0, end = 0;
  GetSel(start, end);
  m_lastCaret = start;
  return FALSE;  // the parent hears EN_CHANGE too
}

LRESULT VQNumericEdit::OnSetText(WPARAM, LPARAM) {
  // A nested call, such as the parent setting the text while it handles the report, must not clear
  // the flag for the outer one.
  const bool outer = !m_programText;
  m_programText = true;
  const LRESULT r = Default();
  if (outer) m_programText = false;
  return r;
}
