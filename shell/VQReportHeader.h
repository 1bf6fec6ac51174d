// The identification on every printed result page: the report pages' header block (time
// of printing, scan head, lens, detector, clip levels, azimuth, optics, software and
// library revisions) and the plots' footer line with the information panes of the main
// window's status bar, each in a frame of its own.
#pragma once

class CDC;
class CStatusBar;
class VQSystem;

// Draws the block with its top line at (x, y) in the DC's font, colour, background mode
// and alignment (nothing is selected) in a mapping whose y grows upwards; y comes back as
// the position of the line below the block. The identity and settings come from the
// current mode's data set, the library version from the live data set's device (empty
// without one); the time from the replaceable wall clock.
void DrawReportHeader(CDC* pDC, int x, int& y, float azimuth);
// The same from the given data sets (live may be null: no library version).
void DrawReportHeader(CDC* pDC, int x, int& y, float azimuth, const VQSystem& current, const VQSystem* live);

// Draws the footer line whose lower edge lies at bottom (y grows downwards) in
// VQRES_FONT_10, VQRES_PEN_PLOT2 and the plot colour, and restores what it selected: one
// frame for every pane of the main frame's status bar but the first and the last three.
void PrintStatusBarFooter(CDC* pDC, int bottom);
// The same for the given status bar (null: no frames).
void PrintStatusBarFooter(CDC* pDC, int bottom, const CStatusBar* pBar);
