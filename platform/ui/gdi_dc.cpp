// The device context: targets, state, objects, attributes and clipping. Mapping is in
// gdi_map.cpp, lines, shapes and block transfers in gdi_draw.cpp, text in gdi_text.cpp,
// printing in gdi_print.cpp.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/ui/private/gdi_impl.h"

namespace vqgdi {

namespace {

// DCImpl registers itself here on construction and leaves on destruction. CDC::FromHandle looks a
// handle up by value before following it, so a handle to a destroyed DC gives null instead of a
// wild read.
HandleSet<DCImpl>& LiveDCs() {
  static auto* live = new HandleSet<DCImpl>();  // outlives static destruction
  return *live;
}

}  // namespace

DCImpl::DCImpl(CDC* o) : owner(o) {
  LiveDCs().Insert(this);
  Reset();
}

// The painter has to end while the bitmap's image still exists, so EndPainting comes before the
// members go. Clearing selectedInto lets another memory DC select the bitmap afterwards.
DCImpl::~DCImpl() {
  EndPainting();
  if (s.bitmap && s.bitmap->selectedInto == this) s.bitmap->selectedInto = nullptr;
  LiveDCs().Erase(this);
}

// The back link in the bitmap is cleared first, because assigning a fresh DCState drops the
// pointer needed to reach it. Painting is not ended here, so a caller with an active painter on
// the bitmap calls EndPainting before this, as Detach does.
void DCImpl::Reset() {
  if (s.bitmap && s.bitmap->selectedInto == this) s.bitmap->selectedInto = nullptr;
  s = DCState{};
  saved.clear();
  s.pen = StockObjectData(BLACK_PEN);
  s.brush = StockObjectData(WHITE_BRUSH);
  s.font = StockObjectData(SYSTEM_FONT);
}

// May be called repeatedly: with no painter it only resets members that are already empty. The
// target and the state in s stay, so BeginOn can start again with the same pen, brush and clip.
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

// Needs a painter. Antialiasing is off so that shapes cover whole pixels, the same ones that the
// masks in gdi_draw.cpp produce. The clip comes from s because a new painter knows nothing of it.
void DCImpl::SetupPainter() {
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setRenderHint(QPainter::TextAntialiasing, true);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  ApplyClip();
}

// On a null device or a failed begin the painter stays null, which the drawing methods take as
// nothing to draw on. The device size is taken over only after a successful begin.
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

// A stock bitmap gets neither a painter nor a selectedInto link, so many memory DCs can hold it at
// once, and drawing on it has no effect. The size is zeroed first so that the previous bitmap's
// extent does not linger.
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

// Limits ClearPixels to the area about to be drawn, so area has to cover each pixel the caller
// will touch, pen width included. DrawShape passes its bounds widened by the pen for this reason.
bool DCImpl::CanDraw(const QRect& area) {
  if (!painter) return false;
  if (target == Target::Memory && s.bitmap) s.bitmap->ClearPixels(area);
  return true;
}

// Gives the image when its pixels may be written without the painter, else null, and the caller
// then draws through the painter. The transform has to be the identity because the direct routines
// take device coordinates as pixel positions.
QImage* DCImpl::DirectImage() {
  if (!painter || !FastPaths() || !painter->transform().isIdentity()) return nullptr;
  QImage* image = nullptr;
  switch (target) {
    case Target::Memory: image = s.bitmap && !s.bitmap->stock ? s.bitmap->image.get() : nullptr; break;
    case Target::Device: image = dynamic_cast<QImage*>(device); break;
    case Target::Painter: image = dynamic_cast<QImage*>(painter->device()); break;
    default: break;
  }
  return image && DirectFormat(*image) ? image : nullptr;
}

// Narrows r by the DC's clip and by the borrowed painter's clip, if each is at most one rectangle.
// On false r may already be cut by the first of them, so callers drop it and go back to their own
// rectangle. An empty clip makes r empty and still returns true.
bool DCImpl::ClipToRect(QRect& r) const {
  for (const std::optional<QRegion>* clip : {&s.clip, &baseClip}) {
    if (!*clip) continue;
    if ((*clip)->rectCount() > 1) return false;
    r &= (*clip)->boundingRect();
  }
  return true;
}

// Takes device coordinates. The direct path overwrites pixels, so it needs an opaque colour and
// plain source-over. When Rectangle has set an inverting mode through SetRop, the fill goes to the
// painter, which applies that mode and the clip itself.
void DCImpl::FillDevice(const QRect& r, const QColor& color) {
  if (r.isEmpty() || !painter) return;
  QImage* image = DirectImage();
  QRect area = r;
  if (image && color.alpha() == 255 && painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
      ClipToRect(area)) {
    area &= image->rect();
    // s.bitmap cannot be null here: for a memory target DirectImage returns an image only when
    // there is a bitmap.
    if (target == Target::Memory) FillBitmap(*s.bitmap, area, color.rgba());
    else FillPixels(*image, area, color.rgba());
    return;
  }
  CanDraw(r);
  painter->fillRect(r, color);
}

// Const only in its signature: for a memory target it runs ClearPixels on the whole bitmap before
// handing out the image.
const QImage* DCImpl::Image() const { return const_cast<DCImpl*>(this)->MutableImage(); }

// Skips the ClearPixels call that Image makes, which makes it the cheap way to ask whether there
// is an image at all, as StretchBlt does with its source. To read pixels, use Image or
// MutableImage.
const QImage* DCImpl::PeekImage() const {
  switch (target) {
    case Target::Memory: return s.bitmap ? s.bitmap->image.get() : nullptr;
    case Target::Device: return dynamic_cast<QImage*>(device);
    case Target::Painter: return painter ? dynamic_cast<QImage*>(painter->device()) : nullptr;
    default: return nullptr;
  }
}

QImage* DCImpl::MutableImage(const QRect& area) {
  if (target != Target::Memory) return MutableImage();
  if (!s.bitmap) return nullptr;
  s.bitmap->ClearPixels(area);
  return s.bitmap->image.get();
}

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

// For a screen DC the metrics are read anew at each call, so a change of resolution or dpi shows
// at once. Other DCs answer from the caps stored in them.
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
      // Millimetres from pixels and dpi, with 25.4 written as 254 / 10 to stay in integers: 1920
      // pixels at 96 dpi give 487680 / 960 = 508. The 64-bit product keeps large printer
      // resolutions from overflowing.
      return c.dpiX > 0 ? static_cast<int>(RoundDiv(int64_t{c.horzRes} * 254, int64_t{c.dpiX} * 10)) : 0;
    case VERTSIZE:
      return c.dpiY > 0 ? static_cast<int>(RoundDiv(int64_t{c.vertRes} * 254, int64_t{c.dpiY} * 10)) : 0;
    case HORZRES: return c.horzRes;
    case VERTRES: return c.vertRes;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    // The GDI convention for devices with more than 8 bits per pixel, matching the 32 reported
    // above.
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

}  // namespace vqgdi

