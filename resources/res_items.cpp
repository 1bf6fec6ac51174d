// Resources other than strings (templates, menus, toolbar, bitmaps, icons), by type and id.
#include "platform/ui/dlgres.h"
#include "platform/win/resource.h"
#include "resources/ids_ui.h"
#include "resources/vqres_table.h"

namespace {

// The busy window: a small captioned box with one centred line, hidden until shown.
const VQDialogItem kBusyItems[] = {
    {"STATIC", "Working, please wait...", 1000, WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 14, 120, 10},
};
const VQDialogTemplate kBusyTemplate = {
    WS_POPUP | WS_CAPTION | DS_MODALFRAME,   WS_EX_TOPMOST, 0, 0, 140, 38, "", nullptr, 0, kBusyItems,
    sizeof kBusyItems / sizeof kBusyItems[0]};

// Sorted by type, then id.
const VQResItem kItems[] = {
    {RT_DIALOG, IDD_BUSY_WINDOW, &kBusyTemplate, sizeof kBusyTemplate},
};

}  // namespace

const VQResItem* const kVQResItems = kItems;
const size_t kVQResItemCount = sizeof kItems / sizeof kItems[0];
