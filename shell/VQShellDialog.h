// The base of the shell's small modal dialogs: a help request (F1) in them is answered as
// handled and shows nothing.
#pragma once

#include "platform/ui/dialog.h"

class VQShellDialog : public CDialog {
 public:
  explicit VQShellDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr) : CDialog(nIDTemplate, pParentWnd) {}
  LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CDC;
// Copies the bitmap of the resource library at its own size to (x, y) of the DC; nothing
// when the bitmap is missing.
void DrawResourceBitmap(CDC& dc, UINT bitmapId, int x, int y);
