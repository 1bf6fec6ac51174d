// Resource ids of the propagation mode: the panel's template, and the rows of its property
// grids (a row id is also the number of the row's help text).
#pragma once

#include "resources/ids_strings.h"

// The propagation panel (live and file): a form with the property grid and the
// description box under it (ids_views.h).
constexpr unsigned IDD_PROP_PARAM = 110;

// Rows of the propagation panels.
constexpr unsigned VQROW_PROP_2D_SELECT = IDS_HELP_PROP_2D_SELECT;            // 15050
constexpr unsigned VQROW_PROP_CURSOR = IDS_HELP_PROP_CURSOR;                  // 15051
constexpr unsigned VQROW_PROP_DISPLAY_SELECT = IDS_HELP_PROP_DISPLAY_SELECT;  // 15053
constexpr unsigned VQROW_PROP_DATA_SELECT = IDS_HELP_PROP_DATA_SELECT;        // 15054
constexpr unsigned VQROW_PROP_3D_PLOT = IDS_HELP_PROP_3D_PLOT;                // 15055
constexpr unsigned VQROW_PROP_MOVE_LENS = IDS_HELP_PROP_MOVE_LENS;            // 15056
constexpr unsigned VQROW_PROP_CLOSE = IDS_HELP_PROP_CLOSE;                    // 15057
