/*
 * Maps a run of consecutive radio button ids onto choice values through a table. The derived
 * dialogs differ only in template, first id and table; callers read m_nChoice after the dialog
 * closes.
 */
#include "shell/VQChoiceDlgs.h"

#include "resources/ids_small.h"

namespace {
// Listed in button order, so the second button gives 4 and the third 2. The count passed to the
// constructor must match the table's length.
const int kPrintChoices[] = {1, 4, 2, 3};
const int kMultiFocusChoices[] = {1, 2};
const int kSetupFileChoices[] = {1, 2};
}  // namespace

VQChoiceDlg::VQChoiceDlg(UINT nIDTemplate, UINT firstRadio, const int* values, int count, CWnd* pParent)
    : VQShellDialog(nIDTemplate, pParent), m_firstRadio(firstRadio), m_values(values), m_count(count) {}

BOOL VQChoiceDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Resets the choice on each opening, so a value set beforehand is lost.
  m_nChoice = 1;
  Check(m_nChoice);
  return TRUE;
}

void VQChoiceDlg::Check(int choice) {
  for (int i = 0; i < m_count; ++i)
    if (m_values[i] == choice)
      CheckRadioButton(static_cast<int>(m_firstRadio), static_cast<int>(m_firstRadio) + m_count - 1,
                       static_cast<int>(m_firstRadio) + i);
}

BOOL VQChoiceDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int index = id - static_cast<int>(m_firstRadio);
  // Ids outside the group give an index below 0 or from m_count up and go to the base class.
  if (HIWORD(wParam) == BN_CLICKED && index >= 0 && index < m_count) {
    m_nChoice = m_values[index];
    Check(m_nChoice);
    return TRUE;
  }
  return VQShellDialog::OnCommand(wParam, lParam);
}

VQPrintPaneDlg::VQPrintPaneDlg(CWnd* pParent)
    : VQChoiceDlg(IDD_PRINT_PANE, IDC_PRINT_PANE_FIRST, kPrintChoices, 4, pParent) {}

VQMultiFocusChoiceDlg::VQMultiFocusChoiceDlg(CWnd* pParent)
    : VQChoiceDlg(IDD_MULTI_FOCUS_CHOICE, IDC_MULTI_FOCUS_FIRST, kMultiFocusChoices, 2, pParent) {}

VQSetupFileTypeDlg::VQSetupFileTypeDlg(CWnd* pParent)
    : VQChoiceDlg(IDD_SETUP_FILE_TYPE, IDC_SETUP_FILE_FIRST, kSetupFileChoices, 2, pParent) {}
