/*
 * Runs the dialog around one value, the wavelength, and keeps the data set in step with it. Fill
 * must come before the modal run; OnInitDialog then loads the controls, sends the wavelength once
 * and starts the timer. From there each valid edit, and with live reading each tick, goes through
 * SendWavelength, and the answer to a tick drives the shown deviation and the OK button. The run
 * ends with OK through the range check in OnOK, or through EndIfChanged after a new lens or
 * detector.
 */
#include "shell/VQWavelengthDlg.h"

#include <cmath>

#include "core/VQDeviceLock.h"
#include "core/VQMessage.h"
#include "core/VQStartupHooks.h"
#include "core/VQSystem.h"
#include "core/VQUsbDevice.h"
#include "platform/win/crt.h"
#include "platform/win/resource.h"
#include "resources/ids_accessories.h"
#include "resources/ids_strings.h"
#include "shell/VQAccessoryLists.h"
#include "shell/VQDrawResources.h"

namespace {
constexpr UINT_PTR kLiveTimer = 9012;  // VQ_TIMER_ID
constexpr UINT kLivePeriodMs = 500;
}  // namespace

BEGIN_MESSAGE_MAP(VQWavelengthDlg, CDialog)
ON_EN_CHANGE(IDC_WL_WAVELENGTH, OnChangeWavelength)
ON_BN_CLICKED(IDC_WL_CHANGE_LENS, OnChangeLens)
ON_BN_CLICKED(IDC_WL_CHANGE_DETECTOR, OnChangeDetector)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

VQWavelengthDlg::VQWavelengthDlg(CWnd* pParent) : CDialog(IDD_WAVELENGTH, pParent) {}

std::string VQWavelengthDlg::ShownLensName(const std::string& name) { return name.substr(0, name.find(':')); }

std::string VQWavelengthDlg::ShownDetectorName(const std::string& name) {
  const std::string::size_type blank = name.rfind(' ');
  // Trailing blanks must be gone before this cut, as OnInitDialog sees to: "Si 2" gives "Si", but
  // "Si 2 " would lose just its last blank.
  return blank == std::string::npos ? name : name.substr(0, blank);
}

void VQWavelengthDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WL_WAVELENGTH, m_editWavelength);
  DDX_Text(pDX, IDC_WL_WAVELENGTH, m_dWavelength);
  DDX_Text(pDX, IDC_WL_HEAD_NAME, m_strHeadName);
  DDX_Text(pDX, IDC_WL_HEAD_SERIAL, m_strHeadSerial);
  DDX_Text(pDX, IDC_WL_LENS_SERIAL, m_strLensSerial);
  DDX_Text(pDX, IDC_WL_DETECTOR_SERIAL, m_strDetectorSerial);
  DDX_Text(pDX, IDC_WL_RANGE, m_strRange);
}

BOOL VQWavelengthDlg::OnInitDialog() {
  while (!m_strDetectorName.empty() && m_strDetectorName.back() == ' ') m_strDetectorName.pop_back();
  CDialog::OnInitDialog();
  if (!m_bLiveReading) {
    for (int id : {IDC_WL_LIVE, IDC_WL_LIVE_LABEL}) {
      if (CWnd* w = GetDlgItem(id)) {
        w->ShowWindow(SW_HIDE);
        w->EnableWindow(FALSE);
      }
    }
  }
  if (VQDrawResources* res = GetDrawResources()) {
    if (CWnd* live = GetDlgItem(IDC_WL_LIVE)) live->SetFont(res->GetFont(VQRES_FONT_48));
  }
  SetDlgItemText(IDC_WL_LENS_NAME, ShownLensName(m_strLensName).c_str());
  SetDlgItemText(IDC_WL_DETECTOR_NAME, ShownDetectorName(m_strDetectorName).c_str());
  {
    vqcore::BusyScope busy(m_bLiveReading != 0);
    // This first answer is dropped; with live reading, the ticks that follow show theirs.
    float step = 0.0f;
    SendWavelength(step);
  }
  m_nTimer = SetTimer(kLiveTimer, kLivePeriodMs);
  // Set last, because filling the edit control above also raises the change notice, which
  // OnChangeWavelength ignores until now.
  m_bOpen = true;
  return TRUE;
}

