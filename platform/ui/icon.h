// Icons: images with transparency from the resource library (RT_GROUP_ICON records hold
// PNG or BMP bytes), drawn on a DC or shown as a window's icon. An icon loaded from a
// resource is shared by every caller and lives until the program ends, as on Windows;
// DestroyIcon frees only icons made from bytes.
#pragma once

#include "platform/ui/gdi.h"
#include "platform/ui/winmsg.h"
#include "platform/win/resource.h"  // MAKEINTRESOURCE

constexpr UINT DI_NORMAL = 0x0003;

// The icon of the resource id (MAKEINTRESOURCE) of the module, or of every loaded module
// for a null module; null when there is none.
HICON LoadIcon(HINSTANCE module, LPCSTR name);
// Answers TRUE for a live icon; shared resource icons stay alive.
BOOL DestroyIcon(HICON icon);
// Draws the icon with its top-left corner at (x, y) in logical units, scaled to cx x cy
// device pixels (0: its own size).
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);

namespace vqui {
// The icon's size in pixels (0 x 0 for no icon).
CSize IconSize(HICON icon);
// An icon of the encoded image (PNG or BMP bytes); null when it cannot be decoded. Owned
// by the caller (DestroyIcon).
HICON CreateIconFromBytes(const void* bytes, size_t size);
}  // namespace vqui
