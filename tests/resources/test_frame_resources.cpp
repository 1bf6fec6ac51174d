// The main frame's resources as the library holds them: every toolbar button has an image
// and a prompt with a tip, every item of the main and context menus a prompt or a known
// framework command, and the icons are images.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/resrec.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "resources/ids.h"

namespace {

class FrameResources : public testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibrary("VQRes.dll");
    ASSERT_NE(module, nullptr) << "libVQRes.so not beside the test executable";
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  template <class T>
  const T* Record(UINT type, UINT id) {
    size_t size = 0;
    const void* data = vqwin::FindResourceData(module, type, id, &size);
    return data && size >= sizeof(T) ? static_cast<const T*>(data) : nullptr;
  }
  static bool IsPng(const void* data, size_t size) {
    return data && size > 8 && std::string(static_cast<const char*>(data) + 1, 3) == "PNG";
  }
  HMODULE module = nullptr;
};

TEST_F(FrameResources, ToolbarButtonsHaveImagesPromptsAndTips) {
  const auto* toolbar = Record<VQToolBarTemplate>(RT_TOOLBAR, IDR_MAINFRAME);
  ASSERT_NE(toolbar, nullptr);
  size_t size = 0;
  const void* strip = vqwin::FindResourceData(module, RT_BITMAP, IDR_MAINFRAME, &size);
  ASSERT_TRUE(IsPng(strip, size));
  // PNG header: the width is the big-endian word at offset 16.
  const auto* bytes = static_cast<const unsigned char*>(strip);
  const unsigned width = (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19];
  unsigned buttons = 0;
  for (UINT i = 0; i < toolbar->itemCount; ++i) {
    const UINT id = toolbar->items[i];
    if (id == 0) continue;
    ++buttons;
    const std::string prompt = vqwin::LoadResourceString(id);
    const size_t nl = prompt.find('\n');
    ASSERT_NE(nl, std::string::npos) << id;
    EXPECT_GT(nl, 0u) << id;
    EXPECT_LT(nl + 1, prompt.size()) << "a tip after the line break: " << id;
  }
  EXPECT_EQ(width, buttons * toolbar->width) << "one image per button";
}

TEST_F(FrameResources, MenuItemsAreCommandsThatSayWhatTheyDo) {
  for (UINT menuId : {IDR_MAINFRAME, IDR_CONTEXT}) {
    const auto* menu = Record<VQMenuTemplate>(RT_MENU, menuId);
    ASSERT_NE(menu, nullptr) << menuId;
    int open = 1;  // the levels not yet ended
    for (UINT i = 0; i < menu->itemCount; ++i) {
      const VQMenuItemRecord& item = menu->items[i];
      if (item.flags & MF_POPUP) ++open;
      if (item.flags & MF_END) --open;
      if (item.flags & (MF_POPUP | MF_SEPARATOR)) continue;
      ASSERT_NE(item.text, nullptr) << item.id;
      // Context commands are told by their panels' rows; the others by a prompt.
      if (item.id >= ID_CTX_ALIGN_FIRST && item.id <= ID_CTX_SECMOM_LAST) continue;
      if (item.id == ID_FILE_MRU_FILE1) continue;  // replaced by the list of recent files
      EXPECT_FALSE(vqwin::LoadResourceString(item.id).empty()) << "no prompt for " << item.id;
    }
    EXPECT_EQ(open, 0) << "every level ends: " << menuId;
  }
}

TEST_F(FrameResources, IconsAreImagesAndTheAcceleratorsSendMenuCommands) {
  for (UINT id : {IDR_MAINFRAME, IDI_BEAM_OUT}) {
    size_t size = 0;
    const void* icon = vqwin::FindResourceData(module, RT_GROUP_ICON, id, &size);
    EXPECT_TRUE(IsPng(icon, size)) << id;
  }
  const auto* accels = Record<VQAccelTable>(RT_ACCELERATOR, IDR_MAINFRAME);
  ASSERT_NE(accels, nullptr);
  const auto* menu = Record<VQMenuTemplate>(RT_MENU, IDR_MAINFRAME);
  ASSERT_NE(menu, nullptr);
  for (UINT i = 0; i < accels->count; ++i) {
    const ACCEL& a = accels->entries[i];
    bool inMenu = a.cmd == ID_HELP;  // the frame's help has no menu item of its own
    for (UINT k = 0; k < menu->itemCount && !inMenu; ++k) inMenu = menu->items[k].id == a.cmd;
    EXPECT_TRUE(inMenu) << "the key of command " << a.cmd << " is shown in the menu";
  }
}

}  // namespace
