// The accessories dialog (template 139): the lens and detector in use, the change to another
// lens or detector stored in the head, and the loading of a lens or detector setup file into
// a free slot of the head. After OK with the changed flag set the caller applies the change
// and ends the program.
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "shell/VQAccessoryLists.h"

class VQSystem;

class VQAccessoriesDlg : public CDialog {
 public:
  // system: the live data set, whose head the dialog reads and writes.
  explicit VQAccessoriesDlg(VQSystem* system, CWnd* pParent = nullptr);

  std::string m_strHeadName, m_strHeadSerial;
  std::string m_strLensName, m_strLensSerial;  // the lens text shows name and serial
  std::string m_strDetectorName, m_strDetectorSerial;
  double m_dLensMin = 0.0, m_dLensMax = 0.0, m_dDetectorMin = 0.0, m_dDetectorMax = 0.0;
  BOOL m_bChanged = FALSE;
  VQAccessoryChoice m_newLens;      // a completed lens change (name empty: none)
  VQAccessoryChoice m_newDetector;  // a completed detector change

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnChangeDetector();
  void OnChangeLens();
  void OnLoadSetupFile();
  DECLARE_MESSAGE_MAP()

 private:
  // Stores a setup file's record (kind 1 lens, 2 detector); true when the dialog ends
  // whatever the changed flag holds (a slot chosen to overwrite).
  bool LoadSetupFile(int kind, const std::string& path);
  void ShowAgain();

  VQSystem* m_pSystem;
};
