// A window's pixels without Qt: for tests outside the framework and for screenshots.
#pragma once

#include <string>
#include <vector>

#include "platform/win/win32.h"

class CWnd;

namespace vqui {

// The client area's paint buffer after painting what is invalid, row by row (empty for a
// window that is gone).
struct ClientPixels {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
ClientPixels GrabClientPixels(CWnd* w);

// Writes the window as the screen shows it (its children, menu bar and frame widgets
// included, and the pop-ups open over it: dropped lists, menus) to a PNG file; answers false when the window is gone or the file cannot be
// written.
bool SaveWindowPng(CWnd* w, const std::string& path);

}  // namespace vqui
