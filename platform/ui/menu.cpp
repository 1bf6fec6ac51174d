/*
 * Keeps menus and accelerator tables as plain data and shows the menus through Qt. Each menu is a
 * list of items under a handle, and pop-ups are items that name another handle; CMenu objects only
 * refer to that data. Qt menus are built from it each time a pop-up opens, after the owner has had
 * WM_INITMENUPOPUP, so changes to the data show at the next opening. Chosen commands are posted to
 * the owner as WM_COMMAND, while TranslateAccelerator sends them directly. The menu data has no
 * lock; the accelerator tables have a mutex.
 */
#include "platform/ui/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/ui/modal.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/uicore.h"
#include "platform/win/resource.h"

namespace vqui {
namespace {

// One entry of a menu. A separator has id 0, and an item with a pop-up has id (UINT)-1 and its
// handle in sub.
struct MenuItem {
  UINT flags = 0;
  UINT id = 0;
  std::string text;
  HMENU sub = nullptr;
};

// A menu's data, which also owns the temporary CMenu that FromHandle made for it. When object is
// set, FromHandle answers that one first.
struct MenuData {
  bool popup = false;
  std::vector<MenuItem> items;
  CMenu* object = nullptr;      // the object that holds the menu, if any
  std::unique_ptr<CMenu> temp;  // made by FromHandle
};

// Never freed, so that a CMenu destroyed during static destruction still finds it. The data sits
// behind unique_ptr, so a MenuData pointer stays good while other menus are added.
std::unordered_map<HMENU, std::unique_ptr<MenuData>>& Menus() {
  static auto* m = new std::unordered_map<HMENU, std::unique_ptr<MenuData>>;
  return *m;
}
// Handles are counted up and not taken from addresses, so the handle of a destroyed menu is not
// given out again and simply is not found.
uintptr_t g_nextMenu = 0x20000;

MenuData* Data(HMENU h) {
  auto it = Menus().find(h);
  return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup) {
  g_nextMenu += 0x10;
  HMENU h = reinterpret_cast<HMENU>(g_nextMenu);
  auto d = std::make_unique<MenuData>();
  d->popup = popup;
  Menus()[h] = std::move(d);
  return h;
}

// Destroys the menu and all pop-ups below it. An unknown handle is ignored, so a pop-up that is
// already gone does no harm.
void Destroy(HMENU h) {
  MenuData* d = Data(h);
  if (!d) return;
  std::vector<HMENU> subs;
  for (auto& item : d->items)
    if (item.sub) subs.push_back(item.sub);
  // The object that held the menu is left without one; otherwise its destructor would act on a
  // handle that is gone.
  if (d->object) d->object->m_hMenu = nullptr;
  // Moved out first, so that erasing the entry does not delete the temporary object while it still
  // has its handle.
  std::unique_ptr<CMenu> temp = std::move(d->temp);
  Menus().erase(h);
  if (temp) temp->m_hMenu = nullptr;
  for (HMENU s : subs) Destroy(s);
}

// The item an address names: by position in this menu, or by command id here or in any
// pop-up below.
bool Find(HMENU h, UINT position, UINT flags, MenuData** owner, size_t* index) {
  MenuData* d = Data(h);
  if (!d) return false;
  // A position counts in this menu only and includes separators and pop-ups.
  if (flags & MF_BYPOSITION) {
    if (position >= d->items.size()) return false;
    *owner = d;
    *index = position;
    return true;
  }
  // This level is searched before the ones below, so an id that occurs twice is found here first.
  // Pop-ups and separators are passed over, as their ids are not commands.
  for (size_t i = 0; i < d->items.size(); ++i) {
    const MenuItem& item = d->items[i];
    if (!item.sub && !(item.flags & MF_SEPARATOR) && item.id == position) {
      *owner = d;
      *index = i;
      return true;
    }
  }
  for (auto& item : d->items)
    if (item.sub && Find(item.sub, position, flags, owner, index)) return true;
  return false;
}

// Sets the item's state bits of the mask from flags; answers the bits before, or
// (UINT)-1 when there is no such item.
UINT ReplaceFlags(HMENU h, UINT position, UINT flags, UINT mask) {
  MenuData* owner = nullptr;
  size_t index = 0;
  if (!Find(h, position, flags, &owner, &index)) return static_cast<UINT>(-1);
  UINT& state = owner->items[index].flags;
  const UINT before = state & mask;
  // Only bits of the mask change. Enabling an item that is grayed and checked clears MF_GRAYED,
  // keeps MF_CHECKED and answers MF_GRAYED.
  state = (state & ~mask) | (flags & mask);
  return before;
}

MenuItem MakeItem(UINT flags, UINT_PTR idOrMenu, LPCSTR text) {
  MenuItem item;
  // MF_BYPOSITION tells how the call names an item and is no part of the item's state.
  item.flags = flags & ~(MF_BYPOSITION);
  if (flags & MF_POPUP) {
    item.sub = reinterpret_cast<HMENU>(idOrMenu);
    item.id = static_cast<UINT>(-1);
  } else {
    item.id = static_cast<UINT>(idOrMenu);
  }
  if (!(flags & MF_SEPARATOR) && text) item.text = text;
  if (flags & MF_SEPARATOR) item.id = 0;
  return item;
}

// An empty loader means that LoadMenu reads the template from the resources itself.
MenuLoader& Loader() {
  static auto* l = new MenuLoader;
  return *l;
}

void Populate(QMenu* qm, HMENU h, HWND owner);

// A pop-up opening: the owner updates the items (WM_INITMENUPOPUP), then the menu shows them.
void OnShow(QMenu* qm, HMENU h, UINT index, HWND owner) {
  // The message goes out before the items are read, since its handler may enable, check, add or
  // delete them. Populate looks the handle up again, so a menu destroyed by the handler comes out
  // empty.
  if (CWnd* w = CWnd::FromHandle(owner))
    DispatchToWindow(w, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h),
                     MAKELPARAM(static_cast<WORD>(index), 0));
  Populate(qm, h, owner);
}

void Populate(QMenu* qm, HMENU h, HWND owner) {
  // clear() removes the actions, but the old sub-menus are children of qm and would pile up with
  // each opening. They are deleted later, as one of them may still be in use by a running signal.
  for (QMenu* old : qm->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) old->deleteLater();
  qm->clear();
  MenuData* d = Data(h);
  if (!d) return;
  for (size_t i = 0; i < d->items.size(); ++i) {
    const MenuItem& item = d->items[i];
    if (item.flags & MF_SEPARATOR) {
      qm->addSeparator();
      continue;
    }
    if (item.sub) {
      QMenu* sub = qm->addMenu(vqgdi::ToQString(item.text));
      HMENU sh = item.sub;
      const UINT index = static_cast<UINT>(i);
      // A sub-menu is filled only when it opens. The handler keeps the handle, not the data's
      // address, so it can tell when the menu is gone.
      QObject::connect(sub, &QMenu::aboutToShow, sub,
                       [sub, sh, index, owner] { OnShow(sub, sh, index, owner); });
      sub->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
      continue;
    }
    QAction* a = qm->addAction(vqgdi::ToQString(item.text));
    // The id goes with the action; ConnectCommands and TrackPopupMenu read it back from there.
    a->setData(item.id);
    a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
    if (item.flags & MF_CHECKED) {
      a->setCheckable(true);
      a->setChecked(true);
    }
  }
}

// Commands chosen from a menu bar's pop-ups go to the owner as WM_COMMAND (id, 0).
void ConnectCommands(QMenu* qm, HWND owner) {
  // Qt also reports actions of nested sub-menus through the top one, so one connection per pop-up
  // of the bar is enough. An action without data gives id 0 and posts nothing.
  QObject::connect(qm, &QMenu::triggered, qm, [owner](QAction* a) {
    const UINT id = a->data().toUInt();
    if (id) ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  });
}

}  // namespace

