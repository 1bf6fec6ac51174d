// Drawing and text helpers shared by the controls.
#include <algorithm>
#include <cstring>

#include "platform/ui/private/ctl_impl.h"

namespace vqui {
namespace ctl {

CFont* ControlFont(CWnd* w) {
  CFont* f = w ? w->GetFont() : nullptr;
  if (f && f->m_hObject) return f;
  return CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

int LineHeight(CFont* font) {
  CDC dc;
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  if (old) dc.SelectObject(old);
  return std::max<int>(1, tm.tmHeight);
}

int TextWidth(CFont* font, const std::string& text) {
  if (text.empty()) return 0;
  CDC dc;
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  const int cx = dc.GetTextExtent(text).cx;
  if (old) dc.SelectObject(old);
  return cx;
}

void DrawSunkenEdge(CDC& dc, CRect r) {
  dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  r.DeflateRect(1, 1);
  dc.Draw3dRect(&r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
}

void DrawRaisedEdge(CDC& dc, CRect r, bool pressed) {
  if (pressed) {
    dc.Draw3dRect(&r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    r.DeflateRect(1, 1);
    dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
    return;
  }
  dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  r.DeflateRect(1, 1);
  dc.Draw3dRect(&r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void DrawFocusRect(CDC& dc, const CRect& r) {
  if (r.Width() < 2 || r.Height() < 2) return;
  const COLORREF c = GetSysColor(COLOR_WINDOWTEXT);
  for (int x = r.left; x < r.right; x += 2) {
    dc.SetPixel(x, r.top, c);
    dc.SetPixel(x, r.bottom - 1, c);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    dc.SetPixel(r.left, y, c);
    dc.SetPixel(r.right - 1, y, c);
  }
}

void DrawArrow(CDC& dc, const CRect& r, int direction, COLORREF color) {
  const int size = std::max(2, std::min(r.Width(), r.Height()) / 3);
  const CPoint c = r.CenterPoint();
  POINT pts[3];
  switch (direction) {
    case 0:
      pts[0] = {c.x - size, c.y + size / 2};
      pts[1] = {c.x + size, c.y + size / 2};
      pts[2] = {c.x, c.y - size / 2};
      break;
    case 1:
      pts[0] = {c.x - size, c.y - size / 2};
      pts[1] = {c.x + size, c.y - size / 2};
      pts[2] = {c.x, c.y + size / 2};
      break;
    case 2:
      pts[0] = {c.x + size / 2, c.y - size};
      pts[1] = {c.x + size / 2, c.y + size};
      pts[2] = {c.x - size / 2, c.y};
      break;
    default:
      pts[0] = {c.x - size / 2, c.y - size};
      pts[1] = {c.x - size / 2, c.y + size};
      pts[2] = {c.x + size / 2, c.y};
      break;
  }
  CPen pen(PS_SOLID, 1, color);
  CBrush brush(color);
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Polygon(pts, 3);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

// ---- the vertical scroll bar -------------------------------------------------------------

void VScroll::Clamp() { pos = std::max(0, std::min(pos, MaxPos())); }

CRect VScroll::UpArrow() const {
  return CRect(bar.left, bar.top, bar.right, bar.top + std::min(bar.Width(), bar.Height() / 2));
}

CRect VScroll::DownArrow() const {
  return CRect(bar.left, bar.bottom - std::min(bar.Width(), bar.Height() / 2), bar.right, bar.bottom);
}

CRect VScroll::Thumb() const {
  const CRect up = UpArrow(), down = DownArrow();
  const int track = down.top - up.bottom;
  if (range <= page || track <= 0) return CRect(bar.left, up.bottom, bar.right, up.bottom);
  const int length = std::max(8, static_cast<int>(static_cast<long long>(track) * page / range));
  const int room = track - length;
  const int top =
      up.bottom + (MaxPos() > 0 ? static_cast<int>(static_cast<long long>(room) * pos / MaxPos()) : 0);
  return CRect(bar.left, top, bar.right, top + length);
}

void VScroll::Draw(CDC& dc) const {
  if (bar.IsRectEmpty()) return;
  dc.FillSolidRect(&bar, GetSysColor(COLOR_3DLIGHT));
  const COLORREF arrow = range > page ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
  for (const CRect& r : {UpArrow(), DownArrow()}) {
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    DrawRaisedEdge(dc, r);
  }
  DrawArrow(dc, UpArrow(), 0, arrow);
  DrawArrow(dc, DownArrow(), 1, arrow);
  if (range > page) {
    const CRect t = Thumb();
    dc.FillSolidRect(&t, GetSysColor(COLOR_BTNFACE));
    DrawRaisedEdge(dc, t);
  }
}

int VScroll::HitTest(POINT p) const {
  if (bar.IsRectEmpty() || !bar.PtInRect(p)) return 0;
  if (UpArrow().PtInRect(p)) return -1;
  if (DownArrow().PtInRect(p)) return 1;
  const CRect t = Thumb();
  if (t.PtInRect(p)) return 3;
  return p.y < t.top ? -2 : 2;
}

bool VScroll::Press(CWnd* w, POINT p, int* grab, int* next) const {
  const int hit = HitTest(p);
  if (hit == 0) return false;
  if (hit == 3) {
    if (grab) *grab = p.y - Thumb().top;
    w->SetCapture();
    return true;
  }
  if (next)
    *next = pos + (hit == -1 ? -1 : hit == 1 ? 1 : (hit < 0 ? -std::max(1, page) : std::max(1, page)));
  return true;
}

int VScroll::PosForThumb(int y, int grabY) const {
  const CRect up = UpArrow(), down = DownArrow(), t = Thumb();
  const int room = (down.top - up.bottom) - t.Height();
  if (room <= 0 || MaxPos() == 0) return 0;
  const int top = y - grabY - up.bottom;
  const int p = static_cast<int>((static_cast<long long>(top) * MaxPos() + room / 2) / room);
  return std::max(0, std::min(p, MaxPos()));
}

int WheelSteps(WPARAM wParam) {
  const short delta = static_cast<short>(HIWORD(static_cast<uintptr_t>(wParam)));
  const int steps = delta / 120;
  return steps != 0 ? steps : (delta > 0 ? 1 : (delta < 0 ? -1 : 0));
}

// ---- text ----------------------------------------------------------------------------------

namespace {
unsigned char Fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
}  // namespace

int CompareNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = Fold(static_cast<unsigned char>(a[i])),
                        y = Fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

int CopyText(const std::string& text, char* buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  const int n = std::min(maxCount - 1, static_cast<int>(text.size()));
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

}  // namespace ctl
}  // namespace vqui
