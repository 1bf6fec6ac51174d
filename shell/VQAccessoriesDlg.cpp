/*
 * Runs the accessory changes of a head and records in one flag whether any of them succeeded.
 * Changing a lens or detector hides this dialog, runs the chooser and shows the dialog again with
 * the new name. Loading a setup file reads a record, stores it in a free slot, or asks for a slot
 * to overwrite when the head is full. Each path decides for itself whether the dialog stays open
 * or ends with OK.
 */
#include "shell/VQAccessoriesDlg.h"

#include "core/VQMessage.h"
#include "core/VQSystem.h"
#include "platform/ui/commdlg.h"
#include "platform/win/crt.h"
#include "platform/win/resource.h"
#include "resources/ids_accessories.h"
#include "resources/ids_strings.h"
#include "shell/VQAccessoryLists.h"
#include "shell/VQChoiceDlgs.h"
#include "shell/VQSetupFile.h"

namespace {

void Warn(unsigned id) { ShowMessage(id, MB_OK | MB_ICONWARNING, VQMSG_NOHELP, VQMSG_SHOW); }

// The store of a setup file's record into a head slot (-1: the first free one).
template <class Record>
int Store(VQSystem* system, const Record& record, int slot);
template <>
int Store(VQSystem* system, const hwl::VQLensRecord& record, int slot) {
  // A missing data set counts as a failed store, so LoadInto needs no check of its own.
  return system ? system->StoreLensRecord(record, slot) : VQDEV_FAILED;
}
template <>
int Store(VQSystem* system, const hwl::VQDetectorRecord& record, int slot) {
  return system ? system->StoreDetectorRecord(record, slot) : VQDEV_FAILED;
}

}  // namespace

BEGIN_MESSAGE_MAP(VQAccessoriesDlg, CDialog)
ON_BN_CLICKED(IDC_ACC_CHANGE_DETECTOR, OnChangeDetector)
ON_BN_CLICKED(IDC_ACC_CHANGE_LENS, OnChangeLens)
ON_BN_CLICKED(IDC_ACC_LOAD_FILE, OnLoadSetupFile)
END_MESSAGE_MAP()

VQAccessoriesDlg::VQAccessoriesDlg(VQSystem* system, CWnd* pParent)
    : CDialog(IDD_ACCESSORIES, pParent), m_pSystem(system) {}

void VQAccessoriesDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_ACC_DETECTOR, m_strDetectorName);
  DDX_Text(pDX, IDC_ACC_LENS, m_strLensName);
}

BOOL VQAccessoriesDlg::OnInitDialog() {
  // The serials are added before the base call, whose data exchange copies both texts into the
  // controls.
  m_strLensName += " SN:" + m_strLensSerial;
  m_strDetectorName += " SN:" + m_strDetectorSerial;
  return CDialog::OnInitDialog();
}

// Brings the dialog back after a chooser and copies the members into the controls, so that a new
// name becomes visible.
void VQAccessoriesDlg::ShowAgain() {
  ShowWindow(SW_SHOW);
  UpdateData(FALSE);
}

void VQAccessoriesDlg::OnChangeDetector() {
  ShowWindow(SW_HIDE);
  // A cancelled choice leaves name and flag alone. After a completed one the dialog stays open,
  // unlike after a lens change.
  if (ChooseDetectorChange(m_pSystem, m_newDetector)) {
    m_strDetectorName = m_newDetector.name;
    m_bChanged = TRUE;
  }
  ShowAgain();
}

void VQAccessoriesDlg::OnChangeLens() {
  ShowWindow(SW_HIDE);
  // Kept in a variable because the dialog is shown again before the result decides whether it
  // ends.
  const bool finished = ChooseLensChange(m_pSystem, m_newLens);
  if (finished) {
    m_strLensName = m_newLens.name;
    m_bChanged = TRUE;
  }
  ShowAgain();
  if (finished) EndDialog(IDOK);
}

