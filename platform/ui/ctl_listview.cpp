// The report list view and its header. Items carry texts per column, a 32-bit data value
// and the selected and focused states; the list keeps one focused item and, with
// LVS_SINGLESEL or by the user's clicks, one selected item. Rows scroll vertically; the
// child windows of the list (in-place editors) move with them.
#include <algorithm>
#include <vector>

#include "platform/ui/private/ctl_impl.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/wnddc.h"

// Implements a report of rows and columns under a header strip. ListViewClass holds the columns,
// the rows and the scroll position, while HeaderClass draws and resizes the columns of its parent
// list. CListCtrl fetches the ListViewClass of its window and works on it directly instead of
// sending messages. Changes of selection and focus run through ApplyState, which asks the parent
// first and reports afterwards. A handler may destroy the window or delete rows meanwhile, which
// is why handle and index are tested again in so many places.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace vqui {
namespace {

constexpr UINT HDM_GETITEMCOUNT = 0x1200;
constexpr UINT HDM_GETITEMRECT = 0x1207;
// The only state bits a row keeps; ApplyState drops the others.
constexpr UINT kStates = LVIS_SELECTED | LVIS_FOCUSED;

class ListViewClass : public WindowClass {
 public:
  struct Column {
    std::string text;
    int fmt = LVCFMT_LEFT;
    int width = 0;
  };
  // texts may be shorter than the column list; a missing text reads and draws as empty. A new row
  // starts without states, and ApplyState is the one place that changes them, so that the parent
  // hears of it.
  struct Row {
    std::vector<std::string> texts;
    LPARAM data = 0;
    UINT state = 0;
  };
  std::vector<Column> columns;
  std::vector<Row> rows;
  DWORD exStyle = 0;
  COLORREF back = 0;
  bool backSet = false;
  int rowHeight = 16;
  int headerHeight = 0;
  int top = 0;
  // The row last selected, or the one given to SetSelectionMark; -1 for none. It is an index, so
  // inserting and deleting rows must shift it.
  int selectionMark = -1;
  bool focus = false;
  // Set by a press outside the scroll bar, so that a release sends a click only when the press
  // began here. A double click does not set it, and the release after it sends nothing more.
  bool pressed = false;
  int thumbGrab = -1;
  // A handle and not a pointer, looked up with FromHandle at each use; null when
  // LVS_NOCOLUMNHEADER is set or the creation fails.
  HWND header = nullptr;
  ctl::VScroll vs;

  static ListViewClass* Of(HWND h) { return WindowClassAs<ListViewClass>(h); }
  int Count() const { return static_cast<int>(rows.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }

  bool Proc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case WM_CREATE: {
        if (!(w->GetStyle() & LVS_NOCOLUMNHEADER)) {
          auto* h = static_cast<CHeaderCtrl*>(MakePlaceholderHeaderCtrl());
          if (h->CWnd::Create(kHeaderClass, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), w, 0))
            header = h->m_hWnd;
        }
        // Comes after the header's creation, because Measure gives the header a height only if
        // there is one, and then sizes the window, created empty, through PlaceHeader.
        Measure(w);
        return false;
      }
      case WM_SETFONT:
        *result = BaseWindowProc(w, message, wParam, lParam);
        // The header is a window of its own and needs the font passed on; Measure then works out
        // both heights anew.
        if (CWnd* h = CWnd::FromHandle(header)) h->SendMessage(WM_SETFONT, wParam, lParam);
        Measure(w);
        w->Invalidate();
        return true;
      case WM_SIZE:
        PlaceHeader(w);
        ClampTop(w);
        return false;
      case WM_ENABLE: w->Invalidate(); return false;
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(w); return true;
      case WM_GETDLGCODE: *result = DLGC_WANTARROWS | DLGC_WANTCHARS; return true;
      case WM_SETFOCUS:
        focus = true;
        w->Invalidate();
        NoteDialogFocus(w);
        Notify(w, NM_SETFOCUS);
        return true;
      case WM_KILLFOCUS:
        focus = false;
        w->Invalidate();
        Notify(w, NM_KILLFOCUS);
        return true;
      case WM_KEYDOWN: OnKey(w, static_cast<UINT>(wParam)); return true;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        OnPress(w, message, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return true;
      case WM_MOUSEMOVE:
        if (thumbGrab >= 0) {
          UpdateBar(w);
          ScrollTo(w, vs.PosForThumb(GET_Y_LPARAM(lParam), thumbGrab));
        }
        return true;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        const bool wasPressed = pressed;
        pressed = false;
        // Letting go of the thumb ends a scroll and is not reported as a click.
        if (thumbGrab >= 0) {
          thumbGrab = -1;
          ReleaseCapture();
          return true;
        }
        if (wasPressed)
          ClickNotify(w, message == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK,
                      CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return true;
      }
      case WM_CAPTURECHANGED: thumbGrab = -1; return true;
      case WM_MOUSEWHEEL: ScrollTo(w, top - 3 * ctl::WheelSteps(wParam)); return true;
      default: return false;
    }
  }

  // ---- geometry ------------------------------------------------------------------------

