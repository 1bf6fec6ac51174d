// The one-question choice dialogs: a group of radio buttons, one choice each. The choice
// starts at 1 with only its button checked; a click makes the button's value the choice.
#pragma once

#include "shell/VQShellDialog.h"

class VQChoiceDlg : public VQShellDialog {
 public:
  int m_nChoice = 1;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  // values[i] is the choice of the radio button firstRadio + i.
  VQChoiceDlg(UINT nIDTemplate, UINT firstRadio, const int* values, int count, CWnd* pParent);

 private:
  void Check(int choice);
  UINT m_firstRadio;
  const int* m_values;
  int m_count;
};

// Print: 1 the current mode's plot view, 4 the propagation, 2 the pointing, 3 the
// second-moment results.
class VQPrintPaneDlg : public VQChoiceDlg {
 public:
  explicit VQPrintPaneDlg(CWnd* pParent = nullptr);
};

// 1 a multiple-focus run, 2 statistics from saved focus-run files.
class VQMultiFocusChoiceDlg : public VQChoiceDlg {
 public:
  explicit VQMultiFocusChoiceDlg(CWnd* pParent = nullptr);
};

// 1 a lens setup file, 2 a detector setup file.
class VQSetupFileTypeDlg : public VQChoiceDlg {
 public:
  explicit VQSetupFileTypeDlg(CWnd* pParent = nullptr);
};
