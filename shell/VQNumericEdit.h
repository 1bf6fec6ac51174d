// An edit control for a decimal number with at most a given number of digits before and
// after the decimal point and, when allowed, a leading minus. Every change of its text,
// typed, restored by the rules or set by the program, is reported to the parent as
// VQM_ITEMCHANGED (control id, pointer to a float holding the text's atof value, valid
// during the call); the parent also gets EN_CHANGE.
//
// Typed characters: digits, ".", Backspace and (when allowed) "-" pass to the edit, anything
// else beeps and is dropped; after the edit has taken the key, a text beyond the digit
// limits (a leading minus not counted), or a minus that is not the first and only one, is
// restored and the caret put back where the selection began. The Delete key applies the
// limits with the minus counted as a digit. Any other change the user makes (a paste, a
// cut, an undo) must leave a whole number within the limits, else the text before it comes
// back.
#pragma once

#include <string>

#include "platform/ui/controls.h"

class VQNumericEdit : public CEdit {
 public:
  VQNumericEdit(int integerDigits, int decimalDigits, BOOL minusAllowed);

  int m_nIntegerDigits;
  int m_nDecimalDigits;
  BOOL m_bMinusAllowed;

  void PreSubclassWindow() override;

  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  BOOL OnChange();
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The digit limits: before the first "." at most the integer digits, after it at most
  // the decimal digits.
  bool WithinLimits(std::string text, bool minusIsSign) const;
  // A whole text the user may leave: digits and points, a leading minus when allowed,
  // within the limits.
  bool Acceptable(const std::string& text) const;
  void Restore(const std::string& text, int caret);

  std::string m_lastText;  // the last text that passed the rules
  int m_lastCaret = 0;
  bool m_inKeyRule = false;    // a typed key or Delete: their own rule decides
  bool m_programText = false;  // the program sets the text: taken as it is
};
