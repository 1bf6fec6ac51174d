// Drawing objects (pens, brushes, fonts, bitmaps, regions), stock objects, system colours
// and metrics, and the conversions to Qt.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "platform/ui/private/gdi_impl.h"
#include "platform/ui/private/gdi_qt.h"
#include "platform/win/cp1252.h"
#include "platform/win/resource.h"

namespace vqgdi {

namespace {

// The addresses of the records now alive. A handle is such an address, and looking it up here is
// how a stale one is told from a good one. Records that die late in the process still erase
// themselves from it.
HandleSet<ObjectData>& LiveObjects() {
  static auto* live = new HandleSet<ObjectData>();  // outlives static destruction
  return *live;
}

// Handles given away by Detach stay alive until DeleteObject.
std::unordered_set<std::shared_ptr<ObjectData>>& DetachedObjects() {
  // The set's shared pointer can be the only thing that keeps a detached record alive, so erasing
  // an entry may destroy the record.
  static auto* detached = new std::unordered_set<std::shared_ptr<ObjectData>>();
  return *detached;
}

ScreenMetrics& Screen() {
  static ScreenMetrics metrics;
  return metrics;
}

BitmapLoader& Loader() {
  static BitmapLoader loader;
  return loader;
}

// The buffer is cleared and at most LF_FACESIZE - 1 characters are copied, so the name is always
// terminated; a longer one is cut and a null one leaves it empty.
void SetFace(LOGFONT& lf, LPCSTR face) {
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
}

LOGFONT MakeLogFont(LONG height, LONG weight, LPCSTR face, BYTE pitch) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = pitch;
  SetFace(lf, face);
  return lf;
}

// The class must match the kind, because TypedFromHandle later casts the wrapper down on the
// strength of the kind alone. The caller takes ownership.
CGdiObject* NewWrapper(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Pen: return new CPen;
    case ObjectKind::Brush: return new CBrush;
    case ObjectKind::Font: return new CFont;
    case ObjectKind::Bitmap: return new CBitmap;
    case ObjectKind::Region: return new CRgn;
  }
  return new CGdiObject;
}

// Indexed directly by the stock constants. An index with no object assigned stays null, so users
// of the table must allow for gaps.
struct StockTable {
  std::shared_ptr<ObjectData> objects[DEFAULT_GUI_FONT + 1];
  std::shared_ptr<ObjectData> bitmap;  // the 1 x 1 bitmap of a new memory DC
};

// The stock flag is not set here; Stock() sets it for the whole table once the records are in
// place.
std::shared_ptr<ObjectData> StockPen(int style, COLORREF color) {
  auto d = ObjectData::Make(ObjectKind::Pen);
  d->pen = LOGPEN{static_cast<UINT>(style), POINT{0, 0}, color};
  return d;
}

std::shared_ptr<ObjectData> StockBrush(UINT style, COLORREF color) {
  auto d = ObjectData::Make(ObjectKind::Brush);
  d->brush = LOGBRUSH{style, color, 0};
  return d;
}

std::shared_ptr<ObjectData> StockFont(const LOGFONT& lf) {
  auto d = ObjectData::Make(ObjectKind::Font);
  d->font = lf;
  return d;
}

