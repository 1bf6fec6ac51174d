// The device context: targets, state, mapping, objects, clipping, lines, shapes and
// block transfers. Text is in gdi_text.cpp, printing in gdi_print.cpp.
#include <QPaintEngine>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/ui/gdi_impl.h"

namespace vqgdi {

namespace {

HandleSet<DCImpl>& LiveDCs() {
  static auto* live = new HandleSet<DCImpl>();  // outlives static destruction
  return *live;
}

// Device coordinates handed to Qt stay well inside its integer range.
constexpr int64_t kCoordLimit = int64_t{1} << 27;

int ClampCoord(int64_t v) { return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit)); }

int Abs(LONG v) { return v < 0 ? -v : v; }

}  // namespace

int64_t RoundDiv(int64_t num, int64_t den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  if (num >= 0) return (2 * num + den) / (2 * den);
  return -((-2 * num + den) / (2 * den));
}

DCImpl::DCImpl(CDC* o) : owner(o) {
  LiveDCs().Insert(this);
  Reset();
}

DCImpl::~DCImpl() {
  EndPainting();
  if (s.bitmap && s.bitmap->selectedInto == this) s.bitmap->selectedInto = nullptr;
  LiveDCs().Erase(this);
}

void DCImpl::Reset() {
  if (s.bitmap && s.bitmap->selectedInto == this) s.bitmap->selectedInto = nullptr;
  s = DCState{};
  saved.clear();
  s.pen = StockObjectData(BLACK_PEN);
  s.brush = StockObjectData(WHITE_BRUSH);
  s.font = StockObjectData(SYSTEM_FONT);
}

void DCImpl::EndPainting() {
  if (painter && painter == ownPainter.get()) {
    if (ownPainter->isActive()) ownPainter->end();
  } else if (painter) {
    painter->restore();  // a borrowed painter goes back as it came
  }
  ownPainter.reset();
  painter = nullptr;
  baseClip.reset();
}

void DCImpl::SetupPainter() {
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setRenderHint(QPainter::TextAntialiasing, true);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  ApplyClip();
}

void DCImpl::BeginOn(QPaintDevice* dev) {
  EndPainting();
  if (!dev) return;
  ownPainter = std::make_unique<QPainter>();
  if (!ownPainter->begin(dev)) {
    ownPainter.reset();
    return;
  }
  painter = ownPainter.get();
  devWidth = dev->width();
  devHeight = dev->height();
  SetupPainter();
}

void DCImpl::BindBitmap() {
  EndPainting();
  devWidth = devHeight = 0;
  if (!s.bitmap || s.bitmap->stock || !s.bitmap->image) return;
  s.bitmap->selectedInto = this;
  BeginOn(s.bitmap->image.get());
}

bool DCImpl::CanDraw() {
  if (!painter) return false;
  if (target == Target::Memory && s.bitmap) s.bitmap->ClearPixels();
  return true;
}

void DCImpl::WillFill(const QRect& r) {
  if (target != Target::Memory || !s.bitmap || !s.bitmap->clearPending || !s.bitmap->image) return;
  const QRect all = s.bitmap->image->rect();
  const bool unclipped = !s.clip || (s.clip->rectCount() == 1 && s.clip->boundingRect().contains(all));
  if (r.contains(all) && unclipped && !baseClip) s.bitmap->clearPending = false;
}

const QImage* DCImpl::Image() const { return const_cast<DCImpl*>(this)->MutableImage(); }

QImage* DCImpl::MutableImage() {
  switch (target) {
    case Target::Memory:
      if (!s.bitmap) return nullptr;
      s.bitmap->ClearPixels();
      return s.bitmap->image.get();
    case Target::Device: return dynamic_cast<QImage*>(device);
    case Target::Painter: return painter ? dynamic_cast<QImage*>(painter->device()) : nullptr;
    default: return nullptr;
  }
}

DeviceCaps DCImpl::CurrentCaps() const {
  if (!screenCaps) return caps;
  const ScreenMetrics m = GetScreenMetrics();
  DeviceCaps c;
  c.technology = DT_RASDISPLAY;
  c.horzRes = m.width;
  c.vertRes = m.height;
  c.dpiX = m.dpiX;
  c.dpiY = m.dpiY;
  return c;
}

