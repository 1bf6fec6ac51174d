// The lists of the lenses (template 143) and detectors (template 140) stored in the head,
// from which the operator chooses the one to change to. Both read the data set's accessory
// in use and the head's slots when they open; after OK the caller reads the selected name
// and serial and the chosen index.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CComboBox;
class VQSystem;

// What the twins share: the list, its preselection and the choice.
class VQAccessoryListDlg : public CDialog {
 public:
  std::string m_strName, m_strSerial;  // the accessory in use
  int m_nType = 0;
  double m_dMinWavelength = 0.0, m_dMaxWavelength = 0.0;
  std::string m_strNames[3], m_strSerials[3];  // the head's slots
  int m_nPreselected = -1;                     // the slot in use, -1 when none matches
  std::string m_strSelectedName, m_strSelectedSerial;
  int m_nChosen = -1;  // the slot chosen, -1 when nothing is selected

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnSelEndOk();
  DECLARE_MESSAGE_MAP()

 protected:
  VQAccessoryListDlg(UINT nIDTemplate, UINT nIDList, VQSystem* system, CWnd* pParent);
  // Fills the fields of the accessory in use and the head's slots; answers the head's name
  // of its current entry.
  virtual std::string ReadAccessories() = 0;
  // The detector list takes its preselection as the choice from the start.
  virtual bool ChoosesPreselected() const = 0;

  CComboBox& List();

  VQSystem* m_pSystem;
  UINT m_nIDList;
};

class VQLensSelectDlg : public VQAccessoryListDlg {
 public:
  explicit VQLensSelectDlg(VQSystem* system, CWnd* pParent = nullptr);

 protected:
  std::string ReadAccessories() override;
  bool ChoosesPreselected() const override { return false; }
};

class VQDetectorListDlg : public VQAccessoryListDlg {
 public:
  explicit VQDetectorListDlg(VQSystem* system, CWnd* pParent = nullptr);

 protected:
  std::string ReadAccessories() override;
  bool ChoosesPreselected() const override { return true; }
};

// A confirmation step of the detector change (template 141); OK means go on.
class VQDetectorPromptDlg : public CDialog {
 public:
  explicit VQDetectorPromptDlg(CWnd* pParent = nullptr);
};

// A completed change: the slot chosen, with its name and serial.
struct VQAccessoryChoice {
  std::string name, serial;
  int slot = -1;
};
// The lens list, then the change-lens wizard: true when the wizard ended with Finish.
bool ChooseLensChange(VQSystem* system, VQAccessoryChoice& choice);
// The detector list, then the detector-change prompt: true after OK in both.
bool ChooseDetectorChange(VQSystem* system, VQAccessoryChoice& choice);
