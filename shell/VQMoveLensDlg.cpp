/*
 * Turns a choice among radio buttons into a negative target code, preselected from the waist the
 * system reports for the lens, and lets that code decide both whether the position field shows and
 * whether OK validates it.
 */
#include "shell/VQMoveLensDlg.h"

#include <string>

#include "core/VQSystem.h"
#include "resources/ids_small.h"
#include "shell/VQApp.h"
#include "shell/VQViewManager.h"

namespace {
constexpr int kCustom = -5;
// The radio button of a target (-1 .. -5) and back.
int RadioOf(int target) { return static_cast<int>(IDC_MOVE_X_WAIST) - 1 - target; }
// The targets count down while the button ids count up: -1 gives IDC_MOVE_X_WAIST itself, -5 gives
// IDC_MOVE_X_WAIST + 4, so the button ids must stay consecutive and in this order.
int TargetOf(int radio) { return static_cast<int>(IDC_MOVE_X_WAIST) - 1 - radio; }
}  // namespace

VQMoveLensDlg::VQMoveLensDlg(CWnd* pParent) : VQShellDialog(IDD_MOVE_LENS, pParent) {}

void VQMoveLensDlg::DoDataExchange(CDataExchange* pDX) {
  VQShellDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MOVE_POSITION_SPIN, m_spin);
  if (!pDX->m_bSaveAndValidate || m_nTarget == kCustom) {
    DDX_Text(pDX, IDC_MOVE_POSITION, m_nPosition);
    DDV_MinMaxInt(pDX, m_nPosition, 0, kMaxPosition);
  }
}

BOOL VQMoveLensDlg::OnInitDialog() {
  VQApp* app = GetVQApp();
  VQViewManager* manager = app ? app->GetViewManager() : nullptr;
  if (VQSystem* system = manager ? manager->GetSystem(-2) : nullptr) {
    if (system->IsLensAtWaistX()) m_nTarget = -1;
    else if (system->IsLensAtWaistY()) m_nTarget = -2;
    if (system->IsLensAtWaistR()) m_nTarget = -3;
  }
  // The base call runs the data exchange, which attaches m_spin; the range can be set only after
  // it.
  VQShellDialog::OnInitDialog();
  m_spin.SetRange32(0, kMaxPosition);
  m_spin.SetPos(0);
  if (CWnd* custom = GetDlgItem(IDC_MOVE_CUSTOM))
    custom->SetWindowText(custom->GetWindowText() + " ( 0 - " + std::to_string(kMaxPosition) + " )");
  // A lens at no waist leaves the target as it was; with the default 0 no button is checked.
  if (m_nTarget < 0) CheckRadioButton(IDC_MOVE_X_WAIST, IDC_MOVE_CUSTOM, RadioOf(m_nTarget));
  ShowPosition();
  return TRUE;
}

void VQMoveLensDlg::ShowPosition() {
  const BOOL custom = m_nTarget == kCustom;
  for (UINT id : {IDC_MOVE_POSITION, IDC_MOVE_POSITION_SPIN})
    if (CWnd* w = GetDlgItem(static_cast<int>(id))) {
      w->ShowWindow(custom ? SW_SHOW : SW_HIDE);
      w->EnableWindow(custom);
    }
}

BOOL VQMoveLensDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED && id >= static_cast<int>(IDC_MOVE_X_WAIST) &&
      id <= static_cast<int>(IDC_MOVE_CUSTOM)) {
    m_nTarget = TargetOf(id);
    ShowPosition();
    return TRUE;
  }
  return VQShellDialog::OnCommand(wParam, lParam);
}

void VQMoveLensDlg::OnOK() {
  // A custom position outside 0 to kMaxPosition fails the validation, and the dialog stays open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}
