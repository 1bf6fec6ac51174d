// What every parameter panel and wizard page with a property grid does with its rows:
//   - the grid gets gridlines, full-row selection, the columns "Property" and "Value" of
//     half its client width each and DEFAULT_GUI_FONT;
//   - the rows are added in display order, each with its editor made hidden, a button's
//     caption and the value text the panel chooses (shown where the row supplies none);
//   - rows are 22 pixels high (the panel answers WM_MEASUREITEM);
//   - the description box shows the help text of the selected row (the string whose
//     number is the row id; empty for header rows), on an info-tip background;
//   - VQM_SETITEM (a live panel) or VQM_FILESETITEM (a file panel) (row id, value)
//     selects the first row with that id, gives its editor the focus and, unless the value
//     is -1, sets the value;
//   - a row's change (VQM_ITEMCHANGED from the grid) goes on to the main window, as
//     VQM_ITEMCHANGED from a live panel and VQM_FILEITEMCHANGED from a file panel;
//   - when the window is destroyed the rows are emptied and every row object is deleted.
//
// VQPropertyRows holds the rows of one grid for any window; VQGridPanel is the form view
// of a mode's panel on a template with the grid (10200) and the description box (10201).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/formview.h"
#include "shell/VQPropertyGrid.h"
#include "shell/VQPropertyItem.h"

class VQButtonItem;
class VQTextItem;

class VQPropertyRows {
 public:
  static constexpr UINT kRowHeight = 22;

  VQPropertyRows() = default;
  // Deletes the row objects that are left.
  ~VQPropertyRows();
  VQPropertyRows(const VQPropertyRows&) = delete;
  VQPropertyRows& operator=(const VQPropertyRows&) = delete;

  // The grid's style, columns and font; the rows are added to this grid from now on.
  void InitGrid(VQPropertyGrid* pGrid);
  VQPropertyGrid* GetGrid() const { return m_pGrid; }

  // Adds the row at the end and takes the object (a spin row has its range and start
  // position already). Answers the object, or null when the row could not be added (the
  // object is then deleted).
  VQPropertyItem* AddRow(VQPropertyItem* pItem, const char* name, const char* valueText = "");
  // A button row with its caption.
  VQButtonItem* AddButtonRow(VQButtonItem* pItem, const char* name, const char* caption,
                             const char* valueText = "");
  // A header row (id 0, no value).
  VQTextItem* AddHeader(const char* name);

  // The panel's answer to the grid's WM_MEASUREITEM.
  static void MeasureRow(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    lpMeasureItemStruct->itemHeight = kRowHeight;
  }
  // The help text for the grid's LVN_ITEMCHANGED; false for a notice without an item.
  bool HelpText(const NMHDR* pNMHDR, std::string& text) const;
  // The description box's colours: for that control the info-tip brush, with a frame
  // drawn round the box and the text clipped inside it; null for any other control.
  static HBRUSH DescriptionColor(CDC* pDC, CWnd* pWnd, UINT nDescriptionId);

  // The first row from the top whose id is the id, or null.
  VQPropertyItem* Find(UINT id, int* pRow = nullptr) const;
  // VQM_SETITEM: select the row, activate its editor and set the value unless it is -1.
  // Answers 1.
  LRESULT SetItem(WPARAM id, LPARAM value);

  // Empties the grid and deletes every row object.
  void DeleteAll();
  const std::vector<VQPropertyItem*>& Items() const { return m_items; }

 private:
  // The row at the end with the object's editor made hidden; -1 (the object deleted) when
  // the row cannot be added.
  int InsertRow(VQPropertyItem* pItem, const char* name);
  void FinishRow(int row, VQPropertyItem* pItem, const char* valueText);

  VQPropertyGrid* m_pGrid = nullptr;
  std::vector<VQPropertyItem*> m_items;
};

class VQGridPanel : public CFormView {
  DECLARE_DYNAMIC(VQGridPanel)
 public:
  // filePanel: the panel of an opened file's mode.
  explicit VQGridPanel(UINT nIDTemplate, BOOL filePanel = FALSE);

  const BOOL m_bFilePanel;

  VQPropertyGrid m_grid;
  std::string m_strHelp;  // the description box's text
  VQPropertyRows m_rows;

  void DoDataExchange(CDataExchange* pDX) override;
  // The form's initial update, then the grid and the rows (BuildRows).
  void OnInitialUpdate() override;
  // Adds the panel's rows through m_rows.
  virtual void BuildRows() {}

  void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  void OnGridItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  LRESULT OnSetItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnFileSetItem(WPARAM wParam, LPARAM lParam);
  // A row's change from the grid (row id, value); passes it on to the main window. A
  // panel with steps of its own overrides it.
  virtual LRESULT OnItemChanged(WPARAM wParam, LPARAM lParam);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
