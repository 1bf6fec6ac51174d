// Command ids of the program: menu items, toolbar buttons, status panes and the commands
// that views, wizards and threads send to the main frame. The framework's own commands
// (ID_FILE_PRINT, ID_APP_EXIT, ID_FILE_MRU_FILE1, ...) are in platform/ui/winmsg.h.
#pragma once

#include "resources/ids_strings.h"

// ---- Data files ------------------------------------------------------------------------------
constexpr unsigned ID_DATA_SAVE = 20000;
constexpr unsigned ID_DATA_OPEN = 20001;
constexpr unsigned ID_DATA_CLOSE = 20002;
constexpr unsigned ID_DATA_CLOSE_ALL = 20003;
constexpr unsigned ID_DATA_QUICK_SAVE = 20004;
constexpr unsigned ID_DATA_PRINT = 20005;
constexpr unsigned ID_DATA_PRINT_PREVIEW = 20006;

// ---- Modes and views -------------------------------------------------------------------------
constexpr unsigned ID_MODE_ALIGN = 20010;
constexpr unsigned ID_MODE_PROP = 20011;
constexpr unsigned ID_MODE_POINTING = 20012;
constexpr unsigned ID_MODE_SECMOM = 20013;
constexpr unsigned ID_CUSTOMIZE = 20014;
constexpr unsigned ID_ALIGN_ZOOM = 20015;  // toolbar button with a drop-down arrow
constexpr unsigned ID_ZOOM_1X = 20016;     // items of the zoom drop-down, 1 X to 16 X
constexpr unsigned ID_ZOOM_2X = 20017;
constexpr unsigned ID_ZOOM_4X = 20018;
constexpr unsigned ID_ZOOM_8X = 20019;
constexpr unsigned ID_ZOOM_16X = 20020;
constexpr unsigned ID_MODE_USERSETUP = 20022;

// ---- Measurement -----------------------------------------------------------------------------
constexpr unsigned ID_RUN = 20030;
constexpr unsigned ID_HOLD = 20031;
constexpr unsigned ID_FOCUS_RUN = 20032;
constexpr unsigned ID_MULTI_FOCUS_RUN = 20033;
constexpr unsigned ID_MOVE_LENS = 20034;
constexpr unsigned ID_CLIP_LEVELS = 20035;
constexpr unsigned ID_SPECIAL_WEIGHTS = 20036;
constexpr unsigned ID_DEVICE_RESET = 20038;
constexpr unsigned ID_STATISTICS_WIZARD = 20050;
constexpr unsigned ID_FOCUS_REFIT = 20051;
constexpr unsigned ID_MULTI_FOCUS_CHOICE = 20052;
constexpr unsigned ID_WAVELENGTH = 20070;
constexpr unsigned ID_ACCESSORIES = 20071;
constexpr unsigned ID_OPTIONS = 20074;
constexpr unsigned ID_MOVE_TO_WAIST_X = 20090;
constexpr unsigned ID_MOVE_TO_WAIST_Y = 20091;
constexpr unsigned ID_MOVE_TO_WAIST_R = 20092;
constexpr unsigned ID_CURSOR_PREV = 20093;
constexpr unsigned ID_CURSOR_NEXT = 20094;

// ---- Help and information --------------------------------------------------------------------
constexpr unsigned ID_HELP_TOPIC7 = 20110;
constexpr unsigned ID_HELP_TOPIC8 = 20111;
constexpr unsigned ID_HELP_SUPPORT_MAIL = 20112;
constexpr unsigned ID_HELP_HOME_PAGE = 20113;
constexpr unsigned ID_TIP_OF_THE_DAY = 20114;
constexpr unsigned ID_HELP_CONTENTS = 20116;

// ---- Status panes (the pane id is the number of its string) -----------------------------------
constexpr unsigned ID_INDICATOR_BAUD = IDS_PANE_BAUD;
constexpr unsigned ID_INDICATOR_OPTICS = IDS_PANE_OPTICS;
constexpr unsigned ID_INDICATOR_HEAD = IDS_PANE_HEAD;
constexpr unsigned ID_INDICATOR_LENS = IDS_PANE_LENS;
constexpr unsigned ID_INDICATOR_DETECTOR = IDS_PANE_DETECTOR;
constexpr unsigned ID_INDICATOR_SPWTS = IDS_PANE_SPWTS;
constexpr unsigned ID_INDICATOR_ALIGNED = IDS_PANE_ALIGNED;
constexpr unsigned ID_INDICATOR_WAVELENGTH = IDS_PANE_WAVELENGTH;
constexpr unsigned ID_INDICATOR_CLIP = IDS_PANE_CLIP;
constexpr unsigned ID_INDICATOR_LENSPOS = IDS_PANE_LENSPOS;

// ---- Opened files in the menu: 20150 + the file's index ---------------------------------------
constexpr unsigned ID_OPEN_FILE_FIRST = 20150;
constexpr unsigned ID_OPEN_FILE_LAST = 20169;

// ---- Sent by views, wizards and threads --------------------------------------------------------
constexpr unsigned ID_ALIGN_FIND_PINHOLE = 15013;
constexpr unsigned ID_ALIGN_CALIBRATE = 15014;
constexpr unsigned ID_SECMOM_SETUP = 15162;
constexpr unsigned ID_SECMOM_UPDATE = 15163;
constexpr unsigned ID_DEVICE_LOST = 16000;

