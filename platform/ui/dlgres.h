// The dialog-template record of the resource library (RT_DIALOG): plain data with plain
// pointers, since the library lives in the process. Positions and sizes are dialog units
// of the template's font. The resource library includes this header alone.
#pragma once

#include "platform/ui/winmsg.h"

struct VQDialogItem {
  const char* windowClass;  // "STATIC", "BUTTON", "EDIT", ...
  const char* text;
  UINT id;
  DWORD style;
  short x, y, cx, cy;  // dialog units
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

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_CENTER = 0x0800;
