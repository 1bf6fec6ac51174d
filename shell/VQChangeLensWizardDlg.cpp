/*
 * Runs the three wizard pages and turns arrow keys into lens moves. Each page sets its own buttons
 * when it becomes active, while the sheet catches the keys ahead of the page's controls and passes
 * them to MoveLensBy.
 */
#include "shell/VQChangeLensWizardDlg.h"

#include "core/VQDeviceLock.h"
#include "core/VQSystem.h"
#include "resources/ids_accessories.h"

IMPLEMENT_DYNCREATE(VQChangeLensFirstPage, CPropertyPage)
IMPLEMENT_DYNCREATE(VQChangeLensSecondPage, CPropertyPage)
IMPLEMENT_DYNCREATE(VQChangeLensThirdPage, CPropertyPage)
IMPLEMENT_DYNAMIC(VQChangeLensWizardDlg, CPropertySheet)

VQChangeLensFirstPage::VQChangeLensFirstPage() : CPropertyPage(IDD_CHANGE_LENS_1) {}

BOOL VQChangeLensFirstPage::OnSetActive() {
  // No Back on the first page; the buttons belong to the sheet, so each page must set them anew on
  // activation.
  GetSheet()->SetWizardButtons(PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

VQChangeLensSecondPage::VQChangeLensSecondPage() : CPropertyPage(IDD_CHANGE_LENS_2) {}

BOOL VQChangeLensSecondPage::OnSetActive() {
  GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

VQChangeLensThirdPage::VQChangeLensThirdPage() : CPropertyPage(IDD_CHANGE_LENS_3) {}

BOOL VQChangeLensThirdPage::OnSetActive() {
  GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return CPropertyPage::OnSetActive();
}

VQChangeLensWizardDlg::VQChangeLensWizardDlg(UINT nIDCaption, VQSystem* system, CWnd* pParentWnd,
                                             UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage), m_pSystem(system) {
  // The sheet keeps pointers to the pages, which are members and so live as long as it does. Their
  // order gives the indexes 0 and 1 tested in PreTranslateMessage.
  AddPage(&m_first);
  AddPage(&m_second);
  AddPage(&m_third);
  SetWizardMode();
}

void VQChangeLensWizardDlg::MoveLensBy(int counts) {
  if (!m_pSystem) return;
  // The lock is taken before the device is fetched and held through the move, so that the pointer
  // stays valid between the two calls.
  VQDeviceLock lock;
  VQDevice* device = m_pSystem->GetDevice();
  if (!device) return;
  int position = 0;
  device->GetLensPosition(&position);
  // MoveLens takes an absolute target: from 1000, one Up press goes to 1050.
  device->MoveLens(position + counts);
}

BOOL VQChangeLensWizardDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    // A held key repeats WM_KEYDOWN and so moves a further step each time. The key still goes on
    // to the base class.
    if (pMsg->wParam == VK_UP && GetActiveIndex() == 0) MoveLensBy(kStep);
    else if (pMsg->wParam == VK_DOWN && GetActiveIndex() == 1) MoveLensBy(-kStep);
  }
  return CPropertySheet::PreTranslateMessage(pMsg);
}
