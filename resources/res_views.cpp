// The shared view forms inside the resource library: the large-font result view (104), a
// list box that fills the form and whose rows draw themselves at heights of their own.
#include "resources/res_views.h"

#include "platform/ui/dlgres.h"
#include "platform/win/resource.h"
#include "resources/ids_views.h"

namespace {

// ---- 104: the large-font result view ----------------------------------------------------------
const VQDialogItem kLargeFontItems[] = {
    {kListBoxClass, "", IDC_LARGEFONT_LIST,
     WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 0, 0, 200, 150},
};
const VQDialogTemplate kLargeFontTemplate = {WS_CHILD,
                                             0,
                                             0,
                                             0,
                                             200,
                                             150,
                                             "",
                                             nullptr,
                                             0,
                                             kLargeFontItems,
                                             sizeof kLargeFontItems / sizeof kLargeFontItems[0]};

}  // namespace

const void* FindViewResource(unsigned type, unsigned id, unsigned* size) {
  if (type != RT_DIALOG || id != IDD_LARGEFONT_VIEW) return nullptr;
  if (size) *size = sizeof kLargeFontTemplate;
  return &kLargeFontTemplate;
}
