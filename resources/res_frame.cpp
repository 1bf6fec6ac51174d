// The main frame's resources: the main menu, its accelerators, the toolbar with its images,
// the frame's icon, the context menu and the status bar's beam-out-of-range icon.
#include "resources/res_frame.h"

#include <vector>

#include "platform/ui/resrec.h"
#include "platform/win/resource.h"
#include "resources/ids_commands.h"
#include "resources/ids_frame.h"
#include "resources/res_art.h"

namespace {

// Serves the frame's menus, accelerators, toolbar and icons from tables built into the program.
// Menus, keys and toolbar are handed out as small records pointing to arrays, the images as PNG
// bytes encoded on first use and kept in statics. kToolButtons is the one source for both the
// toolbar's ids and its image strip, which keeps the two in step. FindFrameResource picks the
// entry by id and type, and the two Answer overloads turn it into a pointer and a size.
constexpr UINT P = MF_POPUP;
// The menus are flat lists, and this flag marks the last entry of a level. "E&xit" closes File,
// and the entry after it is back on the level above. When an item is appended to a pop-up, the
// flag has to move to it, or the levels below shift.
constexpr UINT E = MF_END;
// A separator has id 0 and no text.
constexpr UINT S = MF_SEPARATOR;

// ---- Menu 128: the main menu -------------------------------------------------------------
// The pop-up that holds ID_DATA_CLOSE has two items of its own; the list of opened files
// follows them.
const VQMenuItemRecord kMainMenu[] = {
    {P, 0, "&File"},
    {0, ID_DATA_OPEN, "&Open...\tCtrl+O"},
    {0, ID_DATA_SAVE, "&Save...\tCtrl+S"},
    {0, ID_DATA_QUICK_SAVE, "&Quick Save\tCtrl+Shift+S"},
    {S, 0, nullptr},
    {0, ID_DATA_PRINT, "&Print...\tCtrl+P"},
    {0, ID_DATA_PRINT_PREVIEW, "Print Pre&view..."},
    {0, ID_FILE_PRINT_SETUP, "Print Set&up..."},
    {S, 0, nullptr},
    {MF_GRAYED, ID_FILE_MRU_FILE1, "Recent File"},
    {S, 0, nullptr},
    {E, ID_APP_EXIT, "E&xit"},

    {P, 0, "&Mode"},
    {0, ID_MODE_ALIGN, "&Alignment\tF5"},
    {0, ID_MODE_PROP, "&Propagation\tF6"},
    {0, ID_MODE_POINTING, "P&ointing Stability\tF7"},
    {0, ID_MODE_SECMOM, "&Second Moments\tF8"},
    {0, ID_MODE_USERSETUP, "&User Setup\tF9"},
    {S, 0, nullptr},
    {E, ID_ALIGN_ZOOM, "&Zoom"},

    {P, 0, "M&easure"},
    {0, ID_RUN, "&Run"},
    {0, ID_HOLD, "&Hold"},
    {S, 0, nullptr},
    {0, ID_FOCUS_RUN, "&Focus Run\tCtrl+F"},
    {0, ID_FOCUS_REFIT, "Re&fit"},
    {0, ID_MULTI_FOCUS_RUN, "&Multiple Focus Runs..."},
    {0, ID_MULTI_FOCUS_CHOICE, "Multiple Focus &Choice..."},
    {0, ID_STATISTICS_WIZARD, "&Statistics..."},
    {S, 0, nullptr},
    {0, ID_MOVE_LENS, "Move &Lens..."},
    {0, ID_MOVE_TO_WAIST_X, "Move to &X Waist"},
    {0, ID_MOVE_TO_WAIST_Y, "Move to &Y Waist"},
    {0, ID_MOVE_TO_WAIST_R, "Move to R &Waist"},
    {S, 0, nullptr},
    {0, ID_CURSOR_PREV, "&Previous Cursor Step\tCtrl+Left"},
    {0, ID_CURSOR_NEXT, "&Next Cursor Step\tCtrl+Right"},
    {S, 0, nullptr},
    {E, ID_DEVICE_RESET, "Reset Scan &Head"},

    {P, 0, "&Setup"},
    {0, ID_WAVELENGTH, "&Wavelength...\tCtrl+W"},
    {0, ID_CLIP_LEVELS, "&Clip Levels..."},
    {0, ID_SPECIAL_WEIGHTS, "S&pecial Weights..."},
    {0, ID_ACCESSORIES, "&Accessories..."},
    {S, 0, nullptr},
    {0, ID_OPTIONS, "&Options..."},
    {E, ID_CUSTOMIZE, "C&ustomize..."},

    {P, 0, "&Window"},
    {0, ID_DATA_CLOSE, "&Close File\tCtrl+F4"},
    {E, ID_DATA_CLOSE_ALL, "Close &All Files"},

    {P | E, 0, "&Help"},
    {0, ID_HELP_CONTENTS, "&Contents"},
    {0, ID_HELP_TOPIC7, "&Measuring"},
    {0, ID_HELP_TOPIC8, "&Results"},
    {S, 0, nullptr},
    {0, ID_TIP_OF_THE_DAY, "&Tip of the Day..."},
    {S, 0, nullptr},
    {0, ID_HELP_SUPPORT_MAIL, "Technical &Support"},
    {0, ID_HELP_HOME_PAGE, "&Home Page"},
    {S, 0, nullptr},
    {E, ID_APP_ABOUT, "&About Vantriq PC..."},
};
// The text after a tab in an item is only a label. The key itself works through kAccels, so a
// shortcut has to be changed in both tables.
const VQMenuTemplate kMainMenuTemplate = {kMainMenu, sizeof kMainMenu / sizeof kMainMenu[0]};

// ---- Menu 130: the context menus ---------------------------------------------------------
// Sub-menu 0 is what every view shows; the modes' commands are grouped by mode.
const VQMenuItemRecord kContextMenu[] = {
    {P | E, 0, "Context"},

    {P, 0, "&Alignment"},
    {0, ID_CTX_ALIGN_ZOOM, "&Zoom"},
    {0, ID_CTX_ALIGN_PINHOLE, "&Pinhole"},
    {0, ID_CTX_ALIGN_PLANE, "P&lane"},
    {0, ID_CTX_ALIGN_WIDTH, "&Width"},
    {0, ID_CTX_ALIGN_DELAY, "&Delay"},
    {0, ID_CTX_ALIGN_GAIN, "&Gain"},
    {0, ID_CTX_ALIGN_LARGE_FONT, "Large &Font"},
    {S, 0, nullptr},
    {0, ID_CTX_ALIGN_PROFILE_SHOW, "Show Pr&ofile"},
    {0, ID_CTX_ALIGN_PROFILE_HIDE, "Hide Profi&le"},
    {0, ID_CTX_ALIGN_PD_SHOW, "Show Power De&nsity"},
    {0, ID_CTX_ALIGN_PD_HIDE, "Hide Power Densit&y"},
    {0, ID_CTX_ALIGN_PD_RESET, "&Reset Power Density"},
    {S, 0, nullptr},
    {0, ID_CTX_ALIGN_FIND_PINHOLE, "Find Pin&hole..."},
    {E, ID_CTX_ALIGN_CALIBRATE, "&Calibrate Power..."},

    {P, 0, "&Propagation"},
    {0, ID_CTX_PROP_2D_SELECT, "&2D Plot"},
    {0, ID_CTX_PROP_DISPLAY_SELECT, "&Display"},
    {0, ID_CTX_PROP_DATA_SELECT, "D&ata"},
    {S, 0, nullptr},
    {0, ID_CTX_PROP_3D_SHOW, "Show &3D Plot"},
    {0, ID_CTX_PROP_3D_HIDE, "Hide 3D &Plot"},
    {0, ID_CTX_PROP_CURSOR_ON, "&Cursor On"},
    {0, ID_CTX_PROP_CURSOR_OFF, "C&ursor Off"},
    {0, ID_CTX_PROP_EXT_CURSOR_ON, "E&xternal Cursor On"},
    {0, ID_CTX_PROP_EXT_CURSOR_OFF, "Exter&nal Cursor Off"},
    {S, 0, nullptr},
    {E, ID_CTX_PROP_MOVE_LENS, "&Move Lens to Cursor"},

    {P, 0, "P&ointing"},
    {0, ID_CTX_POINTING_MODE, "&Mode"},
    {0, ID_CTX_POINTING_OPTION, "&Option"},
    {0, ID_CTX_POINTING_FILTER, "&Filter"},
    {0, ID_CTX_POINTING_DISTANCE, "&Distance"},
    {0, ID_CTX_POINTING_HOURS, "&Hours"},
    {0, ID_CTX_POINTING_MINUTES, "M&inutes"},
    {0, ID_CTX_POINTING_FULL_SCALE, "Full &Scale"},
    {S, 0, nullptr},
    {0, ID_CTX_POINTING_AUX_ON, "&Relative On"},
    {0, ID_CTX_POINTING_AUX_OFF, "R&elative Off"},
    {0, ID_CTX_POINTING_CURSOR_ON, "&Cursor On"},
    {0, ID_CTX_POINTING_CURSOR_OFF, "C&ursor Off"},
    {S, 0, nullptr},
    {E, ID_CTX_POINTING_START, "S&tart Run"},

    {P | E, 0, "&Second Moments"},
    {0, ID_CTX_SECMOM_WIDTH, "&Width"},
    {0, ID_CTX_SECMOM_DELAY, "&Delay"},
    {0, ID_CTX_SECMOM_GAIN, "&Gain"},
    {0, ID_CTX_SECMOM_TRUNCATION, "&Truncation"},
    {0, ID_CTX_SECMOM_DIAMETER, "D&iameter"},
    {S, 0, nullptr},
    {0, ID_CTX_SECMOM_NOISE_CLIP_ON, "&Noise Clip On"},
    {0, ID_CTX_SECMOM_NOISE_CLIP_OFF, "N&oise Clip Off"},
    {0, ID_CTX_SECMOM_BKGND_SUB_ON, "&Background Subtraction On"},
    {0, ID_CTX_SECMOM_BKGND_SUB_OFF, "B&ackground Subtraction Off"},
    {S, 0, nullptr},
    {0, ID_CTX_SECMOM_SETUP, "&Setup..."},
    {E, ID_CTX_SECMOM_UPDATE, "&Update"},
};
// The single top-level entry "Context" carries P | E, and the four modes' pop-ups lie inside it.
// "&Second Moments" is P | E as the last of them, so the flag on "&Update" ends the innermost
// level and with it the whole menu. Code that picks a pop-up by position depends on this order.
const VQMenuTemplate kContextMenuTemplate = {kContextMenu, sizeof kContextMenu / sizeof kContextMenu[0]};

// ---- Accelerators 128 --------------------------------------------------------------------
const ACCEL kAccels[] = {
    {FVIRTKEY | FCONTROL, 'O', ID_DATA_OPEN},
    {FVIRTKEY | FCONTROL, 'S', ID_DATA_SAVE},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', ID_DATA_QUICK_SAVE},
    {FVIRTKEY | FCONTROL, 'P', ID_DATA_PRINT},
    {FVIRTKEY | FCONTROL, 'F', ID_FOCUS_RUN},
    {FVIRTKEY | FCONTROL, 'W', ID_WAVELENGTH},
    {FVIRTKEY | FCONTROL, VK_LEFT, ID_CURSOR_PREV},
    {FVIRTKEY | FCONTROL, VK_RIGHT, ID_CURSOR_NEXT},
    {FVIRTKEY | FCONTROL, VK_F1 + 3, ID_DATA_CLOSE},
    {FVIRTKEY, VK_F1, ID_HELP},
    {FVIRTKEY, VK_F1 + 4, ID_MODE_ALIGN},
    {FVIRTKEY, VK_F1 + 5, ID_MODE_PROP},
    {FVIRTKEY, VK_F1 + 6, ID_MODE_POINTING},
    {FVIRTKEY, VK_F1 + 7, ID_MODE_SECMOM},
    {FVIRTKEY, VK_F1 + 8, ID_MODE_USERSETUP},
};
// VK_F1 + n is the key F(n + 1): VK_F1 + 3 is F4 and VK_F1 + 4 is F5. Ctrl+S and Ctrl+Shift+S can
// both be listed because Windows compares the state of the modifier keys as well as the key.
const VQAccelTable kAccelTable = {kAccels, sizeof kAccels / sizeof kAccels[0]};

// ---- Toolbar 128 -------------------------------------------------------------------------
struct ToolButton {
  WORD id;  // 0: a separator
  // Null for a separator, which ToolStrip passes over; a button with an id must have an image, as
  // EncodeArtStrip reads through the pointer.
  const Art* image;
};
// The order here is the order on the toolbar and, without the separators, that of the images in
// the strip. Adding a button takes one line, and ids, count and strip follow.
const ToolButton kToolButtons[] = {
    {ID_DATA_OPEN, &kArtOpen},
    {ID_DATA_SAVE, &kArtSave},
    {ID_DATA_QUICK_SAVE, &kArtQuickSave},
    {0, nullptr},
    {ID_DATA_PRINT, &kArtPrint},
    {ID_DATA_PRINT_PREVIEW, &kArtPreview},
    {0, nullptr},
    {ID_MODE_ALIGN, &kArtAlign},
    {ID_ALIGN_ZOOM, &kArtZoom},
    {ID_MODE_PROP, &kArtPropagation},
    {ID_MODE_POINTING, &kArtPointing},
    {ID_MODE_SECMOM, &kArtSecondMoments},
    {ID_MODE_USERSETUP, &kArtUserSetup},
    {0, nullptr},
    {ID_RUN, &kArtRun},
    {ID_HOLD, &kArtHold},
    {ID_FOCUS_RUN, &kArtFocusRun},
    {ID_MULTI_FOCUS_RUN, &kArtMultiFocus},
    {0, nullptr},
    {ID_CURSOR_PREV, &kArtCursorPrev},
    {ID_CURSOR_NEXT, &kArtCursorNext},
    {0, nullptr},
    {ID_WAVELENGTH, &kArtWavelength},
    {ID_CLIP_LEVELS, &kArtClipLevels},
    {ID_OPTIONS, &kArtOptions},
    {0, nullptr},
    {ID_HELP_CONTENTS, &kArtHelp},
};
// Counts the separators too: 21 buttons and 6 separators make 27.
constexpr size_t kToolCount = sizeof kToolButtons / sizeof kToolButtons[0];

// Copies the ids into an array of their own, because in kToolButtons they lie interleaved with the
// image pointers. The vector is static and not changed after it is built, so the pointer stays
// valid for kToolBar.
const WORD* ToolItems() {
  static const std::vector<WORD> items = [] {
    std::vector<WORD> v;
    for (const ToolButton& b : kToolButtons) v.push_back(b.id);
    return v;
  }();
  return items.data();
}
// Filled by a call while the program's statics are being set up, and so placed after kToolButtons,
// which the call reads. The 16 by 16 has to match the tile size that EncodeArtStrip produces.
const VQToolBarTemplate kToolBar = {16, 16, ToolItems(), static_cast<UINT>(kToolCount)};

// A type of its own so that overload resolution can tell image bytes from records. A bare vector
// would go to the Answer template, which would hand out the vector object and its sizeof instead
// of the pixels.
struct Image {
  std::vector<unsigned char> bytes;
};

// One strip for the whole toolbar, 21 * 16 = 336 pixels wide.
const Image& ToolStrip() {
  static const Image strip = [] {
    std::vector<const Art*> images;
    // With separators skipped, an image's number is not the button's position: Print is entry 4 of
    // the table, counted from zero, but image 3 of the strip.
    for (const ToolButton& b : kToolButtons)
      if (b.id) images.push_back(b.image);
    return Image{EncodeArtStrip(images)};
  }();
  return strip;
}

// A strip of a single tile, so the bytes are a plain 16 x 16 PNG and not the icon directory that
// RT_GROUP_ICON usually names.
const Image& AppIcon() {
  static const Image icon{EncodeArtStrip({&kArtAppIcon})};
  return icon;
}

const Image& BeamOutIcon() {
  static const Image icon{EncodeArtStrip({&kArtBeamOut})};
  return icon;
}

// Chosen over the template for an Image, since a non-template function wins when both match
// equally well. The image must outlive the call, which the function statics above guarantee.
const void* Answer(const Image& image, unsigned* size) {
  if (size) *size = static_cast<unsigned>(image.bytes.size());
  return image.bytes.data();
}

// For the menu, accelerator and toolbar records. The size is that of the record itself, not of the
// arrays it points to, and the address of the argument is returned, so only objects with static
// storage may be passed.
template <class T>
const void* Answer(const T& record, unsigned* size) {
  if (size) *size = sizeof record;
  return &record;
}

}  // namespace

// Returns null for an unknown pair and then leaves size untouched, as both are handled only in
// Answer. The pointers belong to this module.
const void* FindFrameResource(unsigned type, unsigned id, unsigned* size) {
  // Five resources share this id and differ only in type, so the type decides among them.
  if (id == IDR_MAINFRAME) {
    switch (type) {
      case RT_MENU: return Answer(kMainMenuTemplate, size);
      case RT_ACCELERATOR: return Answer(kAccelTable, size);
      case RT_TOOLBAR: return Answer(kToolBar, size);
      // PNG data under the bitmap type; whoever loads the toolbar has to decode it as such.
      case RT_BITMAP: return Answer(ToolStrip(), size);
      case RT_GROUP_ICON: return Answer(AppIcon(), size);
      // Leaves at once, so the tests below are reached only with other ids.
      default: return nullptr;
    }
  }
  if (type == RT_MENU && id == IDR_CONTEXT) return Answer(kContextMenuTemplate, size);
  if (type == RT_GROUP_ICON && id == IDI_BEAM_OUT) return Answer(BeamOutIcon(), size);
  return nullptr;
}
