/*
 * Loads the menu anew for each request, turns a keyboard request's position into screen
 * coordinates and discards the menu once the popup has closed.
 */
#include "modes/propagation/VQPropContextMenu.h"

#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "resources/ids_frame.h"

void VQPropTrackContextMenu(CWnd& view, CPoint point) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_CONTEXT)) return;
  if (point.x == -1 && point.y == -1) {
    point = CPoint(0, 0);
    view.ClientToScreen(&point);
  }
  if (CMenu* popup = menu.GetSubMenu(0))
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, AfxGetMainWnd());
  menu.DestroyMenu();
}
