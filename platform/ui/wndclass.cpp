/*
 * Gives each window whose class name is registered a procedure and state of its own, kept in
 * tables keyed by upper-cased class name and by window handle. AttachWindowClass looks up the
 * class and stores a fresh state for the handle, RunWindowClass passes messages to it, and
 * DetachWindowClass takes it away again. Built-in control classes are registered at the first
 * class lookup. A window may be destroyed inside its own procedure, so removed states wait until
 * the outermost RunWindowClass returns. The rest makes self-deleting placeholder objects and sends
 * control notifications to the parent.
 */
#include "platform/ui/wndclass.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/private/ctl_impl.h"
#include "platform/ui/private/uiqt.h"

namespace vqui {
namespace {

// Upper-cases ASCII letters only, so "Edit" and "EDIT" share one key in any locale; null becomes
// the empty name.
std::string Folded(const char* name) {
  std::string s = name ? name : "";
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::map<std::string, WindowClassInfo>& Classes() {
  static auto* m = new std::map<std::string, WindowClassInfo>;
  return *m;
}

struct Attached {
  std::string name;
  std::unique_ptr<WindowClass> cls;
};
// GUI thread only, as every window call.
std::unordered_map<HWND, Attached>& Windows() {
  static auto* m = new std::unordered_map<HWND, Attached>;
  return *m;
}

// Class states of windows destroyed while a class procedure runs: freed when the outermost
// procedure returns, so that no procedure outlives its own state.
std::vector<std::unique_ptr<WindowClass>> g_graveyard;
// Counts nested RunWindowClass calls, since a procedure may send messages that run further
// procedures.
int g_procDepth = 0;

std::unordered_set<const CWnd*>& Placeholders() {
  static auto* s = new std::unordered_set<const CWnd*>;
  return *s;
}

void EnsureBuiltinClasses() {
  static bool done = false;
  if (done) return;
  // Set before registering, so a lookup made during registration returns at once instead of
  // recursing.
  done = true;
  RegisterStaticClass();
  RegisterButtonClass();
  RegisterEditClass();
  RegisterComboBoxClass();
  RegisterListBoxClass();
  RegisterListViewClasses();
  RegisterUpDownClass();
}

// Deletes itself in PostNcDestroy, so it must be made with new and not be used once its window is
// gone. The set lets IsPlaceholderObject recognise it by address without a cast.
template <class T>
class Placeholder : public T {
 public:
  Placeholder() { Placeholders().insert(this); }
  ~Placeholder() override { Placeholders().erase(this); }
  void PostNcDestroy() override { delete this; }
};

}  // namespace

void RegisterWindowClass(const char* name, WindowClassInfo info) {
  Classes()[Folded(name)] = std::move(info);
}

bool IsWindowClassRegistered(const char* name) {
  EnsureBuiltinClasses();
  return Classes().count(Folded(name)) != 0;
}

WindowClass* WindowClassOf(HWND hWnd) {
  auto it = Windows().find(hWnd);
  return it == Windows().end() ? nullptr : it->second.cls.get();
}

// The name comes back upper-cased, and the pointer holds only until the window is detached or
// attached again.
const char* WindowClassName(HWND hWnd) {
  auto it = Windows().find(hWnd);
  return it == Windows().end() ? "" : it->second.name.c_str();
}

bool IsWindowOfClass(HWND hWnd, const char* name) {
  auto it = Windows().find(hWnd);
  return it != Windows().end() && it->second.name == Folded(name);
}

void AttachWindowClass(CWnd* w, LPCSTR className) {
  // Values below 0x10000 are class atoms, not string pointers, and must not be read as text.
  if (!w || !w->m_hWnd || !className || reinterpret_cast<uintptr_t>(className) < 0x10000) return;
  EnsureBuiltinClasses();
  const std::string name = Folded(className);
  auto it = Classes().find(name);
  if (it == Classes().end() || !it->second.make) return;
  Windows()[w->m_hWnd] = Attached{name, it->second.make()};
}

void DetachWindowClass(HWND hWnd) {
  auto it = Windows().find(hWnd);
  if (it == Windows().end()) return;
  // The class state goes after the map entry: its destructor may call back here.
  std::unique_ptr<WindowClass> gone = std::move(it->second.cls);
  Windows().erase(it);
  // Inside a procedure the state may be the one now executing, so it is parked; at depth 0 it is
  // freed on return.
  if (g_procDepth > 0) g_graveyard.push_back(std::move(gone));
}

bool RunWindowClass(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!w || !w->m_hWnd) return false;
  WindowClass* cls = WindowClassOf(w->m_hWnd);
  if (!cls) return false;
  ++g_procDepth;
  const bool handled = cls->Proc(w, message, wParam, lParam, result);
  if (--g_procDepth == 0 && !g_graveyard.empty()) {
    std::vector<std::unique_ptr<WindowClass>> dead;
    // Swapped into a local first, so destructors that re-enter here work on an empty g_graveyard,
    // not on the vector being cleared.
    dead.swap(g_graveyard);
  }
  return handled;
}

CWnd* NewPlaceholderObject(const char* className) {
  EnsureBuiltinClasses();
  auto it = Classes().find(Folded(className));
  if (it != Classes().end() && it->second.makeObject) {
    CWnd* w = it->second.makeObject();
    if (w) return w;
  }
  return new Placeholder<CWnd>;
}

bool IsPlaceholderObject(const CWnd* w) { return w && Placeholders().count(w) != 0; }

CWnd* MakePlaceholderStatic() { return new Placeholder<CStatic>; }
CWnd* MakePlaceholderButton() { return new Placeholder<CButton>; }
CWnd* MakePlaceholderEdit() { return new Placeholder<CEdit>; }
CWnd* MakePlaceholderComboBox() { return new Placeholder<CComboBox>; }
CWnd* MakePlaceholderListBox() { return new Placeholder<CListBox>; }
CWnd* MakePlaceholderListCtrl() { return new Placeholder<CListCtrl>; }
CWnd* MakePlaceholderHeaderCtrl() { return new Placeholder<CHeaderCtrl>; }
CWnd* MakePlaceholderSpin() { return new Placeholder<CSpinButtonCtrl>; }

LRESULT NotifyParent(CWnd* control, UINT code) {
  if (!control || !control->m_hWnd) return 0;
  CWnd* parent = control->GetParent();
  if (!parent) return 0;
  const int id = control->GetDlgCtrlID();
  // The id is cut to 16 bits: id 1001 (0x3E9) with code 0x300 gives wParam 0x030003E9.
  return parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                             reinterpret_cast<LPARAM>(control->m_hWnd));
}

