// Device context drawing: pens and brushes on the painter, raster operations, lines,
// shapes, pixels and block transfers.
#include <QPaintEngine>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/ui/private/gdi_impl.h"

namespace vqgdi {

// ---- drawing helpers

void DCImpl::ApplyClip() {
  // Without a painter the clip simply waits in s; SetupPainter applies it when painting begins.
  if (!painter) return;
  std::optional<QRegion> region = s.clip;
  // Both clips bind at once. An empty intersection is still set as a region and blocks all
  // drawing; clipping is switched off only when neither exists.
  if (baseClip) region = region ? region->intersected(*baseClip) : *baseClip;
  if (region) painter->setClipRegion(*region);
  else painter->setClipping(false);
}

bool DCImpl::HasPen() const { return s.pen && s.pen->pen.lopnStyle != static_cast<UINT>(PS_NULL); }

bool DCImpl::HasBrush() const { return s.brush && s.brush->brush.lbStyle != BS_NULL; }

// Width 0 means one pixel under any mapping, and a width that scales down to nothing is raised to
// 1, so a pen never vanishes when zoomed out.
int DCImpl::PenDeviceWidth() const {
  const int w = s.pen ? s.pen->pen.lopnWidth.x : 0;
  if (w <= 0) return 1;
  return std::max(1, LenToDevX(w));
}

// Needs a selected pen, which callers check with HasPen. R2_BLACK and R2_WHITE are handled as
// plain colours since they ignore what is underneath. The inverting modes are left to SetRop and
// DrawRuns.
QPen DCImpl::MakePen() const {
  COLORREF color = s.pen->pen.lopnColor;
  if (s.rop2 == R2_BLACK) color = 0;
  if (s.rop2 == R2_WHITE) color = 0xFFFFFF;
  QPen pen(ToQColor(color));
  const int w = PenDeviceWidth();
  if (w <= 1) {
    // Callers see pen.width() as 0 for such a pen, so margins computed as width + 1 come to 1.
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

// Needs a selected brush. Applies the same two raster operations as MakePen, so fill and outline
// agree.
QColor DCImpl::BrushColor() const {
  if (s.rop2 == R2_BLACK) return QColor(0, 0, 0);
  if (s.rop2 == R2_WHITE) return QColor(255, 255, 255);
  return ToQColor(s.brush->brush.lbColor);
}

namespace {

// Shapes drawn once as masks and kept as runs of pixels: the same shapes are drawn on
// every redraw (a plot's frame, the rings of a 3D view), and drawing a run of one colour
// costs far less than rasterising the shape again. Integer translation leaves the pixels
// of an aliased shape as they are, so one mask serves every position.
struct ShapeRun {
  // Row, first column and length in pixels, counted from the top left corner of the mask.
  int y, x, n;
  bool pen;  // the pen's pixels, else the brush's
};

struct ShapeKeyHash {
  size_t operator()(const ShapeKey& k) const {
    size_t h = 1469598103934665603ull;
    for (int v : k.values) h = (h ^ static_cast<size_t>(v)) * 1099511628211ull;
    return h;
  }
};

using ShapeCache = std::unordered_map<ShapeKey, std::vector<ShapeRun>, ShapeKeyHash>;
// When the cache is full it is emptied as a whole, so no order of use has to be tracked. Shapes
// still in use are rasterised again at their next drawing.
constexpr size_t kShapeCacheSize = 512;
// 2097152 pixels: a shape touching 1448 by 1448 is kept, one of 1449 by 1449 is not.
constexpr int64_t kMaxKeptShapePixels = int64_t{1} << 21;

ShapeCache& Shapes() {
  // One cache per thread, so drawing on several threads needs no lock.
  thread_local ShapeCache cache;
  return cache;
}

// Opaque marks, so they come through the premultiplied format unchanged and can be compared
// exactly. Where the outline covers the fill the pen's mark wins, being drawn later.
constexpr QRgb kMaskPen = 0xFFFF0000u, kMaskBrush = 0xFF00FF00u;

// The runs of the shape drawn at (spread, spread) in a mask of size.
std::vector<ShapeRun> Rasterise(const QSize& size, int spread, const QPen& pen, const QBrush& brush,
                                const std::function<void(QPainter&, QPoint)>& draw) {
  QImage mask(size, QImage::Format_ARGB32_Premultiplied);
  mask.fill(0);
  {
    // The inner scope ends this painter before the mask's rows are read below.
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing, false);
    QPen p = pen;
    p.setColor(QColor::fromRgba(kMaskPen));
    m.setPen(p);
    m.setBrush(brush.style() == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(QColor::fromRgba(kMaskBrush)));
    draw(m, QPoint(spread, spread));
  }
  // Each row is cut into runs of equal marks, and blank pixels are skipped. Two brush pixels
  // followed by one pen pixel give a run of 2 and a run of 1, so no pixel is in two runs.
  std::vector<ShapeRun> runs;
  for (int y = 0; y < size.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    for (int x = 0; x < size.width();) {
      const QRgb c = line[x];
      if (c != kMaskPen && c != kMaskBrush) {
        ++x;
        continue;
      }
      int e = x + 1;
      while (e < size.width() && line[e] == c) ++e;
      runs.push_back(ShapeRun{y, x, e - x, c == kMaskPen});
      x = e;
    }
  }
  return runs;
}

}  // namespace

// Draws the shape from cached runs straight into the image. False means that nothing was drawn and
// the caller has to go through the painter. touched is the shape's bounds widened by spread, and
// its size becomes the size of the mask.
bool DCImpl::DrawRuns(const QRect& touched, int spread, const QPen& pen, const QBrush& brush,
                      const ShapeKey& key, const std::function<void(QPainter&, QPoint)>& draw) {
  const bool invert = s.rop2 == R2_NOT;
  if (s.rop2 == R2_XORPEN) return false;
  // Runs overwrite what is there, so translucent colours would lose their blending. Inverting uses
  // no colour and needs no such test.
  if (!invert &&
      (pen.color().alpha() != 255 || (brush.style() != Qt::NoBrush && brush.color().alpha() != 255)))
    return false;
  // A shape far larger than what it is drawn on is left to the painter, which draws only
  // what the image holds.
  if (int64_t{touched.width()} * touched.height() > kMaxKeptShapePixels) return false;
  QImage* image = DirectImage();
  QRect clip = image ? image->rect() : QRect();
  if (!image || !ClipToRect(clip)) return false;
  ShapeKey k = key;
  // Everything else that shapes the mask joins the key: pen geometry, presence of a brush, and
  // size. Colours stay out, so a recoloured shape reuses its mask. No pen is -1 to keep it apart
  // from the one-pixel pen's width of 0.
  k.values.insert(k.values.end(), {pen.style() == Qt::NoPen ? -1 : pen.width(), static_cast<int>(pen.style()),
                                   static_cast<int>(pen.capStyle()), static_cast<int>(pen.joinStyle()),
                                   brush.style() == Qt::NoBrush ? 0 : 1, touched.width(), touched.height()});
  ShapeCache& cache = Shapes();
  auto it = cache.find(k);
  if (it == cache.end()) {
    // Cleared before the new entry goes in; it is the end iterator here, so no run list in use is
    // lost.
    if (cache.size() >= kShapeCacheSize) cache.clear();
    it = cache.emplace(std::move(k), Rasterise(touched.size(), spread, pen, brush, draw)).first;
  }
  const QRgb penColor = pen.color().rgba(), brushColor = brush.color().rgba();
  ObjectData* bitmap = target == Target::Memory ? s.bitmap.get() : nullptr;
  for (const ShapeRun& run : it->second) {
    const int y = touched.y() + run.y;
    if (y < clip.top() || y > clip.bottom()) continue;
    // From here the run is half open, x0 up to but not including x1, hence the + 1 on the
    // inclusive clip.right(). A run of 5 at x 10 in a shape at 100 covers 110 to 114; with
    // clip.left() at 112 it leaves x0 = 112 and x1 = 115.
    const int x0 = std::max(touched.x() + run.x, clip.left());
    const int x1 = std::min(touched.x() + run.x + run.n, clip.right() + 1);
    if (x0 >= x1) continue;
    if (bitmap) bitmap->ClearRun(y, x0, x1);
    // Pen and brush runs are inverted alike, and as runs do not overlap each pixel turns over
    // once.
    if (invert) InvertPixels(*image, QRect(x0, y, x1 - x0, 1));
    else FillRun(*image, y, x0, x1, run.pen ? penColor : brushColor);
  }
  return true;
}

// Tries the cached runs if there is a key, then the painter, or for R2_NOT a mask that is inverted
// by hand. The callback receives a painter with pen and brush already set and the point where the
// top left of bounds goes. It may depend on nothing else about the position, or cached masks would
// be wrong elsewhere.
void DCImpl::DrawShape(const QRect& bounds, const std::function<void(QPainter&, QPoint)>& draw,
                       const ShapeKey* key, bool withBrush) {
  const QPen pen = HasPen() ? MakePen() : QPen(Qt::NoPen);
  const QBrush brush = withBrush && HasBrush() ? QBrush(BrushColor()) : QBrush(Qt::NoBrush);
  // Room for the part of the stroke that lies outside bounds, plus one pixel. The mask and the
  // area passed to CanDraw both rely on it.
  const int spread = pen.style() == Qt::NoPen ? 1 : pen.width() + 1;
  const QRect touched = bounds.adjusted(-spread, -spread, spread, spread);
  if (key && DrawRuns(touched, spread, pen, brush, *key, draw)) return;
  CanDraw(touched);
  QImage* image = s.rop2 == R2_NOT ? MutableImage(touched) : nullptr;
  const bool rgb32 =
      image && (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32 ||
                image->format() == QImage::Format_ARGB32_Premultiplied);
  // Modes other than R2_NOT come here too, as image is then null. SetRop supplies the inversion
  // where the pixels cannot be reached directly.
  if (!rgb32 || !painter->transform().isIdentity()) {
    painter->setPen(pen);
    painter->setBrush(brush);
    SetRop(true);
    draw(*painter, bounds.topLeft());
    ResetRop();
    return;
  }
  // Inverting: outline and fill overlap, and each pixel of the shape must turn over once.
  // Draw the shape as a mask, then invert what it covers.
  const QRect area = touched & image->rect();
  if (area.isEmpty()) return;
  QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(0);
  {
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing, false);
    // The shape is drawn at its device position, so the mask's origin has to be moved to the
    // area's corner.
    m.translate(-area.x(), -area.y());
    QPen white = pen;
    white.setColor(Qt::white);
    m.setPen(white);
    m.setBrush(brush.style() == Qt::NoBrush ? QBrush(Qt::NoBrush) : QBrush(Qt::white));
    draw(m, bounds.topLeft());
  }
  // The pixels are written past the painter, so its clip does not apply and is rebuilt here from
  // the same two regions as in ApplyClip.
  std::optional<QRegion> clip = s.clip;
  if (baseClip) clip = clip ? clip->intersected(*baseClip) : *baseClip;
  auto* bits = const_cast<uchar*>(image->constBits());  // not shared: no copy, the painter's own pixels
  for (int y = 0; y < area.height(); ++y) {
    const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    auto* line = reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(area.y() + y) * image->bytesPerLine());
    for (int x = 0; x < area.width(); ++x) {
      if (!qAlpha(m[x])) continue;
      if (clip && !clip->contains(QPoint(area.x() + x, area.y() + y))) continue;
      // Flips the colour bits and leaves alpha: 0xFF102030 becomes 0xFFEFDFCF, and a second
      // drawing brings it back.
      line[area.x() + x] ^= 0x00FFFFFFu;
    }
  }
}