// A completed overwrite choice ends the dialog at once. Everything else, including a cancelled
// type or file dialog, reaches the last line, which ends it only if the flag is set, now or by an
// earlier detector change.
void VQAccessoriesDlg::OnLoadSetupFile() {
  VQSetupFileTypeDlg type;
  if (type.DoModal() == IDOK) {
    // Choice 2 is the detector; any other value counts as a lens. The same answer picks the file
    // filter and the kind passed on.
    const bool lens = type.m_nChoice != 2;
    CFileDialog open(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     lens ? "Lens Setup Files(*.lns)|*.lns||" : "Detector Setup Files(*.det)|*.det||");
    open.m_ofn.nFilterIndex = 1;
    if (open.DoModal() == IDOK && LoadSetupFile(lens ? 1 : 2, open.GetPathName())) {
      EndDialog(IDOK);
      return;
    }
  }
  if (m_bChanged) EndDialog(IDOK);
}

namespace {

// One kind of setup file: its record, the reader, the answer and message of a full head,
// and the list that chooses the slot to overwrite.
template <class Record, class List>
bool LoadInto(VQSystem* system, const std::string& path, int (*read)(const std::string&, Record&), int full,
              unsigned fullMessage, BOOL& changed) {
  // The result does not say whether the record was stored: it is true only after a slot was
  // confirmed in the list. A store into a free slot returns false and reports through the changed
  // flag instead.
  Record record;
  const int r = read(path, record);
  // Ends without a message here, unlike the other failures.
  if (r == VQSETUP_NOT_OPENED) return false;
  if (r == VQSETUP_READ_ERROR) {
    ShowMessage(IDS_FILE_READ_FAILED, MB_OK | MB_ICONSTOP, VQMSG_NOHELP, VQMSG_SHOW);
    return false;
  }
  if (r != VQSETUP_OK) {
    const std::string text = vqwin::LoadResourceString(IDS_SETUP_FILE_BAD);
    // The first %s is replaced by hand with the description of the problem: in "ab%scd" it is
    // found at 2, so "ab" and the rest from 4 on, "cd", enclose the description. A text without %s
    // is shown as it is.
    const size_t at = text.find("%s");
    ShowMessageText(
        at == std::string::npos ? text : text.substr(0, at) + SetupFileProblem(r) + text.substr(at + 2),
        MB_OK | MB_ICONWARNING, VQMSG_NOHELP, VQMSG_SHOW);
    return false;
  }
  const int stored = Store(system, record, -1);
  if (stored == VQDEV_OK) {
    changed = TRUE;
    return false;
  }
  // Only the answer for a full head leads on to the slot list; any other failure is reported and
  // ends the attempt.
  if (stored != full) {
    Warn(IDS_ACCESSORY_SELECT_FAILED);
    return false;
  }
  // Every slot is taken: the operator chooses the one to overwrite.
  Warn(fullMessage);
  List list(system);
  if (list.DoModal() != IDOK) return false;
  // The second store names the slot picked in the list. If it fails, the flag stays as it was, yet
  // the result is still true and the dialog ends.
  if (Store(system, record, list.m_nChosen) == VQDEV_OK) changed = TRUE;
  else Warn(IDS_ACCESSORY_SELECT_FAILED);
  return true;
}

}  // namespace

// Binds each kind to its record type, reader, full-head answer, message and slot list. These must
// be changed together: with the other kind's answer, a full head would be taken for a plain
// failure.
bool VQAccessoriesDlg::LoadSetupFile(int kind, const std::string& path) {
  return kind == 1
             ? LoadInto<hwl::VQLensRecord, VQLensSelectDlg>(
                   m_pSystem, path, &ReadLensSetupFile, VQDEV_NO_FREE_LENS_SLOT, IDS_NO_LENS_SLOT, m_bChanged)
             : LoadInto<hwl::VQDetectorRecord, VQDetectorListDlg>(m_pSystem, path, &ReadDetectorSetupFile,
                                                                  VQDEV_NO_FREE_DETECTOR_SLOT,
                                                                  IDS_NO_DETECTOR_SLOT, m_bChanged);
}