LRESULT NotifyParent(CWnd* control, NMHDR* header, UINT code) {
  if (!control || !control->m_hWnd || !header) return 0;
  CWnd* parent = control->GetParent();
  if (!parent) return 0;
  header->hwndFrom = control->m_hWnd;
  header->idFrom = static_cast<UINT_PTR>(control->GetDlgCtrlID());
  header->code = code;
  return parent->SendMessage(WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

HBRUSH ControlColor(CWnd* control, UINT ctlColorMessage, CDC* dc) {
  if (!control || !control->m_hWnd || !dc) return nullptr;
  CWnd* parent = control->GetParent();
  if (!parent) return nullptr;
  return reinterpret_cast<HBRUSH>(parent->SendMessage(ctlColorMessage, reinterpret_cast<WPARAM>(dc),
                                                      reinterpret_cast<LPARAM>(control->m_hWnd)));
}

}  // namespace vqui

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  static std::mutex m;
  // Set nodes never move and the set is never freed, so the returned pointer stays valid, and
  // equal arguments give the same pointer.
  static auto* names = new std::set<std::string>;
  char name[96];
  std::snprintf(name, sizeof name, "Vq:%x:%p:%p:%p", nClassStyle, hCursor, static_cast<void*>(hbrBackground),
                hIcon);
  std::lock_guard<std::mutex> lock(m);
  return names->insert(name).first->c_str();
}
