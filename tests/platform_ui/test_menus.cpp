// Menus: templates of the resource library with their pop-ups, building and editing menus,
// and pop-up menus tracked for a window, answering the command or sending it.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "resources/ids.h"
#include "tests/platform_ui/support_ui.h"

namespace {

// Checks menus from three sides: templates built into menu objects, items added and deleted by
// command or position, and a pop-up tracked for a frame window. The fixture makes a new frame for
// each test, and the frame's command handlers write to the shared g_log, so the tracking test
// reads from it whether a command arrived. A sent choice is posted, so that test pumps the pending
// events before it looks for the entry. ScriptedModals plays the user while a menu is open and has
// to be told its part before TrackPopupMenu is called.
std::vector<std::string> g_log;

class Owner : public CFrameWnd {
 public:
  void OnGo() { g_log.push_back("go"); }
  void OnOff() { g_log.push_back("off"); }
  // Turns 502 off although it has a handler; the tracking test reads this back as {502, false}.
  void OnUpdateOff(CCmdUI* ui) { ui->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Owner, CFrameWnd)
ON_COMMAND(501, OnGo)
ON_COMMAND(502, OnOff)
ON_UPDATE_COMMAND_UI(502, OnUpdateOff)
END_MESSAGE_MAP()

class MenuTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The log is global and outlives a test, so old entries would spoil the next comparison.
    g_log.clear();
    owner = new Owner;
    ASSERT_TRUE(owner->Create(nullptr, "Menus"));
  }
  void TearDown() override {
    // No delete follows, because a CFrameWnd deletes itself once its window is destroyed.
    owner->DestroyWindow();
    UiTest::TearDown();
  }
  Owner* owner = nullptr;
};

TEST_F(MenuTest, TemplatesOfTheResourceLibraryBuildTheirPopups) {
  HMODULE res = LoadLibrary("VQRes.dll");
  ASSERT_NE(res, nullptr);
  {
    // The inner block ends the menu objects before FreeLibrary unloads the library they were read
    // from.
    CMenu context;
    ASSERT_TRUE(context.LoadMenu(IDR_CONTEXT));
    ASSERT_EQ(context.GetMenuItemCount(), 1);
    CMenu* shown = context.GetSubMenu(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->GetMenuItemCount(), 4) << "one pop-up per mode";
    CMenu* align = shown->GetSubMenu(0);
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->GetMenuItemID(0), ID_CTX_ALIGN_ZOOM);
    // Every command of the context menu lies in its mode's range.
    const std::pair<UINT, UINT> ranges[] = {{ID_CTX_ALIGN_FIRST, ID_CTX_ALIGN_LAST},
                                            {ID_CTX_PROP_FIRST, ID_CTX_PROP_LAST},
                                            {ID_CTX_POINTING_FIRST, ID_CTX_POINTING_LAST},
                                            {ID_CTX_SECMOM_FIRST, ID_CTX_SECMOM_LAST}};
    for (int m = 0; m < 4; ++m) {
      CMenu* sub = shown->GetSubMenu(m);
      ASSERT_NE(sub, nullptr);
      for (int i = 0; i < sub->GetMenuItemCount(); ++i) {
        const UINT id = sub->GetMenuItemID(i);
        // A separator answers 0 and belongs to no range.
        if (id == 0) continue;
        EXPECT_GE(id, ranges[m].first) << m << ":" << i;
        EXPECT_LE(id, ranges[m].second) << m << ":" << i;
      }
    }
    CMenu main;
    ASSERT_TRUE(main.LoadMenu(IDR_MAINFRAME));
    EXPECT_EQ(main.GetMenuString(ID_DATA_SAVE, MF_BYCOMMAND), "&Save...\tCtrl+S") << "found in its pop-up";
    CMenu missing;
    EXPECT_FALSE(missing.LoadMenu(4711));
    // A failed load must leave the object without a handle.
    EXPECT_EQ(missing.m_hMenu, nullptr);
  }
  FreeLibrary(res);
}

TEST_F(MenuTest, AMalformedTemplateBuildsNothing) {
  // MF_END marks the last record of a level. Here neither the top level nor the pop-up under &File
  // is closed, so only the count of 2 bounds the reading.
  const VQMenuItemRecord unended[] = {{MF_POPUP, 0, "&File"}, {0, 1, "&Open"}};  // no MF_END anywhere
  // MF_END on &File closes the top level and MF_END on &Open closes the pop-up, whose records
  // follow their parent directly.
  const VQMenuItemRecord good[] = {{MF_POPUP | MF_END, 0, "&File"}, {MF_END, 1, "&Open"}};
  CMenu a, b;
  ASSERT_TRUE(a.CreateMenu());
  ASSERT_TRUE(b.CreateMenu());
  EXPECT_FALSE(vqui::BuildMenuFromTemplate(VQMenuTemplate{unended, 2}, a));
  // The menu was created beforehand and must stay empty, with no half-built &File in it.
  EXPECT_EQ(a.GetMenuItemCount(), 0);
  EXPECT_TRUE(vqui::BuildMenuFromTemplate(VQMenuTemplate{good, 2}, b));
  ASSERT_NE(b.GetSubMenu(0), nullptr);
  EXPECT_EQ(b.GetSubMenu(0)->GetMenuItemID(0), 1u);
}

