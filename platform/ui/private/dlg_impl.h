// What the dialogs, form views, property sheets and controls share: the making of
// controls from a template, the dialog manager's keyboard navigation and the default push
// button, and the modal loop of dialog windows. Framework sources only.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/dlgres.h"
#include "platform/ui/gdi.h"
#include "platform/ui/modal.h"
#include "platform/ui/wnd.h"

namespace vqui {

// Thrown by CDataExchange::Fail, caught by UpdateData.
struct DataExchangeFailure {};

// ---- templates
// Pixels of the template's dialog units (the base units of its font), cached per template.
CRect DialogUnitsRect(const VQDialogTemplate& t, int x, int y, int cx, int cy);
// Makes the template's controls as children of parent, each with its own framework object
// (a placeholder that SubclassWindow can replace), all with the font; answers false when
// one cannot be made.
bool CreateTemplateControls(CWnd* parent, const VQDialogTemplate& t, CFont* font);
// The template's font (the default dialog font when it names none).
void MakeTemplateFont(const VQDialogTemplate& t, CFont& font);

// ---- the dialog manager
// The window whose keyboard navigation the control takes part in: its nearest ancestor
// that is a top-level window or a child without WS_EX_CONTROLPARENT.
CWnd* NavigationRoot(CWnd* control);
// The controls of root in tab order, inside children with WS_EX_CONTROLPARENT too.
std::vector<CWnd*> DialogControls(CWnd* root);
CWnd* NextTabItem(CWnd* root, CWnd* from, bool previous);
CWnd* NextGroupItem(CWnd* control, bool previous);
// The focus to the control; an edit gets all its text selected.
void GotoDialogControl(CWnd* control);
// Tab, arrows in a group, Enter, Esc, F1 and mnemonics for a message in root.
BOOL DialogMessage(CWnd* root, MSG* msg);
// A control got the focus: the push button look follows (the focused push button is the
// default one; elsewhere the dialog's default id is).
void NoteDialogFocus(CWnd* control);
// The control with the id anywhere in root's navigation (pages included), or null.
CWnd* FindDialogControl(CWnd* root, int id);

// Fills a dialog-like window's background with the brush its WM_CTLCOLORDLG answers (the
// dialog colour when none).
BOOL EraseDialogBackground(CWnd* w, CDC* dc);

// ---- modal loops of dialog windows
// Runs a modal loop over a window that create() makes (true when it did); the owner is
// disabled meanwhile and activated again at the end. end() reaches the loop through
// EndModalWindow. Answers the result, or -1 when the window could not be made.
int RunModalWindow(const ModalRequest& request, CWnd* window, CWnd* owner,
                   const std::function<bool()>& create);
// Ends the modal loop over the window with the result (the window is hidden, then destroyed
// by the loop). Answers false when no loop runs over it.
bool EndModalWindow(CWnd* window, int result);
bool IsModalWindow(const CWnd* window);
// The owner of a modal window (and the parent of the window system's dialogs): the
// innermost modal window that is shown, else the parent's top-level window, else the main
// window. The windows below a modal one are disabled; what it opens must not be.
CWnd* ModalOwner(CWnd* parent);

}  // namespace vqui
