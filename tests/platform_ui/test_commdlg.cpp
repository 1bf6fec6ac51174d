// The file and colour dialogs through the modal hook: the framework's filter strings, what
// the dialog offers (folder, name, filter), the answer in the caller's buffer (a multiple
// choice too, and one that does not fit), the old style's folder list, and the colour.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/dlgdriver.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/platform_win/temp_dir.h"

namespace {

// Pairs of description and patterns, split by single bars and closed by a double one. The pattern
// inside the description is only text for the user.
const char* const kFilter = "Single Focus Run Files(*.frd)|*.frd|All Files (*.*)|*.*||";

class FileDialogTest : public vqtest::UiTest {
 protected:
  // Data gets two subfolders and three files, one with an upper-case name and one that the first
  // filter leaves out. Beam lies a level deeper, so it must not show up while Runs is closed.
  void SetUp() override {
    UiTest::SetUp();
    std::filesystem::create_directories(dir.File("Data/Runs/Beam"));
    std::filesystem::create_directories(dir.File("Data/Archive"));
    for (const char* f : {"Data/one.frd", "Data/TWO.FRD", "Data/notes.txt"}) TempDir::Write(dir.File(f), "x");
    // Ends with a slash, so that tests can append a bare file name and compare it with the folder
    // the dialog reports.
    folder = dir.path() + "/Data/";
  }
  TempDir dir;
  std::string folder;
};

TEST_F(FileDialogTest, TheFrameworksFilterTextAndPatterns) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(vqui::ParseFileFilter(kFilter),
            (Pairs{{"Single Focus Run Files(*.frd)", "*.frd"}, {"All Files (*.*)", "*.*"}}));
  EXPECT_EQ(vqui::ParseFileFilter("Data|*.std;*.frd||"), (Pairs{{"Data", "*.std;*.frd"}}));
  EXPECT_EQ(vqui::ParseFileFilter("Text|*.txt"), (Pairs{{"Text", "*.txt"}})) << "without the closing bars";
  EXPECT_TRUE(vqui::ParseFileFilter("").empty());
  struct Match {
    const char* name;
    const char* patterns;
    bool matches;
  } cases[] = {
      {"run.frd", "*.frd", true},     {"RUN.FRD", "*.frd", true},       {"run.frd.bak", "*.frd", false},
      {"notes", "*.*", true},         {"a.std", "*.frd;*.std", true},   {"a.txt", "*.frd; *.std", false},
      {"run1.frd", "run?.frd", true}, {"run12.frd", "run?.frd", false},
  };
  // Among the cases, "notes" has no dot and still matches "*.*", "?" stands for exactly one
  // character, and a blank may follow the semicolon between patterns.
  for (const Match& m : cases) EXPECT_EQ(vqui::MatchesFilePatterns(m.name, m.patterns), m.matches) << m.name;
}

