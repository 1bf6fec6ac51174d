/*
 * Supplies the pointing views with a data set, a page footer and a timer, each through a
 * replaceable function object with the program's own part as the fallback. The setters swap the
 * new object in and return the old one, so a caller restores the earlier state by passing that
 * back.
 */
#include "modes/pointing/VQPointingHooks.h"

#include <utility>

#include "core/VQViewHooks.h"
#include "platform/ui/app.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"
#include "resources/ids_frame.h"
#include "shell/VQApp.h"
#include "shell/VQReportHeader.h"
#include "shell/VQViewManager.h"

namespace vqpointing {

namespace {
SystemSource g_current;
PrintFooter g_footer;
RunTimer g_timer;
}  // namespace

VQSystem* LiveSystem() { return vqcore::LiveSystem(); }

VQSystem* CurrentSystem() {
  // An installed source has the last word: when it answers null, the view manager is not asked.
  if (g_current) return g_current();
  VQApp* app = GetVQApp();
  VQViewManager* manager = app ? app->GetViewManager() : nullptr;
  return manager ? manager->GetSystem(-2) : nullptr;
}

SystemSource SetCurrentSystemSource(SystemSource source) {
  std::swap(g_current, source);
  return source;
}

PrintFooter SetPrintFooter(PrintFooter footer) {
  std::swap(g_footer, footer);
  return footer;
}

void DrawPrintFooter(CDC* dc, int bottom) {
  if (g_footer) g_footer(dc, bottom);
  else PrintStatusBarFooter(dc, bottom);
}

void TrackContextMenu(CWnd& view, POINT point) {
  CWnd* main = AfxGetMainWnd();
  CMenu menu;
  if (!main || !menu.LoadMenu(IDR_CONTEXT)) return;
  if (CMenu* popup = menu.GetSubMenu(0)) {
    if (point.x == -1 || point.y == -1) {
      point = POINT{0, 0};
      view.ClientToScreen(&point);
    }
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, main);
  }
  // The pop-up belongs to the loaded menu and is destroyed with it, so this must follow
  // TrackPopupMenu.
  menu.DestroyMenu();
}

RunTimer SetRunTimer(RunTimer timer) {
  std::swap(g_timer, timer);
  return timer;
}

UINT_PTR SetViewTimer(CWnd& view, UINT_PTR id, UINT elapseMs) {
  // Set and kill fall back separately, so a RunTimer should fill both members or neither;
  // otherwise one of the two calls goes to the window's own timer.
  return g_timer.set ? g_timer.set(view, id, elapseMs) : view.SetTimer(id, elapseMs, nullptr);
}

BOOL KillViewTimer(CWnd& view, UINT_PTR id) {
  return g_timer.kill ? g_timer.kill(view, id) : view.KillTimer(id);
}

}  // namespace vqpointing
