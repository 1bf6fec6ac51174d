// The program's mode numbers, the panes of a mode and the timer id of the timed views.
// The type codes of data files (VQFILE_*) are the data files' own (core/VQDataFile.h).
#pragma once

#include "core/VQDataFile.h"

// Modes: 1 to 5 the live modes; every opened file is a mode of its own from 10 up.
constexpr int VQMODE_NONE = -1;  // before the first switch
constexpr int VQMODE_ALIGN = 1;
constexpr int VQMODE_PROP = 2;
constexpr int VQMODE_POINTING = 3;
constexpr int VQMODE_SECMOM = 4;
constexpr int VQMODE_USERSETUP = 5;
constexpr int VQMODE_FIRST_FILE = 10;
constexpr int VQMODE_LAST_LIVE = VQMODE_USERSETUP;

inline bool IsFileMode(int mode) { return mode >= VQMODE_FIRST_FILE; }

// The three panes of a mode: the plot (left column of the outer splitter), the panel
// (upper row of the inner splitter) and the large-font result view (its lower row).
constexpr int VQPANE_PLOT = 0;
constexpr int VQPANE_SETUP = 1;
constexpr int VQPANE_LARGEFONT = 2;
constexpr int VQPANE_COUNT = 3;

// The window-timer id of every timed view and page.
constexpr unsigned VQ_TIMER_ID = 9012;
