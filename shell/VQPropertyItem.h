// The row objects of the property grid and of the large-font lists. One object per row,
// held as the row's item data; the window that built the rows owns the objects and
// deletes them through the virtual destructor.
//
// Every value a row reports (VQM_ITEMCHANGED, row id, value) comes from its editor: the
// item data of the chosen list entry, 0 for a button, a pointer to the up-down control's
// NMUPDOWN record, a pointer to a float for a numeric edit. The pointers are valid only
// during the call.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"

class VQItemCombo;

class VQPropertyItem {
 public:
  // The row id is the row's identity in every notification and in VQM_SETITEM, and the
  // number of its help text; header rows and large-font rows have id 0.
  explicit VQPropertyItem(UINT id);
  VQPropertyItem(const VQPropertyItem&) = delete;
  VQPropertyItem& operator=(const VQPropertyItem&) = delete;

  // Non-zero when the row supplies the cell's text itself. The grid asks for column 0 or
  // 1, the large-font list box for -1.
  virtual BOOL GetValueText(int column, std::string& text);
  // Creates the row's editor (on the first call) as a child of the parent over the cell,
  // shown and enabled, or hides and disables it. flag is always 1. Base: no editor.
  virtual BOOL ShowEditor(BOOL show, CWnd* parent, const RECT& cell, int flag);
  // Non-zero when the row painted the cell itself (column -1: the whole large-font row).
  virtual BOOL Draw(LPDRAWITEMSTRUCT lpDrawItemStruct, int column);
  virtual BOOL MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct, int column);
  // Sets the editor to a value.
  virtual void SetValue(int value);
  // Gives the keyboard focus to the editor.
  virtual void Activate();
  virtual ~VQPropertyItem();

  UINT GetId() const { return m_nId; }
  // The presentation of a large-font row.
  void SetFont(const LOGFONT& font) { m_logFont = font; }
  void SetBackColor(COLORREF color) { m_crBack = color; }
  void SetTextColor(COLORREF color) { m_crText = color; }
  const LOGFONT& GetFont() const { return m_logFont; }
  COLORREF GetBackColor() const { return m_crBack; }
  COLORREF GetTextColor() const { return m_crText; }

 protected:
  LOGFONT m_logFont;
  COLORREF m_crBack;
  COLORREF m_crText;
  UINT m_nId;
};

// A row edited with a drop-down list. The concrete kind's constructor makes the list
// object (a VQItemCombo that fills itself); the list window is made by the first
// ShowEditor.
class VQComboItem : public VQPropertyItem {
 public:
  explicit VQComboItem(UINT id);
  // Destroys the list window when it was made, then deletes the list.
  ~VQComboItem() override;

  // Column 0: none; other columns: the text of the selected entry, once the list exists.
  BOOL GetValueText(int column, std::string& text) override;
  // Makes the list on the first call (DEFAULT_GUI_FONT, FillList, entry 0 selected), then
  // lays it over the cell, 180 pixels high when opened, shown or hidden. Answers 1.
  BOOL ShowEditor(BOOL show, CWnd* parent, const RECT& cell, int flag) override;
  // Selects the first entry whose item data is the value; no such entry: nothing changes.
  void SetValue(int value) override;
  void Activate() override;
  // Called once, right after the list window is made. Every list fills itself: answers 1.
  virtual BOOL FillList(VQItemCombo* list);

  VQItemCombo* GetList() const { return m_pList; }
  BOOL IsCreated() const { return m_bCreated; }

  static constexpr int kDroppedHeight = 180;

 protected:
  int m_bCreated;
  VQItemCombo* m_pList;
};