namespace {

// Adds the items of one menu level (up to the item with MF_END) to h; i moves past them.
bool BuildLevel(const VQMenuTemplate& t, size_t& i, HMENU h, int depth) {
  // Bounds the recursion for a template that nests without end.
  if (depth > 16) return false;
  for (;;) {
    if (i >= t.itemCount) return false;  // a level without its last item
    const VQMenuItemRecord& r = t.items[i++];
    // On a pop-up MF_END closes the level that holds it, so it is acted on only after the pop-up's
    // own items have been read.
    const bool last = (r.flags & MF_END) != 0;
    const UINT flags = r.flags & ~MF_END;
    if (flags & MF_POPUP) {
      HMENU sub = NewMenu(true);
      // Hung into its parent before it is filled, so that after a failure the clean-up from the
      // top menu also reaches this pop-up.
      Data(h)->items.push_back(MakeItem(flags, reinterpret_cast<UINT_PTR>(sub), r.text));
      if (!BuildLevel(t, i, sub, depth + 1)) return false;
    } else {
      Data(h)->items.push_back(MakeItem(flags, r.id, r.text));
    }
    if (last) return true;
  }
}

}  // namespace

BOOL BuildMenuFromTemplate(const VQMenuTemplate& source, CMenu& menu) {
  if (!Data(menu.m_hMenu) || !source.items || source.itemCount == 0) return FALSE;
  size_t i = 0;
  // Records left over after the last level count as malformed too. In that case the menu is
  // emptied completely, including items it had before the call.
  if (BuildLevel(source, i, menu.m_hMenu, 0) && i == source.itemCount) return TRUE;
  // Malformed: leave nothing half built.
  while (menu.GetMenuItemCount() > 0) menu.DeleteMenu(0, MF_BYPOSITION);
  return FALSE;
}

