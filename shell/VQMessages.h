// The messages between the parts of the user interface (above the framework's WM_USER) and
// the update hints of the views. wParam and lParam as each line says.
#pragma once

#include "platform/win/win32.h"

// A panel reports a changed row to the main frame (row id, value; for a numeric row a
// pointer to a float, valid only during the call); also the live plot views' data notice.
constexpr UINT VQM_ITEMCHANGED = WM_USER + 10;
// The view manager passes a changed row on to every view (row id, value).
constexpr UINT VQM_PARAMCHANGED = WM_USER + 11;
// Run (1) or hold (0), with the current mode.
constexpr UINT VQM_RUNSTATE = WM_USER + 12;
// The measurement cursor one step back (0) or forward (1), with the current mode.
constexpr UINT VQM_CURSORSTEP = WM_USER + 13;
// Select a row and set its value (row id, value; -1 selects only).
constexpr UINT VQM_SETITEM = WM_USER + 14;
// The second-moment settings changed.
constexpr UINT VQM_SECMOMREFRESH = WM_USER + 15;
// The active plot view writes its sections into the open data file (0, the file).
constexpr UINT VQM_WRITEDATAFILE = WM_USER + 16;
// The file-mode twins of VQM_ITEMCHANGED and VQM_PARAMCHANGED.
constexpr UINT VQM_FILEITEMCHANGED = WM_USER + 17;
constexpr UINT VQM_FILEPARAMCHANGED = WM_USER + 18;
// A new file view reads its content from the opened file (0, the file).
constexpr UINT VQM_READDATAFILE = WM_USER + 19;
// The file-mode twin of VQM_SETITEM.
constexpr UINT VQM_FILESETITEM = WM_USER + 20;
// The multiple-focus worker: a run is done; the notes dialog is wanted.
constexpr UINT VQM_RUNCOMPLETED = WM_USER + 21;
constexpr UINT VQM_EDITNOTES = WM_USER + 22;
// A plot view, while printing, asks for the results page (CDC*, CPrintInfo*).
constexpr UINT VQM_PRINTRESULTS = WM_USER + 23;

// Update hints (UpdateAllViews).
constexpr LPARAM VQHINT_LAYOUT = 0;
constexpr LPARAM VQHINT_REFRESH = 1;
constexpr LPARAM VQHINT_STAGEMOVED = 2;
