// The list box with a single selection, owner-drawn (fixed or variable rows) or with
// strings. A variable owner-drawn list asks its parent for each row's height when the row
// is added; a fixed one once when it is created.
#include <algorithm>
#include <vector>

#include "platform/ui/private/ctl_impl.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/wnddc.h"

// Implements a list box in two halves: a window procedure that owns the rows, the scroll position
// and the painting, and a thin CListBox that turns its calls into messages. Proc offers a message
// to HandleListMessage first and handles the rest itself. Rows can differ in height, so positions
// are found by adding up heights from the top row, and top is clamped again when rows or their
// heights change. Messages to the parent can destroy the window, which is why the handle is looked
// up again after several of them.
IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace vqui {
namespace {

// The state behind one list box window; the entries and cur, the selected index or -1, come from
// ListItems.
class ListBoxClass : public WindowClass, public ListItems {
 public:
  int top = 0;
  // The height of a row that has none of its own, and the starting value offered to the parent
  // when it measures.
  int itemHeight = 0;
  bool sorted = false;
  bool focus = false;
  // True from a press on a row until the button is released or the capture or the focus is lost;
  // meanwhile OnMove selects the row under the pointer.
  bool tracking = false;
  // -1 unless the thumb of the scroll bar is held; vs.Press sets it and vs.PosForThumb needs it to
  // turn the pointer back into a row.
  int thumbGrab = -1;
  ctl::VScroll vs;

  static bool OwnerDraw(const CWnd* w) {
    return (w->GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  }
  static bool Variable(const CWnd* w) { return (w->GetStyle() & LBS_OWNERDRAWVARIABLE) != 0; }
  // Only an owner-drawn list can be without strings; then the lParam of an added entry is stored
  // as its data and not read as a text pointer.
  static bool HasStrings(const CWnd* w) { return !OwnerDraw(w) || (w->GetStyle() & LBS_HASSTRINGS); }
  static bool Notifies(const CWnd* w) { return (w->GetStyle() & LBS_NOTIFY) != 0; }
  int HeightOf(int i) const { return (items[i].height > 0) ? items[i].height : itemHeight; }

  bool Proc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // A new entry is measured before the change callback runs, because scrolling to the selection
    // and clamping top both add up row heights.
    if (HandleListMessage(
            *this, kListBoxMessages, HasStrings(w), sorted, message, wParam, lParam, result,
            [&](int i) { MeasureEntry(w, i); },
            [&] {
              if (cur >= 0) EnsureVisible(w, cur);
              ClampTop(w);
              w->Invalidate();
            }))
      return true;
    switch (message) {
      case WM_CREATE: {
        // The creation's own style decides: a subclass may take LBS_SORT out of it.
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        sorted = cs && (cs->style & LBS_SORT);
        Measure(w);
        return false;
      }
      case WM_SETFONT:
        *result = BaseWindowProc(w, message, wParam, lParam);
        if (!OwnerDraw(w)) Measure(w);
        w->Invalidate();
        return true;
      case WM_ENABLE: w->Invalidate(); return false;
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(w); return true;
      case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
      case WM_SETFOCUS:
        focus = true;
        w->Invalidate();
        NoteDialogFocus(w);
        if (Notifies(w)) NotifyParent(w, LBN_SETFOCUS);
        return true;
      case WM_KILLFOCUS:
        focus = false;
        tracking = false;
        w->Invalidate();
        if (Notifies(w)) NotifyParent(w, LBN_KILLFOCUS);
        return true;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        OnPress(w, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)), message == WM_LBUTTONDBLCLK);
        return true;
      case WM_MOUSEMOVE: OnMove(w, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return true;
      case WM_LBUTTONUP:
        if (tracking || thumbGrab >= 0) ReleaseCapture();
        tracking = false;
        thumbGrab = -1;
        return true;
      case WM_CAPTURECHANGED:
        tracking = false;
        thumbGrab = -1;
        return true;
      case WM_MOUSEWHEEL: Scroll(w, top - 3 * ctl::WheelSteps(wParam)); return true;
      case WM_KEYDOWN: return OnKey(w, static_cast<UINT>(wParam));
      case WM_CHAR: {
        const unsigned char ch = static_cast<unsigned char>(wParam & 0xFF);
        if (ch >= 0x20 && HasStrings(w)) {
          // The search starts behind the selection, so typing the same letter again steps through
          // the entries that begin with it and wraps at the end.
          const int found = Find(cur, std::string(1, static_cast<char>(ch)), false);
          if (found >= 0) UserSelect(w, found);
        }
        return true;
      }
      case LB_GETSEL: {
        const int i = static_cast<int>(wParam);
        *result = (i < 0 || i >= Count()) ? LB_ERR : (i == cur ? 1 : 0);
        return true;
      }
      case LB_SETCURSEL: {
        const int i = static_cast<int>(static_cast<intptr_t>(wParam));
        // An index out of range clears the selection, and one past the end also returns LB_ERR. No
        // LBN_SELCHANGE goes out from here; only UserSelect sends it.
        cur = (i >= 0 && i < Count()) ? i : -1;
        if (cur >= 0) EnsureVisible(w, cur);
        w->Invalidate();
        *result = (i >= 0 && cur < 0) ? LB_ERR : cur;
        return true;
      }
      case LB_SETITEMHEIGHT: {
        const int i = static_cast<int>(wParam);
        const int h = static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam)));
        if (h <= 0 || h > 255) {
          *result = LB_ERR;
          return true;
        }
        // A variable list changes the one row; otherwise the index is ignored and the common
        // height changes.
        if (Variable(w)) {
          if (i < 0 || i >= Count()) {
            *result = LB_ERR;
            return true;
          }
          items[i].height = h;
        } else {
          itemHeight = h;
        }
        ClampTop(w);
        w->Invalidate();
        *result = LB_OKAY;
        return true;
      }
      case LB_GETITEMHEIGHT: {
        const int i = static_cast<int>(wParam);
        *result = (Variable(w) && i >= 0 && i < Count()) ? HeightOf(i) : itemHeight;
        return true;
      }
      case LB_GETTOPINDEX: *result = top; return true;
      case LB_SETTOPINDEX: {
        const int i = static_cast<int>(wParam);
        if (i < 0 || (i >= Count() && Count() > 0)) {
          *result = LB_ERR;
          return true;
        }
        Scroll(w, i);
        *result = LB_OKAY;
        return true;
      }
      case LB_GETITEMRECT: {
        const int i = static_cast<int>(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        // Index 0 of an empty list is allowed and gives the place where a first row would be, with
        // the common height.
        if (!r || i < 0 || (i >= Count() && !(i == 0 && Count() == 0))) {
          *result = LB_ERR;
          return true;
        }
        *r = ItemRect(w, i);
        *result = LB_OKAY;
        return true;
      }
      case LB_ITEMFROMPOINT: {
        const CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        bool outside = true;
        // The answer carries the index in the low word and the miss in the high word. For an empty
        // list ItemAt gives -1, which becomes index 0 with the high word 1.
        const int i = ItemAt(w, p, &outside);
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(std::max(0, i)), outside ? 1 : 0));
        return true;
      }
      default: return false;
    }
  }

 private:
  static bool HasBorder(const CWnd* w) {
    return (w->GetStyle() & WS_BORDER) || (w->GetExStyle() & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  }

  CRect Inner(const CWnd* w) const {
    CRect rc;
    w->GetClientRect(&rc);
    // The border is drawn inside the client area, so the rows start 2 pixels in: a client area of
    // 100 by 80 leaves 96 by 76.
    if (HasBorder(w)) rc.DeflateRect(2, 2);
    return rc;
  }

  int ContentHeight() const {
    int h = 0;
    for (int i = 0; i < Count(); ++i) h += HeightOf(i);
    return h;
  }

  // Measures against Inner and not Rows, because Rows itself asks ShowsBar.
  bool ShowsBar(const CWnd* w) const {
    return (w->GetStyle() & WS_VSCROLL) && ContentHeight() > Inner(w).Height();
  }

  CRect Rows(const CWnd* w) const {
    CRect r = Inner(w);
    if (ShowsBar(w)) r.right -= ctl::kScrollBarWidth;
    return r;
  }

  // Rows that fit from top down.
  int PageFrom(const CWnd* w, int from) const {
    const int h = Rows(w).Height();
    int used = 0, n = 0;
    for (int i = from; i < Count(); ++i) {
      used += HeightOf(i);
      // A row that fits only in part is not counted, except the first. With heights 20, 20, 30 and
      // 60 pixels of room the sum reaches 70 at the third row, so the page is 2.
      if (used > h && n > 0) break;
      ++n;
    }
    return std::max(1, n);
  }

  // Works for rows out of view too: the heights between top and i are added for a row below top
  // and subtracted for one above, whose y is then smaller than rows.top.
  CRect ItemRect(const CWnd* w, int i) const {
    const CRect rows = Rows(w);
    int y = rows.top;
    if (i >= top) {
      for (int k = top; k < i; ++k) y += HeightOf(k);
    } else {
      for (int k = i; k < top; ++k) y -= HeightOf(k);
    }
    const int h = i < Count() ? HeightOf(i) : itemHeight;
    return CRect(rows.left, y, rows.right, y + h);
  }

  // Gives a row even for a miss: a point above the rows yields top, one below the last row yields
  // the last, and *outside tells them from a hit. An empty list yields -1.
  int ItemAt(const CWnd* w, CPoint p, bool* outside) const {
    const CRect rows = Rows(w);
    int y = rows.top;
    for (int i = top; i < Count(); ++i) {
      const int h = HeightOf(i);
      if (p.y < y + h) {
        if (outside) *outside = !rows.PtInRect(p);
        return i;
      }
      y += h;
    }
    if (outside) *outside = true;
    return Count() - 1;
  }

  // Finds the largest useful top by adding heights from the last row upwards until they overflow.
  // With heights 20, 20, 30, 30 and 60 pixels of room the last two fill it, the sum of 80 breaks
  // off at index 1, and maxTop is 2.
  void ClampTop(CWnd* w) {
    int maxTop = 0;
    const int h = Rows(w).Height();
    int used = 0;
    for (int i = Count() - 1; i >= 0; --i) {
      used += HeightOf(i);
      if (used > h) {
        maxTop = i + 1;
        break;
      }
    }
    top = std::max(0, std::min(top, maxTop));
  }

  void Scroll(CWnd* w, int to) {
    const int before = top;
    top = to;
    ClampTop(w);
    if (top != before) w->Invalidate();
  }

  // A row above the view becomes the top one. For a row below, top moves down only until the page
  // reaches it, and the page is counted anew at each step because heights may differ.
  void EnsureVisible(CWnd* w, int i) {
    if (i < top) {
      Scroll(w, i);
      return;
    }
    while (i >= top + PageFrom(w, top) && top < i) ++top;
    ClampTop(w);
  }

  // The path for selections made with mouse and keyboard. The row is scrolled into view even if it
  // is selected already, but LBN_SELCHANGE is sent only for a real change, and as the last step
  // because the parent may destroy the window in answer.
  void UserSelect(CWnd* w, int i) {
    if (w->GetStyle() & LBS_NOSEL) return;
    if (i < 0 || i >= Count()) return;
    EnsureVisible(w, i);
    if (i == cur) return;
    cur = i;
    w->Invalidate();
    if (Notifies(w)) NotifyParent(w, LBN_SELCHANGE);
  }

  // A variable owner-drawn list asks for the height of each entry that comes in.
  void MeasureEntry(CWnd* w, int index) {
    if (!Variable(w) || !Valid(index)) return;
    MEASUREITEMSTRUCT mi{ODT_LISTBOX, static_cast<UINT>(w->GetDlgCtrlID()), static_cast<UINT>(index),
                         0,           static_cast<UINT>(itemHeight),        items[index].data};
    // The parent may destroy the window or remove the entry while it answers, so both are checked
    // before the height is stored.
    HWND self = w->m_hWnd;
    if (CWnd* parent = w->GetParent())
      parent->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(w->GetDlgCtrlID()),
                          reinterpret_cast<LPARAM>(&mi));
    if (CWnd::FromHandle(self) && Valid(index))
      items[index].height = std::max(1, static_cast<int>(mi.itemHeight));
  }

  void Measure(CWnd* w) {
    // The line height of the font is the base; a fixed owner-drawn list lets its parent replace
    // it, but never with less than 1.
    itemHeight = ctl::LineHeight(ctl::ControlFont(w));
    if (OwnerDraw(w) && !Variable(w)) {
      MEASUREITEMSTRUCT mi{ODT_LISTBOX, static_cast<UINT>(w->GetDlgCtrlID()), 0,
                           0,           static_cast<UINT>(itemHeight),        0};
      if (CWnd* parent = w->GetParent())
        parent->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(w->GetDlgCtrlID()),
                            reinterpret_cast<LPARAM>(&mi));
      itemHeight = std::max(1, static_cast<int>(mi.itemHeight));
    }
  }

  // Refills vs from the current rows. Call it before vs.Press, vs.PosForThumb or vs.Draw, which
  // work on this snapshot; range, page and position count rows, not pixels.
  void UpdateBar(const CWnd* w) {
    if (!ShowsBar(w)) {
      vs.bar.SetRectEmpty();
      return;
    }
    const CRect inner = Inner(w);
    vs.bar = CRect(inner.right - ctl::kScrollBarWidth, inner.top, inner.right, inner.bottom);
    vs.range = Count();
    vs.page = PageFrom(w, top);
    vs.pos = top;
  }

  void OnPress(CWnd* w, CPoint p, bool dbl) {
    HWND self = w->m_hWnd;
    // Taking the focus notifies the parent when LBS_NOTIFY is set, so the window may be gone
    // afterwards.
    if (!focus) w->SetFocus();
    if (!CWnd::FromHandle(self)) return;
    UpdateBar(w);
    int next = top;
    if (vs.Press(w, p, &thumbGrab, &next)) {
      Scroll(w, next);
      return;
    }
    bool outside = true;
    const int i = ItemAt(w, p, &outside);
    if (i < 0 || outside) return;
    UserSelect(w, i);
    if (!CWnd::FromHandle(self)) return;
    if (dbl) {
      if (Notifies(w)) NotifyParent(w, LBN_DBLCLK);
      return;
    }
    tracking = true;
    w->SetCapture();
  }

  void OnMove(CWnd* w, CPoint p) {
    if (thumbGrab >= 0) {
      UpdateBar(w);
      Scroll(w, vs.PosForThumb(p.y, thumbGrab));
      return;
    }
    if (!tracking) return;
    bool outside = true;
    // The outside flag is ignored: with the button held below the view, ItemAt counts on into the
    // hidden rows and UserSelect scrolls them in.
    const int i = ItemAt(w, p, &outside);
    if (i >= 0) UserSelect(w, i);
  }

  // Returns false when the key was not used, as for any key in an empty list.
  bool OnKey(CWnd* w, UINT vk) {
    const int n = Count();
    if (n == 0) return false;
    const int page = PageFrom(w, top);
    int next = cur;
    switch (vk) {
      case VK_UP:
      case VK_LEFT: next = cur < 0 ? 0 : std::max(0, cur - 1); break;
      case VK_DOWN:
      case VK_RIGHT: next = std::min(n - 1, cur + 1); break;
      case VK_HOME: next = 0; break;
      case VK_END: next = n - 1; break;
      // A page step keeps one row in common: from row 20 with a page of 10, Page Up goes to 11 and
      // Page Down to 29.
      case VK_PRIOR: next = std::max(0, cur - page + 1); break;
      case VK_NEXT: next = std::min(n - 1, std::max(0, cur) + page - 1); break;
      default: return false;
    }
    UserSelect(w, next);
    return true;
  }

  void Paint(CWnd* w) {
    CPaintDC dc(w);
    CRect rc;
    w->GetClientRect(&rc);
    const bool enabled = w->IsWindowEnabled() != 0;
    if (HasBorder(w)) ctl::DrawSunkenEdge(dc, rc);
    CFont* oldFont = dc.SelectObject(ctl::ControlFont(w));
    // These colours are defaults: the parent may replace them through the DC that ControlColor
    // passes on, so text and back are read from the DC afterwards.
    dc.SetTextColor(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    HBRUSH brush = ControlColor(w, WM_CTLCOLORLISTBOX, &dc);
    if (!CWnd::FromHandle(w->m_hWnd)) return;
    const CRect inner = Inner(w);
    CBrush* fill = brush ? CBrush::FromHandle(brush) : nullptr;
    if (fill) dc.FillRect(&inner, fill);
    else dc.FillSolidRect(&inner, dc.GetBkColor());
    UpdateBar(w);
    vs.Draw(dc);
    const COLORREF text = dc.GetTextColor(), back = dc.GetBkColor();
    const CRect rows = Rows(w);
    const bool noSel = (w->GetStyle() & LBS_NOSEL) != 0;
    HWND self = w->m_hWnd;
    CWnd* parent = w->GetParent();
    // An empty list has no row to show the focus on, so the parent is asked to draw it with the
    // item number -1.
    if (OwnerDraw(w) && Count() == 0 && focus && parent) {
      DRAWITEMSTRUCT di{ODT_LISTBOX,
                        static_cast<UINT>(w->GetDlgCtrlID()),
                        static_cast<UINT>(-1),
                        ODA_FOCUS,
                        ODS_FOCUS,
                        w->m_hWnd,
                        dc.m_hDC,
                        ItemRect(w, 0),
                        0};
      parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(w->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&di));
    }
    for (int i = top; i < Count() && CWnd::FromHandle(self); ++i) {
      const CRect r = ItemRect(w, i);
      if (r.top >= rows.bottom) break;
      const bool selected = i == cur && !noSel;
      if (OwnerDraw(w)) {
        UINT state = 0;
        if (selected) state |= ODS_SELECTED;
        if (selected && focus) state |= ODS_FOCUS;
        if (!enabled) state |= ODS_DISABLED;
        DRAWITEMSTRUCT di{ODT_LISTBOX,
                          static_cast<UINT>(w->GetDlgCtrlID()),
                          static_cast<UINT>(i),
                          ODA_DRAWENTIRE,
                          state,
                          w->m_hWnd,
                          dc.m_hDC,
                          r,
                          items[i].data};
        if (parent)
          parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(w->GetDlgCtrlID()),
                              reinterpret_cast<LPARAM>(&di));
        continue;
      }
      CRect row = r;
      row.right = rows.right;
      dc.FillSolidRect(&row, selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
      dc.SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
      dc.SetBkMode(TRANSPARENT);
      CRect t = row;
      t.left += 2;
      dc.DrawText(items[i].text, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
      if (selected && focus) ctl::DrawFocusRect(dc, row);
    }
    if (CWnd::FromHandle(self)) dc.SelectObject(oldFont);
  }
};

}  // namespace

