// Dialog templates and modeless dialogs made from them (CreateDialog with a dialog
// procedure). A template is the resource library's RT_DIALOG record: a VQDialogTemplate
// (the library lives in the process, so the record holds plain pointers). Positions and
// sizes are dialog units of the template's font, as in the resource scripts the templates
// come from.
//
// The controls made here are the plain ones a template needs to show itself: "STATIC"
// (text, SS_LEFT / SS_CENTER / SS_RIGHT). Other classes become empty child windows with
// their id and text.
#pragma once

#include <functional>

#include "wnd.h"

struct VQDialogItem {
  const char* windowClass;  // "STATIC", "BUTTON", "EDIT", ...
  const char* text;
  UINT id;
  DWORD style;
  short x, y, cx, cy;  // dialog units
};

struct VQDialogTemplate {
  DWORD style;  // WS_ / DS_ bits; WS_VISIBLE shows the dialog when it is created
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units
  const char* caption;
  const char* fontFace;  // null: the default dialog font
  WORD pointSize;
  const VQDialogItem* items;
  UINT itemCount;
};

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_CENTER = 0x0800;

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

inline LPCSTR MAKEINTRESOURCE(UINT id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// A modeless dialog of the template: the window with its controls, then WM_INITDIALOG.
// The procedure sees every message first; FALSE lets the default handling run. Answers
// null when the module has no such template. The window deletes its object when it is
// destroyed (DestroyWindow).
HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc);

namespace vqui {

// Where templates come from: the RT_DIALOG resource of the module (null module: of
// every loaded module). Tests install their own; answers the previous source.
using DialogTemplateSource = std::function<const VQDialogTemplate*(HINSTANCE module, UINT id)>;
DialogTemplateSource SetDialogTemplateSource(DialogTemplateSource source);
const VQDialogTemplate* FindDialogTemplate(HINSTANCE module, UINT id);

// Pixels of dialog units for the font of a template (the dialog's base units).
CSize DialogUnitsToPixels(const VQDialogTemplate& t, int cx, int cy);

}  // namespace vqui