  void Measure(CWnd* w) {
    const int line = ctl::LineHeight(ctl::ControlFont(w));
    headerHeight = header ? line + 6 : 0;
    rowHeight = line + 4;
    if (w->GetStyle() & LVS_OWNERDRAWFIXED) {
      MEASUREITEMSTRUCT mi{
          ODT_LISTVIEW, static_cast<UINT>(w->GetDlgCtrlID()), 0, 0, static_cast<UINT>(rowHeight), 0};
      if (CWnd* parent = w->GetParent())
        parent->SendMessage(WM_MEASUREITEM, static_cast<WPARAM>(w->GetDlgCtrlID()),
                            reinterpret_cast<LPARAM>(&mi));
      rowHeight = std::max(1, static_cast<int>(mi.itemHeight));
    }
    PlaceHeader(w);
  }

  void PlaceHeader(CWnd* w) {
    CWnd* h = CWnd::FromHandle(header);
    if (!h) return;
    CRect rc;
    w->GetClientRect(&rc);
    h->SetWindowPos(nullptr, 0, 0, rc.Width(), headerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The part below the header and left of the scroll bar. With rows of 20 and a height of 100
  // pixels, 5 rows need no bar and 6 do. UpdateBar makes the same test and puts the bar in the
  // strip left off here, so change both together.
  CRect RowsArea(const CWnd* w) const {
    CRect rc;
    w->GetClientRect(&rc);
    rc.top = std::min<LONG>(rc.bottom, headerHeight);
    if (Count() * rowHeight > rc.Height()) rc.right -= ctl::kScrollBarWidth;
    return rc;
  }

  // Counts whole rows only: 110 pixels with rows of 20 make 5. The result is never below 1, even
  // in a window too low for a row.
  int PerPage(const CWnd* w) const { return std::max(1, RowsArea(w).Height() / std::max(1, rowHeight)); }

  // A col past the end gives the right edge of the last column. With widths 50, 80 and 30, column
  // 2 starts at 130, and TotalWidth, which passes the number of columns, is 160.
  int ColumnLeft(int col) const {
    int x = 0;
    for (int k = 0; k < col && k < static_cast<int>(columns.size()); ++k) x += columns[k].width;
    return x;
  }

  int TotalWidth() const { return ColumnLeft(static_cast<int>(columns.size())); }

  // Also valid for rows out of view: with the area starting at 22, top 3 and rows of 20, row 1
  // starts at -18.
  CRect RowRect(const CWnd* w, int i) const {
    const int y = RowsArea(w).top + (i - top) * rowHeight;
    return CRect(0, y, std::max(TotalWidth(), 0), y + rowHeight);
  }

  CRect CellRect(const CWnd* w, int i, int col) const {
    const CRect r = RowRect(w, i);
    const int x = ColumnLeft(col);
    const int width = col < static_cast<int>(columns.size()) ? columns[col].width : 0;
    return CRect(x, r.top, x + width, r.bottom);
  }

  int RowAt(const CWnd* w, CPoint p) const {
    const CRect area = RowsArea(w);
    if (p.y < area.top || p.x < 0) return -1;
    // With top 3, the area starting at 22 and rows of 20, a y of 70 lies 48 pixels down, two rows
    // on, so it is row 5. A point right of the last column hits no row.
    const int i = top + (p.y - area.top) / std::max(1, rowHeight);
    return Valid(i) && p.x < std::max(TotalWidth(), 1) ? i : -1;
  }

  int ColumnAt(int x) const {
    int left = 0;
    for (int k = 0; k < static_cast<int>(columns.size()); ++k) {
      // The right edge belongs to the next column, and a column of width 0 cannot be hit.
      if (x >= left && x < left + columns[k].width) return k;
      left += columns[k].width;
    }
    return -1;
  }

  void ClampTop(CWnd* w) { ScrollTo(w, top); }

  // Scrolls so that row `to` is the first visible one; the child windows move with the rows.
  void ScrollTo(CWnd* w, int to) {
    // The last page stays full: 20 rows at 5 per page stop at 15. With fewer rows than a page, top
    // is 0.
    const int maxTop = std::max(0, Count() - PerPage(w));
    const int next = std::max(0, std::min(to, maxTop));
    if (next == top) return;
    // Positive when scrolling towards the start: going from top 5 to 3 with rows of 20 moves the
    // children down by 40.
    const int dy = (top - next) * rowHeight;
    top = next;
    // The children are gathered before any is moved, so the walk along the sibling chain is
    // finished first. The header is left out because it stays in place.
    std::vector<CWnd*> children;
    for (CWnd* c = w->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
      if (c->m_hWnd != header) children.push_back(c);
    for (CWnd* c : children) {
      CRect r;
      c->GetWindowRect(&r);
      w->ScreenToClient(&r);
      c->SetWindowPos(nullptr, r.left, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    w->Invalidate();
  }

  void EnsureVisible(CWnd* w, int i, bool partialOK) {
    if (!Valid(i)) return;
    // The row at top + page is the one that may show in part at the bottom, and partialOK accepts
    // it there. Otherwise a row below the view becomes the last whole one: row 9 with a page of 5
    // gives top 5.
    const int page = PerPage(w);
    if (i < top) ScrollTo(w, i);
    else if (i >= top + page && !(partialOK && i == top + page)) ScrollTo(w, i - page + 1);
  }

  // ---- notifications and state ---------------------------------------------------------

  LRESULT Notify(CWnd* w, UINT code) {
    NMHDR h{};
    return NotifyParent(w, &h, code);
  }

  LRESULT NotifyItem(CWnd* w, UINT code, int item, UINT oldState, UINT newState, UINT changed) {
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = changed;
    // An item of -1, as sent with LVN_DELETEALLITEMS, has no data, so 0 goes out.
    nm.lParam = Valid(item) ? rows[item].data : 0;
    return NotifyParent(w, &nm.hdr, code);
  }

  // Changes one row's state with LVN_ITEMCHANGING first (a non-zero answer refuses it).
  bool ApplyState(CWnd* w, int i, UINT next) {
    if (!Valid(i)) return false;
    const UINT old = rows[i].state;
    next &= kStates;
    // Without a change there are no notifications, and the call still counts as a success.
    if (next == old) return true;
    HWND self = w->m_hWnd;
    if (NotifyItem(w, LVN_ITEMCHANGING, i, old, next, LVIF_STATE) != 0) return false;
    // The handler of LVN_ITEMCHANGING may have destroyed the window or deleted the row.
    if (!CWnd::FromHandle(self) || !Valid(i)) return false;
    // Stored before LVN_ITEMCHANGED goes out, so a handler that reads the state sees the new one.
    rows[i].state = next;
    w->Invalidate();
    NotifyItem(w, LVN_ITEMCHANGED, i, old, next, LVIF_STATE);
    return CWnd::FromHandle(self) != nullptr;
  }

  // The list's state change for item i: the items that lose the selection or the focus
  // are changed (and reported) first.
  bool SetState(CWnd* w, int i, UINT state, UINT mask) {
    // -1 means every row. The loop stops at the first refusal, and rows already changed stay so.
    // Bits outside mask are kept: a focused row given LVIS_SELECTED as state and mask ends up
    // focused and selected.
    if (i == -1) {
      for (int k = 0; k < Count(); ++k)
        if (!ApplyState(w, k, (rows[k].state & ~mask) | (state & mask))) return false;
      return true;
    }
    if (!Valid(i)) return false;
    const UINT next = (rows[i].state & ~mask) | (state & mask & kStates);
    // The focus is unique in any list, the selection only with LVS_SINGLESEL. Only bits that row i
    // is about to gain are taken from the others.
    UINT takeFromOthers = 0;
    if ((next & LVIS_FOCUSED) && !(rows[i].state & LVIS_FOCUSED)) takeFromOthers |= LVIS_FOCUSED;
    if ((next & LVIS_SELECTED) && !(rows[i].state & LVIS_SELECTED) && (w->GetStyle() & LVS_SINGLESEL))
      takeFromOthers |= LVIS_SELECTED;
    HWND self = w->m_hWnd;
    if (takeFromOthers) {
      for (int k = 0; k < Count(); ++k) {
        if (k == i || !(rows[k].state & takeFromOthers)) continue;
        // If another row refuses to give up its state, row i is not changed either.
        if (!ApplyState(w, k, rows[k].state & ~takeFromOthers) || !CWnd::FromHandle(self)) return false;
      }
    }
    if (next & LVIS_SELECTED) selectionMark = i;
    return ApplyState(w, i, next);
  }

  // The user moves the focus and the selection to item i alone.
  void UserSelect(CWnd* w, int i) {
    // Unlike SetState, this clears both states on the other rows whatever the style. An index of
    // -1 is allowed and only clears, as for a click on empty space.
    HWND self = w->m_hWnd;
    for (int k = 0; k < Count(); ++k) {
      if (k == i || !(rows[k].state & kStates)) continue;
      if (!ApplyState(w, k, 0) || !CWnd::FromHandle(self)) return;
    }
    if (Valid(i)) {
      selectionMark = i;
      ApplyState(w, i, kStates);
      if (CWnd::FromHandle(self)) EnsureVisible(w, i, false);
    }
  }

  int Focused() const {
    for (int k = 0; k < Count(); ++k)
      if (rows[k].state & LVIS_FOCUSED) return k;
    return -1;
  }

  void OnKey(CWnd* w, UINT vk) {
    NMLVKEYDOWN kd{};
    kd.wVKey = static_cast<WORD>(vk);
    HWND self = w->m_hWnd;
    // The parent hears of the key first, also when the list is empty or the key moves nothing.
    NotifyParent(w, &kd.hdr, LVN_KEYDOWN);
    if (!CWnd::FromHandle(self) || Count() == 0) return;
    const int cur = Focused();
    int next = cur;
    switch (vk) {
      case VK_UP: next = cur < 0 ? 0 : std::max(0, cur - 1); break;
      case VK_DOWN: next = std::min(Count() - 1, cur + 1); break;
      case VK_HOME: next = 0; break;
      case VK_END: next = Count() - 1; break;
      case VK_PRIOR: next = std::max(0, (cur < 0 ? 0 : cur) - PerPage(w) + 1); break;
      case VK_NEXT: next = std::min(Count() - 1, std::max(0, cur) + PerPage(w) - 1); break;
      // Space selects the focused row again, or the first row if none has the focus.
      case VK_SPACE: next = cur < 0 ? 0 : cur; break;
      default: return;
    }
    UserSelect(w, next);
  }

  // vs is a snapshot counted in rows; refresh it before it handles a press, a drag or the
  // painting.
  void UpdateBar(const CWnd* w) {
    CRect rc;
    w->GetClientRect(&rc);
    rc.top = std::min<LONG>(rc.bottom, headerHeight);
    if (Count() * rowHeight <= rc.Height()) {
      vs.bar.SetRectEmpty();
      return;
    }
    vs.bar = CRect(rc.right - ctl::kScrollBarWidth, rc.top, rc.right, rc.bottom);
    vs.range = Count();
    vs.page = PerPage(w);
    vs.pos = top;
  }

  void OnPress(CWnd* w, UINT message, CPoint p) {
    HWND self = w->m_hWnd;
    if (!focus) w->SetFocus();
    if (!CWnd::FromHandle(self)) return;
    UpdateBar(w);
    int next = top;
    if (vs.Press(w, p, &thumbGrab, &next)) {
      ScrollTo(w, next);
      return;
    }
    const int row = RowAt(w, p);
    // A right press on empty space leaves the selection alone; a left one passes -1 and clears it.
    if (row >= 0 || message != WM_RBUTTONDOWN) UserSelect(w, row);
    if (!CWnd::FromHandle(self)) return;
    if (message == WM_LBUTTONDBLCLK) {
      ClickNotify(w, NM_DBLCLK, p);
      return;
    }
    pressed = true;
  }

  void ClickNotify(CWnd* w, UINT code, CPoint p) {
    NMITEMACTIVATE nm{};
    // Looked up afresh from the point, since after the press the selection may have scrolled the
    // rows or a handler may have removed some.
    nm.iItem = RowAt(w, p);
    nm.iSubItem = nm.iItem >= 0 ? std::max(0, ColumnAt(p.x)) : 0;
    nm.ptAction = p;
    NotifyParent(w, &nm.hdr, code);
  }

  // ---- painting ------------------------------------------------------------------------

  COLORREF Back() const { return backSet ? back : GetSysColor(COLOR_WINDOW); }

  void Paint(CWnd* w) {
    CPaintDC dc(w);
    CRect rc;
    w->GetClientRect(&rc);
    const COLORREF bk = Back();
    dc.FillSolidRect(&rc, bk);
    CFont* oldFont = dc.SelectObject(ctl::ControlFont(w));
    CBrush bkBrush(bk);
    CBrush* oldBrush = dc.SelectObject(&bkBrush);
    dc.SetBkColor(bk);
    dc.SetTextColor(GetSysColor(w->IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    UpdateBar(w);
    const CRect area = RowsArea(w);
    // The clip keeps rows, also those drawn by the parent, off the scroll bar. It is lifted before
    // the bar is drawn, because the bar lies outside the area.
    const int save = dc.SaveDC();
    dc.IntersectClipRect(&area);
    const bool ownerDraw = (w->GetStyle() & LVS_OWNERDRAWFIXED) != 0;
    // Without LVS_SHOWSELALWAYS the selection is shown only while the list has the focus; the
    // states of the rows stay as they are.
    const bool showSel = focus || (w->GetStyle() & LVS_SHOWSELALWAYS);
    HWND self = w->m_hWnd;
    CWnd* parent = w->GetParent();
    if (Count() == 0 && ownerDraw && parent) {
      DRAWITEMSTRUCT di{ODT_LISTVIEW,
                        static_cast<UINT>(w->GetDlgCtrlID()),
                        static_cast<UINT>(-1),
                        ODA_DRAWENTIRE,
                        0,
                        w->m_hWnd,
                        dc.m_hDC,
                        CRect(area.left, area.top, area.right, area.top + rowHeight),
                        0};
      parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(w->GetDlgCtrlID()), reinterpret_cast<LPARAM>(&di));
    }
    for (int i = top; i < Count() && CWnd::FromHandle(self); ++i) {
      const CRect r = RowRect(w, i);
      if (r.top >= area.bottom) break;
      const bool selected = (rows[i].state & LVIS_SELECTED) && showSel;
      if (ownerDraw) {
        UINT state = selected ? ODS_SELECTED : 0;
        if ((rows[i].state & LVIS_FOCUSED) && focus) state |= ODS_FOCUS;
        DRAWITEMSTRUCT di{ODT_LISTVIEW,
                          static_cast<UINT>(w->GetDlgCtrlID()),
                          static_cast<UINT>(i),
                          ODA_DRAWENTIRE,
                          state,
                          w->m_hWnd,
                          dc.m_hDC,
                          r,
                          static_cast<ULONG_PTR>(rows[i].data)};
        if (parent)
          parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(w->GetDlgCtrlID()),
                              reinterpret_cast<LPARAM>(&di));
        continue;
      }
      DrawRow(w, dc, i, selected);
    }
    if (!CWnd::FromHandle(self)) return;
    dc.RestoreDC(save);
    if (exStyle & LVS_EX_GRIDLINES) {
      const COLORREF line = GetSysColor(COLOR_BTNFACE);
      // Each line lies on the last pixel line of a row, at 41, 61 and 81 for an area starting at
      // 22 and rows of 20. The lines go on below the last entry to the bottom of the area.
      for (int y = area.top + rowHeight - 1; y < area.bottom; y += rowHeight)
        dc.FillSolidRect(area.left, y, area.Width(), 1, line);
      int x = 0;
      for (const Column& c : columns) {
        x += c.width;
        if (x - 1 < area.right) dc.FillSolidRect(x - 1, area.top, 1, area.Height(), line);
      }
    }
    vs.Draw(dc);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldFont);
  }

  void DrawRow(CWnd* w, CDC& dc, int i, bool selected) {
    const bool full = (exStyle & LVS_EX_FULLROWSELECT) != 0;
    const COLORREF text = dc.GetTextColor();
    dc.SetBkMode(TRANSPARENT);
    for (int col = 0; col < static_cast<int>(columns.size()); ++col) {
      CRect cell = CellRect(w, i, col);
      // Without LVS_EX_FULLROWSELECT only the first column is highlighted, and the focus frame
      // below keeps to it too.
      const bool lit = selected && (full || col == 0);
      if (lit) dc.FillSolidRect(&cell, GetSysColor(COLOR_HIGHLIGHT));
      dc.SetTextColor(lit ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
      cell.DeflateRect(4, 0);
      UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
      if (columns[col].fmt & LVCFMT_RIGHT) format |= DT_RIGHT;
      else if (columns[col].fmt & LVCFMT_CENTER) format |= DT_CENTER;
      // The conditional yields a temporary string, which the reference keeps alive for this turn
      // of the loop; a row with too few texts draws an empty cell.
      const std::string& s =
          col < static_cast<int>(rows[i].texts.size()) ? rows[i].texts[col] : std::string();
      dc.DrawText(s, &cell, format);
    }
    // The next row reads its normal text colour from the DC, so a highlighted last cell must not
    // leave its own colour behind.
    dc.SetTextColor(text);
    if ((rows[i].state & LVIS_FOCUSED) && focus) {
      CRect r = RowRect(w, i);
      if (!full && !columns.empty()) r.right = columns[0].width;
      ctl::DrawFocusRect(dc, r);
    }
  }
};

// ---- the header ----------------------------------------------------------------------------

class HeaderClass : public WindowClass {
 public:
  int tracking = -1;  // the column whose right edge is dragged
  // The column where the button went down, or -1; a release over another column is no click.
  int pressed = -1;

  // The header stores no columns of its own; it reads and changes those of the parent list. The
  // result can be null, and each use allows for that.
  static ListViewClass* List(CWnd* w) {
    CWnd* parent = w->GetParent();
    return parent ? ListViewClass::Of(parent->m_hWnd) : nullptr;
  }

  bool Proc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    ListViewClass* list = List(w);
    switch (message) {
      case HDM_GETITEMCOUNT: *result = list ? static_cast<LRESULT>(list->columns.size()) : 0; return true;
      case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        const int i = static_cast<int>(wParam);
        if (!list || !r || i < 0 || i >= static_cast<int>(list->columns.size())) {
          *result = FALSE;
          return true;
        }
        CRect rc;
        w->GetClientRect(&rc);
        *r = CRect(list->ColumnLeft(i), 0, list->ColumnLeft(i) + list->columns[i].width, rc.Height());
        *result = TRUE;
        return true;
      }
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(w, list); return true;
      case WM_LBUTTONDOWN: {
        if (!list) return true;
        const int x = GET_X_LPARAM(lParam);
        // Edges are tried before columns, so a press within 3 pixels of a right edge resizes and
        // does not count as a click. With widths 50 and 80, an x from 47 to 53 grabs column 0.
        // Where two edges are that close together, the left column wins.
        for (int k = 0; k < static_cast<int>(list->columns.size()); ++k) {
          const int edge = list->ColumnLeft(k + 1);
          if (std::abs(x - edge) <= 3) {
            tracking = k;
            w->SetCapture();
            return true;
          }
        }
        pressed = list->ColumnAt(x);
        return true;
      }
      case WM_MOUSEMOVE:
        if (list && tracking >= 0 && tracking < static_cast<int>(list->columns.size())) {
          // The width follows the pointer from the column's left edge and stops at 0. The list is
          // repainted as well, because its cells use the same widths.
          list->columns[tracking].width = std::max(0, GET_X_LPARAM(lParam) - list->ColumnLeft(tracking));
          w->Invalidate();
          if (CWnd* parent = w->GetParent()) parent->Invalidate();
        }
        return true;
      case WM_LBUTTONUP: {
        if (tracking >= 0) {
          tracking = -1;
          ReleaseCapture();
          return true;
        }
        CWnd* parent = w->GetParent();
        if (list && parent && pressed >= 0 && pressed == list->ColumnAt(GET_X_LPARAM(lParam)) &&
            !(parent->GetStyle() & LVS_NOSORTHEADER)) {
          NMLISTVIEW nm{};
          nm.iItem = -1;
          nm.iSubItem = pressed;
          // Sent on behalf of the list, so it goes to the parent of the list and not to the list
          // itself.
          NotifyParent(parent, &nm.hdr, LVN_COLUMNCLICK);
        }
        pressed = -1;
        return true;
      }
      case WM_CAPTURECHANGED: tracking = -1; return true;
      default: return false;
    }
  }

  void Paint(CWnd* w, ListViewClass* list) {
    CPaintDC dc(w);
    CRect rc;
    w->GetClientRect(&rc);
    dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    if (!list) return;
    CFont* old = dc.SelectObject(ctl::ControlFont(w));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    int x = 0;
    for (const auto& c : list->columns) {
      CRect cell(x, 0, x + c.width, rc.Height());
      ctl::DrawRaisedEdge(dc, cell);
      cell.DeflateRect(6, 0);
      UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
      if (c.fmt & LVCFMT_RIGHT) format |= DT_RIGHT;
      else if (c.fmt & LVCFMT_CENTER) format |= DT_CENTER;
      dc.DrawText(c.text, &cell, format);
      x += c.width;
    }
    // Covers the strip right of the last column; the 2 extra pixels push its right edge out of
    // sight.
    if (x < rc.right) ctl::DrawRaisedEdge(dc, CRect(x, 0, rc.right + 2, rc.Height()));
    dc.SelectObject(old);
  }
};

}  // namespace

void RegisterListViewClasses() {
  RegisterWindowClass(kListViewClass, WindowClassInfo{[] { return std::make_unique<ListViewClass>(); },
                                                      &MakePlaceholderListCtrl});
  RegisterWindowClass(kHeaderClass, WindowClassInfo{[] { return std::make_unique<HeaderClass>(); },
                                                    &MakePlaceholderHeaderCtrl});
}

}  // namespace vqui

using vqui::ListViewClass;

// ---- CHeaderCtrl ---------------------------------------------------------------------------

int CHeaderCtrl::GetItemCount() const {
  return static_cast<int>(const_cast<CHeaderCtrl*>(this)->SendMessage(vqui::HDM_GETITEMCOUNT));
}

BOOL CHeaderCtrl::GetItemRect(int nIndex, LPRECT lpRect) const {
  return static_cast<BOOL>(const_cast<CHeaderCtrl*>(this)->SendMessage(
      vqui::HDM_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
}

// ---- CListCtrl -----------------------------------------------------------------------------

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(kListViewClass, nullptr, dwStyle, rect, pParentWnd, nID);
}

// Opens the methods that need the live control: lv is its state and self its window, and the
// method returns fail if either is missing. lv is a plain pointer, so it must be fetched again
// after a notification that may destroy the window, as DeleteItem does.
#define VQ_LIST(fail)                            \
  ListViewClass* lv = ListViewClass::Of(m_hWnd); \
  CWnd* self = CWnd::FromHandle(m_hWnd);         \
  if (!lv || !self) return fail;                 \
  (void)self

DWORD CListCtrl::GetExtendedStyle() const {
  VQ_LIST(0);
  return lv->exStyle;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
  VQ_LIST(0);
  const DWORD old = lv->exStyle;
  // The style is replaced as a whole, so a caller that wants to add one bit must pass the old ones
  // too.
  lv->exStyle = dwNewStyle;
  self->Invalidate();
  return old;
}

COLORREF CListCtrl::GetBkColor() const {
  VQ_LIST(CLR_INVALID);
  return lv->Back();
}

BOOL CListCtrl::SetBkColor(COLORREF cr) {
  VQ_LIST(FALSE);
  lv->back = cr;
  lv->backSet = true;
  self->Invalidate();
  return TRUE;
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int) {
  VQ_LIST(-1);
  if (nCol < 0) return -1;
  ListViewClass::Column c;
  c.text = lpszColumnHeading ? lpszColumnHeading : "";
  c.fmt = nFormat;
  // A negative width asks for a fit to the heading, with 12 pixels to spare.
  c.width = nWidth >= 0 ? nWidth : vqui::ctl::TextWidth(vqui::ctl::ControlFont(self), c.text) + 12;
  const int index = std::min(nCol, static_cast<int>(lv->columns.size()));
  lv->columns.insert(lv->columns.begin() + index, c);
  // Keeps the texts under their own columns: a row with the texts a and b gets an empty one
  // between them for index 1. A row that ends before index needs nothing, since missing texts read
  // as empty.
  for (auto& row : lv->rows)
    if (static_cast<int>(row.texts.size()) > index)
      row.texts.insert(row.texts.begin() + index, std::string());
  self->Invalidate();
  if (CWnd* h = CWnd::FromHandle(lv->header)) h->Invalidate();
  return index;
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
  if (!pColumn) return -1;
  // Fields not named in the mask get defaults: an empty heading, left alignment and a width of -1,
  // which is then fitted to the heading.
  return InsertColumn(nCol, (pColumn->mask & LVCF_TEXT) ? pColumn->pszText : "",
                      (pColumn->mask & LVCF_FMT) ? pColumn->fmt : LVCFMT_LEFT,
                      (pColumn->mask & LVCF_WIDTH) ? pColumn->cx : -1);
}

BOOL CListCtrl::DeleteColumn(int nCol) {
  VQ_LIST(FALSE);
  if (nCol < 0 || nCol >= static_cast<int>(lv->columns.size())) return FALSE;
  lv->columns.erase(lv->columns.begin() + nCol);
  for (auto& row : lv->rows)
    if (static_cast<int>(row.texts.size()) > nCol) row.texts.erase(row.texts.begin() + nCol);
  self->Invalidate();
  if (CWnd* h = CWnd::FromHandle(lv->header)) h->Invalidate();
  return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const {
  VQ_LIST(0);
  return nCol >= 0 && nCol < static_cast<int>(lv->columns.size()) ? lv->columns[nCol].width : 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
  VQ_LIST(FALSE);
  if (nCol < 0 || nCol >= static_cast<int>(lv->columns.size())) return FALSE;
  if (cx < 0) {  // fit the texts (and the heading)
    // -2 counts the heading as well, other negative values only the cells. A widest text of 40
    // pixels gives a width of 52.
    int widest = cx == -2 ? vqui::ctl::TextWidth(vqui::ctl::ControlFont(self), lv->columns[nCol].text) : 0;
    for (const auto& row : lv->rows)
      if (nCol < static_cast<int>(row.texts.size()))
        widest = std::max(widest, vqui::ctl::TextWidth(vqui::ctl::ControlFont(self), row.texts[nCol]));
    cx = widest + 12;
  }
  lv->columns[nCol].width = cx;
  self->Invalidate();
  if (CWnd* h = CWnd::FromHandle(lv->header)) h->Invalidate();
  return TRUE;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const {
  VQ_LIST(nullptr);
  return dynamic_cast<CHeaderCtrl*>(CWnd::FromHandle(lv->header));
}

int CListCtrl::GetItemCount() const {
  VQ_LIST(0);
  return lv->Count();
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
  LVITEM item{};
  item.mask = LVIF_TEXT;
  item.iItem = nItem;
  item.pszText = const_cast<LPSTR>(lpszItem ? lpszItem : "");
  return InsertItem(&item);
}

int CListCtrl::InsertItem(const LVITEM* pItem) {
  VQ_LIST(-1);
  // Only whole rows are inserted, so a subitem is refused. An index past the end is cut back below
  // and appends.
  if (!pItem || pItem->iItem < 0 || pItem->iSubItem != 0) return -1;
  ListViewClass::Row row;
  row.texts.push_back((pItem->mask & LVIF_TEXT) && pItem->pszText ? pItem->pszText : "");
  if (pItem->mask & LVIF_PARAM) row.data = pItem->lParam;
  const int index = std::min(pItem->iItem, lv->Count());
  lv->rows.insert(lv->rows.begin() + index, row);
  // The mark stays with its row, as the rows from index on have moved down by one.
  if (lv->selectionMark >= index) ++lv->selectionMark;
  self->Invalidate();
  HWND h = m_hWnd;
  lv->NotifyItem(self, LVN_INSERTITEM, index, 0, 0, 0);
  // The state is not copied into the row but set through SetItemState, which notifies the parent
  // and takes the focus from the other rows.
  if ((pItem->mask & LVIF_STATE) && CWnd::FromHandle(h)) SetItemState(index, pItem->state, pItem->stateMask);
  return index;
}

BOOL CListCtrl::DeleteItem(int nItem) {
  VQ_LIST(FALSE);
  if (!lv->Valid(nItem)) return FALSE;
  HWND h = m_hWnd;
  // Sent while the row still exists, so that the handler can read it. The handler may delete rows
  // or the window itself, so lv and the index are checked again afterwards.
  lv->NotifyItem(self, LVN_DELETEITEM, nItem, 0, 0, 0);
  lv = ListViewClass::Of(h);
  if (!lv || !lv->Valid(nItem)) return FALSE;
  lv->rows.erase(lv->rows.begin() + nItem);
  if (lv->selectionMark == nItem) lv->selectionMark = -1;
  else if (lv->selectionMark > nItem) --lv->selectionMark;
  lv->ClampTop(self);
  self->Invalidate();
  return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
  VQ_LIST(FALSE);
  HWND h = m_hWnd;
  // A FALSE answer asks for LVN_DELETEITEM of each item as well.
  const bool quiet = lv->NotifyItem(self, LVN_DELETEALLITEMS, -1, 0, 0, 0) != 0;
  lv = ListViewClass::Of(h);
  if (!lv) return FALSE;
  // The rows stay in place until these notices are out, so each one can still carry the data of
  // its item.
  if (!quiet)
    for (int i = 0; i < lv->Count() && ListViewClass::Of(h); ++i)
      lv->NotifyItem(self, LVN_DELETEITEM, i, 0, 0, 0);
  lv = ListViewClass::Of(h);
  if (!lv) return FALSE;
  lv->rows.clear();
  lv->selectionMark = -1;
  // With no rows left this sets top to 0 and moves the child windows back by the distance
  // scrolled.
  lv->ScrollTo(self, 0);
  self->Invalidate();
  return TRUE;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
  VQ_LIST(FALSE);
  // Subitem 0 is accepted even in a list without columns; the others need their column to exist.
  if (!lv->Valid(nItem) || nSubItem < 0 || (nSubItem > 0 && nSubItem >= static_cast<int>(lv->columns.size())))
    return FALSE;
  auto& texts = lv->rows[nItem].texts;
  if (static_cast<int>(texts.size()) <= nSubItem) texts.resize(static_cast<size_t>(nSubItem) + 1);
  texts[nSubItem] = lpszText ? lpszText : "";
  self->Invalidate();
  NMLISTVIEW nm{};
  nm.iItem = nItem;
  nm.iSubItem = nSubItem;
  nm.uChanged = LVIF_TEXT;
  nm.lParam = lv->rows[nItem].data;
  vqui::NotifyParent(self, &nm.hdr, LVN_ITEMCHANGED);
  return TRUE;
}

std::string CListCtrl::GetItemText(int nItem, int nSubItem) const {
  VQ_LIST(std::string());
  if (!lv->Valid(nItem) || nSubItem < 0) return std::string();
  const auto& texts = lv->rows[nItem].texts;
  return nSubItem < static_cast<int>(texts.size()) ? texts[nSubItem] : std::string();
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
  return vqui::ctl::CopyText(GetItemText(nItem, nSubItem), lpszText, nLen);
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
  VQ_LIST(FALSE);
  if (!lv->Valid(nItem)) return FALSE;
  lv->rows[nItem].data = static_cast<LPARAM>(dwData);
  // The old and the new state are equal here; LVIF_PARAM tells the handler that the data changed.
  lv->NotifyItem(self, LVN_ITEMCHANGED, nItem, lv->rows[nItem].state, lv->rows[nItem].state, LVIF_PARAM);
  return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  VQ_LIST(0);
  return lv->Valid(nItem) ? static_cast<DWORD_PTR>(lv->rows[nItem].data) : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  VQ_LIST(FALSE);
  return lv->SetState(self, nItem, nState, nMask) ? TRUE : FALSE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
  VQ_LIST(0);
  return lv->Valid(nItem) ? (lv->rows[nItem].state & nMask) : 0;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
  VQ_LIST(-1);
  UINT want = 0;
  if (nFlags & LVNI_SELECTED) want |= LVIS_SELECTED;
  if (nFlags & LVNI_FOCUSED) want |= LVIS_FOCUSED;
  // Starts behind nItem, so -1 begins at the first row, and passing each result back in visits all
  // matches. A row must have every wanted state; with none wanted, the next row is returned.
  for (int i = std::max(0, nItem + 1); i < lv->Count(); ++i)
    if ((lv->rows[i].state & want) == want) return i;
  return -1;
}

UINT CListCtrl::GetSelectedCount() const {
  VQ_LIST(0);
  UINT n = 0;
  for (const auto& r : lv->rows)
    if (r.state & LVIS_SELECTED) ++n;
  return n;
}

int CListCtrl::GetSelectionMark() const {
  VQ_LIST(-1);
  return lv->selectionMark;
}

int CListCtrl::SetSelectionMark(int iIndex) {
  VQ_LIST(-1);
  const int old = lv->selectionMark;
  lv->selectionMark = iIndex;
  return old;
}

// LVIR_BOUNDS gives the whole row, any other code only the cell of the first column.
BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const {
  VQ_LIST(FALSE);
  if (!lpRect || !lv->Valid(nItem)) return FALSE;
  *lpRect = nCode == static_cast<UINT>(LVIR_BOUNDS) ? lv->RowRect(self, nItem) : lv->CellRect(self, nItem, 0);
  return TRUE;
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const {
  VQ_LIST(FALSE);
  if (!lv->Valid(iItem) || iSubItem < 0 || iSubItem >= std::max(1, static_cast<int>(lv->columns.size())))
    return FALSE;
  // The bounds of subitem 0 are those of the whole row; other requests give the single cell.
  ref = (iSubItem == 0 && nArea == LVIR_BOUNDS) ? lv->RowRect(self, iItem)
                                                : lv->CellRect(self, iItem, iSubItem);
  return TRUE;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO info{};
  info.pt = pt;
  const int i = HitTest(&info);
  if (pFlags) *pFlags = info.flags;
  return i;
}

int CListCtrl::HitTest(LVHITTESTINFO* pInfo) const {
  VQ_LIST(-1);
  if (!pInfo) return -1;
  pInfo->iItem = lv->RowAt(self, pInfo->pt);
  pInfo->iSubItem = 0;
  pInfo->flags = pInfo->iItem >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
  return pInfo->iItem;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* pInfo) const {
  VQ_LIST(-1);
  if (!pInfo) return -1;
  // HitTest sets iSubItem to 0, so the column has to be filled in after it.
  HitTest(pInfo);
  pInfo->iSubItem = pInfo->iItem >= 0 ? std::max(0, lv->ColumnAt(pInfo->pt.x)) : 0;
  return pInfo->iItem;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
  VQ_LIST(FALSE);
  if (!lv->Valid(nItem)) return FALSE;
  lv->EnsureVisible(self, nItem, bPartialOK != 0);
  return TRUE;
}

int CListCtrl::GetTopIndex() const {
  VQ_LIST(0);
  return lv->top;
}

int CListCtrl::GetCountPerPage() const {
  VQ_LIST(0);
  return lv->PerPage(self);
}

#undef VQ_LIST

void CListCtrl::DrawItem(LPDRAWITEMSTRUCT) {}
void CListCtrl::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Only an owner-drawn list takes these two messages; without LVS_OWNERDRAWFIXED they go to the
  // base class with the rest.
  if (message == WM_DRAWITEM && (GetStyle() & LVS_OWNERDRAWFIXED)) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  if (message == WM_MEASUREITEM && (GetStyle() & LVS_OWNERDRAWFIXED)) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