// Built on first use and never freed. Each call after that returns the same records, so stock
// handles stay constant for the life of the process.
StockTable& Stock() {
  static StockTable* table = [] {
    auto* t = new StockTable;
    t->objects[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
    t->objects[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
    t->objects[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
    t->objects[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
    t->objects[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
    t->objects[NULL_BRUSH] = StockBrush(BS_NULL, 0);
    t->objects[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
    t->objects[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
    t->objects[NULL_PEN] = StockPen(PS_NULL, 0);
    // Negative heights ask for the height of the em, so MakeQFont takes them as pixel sizes
    // without its cell height correction.
    const LOGFONT fixed = MakeLogFont(-13, FW_NORMAL, "Courier New", FIXED_PITCH | FF_MODERN);
    t->objects[OEM_FIXED_FONT] = StockFont(fixed);
    t->objects[ANSI_FIXED_FONT] = StockFont(fixed);
    t->objects[ANSI_VAR_FONT] =
        StockFont(MakeLogFont(-12, FW_NORMAL, "MS Sans Serif", VARIABLE_PITCH | FF_SWISS));
    t->objects[SYSTEM_FONT] = StockFont(MakeLogFont(-16, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS));
    t->objects[DEVICE_DEFAULT_FONT] =
        StockFont(MakeLogFont(-16, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS));
    t->objects[SYSTEM_FIXED_FONT] = StockFont(fixed);
    t->objects[DEFAULT_GUI_FONT] =
        StockFont(MakeLogFont(-11, FW_NORMAL, "MS Shell Dlg", VARIABLE_PITCH | FF_SWISS));
    t->bitmap = ObjectData::Make(ObjectKind::Bitmap);
    t->bitmap->image = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
    t->bitmap->image->fill(0);
    for (auto& o : t->objects) {
      if (!o) continue;
      o->stock = true;
      // Adopting sets the record's owner, so CGdiObject::FromHandle finds a permanent wrapper of
      // the right class.
      ObjectData::Adopt(NewWrapper(o->kind), o);  // owners live as long as the process
    }
    t->bitmap->stock = true;
    ObjectData::Adopt(new CBitmap, t->bitmap);
    return t;
  }();
  return *table;
}

// Both hold the same colour. Whoever changes one must change the other, as ChangeSysColor does.
struct SysColorEntry {
  COLORREF color;
  std::shared_ptr<ObjectData> brush;
};

// The position in this list is the index that GetSysColor takes, so inserting or moving an entry
// would shift the colours after it.
constexpr COLORREF kSysColors[] = {
    RGB(200, 200, 200),  // COLOR_SCROLLBAR
    RGB(0, 0, 0),        // COLOR_BACKGROUND
    RGB(153, 180, 209),  // COLOR_ACTIVECAPTION
    RGB(191, 205, 219),  // COLOR_INACTIVECAPTION
    RGB(240, 240, 240),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(100, 100, 100),  // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(0, 0, 0),        // COLOR_CAPTIONTEXT
    RGB(180, 180, 180),  // COLOR_ACTIVEBORDER
    RGB(244, 247, 252),  // COLOR_INACTIVEBORDER
    RGB(171, 171, 171),  // COLOR_APPWORKSPACE
    RGB(0, 120, 215),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(240, 240, 240),  // COLOR_BTNFACE
    RGB(160, 160, 160),  // COLOR_BTNSHADOW
    RGB(109, 109, 109),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(105, 105, 105),  // COLOR_3DDKSHADOW
    RGB(227, 227, 227),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
};
constexpr int kSysColorCount = static_cast<int>(sizeof kSysColors / sizeof kSysColors[0]);

// A changeable copy of the constants, made on first use. The brushes carry the stock flag, so a
// caller that deletes a system brush does not remove it for everyone else.
std::vector<SysColorEntry>& SysColors() {
  static auto* table = [] {
    auto* t = new std::vector<SysColorEntry>;
    for (COLORREF c : kSysColors) {
      auto b = StockBrush(BS_SOLID, c);
      b->stock = true;
      ObjectData::Adopt(new CBrush, b);
      t->push_back({c, b});
    }
    return t;
  }();
  return *table;
}

}  // namespace

// ---- records behind the handles

ObjectData* ObjectData::FromHandle(HGDIOBJ h) {
  if (!h) return nullptr;
  auto* d = static_cast<ObjectData*>(h);
  // The address is looked up before the record is used, so a handle whose record has gone gives
  // null instead of a dangling pointer.
  return LiveObjects().Contains(d) ? d : nullptr;
}

// Records have to be made here: one that was not inserted would be refused by FromHandle, and so
// by every function that takes a handle. Shared ownership from the start is also what lets Attach
// call shared_from_this.
std::shared_ptr<ObjectData> ObjectData::Make(ObjectKind kind) {
  auto d = std::make_shared<ObjectData>(kind);
  LiveObjects().Insert(d.get());
  return d;
}

ObjectData::~ObjectData() { LiveObjects().Erase(this); }

void ObjectData::Adopt(CGdiObject* obj, std::shared_ptr<ObjectData> data) { obj->SetData(std::move(data)); }

std::shared_ptr<ObjectData> StockObjectData(int index) {
  // Null can come back for an index within the range too, where the table has a gap.
  if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
  return Stock().objects[index];
}

std::shared_ptr<ObjectData> StockBitmapData() { return Stock().bitmap; }

// ---- conversions

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// COLORREF has no room for alpha, so a translucent colour comes back as its plain red, green and
// blue.
COLORREF FromQColor(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

QString ToQString(const char* text, int count) {
  QString out;
  if (!text) return out;
  // A negative count means up to the terminator. With an explicit count zero bytes are copied like
  // any others, so the text need not be terminated.
  if (count < 0) count = static_cast<int>(std::strlen(text));
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    const char32_t cp = vqwin::Cp1252ToCodePoint(static_cast<unsigned char>(text[i]));
    // One QChar per byte is enough, because every Windows-1252 character lies below U+10000: byte
    // 0x80, the euro sign, becomes U+20AC.
    out.append(QChar(static_cast<char16_t>(cp)));
  }
  return out;
}

QString ToQString(const std::string& text) { return ToQString(text.data(), static_cast<int>(text.size())); }

std::string FromQString(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  // Going by code points and not by UTF-16 units makes a character outside the first plane one '?'
  // instead of two.
  for (const char32_t cp : text.toUcs4()) {
    const int b = vqwin::CodePointToCp1252(cp);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

QFont MakeQFont(const LOGFONT& lf, int pixelHeight) {
  QFont f;
  // One byte longer than the field, so the name is terminated even when it fills lfFaceName
  // completely.
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  if (face[0]) f.setFamily(ToQString(face, -1));
  // The high four bits carry the family and the low two the pitch. Either one can ask for a
  // monospaced face.
  const BYTE family = lf.lfPitchAndFamily & 0xF0;
  if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || family == FF_MODERN) {
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
  } else if (family == FF_ROMAN) {
    f.setStyleHint(QFont::Serif);
  } else {
    f.setStyleHint(QFont::SansSerif);
  }
  // A weight of 0 means no preference and becomes normal; the rest is held to the 1 to 1000 that
  // QFont accepts.
  const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
  f.setWeight(static_cast<QFont::Weight>(weight));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  f.setKerning(false);
  // Qt rejects pixel sizes of 0 or less, so the smallest font is 1 pixel.
  const int px = std::max(1, pixelHeight);
  f.setPixelSize(px);
  if (lf.lfHeight > 0) {
    // A cell height: scale the em so that ascent + descent come to the height asked for.
    const QFontMetrics fm(f);
    const int cell = fm.ascent() + fm.descent();
    // Ascent and descent grow about in proportion to the em. For a wanted cell of 20, a first try
    // at 20 that measures 25 gives 20 * 20 / 25 = 16, whose cell is then about 20.
    if (cell > 0) f.setPixelSize(std::max(1, static_cast<int>(RoundDiv(int64_t{px} * px, cell))));
  }
  return f;
}

// A missing or empty font falls back to DEFAULT_GUI_FONT, and height 0 becomes 11. The height is
// read as pixels with no DC mapping, while its sign stays in lf so that MakeQFont can still tell
// cell height from em height.
QFont WidgetFont(const CFont* font) {
  LOGFONT lf{};
  if (!font || !font->GetLogFont(&lf)) GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  const int h = lf.lfHeight == 0 ? 11 : std::abs(lf.lfHeight);
  return MakeQFont(lf, h);
}

QImage* BitmapImage(HBITMAP bitmap) {
  ObjectData* d = ObjectData::FromHandle(bitmap);
  if (!d || d->kind != ObjectKind::Bitmap) return nullptr;
  // Settles a clear that NewBitmap left pending, before the pixels are handed out. The image still
  // belongs to the record, so the pointer is good only while the record keeps it.
  d->ClearPixels();
  return d->image.get();
}

QImage* BitmapImage(const CBitmap* bitmap) {
  return bitmap ? BitmapImage(static_cast<HBITMAP>(bitmap->m_hObject)) : nullptr;
}

// ---- screen and resources

ScreenMetrics SetScreenMetrics(const ScreenMetrics& metrics) {
  // The former metrics are returned so that a caller can put them back later.
  ScreenMetrics old = Screen();
  Screen() = metrics;
  return old;
}

ScreenMetrics GetScreenMetrics() { return Screen(); }

void UseDisplayScreenSize() {
  // Without an application object there is no screen to ask, and the offscreen platform keeps the
  // metrics already set. Where a screen is found only width and height change; the resolution
  // stays.
  if (!qGuiApp || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize size = screen->size();
    if (size.width() > 0 && size.height() > 0) {
      Screen().width = size.width();
      Screen().height = size.height();
    }
  }
}

// An empty loader makes LoadBitmap read from the resource library again. The previous one is
// returned for restoring.
BitmapLoader SetBitmapLoader(BitmapLoader loader) {
  BitmapLoader old = std::move(Loader());
  Loader() = std::move(loader);
  return old;
}

}  // namespace vqgdi

using vqgdi::ObjectData;
using vqgdi::ObjectKind;

// ---------------------------------------------------------------------------------------
// Free functions

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is formed in 64 bits: 120 * 96 / 720 gives 16. A zero divisor and a result beyond
  // 32 bits both answer -1, which a caller cannot tell from a true result of -1.
  const int64_t r = vqgdi::RoundDiv(int64_t{a} * b, c);
  if (r > INT32_MAX || r < INT32_MIN) return -1;
  return static_cast<int>(r);
}

int GetSystemMetrics(int index) {
  const vqgdi::ScreenMetrics& m = vqgdi::Screen();
  switch (index) {
    case SM_CXSCREEN: return m.width;
    case SM_CYSCREEN: return m.height;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON: return 32;
    case SM_CYMENU: return 20;
    case SM_CXFULLSCREEN: return m.width;
    // The screen less the caption height of 23 given above, so 600 becomes 577; it stops at 0 for
    // very low screens.
    case SM_CYFULLSCREEN: return std::max(0, m.height - 23);
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    default: return 0;
  }
}

// An index out of range answers 0, which is also the value of black.
COLORREF GetSysColor(int index) {
  return index >= 0 && index < vqgdi::kSysColorCount ? vqgdi::SysColors()[static_cast<size_t>(index)].color
                                                     : 0;
}

namespace vqgdi {
bool ChangeSysColor(int index, COLORREF color) {
  if (index < 0 || index >= kSysColorCount) return false;
  SysColorEntry& e = SysColors()[static_cast<size_t>(index)];
  e.color = color;
  // The record is changed in place, so brush handles given out earlier stay valid and report the
  // new colour.
  e.brush->brush.lbColor = color;  // the system brush follows its colour, as on Windows
  return true;
}
}  // namespace vqgdi

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= vqgdi::kSysColorCount) return nullptr;
  return static_cast<HBRUSH>(vqgdi::SysColors()[static_cast<size_t>(index)].brush->Handle());
}

HGDIOBJ GetStockObject(int index) {
  auto d = vqgdi::StockObjectData(index);
  return d ? d->Handle() : nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  ObjectData* d = ObjectData::FromHandle(object);
  if (!d) return FALSE;
  // Stock objects report success and stay, so code that deletes whatever it holds does no harm to
  // them.
  if (d->stock) return TRUE;
  // Going through the owner also clears its handle; otherwise the wrapper would keep the handle of
  // an object already deleted.
  if (d->owner) return d->owner->DeleteObject();
  auto& detached = vqgdi::DetachedObjects();
  // A search by raw pointer, because the set is keyed by shared pointers. Erasing the entry may
  // destroy the record, so d is not used after it.
  for (auto it = detached.begin(); it != detached.end(); ++it) {
    if (it->get() == d) {
      detached.erase(it);
      return TRUE;
    }
  }
  return TRUE;  // still selected somewhere: it goes when the DC lets it go
}

DWORD GetObjectType(HGDIOBJ object) {
  ObjectData* d = ObjectData::FromHandle(object);
  if (!d) return 0;
  switch (d->kind) {
    case ObjectKind::Pen: return OBJ_PEN;
    case ObjectKind::Brush: return OBJ_BRUSH;
    case ObjectKind::Font: return OBJ_FONT;
    case ObjectKind::Bitmap: return OBJ_BITMAP;
    case ObjectKind::Region: return OBJ_REGION;
  }
  return 0;
}

int GetObject(HGDIOBJ object, int size, LPVOID buffer) {
  ObjectData* d = ObjectData::FromHandle(object);
  if (!d || size < 0) return 0;
  BITMAP bm{};
  const void* src = nullptr;
  int full = 0;
  switch (d->kind) {
    case ObjectKind::Pen:
      src = &d->pen;
      full = sizeof(LOGPEN);
      break;
    case ObjectKind::Brush:
      src = &d->brush;
      full = sizeof(LOGBRUSH);
      break;
    case ObjectKind::Font:
      src = &d->font;
      full = sizeof(LOGFONT);
      break;
    case ObjectKind::Bitmap:
      // A bitmap record with no image reports all zeros instead of failing.
      if (d->image) {
        bm.bmWidth = d->image->width();
        bm.bmHeight = d->image->height();
        bm.bmWidthBytes = static_cast<LONG>(d->image->bytesPerLine());
        bm.bmPlanes = 1;
        bm.bmBitsPixel = 32;
      }
      src = &bm;
      full = sizeof(BITMAP);
      break;
    case ObjectKind::Region: return 0;
  }
  // A null buffer asks for the full size. Otherwise the copy is cut to the smaller of the two
  // sizes, so a short buffer receives just the leading fields.
  if (!buffer) return full;
  const int n = std::min(size, full);
  std::memcpy(buffer, src, static_cast<size_t>(n));
  return n;
}

// ---------------------------------------------------------------------------------------
// CGdiObject and the object classes

CGdiObject::CGdiObject() : m_hObject(nullptr) {}

CGdiObject::~CGdiObject() { DeleteObject(); }

// Whatever the wrapper held is let go first. Handle, shared reference and the record's owner
// pointer change together, because CGdiObject::FromHandle and the global DeleteObject find the
// wrapper through the owner.
void CGdiObject::SetData(std::shared_ptr<vqgdi::ObjectData> data) {
  DeleteObject();
  m_data = std::move(data);
  m_hObject = m_data ? m_data->Handle() : nullptr;
  if (m_data) m_data->owner = this;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // A wrapper can hold a handle without a record reference: one attached to a stock object, or one
  // made by FromHandle. Then only its own handle is cleared and the object lives on.
  if (m_data) {
    if (m_data->stock) return FALSE;  // stock objects stay
    // Another wrapper may have become the owner, so the pointer is cleared only when it names this
    // one. Dropping the reference ends the record only if nobody else shares it.
    if (m_data->owner == this) m_data->owner = nullptr;
    m_data.reset();
  }
  m_hObject = nullptr;
  return TRUE;
}

int CGdiObject::GetObject(int size, LPVOID buffer) const { return ::GetObject(m_hObject, size, buffer); }

UINT CGdiObject::GetObjectType() const { return ::GetObjectType(m_hObject); }

BOOL CGdiObject::CreateStockObject(int index) {
  HGDIOBJ h = GetStockObject(index);
  if (!h) return FALSE;
  return Attach(h);
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
  ObjectData* d = ObjectData::FromHandle(object);
  // The handle is checked before the current object is released, so a failed Attach leaves the
  // wrapper as it was.
  if (!d) return FALSE;
  DeleteObject();
  m_hObject = object;
  // Without a record reference, a later DeleteObject or the destructor just forgets the handle.
  if (d->stock) return TRUE;  // used, never owned
  m_data = d->shared_from_this();
  // The first owner stays the owner when a second wrapper attaches to the same object.
  if (!d->owner) d->owner = this;
  auto& detached = vqgdi::DetachedObjects();
  // This comes after m_data has taken its reference: for a detached object the set may hold the
  // last one, and erasing first would destroy the record.
  detached.erase(m_data);
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (m_data) {
    // The set takes its reference before m_data gives up its own; the other way round the record
    // could die and the returned handle would be dead.
    if (!m_data->stock) vqgdi::DetachedObjects().insert(m_data);
    if (m_data->owner == this) m_data->owner = nullptr;
    m_data.reset();
  }
  m_hObject = nullptr;
  return h;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
  ObjectData* d = ObjectData::FromHandle(object);
  if (!d) return nullptr;
  // The owner is preferred, so the caller gets the very object that created the handle.
  if (d->owner) return d->owner;
  if (!d->wrapper) {
    // Made at the first request and kept in the record, so later calls give the same pointer. The
    // record owns it and the caller must not delete it.
    d->wrapper.reset(vqgdi::NewWrapper(d->kind));
    d->wrapper->m_hObject = object;  // refers, does not own
  }
  return d->wrapper.get();
}

namespace {
template <class T>
T* TypedFromHandle(HGDIOBJ h, ObjectKind kind) {
  ObjectData* d = ObjectData::FromHandle(h);
  // The kind is checked before the cast, so a brush handle asked for as a pen gives null.
  if (!d || d->kind != kind) return nullptr;
  return static_cast<T*>(CGdiObject::FromHandle(h));
}

// The member pointer picks the field that belongs to the kind. The result points into the live
// record, so the callers copy it at once.
template <class T>
const T* Record(HGDIOBJ h, ObjectKind kind, T ObjectData::*member) {
  ObjectData* d = ObjectData::FromHandle(h);
  return d && d->kind == kind ? &(d->*member) : nullptr;
}
}  // namespace

CPen::CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  LOGPEN lp{static_cast<UINT>(style), POINT{width, 0}, color};
  return CreatePenIndirect(&lp);
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pen) {
  // An object that already holds a handle is refused, not replaced; call DeleteObject before
  // creating again. The other create functions keep the same rule.
  if (!pen || m_hObject) return FALSE;
  auto d = ObjectData::Make(ObjectKind::Pen);
  d->pen = *pen;
  // A negative width is stored as 0, so readers of the record never meet one.
  if (d->pen.lopnWidth.x < 0) d->pen.lopnWidth.x = 0;
  SetData(std::move(d));
  return TRUE;
}

int CPen::GetLogPen(LOGPEN* pen) const {
  const LOGPEN* r = Record(m_hObject, ObjectKind::Pen, &ObjectData::pen);
  if (!r || !pen) return 0;
  *pen = *r;
  return sizeof(LOGPEN);
}

CPen* CPen::FromHandle(HPEN pen) { return TypedFromHandle<CPen>(pen, ObjectKind::Pen); }

CBrush::CBrush(COLORREF color) { CreateSolidBrush(color); }

BOOL CBrush::CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb{BS_SOLID, color, 0};
  return CreateBrushIndirect(&lb);
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush || m_hObject) return FALSE;
  // Hatched and patterned styles are refused, so a brush created here is either solid or empty.
  if (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL) return FALSE;
  auto d = ObjectData::Make(ObjectKind::Brush);
  d->brush = *brush;
  SetData(std::move(d));
  return TRUE;
}

