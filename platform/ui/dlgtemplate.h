// Dialog templates and modeless dialogs made from them (CreateDialog with a dialog
// procedure). A template is the resource library's RT_DIALOG record: a VQDialogTemplate
// (the library lives in the process, so the record holds plain pointers). Positions and
// sizes are dialog units of the template's font, as in the resource scripts the templates
// come from.
//
// The controls are those of the control classes (controls.h, commonctl.h); a class name
// without behaviour makes an empty child window with its id and text.
#pragma once

#include <functional>

#include "platform/ui/dlgres.h"
#include "platform/ui/wnd.h"
#include "platform/win/resource.h"  // MAKEINTRESOURCE

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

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
