// The button control: push buttons, check boxes, radio buttons, group boxes, owner drawing.
#include <QRegion>
#include <QWidget>
#include <vector>

#include "platform/ui/private/ctl_impl.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/wnddc.h"

// Implements the button window class and the CButton wrapper around it. ButtonClass holds the
// state of a button and answers its messages: mouse and keyboard input set the pushed look, and a
// completed press ends in Click, which updates automatic checks and then notifies the parent. The
// kind of button comes from the style bits and is read anew for each message. CButton keeps no
// state here; its methods send BM_ messages or read the style, so they see what ButtonClass holds.
IMPLEMENT_DYNAMIC(CButton, CWnd)

namespace vqui {
namespace {

// The button types are numbers within the mask, not separate flags, so the masked value has to be
// compared for equality.
DWORD TypeOf(const CWnd* w) { return w->GetStyle() & BS_TYPEMASK; }

// Owner-drawn buttons count as push buttons: they have no check, and report themselves as push
// buttons to the dialog.
bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW; }
bool IsCheck(DWORD type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

class ButtonClass : public WindowClass {
 public:
  // One of BST_UNCHECKED (0), BST_CHECKED (1) and BST_INDETERMINATE (2); Click relies on these
  // values when it cycles through three states.
  int check = BST_UNCHECKED;
  // Whether the button looks pressed. During a mouse press it also tells whether the pointer is
  // over the button, which decides if the release is a click.
  bool pushed = false;
  // Set from the mouse press until its release, or until the capture or the focus is lost.
  bool tracking = false;
  // The space bar went down while this button had the focus; a release without it is no click.
  bool spaceDown = false;
  bool focus = false;

  // Returns true when the message is dealt with here, false to leave it to the default handling.
  // Some cases do their own work and still return false, as WM_CREATE and WM_ENABLE do.
  bool Proc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const DWORD type = TypeOf(w);
    switch (message) {
      case WM_CREATE:
        // A group box lies over the area of other controls, so its widget must let mouse events
        // through to them.
        if (type == BS_GROUPBOX)
          if (QWidget* c = vqui::ClientWidgetOf(w)) c->setAttribute(Qt::WA_TransparentForMouseEvents);
        return false;
      case WM_SIZE:
      case WM_SETFONT:
        // The mask depends on both size and font. For WM_SETFONT the base procedure runs first, so
        // that ShapeGroupBox measures with the new font.
        if (type == BS_GROUPBOX) {
          *result = message == WM_SETFONT ? BaseWindowProc(w, message, wParam, lParam) : 0;
          ShapeGroupBox(w);
          return true;
        }
        return false;
      case WM_SETTEXT:
        *result = BaseWindowProc(w, message, wParam, lParam);
        // The caption's width is part of the mask, so a new text needs a new shape.
        if (type == BS_GROUPBOX) ShapeGroupBox(w);
        w->Invalidate();
        return true;
      case WM_ENABLE: w->Invalidate(); return false;
      case BM_GETCHECK: *result = (IsCheck(type) || IsRadio(type)) ? check : 0; return true;
      case BM_SETCHECK:
        if (IsCheck(type) || IsRadio(type)) {
          int next = static_cast<int>(wParam);
          // Only the three-state kinds can be indeterminate; the others take the value as checked.
          if (next == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) next = BST_CHECKED;
          if (next != check) {
            check = next;
            w->Invalidate();
          }
        }
        *result = 0;
        return true;
      // Combines check and flags in one value: checked, pushed and focused is 1 | 4 | 8 = 13.
      case BM_GETSTATE:
        *result = static_cast<LRESULT>(check | (pushed ? BST_PUSHED : 0) | (focus ? BST_FOCUS : 0));
        return true;
      case BM_SETSTATE:
        pushed = wParam != 0;
        w->Invalidate();
        return true;
      case BM_SETSTYLE:
        // Replaces the type bits only; flags such as BS_NOTIFY or BS_LEFTTEXT survive.
        w->ModifyStyle(BS_TYPEMASK, static_cast<DWORD>(wParam) & BS_TYPEMASK);
        if (lParam) w->Invalidate();
        return true;
      case BM_CLICK:
        if (w->IsWindowEnabled() && w->IsWindowVisible() && type != BS_GROUPBOX) {
          w->SetFocus();
          Click(w);
        }
        return true;
      // The second press of a double click is handled like a first one, so quick clicking counts
      // every click.
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX) return true;
        {
          // Moving the focus runs handlers that may destroy this window. The handle is copied
          // beforehand because w may not be touched until the lookup shows that it still exists.
          HWND self = w->m_hWnd;
          w->SetFocus();
          if (!CWnd::FromHandle(self)) return true;
        }
        w->SetCapture();
        tracking = true;
        SetPushed(w, true);
        return true;
      case WM_MOUSEMOVE:
        // Dragging off the button raises it and dragging back lowers it again, while the capture
        // keeps the moves coming here.
        if (tracking) {
          CRect rc;
          w->GetClientRect(&rc);
          SetPushed(w, rc.PtInRect(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) != 0);
        }
        return true;
      case WM_LBUTTONUP:
        if (tracking) {
          // The order matters: tracking ends before ReleaseCapture, which brings
          // WM_CAPTURECHANGED, and pushed is copied before SetPushed clears it. Click comes last
          // because the parent's handler may destroy the button.
          tracking = false;
          const bool inside = pushed;
          SetPushed(w, false);
          ReleaseCapture();
          if (inside) Click(w);
        }
        return true;
      // Losing the capture to another window drops the press without a click.
      case WM_CAPTURECHANGED:
        tracking = false;
        SetPushed(w, false);
        return true;
      case WM_KEYDOWN:
        // Key repeat sends this again and again; SetPushed ignores the repeats, and the click
        // waits for WM_KEYUP.
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
          spaceDown = true;
          SetPushed(w, true);
          return true;
        }
        return false;
      case WM_KEYUP:
        if (wParam == VK_SPACE && spaceDown) {
          spaceDown = false;
          SetPushed(w, false);
          Click(w);
          return true;
        }
        return false;
      // Claims the blank that belongs to the space key already handled above; other characters go
      // on to the default handling.
      case WM_CHAR: return wParam == ' ';
      case WM_SETFOCUS:
        focus = true;
        w->Invalidate();
        NoteDialogFocus(w);
        // Focus notifications are sent only to parents that asked for them with BS_NOTIFY.
        if (w->GetStyle() & BS_NOTIFY) NotifyParent(w, BN_SETFOCUS);
        return true;
      case WM_KILLFOCUS:
        focus = false;
        // Abandons a press in progress, by key or mouse, so that a later release does not click.
        spaceDown = false;
        if (tracking) {
          tracking = false;
          ReleaseCapture();
        }
        SetPushed(w, false);
        w->Invalidate();
        if (w->GetStyle() & BS_NOTIFY) NotifyParent(w, BN_KILLFOCUS);
        return true;
      // Tells the dialog's keyboard handling what kind of control this is, for instance which
      // button is the default one and which are radio buttons.
      case WM_GETDLGCODE:
        if (type == BS_GROUPBOX) *result = DLGC_STATIC;
        else if (IsRadio(type)) *result = DLGC_BUTTON | DLGC_RADIOBUTTON;
        else if (type == BS_DEFPUSHBUTTON) *result = DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        else if (IsPush(type)) *result = DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        else *result = DLGC_BUTTON;
        return true;
      // Claims the erasing as done, since Paint fills the background itself; erasing first would
      // only flicker.
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(w, type); return true;
      default: return false;
    }
  }

 private:
  void SetPushed(CWnd* w, bool on) {
    // Repaints on a real change only, which keeps mouse moves and key repeats from redrawing the
    // button.
    if (pushed == on) return;
    pushed = on;
    w->Invalidate();
  }

  // A click of the user: the automatic kinds change their check first.
  void Click(CWnd* w) {
    const DWORD type = TypeOf(w);
    if (type == BS_AUTOCHECKBOX) {
      check = check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      w->Invalidate();
    } else if (type == BS_AUTO3STATE) {
      // Cycles unchecked, checked, indeterminate: 0, 1, 2 and back to 0.
      check = (check + 1) % 3;
      w->Invalidate();
    } else if (type == BS_AUTORADIOBUTTON) {
      // Clears the other automatic radio buttons of the group by message, so each updates its own
      // state and repaint. Plain BS_RADIOBUTTON siblings are left to the program.
      for (CWnd* other : GroupOf(w)) {
        if (other == w || TypeOf(other) != BS_AUTORADIOBUTTON) continue;
        other->SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
      }
      check = BST_CHECKED;
      w->Invalidate();
    }
    // Sent after the check has changed, so a handler that asks for it gets the new value. Nothing
    // may follow, as the handler can destroy the window.
    NotifyParent(w, BN_CLICKED);
  }

  // The group of a control: from the nearest WS_GROUP sibling at or before it to the next.
  static std::vector<CWnd*> GroupOf(CWnd* w) {
    // With siblings A (WS_GROUP), B, C, D (WS_GROUP) and w = C, self is 2, first moves back to 0
    // and last stops at 3: the group is A, B, C. Without any WS_GROUP before w, it starts at the
    // first sibling.
    std::vector<CWnd*> siblings;
    for (CWnd* c = w->GetWindow(GW_HWNDFIRST); c; c = c->GetWindow(GW_HWNDNEXT)) siblings.push_back(c);
    size_t self = 0;
    while (self < siblings.size() && siblings[self] != w) ++self;
    size_t first = self;
    while (first > 0 && !(siblings[first]->GetStyle() & WS_GROUP)) --first;
    // Starts behind w, so that a WS_GROUP on w itself opens the group and does not end it.
    size_t last = self + 1;
    while (last < siblings.size() && !(siblings[last]->GetStyle() & WS_GROUP)) ++last;
    return std::vector<CWnd*>(siblings.begin() + static_cast<long>(first),
                              siblings.begin() + static_cast<long>(last));
  }

  // A group box shows its frame and caption only: the controls inside it stay visible
  // whatever the order of the windows.
  static void ShapeGroupBox(CWnd* w) {
    QWidget* c = vqui::ClientWidgetOf(w);
    if (!c) return;
    CRect rc;
    w->GetClientRect(&rc);
    const int h = ctl::LineHeight(ctl::ControlFont(w));
    // The top line runs through the middle of the caption: at 8 for a line height of 16. The
    // strips are 2 pixels wide to hold the two lines that PaintGroup draws, and the caption's
    // rectangle matches the one filled there. Change both together.
    const int top = h / 2;
    QRegion region(0, top, rc.Width(), 2);
    region += QRegion(0, rc.Height() - 2, rc.Width(), 2);
    region += QRegion(0, top, 2, rc.Height() - top);
    region += QRegion(rc.Width() - 2, top, 2, rc.Height() - top);
    const std::string text = w->GetWindowText();
    if (!text.empty()) region += QRegion(6, 0, ctl::TextWidth(ctl::ControlFont(w), text) + 6, h);
    c->setMask(region);
  }

  void Paint(CWnd* w, DWORD type) {
    // Constructed before the branches because it also validates the window; without it WM_PAINT
    // would keep coming, for owner-drawn buttons too.
    CPaintDC dc(w);
    CRect rc;
    w->GetClientRect(&rc);
    const bool enabled = w->IsWindowEnabled() != 0;
    if (type == BS_OWNERDRAW) {
      UINT state = 0;
      if (pushed) state |= ODS_SELECTED;
      if (focus) state |= ODS_FOCUS;
      if (!enabled) state |= ODS_DISABLED;
      DRAWITEMSTRUCT di{
          ODT_BUTTON, static_cast<UINT>(w->GetDlgCtrlID()), 0, ODA_DRAWENTIRE, state, w->m_hWnd, dc.m_hDC, rc,
          0};
      // The parent does the drawing or passes it back through CButton::OnChildNotify to DrawItem;
      // nothing else is painted for this type.
      if (CWnd* parent = w->GetParent())
        parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(w->GetDlgCtrlID()),
                            reinterpret_cast<LPARAM>(&di));
      return;
    }
    CFont* oldFont = dc.SelectObject(ctl::ControlFont(w));
    // Default colours are set before the parent is asked, so that its WM_CTLCOLOR handler can
    // replace them in dc.
    dc.SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc.SetBkMode(TRANSPARENT);
    HBRUSH brush = ControlColor(w, IsPush(type) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, &dc);
    if (!CWnd::FromHandle(w->m_hWnd)) return;
    // The parent's brush is used for checks, radios and group boxes; push buttons keep the button
    // face colour.
    if (brush && !IsPush(type)) dc.FillRect(&rc, CBrush::FromHandle(brush));
    else dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    const std::string text = w->GetWindowText();
    if (IsPush(type)) PaintPush(w, dc, rc, text, type);
    else if (type == BS_GROUPBOX) PaintGroup(w, dc, rc, text);
    else PaintCheck(w, dc, rc, text, type);
    dc.SelectObject(oldFont);
  }

  void PaintPush(CWnd* w, CDC& dc, CRect rc, const std::string& text, DWORD type) {
    const bool isDefault = type == BS_DEFPUSHBUTTON;
    // The default button gets an outer frame, and everything after it is drawn one pixel further
    // in.
    if (isDefault) {
      dc.Draw3dRect(&rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
      rc.DeflateRect(1, 1);
    }
    ctl::DrawRaisedEdge(dc, rc, pushed);
    CRect textRect = rc;
    textRect.DeflateRect(2, 2);
    // Text moves one pixel down and right with the pressed edge.
    if (pushed) textRect.OffsetRect(1, 1);
    UINT format = DT_CENTER;
    // DT_VCENTER works only with DT_SINGLELINE, so multi-line text wraps from the top.
    format |= (w->GetStyle() & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    dc.DrawText(text, &textRect, format);
    if (focus) {
      CRect f = rc;
      f.DeflateRect(3, 3);
      ctl::DrawFocusRect(dc, f);
    }
  }

  void PaintCheck(CWnd* w, CDC& dc, const CRect& rc, const std::string& text, DWORD type) {
    const int box = 13;
    const bool leftText = (w->GetStyle() & BS_LEFTTEXT) != 0;
    // Centres the box: in a height of 20 it starts at 3.
    const int top = rc.top + (rc.Height() - box) / 2;
    const int left = leftText ? rc.right - box : rc.left;
    CRect boxRect(left, top, left + box, top + box);
    const bool enabled = w->IsWindowEnabled() != 0;
    const COLORREF inside = (pushed || !enabled) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
    const COLORREF mark = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    if (IsRadio(type)) {
      CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      CBrush fill(inside);
      CPen* op = dc.SelectObject(&pen);
      CBrush* ob = dc.SelectObject(&fill);
      dc.Ellipse(boxRect.left, boxRect.top, boxRect.right, boxRect.bottom);
      if (check == BST_CHECKED) {
        CBrush dot(mark);
        CPen dotPen(PS_SOLID, 1, mark);
        dc.SelectObject(&dot);
        dc.SelectObject(&dotPen);
        const CPoint c = boxRect.CenterPoint();
        // Ellipse leaves out the right and bottom edge, so -2 and +3 give a dot of 5 pixels around
        // the centre.
        dc.Ellipse(c.x - 2, c.y - 2, c.x + 3, c.y + 3);
      }
      dc.SelectObject(op);
      dc.SelectObject(ob);
    } else {
      CRect r = boxRect;
      ctl::DrawSunkenEdge(dc, r);
      r.DeflateRect(2, 2);
      dc.FillSolidRect(&r, check == BST_INDETERMINATE ? GetSysColor(COLOR_3DLIGHT) : inside);
      if (check != BST_UNCHECKED) {
        CPen pen(PS_SOLID, 2, check == BST_INDETERMINATE ? GetSysColor(COLOR_BTNSHADOW) : mark);
        CPen* op = dc.SelectObject(&pen);
        // The tick goes through three points. In the 9 by 9 interior they are (1,4), (4,7) and
        // (8,1).
        dc.MoveTo(r.left + 1, r.top + r.Height() / 2);
        dc.LineTo(r.left + r.Width() / 3 + 1, r.bottom - 2);
        dc.LineTo(r.right - 1, r.top + 1);
        dc.SelectObject(op);
      }
    }
    // Leaves 4 pixels between box and text: with a width of 100 the text starts at 17, or ends at
    // 83 with BS_LEFTTEXT.
    CRect textRect = rc;
    if (leftText) textRect.right = boxRect.left - 4;
    else textRect.left = boxRect.right + 4;
    UINT format = (w->GetStyle() & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    if (leftText) format |= DT_RIGHT;
    dc.DrawText(text, &textRect, format);
    if (focus && !text.empty()) {
      CRect measured = textRect;
      // DT_CALCRECT only measures; the focus rectangle hugs the text, not the whole control.
      dc.DrawText(text, &measured, format | DT_CALCRECT);
      CRect f(textRect.left - 1, textRect.top + (textRect.Height() - measured.Height()) / 2 - 1,
              textRect.left + measured.Width() + 2, 0);
      // Right-aligned text leaves its free space on the left, so the rectangle moves by it: 43 for
      // a text of 40 in 83.
      if (format & DT_RIGHT) f.OffsetRect(textRect.Width() - measured.Width(), 0);
      f.bottom = f.top + measured.Height() + 2;
      ctl::DrawFocusRect(dc, f);
    }
  }

  void PaintGroup(CWnd* w, CDC& dc, const CRect& rc, const std::string& text) {
    const int h = ctl::LineHeight(ctl::ControlFont(w));
    CRect frame(rc.left, rc.top + h / 2, rc.right - 1, rc.bottom - 1);
    dc.Draw3dRect(&frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    // The light frame, one pixel down and right of the dark one, makes the line look engraved.
    frame.OffsetRect(1, 1);
    dc.Draw3dRect(&frame, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
    if (text.empty()) return;
    CRect t(rc.left + 6, rc.top, rc.right - 6, rc.top + h);
    CRect measured = t;
    dc.DrawText(text, &measured, DT_SINGLELINE | DT_CALCRECT);
    // Covers the frame behind the caption, 3 pixels beyond the text on either side, but never past
    // the right margin.
    CRect back(t.left, t.top, std::min<LONG>(t.right, t.left + measured.Width() + 6), t.bottom);
    dc.FillSolidRect(&back, dc.GetBkColor());
    t.left += 3;
    dc.DrawText(text, &t, DT_SINGLELINE);
  }
};

}  // namespace

// CButton::Create refers to the class by the name registered here, so this has to run before a
// button is created.
void RegisterButtonClass() {
  RegisterWindowClass(
      kButtonClass, WindowClassInfo{[] { return std::make_unique<ButtonClass>(); }, &MakePlaceholderButton});
}

}  // namespace vqui

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(kButtonClass, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// The cast is needed because SendMessage is not const; the query changes nothing.
int CButton::GetCheck() const {
  return static_cast<int>(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK));
}
void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
UINT CButton::GetState() const {
  return static_cast<UINT>(const_cast<CButton*>(this)->SendMessage(BM_GETSTATE));
}
void CButton::SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, bHighlight ? TRUE : FALSE); }
// Gives the low word of the style, so flags such as BS_NOTIFY come with the type, whereas
// SetButtonStyle changes the type alone.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
// Draws nothing by default; a derived class overrides it for BS_OWNERDRAW.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Answering TRUE marks the drawing as done. Other messages, and buttons that are not owner-drawn,
// go to the base class.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM && (GetStyle() & BS_TYPEMASK) == BS_OWNERDRAW) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