int CBrush::GetLogBrush(LOGBRUSH* brush) const {
  const LOGBRUSH* r = Record(m_hObject, ObjectKind::Brush, &ObjectData::brush);
  if (!r || !brush) return 0;
  *brush = *r;
  return sizeof(LOGBRUSH);
}

CBrush* CBrush::FromHandle(HBRUSH brush) { return TypedFromHandle<CBrush>(brush, ObjectKind::Brush); }

BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
  if (!font || m_hObject) return FALSE;
  auto d = ObjectData::Make(ObjectKind::Font);
  d->font = *font;
  // The caller's array may be full to the last byte; giving up that byte ensures a terminator for
  // everyone who reads the record.
  d->font.lfFaceName[LF_FACESIZE - 1] = '\0';
  SetData(std::move(d));
  return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  vqgdi::SetFace(lf, faceName);
  return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSizeTenths, LPCSTR faceName, CDC* dc) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  // For the moment lfHeight holds tenths of a point; CreatePointFontIndirect turns it into a real
  // height.
  lf.lfHeight = pointSizeTenths;
  vqgdi::SetFace(lf, faceName);
  return CreatePointFontIndirect(&lf, dc);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* font, CDC* dc) {
  if (!font) return FALSE;
  LOGFONT lf = *font;
  if (dc) {
    // An inch has 720 tenths of a point, so 120 (12 points) at 96 dpi is 16 device pixels.
    const int device = MulDiv(font->lfHeight, dc->GetDeviceCaps(LOGPIXELSY), 720);
    SIZE s{0, device};
    dc->DPtoLP(&s);
    // DPtoLP keeps the axis direction, so the height may come back negative: 16 pixels in
    // MM_LOMETRIC at 96 dpi give -42. The magnitude is taken and then negated, since a negative
    // lfHeight asks for the em height.
    lf.lfHeight = -std::abs(static_cast<int>(s.cy));
  } else {
    // With no DC there is no mapping to undo, so the height is in screen pixels.
    lf.lfHeight = -MulDiv(font->lfHeight, vqgdi::Screen().dpiY, 720);
  }
  return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* font) const {
  const LOGFONT* r = Record(m_hObject, ObjectKind::Font, &ObjectData::font);
  if (!r || !font) return 0;
  *font = *r;
  return sizeof(LOGFONT);
}