// Answers the loader that was set before, so that a caller can put it back.
MenuLoader SetMenuLoader(MenuLoader loader) {
  MenuLoader old = std::move(Loader());
  Loader() = std::move(loader);
  return old;
}

// Builds the bar's top level at once, while the pop-ups wait for aboutToShow. The handlers keep
// the owner's window handle and not the CWnd pointer.
void FillMenuBar(CMenu* menu, QMenuBar* bar, CWnd* owner) {
  if (!bar) return;
  bar->clear();
  MenuData* d = menu ? Data(menu->m_hMenu) : nullptr;
  if (!d) return;
  HWND ownerH = owner ? owner->m_hWnd : nullptr;
  for (size_t i = 0; i < d->items.size(); ++i) {
    const MenuItem& item = d->items[i];
    if (item.flags & MF_SEPARATOR) continue;
    if (item.sub) {
      QMenu* qm = bar->addMenu(vqgdi::ToQString(item.text));
      HMENU sh = item.sub;
      // The position in the menu data, with separators counted although the bar leaves them out.
      const UINT index = static_cast<UINT>(i);
      QObject::connect(qm, &QMenu::aboutToShow, qm,
                       [qm, sh, index, ownerH] { OnShow(qm, sh, index, ownerH); });
      ConnectCommands(qm, ownerH);
    } else {
      QAction* a = bar->addAction(vqgdi::ToQString(item.text));
      const UINT id = item.id;
      QObject::connect(a, &QAction::triggered, a, [ownerH, id] {
        ::PostMessage(ownerH, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
      });
    }
  }
}

}  // namespace vqui

using vqui::Data;

CMenu::CMenu() = default;

// An object that holds a menu destroys it; a temporary one only lets go, as the menu is not its
// own.
CMenu::~CMenu() {
  if (m_hMenu && !m_bTemporary) {
    DestroyMenu();
  } else if (m_hMenu) {
    if (auto* d = Data(m_hMenu))
      if (d->object == this) d->object = nullptr;
  }
}

// Answers the holder of the menu or else one temporary object, the same at each call. That one
// belongs to the menu's data and ends with it, so callers must not delete it.
CMenu* CMenu::FromHandle(HMENU hMenu) {
  vqui::MenuData* d = Data(hMenu);
  if (!d) return nullptr;
  if (d->object) return d->object;
  if (!d->temp) {
    d->temp = std::make_unique<CMenu>();
    d->temp->m_hMenu = hMenu;
    d->temp->m_bTemporary = true;
  }
  return d->temp.get();
}

