// The pointing mode's forms inside the resource library: the panel (114), the property
// grid over the box that shows the selected row's help text.
#include "resources/res_pointing.h"

#include "platform/ui/dlgres.h"
#include "platform/win/resource.h"
#include "resources/ids_pointing.h"
#include "resources/ids_views.h"

namespace {

// ---- 114: the pointing panel ------------------------------------------------------------------
constexpr DWORD kGridStyle = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                             LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED | LVS_NOSORTHEADER;
const VQDialogItem kPanelItems[] = {
    {kListViewClass, "", IDC_PROPERTY_GRID, kGridStyle, 0, 0, 180, 176},
    {kStaticClass, "", IDC_PROPERTY_HELP, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 180, 180, 40},
};
const VQDialogTemplate kPanelTemplate = {
    WS_CHILD, 0, 0, 0, 180, 222, "", nullptr, 0, kPanelItems, sizeof kPanelItems / sizeof kPanelItems[0]};

}  // namespace

const void* FindPointingResource(unsigned type, unsigned id, unsigned* size) {
  if (type != RT_DIALOG || id != IDD_POINTING_PARAM) return nullptr;
  if (size) *size = sizeof kPanelTemplate;
  return &kPanelTemplate;
}