CFont* CFont::FromHandle(HFONT font) { return TypedFromHandle<CFont>(font, ObjectKind::Font); }

namespace {
// A new bitmap record of width x height, black; null when the pixels cannot be had.
constexpr size_t kMaxBitmapBytes = size_t{1} << 30;

// Pixel memory of deleted bitmaps kept for the next bitmap of the same size: plot views
// make a screen-sized bitmap for every redraw, and fresh memory costs a page fault per
// page on first use, more than clearing warm memory.
class PixelPool {
 public:
  // At most two blocks of up to 64 MiB each wait here, so idle memory stays within 128 MiB.
  static constexpr size_t kKeep = 2;
  static constexpr size_t kMaxKept = size_t{64} << 20;

  // Memory for bytes; dirty tells whether it still holds old pixels.
  void* Take(size_t bytes, bool& dirty) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (size_t i = 0; i < free_.size(); ++i) {
        // Only an exact size will do, but the shape is free: 100 x 200 and 200 x 100 both need
        // 80000 bytes and can share a block.
        if (free_[i].bytes == bytes) {
          void* p = free_[i].p;
          free_.erase(free_.begin() + static_cast<std::ptrdiff_t>(i));
          dirty = true;
          return p;
        }
      }
    }
    dirty = false;
    // Runs outside the lock, so a large allocation does not hold up other threads. The memory is
    // zeroed, hence not dirty, and null when there is none.
    return std::calloc(bytes, 1);
  }

  // Takes the block over from the caller. It must come from Take, because blocks that are not kept
  // go to free().
  void Give(void* p, size_t bytes) {
    if (bytes > kMaxKept) {
      std::free(p);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // New blocks join at the back, so the front is the one that has waited longest and goes first.
    if (free_.size() >= kKeep) {
      std::free(free_.front().p);
      free_.erase(free_.begin());
    }
    free_.push_back({p, bytes});
  }

 private:
  struct Block {
    void* p;
    size_t bytes;
  };
  std::mutex mutex_;
  std::vector<Block> free_;
};