using vqgdi::DCImpl;
using vqgdi::ObjectData;
using vqgdi::ObjectKind;

namespace {

// The framework object of a record that a DC lets go; records whose owner is gone stay
// with the DC so that the pointer handed back remains valid.
CGdiObject* Handback(DCImpl& dc, const std::shared_ptr<ObjectData>& old) {
  if (!old) return nullptr;
  // Without this reference the record could die with the caller's shared_ptr, leaving the returned
  // pointer dangling. Reset does not empty the list.
  if (!old->owner && !old->stock) dc.retired.push_back(old);
  return CGdiObject::FromHandle(old->Handle());
}

// The kind check is what makes the static_casts in the SelectObject overloads valid. The result
// shares ownership, so a selected record lives on even if its framework object is destroyed first.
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

// A document still open is ended while the DC is whole. EndPainting then runs before m_impl is
// destroyed; the call in DCImpl's destructor finds nothing left to do.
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

// The device is borrowed and has to outlive the attachment, since the painter stays active on it
// until Detach or destruction. The previous target is dropped even if the new device is null.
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
  // Pairs with the restore in EndPainting. It has to precede SetupPainter, which changes hints,
  // composition mode and clip.
  painter->save();
  // Read before SetupPainter replaces the clip. ApplyClip intersects later clips with it, so
  // drawing cannot leave the area the painter's owner allowed.
  if (painter->hasClipping()) d.baseClip = painter->clipRegion();
  d.devWidth = width;
  d.devHeight = height;
  d.SetupPainter();
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(m_impl.get());
  return TRUE;
}

// The order matters: EndDoc needs the printer and target still set, and painting has to end before
// Reset lets go of the bitmap and ownPrinter is destroyed. The returned handle still resolves
// through FromHandle while this CDC exists, as the DCImpl itself is kept.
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
  d.recorder.reset();
  d.recordId = 0;
  m_bPrinting = FALSE;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  Detach();
  return TRUE;
}

// Starts with the stock bitmap, so there is no painter until a bitmap of the caller's is selected.
BOOL CDC::CreateCompatibleDC(CDC* dc) {
  Detach();
  DCImpl& d = *m_impl;
  d.target = DCImpl::Target::Memory;
  // A source that does not follow the screen, such as a printer, passes on a snapshot of its caps.
  // Otherwise screenCaps stays true from Detach and the metrics are read live.
  if (dc && !dc->m_impl->screenCaps) {
    d.screenCaps = false;
    d.caps = dc->m_impl->CurrentCaps();
  }
  d.s.bitmap = vqgdi::StockBitmapData();
  if (dc) vqgdi::JoinRecording(d, *dc->m_impl);
  m_hDC = m_hAttribDC = reinterpret_cast<HDC>(m_impl.get());
  return TRUE;
}

