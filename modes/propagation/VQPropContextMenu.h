// The context menu of the propagation mode's views: menu 130's first sub-menu at the
// point (the view's client origin for the keyboard's (-1, -1)), left-aligned, owned by
// the main window so that its commands reach the program's command map.
#pragma once

#include "platform/ui/wnd.h"

void VQPropTrackContextMenu(CWnd& view, CPoint point);
