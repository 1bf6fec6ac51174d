/*
 * Drives the plot of an opened pointing file from window messages. The initial update copies the
 * data set's settings into m_calc; the read message then fills in the samples, rebuilds the
 * references and draws again. Panel changes go to m_calc or the view and, apart from the full
 * scale, to the current VQSystem as well, so that a later save or view sees them. There may be no
 * current system, so the pointer is tested before use.
 */
#include "modes/pointing/VQFPointingView.h"

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "modes/pointing/VQPointingFile.h"
#include "modes/pointing/VQPointingHooks.h"
#include "platform/win/crt.h"
#include "platform/win/textfile.h"
#include "resources/ids_commands.h"
#include "resources/ids_pointing.h"
#include "shell/VQMessages.h"

// Lets the framework create the view from its run-time class, which needs the default constructor.
// The base named here must match the one in the message map.
IMPLEMENT_DYNCREATE(VQFPointingView, VQPointingPlotView)

BEGIN_MESSAGE_MAP(VQFPointingView, VQPointingPlotView)
ON_WM_DESTROY()
ON_WM_WINDOWPOSCHANGED()
ON_MESSAGE(VQM_FILEPARAMCHANGED, OnFileParamChanged)
ON_MESSAGE(VQM_CURSORSTEP, OnCursorStep)
ON_MESSAGE(VQM_WRITEDATAFILE, OnWriteDataFile)
ON_MESSAGE(VQM_READDATAFILE, OnReadDataFile)
END_MESSAGE_MAP()

VQFPointingView::VQFPointingView() = default;
VQFPointingView::~VQFPointingView() = default;

void VQFPointingView::OnDestroy() { CView::OnDestroy(); }

// The settings are copied before the redraw, which depends on them. Without a current system the
// members keep their values and the redraw still runs.
void VQFPointingView::OnInitialUpdate() {
  if (VQSystem* file = vqpointing::CurrentSystem()) {
    file->GetPointingFilter(m_calc.m_filter);
    file->GetPointingMode(m_calc.m_mode);
    file->GetPointingOption(m_calc.m_option);
    file->GetPointingAuxOption(m_auxOption);
    file->GetPointingCursor(m_cursorOn);
    file->GetPointingFullScale(m_calc.m_fullScaleAngular, m_calc.m_fullScaleTranslational);
    file->GetPointingHours(m_hours);
    file->GetPointingMinutes(m_minutes);
    file->GetTransDistance(m_calc.m_transDistance);
    // The caption shows the file's azimuth before the samples are read.
    file->GetLiveAzimuth(&m_azimuth);
  }
  RedrawAndAnnounce();
}

// Nothing is read again: the file's rows live in the view.
void VQFPointingView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint == VQHINT_REFRESH) Redraw();
}

// Used for changes that can alter the statistics. The full scale row calls Redraw alone, since it
// changes the scale of the picture and not the figures.
void VQFPointingView::RedrawAndAnnounce() {
  Redraw();
  AnnounceStatistics(VQM_FILEITEMCHANGED);
}

std::string VQFPointingView::AzimuthCaption() const {
  // The byte \xB0 is the degree sign in Windows-1252. No decimals are shown: 45.4 reads as 45,
  // padded to three places.
  return vqwin::FormatC("Azimuth = %3.0f\xB0", m_azimuth);
}