// ---- state

int CDC::SaveDC() {
  // A copy of the whole state; its shared pointers keep the saved pen, brush, font and bitmap
  // alive. The depth returned counts from 1 and is what RestoreDC takes.
  m_impl->saved.push_back(m_impl->s);
  return static_cast<int>(m_impl->saved.size());
}

BOOL CDC::RestoreDC(int savedDC) {
  DCImpl& d = *m_impl;
  const int count = static_cast<int>(d.saved.size());
  // Negative values count back from the newest. With 3 saved states, -1 gives 3 and restores
  // saved[2], leaving 2 on the stack; 1 restores saved[0] and drops all three.
  const int n = savedDC < 0 ? count + 1 + savedDC : savedDC;
  if (n < 1 || n > count) return FALSE;
  // Besides the comparison below, this keeps the old bitmap's image alive until BindBitmap has
  // ended the painter working on it.
  const std::shared_ptr<ObjectData> oldBitmap = d.s.bitmap;
  d.s = d.saved[static_cast<size_t>(n - 1)];
  d.saved.resize(static_cast<size_t>(n - 1));
  if (d.target == DCImpl::Target::Memory && d.s.bitmap != oldBitmap) {
    if (oldBitmap && oldBitmap->selectedInto == &d) oldBitmap->selectedInto = nullptr;
    d.BindBitmap();
  } else {
    // The painter holds its own copy of the clip, so the restored one has to be applied. In the
    // other branch SetupPainter does this.
    d.ApplyClip();
  }
  return TRUE;
}

int CDC::GetDeviceCaps(int index) const { return m_impl->Caps(index); }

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
  // Held until the end of the method: BindBitmap first ends the painter on the old image, which
  // therefore has to exist until then.
  std::shared_ptr<ObjectData> old = std::move(dc.s.bitmap);
  if (old && old->selectedInto == &dc) old->selectedInto = nullptr;
  dc.s.bitmap = std::move(d);
  dc.BindBitmap();
  return static_cast<CBitmap*>(Handback(dc, old));
}

// Returns the type of the resulting clip, not a previous object, as regions are copied into the DC
// instead of being kept selected.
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
      // The handle returned is really the region type as a number, so it must not be selected
      // again like the old objects of the other kinds.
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
  // Keeps the 24 colour bits only: 0x01123456 is stored as 0x00123456.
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
  // An unknown mode changes nothing and returns 0, which is neither of the two valid modes and so
  // marks the failure.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  m_impl->s.bkMode = mode;
  return old;
}
int CDC::GetBkMode() const { return m_impl->s.bkMode; }

// Any mode in the range is stored, but drawing in gdi_draw.cpp gives special treatment only to
// R2_BLACK, R2_WHITE, R2_NOT and R2_XORPEN; the others draw like a plain copy.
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
  // No region means unclipped, while an empty region means that nothing can be drawn. The two must
  // not be confused.
  if (!r) return SIMPLEREGION;
  if (r->isEmpty()) return NULLREGION;
  return r->rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION;
}
}  // namespace

int CDC::IntersectClipRect(int left, int top, int right, int bottom) {
  DCImpl& d = *m_impl;
  // The clip is stored in device coordinates, so later changes to the mapping do not move it.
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
  // Without a clip there is nothing to subtract from, so a square from -2^26 to 2^26 on both axes
  // stands for the whole plane.
  const QRegion all = d.s.clip ? *d.s.clip : QRegion(-(1 << 26), -(1 << 26), 1 << 27, 1 << 27);
  d.s.clip = all.subtracted(r);
  d.ApplyClip();
  return RegionType(d.s.clip);
}

int CDC::SelectClipRgn(CRgn* region) {
  DCImpl& d = *m_impl;
  // Removes only the DC's own clip; the one of a borrowed painter stays in force through
  // ApplyClip.
  if (!region) {
    d.s.clip.reset();
  } else {
    RECT r{};
    if (region->GetRgnBox(&r) == ERROR) return ERROR;
    // The clip becomes the region's bounding box, taken as device coordinates without MapRect.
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
  // QRect::right() is the last column inside, one less than RECT's exclusive right edge, hence
  // left plus width.
  RECT r{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  DPtoLP(&r);
  CRect n(r);
  // A mapping with a reversed axis can swap the edges in DPtoLP, so they are put back in order.
  n.NormalizeRect();
  *rect = n;
  return d.s.clip && d.s.clip->isEmpty() ? NULLREGION : SIMPLEREGION;
}
