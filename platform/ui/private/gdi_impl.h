// Internal state of a device context (shared by the gdi_*.cpp files only).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegion>
#include <QStaticText>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/private/gdi_qt.h"
#include "platform/ui/private/gdi_tiles.h"
#include "platform/ui/recdc.h"

namespace vqgdi {

// The live handles of one kind, so that stale or foreign handles are recognised.
template <class T>
class HandleSet {
 public:
  void Insert(const T* p) {
    std::lock_guard<std::mutex> lock(mutex_);
    set_.insert(p);
  }
  void Erase(const T* p) {
    std::lock_guard<std::mutex> lock(mutex_);
    set_.erase(p);
  }
  bool Contains(const T* p) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_.count(p) != 0;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_set<const T*> set_;
};

int64_t RoundDiv(int64_t num, int64_t den);
struct DCImpl;
// d records into from's list from now on (when from records).
void JoinRecording(DCImpl& d, const DCImpl& from);  // nearest, halves away from zero; den != 0
std::shared_ptr<ObjectData> StockObjectData(int index);
std::shared_ptr<ObjectData> StockBitmapData();

// A shape relative to its bounds, for the cache of rasterised shapes (gdi_draw.cpp).
struct ShapeKey {
  std::vector<int> values;
  bool operator==(const ShapeKey& o) const { return values == o.values; }
};

// Device capabilities of a DC that is not the screen (printers and their compatible DCs).
struct DeviceCaps {
  int technology = DT_RASDISPLAY;
  int horzRes = 0, vertRes = 0;
  int dpiX = 96, dpiY = 96;
  int physWidth = 0, physHeight = 0;
  int offsetX = 0, offsetY = 0;
};

// Everything SaveDC keeps.
struct DCState {
  int mapMode = MM_TEXT;
  POINT winOrg{0, 0}, vpOrg{0, 0};
  SIZE winExt{1, 1}, vpExt{1, 1};
  std::shared_ptr<ObjectData> pen, brush, font, bitmap;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  UINT textAlign = TA_LEFT | TA_TOP;
  int polyFillMode = ALTERNATE;
  POINT current{0, 0};
  std::optional<QRegion> clip;  // device units; none = the whole device
};

// A Qt font with its metrics, for one description at one device height, and the texts
// laid out in it (laying out costs more than drawing).
struct FontEntry {
  QFont font;
  QFontMetrics metrics;
  int pixelSize;  // the em height in device pixels
  mutable std::unordered_map<QString, QStaticText> texts;
  mutable std::unordered_map<QString, int> advances;

  // Draws text with the top of its cell at (x, top).
  void Draw(QPainter& p, int x, int top, const QString& text) const;
  // The text's advance in device pixels (shaping a text costs more than drawing it).
  int Advance(const QString& text) const;
};

struct DCImpl {
  enum class Target { None, Device, Painter, Memory, Printer };

  explicit DCImpl(CDC* o);
  ~DCImpl();
  // The state of a DC, for the framework's own drawing helpers.
  static DCImpl& Of(CDC& dc) { return *dc.m_impl; }

  CDC* owner;
  Target target = Target::None;
  DCState s;
  std::vector<DCState> saved;

  QPaintDevice* device = nullptr;
  std::unique_ptr<QPainter> ownPainter;
  QPainter* painter = nullptr;
  int devWidth = 0, devHeight = 0;
  std::optional<QRegion> baseClip;  // the clip of a borrowed painter

  bool screenCaps = true;  // the screen's (injectable) capabilities, else caps
  DeviceCaps caps;

  // printing
  QPrinter* printer = nullptr;
  std::unique_ptr<QPrinter> ownPrinter;
  bool preview = false;
  bool inDoc = false;
  int pages = 0;

  std::vector<std::shared_ptr<ObjectData>> retired;  // replaced objects whose owner is gone

  // recording DCs and the DCs made compatible with them (recdc.cpp)
  std::shared_ptr<Recorder> recorder;
  int recordId = 0;
  // Appends a record of op with the current state; call only when recorder is set.
  void Note(DrawOp op, std::vector<POINT> points = {}, RECT rect = {}, std::string text = {},
            UINT format = 0) const;
  DrawRecord& LastRecord() const;
  int RecordNumberOf(const DCImpl& other) const;  // -1 when other records elsewhere

