// Menus: a menu bar of a top-level window and pop-up menus, in the manner of the
// framework's CMenu. Items are addressed by command id or by position. When a pop-up
// opens, its owner gets WM_INITMENUPOPUP first (the frame runs the items' update handlers
// there); a chosen item sends WM_COMMAND (id, 0) to the owner.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/object.h"
#include "platform/ui/resrec.h"
#include "platform/ui/winmsg.h"
#include "platform/win/resource.h"  // MAKEINTRESOURCE

class CWnd;

class CMenu : public CObject {
 public:
  CMenu();
  ~CMenu() override;  // destroys the menu it holds
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  HMENU GetSafeHmenu() const { return m_hMenu; }
  operator HMENU() const { return m_hMenu; }
  // The object of a handle (an object made for it when the menu came from elsewhere), or null.
  static CMenu* FromHandle(HMENU hMenu);

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // The menu of the resource id, through the menu loader (vqui::SetMenuLoader), else from
  // the resource library (RT_MENU).
  BOOL LoadMenu(UINT nIDResource);
  // Destroys the menu and its pop-ups.
  BOOL DestroyMenu();
  BOOL Attach(HMENU hMenu);
  HMENU Detach();

  // nFlags: MF_STRING, MF_SEPARATOR, MF_POPUP (nIDNewItem is then the pop-up's HMENU),
  // MF_GRAYED / MF_DISABLED, MF_CHECKED. The text may carry "&" mnemonics and "\t" keys.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
  // Removes an item (MF_BYCOMMAND or MF_BYPOSITION); DeleteMenu also destroys its pop-up.
  BOOL DeleteMenu(UINT nPosition, UINT nFlags);
  BOOL RemoveMenu(UINT nPosition, UINT nFlags);
  // Answer the previous state (MF_GRAYED / MF_CHECKED bits), or (UINT)-1 when no such item.
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  int GetMenuItemCount() const;
  // The command id at a position: 0 for a separator, (UINT)-1 for a pop-up or no item.
  UINT GetMenuItemID(int nPos) const;
  int GetMenuString(UINT nIDItem, LPSTR lpString, int nMaxCount, UINT nFlags) const;
  std::string GetMenuString(UINT nIDItem, UINT nFlags) const;
  CMenu* GetSubMenu(int nPos) const;

  // Shows the pop-up at (x, y) on the screen for pWnd (the owner): its left edge there, or
  // its right edge (TPM_RIGHTALIGN) or middle (TPM_CENTERALIGN). With TPM_RETURNCMD
  // answers the chosen id (0 for none) and sends nothing; otherwise posts WM_COMMAND to
  // the owner and answers TRUE when an item was chosen.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

 private:
  friend struct MenuAccess;
  bool m_bTemporary = false;  // made by FromHandle: does not own the menu
};

// Accelerator tables: keys that send a command to a window.
using HACCEL = struct HACCEL__*;
// The table of the resource id (MAKEINTRESOURCE) of the module (null: of every loaded
// module), or null. Tables loaded from a resource are shared and live until the end.
HACCEL LoadAccelerators(HINSTANCE module, LPCSTR name);
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
// A key message that matches an entry of the table (WM_KEYDOWN / WM_SYSKEYDOWN for
// virtual keys, WM_CHAR for characters; the entry's shift states down and the
// others up) sends WM_COMMAND (cmd, 1) to the window and answers non-zero.
int TranslateAccelerator(HWND hWnd, HACCEL table, MSG* msg);

namespace vqui {

// Fills the empty menu from a menu template of the resource library; FALSE when the
// template is malformed (the menu is then left empty).
BOOL BuildMenuFromTemplate(const VQMenuTemplate& source, CMenu& menu);

// Loads a menu resource into the empty menu (CMenu::LoadMenu): answers FALSE when the
// resource does not exist. Installed by the resource library; answers the previous loader.
using MenuLoader = std::function<BOOL(UINT id, CMenu& menu)>;
MenuLoader SetMenuLoader(MenuLoader loader);

}  // namespace vqui
