// The change-lens wizard: three pages that guide the physical exchange of the lens. While
// the first page is shown the Up arrow moves the lens stage 50 counts forward, so that the
// lens can be reached; on the second page the Down arrow moves it back. Finish ends it with
// ID_WIZFINISH, Cancel with IDCANCEL.
#pragma once

#include "platform/ui/propsheet.h"

class VQSystem;

class VQChangeLensFirstPage : public CPropertyPage {
  DECLARE_DYNCREATE(VQChangeLensFirstPage)
 public:
  VQChangeLensFirstPage();
  BOOL OnSetActive() override;
};

class VQChangeLensSecondPage : public CPropertyPage {
  DECLARE_DYNCREATE(VQChangeLensSecondPage)
 public:
  VQChangeLensSecondPage();
  BOOL OnSetActive() override;
};

class VQChangeLensThirdPage : public CPropertyPage {
  DECLARE_DYNCREATE(VQChangeLensThirdPage)
 public:
  VQChangeLensThirdPage();
  BOOL OnSetActive() override;
};

class VQChangeLensWizardDlg : public CPropertySheet {
  DECLARE_DYNAMIC(VQChangeLensWizardDlg)
 public:
  // system: the live data set, whose device the arrow keys move (none: they move nothing).
  VQChangeLensWizardDlg(UINT nIDCaption, VQSystem* system, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  BOOL PreTranslateMessage(MSG* pMsg) override;

  static constexpr int kStep = 50;  // motor counts per key press

 private:
  void MoveLensBy(int counts);

  // The data set rather than its device: the device is taken under the device lock at each
  // move, so a device dropped meanwhile is never called.
  VQSystem* m_pSystem;
  VQChangeLensFirstPage m_first;
  VQChangeLensSecondPage m_second;
  VQChangeLensThirdPage m_third;
};
