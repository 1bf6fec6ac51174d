// The font picker's list of installed faces and its stored face, the folder picker's path
// (the folders above the chosen one and the chosen one alone), and the splash window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/dlgdriver.h"
#include "platform/ui/grab.h"
#include "platform/ui/ui.h"
#include "platform/win/module.h"
#include "shell/VQDirDialog.h"
#include "shell/VQFontCombo.h"
#include "shell/VQSplashWnd.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/platform_win/temp_dir.h"
#include "tests/support/artefacts.h"

namespace {

// Owner window that counts the key presses reaching it, which lets the splash test tell a
// swallowed key from a delivered one.
class KeyCounter : public CWnd {
 public:
  int keys = 0;
  void OnKeyDown(UINT, UINT, UINT) { ++keys; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(KeyCounter, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

class PickerTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr));
    owner.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    owner.DestroyWindow();
    UiTest::TearDown();
  }
  KeyCounter owner;
};

// FillFonts selects the entry matching m_strFace, and a choice in the list writes m_strFace back.
// The test goes through both directions and the case where no entry matches.
TEST_F(PickerTest, TheFontPickerListsTheFacesAndKeepsTheChosenOne) {
  vqtest::Watchdog dog(30, "font picker");
  VQFontCombo fonts;
  ASSERT_TRUE(fonts.Create(
      WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL,
      CRect(10, 10, 250, 200), &owner, 11212));
  fonts.m_strFace = "dejavu sans";
  fonts.FillFonts();
  ASSERT_GT(fonts.GetCount(), 0);
  ASSERT_GE(fonts.GetCurSel(), 0) << "the face is found without regard to case";
  std::string chosen;
  fonts.GetLBText(fonts.GetCurSel(), chosen);
  EXPECT_EQ(chosen, "DejaVu Sans");

  fonts.m_strFace = "Tahoma";  // not installed here
  fonts.FillFonts();
  EXPECT_EQ(fonts.GetCurSel(), -1);
  EXPECT_EQ(fonts.m_strFace, "Tahoma") << "the face stays until the user chooses";

  // The start index -1 searches the list from its first entry. The exact search is needed because
  // "DejaVu Sans" is the beginning of several face names.
  const int other = fonts.FindStringExact(-1, "DejaVu Sans Mono");
  ASSERT_GE(other, 0);
  // Chosen through the owner by control id, as a user would do it, so that the picker's own
  // selection handling runs and stores the face.
  vqui::ChooseItemEntry(&owner, 11212, other);
  EXPECT_EQ(fonts.m_strFace, "DejaVu Sans Mono");
  vqui::SaveWindowPng(&owner, vqtest::ArtefactPath("FontPicker", "Chosen", "png"));
  fonts.DestroyWindow();
}

