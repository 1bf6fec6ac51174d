// Device context mapping: logical to device coordinates, the map modes, the window and
// viewport origins and extents.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/private/gdi_impl.h"

namespace vqgdi {

namespace {

// Device coordinates handed to Qt stay well inside its integer range.
constexpr int64_t kCoordLimit = int64_t{1} << 27;

// Takes 64 bits so that the sum is formed in full first and then saturates at plus or minus
// 134217728 instead of wrapping.
int ClampCoord(int64_t v) { return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit)); }

int Abs(LONG v) { return v < 0 ? -v : v; }

}  // namespace

// Rounds to nearest with halves away from zero, where plain division would cut towards zero: 5/2
// gives (10+2)/4 = 3, -5/2 gives -3. The sign moves to the numerator first, so 7/-2 gives -4. The
// denominator must not be 0.
int64_t RoundDiv(int64_t num, int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  if (num >= 0) return (2 * num + den) / (2 * den);
  return -((-2 * num + den) / (2 * den));
}

// ---- mapping

int DCImpl::MapX(int x) const {
  // The subtraction and product run in 64 bits. With both origins 0, a window extent of 254 and a
  // viewport extent of 96, x = 127 gives 48.
  return ClampCoord(s.vpOrg.x + RoundDiv((int64_t{x} - s.winOrg.x) * s.vpExt.cx, s.winExt.cx));
}

int DCImpl::MapY(int y) const {
  return ClampCoord(s.vpOrg.y + RoundDiv((int64_t{y} - s.winOrg.y) * s.vpExt.cy, s.winExt.cy));
}

int DCImpl::UnmapX(int x) const {
  // The inverse of MapX with the extents exchanged, exact only up to rounding: at 254 to 96,
  // logical 1 maps to device 0 and comes back as 0.
  return ClampCoord(s.winOrg.x + RoundDiv((int64_t{x} - s.vpOrg.x) * s.winExt.cx, s.vpExt.cx));
}

int DCImpl::UnmapY(int y) const {
  return ClampCoord(s.winOrg.y + RoundDiv((int64_t{y} - s.vpOrg.y) * s.winExt.cy, s.vpExt.cy));
}

QRect DCImpl::MapRect(int l, int t, int r, int b) const {
  int x0 = MapX(l), x1 = MapX(r), y0 = MapY(t), y1 = MapY(b);
  // An extent of opposite sign mirrors an axis, so the mapped corners can arrive in reverse order;
  // sorting them keeps the width and height from going negative.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

int DCImpl::LenToDevX(int len) const {
  // A length has no origin and keeps its own sign whichever way the axis runs, hence the
  // magnitudes of the extents.
  return ClampCoord(RoundDiv(int64_t{len} * Abs(s.vpExt.cx), Abs(s.winExt.cx)));
}
int DCImpl::LenToDevY(int len) const {
  return ClampCoord(RoundDiv(int64_t{len} * Abs(s.vpExt.cy), Abs(s.winExt.cy)));
}
int DCImpl::LenToLogX(int len) const {
  return ClampCoord(RoundDiv(int64_t{len} * Abs(s.winExt.cx), Abs(s.vpExt.cx)));
}
int DCImpl::LenToLogY(int len) const {
  return ClampCoord(RoundDiv(int64_t{len} * Abs(s.winExt.cy), Abs(s.vpExt.cy)));
}

void DCImpl::FixIsotropic() {
  if (s.mapMode != MM_ISOTROPIC) return;
  // Equal units both ways: the viewport extent that would give the larger unit shrinks.
  const int64_t ax = int64_t{Abs(s.vpExt.cx)} * Abs(s.winExt.cy);  // compares vx/wx with vy/wy
  const int64_t ay = int64_t{Abs(s.vpExt.cy)} * Abs(s.winExt.cx);
  // Cross products compare the two scales without fractions. Window 100 x 50 with viewport 300 x
  // 100 gives ax = 15000 and ay = 10000, so cx becomes 100 * 100 / 50 = 200 and both axes scale by
  // 2. The sign of the extent is kept, and with it the axis direction.
  if (ax > ay) {
    const int v = static_cast<int>(RoundDiv(int64_t{Abs(s.winExt.cx)} * Abs(s.vpExt.cy), Abs(s.winExt.cy)));
    s.vpExt.cx = s.vpExt.cx < 0 ? -v : v;
  } else if (ay > ax) {
    const int v = static_cast<int>(RoundDiv(int64_t{Abs(s.winExt.cy)} * Abs(s.vpExt.cx), Abs(s.winExt.cx)));
    s.vpExt.cy = s.vpExt.cy < 0 ? -v : v;
  }
}

}  // namespace vqgdi

using vqgdi::DCImpl;

// ---- mapping

