// The wavelength dialog (template 103): the operator confirms the operating wavelength
// within the range that both the lens and the detector allow. For a doublet lens it shows
// the deviation of the lens's adjustment from its target twice a second and allows OK only
// within the tolerance. It also offers the change to another lens or detector stored in
// the head: a completed change ends the dialog at once with OK and the changed flag set.
//
// The callers (the start-up and the wavelength command) fill the fields before the modal
// run and read the result, the wavelength, the changed flag and the new lens and detector
// fields after it. Every device call goes through the data set's SetWavelength.
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "shell/VQAccessoryLists.h"
#include "shell/VQNumericEdit.h"

class VQSystem;
namespace vqcore {
struct WavelengthDialogRequest;
}

class VQWavelengthDlg : public CDialog {
 public:
  explicit VQWavelengthDlg(CWnd* pParent = nullptr);

  // Turns the live reading on (a doublet) or off; before the modal run.
  void SetLiveReading(BOOL live) { m_bLiveReading = live; }
  // Every field the callers fill, from the request.
  void Fill(const vqcore::WavelengthDialogRequest& request);

  VQSystem* m_pSystem = nullptr;  // the live data set
  std::string m_strHeadName, m_strHeadSerial;
  std::string m_strLensName, m_strLensSerial;
  std::string m_strDetectorName, m_strDetectorSerial;
  std::string m_strRange = "Wavelength:";
  double m_dMinWavelength = 0.0, m_dMaxWavelength = 0.0;  // both ends accepted
  double m_dWavelength = 632.8;
  BOOL m_bChanged = FALSE;
  VQAccessoryChoice m_newLens;      // a completed lens change (name empty: none)
  VQAccessoryChoice m_newDetector;  // a completed detector change
  double m_dLiveTolerance = 0.1;    // percent

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnChangeWavelength();
  void OnTimer(UINT_PTR nIDEvent);
  void OnChangeLens();
  void OnChangeDetector();
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // What the name controls show: the lens name up to its first ":", the detector name up
  // to its last blank (each whole when it has none).
  static std::string ShownLensName(const std::string& name);
  static std::string ShownDetectorName(const std::string& name);

 private:
  // The wavelength with this step and the live flag. *refused tells a setting the library
  // refused (answer 8 without a deviation) from a deviation.
  int SendWavelength(float& step, bool* refused = nullptr);
  void StopTimer();
  void EndIfChanged();

  BOOL m_bLiveReading = FALSE;
  bool m_bOpen = false;  // the controls are filled: a change of the entry is the operator's
  UINT_PTR m_nTimer = 0;
  VQNumericEdit m_editWavelength{5, 1, FALSE};
};
