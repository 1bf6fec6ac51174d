// The message-box handler of platform/win: a Qt message box on the GUI thread, asked of
// the modal hook first. Calls from other threads wait for the GUI thread's answer.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/modal.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/uicore.h"
#include "platform/win/msgbox.h"

namespace vqui {
namespace {

struct ButtonSpec {
  int id;
  QMessageBox::StandardButton button;
};

std::vector<ButtonSpec> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}};
    case MB_YESNOCANCEL:
      return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}};
    case MB_YESNO: return {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}};
    case MB_RETRYCANCEL: return {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}};
    default: return {{IDOK, QMessageBox::Ok}};
  }
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int ShowOnGuiThread(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  ModalRequest request;
  request.kind = ModalKind::MessageBox;
  request.text = text;
  request.caption = caption.empty() ? std::string(AfxGetAppName()) : caption;
  request.type = type;
  const std::vector<ButtonSpec> buttons = ButtonsOf(type);
  const int answer = RunModal(request, [&](ModalRun& run) -> int {
    // Above the window that waits for it, which is enabled (the windows below a modal one are not).
    QWidget* parent = OuterWidgetOf(ModalOwner(CWnd::FromHandle(owner)));
    if (parent) parent = parent->window();
    QMessageBox box(IconOf(type), vqgdi::ToQString(request.caption), vqgdi::ToQString(text),
                    QMessageBox::NoButton, parent);
    std::vector<std::pair<QPushButton*, int>> map;
    for (const ButtonSpec& b : buttons) map.emplace_back(box.addButton(b.button), b.id);
    const size_t def = (type & MB_DEFMASK) >> 8;
    box.setDefaultButton(map[def < map.size() ? def : 0].first);
    // Escape answers Cancel where there is one, and OK for a box that has only OK.
    for (auto& m : map)
      if (m.second == IDCANCEL || (map.size() == 1 && m.second == IDOK)) box.setEscapeButton(m.first);
    run.SetEnder([&box](int) { box.done(0); });
    box.exec();
    for (auto& m : map)
      if (box.clickedButton() == m.first) return m.second;
    return vqwin::DefaultMessageBoxAnswer(type);
  });
  return answer;
}

}  // namespace

void InstallMessageBoxHandler() {
  vqwin::SetMessageBoxHandler(
      [](HWND owner, const std::string& text, const std::string& caption, UINT type) -> int {
        int answer = vqwin::DefaultMessageBoxAnswer(type);
        if (!CallOnGuiThread([&] { answer = ShowOnGuiThread(owner, text, caption, type); })) {
          // No GUI thread to show it (the application has ended): the default button answers.
          return vqwin::DefaultMessageBoxAnswer(type);
        }
        return answer;
      });
}

}  // namespace vqui