PixelPool& Pool() {
  static auto* pool = new PixelPool;  // outlives static destruction
  return *pool;
}

// QImage passes its cleanup function a single pointer, so address and size travel together in
// this.
struct PixelBlock {
  void* p;
  size_t bytes;
};

std::shared_ptr<ObjectData> NewBitmap(int width, int height) {
  // One bad side is enough to make the bitmap 1 x 1: 0 x 50 does not become 1 x 50.
  if (width <= 0 || height <= 0) width = height = 1;
  const size_t bytesPerLine = static_cast<size_t>(width) * 4;
  const size_t bytes = bytesPerLine * static_cast<size_t>(height);
  // The limit itself is allowed: 16384 x 16384 at 4 bytes a pixel is exactly 1 GiB.
  if (bytes > kMaxBitmapBytes) return nullptr;
  // Zeroed pixels are black already. Reused memory is cleared when first drawn on or read,
  // unless a fill of the whole bitmap comes first (as it does in every plot redraw).
  bool dirty = false;
  void* bits = Pool().Take(bytes, dirty);
  if (!bits) return nullptr;
  auto* block = new PixelBlock{bits, bytes};
  // QImage does not own memory passed in this way. It calls the function when the last image
  // sharing the pixels is gone, and that is when the block returns to the pool.
  auto image = std::make_shared<QImage>(
      static_cast<uchar*>(bits), width, height, static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB32,
      [](void* info) {
        auto* b = static_cast<PixelBlock*>(info);
        Pool().Give(b->p, b->bytes);
        delete b;
      },
      block);
  if (image->isNull()) return nullptr;  // not for sizes checked above
  auto d = ObjectData::Make(ObjectKind::Bitmap);
  d->image = std::move(image);
  if (dirty) SetPending(*d, 0);  // black as new memory is, written when drawn on
  return d;
}
}  // namespace