// data/ with archive/ and runs/ below it, the picker started in data/.
class FolderPickerTest : public PickerTest {
 protected:
  // Two sibling folders are needed to show that a path holds the chosen folder's parents and not
  // the neighbours listed before it.
  void SetUp() override {
    PickerTest::SetUp();
    std::filesystem::create_directories(dir.File("data/archive"));
    std::filesystem::create_directories(dir.File("data/runs"));
    // The closing slash matters: the picker's path also ends with one, and the test compares whole
    // strings.
    start = dir.path() + "/data/";
  }
  // Runs the picker; the script selects an entry of the folder list and presses OK.
  std::string Pick(std::function<int(CListBox*)> entry, bool cancel = false) {
    VQDirDialog picker(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    // The picker gets a bare pointer into start. The string is a member of the fixture and is not
    // changed while the dialog runs, so the pointer stays valid.
    picker.m_ofn.lpstrInitialDir = start.c_str();
    vqtest::ScriptedModals modals;
    // The script is queued before DoModal, which does not return until the dialog has been closed
    // by the clicks made here.
    modals.Run(vqui::ModalKind::FileDialog, [&](vqui::ModalRun& run) {
      run.When([&] { return picker.IsWindowVisible() != 0; },
               [&] {
                 // The file list, the type and name fields and two labels are hidden, since only a
                 // folder is to be chosen.
                 for (int id : {lst1, cmb1, edt1, stc2, stc3})
                   EXPECT_FALSE(picker.GetDlgItem(id)->IsWindowVisible());
                 auto* folders = static_cast<CListBox*>(picker.GetDlgItem(lst2));
                 CRect list, dialog;
                 folders->GetWindowRect(&list);
                 picker.GetWindowRect(&dialog);
                 EXPECT_LT(list.left - dialog.left, 50) << "the folder list moved to the left";
                 // Entry gives -1 for a name that is not listed, so a wrong name shows up as a
                 // failed pick and not as a neighbouring entry.
                 vqui::ClickListEntry(folders, entry(folders));
                 vqui::ClickItem(&picker, cancel ? IDCANCEL : IDOK);
               });
    });
    const INT_PTR r = picker.DoModal();
    EXPECT_EQ(r, cancel ? IDCANCEL : IDOK);
    // After Cancel the path is empty; the last call in the test below relies on it.
    return picker.m_strPath;
  }
  TempDir dir;
  std::string start;
};

// Finds a folder by its name without the leading blanks of the list text, so "  runs" matches
// "runs" but "old runs" does not.
int Entry(CListBox* list, const std::string& name) {
  for (int i = 0; i < list->GetCount(); ++i) {
    std::string text;
    list->GetText(i, text);
    // The first condition protects the second. A text of blanks alone makes find_first_not_of
    // return npos, and substr would throw on that.
    if (text.find(name) != std::string::npos && text.substr(text.find_first_not_of(' ')) == name) return i;
  }
  return -1;
}

TEST_F(FolderPickerTest, TheChosenSubfolderFollowsTheFoldersAboveItAlone) {
  vqtest::Watchdog dog(30, "folder picker");
  // "archive" is listed before "runs": it does not belong to the path of "runs".
  EXPECT_EQ(Pick([](CListBox* l) { return Entry(l, "runs"); }), start + "runs/");
  EXPECT_EQ(Pick([](CListBox* l) { return Entry(l, "archive"); }), start + "archive/");
  EXPECT_EQ(Pick([](CListBox* l) { return Entry(l, "data"); }), start);
  EXPECT_EQ(Pick([](CListBox* l) { return Entry(l, "/"); }), "/") << "the root alone";
  EXPECT_EQ(Pick([](CListBox* l) { return Entry(l, "runs"); }, true), "");
}

TEST_F(PickerTest, TheSplashShowsThePictureAndAKeyPressEndsItUnseenByTheWindows) {
  HMODULE resources = LoadLibrary("VQRes.dll");
  ASSERT_NE(resources, nullptr);
  // The splash sees each message before the normal translation. When it takes one, TRUE stops the
  // message from being dispatched to a window.
  class App : public CWinApp {
   public:
    App() : CWinApp("Beam Analyzer") {}
    BOOL PreTranslateMessage(MSG* pMsg) override {
      if (VQSplashWnd::PreTranslateAppMessage(pMsg)) return TRUE;
      return CWinApp::PreTranslateMessage(pMsg);
    }
  } app;
  ASSERT_TRUE(VQSplashWnd::ShowSplashScreen());
  VQSplashWnd* splash = VQSplashWnd::c_pSplashWnd;
  ASSERT_NE(splash, nullptr);
  CRect rc;
  splash->GetClientRect(&rc);
  EXPECT_EQ(rc.Width(), 400);
  EXPECT_EQ(rc.Height(), 240);
  // A second call while the splash is up succeeds and leaves the same window in place.
  EXPECT_TRUE(VQSplashWnd::ShowSplashScreen()) << "one at most";
  EXPECT_EQ(VQSplashWnd::c_pSplashWnd, splash);
  vqui::SaveWindowPng(splash, vqtest::ArtefactPath("Splash", "Picture", "png"));

  // The focus goes to the counting window, so a key that the splash did not take would be counted
  // there.
  owner.SetFocus();
  vqui::PressKey('A');
  EXPECT_EQ(VQSplashWnd::c_pSplashWnd, nullptr) << "the key ended the splash";
  EXPECT_EQ(owner.keys, 0) << "and reached no window";
  // The same key again, now without a splash. It arrives, which shows that the first one was
  // really swallowed and not lost for want of focus.
  vqui::PressKey('A');
  EXPECT_EQ(owner.keys, 1);
  FreeLibrary(resources);
}

// The text "#130" names an image by its resource number. Both controls are created with sizes
// other than their images and must end up with the image's size.
TEST_F(PickerTest, PicturesOfATemplateShowTheResourceLibrarysImages) {
  HMODULE resources = LoadLibrary("VQRes.dll");
  ASSERT_NE(resources, nullptr);
  CStatic picture, mark;
  ASSERT_TRUE(picture.Create("#130", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(0, 0, 10, 10), &owner));
  ASSERT_TRUE(mark.Create("#129", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(0, 0, 40, 40), &owner));
  CRect rc;
  picture.GetClientRect(&rc);
  EXPECT_EQ(CSize(rc.Width(), rc.Height()), CSize(400, 240)) << "the static takes the picture's size";
  mark.GetClientRect(&rc);
  EXPECT_EQ(CSize(rc.Width(), rc.Height()), CSize(16, 16));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.LoadBitmap(130));
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap* old = mem.SelectObject(&bitmap);
  const vqui::ClientPixels shown = vqui::GrabClientPixels(&picture);
  // One point near the top left corner, one inside and the last pixel of the 400 by 240 picture,
  // so a shifted or cropped image would show.
  for (POINT p : {POINT{10, 10}, POINT{200, 150}, POINT{399, 239}})
    EXPECT_EQ(shown.At(p.x, p.y), mem.GetPixel(p.x, p.y)) << p.x << "," << p.y;
  // The old bitmap goes back into the device context first, because a bitmap should not be deleted
  // while it is selected.
  mem.SelectObject(old);
  picture.DestroyWindow();
  mark.DestroyWindow();
  FreeLibrary(resources);
}

// With no splash window, a mouse press must pass through. Otherwise a program without its picture
// would lose the user's first click.
TEST_F(PickerTest, WithoutItsPictureThereIsNoSplashAndNothingIsSwallowed) {
  // No resource library: bitmap 130 cannot be loaded.
  EXPECT_FALSE(VQSplashWnd::ShowSplashScreen());
  EXPECT_EQ(VQSplashWnd::c_pSplashWnd, nullptr);
  MSG msg{owner.m_hWnd, WM_LBUTTONDOWN, 0, 0, 0, POINT{0, 0}};
  EXPECT_FALSE(VQSplashWnd::PreTranslateAppMessage(&msg));
}

}  // namespace
