// The row kinds of the property grid that are not lists: header rows, button rows, spin
// rows (an up-down control with its edit) and numeric rows (a numeric edit). The list
// kinds are in VQChoiceLists.h.
#pragma once

#include <string>

#include "shell/VQItemEditors.h"
#include "shell/VQNumericEdit.h"
#include "shell/VQPropertyItem.h"

// A header row ("Plot :"): its name in bold, no value, no editor, never highlighted.
class VQTextItem : public VQPropertyItem {
 public:
  explicit VQTextItem(UINT id = 0) : VQPropertyItem(id) {}
  BOOL Draw(LPDRAWITEMSTRUCT lpDrawItemStruct, int column) override;
};

// A row with a push button 40 pixels wide at the right of its value cell; the cell keeps
// the text the panel set.
class VQButtonItem : public VQPropertyItem {
 public:
  static constexpr int kButtonWidth = 40;

  explicit VQButtonItem(UINT id);
  ~VQButtonItem() override;

  BOOL ShowEditor(BOOL show, CWnd* parent, const RECT& cell, int flag) override;
  void Activate() override;
  // The button's caption; answers 0 (nothing set) before the button exists.
  BOOL SetText(const char* caption);

  CButton* GetButton() { return m_bCreated ? &m_button : nullptr; }

 protected:
  int m_bCreated;
  VQItemButton m_button;
};

// A row with an up-down control (20 pixels at the right of the cell) and its edit, which
// shows the position. The range and the start position are set before the row is shown;
// the control keeps the position the user sets.
class VQSpinItem : public VQPropertyItem {
 public:
  static constexpr int kSpinWidth = 20;

  explicit VQSpinItem(UINT id);
  ~VQSpinItem() override;

  // Column 1, once the control exists: the position, "%d" of its low 16 bits.
  BOOL GetValueText(int column, std::string& text) override;
  BOOL ShowEditor(BOOL show, CWnd* parent, const RECT& cell, int flag) override;
  // The position; nothing before the control exists.
  void SetValue(int value) override;
  // The focus to the edit with all its text selected.
  void Activate() override;

  // Both bounds, applied at once when the control exists.
  void SetRange(int lower, int upper);
  // The position the control starts with; used only when the control is made.
  void SetPos(int pos) { m_nStart = pos; }
  int GetStartPos() const { return m_nStart; }
  void GetStoredRange(int& lower, int& upper) const { lower = m_nLower, upper = m_nUpper; }

  CSpinButtonCtrl* GetSpin() { return m_bCreated ? &m_spin : nullptr; }
  CEdit* GetEdit() { return m_bCreated ? &m_edit : nullptr; }

 protected:
  CEdit m_edit;
  int m_nStart;
  int m_nUpper;
  int m_nLower;
  VQItemSpin m_spin;
  int m_bCreated;
};

// A row whose value is a decimal number typed into a numeric edit (no border) over the
// whole value cell; the edit reports the number after every change of its text.
class VQNumberItem : public VQPropertyItem {
 public:
  VQNumberItem(UINT id, int integerDigits, int decimalDigits, BOOL minusAllowed);
  ~VQNumberItem() override;

  // Column 1, once the edit exists: its text.
  BOOL GetValueText(int column, std::string& text) override;
  BOOL ShowEditor(BOOL show, CWnd* parent, const RECT& cell, int flag) override;
  // The focus to the edit with all its text selected.
  void Activate() override;
  // The edit's text (which the edit then reports); answers 0 before the edit exists.
  BOOL SetText(const char* text);

  VQNumericEdit* GetEdit() { return m_bCreated ? &m_edit : nullptr; }

 protected:
  int m_bCreated;
  VQNumericEdit m_edit;
};