TEST_F(MenuTest, ItemsAreAddedAndDeletedByCommandOrPosition) {
  CMenu popup, sub;
  ASSERT_TRUE(popup.CreatePopupMenu());
  ASSERT_TRUE(sub.CreatePopupMenu());
  sub.AppendMenu(MF_STRING, 601, "Inner");
  popup.AppendMenu(MF_STRING, 501, "&Go");
  popup.AppendMenu(MF_SEPARATOR);
  // Detach gives up the handle, so the destructor of sub does not destroy a menu that now belongs
  // to the item in popup.
  HMENU subHandle = sub.Detach();
  popup.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(subHandle), "&More");
  popup.AppendMenu(MF_STRING, 502, "&Off");
  // The positions are now 0 Go, 1 separator, 2 More and 3 Off.
  ASSERT_EQ(popup.GetMenuItemCount(), 4);
  EXPECT_EQ(popup.GetMenuItemID(1), 0u) << "a separator";
  EXPECT_EQ(popup.GetMenuItemID(2), static_cast<UINT>(-1)) << "a pop-up";
  EXPECT_TRUE(popup.DeleteMenu(601, MF_BYCOMMAND)) << "found in the pop-up below";
  // Only the inner item went; &More stays at position 2 with an empty pop-up, which the next
  // delete removes.
  EXPECT_EQ(popup.GetSubMenu(2)->GetMenuItemCount(), 0);
  EXPECT_TRUE(popup.DeleteMenu(2, MF_BYPOSITION));
  EXPECT_EQ(CMenu::FromHandle(subHandle), nullptr) << "deleting a pop-up item destroys the pop-up";
  EXPECT_FALSE(popup.DeleteMenu(777, MF_BYCOMMAND));
  EXPECT_FALSE(popup.DeleteMenu(9, MF_BYPOSITION));
  // Without &More, Off has moved from position 3 to 2, and the two failed deletes changed nothing.
  ASSERT_EQ(popup.GetMenuItemCount(), 3);
  EXPECT_EQ(popup.GetMenuItemID(2), 502u);
}

TEST_F(MenuTest, ATrackedPopupAnswersTheChoiceOrSendsIt) {
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  popup.AppendMenu(MF_STRING, 500, "&Nobody");
  popup.AppendMenu(MF_STRING, 501, "&Go");
  popup.AppendMenu(MF_STRING, 502, "&Off");
  vqtest::ScriptedModals modals;
  // The real menu, its items updated by the owner before it shows; the script picks Go.
  std::vector<std::pair<UINT, bool>> seen;
  // The script runs inside TrackPopupMenu below, so the locals it captures must still exist then.
  modals.Run(vqui::ModalKind::PopupMenu, [&](vqui::ModalRun& run) {
    run.When([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
             [&] {
               auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
               for (QAction* a : menu->actions()) seen.emplace_back(a->data().toUInt(), a->isEnabled());
               run.End(501);
             });
  });
  EXPECT_EQ(popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 10, 10, owner), 501);
  // 500 has no handler in Owner and comes out disabled, 501 has one and stays enabled, and 502 is
  // switched off by its update handler.
  EXPECT_EQ(seen, (std::vector<std::pair<UINT, bool>>{{500, false}, {501, true}, {502, false}}));
  vqui::ProcessPendingEvents();
  EXPECT_TRUE(g_log.empty()) << "with TPM_RETURNCMD the command is only answered";

  modals.Answer(vqui::ModalKind::PopupMenu, 501);
  // Without TPM_RETURNCMD the result only tells that something was chosen; the command itself goes
  // to the owner.
  EXPECT_TRUE(popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 10, 10, owner));
  EXPECT_TRUE(g_log.empty()) << "the command is posted";
  vqui::ProcessPendingEvents();
  EXPECT_EQ(g_log, std::vector<std::string>{"go"});

  modals.Answer(vqui::ModalKind::PopupMenu, 0);
  EXPECT_FALSE(popup.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, owner)) << "closed without a choice";
  modals.Answer(vqui::ModalKind::PopupMenu, 0);
  EXPECT_EQ(popup.TrackPopupMenu(TPM_RETURNCMD, 10, 10, owner), 0);
  vqui::ProcessPendingEvents();
  // Still the single entry of the earlier choice: closing the menu without a choice sends no
  // command.
  EXPECT_EQ(g_log, std::vector<std::string>{"go"});
}

}  // namespace