// Takes device points, at least one of them, and needs a painter and a pen; LineTo and Polyline
// see to this. Strokes go one of three ways: cached runs, the painter, or several thin lines for
// narrow copying pens.
void DCImpl::DrawLines(const QPoint* points, int count) {
  const QPen pen = MakePen();
  const int w = pen.width();
  if (target == Target::Memory && s.bitmap && s.bitmap->tiles) {
    // The pending pixels along the segments only (a curve crosses few of the page's tiles).
    const int m = w + 1;
    // QRect needs its corners in order, hence normalized(), and the margin of w + 1 takes in the
    // pen's width around the segment.
    for (int i = 0; i + 1 < count; ++i)
      s.bitmap->ClearPixels(QRect(points[i], points[i + 1]).normalized().adjusted(-m, -m, m, m));
  }
  const bool copy = s.rop2 != R2_NOT && s.rop2 != R2_XORPEN;
  // Narrow pens join the wide ones here when inverting, since the side-by-side lines further down
  // cross each other and would turn pixels over twice.
  if (w >= 2 && (w > kNarrowWide || !copy) && count <= kMaxKeyedPoints) {
    // A wide stroke, rasterised once for its shape (the cursor line of a plot).
    QRect bounds(points[0], points[0]);
    // A QRect from a point to itself is one pixel, so the union takes in each point and is not
    // empty even for a purely horizontal line.
    for (int i = 1; i < count; ++i) bounds |= QRect(points[i], points[i]);
    // The leading 3 keeps strokes apart from frames (1) and ellipses (2). Points are entered
    // relative to bounds, so the same curve at another place finds the same mask.
    ShapeKey key{{3}};
    for (int i = 0; i < count; ++i)
      key.values.insert(key.values.end(), {points[i].x() - bounds.x(), points[i].y() - bounds.y()});
    const int spread = w + 1;
    const auto draw = [&](QPainter& p, QPoint at) {
      std::vector<QPoint> shifted(points, points + count);
      for (QPoint& q : shifted) q += at - bounds.topLeft();
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(shifted.data(), count);
    };
    if (DrawRuns(bounds.adjusted(-spread, -spread, spread, spread), spread, pen, QBrush(Qt::NoBrush), key,
                 draw))
      return;
  }
  // Left to the painter: one-pixel pens with their dash styles, wide strokes that DrawRuns
  // refused, and narrow ones in an inverting mode.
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
    // A segment at least as wide as it is high is thickened downwards and upwards, a steeper one
    // sideways, so the copies lie side by side without gaps.
    const bool isFlat = std::abs(b.x() - a.x()) >= std::abs(b.y() - a.y());
    (isFlat ? flat : steep).emplace_back(a, b);
    // Only where a flat segment meets a steep one do the shifted lines leave a notch at the joint.
    // The square spans the same offsets as the lines, such as -2 to 1 for w = 4.
    if (i > 0 && isFlat != lastFlat) corners.emplace_back(a.x() - w / 2, a.y() - w / 2, w, w);
    lastFlat = isFlat;
  }
  QPen thin(pen.color());
  thin.setWidth(0);
  thin.setCapStyle(Qt::FlatCap);
  painter->setPen(thin);
  painter->setBrush(Qt::NoBrush);
  std::vector<QLine> shifted;
  // Gives exactly w offsets: -1, 0, 1 for w = 3, and -2 to 1 for w = 4, where the extra line falls
  // on the upper or left side.
  for (int k = -(w / 2); k <= (w - 1) / 2; ++k) {
    shifted.clear();
    for (const QLine& l : flat) shifted.push_back(l.translated(0, k));
    for (const QLine& l : steep) shifted.push_back(l.translated(k, 0));
    painter->drawLines(shifted.data(), static_cast<int>(shifted.size()));
  }
  for (const QRect& r : corners) painter->fillRect(r, pen.color());
}

