/*
 * Lets the operator pick one of the three lens or detector slots of a head. The shared base dialog
 * fills and watches the list, while the two derived dialogs supply the slot names and serials
 * through ReadAccessories. The two chooser functions at the end run the list and then a second
 * dialog, and hand over the selection only when both were completed.
 */
#include "shell/VQAccessoryLists.h"

#include "core/VQSystem.h"
#include "platform/ui/controls.h"
#include "resources/ids_accessories.h"
#include "resources/ids_strings.h"
#include "shell/VQChangeLensWizardDlg.h"

BEGIN_MESSAGE_MAP(VQAccessoryListDlg, CDialog)
ON_CBN_SELENDOK(IDC_LENS_LIST, OnSelEndOk)
ON_CBN_SELENDOK(IDC_DETECTOR_LIST, OnSelEndOk)
END_MESSAGE_MAP()

VQAccessoryListDlg::VQAccessoryListDlg(UINT nIDTemplate, UINT nIDList, VQSystem* system, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_pSystem(system), m_nIDList(nIDList) {}

// Looks the control up on each call, so it may be used only while the dialog window exists.
CComboBox& VQAccessoryListDlg::List() { return *static_cast<CComboBox*>(GetDlgItem(m_nIDList)); }

BOOL VQAccessoryListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Must come before the list is filled: it loads the slot arrays and the serial in use, and
  // returns the name in use as the first selection.
  m_strSelectedName = ReadAccessories();
  m_strSelectedSerial = m_strSerial;

  CComboBox& list = List();
  list.ResetContent();
  m_nPreselected = -1;
  // In slot order, up to the first slot without a name. A slot whose serial holds the
  // serial in use is the one in use (the last of them when several do).
  for (int i = 0; i < 3 && !m_strNames[i].empty(); ++i) {
    // Rows are added without gaps from slot 0, which is what lets a row number stand for a slot
    // number later.
    list.AddString((m_strNames[i] + " SN: " + m_strSerials[i]).c_str());
    if (m_strSerials[i].find(m_strSerial) != std::string::npos) m_nPreselected = i;
  }
  // With no match this is -1, which leaves the list without a selection.
  list.SetCurSel(m_nPreselected);
  if (ChoosesPreselected()) m_nChosen = m_nPreselected;
  return TRUE;
}

void VQAccessoryListDlg::OnSelEndOk() {
  const int picked = List().GetCurSel();
  // A negative index means that nothing is selected, and the arrays hold only slots 0 to 2.
  if (picked < 0 || picked > 2 || picked == m_nPreselected) return;
  m_strSelectedName = m_strNames[picked];
  m_strSelectedSerial = m_strSerials[picked];
}

void VQAccessoryListDlg::OnOK() {
  // Takes the row as the slot number, which holds as long as the list keeps the order in which it
  // was filled.
  m_nChosen = List().GetCurSel();
  EndDialog(IDOK);
}

VQLensSelectDlg::VQLensSelectDlg(VQSystem* system, CWnd* pParent)
    : VQAccessoryListDlg(IDD_LENS_SELECT, IDC_LENS_LIST, system, pParent) {}

// The serial comes from the lens in use and is later compared with the serials of the slots. Slot
// names come from the head's table, while each serial is read from its own slot. Without a data
// set the name is empty and the arrays are not filled.
std::string VQLensSelectDlg::ReadAccessories() {
  if (!m_pSystem) return std::string();
  m_pSystem->GetLensInfo(m_strName, m_nType, m_strSerial, m_dMinWavelength, m_dMaxWavelength);
  VQHeadInfo head;
  m_pSystem->GetHeadSlotNames(head);
  for (int i = 0; i < 3; ++i) {
    VQLensInfo slot;
    m_pSystem->GetLensSlot(slot, i);
    m_strNames[i] = head.lensSlotNames[i];
    m_strSerials[i] = slot.serial;
  }
  return head.currentLensName;
}

VQDetectorListDlg::VQDetectorListDlg(VQSystem* system, CWnd* pParent)
    : VQAccessoryListDlg(IDD_DETECTOR_LIST, IDC_DETECTOR_LIST, system, pParent) {}

// The detector's counterpart of the lens version; it fills the same base members, so the list code
// needs no knowledge of the kind.
std::string VQDetectorListDlg::ReadAccessories() {
  if (!m_pSystem) return std::string();
  m_pSystem->GetDetectorInfo(m_strName, m_nType, m_strSerial, m_dMinWavelength, m_dMaxWavelength);
  VQHeadInfo head;
  m_pSystem->GetHeadSlotNames(head);
  for (int i = 0; i < 3; ++i) {
    VQDetectorInfo slot;
    m_pSystem->GetDetectorSlot(slot, i);
    m_strNames[i] = head.detectorSlotNames[i];
    m_strSerials[i] = slot.serial;
  }
  return head.currentDetectorName;
}

VQDetectorPromptDlg::VQDetectorPromptDlg(CWnd* pParent) : CDialog(IDD_DETECTOR_PROMPT, pParent) {}

namespace {

// Copies the result out of the closed list dialog, whose members remain valid until the object
// goes out of scope.
void Take(const VQAccessoryListDlg& list, VQAccessoryChoice& choice) {
  choice.name = list.m_strSelectedName;
  choice.serial = list.m_strSelectedSerial;
  choice.slot = list.m_nChosen;
}

}  // namespace

bool ChooseLensChange(VQSystem* system, VQAccessoryChoice& choice) {
  VQLensSelectDlg list(system);
  if (list.DoModal() != IDOK) return false;
  VQChangeLensWizardDlg wizard(IDS_CAPTION_ACCESSORIES, system);
  // The wizard reports completion with ID_WIZFINISH rather than IDOK; any other result leaves the
  // caller's choice as it was.
  if (wizard.DoModal() != ID_WIZFINISH) return false;
  Take(list, choice);
  return true;
}

bool ChooseDetectorChange(VQSystem* system, VQAccessoryChoice& choice) {
  VQDetectorListDlg list(system);
  if (list.DoModal() != IDOK) return false;
  VQDetectorPromptDlg prompt;
  // The prompt must be confirmed before the selection is copied, so cancelling at either step
  // changes nothing for the caller.
  if (prompt.DoModal() != IDOK) return false;
  Take(list, choice);
  return true;
}
