/*
 * Operates dialogs as a user would, by building Qt key and mouse events and sending them straight
 * to the widgets, so that the controls' own handlers run. Keys go to whatever holds the keyboard
 * at that moment, clicks to the client widget of a given window. The functions that take a control
 * id or an entry index find the place and then use these same basic steps. Events are delivered
 * synchronously: a handler may destroy the target before the call returns, which is why QPointer
 * guards are checked between the events of one gesture.
 */
#include "platform/ui/dlgdriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cctype>

#include "platform/ui/commonctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/private/ctl_impl.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/gdi_qt.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/wndclass.h"

namespace vqui {
namespace {

int QtKey(UINT vk) {
  // Letters and digits have the same codes in both systems, their ASCII values. Function keys are
  // consecutive in both, so VK_F5 becomes Key_F1 + 4.
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<int>(vk);
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return Qt::Key_unknown;
  }
}

QString KeyText(UINT vk, bool shift, bool ctrl, bool alt) {
  if (alt) return QString();
  // Ctrl with a letter gives the control character, as a keyboard does: Ctrl+A is 'A' - 'A' + 1 =
  // 1, Ctrl+C is 3.
  if (ctrl) return (vk >= 'A' && vk <= 'Z') ? QString(QChar(static_cast<char16_t>(vk - 'A' + 1))) : QString();
  switch (vk) {
    case VK_BACK: return QStringLiteral("\b");
    case VK_TAB: return QStringLiteral("\t");
    case VK_RETURN: return QStringLiteral("\r");
    case VK_ESCAPE: return QString(QChar(0x1B));
    case VK_SPACE: return QStringLiteral(" ");
    default: break;
  }
  if (vk >= 'A' && vk <= 'Z') return QString(QChar(static_cast<char16_t>(shift ? vk : vk - 'A' + 'a')));
  if (vk >= '0' && vk <= '9') return QString(QChar(static_cast<char16_t>(vk)));
  return QString();
}

QWidget* KeyTarget() {
  // An open popup takes the keyboard in Qt, but an event sent directly bypasses that, so the popup
  // has to be chosen here.
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  CWnd* w = CWnd::GetFocus();
  if (!w) w = CWnd::GetActiveWindow();
  return ClientWidgetOf(w);
}

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
  if (!target) return;
  QPointer<QWidget> guard(target);
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(target, &press);
  // The press may have moved the focus: the release goes where the keyboard is now.
  QWidget* now = KeyTarget();
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  if (now) QApplication::sendEvent(now, &release);
  else if (guard) QApplication::sendEvent(guard, &release);
}

// button is the one that caused the event, buttons those still held after it. A press therefore
// passes its button in both, a release passes NoButton in the second.
void SendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  if (!target) return;
  const QPointF global = target->mapToGlobal(QPointF(local));
  QMouseEvent e(type, QPointF(local), global, button, buttons, QGuiApplication::keyboardModifiers());
  QApplication::sendEvent(target, &e);
}

void ClickWidget(QWidget* target, QPoint p, Qt::MouseButton button) {
  QPointer<QWidget> guard(target);
  SendMouse(target, QEvent::MouseButtonPress, p, button, button);
  if (guard) SendMouse(guard, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
}

}  // namespace

void PressKey(UINT vk, bool shift, bool ctrl, bool alt) {
  Qt::KeyboardModifiers mods;
  if (shift) mods |= Qt::ShiftModifier;
  if (ctrl) mods |= Qt::ControlModifier;
  if (alt) mods |= Qt::AltModifier;
  int key = QtKey(vk);
  // Qt reports Shift+Tab as a key of its own, so handlers of backward navigation would not
  // recognise Key_Tab with the shift modifier.
  if (key == Qt::Key_Tab && shift) key = Qt::Key_Backtab;
  SendKey(KeyTarget(), key, mods, KeyText(vk, shift, ctrl, alt));
}