int DCImpl::Caps(int index) const {
  const DeviceCaps c = CurrentCaps();
  switch (index) {
    case TECHNOLOGY: return c.technology;
    case HORZSIZE:
      return c.dpiX > 0 ? static_cast<int>(RoundDiv(int64_t{c.horzRes} * 254, int64_t{c.dpiX} * 10)) : 0;
    case VERTSIZE:
      return c.dpiY > 0 ? static_cast<int>(RoundDiv(int64_t{c.vertRes} * 254, int64_t{c.dpiY} * 10)) : 0;
    case HORZRES: return c.horzRes;
    case VERTRES: return c.vertRes;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case LOGPIXELSX: return c.dpiX;
    case LOGPIXELSY: return c.dpiY;
    case PHYSICALWIDTH: return c.technology == DT_RASPRINTER ? c.physWidth : 0;
    case PHYSICALHEIGHT: return c.technology == DT_RASPRINTER ? c.physHeight : 0;
    case PHYSICALOFFSETX: return c.technology == DT_RASPRINTER ? c.offsetX : 0;
    case PHYSICALOFFSETY: return c.technology == DT_RASPRINTER ? c.offsetY : 0;
    default: return 0;
  }
}

// ---- mapping

int DCImpl::MapX(int x) const {
  return ClampCoord(s.vpOrg.x + RoundDiv((int64_t{x} - s.winOrg.x) * s.vpExt.cx, s.winExt.cx));
}

int DCImpl::MapY(int y) const {
  return ClampCoord(s.vpOrg.y + RoundDiv((int64_t{y} - s.winOrg.y) * s.vpExt.cy, s.winExt.cy));
}

int DCImpl::UnmapX(int x) const {
  return ClampCoord(s.winOrg.x + RoundDiv((int64_t{x} - s.vpOrg.x) * s.winExt.cx, s.vpExt.cx));
}

int DCImpl::UnmapY(int y) const {
  return ClampCoord(s.winOrg.y + RoundDiv((int64_t{y} - s.vpOrg.y) * s.winExt.cy, s.vpExt.cy));
}

