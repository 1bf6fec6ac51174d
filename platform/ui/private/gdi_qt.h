// The Qt side of the drawing stand-in, for platform/ui only: the records behind the
// object handles, colour, text and font conversions, and the application's printer.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <memory>
#include <string>

#include "platform/ui/gdi.h"
#include "platform/ui/private/gdi_tiles.h"

class QPrinter;

namespace vqgdi {

enum class ObjectKind { Pen, Brush, Font, Bitmap, Region };

// What a pen, brush, font, bitmap or region handle points to. A framework object owns
// its record; a DC keeps the records of its selected objects alive, so deleting an object
// that is still selected does no harm.
struct ObjectData : std::enable_shared_from_this<ObjectData> {
  explicit ObjectData(ObjectKind k) : kind(k) {}
  ObjectKind kind;
  bool stock = false;
  CGdiObject* owner = nullptr;          // the framework object, or null once it is gone
  std::unique_ptr<CGdiObject> wrapper;  // made by FromHandle when the owner is gone
  LOGPEN pen{};
  LOGBRUSH brush{};
  LOGFONT font{};
  std::shared_ptr<QImage> image;       // bitmaps: Format_RGB32
  RECT region{};                       // regions: device units
  const void* selectedInto = nullptr;  // bitmaps: the memory DC that draws on them
  // Bitmaps: tiles whose pixels are not written yet, each standing for one colour (a new
  // bitmap is black, a fill of whole tiles only notes its colour); null when every pixel
  // is written. The tiles are written when something draws on them or reads them.
  std::unique_ptr<PendingTiles> tiles;

  // Writes the pixels of the pending tiles (all, or those that meet the device rectangle).
  void ClearPixels();
  void ClearPixels(const QRect& area);
  // The same for pixels x0..x1 - 1 of row y (inside the image).
  void ClearRun(int y, int x0, int x1);

  // The record of a live handle; null for null, stale or foreign handles.
  static ObjectData* FromHandle(HGDIOBJ h);
  HGDIOBJ Handle() { return this; }
  static std::shared_ptr<ObjectData> Make(ObjectKind kind);
  // Makes obj the owner of the record (replacing what it held).
  static void Adopt(CGdiObject* obj, std::shared_ptr<ObjectData> data);
  ~ObjectData();
};

QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);

// Windows-1252 bytes <-> Qt text.
QString ToQString(const std::string& text);
QString ToQString(const char* text, int count);
std::string FromQString(const QString& text);

// A Qt font for the description, sized to pixelHeight device pixels: the character (em)
// height when lfHeight is negative, the cell height (ascent + descent) when positive.
QFont MakeQFont(const LOGFONT& font, int pixelHeight);
// The Qt font of a framework font as the screen shows it (lfHeight in screen pixels), for
// widgets (WM_SETFONT); a null font gives the default GUI font.
QFont WidgetFont(const CFont* font);

// The pixels of a bitmap (null when there are none).
QImage* BitmapImage(const CBitmap* bitmap);
QImage* BitmapImage(HBITMAP bitmap);

// The application's printer settings: output to the PDF file that $VQ_PRINT_PDF names
// (at kPdfResolution) when set, landscape letter, at most 600 dpi. Answers FALSE when
// there is neither a PDF file nor a printer to print on (the set-up is made all the same,
// so that a print dialog can still offer printing to a file).
BOOL ConfigurePrinter(QPrinter& printer);
std::unique_ptr<QPrinter> CreateApplicationPrinter();

// Sets one system colour (and its system brush); false for an index out of range. The
// windows are told by SetSysColors.
bool ChangeSysColor(int index, COLORREF color);

}  // namespace vqgdi