// The DC is ignored, since each bitmap made here has 32 bits per pixel whatever the device.
BOOL CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
  if (m_hObject) return FALSE;
  auto d = NewBitmap(width, height);
  if (!d) return FALSE;
  SetData(std::move(d));
  return TRUE;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
  if (m_hObject) return FALSE;
  auto d = NewBitmap(width, height);
  if (!d) return FALSE;
  // Supplied pixels are read only at 32 bits per pixel; at another depth they are ignored and the
  // call still succeeds.
  if (bits && bitsPerPixel == 32) {
    const auto* src = static_cast<const uint32_t*>(bits);
    for (int y = 0; y < d->image->height(); ++y) {
      auto* line = reinterpret_cast<uint32_t*>(d->image->scanLine(y));
      // Source rows follow each other without padding: at width 10, pixel (3, 2) is src[23]. The
      // top byte is forced to FF, as Format_RGB32 expects.
      for (int x = 0; x < d->image->width(); ++x) line[x] = 0xFF000000u | src[y * d->image->width() + x];
    }
  }
  SetData(std::move(d));
  return TRUE;
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
  if (m_hObject) return FALSE;
  QImage image;
  // An installed loader replaces the library completely: if it has no data the call fails and the
  // library is not tried.
  if (vqgdi::Loader()) {
    const std::vector<unsigned char> bytes = vqgdi::Loader()(resourceId);
    if (bytes.empty()) return FALSE;
    image = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
  } else {
    // The loaded resource library.
    size_t size = 0;
    const void* bytes = vqwin::FindResourceData(nullptr, RT_BITMAP, resourceId, &size);
    // The size is passed on as an int, so anything above its maximum is refused before the cast.
    if (!bytes || size == 0 || size > 0x7FFFFFFF) return FALSE;
    image = QImage::fromData(static_cast<const uchar*>(bytes), static_cast<int>(size));
  }
  if (image.isNull()) return FALSE;
  auto d = ObjectData::Make(ObjectKind::Bitmap);
  // Whatever depth the file has, the record gets 32-bit pixels, which is what GetObject reports
  // for every image. These pixels do not come from the pool.
  d->image = std::make_shared<QImage>(image.convertToFormat(QImage::Format_RGB32));
  SetData(std::move(d));
  return TRUE;
}