BOOL CMenu::CreateMenu() {
  // An object that already has a menu refuses a second one, as the first would be left without an
  // owner.
  if (m_hMenu) return FALSE;
  m_hMenu = vqui::NewMenu(false);
  Data(m_hMenu)->object = this;
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
  if (m_hMenu) return FALSE;
  m_hMenu = vqui::NewMenu(true);
  Data(m_hMenu)->object = this;
  return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource) {
  if (m_hMenu) return FALSE;
  // A copy, so the call below is not disturbed if the loader is replaced meanwhile.
  vqui::MenuLoader loader = vqui::Loader();
  if (!loader) {
    size_t size = 0;
    const void* data = vqwin::FindResourceData(nullptr, RT_MENU, nIDResource, &size);
    if (!data || size < sizeof(VQMenuTemplate)) return FALSE;
    loader = [data](UINT, CMenu& menu) {
      return vqui::BuildMenuFromTemplate(*static_cast<const VQMenuTemplate*>(data), menu);
    };
  }
  // Created only once a source is known, so a missing resource leaves the object without a menu
  // and ready for another try.
  if (!CreateMenu()) return FALSE;
  if (!loader(nIDResource, *this)) {
    DestroyMenu();
    return FALSE;
  }
  return TRUE;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // The handle is kept in a local because Destroy deletes this object when it is the menu's
  // temporary one. No member may be touched after that call.
  HMENU h = m_hMenu;
  if (auto* d = Data(h))
    if (d->object == this) d->object = nullptr;
  m_hMenu = nullptr;
  vqui::Destroy(h);
  return TRUE;
}

// The object now owns the menu and destroys it in its destructor. FromHandle answers this object
// from here on, even if a temporary one exists.
BOOL CMenu::Attach(HMENU hMenu) {
  vqui::MenuData* d = Data(hMenu);
  if (m_hMenu || !d) return FALSE;
  m_hMenu = hMenu;
  d->object = this;
  return TRUE;
}

// The menu lives on without an owner; whoever takes the handle has to destroy it, attach it or
// hang it into another menu.
HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (auto* d = Data(h))
    if (d->object == this) d->object = nullptr;
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  vqui::MenuData* d = Data(m_hMenu);
  if (!d) return FALSE;
  // A pop-up must exist when it is added, and from then on it is destroyed with this menu. A CMenu
  // that still holds it would destroy it earlier, so it should be detached first.
  if ((nFlags & MF_POPUP) && !Data(reinterpret_cast<HMENU>(nIDNewItem))) return FALSE;
  d->items.push_back(vqui::MakeItem(nFlags, nIDNewItem, lpszNewItem));
  return TRUE;
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  vqui::MenuData* d = Data(m_hMenu);
  if (!d) return FALSE;
  if ((nFlags & MF_POPUP) && !Data(reinterpret_cast<HMENU>(nIDNewItem))) return FALSE;
  // By command the item found may sit in a pop-up below, and the new one then goes in front of it
  // there, not in this menu.
  vqui::MenuData* owner = d;
  size_t index = d->items.size();
  if (nFlags & MF_BYPOSITION) {
    if (nPosition < d->items.size()) index = nPosition;  // beyond the end: appended
  } else if (!vqui::Find(m_hMenu, nPosition, MF_BYCOMMAND, &owner, &index)) {
    return FALSE;
  }
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index),
                      vqui::MakeItem(nFlags, nIDNewItem, lpszNewItem));
  return TRUE;
}

// Replaces the item as a whole: a check mark or gray state that nFlags does not repeat is lost.
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
  vqui::MenuData* owner = nullptr;
  size_t index = 0;
  if (!vqui::Find(m_hMenu, nPosition, nFlags, &owner, &index)) return FALSE;
  vqui::MenuItem next = vqui::MakeItem(nFlags, nIDNewItem, lpszNewItem);
  const vqui::MenuItem& old = owner->items[index];
  // The old pop-up goes with the item, unless the same handle is set again.
  if (old.sub && old.sub != next.sub) vqui::Destroy(old.sub);
  owner->items[index] = next;
  return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags) {
  vqui::MenuData* owner = nullptr;
  size_t index = 0;
  if (!vqui::Find(m_hMenu, nPosition, nFlags, &owner, &index)) return FALSE;
  HMENU sub = owner->items[index].sub;
  // Taken out of the list before the pop-up is destroyed, so no item names a dead handle in
  // between.
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (sub) vqui::Destroy(sub);
  return TRUE;
}

