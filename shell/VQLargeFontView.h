// The large-font result pane of every mode: a form view (template 104) whose list box
// (10400) shows the results as rows of coloured cells in large type. A row object
// (VQLargeFontItem) holds up to nine cells, each with its text, width, format and colour,
// drawn from 2 pixels right of the row's left edge in the row's font, clipped to the cell
// but not to the list box: no fill, no highlight, the list box's background shows
// through.
//
// A deriving view builds its rows once in OnInitialUpdate, after the base's:
//   BeginTable();                          // background from the drawing resources, redraw off
//   AddRowString("Waist");                 // one string per row (what a row without cells shows)
//   VQLargeFontItem* row = table.AddRow(VQRES_FONT_24);   // font and colours from the resources
//   row->AddSegment(DT_LEFT, label, 120, "2Wo");           // the cells
//   AttachTable(table);                    // row heights |lfHeight| x 1.2, item data
//   ... fill the value cells (SetSegmentText / SetSegmentColor) ...
//   EndTableUpdate();                      // redraw on, repaint
// It refreshes cells between BeginTableUpdate and EndTableUpdate, restyles after a
// settings change with RestyleTable, shows another table of the same rows with ShowTable
// (no row is inserted again), and when its window is destroyed empties the list
// (ClearList) and deletes its tables.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/formview.h"
#include "shell/VQPropertyItem.h"

// One cell of a large-font row.
struct VQTextSegment {
  std::string text;
  UINT format = 0;  // DrawText flags within the cell
  int width = 10;   // pixels
  COLORREF color = 0;
};

class VQLargeFontItem : public VQPropertyItem {
 public:
  static constexpr int kSlots = 10;
  static constexpr int kMaxSegments = 9;

  explicit VQLargeFontItem(UINT id = 0);

  // Fills the next cell; nothing when nine cells exist.
  void AddSegment(UINT format, COLORREF color, int width, const std::string& text);
  int GetSegmentCount() const { return m_nSegments; }
  // An index outside 0 .. count-1 is ignored: the setters change nothing, the getters
  // leave their output as it was.
  void SetSegmentText(int index, const std::string& text);
  void SetSegmentColor(int index, COLORREF color);
  void SetSegmentFormat(int index, UINT format);
  void SetSegmentWidth(int index, int width);
  void GetSegmentText(int index, std::string& text) const;
  void GetSegmentFormat(int index, int& format) const;
  void GetSegmentWidth(int index, int& width) const;
  void GetSegmentColor(int index, COLORREF& color) const;

  // Paints the whole row (column -1); always answers 1.
  BOOL Draw(LPDRAWITEMSTRUCT lpDrawItemStruct, int column) override;

 private:
  bool Valid(int index) const { return index >= 0 && index < m_nSegments; }
  VQTextSegment m_segments[kSlots];
  int m_nSegments;
};

class VQLargeFontListBox : public CListBox {
 public:
  VQLargeFontListBox() = default;
  ~VQLargeFontListBox() override;

  // The brush of the list box's background (the previous one is deleted).
  HBRUSH SetBkColor(COLORREF color);
  HBRUSH GetBkBrush() const { return static_cast<HBRUSH>(m_brush.GetSafeHandle()); }

  // The row's object paints it; without one (or when it declines) the row's text, else the
  // list box's string, transparent, left and top aligned.
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  CBrush m_brush;
};

// One set of row objects for the rows of a large-font list; owns them.
class VQLargeFontTable {
 public:
  VQLargeFontTable() = default;
  ~VQLargeFontTable() { DeleteAll(); }
  VQLargeFontTable(const VQLargeFontTable&) = delete;
  VQLargeFontTable& operator=(const VQLargeFontTable&) = delete;

  // A new row object (id 0) in the drawing resources' font of that id (VQRES_FONT_...),
  // with their background and plot colours.
  VQLargeFontItem* AddRow(int fontId);
  int GetCount() const { return static_cast<int>(m_rows.size()); }
  VQLargeFontItem* GetRow(int index) const;
  int GetFontId(int index) const;
  // Every row's font and colours again from the drawing resources.
  void ApplyResources();
  void DeleteAll();

  // The height of a row in that font: |lfHeight| x 1.2, truncated.
  static int RowHeight(const LOGFONT& font);

 private:
  struct Row {
    VQLargeFontItem* item;
    int fontId;
  };
  std::vector<Row> m_rows;
};

class VQLargeFontView : public CFormView {
  DECLARE_DYNCREATE(VQLargeFontView)
 public:
  VQLargeFontView();

  VQLargeFontListBox m_list;

  void DoDataExchange(CDataExchange* pDX) override;
  void OnInitialUpdate() override;

  // Rows being added keep the list box's default height: every view sets its heights.
  void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 protected:
  // Building: the background of the drawing resources, redraw off.
  void BeginTable();
  int AddRowString(const std::string& text);
  // Each row's height from its font and the table's objects as the rows' item data.
  void AttachTable(const VQLargeFontTable& table);
  void BeginTableUpdate();
  // Redraw on, the list box erased and painted at once.
  void EndTableUpdate();
  // Another table of the same rows, without inserting a row again.
  void ShowTable(const VQLargeFontTable& table);
  // After a settings change: the background, the rows' fonts, colours and heights again
  // from the drawing resources; redraw stays off until EndTableUpdate.
  void RestyleTable(VQLargeFontTable& shown);
  // Empties the list box (before the tables are deleted).
  void ClearList();
};
