// The plot view of an opened pointing file (*.ptd): the picture of the live view,
// recomputed from the file's samples with the file panel's rows. Its data set is the one
// of the current mode (the file's), filled by the data-file reader; the view reads the
// count and the sample lines itself, rebuilds the references from the saved sample 0 and
// announces its statistics after its initial update and again after the read. Saving the
// file mode writes the panel's current rows with the samples as read; a file keeps no
// result records.
#pragma once

#include <string>

#include "modes/pointing/VQPointingPlot.h"

class CStdioFile;

class VQFPointingView : public VQPointingPlotView {
  DECLARE_DYNCREATE(VQFPointingView)
 public:
  VQFPointingView();
  ~VQFPointingView() override;

  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

  LRESULT OnFileParamChanged(WPARAM row, LPARAM value);
  // Moves the cursor of every file view that shows it, whatever the mode.
  LRESULT OnCursorStep(WPARAM direction, LPARAM mode);
  // VQM_WRITEDATAFILE (0, CStdioFile*): the file's sections after the header; the data set
  // is no longer modified.
  LRESULT OnWriteDataFile(WPARAM, LPARAM file);
  // VQM_READDATAFILE (0, CStdioFile*): the count and the samples from the file's start.
  LRESULT OnReadDataFile(WPARAM, LPARAM file);
  // The file's lines, each in its section, to ParseDataLine. A file that cannot be read to
  // its end keeps what was read.
  void ReadSections(CStdioFile& file);
  void ParseDataLine(int section, const std::string& line);
  // The references and the run's constants from the saved sample 0 and the file's data set.
  void ComputeFileReferences();
  void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  void OnDestroy();

  int GetSampleCount() const { return m_calc.m_count; }

  std::string AzimuthCaption() const override;

  DECLARE_MESSAGE_MAP()

 protected:
  int ComputePass() override { return m_calc.ComputeFilePass(); }
  bool IsLivePlot() const override { return false; }

 private:
  void RedrawAndAnnounce();
  int m_skipFirstResize = 1;
};
