// The up-down (spin) control with its buddy window. A press of an arrow (or, with
// UDS_ARROWKEYS, an arrow key in the buddy) first asks the parent with UDN_DELTAPOS, with
// the position as it is and the step (not at a bound it cannot pass); then the position
// moves by the step when that stays in the range (UDS_WRAP wraps it round), the buddy shows it
// (UDS_SETBUDDYINT) and the parent gets WM_VSCROLL / WM_HSCROLL. Holding the mouse button repeats the step.
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/ui/private/ctl_impl.h"
#include "platform/ui/wnddc.h"

// Runs the spin control as a message handler that owns its state, with thin CSpinButtonCtrl
// methods that turn calls into UDM_ messages. Proc answers those messages and the mouse; mouse
// presses, timer ticks and buddy arrow keys all end in Step. With UDS_SETBUDDYINT the buddy's text
// counts as input as well as display: it is read back before a step or a position query and
// rewritten after a change. The stored position stays within the range, so a caller sets the range
// before the position, or the position is clamped to the old range.
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

namespace vqui {
namespace {

class UpDownClass : public WindowClass {
 public:
  int lower = 100;  // as the control starts: the up arrow moves towards the upper bound, 0
  int upper = 0;
  int pos = 0;
  int base = 10;
  HWND buddy = nullptr;
  HWND self = nullptr;
  int pressed = 0;  // +1 the up (right) arrow, -1 the down (left) arrow
  std::unique_ptr<QTimer> repeat;

  static UpDownClass* Of(HWND h) { return WindowClassAs<UpDownClass>(h); }
  // The range may run either way (lower 100, upper 0 at the start), so bounds checks go through
  // Low and High; only the sign of a step looks at the raw order.
  int Low() const { return std::min(lower, upper); }
  int High() const { return std::max(lower, upper); }