// Sets the painter's mode for R2_NOT and R2_XORPEN. The RasterOp modes belong to the raster
// engine, so on other engines, and when applies is false, drawing is plain source-over. Pair it
// with ResetRop.
void DCImpl::SetRop(bool applies) {
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  const bool raster = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster;
  if (applies && raster) {
    if (s.rop2 == R2_NOT) mode = QPainter::RasterOp_NotDestination;
    if (s.rop2 == R2_XORPEN) mode = QPainter::RasterOp_SourceXorDestination;
  }
  if (painter->compositionMode() != mode) painter->setCompositionMode(mode);
}

// Copies without scaling or the painter; from and to have the same size, which StretchBlt checks.
// False means that nothing was copied and the painter has to do it. The source rectangle has to
// lie wholly in its image, while the destination is simply clipped.
bool DCImpl::CopyDirect(DCImpl& source, const QRect& from, const QRect& to) {
  QImage* out = DirectImage();
  const std::shared_ptr<ObjectData>& bitmap = source.s.bitmap;
  if (!out || source.target != Target::Memory || !bitmap || bitmap->stock || !bitmap->image) return false;
  const QImage& in = *bitmap->image;
  if (in.format() != QImage::Format_RGB32 || out->format() != QImage::Format_RGB32 ||
      !in.rect().contains(from))
    return false;
  QRect area = to;
  if (!ClipToRect(area)) return false;
  area &= out->rect();
  // Clipped away entirely: there is nothing left to do, so this counts as done and the caller does
  // not try again.
  if (area.isEmpty()) return true;
  if (target == Target::Memory) s.bitmap->ClearPixels(area);
  // Moves the clipped area back into source coordinates. With from at (10, 20), to at (100, 200)
  // and the area cut to start at (105, 200), reading starts at (15, 20).
  CopyPixels(*bitmap, area.translated(from.topLeft() - to.topLeft()), *out, area.topLeft());
  return true;
}

