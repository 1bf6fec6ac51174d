// The shell's small dialogs inside the resource library: the About box (100) with its
// picture (129), the move-lens dialog (116), the tip of the day (123) with its picture
// (131), the file-notes editor (124) and the choice dialogs (133, 134, 148).
#include "resources/res_small.h"

#include <vector>

#include "platform/ui/dlgres.h"
#include "platform/win/resource.h"
#include "resources/ids_small.h"
#include "resources/res_art.h"

namespace {

// SS_NOPREFIX makes an ampersand in a text show as itself instead of underlining the next letter.
constexpr DWORD kText = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
// Names no button kind: each use adds BS_PUSHBUTTON or BS_DEFPUSHBUTTON.
constexpr DWORD kPush = WS_VISIBLE | WS_TABSTOP;
// Automatic radio buttons clear the others of their group, so the first button of a set carries
// WS_GROUP and so does the first control after the set, which closes the group.
constexpr DWORD kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON | WS_TABSTOP;
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;

// Builds a template with the shared dialog style. The item count comes from the array type, so it
// cannot drift from the table. The items and the caption are kept as pointers, so both need static
// lifetime, as the tables here have.
template <size_t N>
constexpr VQDialogTemplate Template(const char* caption, short cx, short cy, const VQDialogItem (&items)[N]) {
  return VQDialogTemplate{kDialog, 0, 0, 0, cx, cy, caption, nullptr, 0, items, static_cast<UINT>(N)};
}

// ---- 100: About ------------------------------------------------------------------------------
const VQDialogItem kAboutItems[] = {
    {kStaticClass, "", IDC_ABOUT_PICTURE, WS_VISIBLE | SS_OWNERDRAW, 10, 10, 24, 24},
    {kStaticClass, "Vantriq PC, Version 1.0", 0xFFFF, kText, 44, 10, 170, 10},
    {kStaticClass, "Beam propagation analyzer", 0xFFFF, kText, 44, 22, 170, 10},
    {kStaticClass, "", IDC_ABOUT_COMPANY, kText, 44, 36, 170, 10},
    {kStaticClass, "Device library:", 0xFFFF, kText, 44, 50, 60, 10},
    {kStaticClass, "", IDC_ABOUT_VERSION, kText, 104, 50, 110, 10},
    {kButtonClass, "OK", IDOK, kPush | BS_DEFPUSHBUTTON | WS_GROUP, 164, 70, 50, 14},
    {kButtonClass, "&System Info...", IDC_ABOUT_SYSINFO, kPush | BS_PUSHBUTTON, 94, 70, 64, 14},
};
// OK ends at 164 + 50 = 214, which leaves a margin of 10 in the width of 224.
const VQDialogTemplate kAbout = Template("About Vantriq PC", 224, 92, kAboutItems);

// ---- 116: move lens ----------------------------------------------------------------------------
const VQDialogItem kMoveLensItems[] = {
    {kButtonClass, "Move the lens to", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 7, 7, 170, 96},
    {kButtonClass, "the &X waist", IDC_MOVE_X_WAIST, kRadio | WS_GROUP, 16, 20, 150, 10},
    {kButtonClass, "the &Y waist", IDC_MOVE_Y_WAIST, kRadio, 16, 34, 150, 10},
    {kButtonClass, "the &R waist", IDC_MOVE_R_WAIST, kRadio, 16, 48, 150, 10},
    {kButtonClass, "the &scan position", IDC_MOVE_SCAN_POSITION, kRadio, 16, 62, 150, 10},
    {kButtonClass, "a &custom position", IDC_MOVE_CUSTOM, kRadio, 16, 76, 150, 10},
    {kEditClass, "", IDC_MOVE_POSITION, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_GROUP, 28,
     88, 60, 12},
    {kUpDownClass, "", IDC_MOVE_POSITION_SPIN,
     WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 88, 88,
     10, 12},
    {kButtonClass, "OK", IDOK, kPush | BS_DEFPUSHBUTTON | WS_GROUP, 184, 7, 50, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush | BS_PUSHBUTTON, 184, 25, 50, 14},
};
// The edit field's WS_GROUP closes the group of five radio buttons. The spin control must directly
// follow the edit field, because UDS_AUTOBUDDY takes the preceding control as its buddy; it starts
// at x 88, where the field ends (28 + 60).
const VQDialogTemplate kMoveLens = Template("Move Lens", 242, 110, kMoveLensItems);

// ---- 123: tip of the day -----------------------------------------------------------------------
const VQDialogItem kTipItems[] = {
    {kStaticClass, "", IDC_TIP_PICTURE, WS_VISIBLE | SS_OWNERDRAW, 7, 7, 36, 110},
    {kStaticClass, "", IDC_TIP_HEADING, WS_VISIBLE | SS_OWNERDRAW, 43, 7, 190, 22},
    {kStaticClass, "", IDC_TIP_TEXT, WS_VISIBLE | SS_OWNERDRAW, 43, 29, 190, 88},
    {kButtonClass, "&Show tips at startup", IDC_TIP_STARTUP,
     WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 7, 124, 120, 10},
    {kButtonClass, "&Next Tip", IDC_TIP_NEXT, kPush | BS_PUSHBUTTON | WS_GROUP, 129, 122, 50, 14},
    {kButtonClass, "Close", IDOK, kPush | BS_DEFPUSHBUTTON, 183, 122, 50, 14},
};
// The three owner-drawn areas touch without gaps: the picture ends at x 43, where heading and text
// begin, and the heading ends at y 29, where the text begins. Text and picture both end at y 117,
// so a size changed in one shows as a gap or an overlap.
const VQDialogTemplate kTip = Template("Tip of the Day", 240, 143, kTipItems);

// ---- 124: file notes ---------------------------------------------------------------------------
const VQDialogItem kNotesItems[] = {
    {kStaticClass, "Notes on the data file:", 0xFFFF, kText, 7, 7, 200, 10},
    {kEditClass, "", IDC_NOTES_TEXT,
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, 7, 19,
     226, 96},
    {kButtonClass, "OK", IDOK, kPush | BS_DEFPUSHBUTTON | WS_GROUP, 129, 122, 50, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush | BS_PUSHBUTTON, 183, 122, 50, 14},
};
// ES_WANTRETURN lets Enter start a new line in the notes; without it Enter would press the default
// OK button.
const VQDialogTemplate kNotes = Template("File Notes", 240, 143, kNotesItems);

// ---- 133, 134, 148: one question each ----------------------------------------------------------
const VQDialogItem kPrintPaneItems[] = {
    {kButtonClass, "Print", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 7, 7, 150, 70},
    {kButtonClass, "the &current view", IDC_PRINT_PANE_FIRST, kRadio | WS_GROUP, 16, 20, 130, 10},
    {kButtonClass, "the &propagation results", IDC_PRINT_PANE_FIRST + 1, kRadio, 16, 34, 130, 10},
    {kButtonClass, "the p&ointing results", IDC_PRINT_PANE_FIRST + 2, kRadio, 16, 48, 130, 10},
    {kButtonClass, "the &second-moment results", IDC_PRINT_PANE_FIRST + 3, kRadio, 16, 62, 130, 10},
    {kButtonClass, "OK", IDOK, kPush | BS_DEFPUSHBUTTON | WS_GROUP, 164, 7, 50, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush | BS_PUSHBUTTON, 164, 25, 50, 14},
};
// The four choices take consecutive ids, IDC_PRINT_PANE_FIRST to IDC_PRINT_PANE_FIRST + 3, in the
// order shown, so a choice added in the middle renumbers those after it.
const VQDialogTemplate kPrintPane = Template("Print", 222, 84, kPrintPaneItems);

// The group box has the id 0xFFFF like the fixed texts, since no code needs to address it; the two
// choices are numbered from IDC_MULTI_FOCUS_FIRST.
const VQDialogItem kMultiFocusItems[] = {
    {kButtonClass, "Start", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 7, 7, 170, 42},
    {kButtonClass, "a &multiple focus run", IDC_MULTI_FOCUS_FIRST, kRadio | WS_GROUP, 16, 20, 150, 10},
    {kButtonClass, "&statistics from saved focus runs", IDC_MULTI_FOCUS_FIRST + 1, kRadio, 16, 34, 150, 10},
    {kButtonClass, "OK", IDOK, kPush | BS_DEFPUSHBUTTON | WS_GROUP, 184, 7, 50, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush | BS_PUSHBUTTON, 184, 25, 50, 14},
};
const VQDialogTemplate kMultiFocus = Template("Multiple Focus", 242, 56, kMultiFocusItems);

// Same layout as the print choice with two buttons: the lens file comes first and the detector
// file takes the next id.
const VQDialogItem kSetupFileItems[] = {
    {kButtonClass, "Load", 0xFFFF, WS_VISIBLE | BS_GROUPBOX, 7, 7, 150, 42},
    {kButtonClass, "a &lens setup file", IDC_SETUP_FILE_FIRST, kRadio | WS_GROUP, 16, 20, 130, 10},
    {kButtonClass, "a &detector setup file", IDC_SETUP_FILE_FIRST + 1, kRadio, 16, 34, 130, 10},
    {kButtonClass, "OK", IDOK, kPush | BS_DEFPUSHBUTTON | WS_GROUP, 164, 7, 50, 14},
    {kButtonClass, "Cancel", IDCANCEL, kPush | BS_PUSHBUTTON, 164, 25, 50, 14},
};
const VQDialogTemplate kSetupFile = Template("Setup File", 222, 56, kSetupFileItems);

// Ties a dialog id to its template. The pointer has the common template type, so one size holds
// for every entry.
struct Entry {
  unsigned id;
  const VQDialogTemplate* dialog;
};
// Searched from the top, so the order is free but ids must be distinct: the first match wins. A
// new dialog can be found only once it has a row here.
const Entry kDialogs[] = {
    {IDD_ABOUT, &kAbout},
    {IDD_MOVE_LENS, &kMoveLens},
    {IDD_TIP, &kTip},
    {IDD_NOTES, &kNotes},
    {IDD_PRINT_PANE, &kPrintPane},
    {IDD_MULTI_FOCUS_CHOICE, &kMultiFocus},
    {IDD_SETUP_FILE_TYPE, &kSetupFile},
};

// Gives the tip picture for every id other than IDB_ABOUT, so the caller has to check the id
// first. Both strips are encoded on the first call, whichever is asked for, and then kept until
// the program or library ends; that is why a pointer into their bytes may be handed out.
const std::vector<unsigned char>& Picture(unsigned id) {
  static const std::vector<unsigned char> about = EncodeArtStrip({&kArtAppIcon});
  static const std::vector<unsigned char> tip = EncodeArtStrip({&kArtHelp});
  return id == IDB_ABOUT ? about : tip;
}

}  // namespace

// Answers with two kinds of data: a template structure for a dialog, encoded image bytes for a
// bitmap. The size is written only on a hit.
const void* FindSmallDialogResource(unsigned type, unsigned id, unsigned* size) {
  if (type == RT_DIALOG) {
    for (const Entry& e : kDialogs)
      if (e.id == id) {
        // The size of the template structure alone; the items and texts it points to are not
        // counted.
        if (size) *size = sizeof *e.dialog;
        return e.dialog;
      }
    // An unknown dialog id ends the search here, and FindItem goes on to the next finder.
    return nullptr;
  }
  // Keeps other bitmap ids away from Picture, which would answer them with the tip picture.
  if (type == RT_BITMAP && (id == IDB_ABOUT || id == IDB_TIP)) {
    const std::vector<unsigned char>& bytes = Picture(id);
    if (size) *size = static_cast<unsigned>(bytes.size());
    return bytes.data();
  }
  return nullptr;
}
