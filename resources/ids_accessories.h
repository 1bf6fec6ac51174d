// Resource ids of the wavelength dialog and of lens and detector management: the dialogs,
// their controls and the pages of the change-lens wizard (RT_DIALOG, res_accessories.cpp).
#pragma once

// The wavelength dialog.
constexpr unsigned IDD_WAVELENGTH = 103;
constexpr unsigned IDC_WL_WAVELENGTH = 10300;  // numeric edit, nm
constexpr unsigned IDC_WL_HEAD_NAME = 10301;
constexpr unsigned IDC_WL_HEAD_SERIAL = 10302;
constexpr unsigned IDC_WL_LENS_NAME = 10303;
constexpr unsigned IDC_WL_LENS_SERIAL = 10304;
constexpr unsigned IDC_WL_DETECTOR_NAME = 10305;
constexpr unsigned IDC_WL_DETECTOR_SERIAL = 10306;
constexpr unsigned IDC_WL_RANGE = 10307;
constexpr unsigned IDC_WL_LIVE = 10308;        // the doublet's deviation, percent
constexpr unsigned IDC_WL_CHANGE_LENS = 10309;
constexpr unsigned IDC_WL_LIVE_LABEL = 10310;  // belongs to the live reading
constexpr unsigned IDC_WL_CHANGE_DETECTOR = 10311;

// The change-lens wizard's pages.
constexpr unsigned IDD_CHANGE_LENS_1 = 136;
constexpr unsigned IDD_CHANGE_LENS_2 = 137;
constexpr unsigned IDD_CHANGE_LENS_3 = 138;

// The accessories dialog.
constexpr unsigned IDD_ACCESSORIES = 139;
constexpr unsigned IDC_ACC_CHANGE_DETECTOR = 13900;
constexpr unsigned IDC_ACC_CHANGE_LENS = 13901;
constexpr unsigned IDC_ACC_LOAD_FILE = 13902;
constexpr unsigned IDC_ACC_DETECTOR = 13903;
constexpr unsigned IDC_ACC_LENS = 13904;

// The detector list, the detector-change prompt and the lens list.
constexpr unsigned IDD_DETECTOR_LIST = 140;
constexpr unsigned IDC_DETECTOR_LIST = 14000;
constexpr unsigned IDD_DETECTOR_PROMPT = 141;
constexpr unsigned IDD_LENS_SELECT = 143;
constexpr unsigned IDC_LENS_LIST = 14300;
