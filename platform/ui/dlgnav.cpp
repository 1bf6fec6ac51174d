// The dialog manager: keyboard navigation among the controls of a dialog, a form view or a
// property sheet, the default push button, and mnemonics.
#include <algorithm>
#include <cctype>

#include "platform/ui/ctlmsg.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/wndclass.h"

namespace vqui {
namespace {

bool Usable(const CWnd* w) { return w && w->IsWindowVisible() && w->IsWindowEnabled(); }

bool ControlParent(const CWnd* w) { return (w->GetExStyle() & WS_EX_CONTROLPARENT) != 0; }

// Walks the children in z-order and puts a control parent's children in its own place, so pages
// nest to any depth and the page itself is never listed. A hidden control parent drops its whole
// subtree, even with all set; otherwise all also keeps hidden and disabled controls, which callers
// need for positions and labels.
void Collect(CWnd* parent, std::vector<CWnd*>& out, bool all) {
  for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
    if (ControlParent(c)) {
      if (c->IsWindowVisible()) Collect(c, out, all);
      continue;
    }
    if (all || Usable(c)) out.push_back(c);
  }
}

UINT DlgCode(CWnd* w, WPARAM key = 0, MSG* msg = nullptr) {
  return w ? static_cast<UINT>(w->SendMessage(WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(msg))) : 0;
}

// The control of root that holds w (w itself, or the ancestor in root's navigation).
CWnd* NavigationMember(CWnd* root, CWnd* w, const std::vector<CWnd*>& members) {
  // Climbs from w, so a focus inside a compound control finds the listed control around it. The
  // root itself is never a member.
  for (CWnd* c = w; c && c != root; c = c->GetParent())
    if (std::find(members.begin(), members.end(), c) != members.end()) return c;
  return nullptr;
}

// The mnemonic of a text ("&Apply" has 'A'), 0 when it has none.
char Mnemonic(const std::string& text) {
  // The bound leaves out a lone & at the end and copes with empty text. A doubled & is a literal
  // one and is skipped as a pair: "Save && &Exit" gives 'E'.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// The command goes to the button's direct parent, so a button on a nested page notifies that page
// and not the root. Without a button the root gets it, with a null lParam.
void SendCommand(CWnd* button, int id, CWnd* root) {
  CWnd* target = button ? button->GetParent() : root;
  if (!target) return;
  target->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(BN_CLICKED)),
                      reinterpret_cast<LPARAM>(button ? button->m_hWnd : nullptr));
}

// Enter: the focused push button, else the default id's button (when it can be pressed).
void PressDefault(CWnd* root, CWnd* focus) {
  const UINT code = DlgCode(focus);
  if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && Usable(focus)) {
    SendCommand(focus, focus->GetDlgCtrlID(), root);
    return;
  }
  // The low word of the answer is the id and the high word tells whether there is one. Without a
  // default id, IDOK is tried, but only if such a control exists; a set default id is sent to the
  // root even when no control has it.
  const DWORD def = static_cast<DWORD>(root->SendMessage(DM_GETDEFID));
  const bool hasDef = HIWORD(def) == DC_HASDEFID;
  const int id = hasDef ? LOWORD(def) : IDOK;
  CWnd* button = FindDialogControl(root, id);
  if (button) {
    if (!Usable(button)) {
      MessageBeep(0);
      return;
    }
    SendCommand(button, id, root);
  } else if (hasDef) {
    SendCommand(nullptr, id, root);
  }
}

// Escape works without a Cancel button too: when it is absent or hidden, IDCANCEL goes straight to
// the root. Only a disabled button blocks it, with a beep.
void PressCancel(CWnd* root) {
  CWnd* button = FindDialogControl(root, IDCANCEL);
  if (button && !button->IsWindowEnabled()) {
    MessageBeep(0);
    return;
  }
  SendCommand(button && button->IsWindowVisible() ? button : nullptr, IDCANCEL, root);
}

