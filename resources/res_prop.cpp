// The propagation mode's resources: form template 110 of the propagation panel, a property
// grid over a description box that shows the selected row's help text.
#include "resources/res_prop.h"

#include "platform/ui/dlgres.h"
#include "platform/win/resource.h"
#include "resources/ids_prop.h"
#include "resources/ids_views.h"

namespace {

// The grid ends at y 160 and the help box starts at 162, leaving a gap of 2 units; 162 + 38 gives
// the form height of 200, so a change to one rectangle has to be matched in the other and in the
// template.
const VQDialogItem kPanelItems[] = {
    {kListViewClass, "", IDC_PROPERTY_GRID,
     WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
         LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER,
     0, 0, 150, 160},
    {kStaticClass, "", IDC_PROPERTY_HELP, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 162, 150, 38},
};
// A child form without caption or position. The item count is derived from the array, so a control
// added above is picked up here.
const VQDialogTemplate kPanelTemplate = {WS_CHILD,
                                         0,
                                         0,
                                         0,
                                         150,
                                         200,
                                         "",
                                         nullptr,
                                         0,
                                         kPanelItems,
                                         sizeof kPanelItems / sizeof kPanelItems[0]};

}  // namespace

// On a miss the caller's size is left untouched; a hit returns static data that the caller must
// not free.
const void* FindPropResource(unsigned type, unsigned id, unsigned* size) {
  if (type != RT_DIALOG || id != IDD_PROP_PARAM) return nullptr;
  if (size) *size = sizeof kPanelTemplate;
  return &kPanelTemplate;
}