bool DCImpl::DrawImage(int x, int y, const QImage& image, int cx, int cy) {
  if (image.isNull()) return false;
  // Only the position is mapped; cx and cy are device pixels, and zero or less means the image's
  // own size. The local target hides the member of that name.
  const QRect target(Map(x, y), QSize(cx > 0 ? cx : image.width(), cy > 0 ? cy : image.height()));
  if (!CanDraw(target)) return false;
  ResetRop();
  painter->drawImage(target, image);
  return true;
}

// A mode left behind would colour later drawing and keep FillDevice off its direct path, which
// requires source-over.
void DCImpl::ResetRop() {
  if (painter->compositionMode() != QPainter::CompositionMode_SourceOver)
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace vqgdi

using vqgdi::DCImpl;
using vqgdi::ObjectData;

// ---- lines and shapes

CPoint CDC::MoveTo(int x, int y) {
  CPoint old(m_impl->s.current);
  // Kept in logical units and mapped only in LineTo, so a change of mapping in between moves the
  // start of the next line.
  m_impl->s.current = POINT{x, y};
  return old;
}

CPoint CDC::GetCurrentPosition() const { return CPoint(m_impl->s.current); }

BOOL CDC::LineTo(int x, int y) {
  DCImpl& d = *m_impl;
  const POINT from = d.s.current;
  // The position moves on and the call is recorded before the painter is looked at, so both happen
  // on a DC that cannot draw. A missing pen still counts as success.
  d.s.current = POINT{x, y};
  if (d.recorder) d.Note(vqgdi::DrawOp::LineTo, {from, POINT{x, y}});
  if (!d.painter) return FALSE;
  if (!d.HasPen()) return TRUE;
  const QPoint line[] = {d.Map(from.x, from.y), d.Map(x, y)};
  d.DrawLines(line, 2);
  return TRUE;
}

// Neither uses nor moves the current position, unlike LineTo.
BOOL CDC::Polyline(const POINT* points, int count) {
  DCImpl& d = *m_impl;
  if (!points || count < 2) return FALSE;
  if (d.recorder) d.Note(vqgdi::DrawOp::Polyline, std::vector<POINT>(points, points + count));
  if (!d.painter) return FALSE;
  if (!d.HasPen()) return TRUE;
  QPolygon poly(count);
  for (int i = 0; i < count; ++i) poly[i] = d.Map(points[i].x, points[i].y);
  d.DrawLines(poly.constData(), count);
  return TRUE;
}

BOOL CDC::Polygon(const POINT* points, int count) {
  DCImpl& d = *m_impl;
  if (!points || count < 2) return FALSE;
  if (d.recorder) d.Note(vqgdi::DrawOp::Polygon, std::vector<POINT>(points, points + count));
  if (!d.painter) return FALSE;
  QPolygon poly(count);
  for (int i = 0; i < count; ++i) poly[i] = d.Map(points[i].x, points[i].y);
  const Qt::FillRule rule = d.s.polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  const QRect bounds = poly.boundingRect();
  // No key is passed, so polygons are not kept as runs. The shift is zero when drawing at the
  // polygon's own place; it matters when at is another point.
  d.DrawShape(bounds,
              [&](QPainter& p, QPoint at) { p.drawPolygon(poly.translated(at - bounds.topLeft()), rule); });
  return TRUE;
}

// Three ways to draw: only a fill without a pen, plain fills for a one-pixel solid pen, and
// DrawShape for wide or dashed pens. The call is recorded even without a painter.
BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
  DCImpl& d = *m_impl;
  if (d.recorder) d.Note(vqgdi::DrawOp::Rectangle, {}, RECT{left, top, right, bottom});
  if (!d.painter) return FALSE;
  const QRect r = d.MapRect(left, top, right, bottom);
  const int w = r.width(), h = r.height();
  if (w <= 0 || h <= 0) return TRUE;
  // Makes the FillDevice calls below honour an inverting mode, since FillDevice goes to the
  // painter when the mode is not source-over.
  d.SetRop(true);
  if (!d.HasPen()) {
    // Without a pen the filled area is one unit smaller in each direction.
    if (d.HasBrush() && w > 1 && h > 1) d.FillDevice(QRect(r.x(), r.y(), w - 1, h - 1), d.BrushColor());
  } else if (d.PenDeviceWidth() <= 1 && d.s.pen->pen.lopnStyle == static_cast<UINT>(PS_SOLID)) {
    // The fill and the four edges must not overlap, or inverting would cancel itself. A rectangle
    // of 10 by 6 gets an inside of 8 by 4, two rows of 10 and two columns of 4, which adds up to
    // its 60 pixels.
    if (d.HasBrush() && w > 2 && h > 2) d.FillDevice(r.adjusted(1, 1, -1, -1), d.BrushColor());
    const QColor pc = d.MakePen().color();
    d.FillDevice(QRect(r.x(), r.y(), w, 1), pc);
    if (h > 1) d.FillDevice(QRect(r.x(), r.y() + h - 1, w, 1), pc);
    if (h > 2) {
      d.FillDevice(QRect(r.x(), r.y() + 1, 1, h - 2), pc);
      if (w > 1) d.FillDevice(QRect(r.x() + w - 1, r.y() + 1, 1, h - 2), pc);
    }
  } else {
    // DrawShape sets the mode itself if it needs one.
    d.ResetRop();
    // An outline drawn by Qt reaches one pixel beyond the width given, so w - 1 ends on the last
    // column of r.
    QRect frame(r.x(), r.y(), w - 1, h - 1);
    const bool inside = d.s.pen->pen.lopnStyle == static_cast<UINT>(PS_INSIDEFRAME) && d.PenDeviceWidth() > 1;
    if (inside) {
      // Moves the middle of the stroke inwards by half the pen: for width 5 by 2 pixels, so that
      // the outer edge lies on the rectangle's own edge.
      const int in = d.PenDeviceWidth() / 2;
      frame.adjust(in, in, -in, -in);
    }
    const auto draw = [&](QPainter& q, QPoint at) {
      const QBrush brush = q.brush();
      if (brush.style() != Qt::NoBrush && w > 1 && h > 1)
        q.fillRect(QRect(at.x(), at.y(), w - 1, h - 1), brush.color());
      QPen pen = q.pen();
      if (inside) pen.setJoinStyle(Qt::MiterJoin);
      q.setPen(pen);
      q.setBrush(Qt::NoBrush);
      q.drawRect(frame.translated(at - r.topLeft()));
    };
    if (d.s.rop2 != R2_NOT && d.s.rop2 != R2_XORPEN) {
      // The inside as a fill, the frame as a shape of its own.
      if (d.HasBrush() && w > 1 && h > 1) d.FillDevice(QRect(r.x(), r.y(), w - 1, h - 1), d.BrushColor());
      // inside is part of the key because the callback changes the join style on its own, which
      // the pen seen by DrawRuns does not show. Offsets are relative to r, so position does not
      // matter.
      const vqgdi::ShapeKey key{
          {1, frame.x() - r.x(), frame.y() - r.y(), frame.width(), frame.height(), inside}};
      d.DrawShape(r, draw, &key, false);
    } else {
      // When inverting, the frame overlaps the fill, so both go into one shape whose pixels turn
      // over once.
      d.DrawShape(r, draw);
    }
  }
  d.ResetRop();
  return TRUE;
}

