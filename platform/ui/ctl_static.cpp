// The static control: text, frames, rectangles, etched lines, pictures, owner drawing.
#include <QWidget>
#include <cstdlib>

#include "platform/ui/icon.h"
#include "platform/ui/private/ctl_impl.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/wnddc.h"

// Implements a static control: a window procedure answers its messages and paints it, and a thin
// CStatic class wraps those messages for callers. Proc keeps the current picture handles and
// passes them to the paint helpers, while the low style bits choose what Paint draws. Setters
// change a handle or the text and invalidate, so drawing happens only in response to WM_PAINT.
// Owner-drawn statics leave that path early: the parent gets WM_DRAWITEM, and when it is
// reflected, CStatic::OnChildNotify calls DrawItem. RegisterStaticClass has to run before windows
// of this class can be created.
IMPLEMENT_DYNAMIC(CStatic, CWnd)

namespace vqui {
namespace {

// Holds the picture state of one window, so an object must not be shared between two statics.
class StaticClass : public WindowClass {
 public:
  // Handles set through messages are only borrowed: nothing here deletes them, so the caller must
  // keep a picture alive while the control shows it.
  HBITMAP bitmap = nullptr;
  HICON icon = nullptr;
  CBitmap loaded;  // the picture a template names ("#id")

  // Returns true once a message is answered, with *result filled where there is a value to give,
  // and false for messages it merely observes or does not know. The style is read afresh on each
  // call, so style changes take effect at the next message, except for what WM_CREATE settles
  // once.
  bool Proc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const DWORD style = w->GetStyle();
    const DWORD type = style & SS_TYPEMASK;
    switch (message) {
      case WM_CREATE: {
        // Without SS_NOTIFY a static lets the mouse through to what lies under it.
        if (!(style & SS_NOTIFY))
          if (QWidget* c = vqui::ClientWidgetOf(w)) c->setAttribute(Qt::WA_TransparentForMouseEvents);
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The window text "#132" gives id 132. Text without the leading '#', or with no digits
        // after it, gives 0, which means no picture.
        const UINT id = cs && cs->lpszName && cs->lpszName[0] == '#'
                            ? static_cast<UINT>(std::strtoul(cs->lpszName + 1, nullptr, 10))
                            : 0;
        if (type == SS_BITMAP && id && loaded.LoadBitmap(id)) {
          // The handle stays valid because loaded, a member, goes on holding the bitmap even after
          // STM_SETIMAGE replaces the one shown.
          bitmap = loaded;
          if (!(style & SS_CENTERIMAGE)) FitToImage(w);
        } else if (type == SS_ICON && id) {
          icon = LoadIcon(nullptr, MAKEINTRESOURCE(id));
          if (icon && !(style & SS_CENTERIMAGE)) FitToImage(w);
        }
        return false;
      }
      case WM_SETTEXT:
        *result = BaseWindowProc(w, message, wParam, lParam);
        w->Invalidate();
        return true;
      // The text colour depends on the enabled state, so a change needs a repaint.
      case WM_ENABLE: w->Invalidate(); return false;
      // Claims the erase without drawing, since Paint fills the whole client area itself; erasing
      // first would only add flicker. An owner-drawn static gets no fill, so its DrawItem must
      // paint the background too.
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(w, type); return true;
      case WM_GETDLGCODE: *result = DLGC_STATIC; return true;
      case WM_LBUTTONDOWN:
        if (style & SS_NOTIFY) NotifyParent(w, STN_CLICKED);
        return true;
      case WM_LBUTTONDBLCLK:
        if (style & SS_NOTIFY) NotifyParent(w, STN_DBLCLK);
        return true;
      case STM_SETIMAGE: {
        // Stays 0 for an image type other than bitmap or icon; such a request changes no handle.
        LRESULT old = 0;
        if (wParam == IMAGE_BITMAP) {
          old = reinterpret_cast<LRESULT>(bitmap);
          bitmap = reinterpret_cast<HBITMAP>(lParam);
          if (bitmap && !(style & SS_CENTERIMAGE)) FitToImage(w);
        } else if (wParam == IMAGE_ICON) {
          old = reinterpret_cast<LRESULT>(icon);
          icon = reinterpret_cast<HICON>(lParam);
          if (icon && !(style & SS_CENTERIMAGE)) FitToImage(w);
        }
        w->Invalidate();
        *result = old;
        return true;
      }
      case STM_GETIMAGE:
        *result = wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(bitmap)
                                         : (wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(icon) : 0);
        return true;
      case STM_SETICON:
        *result = reinterpret_cast<LRESULT>(icon);
        icon = reinterpret_cast<HICON>(wParam);
        w->Invalidate();
        return true;
      case STM_GETICON: *result = reinterpret_cast<LRESULT>(icon); return true;
      default: return false;
    }
  }

