// The statistics tables of the pointing mode in the large-font pane: minimum, maximum, mean
// and standard deviation of the X and Y values (mr in the Angular mode, mm in the
// Translational), copied from the plot view whenever it announces new statistics
// (notification 15106 with the view, relayed by the main frame); "-" where the plot view
// computed none. Each table also prints the pointing statistics report: alone when the
// user prints from it, and as page 2 of the plot view's job (VQM_PRINTRESULTS).
// VQPointingLFView is the live mode's; VQFPointingLFView an opened pointing file's, with a
// larger title and wider cells and the settings of its file.
#pragma once

#include <string>

#include "shell/VQLargeFontView.h"

class VQPointingPlotView;
class VQSystem;

class VQPointingLFView : public VQLargeFontView {
  DECLARE_DYNCREATE(VQPointingLFView)
 public:
  VQPointingLFView();
  ~VQPointingLFView() override;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  // The report, one page, in units of 0.01 inch.
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

  // The table's cells from the statistics held now.
  void FillStatistics();
  // The statistics of the plot view (none from a live plot view that never started a run).
  void CopyStatistics(const VQPointingPlotView& plot);

  LRESULT OnParamChanged(WPARAM row, LPARAM value);
  LRESULT OnRunStateNotify(WPARAM run, LPARAM mode);
  LRESULT OnPrintResults(WPARAM dc, LPARAM info);
  void OnContextMenu(CWnd* pWnd, CPoint point);
  void OnDestroy();

  // The text of a cell (row 0..5, segment 0..3), for what the table shows.
  std::string CellText(int row, int segment) const;
  const VQLargeFontTable& Table() const { return m_table; }

  DECLARE_MESSAGE_MAP()

 protected:
  explicit VQPointingLFView(bool file);
  // The mode whose unit the cells show.
  virtual int UnitMode() const;
  // The data set the report's header describes.
  virtual VQSystem* ReportSystem() const;
  void BuildTable();
  void ApplySetting(WPARAM row, LPARAM value);

  VQLargeFontTable m_table;
  const bool m_file;
  double m_stats[8] = {};  // min X, min Y, max X, max Y, mean X, mean Y, sdev X, sdev Y
  int m_statsPresent = 0;
  int m_filter = 0;
  int m_mode = 1;
  int m_option = 2;
  int m_hours = 0, m_minutes = 0;
  float m_transDistance = 0.0f;
  float m_azimuth = 0.0f;
};

class VQFPointingLFView : public VQPointingLFView {
  DECLARE_DYNCREATE(VQFPointingLFView)
 public:
  VQFPointingLFView();

  // The table, and the file's settings for the report.
  void OnInitialUpdate() override;
  // Colours, fonts and heights again; nothing is read.
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  LRESULT OnFileParamChanged(WPARAM row, LPARAM value);
  LRESULT OnLiveMessage(WPARAM, LPARAM) { return 0; }
  DECLARE_MESSAGE_MAP()

 protected:
  int UnitMode() const override { return m_mode; }
  VQSystem* ReportSystem() const override;
};
