// The shell's dialog templates and the splash picture in the resource library: the control
// ids the dialogs take, every control inside its dialog, and a picture that decodes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/ui/dlgres.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "resources/ids_dialogs.h"

namespace {

// Each test takes its own reference to the library. A failed assertion in SetUp keeps the test
// body from running, so the bodies use module unchecked.
class DialogResources : public testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibrary("VQRes.dll");
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  HMODULE module = nullptr;
};

TEST_F(DialogResources, TheTemplatesHoldTheirControlsInsideTheDialog) {
  const struct {
    UINT id;
    std::set<std::pair<UINT, std::string>> controls;
  } templates[] = {
      {IDD_INFO, {{IDC_INFO_TEXT, kStaticClass}, {IDC_INFO_CHECK, kButtonClass}, {IDOK, kButtonClass}}},
      {IDD_CONFIRM,
       {{IDC_CONFIRM_TEXT, kStaticClass},
        {IDC_CONFIRM_CHECK, kButtonClass},
        {IDOK, kButtonClass},
        {IDCANCEL, kButtonClass}}},
  };
  for (const auto& t : templates) {
    size_t size = 0;
    const auto* dialog =
        static_cast<const VQDialogTemplate*>(vqwin::FindResourceData(module, RT_DIALOG, t.id, &size));
    ASSERT_NE(dialog, nullptr) << t.id;
    // The bytes are read as the struct itself, so a size that differs from this build's layout
    // ends the test before a field is used.
    ASSERT_EQ(size, sizeof(VQDialogTemplate));
    // The order of the items does not matter, but a missing, extra or wrongly classed control
    // shows as a difference.
    std::set<std::pair<UINT, std::string>> found;
    for (UINT i = 0; i < dialog->itemCount; ++i) {
      const VQDialogItem& item = dialog->items[i];
      found.insert({item.id, item.windowClass});
      EXPECT_GE(item.x, 0);
      EXPECT_GE(item.y, 0);
      // Touching the border is allowed: in a dialog 200 wide, a control at 150 may be 50 wide but
      // not 51.
      EXPECT_LE(item.x + item.cx, dialog->cx) << "control " << item.id << " of " << t.id;
      EXPECT_LE(item.y + item.cy, dialog->cy) << "control " << item.id << " of " << t.id;
    }
    EXPECT_EQ(found, t.controls) << t.id;
  }
}

TEST_F(DialogResources, TheSplashPictureIsABitmapOfItsSize) {
  size_t size = 0;
  const auto* bytes =
      static_cast<const unsigned char*>(vqwin::FindResourceData(module, RT_BITMAP, IDB_SPLASH, &size));
  ASSERT_NE(bytes, nullptr);
  ASSERT_GT(size, 54u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // Copied bytewise because a field at offset 2 need not be aligned; BMP fields are little-endian,
  // as this expects of the machine.
  auto word32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes + at, 4);
    return v;
  };
  EXPECT_EQ(word32(2), size) << "the file size in its header";
  EXPECT_EQ(word32(18), 400u);
  EXPECT_EQ(word32(22), 240u);
  // Three bytes a pixel make rows of 1200 bytes, already a multiple of four, so BMP adds no
  // padding: 54 + 1200 * 240 = 288054.
  EXPECT_EQ(size, 54u + 400u * 3u * 240u);
  // The same bytes for every caller.
  EXPECT_EQ(vqwin::FindResourceData(module, RT_BITMAP, IDB_SPLASH, nullptr), bytes);
}

}  // namespace
