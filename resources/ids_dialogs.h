// Resource ids of the small shell windows: the information and confirmation dialogs and
// the splash picture.
#pragma once

// The information dialog (RT_DIALOG): its text and its check box.
constexpr unsigned IDD_INFO = 101;
constexpr unsigned IDC_INFO_TEXT = 10100;
constexpr unsigned IDC_INFO_CHECK = 10101;
// The confirmation dialog (RT_DIALOG): its check box and its text.
constexpr unsigned IDD_CONFIRM = 128;
constexpr unsigned IDC_CONFIRM_CHECK = 12800;
constexpr unsigned IDC_CONFIRM_TEXT = 12801;
// The start-up picture (RT_BITMAP).
constexpr unsigned IDB_SPLASH = 130;
