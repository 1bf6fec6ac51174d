/*
 * Loads the resource library by name and checks what callers get from it: strings, raw records,
 * message boxes and the main frame's toolbar, menus, icons and keys. The fixture holds one library
 * reference per test, and string lookups that name no module depend on it, since they read empty
 * once the library is gone. Records come back as plain bytes, which the tests check for size or
 * signature before reading them as structs or images. Two tests stand outside the fixture because
 * they redirect the library or program folder themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VQMessage.h"
#include "platform/ui/resrec.h"
#include "platform/win/module.h"
#include "platform/win/msgbox.h"
#include "platform/win/resource.h"
#include "resources/ids.h"
#include "tests/platform_win/temp_dir.h"

namespace {

// The library as the program loads it: by name, from the folder of the executable.
class ResourceLibrary : public testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibrary("VQRes.dll");
    ASSERT_NE(module, nullptr) << "libVQRes.so not beside the test executable";
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed or when a test has freed the library itself; module is
    // null in both cases.
    if (module) FreeLibrary(module);
  }
  HMODULE module = nullptr;
};

TEST_F(ResourceLibrary, IsFoundByNameAndFreedAgain) {
  // The lookup ignores case and takes no reference, which the count of frees below relies on.
  EXPECT_EQ(GetModuleHandle("vqres.DLL"), module);
  char path[4096];
  const DWORD n = GetModuleFileName(module, path, sizeof path);
  EXPECT_EQ(std::string(path, n), vqwin::LibraryFolder() + "libVQRes.so");
  EXPECT_NE(GetProcAddress(module, kResourceFinderName), nullptr);
  EXPECT_EQ(GetProcAddress(module, "kVQResStrings"), nullptr) << "only the entry point is exported";

  // SetUp's reference and this one make two on the same handle. The first FreeLibrary leaves one,
  // the second unloads the library.
  HMODULE again = LoadLibrary("VQRes.dll");
  EXPECT_EQ(again, module);
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_EQ(GetModuleHandle("VQRes.dll"), module) << "still loaded once";
  EXPECT_TRUE(FreeLibrary(module));
  // Cleared so that TearDown does not free the handle a second time.
  module = nullptr;
  EXPECT_EQ(GetModuleHandle("VQRes.dll"), nullptr);
  EXPECT_EQ(vqwin::LoadResourceString(IDS_DEVICE_LOST), "") << "no resources once the library is gone";
}

TEST_F(ResourceLibrary, LoadStringCopiesWithinTheBuffer) {
  char buf[64];
  const int n = LoadString(nullptr, IDS_CAPTION_OPTIONS, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "Options");
  // Four bytes hold three characters and the terminator, and the result counts the characters
  // alone: "Options" becomes "Opt" and 3.
  EXPECT_EQ(LoadString(module, IDS_CAPTION_OPTIONS, buf, 4), 3);
  EXPECT_STREQ(buf, "Opt");
  // No string has this id. The buffer still holds "Opt" from the call before, so the empty text
  // shows that a failed load clears it.
  EXPECT_EQ(LoadString(nullptr, 59998, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(vqwin::LoadResourceString(59998), "");
  EXPECT_EQ(vqwin::FindResourceData(nullptr, RT_DIALOG, 59998, nullptr), nullptr);
  EXPECT_EQ(vqwin::AppTitle(), "Vantriq PC");
}

TEST_F(ResourceLibrary, EveryMessageAndCaptionHasAText) {
  // The ids are written out because the numbers have gaps, as between 10067 and 10069. A new
  // message is covered only once its id is added here.
  const unsigned numbers[] = {
      10003, 10005, 10006, 10009, 10010, 10011, 10012, 10013, 10014, 10015, 10016, 10017, 10018, 10019, 10020,
      10021, 10022, 10023, 10024, 10025, 10026, 10027, 10028, 10029, 10030, 10031, 10032, 10033, 10034, 10035,
      10036, 10037, 10038, 10039, 10040, 10041, 10042, 10043, 10044, 10045, 10046, 10047, 10048, 10049, 10050,
      10051, 10052, 10053, 10054, 10055, 10056, 10057, 10058, 10059, 10060, 10061, 10062, 10063, 10064, 10065,
      10066, 10067, 10069, 10070, 10071, 10072, 10073, 10074, 10075, 10076,
      // captions
      10203, 10804, 11106, 11210, 12102, 12704, 13203, 13800,
      // help texts of the grid rows
      15000, 15001, 15002, 15003, 15005, 15007, 15009, 15013, 15014, 15015, 15016, 15017, 15018, 15050, 15051,
      15053, 15054, 15055, 15056, 15057, 15100, 15101, 15102, 15103, 15104, 15105, 15107, 15108, 15109, 15110,
      15111, 15152, 15154, 15156, 15158, 15159, 15160, 15161, 15162, 15163, 15164, 15180,
      // framework texts of the title, the idle prompt and the key indicators
      57344, 57345, 59137, 59138, 59139};
  for (unsigned id : numbers) EXPECT_FALSE(vqwin::LoadResourceString(id).empty()) << id;
  // The texts hold one byte per character. In UTF-8 a C2 byte would stand before B2 or B0, and
  // neither search would match.
  EXPECT_NE(vqwin::LoadResourceString(IDS_KNIFE_EDGE_M2).find("M\xB2"), std::string::npos) << "Windows-1252";
  EXPECT_NE(vqwin::LoadResourceString(IDS_AZIMUTH_WARNING).find("45\xB0"), std::string::npos);
}

// The status-pane formats take only text arguments, never more than the pane supplies.
TEST_F(ResourceLibrary, StatusPaneFormatsFitTheirArgumentsAndCarryATip) {
  // Entry i belongs to the string IDS_PANE_BAUD + i, so the table has to keep the order of the
  // ids.
  const int arguments[10] = {1, 2, 2, 4, 5, 1, 2, 1, 2, 1};  // 20130 .. 20139
  for (unsigned i = 0; i < 10; ++i) {
    const std::string s = vqwin::LoadResourceString(IDS_PANE_BAUD + i);
    ASSERT_FALSE(s.empty()) << IDS_PANE_BAUD + i;
    int conversions = 0;
    for (size_t k = 0; k < s.size(); ++k) {
      if (s[k] != '%') continue;
      ASSERT_LT(k + 1, s.size()) << s;
      // A doubled percent sign prints one and takes no argument. Skipping both characters keeps
      // the second from being read as a new conversion: "%s%%" counts one.
      if (s[k + 1] == '%') {
        ++k;
        continue;
      }
      // The character right after the sign must be s, so "%d" fails, and so does a width as in
      // "%5s".
      EXPECT_EQ(s[k + 1], 's') << IDS_PANE_BAUD + i << ": " << s;
      ++conversions;
    }
    // Fewer conversions than arguments are fine, as printf-style formatting ignores the rest; one
    // more would read an argument that was never passed. The count includes the tip after the line
    // break.
    EXPECT_LE(conversions, arguments[i]) << IDS_PANE_BAUD + i;
    const size_t tip = s.find('\n');
    ASSERT_NE(tip, std::string::npos) << IDS_PANE_BAUD + i;
    EXPECT_GT(tip, 0u);
    EXPECT_LT(tip + 1, s.size());
  }
}

TEST_F(ResourceLibrary, ShowMessageShowsTheStringUnderTheProgramsTitle) {
  std::vector<std::string> seen;
  // The handler stands in for a real box and answers No. It refers to the local list, so the old
  // handler must be back before the test returns.
  auto old =
      vqwin::SetMessageBoxHandler([&](HWND, const std::string& text, const std::string& caption, UINT type) {
        seen.push_back(caption + "|" + text + "|" + std::to_string(type));
        return IDNO;
      });
  // EXPECT rather than ASSERT: a wrong answer must not skip the line that restores the handler.
  EXPECT_EQ(ShowMessage(IDS_NO_WAISTS, MB_YESNO | MB_ICONQUESTION, VQMSG_NOHELP, VQMSG_SHOW), IDNO);
  vqwin::SetMessageBoxHandler(old);
  ASSERT_EQ(seen.size(), 1u);
  // 36 is MB_YESNO (4) plus MB_ICONQUESTION (32), so the flags reach the box unchanged.
  EXPECT_EQ(seen[0], "Vantriq PC|" + vqwin::LoadResourceString(IDS_NO_WAISTS) + "|36");
}

TEST(ResourceLibraryMissing, LoadFailsAndStringsReadEmpty) {
  TempDir empty;
  // With the search pointed at an empty folder, the load has to fail with the file-not-found
  // error.
  vqwin::SetLibraryDirectoryForTesting(empty.path());
  EXPECT_EQ(vqwin::LibraryPath("VQRes.dll"), empty.path() + "/libVQRes.so");
  EXPECT_EQ(LoadLibrary("VQRes.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  vqwin::SetLibraryDirectoryForTesting("");
  EXPECT_EQ(vqwin::LoadResourceString(IDS_DEVICE_LOST), "");
  EXPECT_EQ(LoadLibrary(nullptr), nullptr);
  // A handle that no load returned has to be refused with FALSE.
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(0x1234)));
}

TEST(ProgramFolder, ModuleFileNameAndItsTestSeam) {
  char path[4096];
  const DWORD n = GetModuleFileName(nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  const std::string exe(path, n);
  EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "resources_tests");
  // The folder keeps its final slash, so a file name can be appended directly.
  EXPECT_EQ(vqwin::ProgramFolder(), exe.substr(0, exe.rfind('/') + 1));

  char small[8];
  // When the path does not fit, the result is the buffer size, not the length copied. Seven
  // characters and a terminator remain: "/opt/vq/bin/resources_tests" would give "/opt/vq".
  EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), 8u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(small), exe.substr(0, 7));

  // The override is given without a final slash and read back with one. It replaces the folder in
  // the module path but keeps the executable's name.
  vqwin::SetProgramDirectoryForTesting("/opt/vq/bin");
  EXPECT_EQ(vqwin::ProgramFolder(), "/opt/vq/bin/");
  const DWORD m = GetModuleFileName(nullptr, path, sizeof path);
  EXPECT_EQ(std::string(path, m), "/opt/vq/bin/resources_tests");
  EXPECT_EQ(vqwin::LibraryFolder(), exe.substr(0, exe.rfind('/') + 1)) << "the library stays where it is";
  vqwin::SetProgramDirectoryForTesting("");
}

// ---- the main frame's resources ------------------------------------------------------------

template <class T>
const T* Record(HMODULE module, UINT type, UINT id) {
  size_t size = 0;
  const void* data = vqwin::FindResourceData(module, type, id, &size);
  // Null stands for a missing resource as well as one too short to be read as T, so callers check
  // the pointer before using a field.
  return data && size >= sizeof(T) ? static_cast<const T*>(data) : nullptr;
}

bool IsPng(const void* data, size_t size) {
  // Looks at the three letters that follow the first byte of the PNG signature; null data gives
  // false.
  return data && size > 8 && std::string(static_cast<const char*>(data) + 1, 3) == "PNG";
}

// Every toolbar button has an image and a prompt with a tip, every menu item a prompt or a
// known framework command, and the icons are images.
TEST_F(ResourceLibrary, ToolbarButtonsHaveImagesPromptsAndTips) {
  const auto* toolbar = Record<VQToolBarTemplate>(module, RT_TOOLBAR, IDR_MAINFRAME);
  ASSERT_NE(toolbar, nullptr);
  size_t size = 0;
  // The toolbar and its image strip share one id and are told apart by the resource type.
  const void* strip = vqwin::FindResourceData(module, RT_BITMAP, IDR_MAINFRAME, &size);
  ASSERT_TRUE(IsPng(strip, size));
  // PNG header: the width is the big-endian word at offset 16.
  const auto* bytes = static_cast<const unsigned char*>(strip);
  // The highest byte comes first: 00 00 01 40 gives 256 + 64 = 320.
  const unsigned width = (bytes[16] << 24) | (bytes[17] << 16) | (bytes[18] << 8) | bytes[19];
  unsigned buttons = 0;
  for (UINT i = 0; i < toolbar->itemCount; ++i) {
    const UINT id = toolbar->items[i];
    // An entry of 0 is no button and has no image in the strip, so counting it would spoil the
    // width check below.
    if (id == 0) continue;
    ++buttons;
    const std::string prompt = vqwin::LoadResourceString(id);
    const size_t nl = prompt.find('\n');
    ASSERT_NE(nl, std::string::npos) << id;
    EXPECT_GT(nl, 0u) << id;
    // A prompt that ends with its line break has nl + 1 equal to its size and fails, as its tip is
    // empty.
    EXPECT_LT(nl + 1, prompt.size()) << "a tip after the line break: " << id;
  }
  EXPECT_EQ(width, buttons * toolbar->width) << "one image per button";
}

TEST_F(ResourceLibrary, MenuItemsAreCommandsThatSayWhatTheyDo) {
  for (UINT menuId : {IDR_MAINFRAME, IDR_CONTEXT}) {
    const auto* menu = Record<VQMenuTemplate>(module, RT_MENU, menuId);
    ASSERT_NE(menu, nullptr) << menuId;
    // The records form one flat list: a popup opens a level, and MF_END closes the current one. A
    // last popup carrying both flags leaves the count as it is, and its own last item then brings
    // 1 down to 0.
    int open = 1;  // the levels not yet ended
    for (UINT i = 0; i < menu->itemCount; ++i) {
      const VQMenuItemRecord& item = menu->items[i];
      if (item.flags & MF_POPUP) ++open;
      if (item.flags & MF_END) --open;
      // Skipped only after the levels are counted, since a popup or separator can itself carry
      // MF_END.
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

TEST_F(ResourceLibrary, IconsAreImagesAndTheAcceleratorsSendMenuCommands) {
  for (UINT id : {IDR_MAINFRAME, IDI_BEAM_OUT}) {
    size_t size = 0;
    const void* icon = vqwin::FindResourceData(module, RT_GROUP_ICON, id, &size);
    EXPECT_TRUE(IsPng(icon, size)) << id;
  }
  const auto* accels = Record<VQAccelTable>(module, RT_ACCELERATOR, IDR_MAINFRAME);
  ASSERT_NE(accels, nullptr);
  const auto* menu = Record<VQMenuTemplate>(module, RT_MENU, IDR_MAINFRAME);
  ASSERT_NE(menu, nullptr);
  for (UINT i = 0; i < accels->count; ++i) {
    const ACCEL& a = accels->entries[i];
    bool inMenu = a.cmd == ID_HELP;  // the frame's help has no menu item of its own
    // Submenu items lie in the same flat list, so one pass finds a command at any depth.
    for (UINT k = 0; k < menu->itemCount && !inMenu; ++k) inMenu = menu->items[k].id == a.cmd;
    EXPECT_TRUE(inMenu) << "the key of command " << a.cmd << " is shown in the menu";
  }
}

}  // namespace