BOOL CDC::Rectangle(LPCRECT rect) {
  return rect ? Rectangle(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom) {
  DCImpl& d = *m_impl;
  if (d.recorder) d.Note(vqgdi::DrawOp::Ellipse, {}, RECT{left, top, right, bottom});
  if (!d.painter) return FALSE;
  const QRect r = d.MapRect(left, top, right, bottom);
  // The outline spans width - 1 by height - 1, so with one pixel or less there is no ellipse to
  // draw; this is still success.
  if (r.width() <= 1 || r.height() <= 1) return TRUE;
  const bool pen = d.HasPen();
  // The kind alone is enough, since DrawRuns adds the size and the pen to the key.
  const vqgdi::ShapeKey key{{2}};
  d.DrawShape(
      r,
      [&](QPainter& p, QPoint at) {
        if (pen) p.drawEllipse(QRect(at.x(), at.y(), r.width() - 1, r.height() - 1));
        else p.drawEllipse(QRectF(at.x(), at.y(), r.width() - 1, r.height() - 1));
      },
      &key);
  return TRUE;
}

BOOL CDC::Ellipse(LPCRECT rect) {
  return rect ? Ellipse(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

void CDC::FillRect(LPCRECT rect, CBrush* brush) {
  DCImpl& d = *m_impl;
  if (!rect || !brush) return;
  if (d.recorder) {
    d.Note(vqgdi::DrawOp::FillRect, {}, *rect);
    d.LastRecord().brush = brush->m_hObject;
    // The record takes the brush's description now as well as its handle, so it does not depend on
    // what becomes of the brush later.
    brush->GetLogBrush(&d.LastRecord().logBrush);
  }
  if (!d.painter) return;
  LOGBRUSH lb{};
  if (!brush->GetLogBrush(&lb) || lb.lbStyle == BS_NULL) return;
  d.FillDevice(d.MapRect(rect->left, rect->top, rect->right, rect->bottom), vqgdi::ToQColor(lb.lbColor));
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
  if (!rect) return;
  DCImpl& d = *m_impl;
  // The new background colour stays after the call, and is set even if nothing can be drawn.
  // FillDevice checks for the painter itself.
  SetBkColor(color);
  if (d.recorder) {
    d.Note(vqgdi::DrawOp::FillSolidRect, {}, *rect);
    d.LastRecord().color = color;
  }
  d.FillDevice(d.MapRect(rect->left, rect->top, rect->right, rect->bottom), vqgdi::ToQColor(color));
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  const RECT r{x, y, x + cx, y + cy};
  FillSolidRect(&r, color);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush) {
  DCImpl& d = *m_impl;
  if (!rect || !brush) return;
  if (d.recorder) {
    d.Note(vqgdi::DrawOp::FrameRect, {}, *rect);
    d.LastRecord().brush = brush->m_hObject;
    brush->GetLogBrush(&d.LastRecord().logBrush);
  }
  if (!d.painter) return;
  LOGBRUSH lb{};
  if (!brush->GetLogBrush(&lb) || lb.lbStyle == BS_NULL) return;
  const QRect r = d.MapRect(rect->left, rect->top, rect->right, rect->bottom);
  if (r.isEmpty()) return;
  // One logical unit thick, but at least one device pixel, and no thicker than the rectangle
  // itself.
  const int tx = std::min(r.width(), std::max(1, d.LenToDevX(1)));
  const int ty = std::min(r.height(), std::max(1, d.LenToDevY(1)));
  const QColor c = vqgdi::ToQColor(lb.lbColor);
  // The edges overlap at the corners, which does no harm with a plain colour.
  d.FillDevice(QRect(r.x(), r.y(), r.width(), ty), c);
  d.FillDevice(QRect(r.x(), r.y() + r.height() - ty, r.width(), ty), c);
  d.FillDevice(QRect(r.x(), r.y(), tx, r.height()), c);
  d.FillDevice(QRect(r.x() + r.width() - tx, r.y(), tx, r.height()), c);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
  if (rect)
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft,
               bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
  // The light edges stop one unit short, so the top right and bottom left corners belong to
  // bottomRight.
  FillSolidRect(x, y, cx - 1, 1, topLeft);
  FillSolidRect(x, y, 1, cy - 1, topLeft);
  // A negative extent reaches inwards from the far edge: x = 10 and cx = 20 give a RECT from 30 to
  // 29. This depends on MapRect accepting edges in reverse order.
  FillSolidRect(x + cx, y, -1, cy, bottomRight);
  FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color) {
  DCImpl& d = *m_impl;
  if (d.recorder) {
    d.Note(vqgdi::DrawOp::SetPixel, {POINT{x, y}});
    d.LastRecord().color = color;
  }
  if (!d.painter) return CLR_INVALID;
  // One device pixel whatever the scale, and independent of pen, brush and rop2. The colour
  // returned is the one asked for, not one read back.
  d.FillDevice(QRect(d.MapX(x), d.MapY(y), 1, 1), vqgdi::ToQColor(color));
  return color & 0x00FFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const {
  DCImpl& d = *m_impl;
  const int dx = d.MapX(x), dy = d.MapY(y);
  // Asks for this single pixel only, which spares ClearPixels on the rest of the bitmap. The
  // position is checked against the image afterwards.
  const QImage* image = d.MutableImage(QRect(dx, dy, 1, 1));
  if (!image) return CLR_INVALID;
  if (dx < 0 || dy < 0 || dx >= image->width() || dy >= image->height()) return CLR_INVALID;
  if (d.s.clip && !d.s.clip->contains(QPoint(dx, dy))) return CLR_INVALID;
  return vqgdi::FromQColor(QColor(image->pixel(dx, dy)));
}

// ---- block transfers

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
  return m_impl->PatBlt(vqgdi::DrawOp::PatBlt, x, y, width, height, rop);
}

// op is only the name under which the call is recorded, since BitBlt also ends here for operations
// other than SRCCOPY.
BOOL vqgdi::DCImpl::PatBlt(DrawOp op, int x, int y, int width, int height, DWORD rop) {
  DCImpl& d = *this;
  if (d.recorder) {
    d.Note(op, {}, RECT{x, y, x + width, y + height});
    d.LastRecord().rop = rop;
  }
  if (!d.painter) return FALSE;
  const QRect r = d.MapRect(x, y, x + width, y + height);
  if (r.isEmpty()) return TRUE;
  QPainter& p = *d.painter;
  switch (rop) {
    case BLACKNESS: d.FillDevice(r, QColor(0, 0, 0)); return TRUE;
    case WHITENESS: d.FillDevice(r, QColor(255, 255, 255)); return TRUE;
    case PATCOPY:
      // Takes the brush's own colour instead of BrushColor(), so rop2 has no influence on block
      // transfers.
      if (d.HasBrush()) d.FillDevice(r, vqgdi::ToQColor(d.s.brush->brush.lbColor));
      return TRUE;
    case DSTINVERT:
      d.CanDraw(r);
      // The inverting mode below exists only on the raster engine; elsewhere the call fails
      // instead of painting a black box.
      if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster) return FALSE;
      p.setCompositionMode(QPainter::RasterOp_NotDestination);
      p.fillRect(r, Qt::black);
      d.ResetRop();
      return TRUE;
    default: return FALSE;
  }
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop) {
  // These operations go on without the source; PatBlt returns FALSE for those it does not handle.
  if (rop != SRCCOPY) return m_impl->PatBlt(vqgdi::DrawOp::BitBlt, x, y, width, height, rop);
  return m_impl->StretchBlt(vqgdi::DrawOp::BitBlt, x, y, width, height, source, xSrc, ySrc, width, height,
                            rop);
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop) {
  return m_impl->StretchBlt(vqgdi::DrawOp::StretchBlt, x, y, width, height, source, xSrc, ySrc, srcWidth,
                            srcHeight, rop);
}

// Maps both rectangles to device pixels, works out mirroring, then copies directly or through the
// painter. Recording comes before the checks, so calls that draw nothing are recorded too.
BOOL vqgdi::DCImpl::StretchBlt(DrawOp op, int x, int y, int width, int height, CDC* source, int xSrc,
                               int ySrc, int srcWidth, int srcHeight, DWORD rop) {
  DCImpl& d = *this;
  if (d.recorder) {
    d.Note(op, {}, RECT{x, y, x + width, y + height});
    DrawRecord& r = d.LastRecord();
    r.rop = rop;
    r.srcRect = RECT{xSrc, ySrc, xSrc + srcWidth, ySrc + srcHeight};
    if (source) r.source = d.RecordNumberOf(*source->m_impl);
  }
  if (rop != SRCCOPY) return FALSE;
  if (!source || !d.painter) return FALSE;
  DCImpl& s = *source->m_impl;
  if (!s.PeekImage()) return FALSE;
  // Both edges are mapped instead of a position and a size, so neighbouring blocks share a rounded
  // edge and leave no gap between them.
  int dx0 = d.MapX(x), dx1 = d.MapX(x + width), dy0 = d.MapY(y), dy1 = d.MapY(y + height);
  int sx0 = s.MapX(xSrc), sx1 = s.MapX(xSrc + srcWidth), sy0 = s.MapY(ySrc), sy1 = s.MapY(ySrc + srcHeight);
  // Mirrored only if one of the two runs backwards; if both do, they cancel out. This has to be
  // worked out before the swaps below put the edges in order.
  const bool flipX = (dx1 < dx0) != (sx1 < sx0);
  const bool flipY = (dy1 < dy0) != (sy1 < sy0);
  if (dx0 > dx1) std::swap(dx0, dx1);
  if (dy0 > dy1) std::swap(dy0, dy1);
  if (sx0 > sx1) std::swap(sx0, sx1);
  if (sy0 > sy1) std::swap(sy0, sy1);
  if (dx0 == dx1 || dy0 == dy1 || sx0 == sx1 || sy0 == sy1) return TRUE;
  const QRect dst(dx0, dy0, dx1 - dx0, dy1 - dy0);
  const QRect src(sx0, sy0, sx1 - sx0, sy1 - sy0);
  if (!flipX && !flipY && &s != &d && dst.size() == src.size() && d.CopyDirect(s, src, dst)) return TRUE;
  d.CanDraw(dst);
  const QImage* image = s.Image();
  QPainter& p = *d.painter;
  // Copies source pixels as they are, without blending their alpha into the destination.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  // Within one DC the source may overlap the destination, so the part is copied out first and the
  // painter does not read pixels it has just written. Mirroring needs a copy as well.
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
