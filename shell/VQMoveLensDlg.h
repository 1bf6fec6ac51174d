// The move-lens dialog: where the lens goes (the X, Y or R waist, the computed scan
// position, or a custom position in motor counts from 0 to 3200). It starts at the waist
// the lens stands at (the R waist before X and Y); the position is checked only for a
// custom position. The caller moves the lens after OK.
#pragma once

#include "platform/ui/commonctl.h"
#include "shell/VQShellDialog.h"

class VQMoveLensDlg : public VQShellDialog {
 public:
  static constexpr int kMaxPosition = 3200;

  explicit VQMoveLensDlg(CWnd* pParent = nullptr);

  int m_nTarget = 0;    // -1 X, -2 Y, -3 R waist, -4 scan position, -5 custom
  int m_nPosition = 0;  // motor counts, for -5
  CSpinButtonCtrl m_spin;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowPosition();
};
