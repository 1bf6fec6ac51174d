// Resource ids of the shared view parts: the large-font result view's form and its list,
// and the controls of every parameter panel's form (the property grid and the description
// box under it).
#pragma once

// The large-font result view (RT_DIALOG, a form template): one owner-drawn list box with
// strings and rows of their own heights.
constexpr unsigned IDD_LARGEFONT_VIEW = 104;
constexpr unsigned IDC_LARGEFONT_LIST = 10400;

// The property grid of a panel and the box that shows the selected row's help text.
constexpr unsigned IDC_PROPERTY_GRID = 10200;
constexpr unsigned IDC_PROPERTY_HELP = 10201;