QRect DCImpl::MapRect(int l, int t, int r, int b) const {
  int x0 = MapX(l), x1 = MapX(r), y0 = MapY(t), y1 = MapY(b);
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

int DCImpl::LenToDevX(int len) const {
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
  if (ax > ay) {
    const int v = static_cast<int>(RoundDiv(int64_t{Abs(s.winExt.cx)} * Abs(s.vpExt.cy), Abs(s.winExt.cy)));
    s.vpExt.cx = s.vpExt.cx < 0 ? -v : v;
  } else if (ay > ax) {
    const int v = static_cast<int>(RoundDiv(int64_t{Abs(s.winExt.cy)} * Abs(s.vpExt.cx), Abs(s.winExt.cx)));
    s.vpExt.cy = s.vpExt.cy < 0 ? -v : v;
  }
}

// ---- drawing helpers

void DCImpl::ApplyClip() {
  if (!painter) return;
  std::optional<QRegion> region = s.clip;
  if (baseClip) region = region ? region->intersected(*baseClip) : *baseClip;
  if (region) painter->setClipRegion(*region);
  else painter->setClipping(false);
}

bool DCImpl::HasPen() const { return s.pen && s.pen->pen.lopnStyle != static_cast<UINT>(PS_NULL); }

bool DCImpl::HasBrush() const { return s.brush && s.brush->brush.lbStyle != BS_NULL; }

int DCImpl::PenDeviceWidth() const {
  const int w = s.pen ? s.pen->pen.lopnWidth.x : 0;
  if (w <= 0) return 1;
  return std::max(1, LenToDevX(w));
}

QPen DCImpl::MakePen() const {
  COLORREF color = s.pen->pen.lopnColor;
  if (s.rop2 == R2_BLACK) color = 0;
  if (s.rop2 == R2_WHITE) color = 0xFFFFFF;
  QPen pen(ToQColor(color));
  const int w = PenDeviceWidth();
  if (w <= 1) {
    pen.setWidth(0);  // one device pixel; the end point is left out
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (s.pen->pen.lopnStyle) {
      case PS_DASH: pen.setStyle(Qt::DashLine); break;
      case PS_DOT: pen.setStyle(Qt::DotLine); break;
      case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
      case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
      default: break;
    }
  } else {
    pen.setWidth(w);  // wide pens are solid with round ends and joins
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  return pen;
}

QColor DCImpl::BrushColor() const {
  if (s.rop2 == R2_BLACK) return QColor(0, 0, 0);
  if (s.rop2 == R2_WHITE) return QColor(255, 255, 255);
  return ToQColor(s.brush->brush.lbColor);
}

void DCImpl::DrawShape(const QRect& bounds, const std::function<void(QPainter&)>& draw) {
  const QPen pen = HasPen() ? MakePen() : QPen(Qt::NoPen);
  const QBrush brush = HasBrush() ? QBrush(BrushColor()) : QBrush(Qt::NoBrush);
  QImage* image = s.rop2 == R2_NOT ? MutableImage() : nullptr;
  const bool rgb32 =
      image && (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32 ||
                image->format() == QImage::Format_ARGB32_Premultiplied);
  if (!rgb32 || !painter->transform().isIdentity()) {
    painter->setPen(pen);
    painter->setBrush(brush);
    SetRop(true);
    draw(*painter);
    ResetRop();
    return;
  }
  // Inverting: outline and fill overlap, and each pixel of the shape must turn over once.
  // Draw the shape as a mask, then invert what it covers.
  const int spread = pen.style() == Qt::NoPen ? 1 : pen.width() + 1;
  const QRect area = bounds.adjusted(-spread, -spread, spread, spread) & image->rect();
  if (area.isEmpty()) return;
  QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(0);
  {
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing, false);
    m.translate(-area.x(), -area.y());
    QPen white = pen;
    white.setColor(Qt::white);
    m.setPen(white);
    m.setBrush(brush.style() == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
    draw(m);
  }
  std::optional<QRegion> clip = s.clip;
  if (baseClip) clip = clip ? clip->intersected(*baseClip) : *baseClip;
  auto* bits = const_cast<uchar*>(image->constBits());  // not shared: no copy, the painter's own pixels
  for (int y = 0; y < area.height(); ++y) {
    const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    auto* line = reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(area.y() + y) * image->bytesPerLine());
    for (int x = 0; x < area.width(); ++x) {
      if (!qAlpha(m[x])) continue;
      if (clip && !clip->contains(QPoint(area.x() + x, area.y() + y))) continue;
      line[area.x() + x] ^= 0x00FFFFFFu;
    }
  }
}

void DCImpl::DrawLines(const QPoint* points, int count) {
  const QPen pen = MakePen();
  const int w = pen.width();
  const bool copy = s.rop2 != R2_NOT && s.rop2 != R2_XORPEN;
  if (w < 2 || w > kNarrowWide || !copy) {
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    SetRop(true);
    painter->drawPolyline(points, count);
    ResetRop();
    return;
  }
  // A narrow wide pen as w one-pixel lines side by side, shifted across the run of each
  // segment, with a square of the pen's width where the run changes direction; much
  // quicker than stroking, and the same pixels on straight runs.
  std::vector<QLine> flat, steep;
  flat.reserve(static_cast<size_t>(count));
  std::vector<QRect> corners;
  bool lastFlat = true;
  for (int i = 0; i + 1 < count; ++i) {
    const QPoint a = points[i], b = points[i + 1];
    const bool isFlat = std::abs(b.x() - a.x()) >= std::abs(b.y() - a.y());
    (isFlat ? flat : steep).emplace_back(a, b);
    if (i > 0 && isFlat != lastFlat) corners.emplace_back(a.x() - w / 2, a.y() - w / 2, w, w);
    lastFlat = isFlat;
  }
  QPen thin(pen.color());
  thin.setWidth(0);
  thin.setCapStyle(Qt::FlatCap);
  painter->setPen(thin);
  painter->setBrush(Qt::NoBrush);
  std::vector<QLine> shifted;
  for (int k = -(w / 2); k <= (w - 1) / 2; ++k) {
    shifted.clear();
    for (const QLine& l : flat) shifted.push_back(l.translated(0, k));
    for (const QLine& l : steep) shifted.push_back(l.translated(k, 0));
    painter->drawLines(shifted.data(), static_cast<int>(shifted.size()));
  }
  for (const QRect& r : corners) painter->fillRect(r, pen.color());
}

void DCImpl::SetRop(bool applies) {
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  const bool raster = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
  if (applies && raster) {
    if (s.rop2 == R2_NOT) mode = QPainter::RasterOp_NotDestination;
    if (s.rop2 == R2_XORPEN) mode = QPainter::RasterOp_SourceXorDestination;
  }
  if (painter->compositionMode() != mode) painter->setCompositionMode(mode);
}

void DCImpl::ResetRop() {
  if (painter->compositionMode() != QPainter::CompositionMode_SourceOver)
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace vqgdi

using vqgdi::DCImpl;
using vqgdi::ObjectData;
using vqgdi::ObjectKind;

namespace {

// The framework object of a record that a DC lets go; records whose owner is gone stay
// with the DC so that the pointer handed back remains valid.
CGdiObject* Handback(DCImpl& dc, const std::shared_ptr<ObjectData>& old) {
  if (!old) return nullptr;
  if (!old->owner && !old->stock) dc.retired.push_back(old);
  return CGdiObject::FromHandle(old->Handle());
}

std::shared_ptr<ObjectData> DataOf(const CGdiObject* obj, ObjectKind kind) {
  if (!obj) return nullptr;
  ObjectData* d = ObjectData::FromHandle(obj->m_hObject);
  if (!d || d->kind != kind) return nullptr;
  return d->shared_from_this();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// CDC: construction and targets

CDC::CDC()
    : m_hDC(nullptr), m_hAttribDC(nullptr), m_bPrinting(FALSE), m_impl(std::make_unique<DCImpl>(this)) {}

CDC::CDC(QPaintDevice* device) : CDC() { AttachDevice(device); }

CDC::~CDC() {
  if (m_impl->inDoc) EndDoc();
  m_impl->EndPainting();
}

CDC* CDC::FromHandle(HDC dc) {
  auto* impl = reinterpret_cast<const DCImpl*>(dc);
  return impl && vqgdi::LiveDCs().Contains(impl) ? impl->owner : nullptr;
}

QPainter* CDC::GetPainter() const { return m_impl->painter; }

QPaintDevice* CDC::GetDevice() const { return m_impl->painter ? m_impl->painter->device() : nullptr; }

BOOL CDC::AttachDevice(QPaintDevice* device) {
  Detach();
  if (!device) return FALSE;
  DCImpl& d = *m_impl;
  d.target = DCImpl::Target::Device;
  d.device = device;
  d.BeginOn(device);
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(m_impl.get());
  return d.painter ? TRUE : FALSE;
}

BOOL CDC::AttachPainter(QPainter* painter, int width, int height) {
  Detach();
  if (!painter || !painter->isActive()) return FALSE;
  DCImpl& d = *m_impl;
  d.target = DCImpl::Target::Painter;
  d.painter = painter;
  painter->save();
  if (painter->hasClipping()) d.baseClip = painter->clipRegion();
  d.devWidth = width;
  d.devHeight = height;
  d.SetupPainter();
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(m_impl.get());
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  DCImpl& d = *m_impl;
  if (d.inDoc) EndDoc();
  d.EndPainting();
  d.Reset();
  d.target = DCImpl::Target::None;
  d.device = nullptr;
  d.printer = nullptr;
  d.ownPrinter.reset();
  d.preview = false;
  d.pages = 0;
  d.screenCaps = true;
  d.devWidth = d.devHeight = 0;
  m_bPrinting = FALSE;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  Detach();
  return TRUE;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  Detach();
  DCImpl& d = *m_impl;
  d.target = DCImpl::Target::Memory;
  if (dc && !dc->m_impl->screenCaps) {
    d.screenCaps = false;
    d.caps = dc->m_impl->CurrentCaps();
  }
  d.s.bitmap = vqgdi::StockBitmapData();
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(m_impl.get());
  return TRUE;
}

// ---- state

int CDC::SaveDC() {
  m_impl->saved.push_back(m_impl->s);
  return static_cast<int>(m_impl->saved.size());
}

BOOL CDC::RestoreDC(int savedDC) {
  DCImpl& d = *m_impl;
  const int count = static_cast<int>(d.saved.size());
  const int n = savedDC < 0 ? count + 1 + savedDC : savedDC;
  if (n < 1 || n > count) return FALSE;
  const std::shared_ptr<ObjectData> oldBitmap = d.s.bitmap;
  d.s = d.saved[static_cast<size_t>(n - 1)];
  d.saved.resize(static_cast<size_t>(n - 1));
  if (d.target == DCImpl::Target::Memory && d.s.bitmap != oldBitmap) {
    if (oldBitmap && oldBitmap->selectedInto == &d) oldBitmap->selectedInto = nullptr;
    d.BindBitmap();
  } else {
    d.ApplyClip();
  }
  return TRUE;
}

int CDC::GetDeviceCaps(int index) const { return m_impl->Caps(index); }

// ---- mapping

int CDC::SetMapMode(int mode) {
  vqgdi::DCState& s = m_impl->s;
  const int old = s.mapMode;
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  const vqgdi::DeviceCaps c = m_impl->CurrentCaps();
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
  if ((s.mapMode == MM_ISOTROPIC || s.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
    s.winExt = SIZE{cx, cy};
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

void MapRectCorners(const DCImpl& d, LPRECT rect, bool toDevice) {
  if (!rect) return;
  POINT corners[] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  MapPoints(d, corners, 2, toDevice);
  *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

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

// ---- objects

CPen* CDC::SelectObject(CPen* pen) {
  auto d = DataOf(pen, ObjectKind::Pen);
  if (!d) return nullptr;
  std::shared_ptr<ObjectData> old = std::move(m_impl->s.pen);
  m_impl->s.pen = std::move(d);
  return static_cast<CPen*>(Handback(*m_impl, old));
}

CBrush* CDC::SelectObject(CBrush* brush) {
  auto d = DataOf(brush, ObjectKind::Brush);
  if (!d) return nullptr;
  std::shared_ptr<ObjectData> old = std::move(m_impl->s.brush);
  m_impl->s.brush = std::move(d);
  return static_cast<CBrush*>(Handback(*m_impl, old));
}

CFont* CDC::SelectObject(CFont* font) {
  auto d = DataOf(font, ObjectKind::Font);
  if (!d) return nullptr;
  std::shared_ptr<ObjectData> old = std::move(m_impl->s.font);
  m_impl->s.font = std::move(d);
  return static_cast<CFont*>(Handback(*m_impl, old));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  DCImpl& dc = *m_impl;
  auto d = DataOf(bitmap, ObjectKind::Bitmap);
  if (!d || dc.target != DCImpl::Target::Memory) return nullptr;
  if (d->selectedInto && d->selectedInto != &dc) return nullptr;  // one memory DC at a time
  std::shared_ptr<ObjectData> old = std::move(dc.s.bitmap);
  if (old && old->selectedInto == &dc) old->selectedInto = nullptr;
  dc.s.bitmap = std::move(d);
  dc.BindBitmap();
  return static_cast<CBitmap*>(Handback(dc, old));
}

int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }

CGdiObject* CDC::SelectStockObject(int index) {
  HGDIOBJ old = SelectObject(GetStockObject(index));
  return CGdiObject::FromHandle(old);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
  ObjectData* d = ObjectData::FromHandle(object);
  if (!d) return nullptr;
  CGdiObject* obj = CGdiObject::FromHandle(object);
  CGdiObject* old = nullptr;
  switch (d->kind) {
    case ObjectKind::Pen: old = SelectObject(static_cast<CPen*>(obj)); break;
    case ObjectKind::Brush: old = SelectObject(static_cast<CBrush*>(obj)); break;
    case ObjectKind::Font: old = SelectObject(static_cast<CFont*>(obj)); break;
    case ObjectKind::Bitmap: old = SelectObject(static_cast<CBitmap*>(obj)); break;
    case ObjectKind::Region:
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(static_cast<CRgn*>(obj))));
  }
  return old ? old->m_hObject : nullptr;
}

CPen* CDC::GetCurrentPen() const {
  auto& d = m_impl->s.pen;
  return d ? static_cast<CPen*>(CGdiObject::FromHandle(d->Handle())) : nullptr;
}

CBrush* CDC::GetCurrentBrush() const {
  auto& d = m_impl->s.brush;
  return d ? static_cast<CBrush*>(CGdiObject::FromHandle(d->Handle())) : nullptr;
}

CFont* CDC::GetCurrentFont() const {
  auto& d = m_impl->s.font;
  return d ? static_cast<CFont*>(CGdiObject::FromHandle(d->Handle())) : nullptr;
}

CBitmap* CDC::GetCurrentBitmap() const {
  auto& d = m_impl->s.bitmap;
  return d ? static_cast<CBitmap*>(CGdiObject::FromHandle(d->Handle())) : nullptr;
}

// ---- attributes

COLORREF CDC::SetTextColor(COLORREF color) {
  const COLORREF old = m_impl->s.textColor;
  m_impl->s.textColor = color & 0x00FFFFFF;
  return old;
}
COLORREF CDC::GetTextColor() const { return m_impl->s.textColor; }

COLORREF CDC::SetBkColor(COLORREF color) {
  const COLORREF old = m_impl->s.bkColor;
  m_impl->s.bkColor = color & 0x00FFFFFF;
  return old;
}
COLORREF CDC::GetBkColor() const { return m_impl->s.bkColor; }

int CDC::SetBkMode(int mode) {
  const int old = m_impl->s.bkMode;
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  m_impl->s.bkMode = mode;
  return old;
}
int CDC::GetBkMode() const { return m_impl->s.bkMode; }

int CDC::SetROP2(int mode) {
  const int old = m_impl->s.rop2;
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  m_impl->s.rop2 = mode;
  return old;
}
int CDC::GetROP2() const { return m_impl->s.rop2; }

UINT CDC::SetTextAlign(UINT flags) {
  const UINT old = m_impl->s.textAlign;
  m_impl->s.textAlign = flags;
  return old;
}
UINT CDC::GetTextAlign() const { return m_impl->s.textAlign; }

int CDC::SetPolyFillMode(int mode) {
  const int old = m_impl->s.polyFillMode;
  if (mode != ALTERNATE && mode != WINDING) return 0;
  m_impl->s.polyFillMode = mode;
  return old;
}
int CDC::GetPolyFillMode() const { return m_impl->s.polyFillMode; }

// ---- clipping

namespace {
int RegionType(const std::optional<QRegion>& r) {
  if (!r) return SIMPLEREGION;
  if (r->isEmpty()) return NULLREGION;
  return r->rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}
}  // namespace

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  DCImpl& d = *m_impl;
  const QRegion r(d.MapRect(left, top, right, bottom));
  d.s.clip = d.s.clip ? d.s.clip->intersected(r) : r;
  d.ApplyClip();
  return RegionType(d.s.clip);
}

int CDC::IntersectClipRect(LPCRECT rect) {
  return rect ? IntersectClipRect(rect->left, rect->top, rect->right, rect->bottom) : ERROR;
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom) {
  DCImpl& d = *m_impl;
  const QRegion r(d.MapRect(left, top, right, bottom));
  const QRegion all = d.s.clip ? *d.s.clip : QRegion(-(1 << 26), -(1 << 26), 1 << 27, 1 << 27);
  d.s.clip = all.subtracted(r);
  d.ApplyClip();
  return RegionType(d.s.clip);
}

int CDC::SelectClipRgn(CRgn* region) {
  DCImpl& d = *m_impl;
  if (!region) {
    d.s.clip.reset();
  } else {
    RECT r{};
    if (region->GetRgnBox(&r) == ERROR) return ERROR;
    d.s.clip = QRegion(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  }
  d.ApplyClip();
  return RegionType(d.s.clip);
}

int CDC::GetClipBox(LPRECT rect) const {
  if (!rect) return ERROR;
  const DCImpl& d = *m_impl;
  QRect box(0, 0, d.devWidth, d.devHeight);
  if (d.target == DCImpl::Target::Printer || (d.devWidth == 0 && d.target == DCImpl::Target::None)) {
    box = QRect(0, 0, d.Caps(HORZRES), d.Caps(VERTRES));
  }
  if (d.s.clip) box = d.s.clip->boundingRect();
  RECT r{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  DPtoLP(&r);
  CRect n(r);
  n.NormalizeRect();
  *rect = n;
  return d.s.clip && d.s.clip->isEmpty() ? NULLREGION : SIMPLEREGION;
}

// ---- lines and shapes

CPoint CDC::MoveTo(int x, int y) {
  CPoint old(m_impl->s.current);
  m_impl->s.current = POINT{x, y};
  return old;
}

CPoint CDC::GetCurrentPosition() const { return CPoint(m_impl->s.current); }

BOOL CDC::LineTo(int x, int y) {
  DCImpl& d = *m_impl;
  const POINT from = d.s.current;
  d.s.current = POINT{x, y};
  if (!d.CanDraw()) return FALSE;
  if (!d.HasPen()) return TRUE;
  const QPoint line[] = {d.Map(from.x, from.y), d.Map(x, y)};
  d.DrawLines(line, 2);
  return TRUE;
}

BOOL CDC::Polyline(const POINT* points, int count) {
  DCImpl& d = *m_impl;
  if (!points || count < 2) return FALSE;
  if (!d.CanDraw()) return FALSE;
  if (!d.HasPen()) return TRUE;
  QPolygon poly(count);
  for (int i = 0; i < count; ++i) poly[i] = d.Map(points[i].x, points[i].y);
  d.DrawLines(poly.constData(), count);
  return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
  DCImpl& d = *m_impl;
  if (!points || count < 2) return FALSE;
  if (!d.CanDraw()) return FALSE;
  QPolygon poly(count);
  for (int i = 0; i < count; ++i) poly[i] = d.Map(points[i].x, points[i].y);
  const Qt::FillRule rule = d.s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  d.DrawShape(poly.boundingRect(), [&](QPainter& p) { p.drawPolygon(poly, rule); });
  return TRUE;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  DCImpl& d = *m_impl;
  if (!d.CanDraw()) return FALSE;
  const QRect r = d.MapRect(left, top, right, bottom);
  const int w = r.width(), h = r.height();
  if (w <= 0 || h <= 0) return TRUE;
  QPainter& p = *d.painter;
  d.SetRop(true);
  if (!d.HasPen()) {
    // Without a pen the filled area is one unit smaller in each direction.
    if (d.HasBrush() && w > 1 && h > 1) p.fillRect(QRect(r.x(), r.y(), w - 1, h - 1), d.BrushColor());
  } else if (d.PenDeviceWidth() <= 1 && d.s.pen->pen.lopnStyle == static_cast<UINT>(PS_SOLID)) {
    if (d.HasBrush() && w > 2 && h > 2) p.fillRect(r.adjusted(1, 1, -1, -1), d.BrushColor());
    const QColor pc = d.MakePen().color();
    p.fillRect(QRect(r.x(), r.y(), w, 1), pc);
    if (h > 1) p.fillRect(QRect(r.x(), r.y() + h - 1, w, 1), pc);
    if (h > 2) {
      p.fillRect(QRect(r.x(), r.y() + 1, 1, h - 2), pc);
      if (w > 1) p.fillRect(QRect(r.x() + w - 1, r.y() + 1, 1, h - 2), pc);
    }
  } else {
    d.ResetRop();
    QRect frame(r.x(), r.y(), w - 1, h - 1);
    const bool inside = d.s.pen->pen.lopnStyle == static_cast<UINT>(PS_INSIDEFRAME) && d.PenDeviceWidth() > 1;
    if (inside) {
      const int in = d.PenDeviceWidth() / 2;
      frame.adjust(in, in, -in, -in);
    }
    d.DrawShape(r, [&](QPainter& q) {
      const QBrush brush = q.brush();
      if (brush.style() != Qt::NoBrush && w > 1 && h > 1)
        q.fillRect(QRect(r.x(), r.y(), w - 1, h - 1), brush.color());
      QPen pen = q.pen();
      if (inside) pen.setJoinStyle(Qt::MiterJoin);
      q.setPen(pen);
      q.setBrush(Qt::NoBrush);
      q.drawRect(frame);
    });
  }
  d.ResetRop();
  return TRUE;
}

BOOL CDC::Rectangle(LPCRECT rect) {
  return rect ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
  DCImpl& d = *m_impl;
  if (!d.CanDraw()) return FALSE;
  const QRect r = d.MapRect(left, top, right, bottom);
  if (r.width() <= 1 || r.height() <= 1) return TRUE;
  const bool pen = d.HasPen();
  d.DrawShape(r, [&](QPainter& p) {
    if (pen) p.drawEllipse(QRect(r.x(), r.y(), r.width() - 1, r.height() - 1));
    else p.drawEllipse(QRectF(r.x(), r.y(), r.width() - 1, r.height() - 1));
  });
  return TRUE;
}

BOOL CDC::Ellipse(LPCRECT rect) {
  return rect ? Ellipse(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  DCImpl& d = *m_impl;
  if (!rect || !brush || !d.painter) return;
  LOGBRUSH lb{};
  if (!brush->GetLogBrush(&lb) || lb.lbStyle == BS_NULL) return;
  const QRect r = d.MapRect(rect->left, rect->top, rect->right, rect->bottom);
  d.WillFill(r);
  if (!r.isEmpty() && d.CanDraw()) d.painter->fillRect(r, vqgdi::ToQColor(lb.lbColor));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  if (!rect) return;
  DCImpl& d = *m_impl;
  SetBkColor(color);
  const QRect r = d.MapRect(rect->left, rect->top, rect->right, rect->bottom);
  d.WillFill(r);
  if (!r.isEmpty() && d.CanDraw()) d.painter->fillRect(r, vqgdi::ToQColor(color));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  const RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
  DCImpl& d = *m_impl;
  if (!rect || !brush || !d.CanDraw()) return;
  LOGBRUSH lb{};
  if (!brush->GetLogBrush(&lb) || lb.lbStyle == BS_NULL) return;
  const QRect r = d.MapRect(rect->left, rect->top, rect->right, rect->bottom);
  if (r.isEmpty()) return;
  const int tx = std::min(r.width(), std::max(1, d.LenToDevX(1)));
  const int ty = std::min(r.height(), std::max(1, d.LenToDevY(1)));
  const QColor c = vqgdi::ToQColor(lb.lbColor);
  QPainter& p = *d.painter;
  p.fillRect(QRect(r.x(), r.y(), r.width(), ty), c);
  p.fillRect(QRect(r.x(), r.y() + r.height() - ty, r.width(), ty), c);
  p.fillRect(QRect(r.x(), r.y(), tx, r.height()), c);
  p.fillRect(QRect(r.x() + r.width() - tx, r.y(), tx, r.height()), c);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
  if (rect)
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
               bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  DCImpl& d = *m_impl;
  if (!d.CanDraw()) return CLR_INVALID;
  d.painter->fillRect(QRect(d.MapX(x), d.MapY(y), 1, 1), vqgdi::ToQColor(color));
  return color & 0x00FFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const {
  const DCImpl& d = *m_impl;
  const QImage* image = d.Image();
  if (!image) return CLR_INVALID;
  const int dx = d.MapX(x), dy = d.MapY(y);
  if (dx < 0 || dy < 0 || dx >= image->width() || dy >= image->height()) return CLR_INVALID;
  if (d.s.clip && !d.s.clip->contains(QPoint(dx, dy))) return CLR_INVALID;
  return vqgdi::FromQColor(QColor(image->pixel(dx, dy)));
}

// ---- block transfers

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  DCImpl& d = *m_impl;
  if (!d.CanDraw()) return FALSE;
  const QRect r = d.MapRect(x, y, x + width, y + height);
  if (r.isEmpty()) return TRUE;
  QPainter& p = *d.painter;
  switch (rop) {
    case BLACKNESS: p.fillRect(r, QColor(0, 0, 0)); return TRUE;
    case WHITENESS: p.fillRect(r, QColor(255, 255, 255)); return TRUE;
    case PATCOPY:
      if (d.HasBrush()) p.fillRect(r, vqgdi::ToQColor(d.s.brush->brush.lbColor));
      return TRUE;
    case DSTINVERT:
      if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster) return FALSE;
      p.setCompositionMode(QPainter::RasterOp_NotDestination);
      p.fillRect(r, Qt::black);
      d.ResetRop();
      return TRUE;
    default: return FALSE;
  }
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
  if (rop != SRCCOPY) return PatBlt(x, y, width, height, rop);
  return StretchBlt(x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop) {
  DCImpl& d = *m_impl;
  if (rop != SRCCOPY) return FALSE;
  if (!source || !d.CanDraw()) return FALSE;
  const DCImpl& s = *source->m_impl;
  const QImage* image = s.Image();
  if (!image) return FALSE;
  int dx0 = d.MapX(x), dx1 = d.MapX(x + width), dy0 = d.MapY(y), dy1 = d.MapY(y + height);
  int sx0 = s.MapX(xSrc), sx1 = s.MapX(xSrc + srcWidth), sy0 = s.MapY(ySrc), sy1 = s.MapY(ySrc + srcHeight);
  const bool flipX = (dx1 < dx0) != (sx1 < sx0);
  const bool flipY = (dy1 < dy0) != (sy1 < sy0);
  if (dx0 > dx1) std::swap(dx0, dx1);
  if (dy0 > dy1) std::swap(dy0, dy1);
  if (sx0 > sx1) std::swap(sx0, sx1);
  if (sy0 > sy1) std::swap(sy0, sy1);
  if (dx0 == dx1 || dy0 == dy1 || sx0 == sx1 || sy0 == sy1) return TRUE;
  const QRect dst(dx0, dy0, dx1 - dx0, dy1 - dy0);
  const QRect src(sx0, sy0, sx1 - sx0, sy1 - sy0);
  QPainter& p = *d.painter;
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (flipX || flipY || &s == &d) {
    QImage part = image->copy(src);
    if (flipX || flipY) part = part.mirrored(flipX, flipY);
    p.drawImage(dst, part);
  } else if (dst.size() == src.size()) {
    p.drawImage(dst.topLeft(), *image, src);
  } else {
    p.drawImage(dst, *image, src);
  }
  d.ResetRop();
  return TRUE;
}