// The row number selects the setting. The value is the new integer setting, except for the
// distance row, where it is a pointer. Mode, option, filter and distance mark the data set as
// modified when they differ; the auxiliary option, cursor and full scale do not.
LRESULT VQFPointingView::OnFileParamChanged(WPARAM row, LPARAM value) {
  VQSystem* file = vqpointing::CurrentSystem();
  const int v = static_cast<int>(value);
  auto changed = [file](bool differs) {
    if (file && differs) file->SetModified(1);
  };
  switch (row) {
    case VQROW_PT_MODE:
      // The comparison must come before the assignment, or the values would be equal and the
      // change would go unmarked.
      changed(v != m_calc.m_mode);
      m_calc.m_mode = v;
      if (file) file->SetPointingMode(v);
      RedrawAndAnnounce();
      break;
    case VQROW_PT_OPTION:
      changed(v != m_calc.m_option);
      // ApplyOption is used instead of a plain assignment because it also zeroes the sensor
      // references.
      m_calc.ApplyOption(v);
      if (file) file->SetPointingOption(v);
      RedrawAndAnnounce();
      break;
    case VQROW_PT_FILTER:
      changed(v != m_calc.m_filter);
      m_calc.m_filter = v;
      if (file) file->SetPointingFilter(v);
      RedrawAndAnnounce();
      break;
    case VQROW_PT_AUX:
      m_auxOption = v;
      if (file) file->SetPointingAuxOption(v);
      RedrawAndAnnounce();
      break;
    case VQROW_PT_CURSOR:
      if (file) file->SetPointingCursor(v);
      ShowCursor(v);
      break;
    case VQROW_PT_DISTANCE: {
      if (!value) break;
      // The message carries the address of a float, copied here at once. The sender must keep it
      // alive until the handler has run, and a null address is ignored.
      const float distance = *reinterpret_cast<const float*>(value);
      changed(distance != m_calc.m_transDistance);
      m_calc.m_transDistance = distance;
      if (file) file->SetTransDistance(distance);
      RedrawAndAnnounce();
      break;
    }
    case VQROW_PT_FULL_SCALE:
      // Both modes get the same code, so the chosen scale survives a switch of mode. It is not
      // stored in the data set.
      m_calc.m_fullScaleAngular = m_calc.m_fullScaleTranslational = v;
      Redraw();
      break;
    case VQROW_PT_CLOSE:
      // Posted instead of sent, so this handler returns before the close command is processed.
      if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_COMMAND, ID_DATA_CLOSE, 0);
      break;
    default: break;
  }
  return 0;
}

LRESULT VQFPointingView::OnCursorStep(WPARAM direction, LPARAM) { return StepCursor(direction); }

LRESULT VQFPointingView::OnWriteDataFile(WPARAM, LPARAM file) {
  if (!file) return 0;
  vqpointing::RunSettings run;
  run.hours = m_hours;
  run.minutes = m_minutes;
  run.azimuth = m_azimuth;
  vqpointing::WritePointingSections(*reinterpret_cast<CStdioFile*>(file), m_calc, run, false);
  // Cleared after the write: if writing throws, the data set stays marked as modified.
  if (VQSystem* current = vqpointing::CurrentSystem()) current->SetModified(0);
  return 0;
}

LRESULT VQFPointingView::OnReadDataFile(WPARAM, LPARAM file) {
  if (!file) return 0;
  CStdioFile& f = *reinterpret_cast<CStdioFile*>(file);
  try {
    // The file may already have been read past its start, and the sections are parsed from the
    // beginning.
    f.SeekToBegin();
    ReadSections(f);
  } catch (const CFileException&) {
    // Keeps what was read; the opening reader has already told the user of a bad file.
  }
  // Placed after the try block so that a partly read file also gets its references and run
  // constants.
  ComputeFileReferences();
  // The picture with the file's curves, and the statistics table with the file's numbers
  // instead of those before the read.
  RedrawAndAnnounce();
  return 0;
}

void VQFPointingView::ReadSections(CStdioFile& file) { vqpointing::ReadPointingSections(file, m_calc); }

void VQFPointingView::ParseDataLine(int section, const std::string& line) {
  vqpointing::ParsePointingLine(m_calc, section, line);
}

void VQFPointingView::ComputeFileReferences() {
  VQSystem* file = vqpointing::CurrentSystem();
  if (!file) return;
  m_calc.ComputeFileReferences(*file);
  // The azimuth is fetched again because the data set may have been filled since the initial
  // update.
  file->GetLiveAzimuth(&m_azimuth);
}

void VQFPointingView::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CView::OnWindowPosChanged(lpwndpos);
  // With SWP_NOSIZE the notification brings no new size, so cx must not be stored.
  const bool sized = lpwndpos && !(lpwndpos->flags & SWP_NOSIZE);
  if (sized && !m_skipFirstResize) {
    if (VQSystem* file = vqpointing::CurrentSystem()) {
      // The height is read back first because the setter takes both values and just the width is
      // to change.
      int width = 0, height = 0;
      file->GetAlignPaneSize(width, height);
      file->SetAlignPaneSize(lpwndpos->cx, height);
    }
  }
  // The first notification clears the flag whether or not it carried a size.
  m_skipFirstResize = 0;
}
