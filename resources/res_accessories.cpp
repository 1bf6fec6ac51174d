// The wavelength dialog (103) and lens and detector management inside the resource library:
// the accessories dialog (139), the detector list (140), the detector-change prompt (141),
// the lens list (143) and the three pages of the change-lens wizard (136 to 138).
#include "resources/res_accessories.h"

#include "platform/ui/dlgres.h"
#include "platform/win/resource.h"
#include "resources/ids_accessories.h"

namespace {

// Constant tables describe each window as an array of controls plus a template that points to that
// array, and a lookup table pairs the templates with their resource ids. A request enters through
// FindAccessoryResource, which checks the resource type, searches the table and hands back a
// pointer to the matching template. Nothing is allocated or changed on the way, so lookups need no
// preparation and may be repeated in any order. The style constants keep controls of the same kind
// alike in all the windows.
constexpr DWORD kText = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kPush = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefault = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
// The dialogs with this style are popups with their own OK and Cancel buttons, and DS_CENTER
// places them, so the templates need no meaningful position.
constexpr DWORD kFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
// A wizard page is a child window of its sheet. Its items hold no buttons because the sheet
// supplies the navigation, including the Finish button that step 3 mentions.
constexpr DWORD kPage = WS_CHILD | WS_CAPTION;
// Marks fixed texts that are not addressed individually. Several controls in one dialog share this
// value, so a control that code must find needs an id of its own.
constexpr UINT kNoId = 0xFFFF;

// N is deduced from the array argument, so the control count follows the table when rows are added
// or removed; kAccessoriesItems, for example, gives 9.
template <size_t N>
constexpr VQDialogTemplate Dialog(DWORD style, short cx, short cy, const char* caption,
                                  const VQDialogItem (&items)[N]) {
  // The values are matched to the members by position, so their order must follow
  // VQDialogTemplate. Only the address of items is stored, which is why the arrays are
  // namespace-scope constants that outlive each lookup.
  return VQDialogTemplate{style, 0, 0, 0, cx, cy, caption, nullptr, 0, items, static_cast<UINT>(N)};
}

// ---- 103: the wavelength dialog ---------------------------------------------------------------
const VQDialogItem kWavelengthItems[] = {
    {kStaticClass, "Scan head:", kNoId, kText, 10, 10, 50, 9},
    {kStaticClass, "", IDC_WL_HEAD_NAME, kText, 62, 10, 120, 9},
    {kStaticClass, "", IDC_WL_HEAD_SERIAL, kText, 186, 10, 70, 9},
    {kStaticClass, "Lens:", kNoId, kText, 10, 24, 50, 9},
    {kStaticClass, "", IDC_WL_LENS_NAME, kText, 62, 24, 120, 9},
    {kStaticClass, "", IDC_WL_LENS_SERIAL, kText, 186, 24, 70, 9},
    {kStaticClass, "Detector:", kNoId, kText, 10, 38, 50, 9},
    {kStaticClass, "", IDC_WL_DETECTOR_NAME, kText, 62, 38, 120, 9},
    {kStaticClass, "", IDC_WL_DETECTOR_SERIAL, kText, 186, 38, 70, 9},
    {kStaticClass, "Wavelength:", IDC_WL_RANGE, kText, 10, 58, 150, 9},
    {kEditClass, "", IDC_WL_WAVELENGTH, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_RIGHT, 164,
     56, 60, 13},
    {kStaticClass, "Adjust the doublet until the deviation (%) is within 0.1:", IDC_WL_LIVE_LABEL, kText, 10,
     78, 246, 9},
    {kStaticClass, "", IDC_WL_LIVE, WS_VISIBLE | SS_CENTER | SS_NOPREFIX | SS_SUNKEN, 60, 90, 146, 36},
    {kButtonClass, "Change &Lens...", IDC_WL_CHANGE_LENS, kPush, 10, 136, 70, 14},
    {kButtonClass, "Change &Detector...", IDC_WL_CHANGE_DETECTOR, kPush, 84, 136, 70, 14},
    {kButtonClass, "OK", IDOK, kDefault | WS_GROUP, 164, 136, 44, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush, 212, 136, 44, 14},
};
// The size leaves a margin of 10 units beyond the last button: 212 + 44 + 10 = 266 across and 136
// + 14 + 10 = 160 down. Moving or widening the bottom row means adjusting these numbers too.
const VQDialogTemplate kWavelength = Dialog(kFrame, 266, 160, "Wavelength", kWavelengthItems);

// ---- 136 to 138: the change-lens wizard ---------------------------------------------------------
const VQDialogItem kChangeLens1Items[] = {
    {kStaticClass,
     "Step 1 of 3: remove the lens in use.\n\nPress the Up arrow key to move the lens stage towards the "
     "front of the head until the lens can be reached, then unscrew the lens and put it aside.",
     kNoId, kText, 10, 10, 236, 80},
};
const VQDialogItem kChangeLens2Items[] = {
    {kStaticClass,
     "Step 2 of 3: fit the new lens.\n\nScrew the lens you chose into the holder until it stops. Press the "
     "Down arrow key to move the lens stage back.",
     kNoId, kText, 10, 10, 236, 80},
};
const VQDialogItem kChangeLens3Items[] = {
    {kStaticClass,
     "Step 3 of 3: finish.\n\nClose the head. Choose Finish to select the new lens in the head's memory; the "
     "program then ends and is started again with the new lens.",
     kNoId, kText, 10, 10, 236, 80},
};
// The three pages share one size and caption, so the wizard keeps its shape and title from step to
// step.
const VQDialogTemplate kChangeLens1 = Dialog(kPage, 256, 100, "Change Lens", kChangeLens1Items);
const VQDialogTemplate kChangeLens2 = Dialog(kPage, 256, 100, "Change Lens", kChangeLens2Items);
const VQDialogTemplate kChangeLens3 = Dialog(kPage, 256, 100, "Change Lens", kChangeLens3Items);

// ---- 139: the accessories dialog ----------------------------------------------------------------
const VQDialogItem kAccessoriesItems[] = {
    {kStaticClass, "Lens:", kNoId, kText, 10, 12, 40, 9},
    {kStaticClass, "", IDC_ACC_LENS, kText, 52, 12, 150, 9},
    {kButtonClass, "Change &Lens...", IDC_ACC_CHANGE_LENS, kPush, 206, 9, 80, 14},
    {kStaticClass, "Detector:", kNoId, kText, 10, 32, 40, 9},
    {kStaticClass, "", IDC_ACC_DETECTOR, kText, 52, 32, 150, 9},
    {kButtonClass, "Change &Detector...", IDC_ACC_CHANGE_DETECTOR, kPush, 206, 29, 80, 14},
    {kButtonClass, "Load &Setup File...", IDC_ACC_LOAD_FILE, kPush, 10, 56, 80, 14},
    {kButtonClass, "OK", IDOK, kDefault | WS_GROUP, 190, 56, 46, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush, 240, 56, 46, 14},
};
// The access keys L, D and S differ within this dialog; a new button needs another letter to keep
// its key unambiguous.
const VQDialogTemplate kAccessories = Dialog(kFrame, 296, 80, "Accessories", kAccessoriesItems);

// ---- 140, 143: the detector and lens lists; 141: the detector-change prompt -----------------------
const VQDialogItem kDetectorListItems[] = {
    {kStaticClass, "Choose the detector stored in the head:", kNoId, kText, 10, 10, 200, 9},
    {kComboBoxClass, "", IDC_DETECTOR_LIST, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 24,
     200, 80},
    {kButtonClass, "OK", IDOK, kDefault | WS_GROUP, 112, 48, 46, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush, 164, 48, 46, 14},
};
// The combo box's height of 80 includes its dropped list, so it may reach 24 + 80 = 104, past the
// dialog's height of 70, without covering the buttons while closed.
const VQDialogTemplate kDetectorList = Dialog(kFrame, 220, 70, "Select Detector", kDetectorListItems);

const VQDialogItem kLensSelectItems[] = {
    {kStaticClass, "Choose the lens stored in the head:", kNoId, kText, 10, 10, 200, 9},
    {kComboBoxClass, "", IDC_LENS_LIST, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 24, 200,
     80},
    {kButtonClass, "OK", IDOK, kDefault | WS_GROUP, 112, 48, 46, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush, 164, 48, 46, 14},
};
const VQDialogTemplate kLensSelect = Dialog(kFrame, 220, 70, "Select Lens", kLensSelectItems);

const VQDialogItem kDetectorPromptItems[] = {
    {kStaticClass,
     "Switch the scan head off, unplug the detector in use and plug in the detector you chose. Then switch "
     "the head on again.\n\nChoose OK when the new detector is plugged in; the program then ends and is "
     "started again with it.",
     kNoId, kText, 10, 10, 216, 56},
    {kButtonClass, "OK", IDOK, kDefault | WS_GROUP, 128, 72, 46, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush, 180, 72, 46, 14},
};
const VQDialogTemplate kDetectorPrompt = Dialog(kFrame, 236, 94, "Change Detector", kDetectorPromptItems);

// Pairs an id with a template it does not own; the pointer stays valid because the templates are
// static.
struct Entry {
  unsigned id;
  const VQDialogTemplate* dialog;
};
// The templates have internal linkage, so a new one can be reached from outside only after it gets
// a row here. Row order is free as long as the ids are unique; with a duplicate, the first row
// would win.
const Entry kEntries[] = {
    {IDD_WAVELENGTH, &kWavelength},          {IDD_CHANGE_LENS_1, &kChangeLens1},
    {IDD_CHANGE_LENS_2, &kChangeLens2},      {IDD_CHANGE_LENS_3, &kChangeLens3},
    {IDD_ACCESSORIES, &kAccessories},        {IDD_DETECTOR_LIST, &kDetectorList},
    {IDD_DETECTOR_PROMPT, &kDetectorPrompt}, {IDD_LENS_SELECT, &kLensSelect},
};

}  // namespace

// Returns a read-only pointer into static storage, which the caller must not free, or null if
// nothing matches. The result is a VQDialogTemplate, not a packed Windows dialog template.
const void* FindAccessoryResource(unsigned type, unsigned id, unsigned* size) {
  // The type must be tested as well as the id, because numbers are reused between resource types:
  // 128, for instance, names both a dialog and the main frame's menu.
  if (type != RT_DIALOG) return nullptr;
  for (const Entry& e : kEntries) {
    if (e.id != id) continue;
    // The size argument is optional and is written only on a match. It covers the descriptor
    // alone, not the control array or the strings it points to, so copying that many bytes doesn't
    // make an independent template.
    if (size) *size = sizeof(VQDialogTemplate);
    return e.dialog;
  }
  return nullptr;
}