int CDC::SetMapMode(int mode) {
  vqgdi::DCState& s = m_impl->s;
  const int old = s.mapMode;
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  const vqgdi::DeviceCaps c = m_impl->CurrentCaps();
  // One inch is perInch logical units and dpi device units. The negative height makes logical y
  // grow upwards: at 96 dpi in MM_LOMETRIC, y = 254 lands at -96.
  auto fixed = [&](int perInch) {
    s.winExt = SIZE{perInch, perInch};
    s.vpExt = SIZE{c.dpiX, -c.dpiY};
  };
  switch (mode) {
    case MM_TEXT:
      s.winExt = SIZE{1, 1};
      s.vpExt = SIZE{1, 1};
      break;
    case MM_LOMETRIC: fixed(254); break;
    case MM_HIMETRIC: fixed(2540); break;
    case MM_LOENGLISH: fixed(100); break;
    case MM_HIENGLISH: fixed(1000); break;
    case MM_TWIPS: fixed(1440); break;
    default: break;  // the two free modes keep the extents they find
  }
  // The mode must be stored before FixIsotropic, which does nothing unless it finds MM_ISOTROPIC
  // there.
  s.mapMode = mode;
  m_impl->FixIsotropic();
  return old;
}

int CDC::GetMapMode() const { return m_impl->s.mapMode; }

CPoint CDC::SetWindowOrg(int x, int y) {
  CPoint old(m_impl->s.winOrg);
  m_impl->s.winOrg = POINT{x, y};
  return old;
}

CPoint CDC::GetWindowOrg() const { return CPoint(m_impl->s.winOrg); }

CPoint CDC::SetViewportOrg(int x, int y) {
  CPoint old(m_impl->s.vpOrg);
  m_impl->s.vpOrg = POINT{x, y};
  return old;
}

CPoint CDC::GetViewportOrg() const { return CPoint(m_impl->s.vpOrg); }

CPoint CDC::OffsetWindowOrg(int dx, int dy) {
  const POINT o = m_impl->s.winOrg;
  return SetWindowOrg(o.x + dx, o.y + dy);
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  const POINT o = m_impl->s.vpOrg;
  return SetViewportOrg(o.x + dx, o.y + dy);
}

CSize CDC::SetWindowExt(int cx, int cy) {
  vqgdi::DCState& s = m_impl->s;
  CSize old(s.winExt);
  // Both extents serve as divisors, so a zero is refused. The old extent comes back whether or not
  // the call took effect.
  if ((s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
    s.winExt = SIZE{cx, cy};
    // The correction alters the viewport extent alone and only shrinks it, so in MM_ISOTROPIC the
    // window extent belongs before the viewport extent.
    m_impl->FixIsotropic();
  }
  return old;
}

CSize CDC::GetWindowExt() const { return CSize(m_impl->s.winExt); }

CSize CDC::SetViewportExt(int cx, int cy) {
  vqgdi::DCState& s = m_impl->s;
  CSize old(s.vpExt);
  if ((s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
    s.vpExt = SIZE{cx, cy};
    m_impl->FixIsotropic();
  }
  return old;
}

CSize CDC::GetViewportExt() const { return CSize(m_impl->s.vpExt); }

namespace {

void MapPoints(const DCImpl& d, LPPOINT points, int count, bool toDevice) {
  if (!points) return;
  for (int i = 0; i < count; ++i) {
    points[i].x = toDevice ? d.MapX(points[i].x) : d.UnmapX(points[i].x);
    points[i].y = toDevice ? d.MapY(points[i].y) : d.UnmapY(points[i].y);
  }
}

// The corners are mapped one by one and not sorted, so with a mirrored axis the result can have
// top below bottom, unlike MapRect.
void MapRectCorners(const DCImpl& d, LPRECT rect, bool toDevice) {
  if (!rect) return;
  POINT corners[] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  MapPoints(d, corners, 2, toDevice);
  *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Signs are kept here, unlike in the LenTo functions: 254 x 254 in MM_LOMETRIC at 96 dpi becomes
// 96 x -96.
void MapSize(const vqgdi::DCState& s, LPSIZE size, bool toDevice) {
  if (!size) return;
  const SIZE& num = toDevice ? s.vpExt : s.winExt;
  const SIZE& den = toDevice ? s.winExt : s.vpExt;
  size->cx = static_cast<LONG>(vqgdi::RoundDiv(int64_t{size->cx} * num.cx, den.cx));
  size->cy = static_cast<LONG>(vqgdi::RoundDiv(int64_t{size->cy} * num.cy, den.cy));
}

}  // namespace

void CDC::LPtoDP(LPPOINT points, int count) const { MapPoints(*m_impl, points, count, true); }
void CDC::LPtoDP(LPRECT rect) const { MapRectCorners(*m_impl, rect, true); }
void CDC::LPtoDP(LPSIZE size) const { MapSize(m_impl->s, size, true); }
void CDC::DPtoLP(LPPOINT points, int count) const { MapPoints(*m_impl, points, count, false); }
void CDC::DPtoLP(LPRECT rect) const { MapRectCorners(*m_impl, rect, false); }
void CDC::DPtoLP(LPSIZE size) const { MapSize(m_impl->s, size, false); }