// ---- Context-menu commands, by mode (the rows are those of the mode's panel) -------------------
constexpr unsigned ID_CTX_ALIGN_FIRST = 20201;
constexpr unsigned ID_CTX_ALIGN_ZOOM = 20201;            // select the zoom row
constexpr unsigned ID_CTX_ALIGN_LARGE_FONT = 20202;      // select the large-font row
constexpr unsigned ID_CTX_ALIGN_PROFILE_SHOW = 20203;    // profile plot on
constexpr unsigned ID_CTX_ALIGN_PROFILE_HIDE = 20204;    // profile plot off
constexpr unsigned ID_CTX_ALIGN_WIDTH = 20205;           // select the width row
constexpr unsigned ID_CTX_ALIGN_GAIN = 20206;            // select the gain row
constexpr unsigned ID_CTX_ALIGN_DELAY = 20207;           // select the delay row
constexpr unsigned ID_CTX_ALIGN_PINHOLE = 20208;         // select the pinhole row
constexpr unsigned ID_CTX_ALIGN_PLANE = 20209;           // select the plane row
constexpr unsigned ID_CTX_ALIGN_FIND_PINHOLE = 20210;    // find-pinhole wizard
constexpr unsigned ID_CTX_ALIGN_PD_SHOW = 20211;         // power-density plot on
constexpr unsigned ID_CTX_ALIGN_PD_HIDE = 20212;         // power-density plot off
constexpr unsigned ID_CTX_ALIGN_CALIBRATE = 20213;       // power-calibration wizard
constexpr unsigned ID_CTX_ALIGN_PD_RESET = 20214;        // reset the power density
constexpr unsigned ID_CTX_ALIGN_LAST = 20261;
constexpr unsigned ID_CTX_PROP_FIRST = 20262;
constexpr unsigned ID_CTX_PROP_2D_SELECT = 20262;        // select the 2D-plot row
constexpr unsigned ID_CTX_PROP_DISPLAY_SELECT = 20263;   // select the display row
constexpr unsigned ID_CTX_PROP_DATA_SELECT = 20264;      // select the data row
constexpr unsigned ID_CTX_PROP_3D_SHOW = 20265;          // 3D plot on
constexpr unsigned ID_CTX_PROP_3D_HIDE = 20266;          // 3D plot off
constexpr unsigned ID_CTX_PROP_CURSOR_ON = 20267;        // measurement cursor on
constexpr unsigned ID_CTX_PROP_CURSOR_OFF = 20268;       // measurement cursor off
constexpr unsigned ID_CTX_PROP_EXT_CURSOR_ON = 20269;    // marked with the external cursor on
constexpr unsigned ID_CTX_PROP_EXT_CURSOR_OFF = 20270;   // marked with the external cursor off
constexpr unsigned ID_CTX_PROP_MOVE_LENS = 20271;        // move the lens to the cursor
constexpr unsigned ID_CTX_PROP_LAST = 20322;
constexpr unsigned ID_CTX_POINTING_FIRST = 20323;
constexpr unsigned ID_CTX_POINTING_MODE = 20323;         // select the mode row
constexpr unsigned ID_CTX_POINTING_OPTION = 20324;       // select the option row
constexpr unsigned ID_CTX_POINTING_FILTER = 20325;       // select the filter row
constexpr unsigned ID_CTX_POINTING_AUX_ON = 20326;       // the option of row 15103 on
constexpr unsigned ID_CTX_POINTING_AUX_OFF = 20327;      // the option of row 15103 off
constexpr unsigned ID_CTX_POINTING_CURSOR_ON = 20328;    // pointing cursor on
constexpr unsigned ID_CTX_POINTING_CURSOR_OFF = 20329;   // pointing cursor off
constexpr unsigned ID_CTX_POINTING_DISTANCE = 20330;     // select the distance row
constexpr unsigned ID_CTX_POINTING_START = 20331;        // start the run
constexpr unsigned ID_CTX_POINTING_HOURS = 20332;        // select the hours row
constexpr unsigned ID_CTX_POINTING_MINUTES = 20333;      // select the minutes row
constexpr unsigned ID_CTX_POINTING_FULL_SCALE = 20334;   // select the full-scale row
constexpr unsigned ID_CTX_POINTING_LAST = 20383;
constexpr unsigned ID_CTX_SECMOM_FIRST = 20384;
constexpr unsigned ID_CTX_SECMOM_MODE = 20384;           // select row 15150
constexpr unsigned ID_CTX_SECMOM_OPTION = 20385;         // select row 15151
constexpr unsigned ID_CTX_SECMOM_WIDTH = 20386;          // select the width row
constexpr unsigned ID_CTX_SECMOM_DELAY = 20387;          // select the delay row
constexpr unsigned ID_CTX_SECMOM_GAIN = 20388;           // select the gain row
constexpr unsigned ID_CTX_SECMOM_TRUNCATION = 20389;     // select the truncation row
constexpr unsigned ID_CTX_SECMOM_NOISE_CLIP_ON = 20390;  // noise clip on
constexpr unsigned ID_CTX_SECMOM_NOISE_CLIP_OFF = 20391; // noise clip off
constexpr unsigned ID_CTX_SECMOM_BKGND_SUB_ON = 20392;   // background subtraction on
constexpr unsigned ID_CTX_SECMOM_BKGND_SUB_OFF = 20393;  // background subtraction off
constexpr unsigned ID_CTX_SECMOM_DIAMETER = 20394;       // select the diameter row
constexpr unsigned ID_CTX_SECMOM_SETUP = 20395;          // second-moment setup wizard
constexpr unsigned ID_CTX_SECMOM_UPDATE = 20396;         // update the second moments
constexpr unsigned ID_CTX_SECMOM_LAST = 20403;
