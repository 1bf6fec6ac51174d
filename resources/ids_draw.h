// Ids of the shared drawing resources (VQDrawResources::Get and Set).
#pragma once

// These constants number fonts, colours, pens and brushes in one shared sequence from 1 to 23
// without gaps or repeats. The kinds are interleaved, for example brushes at 15 and 16 between
// pens at 14 and 17, so a numeric range doesn't identify a kind.
constexpr int VQRES_FONT_48 = 1;
constexpr int VQRES_FONT_30 = 2;
constexpr int VQRES_FONT_24 = 3;
constexpr int VQRES_FONT_12 = 4;
constexpr int VQRES_COLOR_X = 5;
constexpr int VQRES_COLOR_Y = 6;
constexpr int VQRES_COLOR_R = 7;
constexpr int VQRES_COLOR_BKGND = 8;
constexpr int VQRES_COLOR_PLOT = 9;
constexpr int VQRES_PEN_X = 10;
constexpr int VQRES_PEN_Y = 11;
constexpr int VQRES_PEN_R = 12;
constexpr int VQRES_PEN_BKGND = 13;
constexpr int VQRES_PEN_PLOT2 = 14;
constexpr int VQRES_BRUSH_BKGND = 15;
constexpr int VQRES_BRUSH_PLOT = 16;
constexpr int VQRES_PEN_PLOT3 = 17;
constexpr int VQRES_FONT_12_BOLD = 18;
constexpr int VQRES_FONT_FACE = 19;
constexpr int VQRES_PEN_PLOT = 20;
constexpr int VQRES_FONT_10 = 21;
constexpr int VQRES_FONT_10B = 22;
constexpr int VQRES_FONT_10_BOLD = 23;
