// The records of the resource library besides dialog templates: menus (RT_MENU),
// accelerator tables (RT_ACCELERATOR) and toolbars (RT_TOOLBAR). Plain data with plain
// pointers, since the library lives in the process. Images (RT_BITMAP, RT_GROUP_ICON) are
// PNG or BMP bytes. The resource library includes this header alone.
#pragma once

#include "platform/ui/winmsg.h"

// One item of a menu template, in the order of the menu. An MF_POPUP item opens a pop-up
// whose items follow it; MF_END marks the last item of the menu or pop-up it belongs to.
// Other flags as for AppendMenu (MF_SEPARATOR, MF_GRAYED, MF_CHECKED). The text may carry
// "&" mnemonics and, after "\t", the key that an accelerator gives the command.
struct VQMenuItemRecord {
  UINT flags;
  UINT id;
  const char* text;
};
constexpr UINT MF_END = 0x0080;

struct VQMenuTemplate {
  const VQMenuItemRecord* items;
  UINT itemCount;
};

// Accelerators: key (a virtual-key code with FVIRTKEY, else a character code) and the
// shift states that must be down, and the command the key sends.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

struct VQAccelTable {
  const ACCEL* entries;
  UINT count;
};

// A toolbar: the size of one button image and the button commands in order (0 is a
// separator). The images, one per button that is no separator and in the same order, lie
// side by side in the bitmap of the same id.
struct VQToolBarTemplate {
  WORD width;
  WORD height;
  const WORD* items;
  UINT itemCount;
};
