// The result pane of the propagation mode: the focus results as tables of coloured rows
// in large type. VQExtPropLFView keeps six tables for the live data set (the current
// focus run's external, internal and transform results and their live counterparts) and
// refills them at every readings tick; VQFExtPropLFView keeps the three current-focus
// tables of an opened focus-run file, filled once from its file. Both print the
// propagation report from their current-focus tables.
#pragma once

#include "modes/propagation/VQPropTables.h"
#include "shell/VQLargeFontView.h"

class VQSystem;

class VQPropResultView : public VQLargeFontView {
  DECLARE_DYNAMIC(VQPropResultView)
 public:
  VQPropResultView(int tableCount, bool liveView);

  // The rows of every table, then the view's own first fill.
  void OnInitialUpdate() override;
  // One page: the report.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  // The results page of a plot's print job, on the plot's DC; answers 1.
  LRESULT OnPrintResults(WPARAM dc, LPARAM info);
  void OnDestroy();
  void OnContextMenu(CWnd* pWnd, CPoint point);

  int GetDataSelect() const { return m_dataSelect; }
  // The table shown now (vqprop::kInternal ...).
  int GetShownTable() const { return m_shown; }
  const VQLargeFontTable& GetTable(int table) const { return m_tables[table]; }

  DECLARE_MESSAGE_MAP()

 protected:
  virtual void FirstFill() = 0;
  // The azimuth the report's header prints.
  virtual float ReportAzimuth() = 0;
  // Attaches the table to the list and repaints.
  void Show(int table);
  // Every row's font, colours and height again, and the list's background.
  void Restyle();
  static VQSystem* SystemOf(int which);

  const int m_tableCount;
  const bool m_liveView;
  VQLargeFontTable m_tables[vqprop::kTableCount];
  vqprop::Tables<VQLargeFontItem> m_rows;  // the tables' rows by index
  int m_dataSelect = vqprop::kDataExternal;
  int m_shown = vqprop::kExternal;
};

class VQExtPropLFView : public VQPropResultView {
  DECLARE_DYNCREATE(VQExtPropLFView)
 public:
  VQExtPropLFView() : VQPropResultView(vqprop::kTableCount, true) {}

  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  LRESULT OnParamChanged(WPARAM row, LPARAM value);
  // Writes the cells of every table, then shows the selected one.
  void FillResults();

  int GetDisplaySelect() const { return m_displaySelect; }
  float GetReportAzimuth() const { return m_reportAzimuth; }

  DECLARE_MESSAGE_MAP()

 protected:
  void FirstFill() override;
  float ReportAzimuth() override { return m_reportAzimuth; }

 private:
  static VQSystem* Live();
  int m_displaySelect = vqprop::kDisplayCurrent;
  float m_reportAzimuth = 0.0f;  // of the last results shown
};

class VQFExtPropLFView : public VQPropResultView {
  DECLARE_DYNCREATE(VQFExtPropLFView)
 public:
  VQFExtPropLFView() : VQPropResultView(vqprop::kCurrentTableCount, false) {}

  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  LRESULT OnFileParamChanged(WPARAM row, LPARAM value);
  // Colours and the M² rows again from its file's data set, then the selected table.
  void FillResults();

  DECLARE_MESSAGE_MAP()

 protected:
  void FirstFill() override;
  // The azimuth of its file.
  float ReportAzimuth() override;

 private:
  VQSystem* m_file = nullptr;  // the data set of the view's file (not owned)
};
