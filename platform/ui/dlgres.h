// The dialog-template record of the resource library (RT_DIALOG): plain data with plain
// pointers, since the library lives in the process. Positions and sizes are dialog units
// of the template's font. The resource library includes this header alone.
#pragma once

#include "platform/ui/ctlstyles.h"
#include "platform/ui/winmsg.h"

struct VQDialogItem {
  const char* windowClass;  // "STATIC", "BUTTON", "EDIT", ... (ctlstyles.h)
  const char* text;         // "#id" names the image of an SS_BITMAP or SS_ICON static
  UINT id;
  DWORD style;
  short x, y, cx, cy;  // dialog units
  DWORD exStyle = 0;
};

struct VQDialogTemplate {
  DWORD style;  // WS_ / DS_ bits; WS_VISIBLE shows the dialog when it is created
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
  const char* caption;
  const char* fontFace;  // null: the default dialog font
  WORD pointSize;
  const VQDialogItem* items;
  UINT itemCount;
};