// Unlike DeleteMenu it leaves the item's pop-up alive, and the caller becomes responsible for it.
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) {
  vqui::MenuData* owner = nullptr;
  size_t index = 0;
  if (!vqui::Find(m_hMenu, nPosition, nFlags, &owner, &index)) return FALSE;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable) {
  return vqui::ReplaceFlags(m_hMenu, nIDEnableItem, nEnable, MF_GRAYED | MF_DISABLED);
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck) {
  return vqui::ReplaceFlags(m_hMenu, nIDCheckItem, nCheck, MF_CHECKED);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
  vqui::MenuData* owner = nullptr;
  size_t index = 0;
  if (!vqui::Find(m_hMenu, nID, nFlags, &owner, &index)) return static_cast<UINT>(-1);
  const vqui::MenuItem& item = owner->items[index];
  UINT state = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR);
  if (item.sub) {
    const vqui::MenuData* sub = Data(item.sub);
    // The number of items goes in from bit 8 up: a pop-up with 3 items adds 0x300 to MF_POPUP.
    state |= MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
  }
  return state;
}

int CMenu::GetMenuItemCount() const {
  vqui::MenuData* d = Data(m_hMenu);
  return d ? static_cast<int>(d->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const {
  vqui::MenuData* d = Data(m_hMenu);
  if (!d || nPos < 0 || static_cast<size_t>(nPos) >= d->items.size()) return static_cast<UINT>(-1);
  const vqui::MenuItem& item = d->items[static_cast<size_t>(nPos)];
  if (item.sub) return static_cast<UINT>(-1);
  return item.id;
}

int CMenu::GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const {
  const std::string text = GetMenuString(nIDItem, nFlags);
  // Without a buffer the answer is the full length, not counting the closing zero.
  if (!lpString || nMaxCount <= 0) return static_cast<int>(text.size());
  // One byte is kept for the zero: "Options" with nMaxCount 5 gives "Opti" and answers 4.
  const int n = std::min(nMaxCount - 1, static_cast<int>(text.size()));
  std::memcpy(lpString, text.data(), static_cast<size_t>(n));
  lpString[n] = '\0';
  return n;
}

std::string CMenu::GetMenuString(UINT nIDItem, UINT nFlags) const {
  vqui::MenuData* owner = nullptr;
  size_t index = 0;
  if (!vqui::Find(m_hMenu, nIDItem, nFlags, &owner, &index)) return std::string();
  return owner->items[index].text;
}

CMenu* CMenu::GetSubMenu(int nPos) const {
  vqui::MenuData* d = Data(m_hMenu);
  if (!d || nPos < 0 || static_cast<size_t>(nPos) >= d->items.size()) return nullptr;
  const HMENU sub = d->items[static_cast<size_t>(nPos)].sub;
  return sub ? FromHandle(sub) : nullptr;
}

// Shows the menu and waits for the choice. With TPM_RETURNCMD the id is the answer and no message
// is posted; otherwise WM_COMMAND is posted and arrives after this call.
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT) {
  if (!Data(m_hMenu) || !pWnd || !pWnd->m_hWnd) return FALSE;
  HWND owner = pWnd->m_hWnd;
  HMENU self = m_hMenu;
  vqui::ModalRequest request;
  request.kind = vqui::ModalKind::PopupMenu;
  request.text = "popup menu";
  UINT chosen = 0;
  const int answer = vqui::RunModal(request, [&](vqui::ModalRun& run) -> int {
    QMenu qm;
    // Called directly, as no aboutToShow handler is connected to this top menu. The items must be
    // in place before sizeHint is asked for the width.
    vqui::OnShow(&qm, self, 0, owner);
    run.SetEnder([&qm](int) { qm.close(); });
    // The point is the menu's left edge, its right edge (TPM_RIGHTALIGN) or its middle.
    QPoint at(x, y);
    // A menu 120 wide at x = 500 starts at 380 when right-aligned and at 440 when centred.
    if (nFlags & TPM_RIGHTALIGN) at.rx() -= qm.sizeHint().width();
    else if (nFlags & TPM_CENTERALIGN) at.rx() -= qm.sizeHint().width() / 2;
    QAction* a = qm.exec(at);
    return a ? static_cast<int>(a->data().toUInt()) : 0;
  });
  // Zero and negative answers both count as nothing chosen.
  chosen = answer > 0 ? static_cast<UINT>(answer) : 0;
  if (nFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen) ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return chosen != 0;
}

// ---- accelerators --------------------------------------------------------------------------

struct HACCEL__ {
  // The handle is this object's address, and LiveTable looks it up before it is followed.
  std::vector<ACCEL> entries;
  // Set for tables from resources, which DestroyAcceleratorTable confirms but leaves alive.
  bool shared = false;
};

namespace vqui {
namespace {

// Guards both maps below. Adopt and LiveTable do not lock, so their callers must hold it.
std::mutex g_accelMutex;
std::unordered_map<HACCEL, std::unique_ptr<HACCEL__>>& Tables() {
  static auto* t = new std::unordered_map<HACCEL, std::unique_ptr<HACCEL__>>;
  return *t;
}
std::unordered_map<UINT, HACCEL>& SharedTables() {
  static auto* t = new std::unordered_map<UINT, HACCEL>;
  return *t;
}
int g_accelerated = 0;

HACCEL Adopt(std::unique_ptr<HACCEL__> table) {
  // Read before the move, which leaves table empty.
  HACCEL h = table.get();
  Tables()[h] = std::move(table);
  return h;
}

HACCEL__* LiveTable(HACCEL h) {
  auto it = Tables().find(h);
  return it == Tables().end() ? nullptr : it->second.get();
}

}  // namespace

int AcceleratorCount() { return g_accelerated; }

}  // namespace vqui

HACCEL LoadAccelerators(HINSTANCE module, LPCSTR name) {
  const auto id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
  if (!name || id > 0xFFFF) return nullptr;
  std::lock_guard<std::mutex> lock(vqui::g_accelMutex);
  if (!module) {
    // For a null module each id is loaded once, and later calls get the same handle.
    auto it = vqui::SharedTables().find(id);
    if (it != vqui::SharedTables().end()) return it->second;
  }
  size_t size = 0;
  const void* data = vqwin::FindResourceData(module, RT_ACCELERATOR, id, &size);
  if (!data || size < sizeof(VQAccelTable)) return nullptr;
  const auto* source = static_cast<const VQAccelTable*>(data);
  if (!source->entries || source->count == 0) return nullptr;
  auto table = std::make_unique<HACCEL__>();
  table->entries.assign(source->entries, source->entries + source->count);
  table->shared = true;
  HACCEL h = vqui::Adopt(std::move(table));
  if (!module) vqui::SharedTables()[id] = h;
  return h;
}

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto table = std::make_unique<HACCEL__>();
  table->entries.assign(entries, entries + count);
  std::lock_guard<std::mutex> lock(vqui::g_accelMutex);
  return vqui::Adopt(std::move(table));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard<std::mutex> lock(vqui::g_accelMutex);
  HACCEL__* t = vqui::LiveTable(table);
  if (!t) return FALSE;
  if (!t->shared) vqui::Tables().erase(table);
  return TRUE;
}

