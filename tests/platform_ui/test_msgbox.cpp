// Message boxes shown for real: the buttons of each MB_ type, the answer of each button,
// the default button, the icon and the caption.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <string>
#include <vector>

#include "platform/ui/private/uiqt.h"
#include "platform/ui/ui.h"
#include "tests/platform_ui/support_ui.h"

namespace {

// Shows message boxes as real Qt dialogs and checks both what the user sees and what the caller
// gets back. The call blocks until the box closes, so a test first hands ScriptedModals a script
// or a ready answer and makes the call afterwards. A script waits until OpenBox finds a box, reads
// or clicks it, and leaves its findings in locals that are checked after the call. OpenBox prefers
// the active modal widget, falls back to a visible top-level box and answers null while there is
// none.
QMessageBox* OpenBox() {
  if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return box;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w))
      if (box->isVisible()) return box;
  return nullptr;
}

// One MB_ type with its buttons. The length of the list is also the expected number of buttons,
// and each entry is pressed in a box of its own.
struct ButtonCase {
  UINT type;
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;  // button, answer
};

class MessageBoxTest : public vqtest::UiTest {};

TEST_F(MessageBoxTest, EachButtonOfEachTypeGivesItsAnswer) {
  vqtest::Watchdog dog(30, "message boxes");
  const ButtonCase cases[] = {
      {MB_OK, {{QMessageBox::Ok, IDOK}}},
      {MB_OKCANCEL, {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}},
      {MB_YESNOCANCEL, {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}},
      {MB_YESNO, {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}},
      {MB_RETRYCANCEL, {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}},
      {MB_ABORTRETRYIGNORE,
       {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}},
  };
  for (const ButtonCase& c : cases) {
    for (const auto& press : c.buttons) {
      vqtest::ScriptedModals modals;
      // No box has -1 buttons, so a script that did not run fails the comparison below.
      int shownButtons = -1;
      modals.Run(vqui::ModalKind::MessageBox, [&](vqui::ModalRun& run) {
        run.When([] { return OpenBox() != nullptr; },
                 [&] {
                   QMessageBox* box = OpenBox();
                   shownButtons = static_cast<int>(box->buttons().size());
                   // Null when the box lacks this button. Ending the run with -1, which is no
                   // expected answer, then fails the test instead of leaving the box open.
                   QAbstractButton* b = box->button(press.first);
                   if (b) b->click();
                   else run.End(-1);
                 });
      });
      EXPECT_EQ(::MessageBox(nullptr, "Text", "Caption", c.type), press.second) << "type " << c.type;
      EXPECT_EQ(shownButtons, static_cast<int>(c.buttons.size())) << "type " << c.type;
    }
  }
}

TEST_F(MessageBoxTest, DefaultButtonIconAndTheApplicationsNameAsCaption) {
  vqtest::Watchdog dog(30, "message box look");
  // AfxMessageBox takes no caption; it comes from the application object, which must therefore
  // exist before the call.
  CWinApp app("Beam Analyzer");
  vqtest::ScriptedModals modals;
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButton def = QMessageBox::NoButton;
  modals.Run(vqui::ModalKind::MessageBox, [&](vqui::ModalRun& run) {
    run.When([] { return OpenBox() != nullptr; },
             [&] {
               QMessageBox* box = OpenBox();
               // Copied to locals here, while the box is still open; the checks run after it has
               // closed.
               caption = box->windowTitle();
               text = box->text();
               icon = box->icon();
               def = box->standardButton(box->defaultButton());
               box->button(QMessageBox::Yes)->click();
             });
  });
  // MB_DEFBUTTON2 makes No the default, yet the script clicks Yes, so IDYES shows that the click
  // decided. The bytes B2 and B0 must arrive as U+00B2 and U+00B0.
  EXPECT_EQ(AfxMessageBox("Save the data of M\xB2 at 20\xB0?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
            IDYES);
  EXPECT_EQ(caption.toStdString(), "Beam Analyzer");
  EXPECT_EQ(text, QString::fromUtf8("Save the data of M\u00B2 at 20\u00B0?")) << "Windows-1252 text";
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(def, QMessageBox::No);
}

TEST_F(MessageBoxTest, ResourceStringPromptsAndMissingStrings) {
  vqui::SetStringResolver([](UINT id, std::string& text) {
    if (id != 10066) return false;
    text = "The program will close now.";
    return true;
  });
  vqtest::ScriptedModals modals;
  // One answer for each of the two calls below.
  modals.Answer(vqui::ModalKind::MessageBox, IDOK);
  modals.Answer(vqui::ModalKind::MessageBox, IDOK);
  AfxMessageBox(10066, MB_OK | MB_ICONINFORMATION);
  AfxMessageBox(12345, MB_OK);
  const auto seen = modals.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, "The program will close now.");
  EXPECT_EQ(seen[1].text, "") << "a missing string gives an empty box";
  // The resolver is shared by the whole program, so it is taken out again for the tests that
  // follow.
  vqui::SetStringResolver(nullptr);
}

}  // namespace