int CBitmap::GetBitmap(BITMAP* bitmap) const {
  return bitmap ? ::GetObject(m_hObject, sizeof(BITMAP), bitmap) : 0;
}

CSize CBitmap::GetBitmapDimension() const {
  // Asking through BitmapImage also settles a pending clear, even though only the size is wanted.
  const QImage* image = vqgdi::BitmapImage(this);
  return image ? CSize(image->width(), image->height()) : CSize();
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return TypedFromHandle<CBitmap>(bitmap, ObjectKind::Bitmap); }

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
  if (m_hObject) return FALSE;
  auto d = ObjectData::Make(ObjectKind::Region);
  CRect r(left, top, right, bottom);
  // The corners may come in any order: (10, 50, 30, 20) is stored as left 10, top 20, right 30,
  // bottom 50.
  r.NormalizeRect();
  d->region = r;
  SetData(std::move(d));
  return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : FALSE;
}

int CRgn::GetRgnBox(LPRECT rect) const {
  const RECT* r = Record(m_hObject, ObjectKind::Region, &ObjectData::region);
  if (!r || !rect) return ERROR;
  *rect = *r;
  // A region is one rectangle, so the answer is never a complex region. One without width or
  // height, such as (5, 5, 5, 9), counts as NULLREGION, but its box is still copied out.
  return IsRectEmpty(r) ? NULLREGION : SIMPLEREGION;
}

CRgn* CRgn::FromHandle(HRGN region) { return TypedFromHandle<CRgn>(region, ObjectKind::Region); }