int VQWavelengthDlg::SendWavelength(float& step, bool* refused) {
  if (refused) *refused = false;
  if (!m_pSystem) return VQDEV_FAILED;
  VQDeviceLock lock;  // the answer and the library's text of the same call
  const int r = m_pSystem->SetWavelength(m_dWavelength, &step, m_bLiveReading ? 1 : 0);
  if (refused && r == VQDEV_WAVELENGTH_NOT_REACHED) {
    // With no device, or one of another class, the cast gives null and refused stays false, so the
    // answer counts as a deviation.
    auto* usb = dynamic_cast<VQUsbDevice*>(m_pSystem->GetDevice());
    *refused = usb && usb->LastWavelengthFailed();
  }
  return r;
}

void VQWavelengthDlg::OnChangeWavelength() {
  if (!m_bOpen) return;
  // A failed exchange may have touched the member, so the old value is put back and the next tick
  // goes on sending it.
  const double before = m_dWavelength;
  if (!UpdateData(TRUE)) {
    m_dWavelength = before;
    return;
  }
  float step = 0.0f;
  SendWavelength(step);
}

void VQWavelengthDlg::OnTimer(UINT_PTR) {
  if (!m_bLiveReading) return;
  float step = 1.0f;
  bool refused = false;
  const int r = SendWavelength(step, &refused);
  CWnd* ok = GetDlgItem(IDOK);
  if (r == VQDEV_OK) {
    if (ok) ok->EnableWindow(TRUE);
  } else if (r == VQDEV_WAVELENGTH_NOT_REACHED && refused) {
    // No deviation to show: the library did not set the wavelength at all.
    SetDlgItemText(IDC_WL_LIVE, vqwin::LoadResourceString(IDS_WAVELENGTH_SET_FAILED).c_str());
  } else if (r == VQDEV_WAVELENGTH_NOT_REACHED) {
    SetDlgItemText(IDC_WL_LIVE, vqwin::FormatC("%5.2f", step).c_str());
    // The sign does not matter: with the default tolerance of 0.1, a step of -0.08 allows OK and
    // 0.25 blocks it.
    if (ok) ok->EnableWindow(std::fabs(static_cast<double>(step)) <= m_dLiveTolerance);
  }
}

void VQWavelengthDlg::StopTimer() {
  if (m_nTimer) KillTimer(m_nTimer);
  // Zeroed so that a second call, as from OnDestroy after OnOK, does nothing.
  m_nTimer = 0;
}

void VQWavelengthDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_dWavelength >= m_dMinWavelength && m_dWavelength <= m_dMaxWavelength) {
    StopTimer();
    EndDialog(IDOK);
    return;
  }
  ShowMessage(IDS_WAVELENGTH_RANGE, MB_OK, VQMSG_NOHELP, VQMSG_SHOW);
}

void VQWavelengthDlg::OnChangeLens() {
  ShowWindow(SW_HIDE);
  if (ChooseLensChange(m_pSystem, m_newLens)) m_bChanged = TRUE;
  EndIfChanged();
}

void VQWavelengthDlg::OnChangeDetector() {
  ShowWindow(SW_HIDE);
  if (ChooseDetectorChange(m_pSystem, m_newDetector)) m_bChanged = TRUE;
  EndIfChanged();
}

// Shown again in every case; a completed change ends the dialog at once, unchecked.
void VQWavelengthDlg::EndIfChanged() {
  ShowWindow(SW_SHOW);
  if (!m_bChanged) return;
  StopTimer();
  EndDialog(IDOK);
}

// The changed flag, the new lens and detector and the tolerance are not set here and keep what
// they held.
void VQWavelengthDlg::Fill(const vqcore::WavelengthDialogRequest& r) {
  m_pSystem = r.system;
  m_strHeadName = r.headName;
  m_strHeadSerial = r.headSerial;
  m_strLensName = r.lensName;
  m_strLensSerial = r.lensSerial;
  m_strDetectorName = r.detectorName;
  m_strDetectorSerial = r.detectorSerial;
  m_strRange = r.rangeLabel;
  m_dMinWavelength = r.minNm;
  m_dMaxWavelength = r.maxNm;
  m_dWavelength = r.wavelength;
  SetLiveReading(r.liveReading ? TRUE : FALSE);
}

void VQWavelengthDlg::OnDestroy() {
  StopTimer();
  // From here on, late change notices no longer send a wavelength.
  m_bOpen = false;
  CDialog::OnDestroy();
}