TEST_F(FileDialogTest, AnOpenDialogOffersFolderNameAndFilterAndAnswersTheChoice) {
  // Declared first and so destroyed last: the limit covers the dialog, the script and their
  // cleanup.
  vqtest::Watchdog dog(30, "open dialog");
  CFileDialog dlg(TRUE, nullptr, "one.frd", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kFilter);
  // Only the pointer is stored; folder is a member of the fixture and outlives the dialog.
  dlg.m_ofn.lpstrInitialDir = folder.c_str();
  // nFilterIndex counts from 1, while the offer and ChooseInFileDialog count from 0. The 2 here is
  // therefore offered as 1, and the 0 passed with the choice comes back as 1.
  dlg.m_ofn.nFilterIndex = 2;
  vqui::FileDialogOffer offer;
  bool refused = false;
  vqtest::ScriptedModals modals;
  // The script runs inside DoModal, so the offer has to be copied out here, while the dialog is
  // still open.
  modals.Run(vqui::ModalKind::FileDialog, [&](vqui::ModalRun&) {
    vqui::CurrentFileDialog(&offer);
    // A refused choice leaves the dialog open, which is why a second choice can follow in the same
    // run.
    refused = !vqui::ChooseInFileDialog({folder + "missing.frd"});
    vqui::ChooseInFileDialog({folder + "TWO.FRD"}, 0);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(offer.open);
  EXPECT_EQ(offer.folder, folder);
  EXPECT_EQ(offer.fileName, "one.frd");
  EXPECT_EQ(offer.filters, (std::vector<std::string>{"Single Focus Run Files(*.frd)", "All Files (*.*)"}));
  EXPECT_EQ(offer.filterIndex, 1) << "the second filter (index 2)";
  EXPECT_TRUE(refused) << "a file that must exist and does not";
  EXPECT_EQ(dlg.GetPathName(), folder + "TWO.FRD");
  EXPECT_EQ(dlg.GetFileName(), "TWO.FRD");
  EXPECT_EQ(dlg.GetFileExt(), "FRD");
  EXPECT_EQ(dlg.GetFileTitle(), "TWO");
  EXPECT_EQ(dlg.GetFolderPath(), folder);
  EXPECT_EQ(dlg.m_ofn.nFilterIndex, 1u) << "the filter of the choice";
}

TEST_F(FileDialogTest, AMultipleChoiceComesInTheBufferOrFailsWhenItDoesNotFit) {
  vqtest::Watchdog dog(30, "multiple choice");
  {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, kFilter);
    vqtest::ScriptedModals modals;
    modals.Run(vqui::ModalKind::FileDialog, [&](vqui::ModalRun&) {
      vqui::ChooseInFileDialog({folder + "one.frd", folder + "TWO.FRD"});
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    std::vector<std::string> paths;
    // GetNextPathName moves pos on and sets it to null after the last path, which ends the loop.
    for (POSITION pos = dlg.GetStartPosition(); pos;) paths.push_back(dlg.GetNextPathName(pos));
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "one.frd", folder + "TWO.FRD"}));
  }
  {
    // The default buffer holds 260 characters: a long choice makes the dialog fail.
    std::vector<std::string> many;
    // The bare names alone take 10 * 26 + 30 * 27 = 1070 characters, far beyond 260, yet well
    // within the 8192 used further down.
    for (int i = 0; i < 40; ++i) {
      const std::string f = folder + "run_with_a_long_name_" + std::to_string(i) + ".frd";
      TempDir::Write(f, "x");
      many.push_back(f);
    }
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST, kFilter);
    vqtest::ScriptedModals modals;
    modals.Run(vqui::ModalKind::FileDialog, [&](vqui::ModalRun&) { vqui::ChooseInFileDialog(many); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // IDCANCEL alone looks like a user's Cancel; the extended error tells the two apart and must
    // be read before another dialog replaces it.
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // A buffer of the caller's own size holds it.
    std::vector<char> big(8192, '\0');
    // The dialog gets a plain pointer and a size, so big must stay alive and keep its size until
    // the paths have been read. The same dialog object is then run again with a new step.
    dlg.m_ofn.lpstrFile = big.data();
    dlg.m_ofn.nMaxFile = static_cast<DWORD>(big.size());
    modals.Run(vqui::ModalKind::FileDialog, [&](vqui::ModalRun&) { vqui::ChooseInFileDialog(many); });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    int count = 0;
    for (POSITION pos = dlg.GetStartPosition(); pos; ++count) dlg.GetNextPathName(pos);
    EXPECT_EQ(count, 40);
  }
}

TEST_F(FileDialogTest, ASaveDialogAddsTheDefaultExtension) {
  CFileDialog dlg(FALSE, "frd", "run", OFN_OVERWRITEPROMPT, kFilter);
  vqtest::ScriptedModals modals;
  vqui::FileDialogOffer offer;
  modals.Run(vqui::ModalKind::FileDialog, [&](vqui::ModalRun&) {
    vqui::CurrentFileDialog(&offer);
    // The name has no extension, so "frd" is appended. No file of the resulting name exists, so
    // the overwrite prompt has nothing to ask; a message box here would be an unscripted modal and
    // fail the test.
    vqui::ChooseInFileDialog({folder + "series 3"});
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(offer.open);
  EXPECT_EQ(offer.defaultExtension, "frd");
  EXPECT_EQ(dlg.GetPathName(), folder + "series 3.frd");
}

TEST_F(FileDialogTest, TheOldStyleListsTheFoldersAboveAndBelowAndOpensOne) {
  vqtest::Watchdog dog(30, "old-style dialog");
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kFilter);
  // Without OFN_EXPLORER the dialog takes the old layout, whose controls are reached below by
  // their classic ids: lst1 for files, lst2 for folders, stc1 for the current folder and edt1 for
  // the name.
  dlg.m_ofn.Flags &= ~OFN_EXPLORER;
  dlg.m_ofn.lpstrInitialDir = folder.c_str();
  std::vector<std::string> folders, files, afterOpen;
  vqtest::ScriptedModals modals;
  modals.Run(vqui::ModalKind::FileDialog, [&](vqui::ModalRun& run) {
    // The second function waits for the first to hold: the lists can be read only once the dialog
    // is on screen.
    run.When([&] { return dlg.IsWindowVisible() != 0; },
             [&] {
               auto* list = static_cast<CListBox*>(dlg.GetDlgItem(lst2));
               auto* fileList = static_cast<CListBox*>(dlg.GetDlgItem(lst1));
               std::string text;
               const int n = list->GetCount();
               // The entries above Data depend on where the temporary folder lies, so only the
               // last three are kept: Data itself, Archive and Runs.
               for (int i = std::max(0, n - 3); i < n; ++i) {
                 list->GetText(i, text);
                 folders.push_back(text + "@" + std::to_string(list->GetItemData(i)));
               }
               for (int i = 0; i < fileList->GetCount(); ++i) {
                 fileList->GetText(i, text);
                 files.push_back(text);
               }
               // A double click opens a subfolder.
               vqui::ClickListEntry(list, n - 1);
               // The click has selected Runs, the last entry. Its rectangle is taken from the list
               // afterwards, so the double click lands on the row where it is now.
               CRect r;
               list->GetItemRect(list->GetCurSel(), &r);
               vqui::DoubleClickAt(list, r.CenterPoint());
               afterOpen.push_back(dlg.GetDlgItemText(stc1));
               // Relative to the folder just opened: from Data/Runs/ the path leads back to
               // Data/one.frd.
               vqui::SetItemText(&dlg, edt1, "../one.frd");
               vqui::ClickItem(&dlg, IDOK);
             });
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // Depth counts from the root at 0. For a folder "/tmp/t/Data/" there are four slashes, so Data
  // has depth 3 and is indented by six blanks, with its subfolders at depth 4 and eight blanks.
  const int depth = static_cast<int>(std::count(folder.begin(), folder.end(), '/')) - 1;
  const std::string pad(static_cast<size_t>(2 * depth), ' ');
  EXPECT_EQ(folders, (std::vector<std::string>{pad + "Data@" + std::to_string(depth),
                                               pad + "  Archive@" + std::to_string(depth + 1),
                                               pad + "  Runs@" + std::to_string(depth + 1)}));
  EXPECT_EQ(files, (std::vector<std::string>{"one.frd", "TWO.FRD"}))
      << "the first filter, without regard to case";
  EXPECT_EQ(afterOpen, std::vector<std::string>{folder + "Runs/"});
  EXPECT_EQ(dlg.GetPathName(), folder + "one.frd");
}

TEST_F(FileDialogTest, TheColourDialogStartsFromTheColourAndAnswersTheChoice) {
  CColorDialog dlg(RGB(10, 20, 30), CC_FULLOPEN);
  COLORREF initial = 0;
  vqtest::ScriptedModals modals;
  modals.Run(vqui::ModalKind::ColorDialog, [&](vqui::ModalRun&) {
    // Reads the starting colour before the choice on the next line replaces it.
    vqui::CurrentColorDialog(&initial);
    vqui::ChooseInColorDialog(RGB(200, 100, 50));
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(initial, RGB(10, 20, 30));
  EXPECT_EQ(dlg.GetColor(), RGB(200, 100, 50));
  // The second run needs no script: the hook answers Cancel in place of the loop, and the object
  // must still hold the colour of the first run.
  modals.Answer(vqui::ModalKind::ColorDialog, IDCANCEL);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.GetColor(), RGB(200, 100, 50)) << "a Cancel keeps the colour";
}

}  // namespace