int TranslateAccelerator(HWND hWnd, HACCEL table, MSG* msg) {
  if (!msg || !CWnd::FromHandle(hWnd)) return 0;
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool character = msg->message == WM_CHAR;
  if (!keyDown && !character) return 0;
  // Stays 0 when no entry fits, and the message is then left for the caller to handle.
  WORD command = 0;
  {
    // Released before the command is sent: the handler may load or destroy tables, and this mutex
    // cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(vqui::g_accelMutex);
    HACCEL__* t = vqui::LiveTable(table);
    if (!t) return 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    // WM_SYSKEYDOWN counts as Alt held, whatever the key state says.
    const bool alt = GetKeyState(VK_MENU) < 0 || msg->message == WM_SYSKEYDOWN;
    for (const ACCEL& a : t->entries) {
      // Virtual-key entries are matched against key presses only, character entries against
      // WM_CHAR only.
      if (((a.fVirt & FVIRTKEY) != 0) != keyDown) continue;
      if (a.key != static_cast<WORD>(msg->wParam)) continue;
      // The modifiers must match exactly, so Ctrl+Shift+S does not trigger an entry for Ctrl+S.
      // They are not compared for characters.
      if (keyDown && (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != control ||
                      ((a.fVirt & FALT) != 0) != alt))
        continue;
      command = a.cmd;
      break;
    }
  }
  if (!command) return 0;
  // The 1 in the high word tells the handler that the command came from an accelerator; menus post
  // 0 there.
  ++vqui::g_accelerated;
  ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(command, 1), 0);
  return 1;
}