  bool Proc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // Kept for the repeat timer, whose callback gets no window and has to look it up from this
    // handle.
    self = w->m_hWnd;
    switch (message) {
      case WM_CREATE:
        if (w->GetStyle() & UDS_AUTOBUDDY)
          if (CWnd* prev = w->GetWindow(GW_HWNDPREV)) AttachBuddy(w, prev->m_hWnd);
        return false;
      case UDM_SETRANGE:
        // The low word carries the upper bound and the high word the lower; SHORT restores the
        // sign, so a packed 0xFFFB reads as -5.
        upper = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
        lower = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
        ClampPos(w);
        return true;
      case UDM_SETRANGE32:
        lower = static_cast<int>(static_cast<intptr_t>(wParam));
        upper = static_cast<int>(lParam);
        ClampPos(w);
        return true;
      case UDM_GETRANGE:
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(upper), static_cast<WORD>(lower)));
        return true;
      case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = lower;
        if (lParam) *reinterpret_cast<int*>(lParam) = upper;
        return true;
      case UDM_SETPOS:
      case UDM_SETPOS32: {
        // The answer is the stored position before the change; text typed into the buddy since
        // then is not read first.
        const int old = pos;
        pos = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)))
                                    : static_cast<int>(lParam);
        ClampPos(w);
        *result = old;
        return true;
      }
      case UDM_GETPOS: {
        // The buddy is read first, so a number the user has typed counts. If its text is not
        // usable, the last good position goes in the low word and 1 in the high word.
        const bool ok = ReadBuddy(w);
        *result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(pos), ok ? 0 : 1));
        return true;
      }
      case UDM_GETPOS32: {
        const bool ok = ReadBuddy(w);
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
        *result = pos;
        return true;
      }
      case UDM_SETBUDDY: {
        *result = reinterpret_cast<LRESULT>(buddy);
        AttachBuddy(w, reinterpret_cast<HWND>(wParam));
        return true;
      }
      case UDM_GETBUDDY: *result = reinterpret_cast<LRESULT>(buddy); return true;
      case UDM_SETBASE:
        // Only decimal and hexadecimal are accepted; any other base answers 0 and leaves the
        // current one in force.
        if (wParam != 10 && wParam != 16) {
          *result = 0;
          return true;
        }
        *result = base;
        base = static_cast<int>(wParam);
        WriteBuddy(w);
        return true;
      case UDM_GETBASE: *result = base; return true;
      case WM_LBUTTONDOWN:
      // A double click is handled as a press, so the second of two quick clicks steps as well.
      case WM_LBUTTONDBLCLK: {
        const int part = PartAt(w, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        if (!part || !w->IsWindowEnabled()) return true;
        if (CWnd* b = CWnd::FromHandle(buddy)) b->SetFocus();
        if (!CWnd::FromHandle(self)) return true;
        // The press is recorded before the capture and the timer, since both the painting and the
        // timer callback depend on it. Step comes last because it runs the parent's handlers,
        // which may end the press or destroy the control.
        pressed = part;
        w->SetCapture();
        w->Invalidate();
        StartRepeat();
        Step(w, part);
        return true;
      }
      case WM_LBUTTONUP:
        // Stop also runs on WM_CAPTURECHANGED, so it may be reached twice for one release; the
        // second run finds no press and repaints nothing.
        if (pressed) ReleaseCapture();
        Stop(w);
        return true;
      case WM_CAPTURECHANGED: Stop(w); return true;
      case WM_ENABLE: w->Invalidate(); return false;
      // Paint fills both halves completely, so erasing first would only add flicker.
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(w); return true;
      case WM_DESTROY: repeat.reset(); return false;
      default: return false;
    }
  }

  // One step of the user: +1 towards the upper bound (the up or right arrow), -1 back.
  void Step(CWnd* w, int direction) {
    ReadBuddy(w);
    NMUPDOWN nm{};
    nm.iPos = pos;
    // The sign follows the order of the range. With lower 0 and upper 100 the up arrow gives +1;
    // with lower 100 and upper 0 it gives -1, and both move towards upper.
    nm.iDelta = upper >= lower ? direction : -direction;
    // At a bound without wrapping the press does nothing at all: the parent is not asked.
    const bool wrap = (w->GetStyle() & UDS_WRAP) != 0;
    if (!wrap && (pos + nm.iDelta < Low() || pos + nm.iDelta > High()) && (pos == Low() || pos == High()))
      return;
    // A local copy, because the parent's handler may destroy the control; members are used again
    // only after the handle has been looked up anew.
    HWND h = w->m_hWnd;
    if (NotifyParent(w, &nm.hdr, UDN_DELTAPOS) != 0) return;  // the parent refused it
    if (!CWnd::FromHandle(h) || !Of(h)) return;
    // The delta is read back after the notification, so the parent can change the step in its
    // handler. In 0 to 100 at 98, a delta changed to 5 gives 103: it wraps to 0 with UDS_WRAP and
    // otherwise stops at 100.
    int target = pos + nm.iDelta;
    if (target < Low() || target > High()) {
      if (wrap) target = target < Low() ? High() : Low();
      else if (pos == Low() || pos == High()) return;
      else target = std::max(Low(), std::min(target, High()));
    }
    if (target == pos) return;
    pos = target;
    WriteBuddy(w);
    w->Invalidate();
    // Only the low 16 bits of the position fit in the message, so 70000 arrives as 4464; a parent
    // with a wider range has to ask with UDM_GETPOS32.
    if (CWnd* parent = w->GetParent())
      parent->SendMessage((w->GetStyle() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                          MAKEWPARAM(static_cast<WORD>(SB_THUMBPOSITION), static_cast<WORD>(pos)),
                          reinterpret_cast<LPARAM>(h));
  }

 private:
  void ClampPos(CWnd* w) {
    // Runs after a change of range as well as of position: at 50, a new range of 0 to 20 moves the
    // position to 20 and rewrites the buddy.
    pos = std::max(Low(), std::min(pos, High()));
    WriteBuddy(w);
    w->Invalidate();
  }

  void AttachBuddy(CWnd* w, HWND h) {
    // Stored even when no window is found for it, so a null handle detaches the buddy and leaves
    // both windows where they are.
    buddy = h;
    CWnd* b = CWnd::FromHandle(h);
    if (!b) return;
    const DWORD style = w->GetStyle();
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
      CRect br;
      b->GetWindowRect(&br);
      if (CWnd* parent = b->GetParent()) parent->ScreenToClient(&br);
      CRect own;
      w->GetClientRect(&own);
      const int width = own.Width() > 0 ? own.Width() : ctl::kScrollBarWidth;
      // The control takes its width out of the buddy, with a two-pixel overlap. A buddy from 10 to
      // 110 and a control 16 wide give a buddy from 10 to 96 and a control from 94 to 110.
      if (style & UDS_ALIGNRIGHT) {
        b->SetWindowPos(nullptr, br.left, br.top, br.Width() - width + 2, br.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
        w->SetWindowPos(nullptr, br.right - width, br.top, width, br.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      } else {
        b->SetWindowPos(nullptr, br.left + width - 2, br.top, br.Width() - width + 2, br.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
        w->SetWindowPos(nullptr, br.left, br.top, width, br.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      }
    }
    WriteBuddy(w);
  }

  std::string Format(const CWnd* w) const {
    char digits[32];
    if (base == 16) {
      std::snprintf(digits, sizeof digits, "0x%X", static_cast<unsigned>(pos));
      return digits;
    }
    std::snprintf(digits, sizeof digits, "%d", pos);
    std::string s = digits;
    if (w->GetStyle() & UDS_NOTHOUSANDS) return s;
    // Skips the minus sign so that no comma follows it: -123456 becomes -123,456, not -,123,456.
    // Inserting from the right keeps the remaining indexes valid.
    const size_t first = (s[0] == '-') ? 1 : 0;
    for (int i = static_cast<int>(s.size()) - 3; i > static_cast<int>(first); i -= 3)
      s.insert(static_cast<size_t>(i), ",");
    return s;
  }

  void WriteBuddy(CWnd* w) {
    if (!(w->GetStyle() & UDS_SETBUDDYINT)) return;
    if (CWnd* b = CWnd::FromHandle(buddy)) {
      const std::string text = Format(w);
      // Text that already matches is not set again, which spares the buddy a needless change.
      if (b->GetWindowText() != text) b->SetWindowText(text);
    }
  }

  // Takes the position from a buddy that shows it; answers false when its text is no
  // number in the range (the position stays).
  bool ReadBuddy(CWnd* w) {
    if (!(w->GetStyle() & UDS_SETBUDDYINT)) return true;
    CWnd* b = CWnd::FromHandle(buddy);
    if (!b) return true;
    std::string text;
    // Drops the separators that Format inserts, so 1,234 reads back as 1234.
    for (char c : b->GetWindowText())
      if (c != ',' && c != ' ') text += c;
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, base == 16 ? 16 : 10);
    // The whole text must parse: 12a fails in base 10 but is 298 in base 16. A number outside the
    // range is rejected here, not clamped.
    if (!end || *end != '\0' || v < Low() || v > High()) return false;
    pos = static_cast<int>(v);
    return true;
  }

  // Answers +1, -1, or 0 outside the control. The halves are split with the same integer division
  // as in Paint, so a click hits the arrow drawn there: at height 21, rows 0 to 9 are up and 10 to
  // 20 down.
  int PartAt(CWnd* w, CPoint p) const {
    CRect rc;
    w->GetClientRect(&rc);
    if (!rc.PtInRect(p)) return 0;
    if (w->GetStyle() & UDS_HORZ) return p.x >= rc.left + rc.Width() / 2 ? 1 : -1;
    return p.y < rc.top + rc.Height() / 2 ? 1 : -1;
  }

  void StartRepeat() {
    if (!repeat) {
      repeat = std::make_unique<QTimer>();
      // Capturing this is sound because the object owns the timer, so the callback cannot outlive
      // it.
      QObject::connect(repeat.get(), &QTimer::timeout, [this] {
        CWnd* w = CWnd::FromHandle(self);
        if (!w || !pressed) return;
        repeat->setInterval(100);
        Step(w, pressed);
      });
    }
    // Each press starts again with the long delay of 400 ms; the first tick shortens it to 100 ms
    // for the rest of the hold.
    repeat->setInterval(400);
    repeat->start();
  }

  void Stop(CWnd* w) {
    if (repeat) repeat->stop();
    if (pressed) {
      pressed = 0;
      w->Invalidate();
    }
  }

  void Paint(CWnd* w) {
    CPaintDC dc(w);
    CRect rc;
    w->GetClientRect(&rc);
    const bool horz = (w->GetStyle() & UDS_HORZ) != 0;
    CRect first = rc, second = rc;  // up (or right) first
    if (horz) {
      second.right = rc.left + rc.Width() / 2;
      first.left = second.right;
    } else {
      first.bottom = rc.top + rc.Height() / 2;
      second.top = first.bottom;
    }
    const COLORREF arrow = GetSysColor(w->IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int part : {1, -1}) {
      const CRect& r = part == 1 ? first : second;
      dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
      ctl::DrawRaisedEdge(dc, r, pressed == part);
      ctl::DrawArrow(dc, r, horz ? (part == 1 ? 3 : 2) : (part == 1 ? 0 : 1), arrow);
    }
  }
};

}  // namespace

// Searches the buddy's siblings for an enabled control with UDS_ARROWKEYS attached to it, so both
// must share a parent. True means that such a control was found, even if Step then changed nothing
// at a bound.
bool UpDownArrowKey(HWND buddy, UINT vk) {
  if (vk != VK_UP && vk != VK_DOWN) return false;
  CWnd* b = CWnd::FromHandle(buddy);
  CWnd* parent = b ? b->GetParent() : nullptr;
  if (!parent) return false;
  for (CWnd* c = parent->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
    UpDownClass* ud = UpDownClass::Of(c->m_hWnd);
    if (!ud || ud->buddy != buddy || !(c->GetStyle() & UDS_ARROWKEYS) || !c->IsWindowEnabled()) continue;
    ud->Step(c, vk == VK_UP ? 1 : -1);
    return true;
  }
  return false;
}

void RegisterUpDownClass() {
  RegisterWindowClass(kUpDownClass,
                      WindowClassInfo{[] { return std::make_unique<UpDownClass>(); }, &MakePlaceholderSpin});
}

}  // namespace vqui

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(kUpDownClass, nullptr, dwStyle, rect, pParentWnd, nID);
}

