// Resource ids of the main frame: the document template's menu, toolbar, accelerators and
// icon, the context menu, the status bar's icon and the toolbar's file-name field.
#pragma once

constexpr unsigned IDR_MAINFRAME = 128;  // RT_MENU, RT_TOOLBAR, RT_BITMAP, RT_ACCELERATOR, RT_GROUP_ICON
constexpr unsigned IDR_CONTEXT = 130;    // RT_MENU: sub-menu 0 is the context menu of every view
constexpr unsigned IDI_BEAM_OUT = 129;   // RT_GROUP_ICON: the beam-out-of-range mark (16 x 16)
constexpr unsigned IDC_FILE_NAME_STATIC = 20640;  // the toolbar's file-name field