bool DoMnemonic(CWnd* root, char key) {
  key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  // Mnemonic answers 0 for a text without one, so a zero key would match every such control.
  if (!key) return false;
  std::vector<CWnd*> all;
  Collect(root, all, true);
  for (size_t i = 0; i < all.size(); ++i) {
    CWnd* c = all[i];
    if (!c->IsWindowVisible() || Mnemonic(c->GetWindowText()) != key) continue;
    const UINT code = DlgCode(c);
    // Tested before Usable, because a disabled label still leads to its control. A label with no
    // tab stop after it uses up the key all the same.
    if (code & DLGC_STATIC) {
      // A label: the focus goes to the control after it.
      for (size_t k = i + 1; k < all.size(); ++k)
        if (Usable(all[k]) && (all[k]->GetStyle() & WS_TABSTOP)) {
          GotoDialogControl(all[k]);
          return true;
        }
      return true;
    }
    // An unusable control is passed over, so a later one with the same letter can take the key.
    if (!Usable(c)) continue;
    if (code & DLGC_BUTTON) c->SendMessage(BM_CLICK);
    else GotoDialogControl(c);
    return true;
  }
  return false;
}

bool IsPushButton(CWnd* w) {
  const DWORD type = w->GetStyle() & 0xF;
  return IsWindowOfClass(w->m_hWnd, kButtonClass) && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

}  // namespace

// A window that is not a child is its own root. Otherwise the climb passes through child windows
// marked as control parents and stops at the first parent that is not both: an edit on such a page
// inside a popup dialog gives the dialog.
CWnd* NavigationRoot(CWnd* control) {
  if (!control) return nullptr;
  CWnd* p = control->GetParent();
  if (!(control->GetStyle() & WS_CHILD)) return control;
  while (p) {
    if (!(p->GetStyle() & WS_CHILD) || !ControlParent(p)) return p;
    p = p->GetParent();
  }
  return nullptr;
}

std::vector<CWnd*> DialogControls(CWnd* root) {
  std::vector<CWnd*> out;
  if (root) Collect(root, out, false);
  return out;
}

CWnd* NextTabItem(CWnd* root, CWnd* from, bool previous) {
  std::vector<CWnd*> all;
  // Unusable controls are collected too, so that a start control that has just been disabled still
  // has its place in the order.
  Collect(root, all, true);
  const int n = static_cast<int>(all.size());
  if (n == 0) return nullptr;
  CWnd* member = NavigationMember(root, from, all);
  // With no start control the index is set one step outside the range: going forward from n - 1
  // the first candidate is 0, going back from 0 it is n - 1.
  int at = member ? static_cast<int>(std::find(all.begin(), all.end(), member) - all.begin())
                  : (previous ? 0 : n - 1);
  for (int step = 1; step <= n; ++step) {
    // The added n keeps the remainder from going negative: 0 - 1 with n = 5 gives 4. The last step
    // comes back to the start, so a lone tab stop answers itself.
    const int i = ((at + (previous ? -step : step)) % n + n) % n;
    if (Usable(all[i]) && (all[i]->GetStyle() & WS_TABSTOP)) return all[i];
  }
  return nullptr;
}

// A group runs from the nearest WS_GROUP at or before the control up to the next one, among direct
// siblings only. With WS_GROUP on siblings 2 and 5, the control at 4 has first 2, last 5, n 3 and
// at 2; one step forward wraps to sibling 2.
CWnd* NextGroupItem(CWnd* control, bool previous) {
  if (!control) return nullptr;
  std::vector<CWnd*> siblings;
  for (CWnd* c = control->GetWindow(GW_HWNDFIRST); c; c = c->GetWindow(GW_HWNDNEXT)) siblings.push_back(c);
  const auto self = std::find(siblings.begin(), siblings.end(), control);
  if (self == siblings.end()) return nullptr;
  size_t first = static_cast<size_t>(self - siblings.begin());
  while (first > 0 && !(siblings[first]->GetStyle() & WS_GROUP)) --first;
  size_t last = static_cast<size_t>(self - siblings.begin()) + 1;
  while (last < siblings.size() && !(siblings[last]->GetStyle() & WS_GROUP)) ++last;
  const int n = static_cast<int>(last - first);
  const int at = static_cast<int>(self - siblings.begin()) - static_cast<int>(first);
  // Stops short of n, so the control itself is never the answer.
  for (int step = 1; step < n; ++step) {
    CWnd* c = siblings[first + static_cast<size_t>(((at + (previous ? -step : step)) % n + n) % n)];
    if (Usable(c)) return c;
  }
  return nullptr;
}

void GotoDialogControl(CWnd* control) {
  if (!control) return;
  // Focus handlers may destroy the control, so it is looked up again by handle before it is used.
  HWND h = control->m_hWnd;
  control->SetFocus();
  CWnd* c = CWnd::FromHandle(h);
  if (c && (DlgCode(c) & DLGC_HASSETSEL)) c->SendMessage(EM_SETSEL, 0, -1);
}

