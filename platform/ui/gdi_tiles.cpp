// Bitmaps whose pixels are written only when needed, and opaque fills and copies without
// a painter (see private/gdi_tiles.h).
#include "platform/ui/private/gdi_tiles.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/ui/private/gdi_qt.h"

namespace vqgdi {

namespace {

std::atomic<bool> g_fast{true};

// The painter's own pixels: constBits, as the image is not shared and the bits must stay
// those a painter may hold.
QRgb* Line(const QImage& image, int y) {
  // The offset is worked out in qsizetype, as rows times bytes per line can pass the range of int
  // in a large image. y must be a row of the image, since nothing here checks it.
  return reinterpret_cast<QRgb*>(const_cast<uchar*>(image.constBits()) +
                                 static_cast<qsizetype>(y) * image.bytesPerLine());
}

constexpr int kPattern = 1024;

// A line of one colour to copy runs from: memcpy and memcmp handle many pixels at a time.
const QRgb* Pattern(QRgb color) {
  // Each thread has its own line, so no lock is needed. The pointer stays good only until the same
  // thread asks for another colour, because the line is refilled in place.
  thread_local QRgb pattern[kPattern];
  thread_local QRgb patternColor = 0;
  thread_local bool made = false;
  if (!made || patternColor != color) {
    std::fill_n(pattern, kPattern, color);
    patternColor = color;
    made = true;
  }
  return pattern;
}

void Fill(QRgb* p, int n, QRgb color) {
  // Short runs are written directly and leave the thread's pattern as it was. A width of zero or
  // less ends here as well, with nothing written.
  if (n < 16) {
    std::fill_n(p, n, color);
    return;
  }
  const QRgb* pattern = Pattern(color);
  // A run of 2500 pixels goes out as 1024, 1024 and 452.
  for (; n > 0; n -= kPattern, p += kPattern)
    std::memcpy(p, pattern, static_cast<size_t>(std::min(n, kPattern)) * sizeof(QRgb));
}

// A page copied onto the window again is mostly what the window shows already: reading
// costs less than writing, so runs that hold their pixels are left alone.
void FillChanged(QRgb* p, int n, QRgb color) {
  const QRgb* pattern = Pattern(color);
  for (; n > 0; n -= kPattern, p += kPattern) {
    const size_t bytes = static_cast<size_t>(std::min(n, kPattern)) * sizeof(QRgb);
    // The test is made per piece, so one changed pixel in a long run rewrites at most 1024 pixels.
    if (std::memcmp(p, pattern, bytes) != 0) std::memcpy(p, pattern, bytes);
  }
}

// The run is compared as a whole and copied as a whole when a single pixel differs. The two runs
// must not overlap, as memcpy does not allow it.
void CopyChanged(QRgb* out, const QRgb* in, int n) {
  const size_t bytes = static_cast<size_t>(n) * sizeof(QRgb);
  if (std::memcmp(out, in, bytes) != 0) std::memcpy(out, in, bytes);
}

}  // namespace

bool FastPaths() { return g_fast.load(std::memory_order_relaxed); }
void SetFastPaths(bool on) { g_fast.store(on, std::memory_order_relaxed); }

// The formats in which a pixel is one 32-bit QRgb, which is what the cast in Line relies on.
bool DirectFormat(const QImage& image) {
  const QImage::Format f = image.format();
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// The divisions round up, so an image one pixel wider than two tiles gets three columns, the last
// of them mostly outside the image. No tile starts as pending: the image's own pixels count until
// a fill marks them.
PendingTiles::PendingTiles(const QSize& size)
    : cols((size.width() + kWidth - 1) / kWidth), rows((size.height() + kHeight - 1) / kHeight) {
  color.assign(static_cast<size_t>(cols) * rows, 0);
  pending.assign(static_cast<size_t>(cols) * rows, 0);
}

// Turns a pixel rectangle into inclusive tile ranges held within the grid. The outputs mean
// something only when the answer is true.
bool PendingTiles::Span(const QRect& r, int& c0, int& c1, int& r0, int& r1) const {
  if (r.isEmpty()) return false;
  c0 = std::max(0, r.left() / kWidth);
  c1 = std::min(cols - 1, r.right() / kWidth);
  r0 = std::max(0, r.top() / kHeight);
  r1 = std::min(rows - 1, r.bottom() / kHeight);
  // Division rounds toward zero, so a rectangle wholly left of or above the image would seem to
  // touch tile 0; the tests on right and bottom rule that out.
  return c0 <= c1 && r0 <= r1 && r.right() >= 0 && r.bottom() >= 0;
}

// Clips to the image but knows nothing of pending tiles. They have to be settled first, or a later
// WriteTile would paint its old colour over these pixels.
void FillPixels(QImage& image, const QRect& r, QRgb color) {
  const QRect a = r & image.rect();
  for (int y = a.top(); y <= a.bottom(); ++y) Fill(Line(image, y) + a.left(), a.width(), color);
}

// x1 is exclusive, and nothing is clipped: the caller keeps the run inside the image.
void FillRun(QImage& image, int y, int x0, int x1, QRgb color) { Fill(Line(image, y) + x0, x1 - x0, color); }

void InvertPixels(QImage& image, const QRect& r) {
  const QRect a = r & image.rect();
  for (int y = a.top(); y <= a.bottom(); ++y) {
    QRgb* p = Line(image, y) + a.left();
    // Flips the three colour bytes and keeps the top one: 0xFF102030 becomes 0xFFEFDFCF, and a
    // second pass brings it back.
    for (int x = 0; x < a.width(); ++x) p[x] ^= 0x00FFFFFFu;
  }
}

// Puts the whole bitmap in one colour without touching a pixel. Marks from earlier fills are
// dropped with the old PendingTiles, since this colour covers them all.
void SetPending(ObjectData& bitmap, QRgb color) {
  if (!bitmap.image) return;
  bitmap.tiles = std::make_unique<PendingTiles>(bitmap.image->size());
  PendingTiles& t = *bitmap.tiles;
  std::fill(t.color.begin(), t.color.end(), color);
  std::fill(t.pending.begin(), t.pending.end(), 1);
  // count has to equal the number of pending marks: the ClearPixels and ClearRun methods drop the
  // tiles when it reaches zero.
  t.count = t.cols * t.rows;
}

namespace {

QRect TileRect(int col, int row, const QRect& bounds) {
  return QRect(col * PendingTiles::kWidth, row * PendingTiles::kHeight, PendingTiles::kWidth,
               PendingTiles::kHeight) &
         bounds;
}

// Settles one tile: its colour goes into the image and its mark is taken away. A tile already
// written is left alone, so calling this twice neither repaints it nor counts it twice.
void WriteTile(ObjectData& bitmap, int col, int row) {
  PendingTiles& t = *bitmap.tiles;
  const int i = t.Index(col, row);
  if (!t.pending[i]) return;
  FillPixels(*bitmap.image, TileRect(col, row, bitmap.image->rect()), t.color[i]);
  t.pending[i] = 0;
  --t.count;
}

}  // namespace

// Makes every pixel real. Afterwards tiles is null, which readers such as CopyPixels take to mean
// that the image alone holds the truth.
void ObjectData::ClearPixels() {
  if (!tiles || !image) return;
  for (int row = 0; row < tiles->rows && tiles->count > 0; ++row)
    for (int col = 0; col < tiles->cols; ++col) WriteTile(*this, col, row);
  tiles.reset();
}

// Settles each tile that the area touches, in full, even where the area covers just a corner of
// it.
void ObjectData::ClearPixels(const QRect& area) {
  if (!tiles || !image) return;
  int c0, c1, r0, r1;
  if (!tiles->Span(area & image->rect(), c0, c1, r0, r1)) return;
  for (int row = r0; row <= r1; ++row)
    for (int col = c0; col <= c1; ++col) WriteTile(*this, col, row);
  if (tiles->count == 0) tiles.reset();
}

// The same for one row from x0 up to but not including x1. The run must be non-empty and inside
// the image, as the tile indexes are not clipped.
void ObjectData::ClearRun(int y, int x0, int x1) {
  if (!tiles) return;
  const int row = y / PendingTiles::kHeight;
  for (int col = x0 / PendingTiles::kWidth; col <= (x1 - 1) / PendingTiles::kWidth; ++col)
    if (tiles->pending[tiles->Index(col, row)]) WriteTile(*this, col, row);
  if (tiles->count == 0) tiles.reset();
}

// Large fills only mark the tiles they cover whole and write the rim around them; small ones are
// written at once.
void FillBitmap(ObjectData& bitmap, const QRect& r, QRgb color) {
  if (!bitmap.image) return;
  QImage& image = *bitmap.image;
  const QRect a = r & image.rect();
  if (a.isEmpty()) return;
  constexpr int W = PendingTiles::kWidth, H = PendingTiles::kHeight;
  // The tiles a covers whole (a tile at the image's edge is whole when a reaches that edge).
  const int c0 = (a.left() + W - 1) / W, r0 = (a.top() + H - 1) / H;
  // The ranges are half open. In an image 2W+1 wide, a fill up to the last column has right = 2W
  // and gives c1 = 3, so the narrow edge tile counts as whole; one that stops a pixel earlier
  // gives c1 = 2.
  const int c1 = a.right() == image.width() - 1 ? (a.right() + W) / W : (a.right() + 1) / W;
  const int r1 = a.bottom() == image.height() - 1 ? (a.bottom() + H) / H : (a.bottom() + 1) / H;
  if (c1 - c0 < 2 || r1 - r0 < 2) {  // a few whole tiles at most: write the pixels
    // Pending tiles that reach beyond the area must be written before the fill, or they would
    // cover it later.
    bitmap.ClearPixels(a);
    FillPixels(image, a, color);
    return;
  }
  if (!bitmap.tiles) bitmap.tiles = std::make_unique<PendingTiles>(image.size());
  PendingTiles& t = *bitmap.tiles;
  for (int row = r0; row < r1; ++row)
    for (int col = c0; col < c1; ++col) {
      const int i = t.Index(col, row);
      // A tile already pending only changes its colour, so it is not counted again. Its former
      // content needs no writing, as the fill hides all of it.
      t.count += t.pending[i] ? 0 : 1;
      t.pending[i] = 1;
      t.color[i] = color;
    }
  // The part outside the whole tiles: bands above and below, strips left and right.
  const QRect whole(c0 * W, r0 * H, (c1 - c0) * W, (r1 - r0) * H);
  const QRect inner = whole & image.rect();
  // The bands take the corners and the strips only the rows between, so no pixel is filled twice.
  // A side that is already flush gives an empty rectangle. All four end at tile borders, so
  // settling them leaves the tiles marked above alone.
  const QRect parts[] = {QRect(QPoint(a.left(), a.top()), QPoint(a.right(), inner.top() - 1)),
                         QRect(QPoint(a.left(), inner.bottom() + 1), QPoint(a.right(), a.bottom())),
                         QRect(QPoint(a.left(), inner.top()), QPoint(inner.left() - 1, inner.bottom())),
                         QRect(QPoint(inner.right() + 1, inner.top()), QPoint(a.right(), inner.bottom()))};
  for (const QRect& part : parts) {
    if (part.isEmpty()) continue;
    bitmap.ClearPixels(part);
    FillPixels(image, part, color);
  }
}

// Copies without settling the source, whose pending tiles stay pending. The caller must make sure
// that src has an image and that both rectangles lie inside their images.
void CopyPixels(const ObjectData& src, const QRect& from, QImage& dst, const QPoint& to) {
  const QImage& s = *src.image;
  const PendingTiles* t = src.tiles.get();
  // Lets out be indexed by the source's x: from 10 to 50 the shift is 40, and out[10] is the
  // target's pixel 50.
  const int shift = to.x() - from.left();
  for (int y = 0; y < from.height(); ++y) {
    const int sy = from.top() + y;
    const QRgb* in = Line(s, sy);
    QRgb* out = Line(dst, to.y() + y) + shift;
    if (!t) {
      CopyChanged(out + from.left(), in + from.left(), from.width());
      continue;
    }
    // Runs of neighbouring tiles alike: pending in one colour (filled), or written (copied).
    const int row = sy / PendingTiles::kHeight;
    int x = from.left();
    while (x <= from.right()) {
      const int i = t->Index(x / PendingTiles::kWidth, row);
      const bool pending = t->pending[i] != 0;
      const QRgb color = t->color[i];
      int end = std::min(from.right() + 1, (x / PendingTiles::kWidth + 1) * PendingTiles::kWidth);
      while (end <= from.right()) {
        const int j = t->Index(end / PendingTiles::kWidth, row);
        // The colour matters only between pending tiles; for written ones it is a leftover and
        // must not split the run.
        if ((t->pending[j] != 0) != pending || (pending && t->color[j] != color)) break;
        end = std::min(from.right() + 1, end + PendingTiles::kWidth);
      }
      // A pending tile's memory still holds old pixels, so its colour is used in place of the
      // source line.
      if (pending) FillChanged(out + x, end - x, color);
      else CopyChanged(out + x, in + x, end - x);
      x = end;
    }
  }
}

}  // namespace vqgdi
