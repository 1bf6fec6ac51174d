// The combo box as a drop-down list, owner-drawn or with strings. The window is the closed
// box; the height it was created with is the height of the opened list, which is a pop-up
// of its own. A choice confirmed in the list sends CBN_SELENDOK, CBN_CLOSEUP and, when the
// selection changed, CBN_SELCHANGE; a cancelled list CBN_SELENDCANCEL and CBN_CLOSEUP. A
// choice made with the keys while the list is closed sends CBN_SELENDOK and CBN_SELCHANGE.
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/ui/private/ctl_impl.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/private/wnd_impl.h"
#include "platform/ui/wnddc.h"

// Runs a drop-down list as a message-driven control: window messages and the opened list's own
// mouse and key events lead to the same few functions that drop, close or choose. The selection
// and the mark in the opened list are kept apart, and the mark is taken over as the selection when
// the list closes with confirmation. The pop-up holds no entries; it reads them, their heights and
// the mark through a pointer that is cleared before it is hidden. Notifications and draw or
// measure requests run owner code that may destroy the window, so the handle is looked up again
// before further steps. The wrapper methods at the end turn calls into messages to the control.
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace vqui {
namespace {

class ComboClass;

// The opened list: a pop-up over the other windows, drawn with the combo box's colours and,
// for owner-drawn lists, by the combo box's owner.
class ComboPopup : public QWidget {
 public:
  ComboPopup(HWND combo, ComboClass* cls, QWidget* parent)
      : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), combo_(combo), cls_(cls) {
    // Without tracking, Qt reports moves only while a button is held, and the mark would not
    // follow a hovering mouse.
    setMouseTracking(true);
    // paintEvent covers the whole widget with its image, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  // Cuts the link to the combo box. The methods here test cls_ first, so events still arriving
  // before the deferred deletion do nothing.
  void Detach() { cls_ = nullptr; }
  int ItemAt(QPoint p) const;
  QRect ItemRect(int index) const;
  void EnsureVisible(int index);
  // Index of the entry at the top of the list. Scrolling changes this index, so the list moves by
  // whole entries, not pixels.
  int first = 0;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  HWND combo_;
  ComboClass* cls_;
  // Set by a press within the list. The release of the click that opened the list had its press on
  // the box, so it cannot confirm an entry.
  bool pressedInside_ = false;
};

// State and behaviour behind one combo box window. The inherited cur is the selection; hot differs
// from it while the user moves through the opened list, and a cancel sets it back to cur.
class ComboClass : public WindowClass, public ListItems {
 public:
  int hot = -1;  // the entry marked in the opened list
  // Height of box and list together, as asked for by the creator or a later resize; the list
  // itself gets what BoxHeight() leaves.
  int dropHeight = 100;
  int fieldHeight = 0;  // the selection field, without the frame
  int itemHeight = 0;   // entries of a fixed list
  bool focus = false;
  // True while Resize() sets the window's size, so that WM_WINDOWPOSCHANGING does not take the box
  // height for a new dropHeight.
  bool sizing = false;
  bool sorted = false;
  // Null means closed. QPointer also turns null if Qt deletes the pop-up together with its parent
  // widget.
  QPointer<ComboPopup> popup;

  ~ComboClass() override { ClosePopup(); }

  static bool OwnerDraw(const CWnd* w) {
    return (w->GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  }
  static bool Variable(const CWnd* w) { return (w->GetStyle() & CBS_OWNERDRAWVARIABLE) != 0; }
  // Only an owner-drawn list without CBS_HASSTRINGS has no texts; typing, WM_SETTEXT and
  // WM_GETTEXT then find nothing to work with.
  static bool HasStrings(const CWnd* w) { return !OwnerDraw(w) || (w->GetStyle() & CBS_HASSTRINGS); }
  // The 6 is what Paint() takes off the field's height: 2 for the edge and 1 for the gap, at top
  // and bottom. A field of 18 gives a box of 24.
  int BoxHeight() const { return fieldHeight + 6; }
  // An entry's own height counts once it is above 0; otherwise the common itemHeight stands in.
  // The index must be valid.
  int HeightOf(int i) const { return items[i].height > 0 ? items[i].height : itemHeight; }

  // Messages about the entries go to the shared list code first. Its last callback brings the mark
  // back to the selection, so hot does not keep an index from before the change.
  bool Proc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (HandleListMessage(
            *this, kComboMessages, HasStrings(w), sorted, message, wParam, lParam, result,
            [&](int i) { Measure(w, i); },
            [&] {
              hot = cur;
              if (popup) popup->update();
              w->Invalidate();
            }))
      return true;
    switch (message) {
      case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        dropHeight = cs ? std::max(0, cs->cy) : 100;
        // The creation's own style decides: a subclass may take CBS_SORT out of it.
        sorted = cs && (cs->style & CBS_SORT);
        // Measuring also shrinks the new window to the box height. dropHeight comes from the
        // creation data, so the full height is not lost.
        Measure(w);
        return false;
      }
      case WM_WINDOWPOSCHANGING: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        // A size set from outside gives the height of the opened list: asking for 120 stores 120,
        // while the window itself gets only BoxHeight().
        if (wp && !sizing && !(wp->flags & SWP_NOSIZE)) {
          dropHeight = std::max(0, wp->cy);
          wp->cy = BoxHeight();
        }
        return false;
      }
      case WM_SETFONT:
        *result = BaseWindowProc(w, message, wParam, lParam);
        // The base handling comes first so that the measuring sees the new font. Owner-drawn
        // heights belong to the owner and are kept.
        if (!OwnerDraw(w)) Measure(w);
        w->Invalidate();
        return true;
      // Closes the list without notifications, since the window is already going away.
      case WM_DESTROY: ClosePopup(); return false;
      case WM_ENABLE: w->Invalidate(); return false;
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(w); return true;
      // While the list is open all keys are claimed; otherwise a dialog would take Enter and
      // Escape for its default and cancel buttons.
      case WM_GETDLGCODE:
        *result = DLGC_WANTARROWS | DLGC_WANTCHARS | (popup ? DLGC_WANTALLKEYS : 0);
        return true;
      case WM_SETFOCUS:
        focus = true;
        w->Invalidate();
        NoteDialogFocus(w);
        NotifyParent(w, CBN_SETFOCUS);
        return true;
      case WM_KILLFOCUS:
        focus = false;
        if (popup) CloseUp(w, false);
        w->Invalidate();
        if (CWnd::FromHandle(w->m_hWnd)) NotifyParent(w, CBN_KILLFOCUS);
        return true;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        // SetFocus() runs focus handlers that may destroy the window, so the handle is copied
        // before and checked after. A click on the box then opens the list, or cancels an open
        // one.
        HWND self = w->m_hWnd;
        if (!focus) w->SetFocus();
        if (!CWnd::FromHandle(self)) return true;
        if (popup) CloseUp(w, false);
        else Drop(w);
        return true;
      }
      case WM_KEYDOWN: return OnKey(w, static_cast<UINT>(wParam), false);
      case WM_SYSKEYDOWN: return OnKey(w, static_cast<UINT>(wParam), true);
      case WM_CHAR: {
        const unsigned char ch = static_cast<unsigned char>(wParam & 0xFF);
        // Control characters are swallowed here; keys such as Enter and Escape are dealt with as
        // key-down messages.
        if (ch < 0x20 || !HasStrings(w) || items.empty()) return true;
        const int found = Find(cur, std::string(1, static_cast<char>(ch)), false);
        if (found >= 0) Choose(w, found);
        return true;
      }
      case CB_SETCURSEL: {
        // Any index outside the list clears the selection: with 3 entries, 5 gives cur -1 and
        // CB_ERR. No notification is sent, so an owner can call this from its own handlers.
        const int i = static_cast<int>(static_cast<intptr_t>(wParam));
        cur = (i >= 0 && i < static_cast<int>(items.size())) ? i : -1;
        hot = cur;
        if (popup) popup->update();
        w->Invalidate();
        *result = (i >= 0 && cur == -1) ? CB_ERR : cur;
        return true;
      }
      case CB_SETITEMHEIGHT: {
        const int i = static_cast<int>(static_cast<intptr_t>(wParam));
        const int h = static_cast<int>(lParam);
        // Accepts 1 to 255. A negative index means the selection field, which resizes the window;
        // in a fixed list any other index sets the height of all entries.
        if (h <= 0 || h > 255) {
          *result = CB_ERR;
          return true;
        }
        if (i < 0) {
          fieldHeight = h;
          Resize(w);
        } else if (Variable(w)) {
          if (i >= static_cast<int>(items.size())) {
            *result = CB_ERR;
            return true;
          }
          items[i].height = h;
        } else {
          itemHeight = h;
        }
        w->Invalidate();
        *result = CB_OKAY;
        return true;
      }
      case CB_GETITEMHEIGHT: {
        const int i = static_cast<int>(static_cast<intptr_t>(wParam));
        *result = i < 0 ? fieldHeight
                        : (Variable(w) && i < static_cast<int>(items.size()) ? HeightOf(i) : itemHeight);
        return true;
      }
      case CB_SHOWDROPDOWN:
        // Hiding by message is neither a choice nor a cancel: cur stays and the owner hears only
        // CBN_CLOSEUP. Asking for the state the list already has does nothing.
        if (wParam && !popup) Drop(w);
        else if (!wParam && popup) {
          ClosePopup();
          w->Invalidate();
          NotifyParent(w, CBN_CLOSEUP);
        }
        *result = TRUE;
        return true;
      case CB_GETDROPPEDSTATE: *result = popup ? TRUE : FALSE; return true;
      case CB_GETDROPPEDCONTROLRECT: {
        if (auto* r = reinterpret_cast<RECT*>(lParam)) {
          w->GetWindowRect(r);
          // Computed from the box's top downwards, whether the list is open or not. The real
          // pop-up may be shorter, or lie above the box.
          r->bottom = r->top + std::max(dropHeight, BoxHeight());
        }
        *result = CB_OKAY;
        return true;
      }
      case WM_SETTEXT: {
        // Text can only select an existing entry that Find() accepts as an exact match; a null
        // pointer counts as empty text. Without a match the selection stays.
        const int found = HasStrings(w) ? Find(-1, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", true) : -1;
        if (found >= 0) {
          cur = found;
          w->Invalidate();
        }
        *result = found >= 0 ? TRUE : CB_ERR;
        return true;
      }
      case WM_GETTEXT:
        *result =
            (cur >= 0 && HasStrings(w))
                ? ctl::CopyText(items[cur].text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam))
                : ctl::CopyText("", reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
        return true;
      case WM_GETTEXTLENGTH:
        *result = (cur >= 0 && HasStrings(w)) ? static_cast<LRESULT>(items[cur].text.size()) : 0;
        return true;
      default: return false;
    }
  }

  // ---- the list of the user's choice ---------------------------------------------------

  void Drop(CWnd* w) {
    if (popup || !w->IsWindowEnabled()) return;
    HWND self = w->m_hWnd;
    // Sent before anything is measured, so an owner may fill the list in its handler and the new
    // entries count towards the height below.
    NotifyParent(w, CBN_DROPDOWN);
    if (!CWnd::FromHandle(self)) return;
    CWnd* top = w->GetTopLevelParent();
    QWidget* parent = OuterWidgetOf(top);
    auto* p = new ComboPopup(self, this, parent);
    popup = p;
    // Each opening starts with the selection marked, whatever an earlier opening left in hot.
    hot = cur;
    int total = 0;
    for (size_t i = 0; i < items.size(); ++i) total += HeightOf(static_cast<int>(i));
    // Space for entries, but at least one line. With dropHeight 120, a field of 18 and entries of
    // 18, room is 120 - 24 = 96.
    const int room = std::max(itemHeight > 0 ? itemHeight : fieldHeight, dropHeight - BoxHeight());
    // The list shrinks to its entries but never below one line; the 2 is the border. With a room
    // of 96, ten entries of 18 give 98, two give 38 and an empty list gives 20.
    const int height = std::max(std::min(total, room), itemHeight > 0 ? itemHeight : fieldHeight) + 2;
    CRect wr;
    w->GetWindowRect(&wr);
    const QRect screen = ScreenQRect();
    int y = wr.bottom;
    // QRect::bottom() is the last row inside, hence the + 1. The list goes above the box only if
    // it fits there: on a screen of 1080 rows, a box from 1000 to 1024 with a list of 98 puts it
    // at 902.
    if (y + height > screen.bottom() + 1 && wr.top - height >= screen.top()) y = wr.top - height;
    p->setGeometry(wr.left, y, wr.Width(), height);
    // Must follow setGeometry(), because scrolling the mark into view depends on the pop-up's
    // height.
    p->EnsureVisible(hot);
    p->show();
    p->setFocus(Qt::PopupFocusReason);
    w->Invalidate();
  }

  // Takes the list away without telling the owner and without touching cur or hot.
  void ClosePopup() {
    if (!popup) return;
    ComboPopup* p = popup.data();
    // popup is cleared and the pop-up detached before hide(), because hide() runs hideEvent(),
    // which would otherwise report a cancel.
    popup = nullptr;
    p->Detach();
    p->hide();
    // Deletion waits for the event loop, since this is often called from inside one of the
    // pop-up's own event handlers.
    p->deleteLater();
  }

  // Closes the opened list; ok confirms the marked entry.
  void CloseUp(CWnd* w, bool ok) {
    if (!popup) return;
    // The list is gone before the first notification, so a handler that asks for the dropped state
    // gets FALSE and a nested CloseUp() returns at once.
    ClosePopup();
    w->Invalidate();
    HWND self = w->m_hWnd;
    // Confirming with nothing marked counts as a cancel.
    if (!ok || hot < 0) {
      hot = cur;
      NotifyParent(w, CBN_SELENDCANCEL);
      if (CWnd::FromHandle(self)) NotifyParent(w, CBN_CLOSEUP);
      return;
    }
    // Worked out before hot is taken over, and kept in a local for the last step. cur is set
    // before CBN_SELENDOK, so handlers already read the new choice.
    const bool changed = hot != cur;
    cur = hot;
    NotifyParent(w, CBN_SELENDOK);
    if (CWnd::FromHandle(self)) NotifyParent(w, CBN_CLOSEUP);
    if (changed && CWnd::FromHandle(self)) NotifyParent(w, CBN_SELCHANGE);
  }

  // A choice made with the keys on the closed box.
  void Choose(CWnd* w, int index) {
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    // Choosing the current entry again still sends CBN_SELENDOK, but no CBN_SELCHANGE.
    const bool changed = index != cur;
    cur = hot = index;
    w->Invalidate();
    HWND self = w->m_hWnd;
    NotifyParent(w, CBN_SELENDOK);
    if (changed && CWnd::FromHandle(self)) NotifyParent(w, CBN_SELCHANGE);
  }

  // Gives the index a key leads to, without moving anything. The result stays within the list, is
  // -1 for an empty one, and equals from for keys that do not move.
  int MoveIndex(int from, UINT vk) const {
    const int n = static_cast<int>(items.size());
    if (n == 0) return -1;
    // Whole lines that fit the room, at least 1: (120 - 24) / 18 gives 5. With entries of
    // different heights this is only an estimate from the common height.
    const int page =
        std::max(1, (dropHeight - BoxHeight()) / std::max(1, itemHeight > 0 ? itemHeight : fieldHeight));
    switch (vk) {
      case VK_UP:
      case VK_LEFT: return std::max(0, from < 0 ? 0 : from - 1);
      case VK_DOWN:
      // With nothing selected, from is -1 and the first step down lands on entry 0.
      case VK_RIGHT: return std::min(n - 1, from + 1);
      case VK_HOME: return 0;
      case VK_END: return n - 1;
      case VK_PRIOR: return std::max(0, from - page);
      case VK_NEXT: return std::min(n - 1, std::max(0, from) + page);
      default: return from;
    }
  }

  bool OnKey(CWnd* w, UINT vk, bool alt) {
    // These keys toggle the list, and closing it this way confirms the mark, unlike Escape or a
    // click on the box.
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
      if (popup) CloseUp(w, true);
      else Drop(w);
      return true;
    }
    if (alt) return false;
    if (popup) {
      if (vk == VK_RETURN) CloseUp(w, true);
      else if (vk == VK_ESCAPE) CloseUp(w, false);
      else MoveHot(MoveIndex(hot, vk));
      return true;
    }
    switch (vk) {
      case VK_UP:
      case VK_DOWN:
      case VK_LEFT:
      case VK_RIGHT:
      case VK_HOME:
      case VK_END:
      case VK_PRIOR:
      case VK_NEXT: {
        const int next = MoveIndex(cur, vk);
        // An empty list gives -1, and a key at the end of the list gives cur again; neither sends
        // a notification.
        if (next >= 0 && next != cur) Choose(w, next);
        return true;
      }
      default: return false;
    }
  }

  // Moves only the mark. cur and the owner learn nothing until the list closes.
  void MoveHot(int index) {
    if (index < 0 || index == hot) return;
    hot = index;
    if (popup) {
      popup->EnsureVisible(hot);
      popup->update();
    }
  }

  // ---- entries -------------------------------------------------------------------------

  // A variable owner-drawn list asks for the height of each entry that comes in.
  void Measure(CWnd* w, int index) {
    if (!Variable(w) || !Valid(index)) return;
    MEASUREITEMSTRUCT mi{ODT_COMBOBOX,
                         static_cast<UINT>(w->GetDlgCtrlID()),
                         static_cast<UINT>(index),
                         0,
                         static_cast<UINT>(itemHeight),
                         items[index].data};
    AskMeasure(w, mi);
    // The owner's handler may have changed the list meanwhile, so the index is checked again. An
    // answer of 0 makes HeightOf() fall back to itemHeight.
    if (Valid(index)) items[index].height = static_cast<int>(mi.itemHeight);
  }

  // The message is answered before SendMessage() returns, so mi may live on the caller's stack.
  // Without a parent, the preset height remains.
  void AskMeasure(CWnd* w, MEASUREITEMSTRUCT& mi) {
    if (CWnd* parent = w->GetParent())
      parent->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(w->GetDlgCtrlID()),
                          reinterpret_cast<LPARAM>(&mi));
  }

  // Sets the common heights from the font, lets an owner override them, then fits the window. A
  // fixed list is asked once for the field (item -1) and once for all entries (item 0); a variable
  // one keeps the font's line as fallback for its entries.
  void Measure(CWnd* w) {
    const int line = ctl::LineHeight(ctl::ControlFont(w)) + 2;
    fieldHeight = line;
    itemHeight = line;
    if (OwnerDraw(w)) {
      MEASUREITEMSTRUCT field{ODT_COMBOBOX,
                              static_cast<UINT>(w->GetDlgCtrlID()),
                              static_cast<UINT>(-1),
                              0,
                              static_cast<UINT>(line),
                              0};
      AskMeasure(w, field);
      // At least 1, so that an answer of 0 cannot leave a field without height.
      fieldHeight = std::max(1, static_cast<int>(field.itemHeight));
      if (!Variable(w)) {
        MEASUREITEMSTRUCT entry{
            ODT_COMBOBOX, static_cast<UINT>(w->GetDlgCtrlID()), 0, 0, static_cast<UINT>(line), 0};
        AskMeasure(w, entry);
        itemHeight = std::max(1, static_cast<int>(entry.itemHeight));
      }
    }
    Resize(w);
  }

  void Resize(CWnd* w) {
    CRect rc;
    w->GetClientRect(&rc);
    // Nothing to do when the box already fits, which also spares a needless round of size
    // messages.
    if (rc.Height() == BoxHeight()) return;
    sizing = true;
    w->SetWindowPos(nullptr, 0, 0, rc.Width(), BoxHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    sizing = false;
  }

  // ---- drawing -------------------------------------------------------------------------

  // Draws entry i (or the selection field's entry with ODS_COMBOBOXEDIT) on dc.
  void DrawEntry(CWnd* w, CDC& dc, int i, const CRect& r, UINT state, COLORREF text, COLORREF back) {
    // The owner paints everything, background and focus included. With no selection it gets item
    // -1 and data 0, and must cope with that.
    if (OwnerDraw(w)) {
      DRAWITEMSTRUCT di{ODT_COMBOBOX,
                        static_cast<UINT>(w->GetDlgCtrlID()),
                        static_cast<UINT>(i),
                        ODA_DRAWENTIRE,
                        state | (w->IsWindowEnabled() ? 0u : ODS_DISABLED),
                        w->m_hWnd,
                        dc.m_hDC,
                        r,
                        i >= 0 && i < static_cast<int>(items.size()) ? items[i].data : 0};
      if (CWnd* parent = w->GetParent())
        parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(w->GetDlgCtrlID()),
                            reinterpret_cast<LPARAM>(&di));
      return;
    }
    const bool selected = (state & ODS_SELECTED) != 0;
    // Filled before the index check, so a field without a selection is still cleared.
    dc.FillSolidRect(&r, selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
    if (i < 0 || i >= static_cast<int>(items.size())) return;
    dc.SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    CRect t = r;
    t.left += 2;
    dc.DrawText(items[i].text, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }

  void Paint(CWnd* w) {
    CPaintDC dc(w);
    CRect rc;
    w->GetClientRect(&rc);
    const bool enabled = w->IsWindowEnabled() != 0;
    CFont* oldFont = dc.SelectObject(ctl::ControlFont(w));
    dc.SetTextColor(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc.SetBkColor(GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    // The parent may change the dc's text and background colours here, which is why both are read
    // back from the dc further down instead of reusing the system colours.
    HBRUSH brush = ControlColor(w, WM_CTLCOLOREDIT, &dc);
    if (!CWnd::FromHandle(w->m_hWnd)) return;
    ctl::DrawSunkenEdge(dc, rc);
    CRect inner = rc;
    inner.DeflateRect(2, 2);
    if (brush) dc.FillRect(&inner, CBrush::FromHandle(brush));
    else dc.FillSolidRect(&inner, dc.GetBkColor());
    // A very narrow box gives all its inner width to the button.
    const int button = std::min<int>(ctl::kScrollBarWidth, inner.Width());
    CRect arrow(inner.right - button, inner.top, inner.right, inner.bottom);
    CRect field(inner.left + 1, inner.top + 1, arrow.left - 1, inner.bottom - 1);
    const COLORREF text = dc.GetTextColor(), back = dc.GetBkColor();
    dc.SetBkMode(TRANSPARENT);
    // The field shows the highlight only while focused and closed; once the list is open, the
    // marked entry carries it.
    const UINT state = ODS_COMBOBOXEDIT | ((focus && !popup) ? (ODS_SELECTED | ODS_FOCUS) : 0u);
    DrawEntry(w, dc, cur, field, state, text, back);
    if (!CWnd::FromHandle(w->m_hWnd)) return;
    if (focus && !popup && !OwnerDraw(w)) ctl::DrawFocusRect(dc, field);
    dc.FillSolidRect(&arrow, GetSysColor(COLOR_BTNFACE));
    ctl::DrawRaisedEdge(dc, arrow, popup != nullptr);
    ctl::DrawArrow(dc, arrow, 1, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    dc.SelectObject(oldFont);
  }
};

// ---- ComboPopup ----------------------------------------------------------------------------

QRect ComboPopup::ItemRect(int index) const {
  if (!cls_ || index < first) return QRect();
  int y = 1;
  for (int i = first; i < index && i < static_cast<int>(cls_->items.size()); ++i) y += cls_->HeightOf(i);
  return QRect(1, y, width() - 2, cls_->HeightOf(index));
}

// Only the vertical position counts. The space below the last entry gives -1.
int ComboPopup::ItemAt(QPoint p) const {
  if (!cls_) return -1;
  int y = 1;
  for (int i = first; i < static_cast<int>(cls_->items.size()); ++i) {
    const int h = cls_->HeightOf(i);
    if (p.y() >= y && p.y() < y + h) return i;
    y += h;
  }
  return -1;
}

void ComboPopup::EnsureVisible(int index) {
  if (!cls_ || index < 0) return;
  if (index < first) first = index;
  for (;;) {
    const QRect r = ItemRect(index);
    // Scrolls down until the entry ends above the bottom border. In a list 98 high with entries of
    // 18, entry 5 ends at row 108, so first becomes 1 and it ends at row 90. The last test stops
    // the loop for an entry taller than the list.
    if (r.isNull() || r.bottom() < height() - 1 || first >= index) break;
    ++first;
  }
}

void ComboPopup::paintEvent(QPaintEvent*) {
  // Entries are drawn through a CDC on an image, since owners draw with a CDC, and the finished
  // image is then copied to the widget.
  QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  CWnd* w = CWnd::FromHandle(combo_);
  if (cls_ && w) {
    CDC dc(&image);
    dc.SelectObject(ctl::ControlFont(w));
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    HBRUSH brush = ControlColor(w, WM_CTLCOLORLISTBOX, &dc);
    CRect all(0, 0, width(), height());
    // The colour request runs owner code that may close the list and so clear cls_; the loop below
    // tests it again before each entry for the same reason.
    if (!cls_) return;
    if (brush) dc.FillRect(&all, CBrush::FromHandle(brush));
    else dc.FillSolidRect(&all, dc.GetBkColor());
    dc.Draw3dRect(&all, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    const COLORREF text = dc.GetTextColor(), back = dc.GetBkColor();
    dc.SetBkMode(TRANSPARENT);
    dc.IntersectClipRect(1, 1, width() - 1, height() - 1);
    for (int i = first; cls_ && i < static_cast<int>(cls_->items.size()); ++i) {
      const QRect q = ItemRect(i);
      if (q.top() >= height()) break;
      // Right and bottom are built from the sizes because a CRect excludes its last column and
      // row, while QRect::right() and bottom() include them.
      const CRect r(q.left(), q.top(), q.left() + q.width(), q.top() + q.height());
      cls_->DrawEntry(w, dc, i, r, i == cls_->hot ? (ODS_SELECTED | ODS_FOCUS) : 0u, text, back);
    }
  } else {
    image.fill(Qt::white);
  }
  QPainter p(this);
  p.drawImage(0, 0, image);
}

void ComboPopup::mouseMoveEvent(QMouseEvent* e) {
  const int i = ItemAt(e->position().toPoint());
  // Outside the entries the last mark stays, so a confirming key still has something to take.
  if (cls_ && i >= 0 && i != cls_->hot) {
    cls_->hot = i;
    update();
  }
}

// Marks the entry under the mouse but does not confirm it; that waits for the release. Qt also
// hands a pop-up the presses made outside it.
void ComboPopup::mousePressEvent(QMouseEvent* e) {
  pressedInside_ = rect().contains(e->position().toPoint());
  if (!pressedInside_) {
    // Outside the list: the list closes without a choice.
    if (CWnd* w = CWnd::FromHandle(combo_))
      if (cls_) cls_->CloseUp(w, false);
    return;
  }
  mouseMoveEvent(e);
}

void ComboPopup::mouseReleaseEvent(QMouseEvent* e) {
  // A release below the last entry leaves the list open. The mark is set again here in case the
  // mouse moved since the last move event.
  if (!pressedInside_ || !cls_) return;
  const int i = ItemAt(e->position().toPoint());
  if (i < 0) return;
  cls_->hot = i;
  if (CWnd* w = CWnd::FromHandle(combo_)) cls_->CloseUp(w, true);
}

void ComboPopup::wheelEvent(QWheelEvent* e) {
  if (!cls_) return;
  // Qt reports 120 for one notch, and a turn away from the user is positive. With first 3, -240
  // gives -2 steps and first 5. The outer bound of 0 also covers an empty list, whose last index
  // would be -1.
  const int steps = e->angleDelta().y() / 120;
  first = std::max(0, std::min(first - steps, static_cast<int>(cls_->items.size()) - 1));
  update();
}

// The open pop-up receives the keyboard itself, so its keys are translated here and join the path
// of the box's key messages. Keys not named in the switch are dropped.
void ComboPopup::keyPressEvent(QKeyEvent* e) {
  CWnd* w = CWnd::FromHandle(combo_);
  if (!w || !cls_) return;
  UINT vk = 0;
  switch (e->key()) {
    case Qt::Key_Up: vk = VK_UP; break;
    case Qt::Key_Down: vk = VK_DOWN; break;
    case Qt::Key_Home: vk = VK_HOME; break;
    case Qt::Key_End: vk = VK_END; break;
    case Qt::Key_PageUp: vk = VK_PRIOR; break;
    case Qt::Key_PageDown: vk = VK_NEXT; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: vk = VK_RETURN; break;
    case Qt::Key_Escape: vk = VK_ESCAPE; break;
    case Qt::Key_F4: vk = VK_F4; break;
    default: return;
  }
  cls_->OnKey(w, vk, (e->modifiers() & Qt::AltModifier) != 0);
}

void ComboPopup::hideEvent(QHideEvent*) {
  // Closed by the window system (a click elsewhere): no choice.
  if (!cls_) return;
  // Kept in a local because CloseUp() detaches this pop-up, clearing cls_ while the call is still
  // running. A hide started by ClosePopup() has already cleared it and stops above.
  ComboClass* cls = cls_;
  if (CWnd* w = CWnd::FromHandle(combo_)) cls->CloseUp(w, false);
}

}  // namespace

// Null while the list is closed. The widget belongs to the combo box and goes away once the list
// closes, so callers should not keep it.
QWidget* ComboPopupWidget(HWND combo) {
  auto* cls = WindowClassAs<ComboClass>(combo);
  return cls ? cls->popup.data() : nullptr;
}

// Scrolls the opened list so that the entry is in view, then gives its place in the pop-up's own
// coordinates. A closed list gives an empty rectangle.
RECT ComboPopupItemRect(HWND combo, int index) {
  auto* cls = WindowClassAs<ComboClass>(combo);
  if (!cls || !cls->popup) return RECT{0, 0, 0, 0};
  cls->popup->EnsureVisible(index);
  const QRect r = cls->popup->ItemRect(index);
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void RegisterComboBoxClass() {
  RegisterWindowClass(kComboBoxClass, WindowClassInfo{[] { return std::make_unique<ComboClass>(); },
                                                      &MakePlaceholderComboBox});
}

}  // namespace vqui

// The height in rect is that of the opened list; the window shrinks to the box while it is being
// created.
BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(kComboBoxClass, nullptr, dwStyle, rect, pParentWnd, nID);
}

// Lets the const getters below use SendMessage(), which they could not call on a const object.
#define VQ_SEND(msg, wp, lp) const_cast<CComboBox*>(this)->SendMessage((msg), (wp), (lp))

int CComboBox::GetCount() const { return static_cast<int>(VQ_SEND(CB_GETCOUNT, 0, 0)); }
int CComboBox::GetCurSel() const { return static_cast<int>(VQ_SEND(CB_GETCURSEL, 0, 0)); }
// -1 clears the selection. The owner gets no CBN_SELCHANGE for a selection set by the program.
int CComboBox::SetCurSel(int nSelect) {
  return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(nSelect))));
}
int CComboBox::AddString(LPCSTR s) {
  return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)));
}
int CComboBox::InsertString(int nIndex, LPCSTR s) {
  return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(static_cast<intptr_t>(nIndex)),
                                      reinterpret_cast<LPARAM>(s)));
}
int CComboBox::DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::FindString(int nStartAfter, LPCSTR s) const {
  return static_cast<int>(VQ_SEND(CB_FINDSTRING, static_cast<WPARAM>(static_cast<intptr_t>(nStartAfter)),
                                  reinterpret_cast<LPARAM>(s)));
}
int CComboBox::FindStringExact(int nIndexStart, LPCSTR s) const {
  return static_cast<int>(VQ_SEND(CB_FINDSTRINGEXACT, static_cast<WPARAM>(static_cast<intptr_t>(nIndexStart)),
                                  reinterpret_cast<LPARAM>(s)));
}
int CComboBox::SelectString(int nStartAfter, LPCSTR s) {
  return static_cast<int>(SendMessage(
      CB_SELECTSTRING, static_cast<WPARAM>(static_cast<intptr_t>(nStartAfter)), reinterpret_cast<LPARAM>(s)));
}
DWORD_PTR CComboBox::GetItemData(int nIndex) const {
  return static_cast<DWORD_PTR>(VQ_SEND(CB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
}
int CComboBox::SetItemData(int nIndex, DWORD_PTR data) {
  return static_cast<int>(
      SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(data)));
}
// The message carries no buffer size, so s must have room for GetLBTextLen() characters and the
// terminating zero.
int CComboBox::GetLBText(int nIndex, LPSTR s) const {
  return static_cast<int>(VQ_SEND(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(s)));
}
void CComboBox::GetLBText(int nIndex, std::string& rString) const {
  rString = vqui::ListEntryText(this, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex);
}
int CComboBox::GetLBTextLen(int nIndex) const {
  return static_cast<int>(VQ_SEND(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0));
}
// Index -1 stands for the selection field and changes the window's height; the others set entry
// heights.
int CComboBox::SetItemHeight(int nIndex, UINT cy) {
  return static_cast<int>(
      SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(static_cast<intptr_t>(nIndex)), cy));
}
int CComboBox::GetItemHeight(int nIndex) const {
  return static_cast<int>(VQ_SEND(CB_GETITEMHEIGHT, static_cast<WPARAM>(static_cast<intptr_t>(nIndex)), 0));
}
void CComboBox::ShowDropDown(BOOL bShowIt) { SendMessage(CB_SHOWDROPDOWN, bShowIt ? TRUE : FALSE); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(VQ_SEND(CB_GETDROPPEDSTATE, 0, 0)); }
void CComboBox::GetDroppedControlRect(LPRECT r) const {
  VQ_SEND(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(r));
}
// Empty defaults for derived classes that draw themselves. Leaving MeasureItem() as it is keeps
// the height preset by the caller, which comes from the font.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

#undef VQ_SEND

// Lets the control answer its own draw and measure requests through the virtual methods above.
// TRUE marks the request as handled; pResult may be null, and other messages go to the base class.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