// Returns the previous buddy; passing null detaches the current one.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
  return CWnd::FromHandle(reinterpret_cast<HWND>(
      SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy ? pWndBuddy->m_hWnd : nullptr))));
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
  return CWnd::FromHandle(
      reinterpret_cast<HWND>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETBUDDY)));
}

int CSpinButtonCtrl::SetBase(int nBase) {
  return static_cast<int>(SendMessage(UDM_SETBASE, static_cast<WPARAM>(nBase)));
}
UINT CSpinButtonCtrl::GetBase() const {
  return static_cast<UINT>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETBASE));
}

void CSpinButtonCtrl::SetRange(short nLower, short nUpper) {
  SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nUpper), static_cast<WORD>(nLower)));
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
  // Widening through intptr_t keeps the sign of a negative lower bound, which Proc undoes with the
  // reverse casts.
  SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(static_cast<intptr_t>(nLower)), nUpper);
}

DWORD CSpinButtonCtrl::GetRange() const {
  return static_cast<DWORD>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETRANGE));
}

void CSpinButtonCtrl::GetRange(int& nLower, int& nUpper) const {
  const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nLower),
                                                  reinterpret_cast<LPARAM>(&nUpper));
}

int CSpinButtonCtrl::SetPos(int nPos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, nPos)); }

int CSpinButtonCtrl::GetPos() const {
  return static_cast<int>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETPOS));
}

int CSpinButtonCtrl::GetPos32(BOOL* lpbError) const {
  // A local flag receives the error, so the caller may pass null when it does not care.
  BOOL error = FALSE;
  const int p = static_cast<int>(
      const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)));
  if (lpbError) *lpbError = error;
  return p;
}
