// The in-place editors of the property grid's rows. Each is a child of the grid with the
// row id as its control id (the buddy edit of a spin row has the id plus 1), and reports
// the user's changes to the grid as VQM_ITEMCHANGED (row id, value):
//   - a list: every confirmed choice (the entry already chosen included), with the item
//     data of the selected entry;
//   - a button: a click, with 0;
//   - an up-down control: a step that stays inside its range, with a pointer to the
//     NMUPDOWN record (a step at a bound is not reported and changes nothing).
#pragma once

#include <cstddef>

#include "platform/ui/commonctl.h"
#include "platform/ui/controls.h"

// The stock font of the editors (DEFAULT_GUI_FONT).
CFont* VQDefaultGuiFont();

// One entry of a fixed list: its text and item data.
struct VQListEntry {
  const char* text;
  int data;
};

// The base of every fixed-choice list. A list fills itself exactly once, whether the
// program creates it (Create) or a dialog template made it and the list object is attached
// to it (the data exchange). Entries stay in the order they are added: a created list
// drops CBS_SORT.
class VQItemCombo : public CComboBox {
 public:
  VQItemCombo() = default;

  int m_bFilled = 0;

  // Fills the list when the window is made; a failed creation leaves it to be filled later.
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void PreSubclassWindow() override;

  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnSelEndOk();
  DECLARE_MESSAGE_MAP()

 protected:
  // The list's own entries; the base has none.
  virtual void Fill();
  // Adds the entries in order with their item data.
  void AddEntries(const VQListEntry* entries, size_t count);
  // Adds the entries and selects entry 0.
  void FillEntries(const VQListEntry* entries, size_t count);
  template <size_t N>
  void FillEntries(const VQListEntry (&entries)[N]) {
    FillEntries(entries, N);
  }
};

class VQItemButton : public CButton {
 public:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class VQItemSpin : public CSpinButtonCtrl {
 public:
  BOOL OnDeltaPos(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