// The factory makes a new ListBoxClass at every call, so windows do not share their state.
void RegisterListBoxClass() {
  RegisterWindowClass(kListBoxClass, WindowClassInfo{[] { return std::make_unique<ListBoxClass>(); },
                                                     &MakePlaceholderListBox});
}

}  // namespace vqui

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(kListBoxClass, nullptr, dwStyle, rect, pParentWnd, nID);
}

// The getters are const but SendMessage is not, hence the const_cast.
#define VQ_SEND(msg, wp, lp) const_cast<CListBox*>(this)->SendMessage((msg), (wp), (lp))

int CListBox::GetCount() const { return static_cast<int>(VQ_SEND(LB_GETCOUNT, 0, 0)); }
int CListBox::GetCurSel() const { return static_cast<int>(VQ_SEND(LB_GETCURSEL, 0, 0)); }
// Widened through intptr_t so that -1, which clears the selection, keeps its sign on the way
// through WPARAM.
int CListBox::SetCurSel(int nSelect) {
  return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(nSelect))));
}
int CListBox::AddString(LPCSTR s) {
  return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)));
}
int CListBox::InsertString(int nIndex, LPCSTR s) {
  return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(static_cast<intptr_t>(nIndex)),
                                      reinterpret_cast<LPARAM>(s)));
}
int CListBox::DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
// s must have room for GetTextLen(nIndex) + 1 bytes, as no size is passed on. In a list without
// strings a DWORD_PTR is written instead.
int CListBox::GetText(int nIndex, LPSTR s) const {
  return static_cast<int>(VQ_SEND(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(s)));
}
void CListBox::GetText(int nIndex, std::string& rString) const {
  rString = vqui::ListEntryText(this, LB_GETTEXTLEN, LB_GETTEXT, nIndex);
}
int CListBox::GetTextLen(int nIndex) const {
  return static_cast<int>(VQ_SEND(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0));
}
DWORD_PTR CListBox::GetItemData(int nIndex) const {
  return static_cast<DWORD_PTR>(VQ_SEND(LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0));
}
int CListBox::SetItemData(int nIndex, DWORD_PTR data) {
  return static_cast<int>(
      SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(data)));
}
int CListBox::SetItemHeight(int nIndex, UINT cy) {
  return static_cast<int>(
      SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELPARAM(static_cast<WORD>(cy), 0)));
}
int CListBox::GetItemHeight(int nIndex) const {
  return static_cast<int>(VQ_SEND(LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex), 0));
}
int CListBox::FindString(int nStartAfter, LPCSTR s) const {
  return static_cast<int>(VQ_SEND(LB_FINDSTRING, static_cast<WPARAM>(static_cast<intptr_t>(nStartAfter)),
                                  reinterpret_cast<LPARAM>(s)));
}
int CListBox::FindStringExact(int nIndexStart, LPCSTR s) const {
  return static_cast<int>(VQ_SEND(LB_FINDSTRINGEXACT, static_cast<WPARAM>(static_cast<intptr_t>(nIndexStart)),
                                  reinterpret_cast<LPARAM>(s)));
}
int CListBox::SelectString(int nStartAfter, LPCSTR s) {
  return static_cast<int>(SendMessage(
      LB_SELECTSTRING, static_cast<WPARAM>(static_cast<intptr_t>(nStartAfter)), reinterpret_cast<LPARAM>(s)));
}
int CListBox::GetTopIndex() const { return static_cast<int>(VQ_SEND(LB_GETTOPINDEX, 0, 0)); }
int CListBox::SetTopIndex(int nIndex) {
  return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex)));
}
int CListBox::GetItemRect(int nIndex, LPRECT lpRect) const {
  return static_cast<int>(
      VQ_SEND(LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
}
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const {
  const DWORD r = static_cast<DWORD>(VQ_SEND(LB_ITEMFROMPOINT, 0, MAKEPOINTLPARAM(pt.x, pt.y)));
  bOutside = HIWORD(r) ? TRUE : FALSE;
  return LOWORD(r);
}
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

#undef VQ_SEND

// The drawing and measuring requests sent to the parent arrive here when it hands them back to the
// control. Both count as answered even if DrawItem or MeasureItem does nothing; pResult may be
// null.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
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