  // ---- transfers (gdi_draw.cpp), recorded as op
  BOOL PatBlt(DrawOp op, int x, int y, int width, int height, DWORD rop);
  BOOL StretchBlt(DrawOp op, int x, int y, int width, int height, CDC* source, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, DWORD rop);

  mutable std::shared_ptr<const FontEntry> fontCache;
  mutable const ObjectData* fontCacheData = nullptr;
  mutable LOGFONT fontCacheLog{};
  mutable int fontCacheHeight = 0;

  // ---- set-up
  void Reset();                     // defaults, no painter
  void EndPainting();               // ends an own painter, gives back a borrowed one
  void BeginOn(QPaintDevice* dev);  // an own painter on dev
  void SetupPainter();
  void BindBitmap();  // memory DCs: paint on the selected bitmap
  // Whether there is something to draw on; a bitmap's pending pixels are written first,
  // all of them or those of the device area that the drawing touches.
  bool CanDraw();
  bool CanDraw(const QRect& area);
  const QImage* Image() const;  // the pixels this DC draws on, when it has them
  QImage* MutableImage();
  QImage* MutableImage(const QRect& area);  // writing the pending pixels of that area only
  const QImage* PeekImage() const;          // pending pixels left as they are
  // The image the direct pixel paths may write (32-bit, fast paths on), pending pixels left
  // as they are; null when there is none.
  QImage* DirectImage();
  // The device rectangle r within the clip; false when the clip is not one rectangle.
  bool ClipToRect(QRect& r) const;
  // An opaque or painter fill of device rectangle r with the painter's current mode.
  void FillDevice(const QRect& r, const QColor& color);
  int Caps(int index) const;
  DeviceCaps CurrentCaps() const;

  // ---- mapping
  int MapX(int x) const;
  int MapY(int y) const;
  QPoint Map(int x, int y) const { return QPoint(MapX(x), MapY(y)); }
  int UnmapX(int x) const;
  int UnmapY(int y) const;
  QRect MapRect(int l, int t, int r, int b) const;  // normalised, right/bottom exclusive
  int LenToDevX(int len) const;
  int LenToDevY(int len) const;
  int LenToLogX(int len) const;
  int LenToLogY(int len) const;
  void FixIsotropic();

  // ---- drawing helpers
  void ApplyClip();
  bool HasPen() const;
  bool HasBrush() const;
  int PenDeviceWidth() const;  // 1 for cosmetic pens
  QPen MakePen() const;
  QColor BrushColor() const;
  // A shape drawn by draw with the selected pen and brush set on the painter it is given;
  // bounds holds the shape without the pen.
  // draw(painter, at) draws the shape with the top-left of bounds at at. With a key (the
  // shape relative to its bounds) the shape is kept as runs of pixels for its next use;
  // withBrush false leaves the brush out.
  void DrawShape(const QRect& bounds, const std::function<void(QPainter&, QPoint)>& draw,
                 const ShapeKey* key = nullptr, bool withBrush = true);
  // The kept runs of a shape (rasterised on first use) straight into the image: the
  // shape's bounds at (spread, spread) of touched. False when the DC, its clip or its ROP2
  // does not allow it.
  bool DrawRuns(const QRect& touched, int spread, const QPen& pen, const QBrush& brush, const ShapeKey& key,
                const std::function<void(QPainter&, QPoint)>& draw);
  static constexpr int kMaxKeyedPoints = 16;  // longer strokes are not kept
  // Lines through the points with the selected pen (GDI's pixels: the end point left out).
  void DrawLines(const QPoint* points, int count);
  static constexpr int kNarrowWide = 3;  // wide pens up to this width draw as parallel lines
  void SetRop(bool applies);             // the composition of ROP2 for pen and brush drawing
  void ResetRop();

  // A transfer of source's device rectangle from to the same-sized to, pixel by pixel
  // without a painter; false when the DCs or the clip do not allow it.
  bool CopyDirect(DCImpl& source, const QRect& from, const QRect& to);
  // Draws an image with its transparency at logical (x, y), scaled to cx x cy device
  // pixels (0: the image's own size).
  bool DrawImage(int x, int y, const QImage& image, int cx = 0, int cy = 0);

  // ---- text
  const FontEntry& Font() const;
  QString Text(const char* text, int count) const;
};

}  // namespace vqgdi
