// Resource ids of the shell's small dialogs: the About box, the tip of the day, the
// move-lens and file-notes dialogs and the three one-question choice dialogs.
#pragma once

// The About box (RT_DIALOG) and its picture (RT_BITMAP).
constexpr unsigned IDD_ABOUT = 100;
constexpr unsigned IDC_ABOUT_SYSINFO = 10000;  // starts the system-information program
constexpr unsigned IDC_ABOUT_COMPANY = 10001;
constexpr unsigned IDC_ABOUT_PICTURE = 10004;  // the frame the picture is drawn in
constexpr unsigned IDC_ABOUT_VERSION = 10006;  // the device library's version
constexpr unsigned IDB_ABOUT = 129;

// The move-lens dialog: the targets X, Y and R waist, scan position, custom position.
constexpr unsigned IDD_MOVE_LENS = 116;
constexpr unsigned IDC_MOVE_X_WAIST = 11600;
constexpr unsigned IDC_MOVE_Y_WAIST = 11601;
constexpr unsigned IDC_MOVE_R_WAIST = 11602;
constexpr unsigned IDC_MOVE_SCAN_POSITION = 11603;
constexpr unsigned IDC_MOVE_CUSTOM = 11604;
constexpr unsigned IDC_MOVE_POSITION = 11605;
constexpr unsigned IDC_MOVE_POSITION_SPIN = 11606;

// The tip of the day and its picture.
constexpr unsigned IDD_TIP = 123;
constexpr unsigned IDC_TIP_TEXT = 12300;
constexpr unsigned IDC_TIP_STARTUP = 12301;
constexpr unsigned IDC_TIP_NEXT = 12302;
constexpr unsigned IDC_TIP_PICTURE = 12303;
constexpr unsigned IDC_TIP_HEADING = 12304;
constexpr unsigned IDB_TIP = 131;

// The file-notes editor.
constexpr unsigned IDD_NOTES = 124;
constexpr unsigned IDC_NOTES_TEXT = 12400;

// The choice dialogs: their first radio button; the others follow it.
constexpr unsigned IDD_PRINT_PANE = 133;
constexpr unsigned IDC_PRINT_PANE_FIRST = 13300;
constexpr unsigned IDD_MULTI_FOCUS_CHOICE = 134;
constexpr unsigned IDC_MULTI_FOCUS_FIRST = 13400;
constexpr unsigned IDD_SETUP_FILE_TYPE = 148;
constexpr unsigned IDC_SETUP_FILE_FIRST = 14800;