CWnd* FindDialogControl(CWnd* root, int id) {
  if (!root) return nullptr;
  std::vector<CWnd*> all;
  Collect(root, all, true);
  for (CWnd* c : all)
    if (c->GetDlgCtrlID() == id) return c;
  return nullptr;
}

// TRUE means that the key is used up here. Keys for windows outside the root, and messages other
// than the four key messages, are left alone.
BOOL DialogMessage(CWnd* root, MSG* msg) {
  if (!root || !msg || !msg->hwnd) return FALSE;
  CWnd* target = CWnd::FromHandle(msg->hwnd);
  if (!target || (target != root && !root->IsChild(target))) return FALSE;
  const UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_CHAR && m != WM_SYSKEYDOWN && m != WM_SYSCHAR) return FALSE;
  const UINT vk = static_cast<UINT>(msg->wParam);
  const UINT code = DlgCode(target, msg->wParam, msg);
  // The control has seen the message itself in WM_GETDLGCODE and may claim it ahead of all
  // navigation.
  if (code & DLGC_WANTMESSAGE) return FALSE;
  if (m == WM_SYSKEYDOWN) {
    // For letters and digits the virtual key equals the upper-case character, so it can serve as
    // the mnemonic directly.
    const bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
    return letter && DoMnemonic(root, static_cast<char>(vk));
  }
  if (m == WM_SYSCHAR) return DoMnemonic(root, static_cast<char>(vk));
  if (m == WM_CHAR) {
    // The characters of the keys handled below are not typed into the control.
    if (vk == '\t') return !(code & DLGC_WANTTAB);
    if (vk == '\r' || vk == 0x1B) return TRUE;
    // When the focus is on a control that takes no text, such as a button, a mnemonic works
    // without Alt. The space is left to the control.
    if (!(code & DLGC_WANTCHARS) && vk > ' ') return DoMnemonic(root, static_cast<char>(vk));
    return FALSE;
  }
  switch (vk) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return FALSE;
      if (GetKeyState(VK_CONTROL) < 0) return FALSE;
      if (CWnd* next = NextTabItem(root, target, GetKeyState(VK_SHIFT) < 0)) GotoDialogControl(next);
      return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
      if (code & DLGC_WANTARROWS) return FALSE;
      CWnd* next = NextGroupItem(target, vk == VK_LEFT || vk == VK_UP);
      if (!next || next == target) return TRUE;
      // Arrows among auto radio buttons click the next one, so the choice moves along with the
      // focus.
      const bool autoRadio =
          (DlgCode(next) & DLGC_RADIOBUTTON) && (next->GetStyle() & 0xF) == BS_AUTORADIOBUTTON;
      if (autoRadio) next->SendMessage(BM_CLICK);
      else GotoDialogControl(next);
      return TRUE;
    }
    case VK_RETURN: PressDefault(root, target); return TRUE;
    case VK_ESCAPE: PressCancel(root); return TRUE;
    case VK_F1:
      // Help: asked of the focus window and its parents up to the dialog, until one answers.
      for (CWnd* c = target; c; c = c->GetParent()) {
        // The handler may destroy the window; the handle check then ends the loop before its
        // parent is asked for.
        HWND h = c->m_hWnd;
        if (c->SendMessage(WM_COMMANDHELP, 0, 0) || c == root || !CWnd::FromHandle(h)) break;
      }
      return TRUE;
    default: return FALSE;
  }
}

// Moves the default look only; the default id stays as it is. With default id 1, focus on push
// button 2 makes 2 the default and 1 plain, and focus on an edit gives the look back to 1.
void NoteDialogFocus(CWnd* control) {
  CWnd* root = NavigationRoot(control);
  if (!root || root == control) return;
  const DWORD def = static_cast<DWORD>(root->SendMessage(DM_GETDEFID));
  if (HIWORD(def) != DC_HASDEFID) return;
  const int defId = LOWORD(def);
  const bool focusIsPush = IsPushButton(control);
  std::vector<CWnd*> all;
  Collect(root, all, true);
  for (CWnd* c : all) {
    if (!IsPushButton(c)) continue;
    const bool wantDefault = focusIsPush ? c == control : c->GetDlgCtrlID() == defId;
    const bool isDefault = (c->GetStyle() & 0xF) == BS_DEFPUSHBUTTON;
    // Sent on a change only, since the TRUE asks for a redraw.
    if (wantDefault != isDefault)
      c->SendMessage(BM_SETSTYLE, wantDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

}  // namespace vqui
