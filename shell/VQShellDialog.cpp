/*
 * Answers help requests in dialogs without opening help, and paints resource bitmaps through a
 * memory DC.
 */
#include "shell/VQShellDialog.h"

BEGIN_MESSAGE_MAP(VQShellDialog, CDialog)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

LRESULT VQShellDialog::OnCommandHelp(WPARAM, LPARAM) { return TRUE; }

void DrawResourceBitmap(CDC& dc, UINT bitmapId, int x, int y) {
  CBitmap picture;
  BITMAP info{};
  if (!picture.LoadBitmap(bitmapId) || !picture.GetObject(sizeof info, &info)) return;
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(&picture);
  dc.BitBlt(x, y, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
  // Takes the picture out of the DC before both are destroyed.
  memory.SelectObject(old);
}