void TypeText(const std::string& text) {
  // The target is looked up anew for each character, so text follows the focus if a handler moves
  // it. 'a' and 'A' both send key code 0x41 and differ in the shift modifier and the text; bytes
  // outside printable ASCII travel as text with an unknown key.
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    const int key = (u >= 0x20 && u < 0x7F) ? std::toupper(u) : static_cast<int>(Qt::Key_unknown);
    const bool shift = std::isupper(u) != 0;
    SendKey(KeyTarget(), key, shift ? Qt::ShiftModifier : Qt::NoModifier,
            vqgdi::ToQString(std::string(1, c)));
  }
}

void ClickAt(CWnd* w, POINT point, bool right) {
  ClickWidget(ClientWidgetOf(w), QPoint(point.x, point.y), right ? Qt::RightButton : Qt::LeftButton);
}

void DoubleClickAt(CWnd* w, POINT point) {
  QWidget* target = ClientWidgetOf(w);
  if (!target) return;
  QPointer<QWidget> guard(target);
  const QPoint p(point.x, point.y);
  ClickWidget(target, p, Qt::LeftButton);
  // Qt's order for a double click is press, release, double click, release: the second press is
  // replaced by the double click event.
  if (guard) SendMouse(guard, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
  if (guard) SendMouse(guard, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

void Click(CWnd* w) {
  if (!w) return;
  CRect rc;
  w->GetClientRect(&rc);
  ClickAt(w, rc.CenterPoint());
}

CWnd* DialogItem(CWnd* dialog, int id) { return FindDialogControl(dialog, id); }

// The click gives the control the focus and Ctrl+A selects the old text, so typing replaces it.
// Empty text needs the Delete key, since typing nothing would leave the old text. True means the
// control was found, not that it accepted the text.
bool SetItemText(CWnd* dialog, int id, const std::string& text) {
  CWnd* c = DialogItem(dialog, id);
  if (!c) return false;
  Click(c);
  PressKey('A', false, true);
  if (text.empty()) PressKey(VK_DELETE);
  else TypeText(text);
  return true;
}

bool ClickItem(CWnd* dialog, int id) {
  CWnd* c = DialogItem(dialog, id);
  if (!c) return false;
  Click(c);
  return true;
}

bool ChooseItemEntry(CWnd* dialog, int id, int index) {
  CWnd* c = DialogItem(dialog, id);
  if (!c || !IsWindowOfClass(c->m_hWnd, kComboBoxClass)) return false;
  HWND h = c->m_hWnd;
  // Clicked only while the list is closed, as a click on an open combo box would close it again.
  // The handle was saved before, because the click can run handlers.
  if (!ComboPopupWidget(h)) Click(c);
  QWidget* popup = ComboPopupWidget(h);
  if (!popup) return false;
  const RECT r = ComboPopupItemRect(h, index);
  // An empty rectangle means there is no place to click for this index.
  if (r.right <= r.left) return false;
  const QPoint p((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMouse(popup, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
  ClickWidget(popup, p, Qt::LeftButton);
  return true;
}

bool ClickListEntry(CWnd* list, int index) {
  if (!list) return false;
  CRect r;
  if (auto* lb = dynamic_cast<CListBox*>(list)) {
    if (lb->GetItemRect(index, &r) == LB_ERR) return false;
  } else if (auto* lv = dynamic_cast<CListCtrl*>(list)) {
    // The row is scrolled into view first, because a click needs a position inside the visible
    // area.
    if (!lv->EnsureVisible(index, FALSE) || !lv->GetItemRect(index, &r, LVIR_BOUNDS)) return false;
  } else {
    return false;
  }
  // Clicks near the left edge, in the middle of the row's height: 4 pixels in for a row 100 wide,
  // 3 for one only 6 wide, so the point stays inside narrow rows.
  ClickAt(list, CPoint(r.left + std::min<LONG>(4, r.Width() / 2), (r.top + r.bottom) / 2));
  return true;
}

}  // namespace vqui