 private:
  // A picture's static takes the picture's size.
  void FitToImage(CWnd* w) {
    CSize size(0, 0);
    BITMAP bm{};
    if ((w->GetStyle() & SS_TYPEMASK) == SS_BITMAP) {
      if (bitmap && GetObject(bitmap, sizeof bm, &bm)) size = CSize(bm.bmWidth, bm.bmHeight);
    } else {
      size = IconSize(icon);
    }
    // An image that cannot be measured leaves the control at its present size.
    if (size.cx <= 0 || size.cy <= 0) return;
    w->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void Paint(CWnd* w, DWORD type) {
    CPaintDC dc(w);
    CRect rc;
    w->GetClientRect(&rc);
    const DWORD style = w->GetStyle();
    // The message is sent synchronously, so di and the DC may live on this stack frame; the
    // receiver must not keep either after it returns. Without a parent nothing is drawn.
    if (type == SS_OWNERDRAW) {
      DRAWITEMSTRUCT di{ODT_STATIC,
                        static_cast<UINT>(w->GetDlgCtrlID()),
                        0,
                        ODA_DRAWENTIRE,
                        w->IsWindowEnabled() ? 0u : ODS_DISABLED,
                        w->m_hWnd,
                        dc.m_hDC,
                        rc,
                        0};
      if (CWnd* parent = w->GetParent())
        parent->SendMessage(WM_DRAWITEM, static_cast<WPARAM>(w->GetDlgCtrlID()),
                            reinterpret_cast<LPARAM>(&di));
      return;
    }
    CFont* font = ctl::ControlFont(w);
    CFont* oldFont = dc.SelectObject(font);
    // Default colours go into the DC before the parent is asked, so that a WM_CTLCOLORSTATIC
    // handler can override them for the text drawn below.
    dc.SetTextColor(GetSysColor(w->IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    HBRUSH brush = ControlColor(w, WM_CTLCOLORSTATIC, &dc);
    // The colour query can run the program's own code, which may destroy this window; painting
    // stops if the handle no longer belongs to one.
    if (!CWnd::FromHandle(w->m_hWnd)) return;
    CBrush* fill = brush ? CBrush::FromHandle(brush) : nullptr;
    if (fill) dc.FillRect(&rc, fill);
    else dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    switch (type) {
      case SS_BLACKRECT: dc.FillSolidRect(&rc, GetSysColor(COLOR_WINDOWFRAME)); break;
      case SS_GRAYRECT: dc.FillSolidRect(&rc, GetSysColor(COLOR_BTNSHADOW)); break;
      case SS_WHITERECT: dc.FillSolidRect(&rc, GetSysColor(COLOR_WINDOW)); break;
      case SS_BLACKFRAME:
        dc.Draw3dRect(&rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
        break;
      case SS_GRAYFRAME:
        dc.Draw3dRect(&rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        break;
      case SS_WHITEFRAME: dc.Draw3dRect(&rc, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW)); break;
      case SS_ETCHEDHORZ:
        dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, GetSysColor(COLOR_BTNSHADOW));
        dc.FillSolidRect(rc.left, rc.top + 1, rc.Width(), 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
      case SS_ETCHEDVERT:
        dc.FillSolidRect(rc.left, rc.top, 1, rc.Height(), GetSysColor(COLOR_BTNSHADOW));
        dc.FillSolidRect(rc.left + 1, rc.top, 1, rc.Height(), GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
      case SS_ETCHEDFRAME: {
        // Two frames offset by one pixel make the groove. For a 100 by 50 client area the shadow
        // frame spans 0,0 to 99,49 and the highlight 1,1 to 100,50, so both stay inside the client
        // area.
        CRect outer(rc.left, rc.top, rc.right - 1, rc.bottom - 1);
        dc.Draw3dRect(&outer, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        CRect inner(rc.left + 1, rc.top + 1, rc.right, rc.bottom);
        dc.Draw3dRect(&inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
      }
      case SS_BITMAP: DrawBitmap(dc, rc, style); break;
      case SS_ICON: DrawIcon(dc, rc, style); break;
      default: DrawLabel(w, dc, rc, type, style); break;
    }
    // Drawn last so that neither the fill nor a picture covers the edge; shadow at the top left
    // and highlight at the bottom right make it look sunken.
    if (style & SS_SUNKEN) dc.Draw3dRect(&rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    dc.SelectObject(oldFont);
  }

  void DrawBitmap(CDC& dc, const CRect& rc, DWORD style) {
    BITMAP bm{};
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(CBitmap::FromHandle(bitmap));
    int x = 0, y = 0;
    // A 40 pixel wide bitmap in a 100 pixel control starts at x = 30. One 120 wide starts at -10,
    // so both sides are cropped equally.
    if (style & SS_CENTERIMAGE) {
      x = (rc.Width() - bm.bmWidth) / 2;
      y = (rc.Height() - bm.bmHeight) / 2;
    }
    dc.BitBlt(x, y, bm.bmWidth, bm.bmHeight, &mem, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before that DC goes away, as it belongs to someone else
    // and may be selected again at the next paint.
    mem.SelectObject(old);
  }

  void DrawIcon(CDC& dc, const CRect& rc, DWORD style) {
    if (!icon) return;
    const CSize size = IconSize(icon);
    const int x = (style & SS_CENTERIMAGE) ? (rc.Width() - size.cx) / 2 : 0;
    const int y = (style & SS_CENTERIMAGE) ? (rc.Height() - size.cy) / 2 : 0;
    // Zero width and height without DI_DEFAULTSIZE ask for the icon's own size, the one the
    // centring above assumes.
    DrawIconEx(dc.m_hDC, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
  }

  void DrawLabel(CWnd* w, CDC& dc, const CRect& rc, DWORD type, DWORD style) {
    UINT format = DT_EXPANDTABS;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    switch (type) {
      case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
      case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
      case SS_LEFTNOWORDWRAP:
      case SS_SIMPLE: format |= DT_SINGLELINE; break;
      default: format |= DT_WORDBREAK; break;
    }
    // Vertical centring works only on a single line, so word wrap is dropped, even for centred and
    // right-aligned text; line breaks in the text then no longer split it.
    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    // DrawText takes a modifiable rectangle, hence the copy.
    CRect r = rc;
    dc.DrawText(w->GetWindowText(), &r, format);
  }
};

}  // namespace

void RegisterStaticClass() {
  RegisterWindowClass(
      kStaticClass, WindowClassInfo{[] { return std::make_unique<StaticClass>(); }, &MakePlaceholderStatic});
}

}  // namespace vqui

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(kStaticClass, lpszText, dwStyle, rect, pParentWnd, nID);
}

// Returns the handle shown before, or null. Unless SS_CENTERIMAGE is set, a new bitmap also
// resizes an SS_BITMAP control to fit.
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap) {
  return reinterpret_cast<HBITMAP>(
      SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}

// The cast is needed because SendMessage is not const; STM_GETIMAGE only reads the handle.
HBITMAP CStatic::GetBitmap() const {
  return reinterpret_cast<HBITMAP>(const_cast<CStatic*>(this)->SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0));
}

HICON CStatic::SetIcon(HICON hIcon) {
  return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
}

HICON CStatic::GetIcon() const {
  return reinterpret_cast<HICON>(const_cast<CStatic*>(this)->SendMessage(STM_GETICON, 0, 0));
}

// Draws nothing by default; a derived class that uses SS_OWNERDRAW supplies the drawing.
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

// Takes WM_DRAWITEM only for the owner-drawn type and reports it handled; other notifications go
// on to CWnd. pResult may be null.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM && (GetStyle() & SS_TYPEMASK) == SS_OWNERDRAW) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
