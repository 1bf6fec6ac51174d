// The window messages between the parts of the user interface (views, panels, the main
// frame, the view manager, worker threads). wParam and lParam are as each line says;
// pointers in them are valid only during a sent message.
#pragma once

#include "platform/win/win32.h"

// A live panel or plot view reports a changed row (row id, value) to the main frame.
constexpr UINT VQM_ITEMCHANGED = WM_USER + 10;
// The view manager passes a changed row (row id, value) to every view.
constexpr UINT VQM_PARAMCHANGED = WM_USER + 11;
// Run (1) or hold (0), with the current mode.
constexpr UINT VQM_RUNSTATE = WM_USER + 12;
// Measurement cursor one step back (0) or forward (1), with the current mode.
constexpr UINT VQM_CURSORSTEP = WM_USER + 13;
// The view manager asks the live panels to select a row and set its value (-1: select only).
constexpr UINT VQM_SETITEM = WM_USER + 14;
// Second-moment settings changed.
constexpr UINT VQM_SECMOMREFRESH = WM_USER + 15;
// The active mode's plot view completes the [HEADER] of an open data file and appends its sections.
constexpr UINT VQM_WRITEDATAFILE = WM_USER + 16;
// VQM_ITEMCHANGED from a file-mode panel or plot view.
constexpr UINT VQM_FILEITEMCHANGED = WM_USER + 17;
// VQM_PARAMCHANGED to the views of the current file mode.
constexpr UINT VQM_FILEPARAMCHANGED = WM_USER + 18;
// A new file view loads its content from the opened file.
constexpr UINT VQM_READDATAFILE = WM_USER + 19;
// VQM_SETITEM of a file mode.
constexpr UINT VQM_FILESETITEM = WM_USER + 20;
// The multiple-focus worker tells its wizard page that a run is done.
constexpr UINT VQM_RUNCOMPLETED = WM_USER + 21;
// The multiple-focus worker asks its wizard page to run the notes dialog.
constexpr UINT VQM_EDITNOTES = WM_USER + 22;
// A plot view, while printing, asks the main frame for the results report page.
constexpr UINT VQM_PRINTRESULTS = WM_USER + 23;
