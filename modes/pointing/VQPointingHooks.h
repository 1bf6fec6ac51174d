// What the pointing views need of the program around them: the live data set and the one
// of the mode shown now (an opened file's while its mode is current), from the view
// manager; the footer of printed pages; and the window timer that paces a run.
// Tests put in data sets, a footer and a timer that they tick themselves. Views ask at
// every use and keep no pointer: a file's data set goes when the file is closed. All of
// it belongs to the GUI thread.
#pragma once

#include <functional>

#include "platform/ui/winmsg.h"

class CDC;
class CWnd;
class VQSystem;

namespace vqpointing {

// The live data set (the view manager's GetSystem(0)), or null.
VQSystem* LiveSystem();
// The data set of the current mode (the view manager's GetSystem(-2)), or null.
VQSystem* CurrentSystem();
// Where CurrentSystem comes from instead of the view manager (empty: the view manager);
// answers the previous source.
using SystemSource = std::function<VQSystem*()>;
SystemSource SetCurrentSystemSource(SystemSource source);

// Draws the footer of a printed page, ending at the bottom (logical units): the main
// frame's status-bar panes, or what a test installs instead. Answers the previous footer.
using PrintFooter = std::function<void(CDC* dc, int bottom)>;
PrintFooter SetPrintFooter(PrintFooter footer);
void DrawPrintFooter(CDC* dc, int bottom);

// The views' context menu: the first pop-up of menu 130 at the screen point (from the
// keyboard, a coordinate -1: the view's corner), its commands to the main window.
void TrackContextMenu(CWnd& view, POINT point);

// The timer of a view: set (answers the id, 0 on failure; the same id replaces the timer)
// and kill. Empty members use the window's own timers. Answers the previous pair.
struct RunTimer {
  std::function<UINT_PTR(CWnd& view, UINT_PTR id, UINT elapseMs)> set;
  std::function<BOOL(CWnd& view, UINT_PTR id)> kill;
};
RunTimer SetRunTimer(RunTimer timer);
UINT_PTR SetViewTimer(CWnd& view, UINT_PTR id, UINT elapseMs);
BOOL KillViewTimer(CWnd& view, UINT_PTR id);

}  // namespace vqpointing
