// Resource ids of the pointing-stability mode: the panel's template, and the rows of its
// property grids (a row id is also the number of the row's help text).
#pragma once

#include "resources/ids_strings.h"

// The pointing panel (live and file): a form with the property grid and the description
// box under it (IDC_PROPERTY_GRID, IDC_PROPERTY_HELP).
constexpr unsigned IDD_POINTING_PARAM = 114;

// Rows of the pointing panels, and the notification of the plot views' statistics.
constexpr unsigned VQROW_PT_MODE = IDS_HELP_PT_MODE;              // 15100
constexpr unsigned VQROW_PT_OPTION = IDS_HELP_PT_OPTION;          // 15101
constexpr unsigned VQROW_PT_FILTER = IDS_HELP_PT_FILTER;          // 15102
constexpr unsigned VQROW_PT_AUX = IDS_HELP_PT_AUX;                // 15103, no row of its own
constexpr unsigned VQROW_PT_CURSOR = IDS_HELP_PT_CURSOR;          // 15104
constexpr unsigned VQROW_PT_DISTANCE = IDS_HELP_PT_DISTANCE;      // 15105
constexpr unsigned VQROW_PT_STATISTICS = 15106;                   // no help text
constexpr unsigned VQROW_PT_HOURS = IDS_HELP_PT_HOURS;            // 15107
constexpr unsigned VQROW_PT_MINUTES = IDS_HELP_PT_MINUTES;        // 15108
constexpr unsigned VQROW_PT_START = IDS_HELP_PT_START;            // 15109
constexpr unsigned VQROW_PT_FULL_SCALE = IDS_HELP_PT_FULL_SCALE;  // 15110
constexpr unsigned VQROW_PT_CLOSE = IDS_HELP_PT_CLOSE;            // 15111
