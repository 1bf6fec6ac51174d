// A device context for tests that notes every drawing call, and still draws.
//
// CRecordingDC is a memory DC over a bitmap of its own (the screen's size unless told),
// so it can be handed to any code that draws on a CDC*: the pixels land in its bitmap and
// every primitive lands in Records(), in logical coordinates, with the DC state at that
// moment (pen, brush, font, colours, background mode, ROP2, mapping, clip box). DCs made
// compatible with it (CreateCompatibleDC) record into the same list under their own
// number, so a page composed off screen and copied in one transfer shows both the drawing
// and the transfer.
//
//   CRecordingDC dc;  // a screen DC; for paper: RecordingSetup with printer = true and a dpi
//   view.DrawPlot(&dc, nullptr);
//   for (const vqgdi::DrawRecord& r : dc.Records())
//     if (r.op == vqgdi::DrawOp::DrawText && r.text == "X = 0.120 mm") ...
//   dc.Image()->save("page.png");  // with <QImage>, in tests that use Qt
//
// Records are taken before the DC decides whether it can draw, so a DC without a bitmap
// (a compatible DC whose bitmap could not be made) records all the same.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"

class QImage;

namespace vqgdi {

enum class DrawOp {
  LineTo,         // points: from, to
  Polyline,       // points
  Polygon,        // points
  Rectangle,      // rect
  Ellipse,        // rect
  FillRect,       // rect; brush: the brush passed
  FillSolidRect,  // rect; color
  FrameRect,      // rect; brush: the brush passed
  SetPixel,       // points: the pixel; color
  TextOut,        // points: the reference point; text
  DrawText,       // rect, text, format
  BitBlt,         // rect: destination; source, srcRect; rop
  StretchBlt,     // rect: destination; source, srcRect; rop
  PatBlt,         // rect; rop
};
const char* DrawOpName(DrawOp op);

struct DrawRecord {
  DrawOp op;
  int dc = 0;  // 0: the recording DC; n: the n-th DC made compatible with it (or with those)
  std::vector<POINT> points;
  RECT rect{};
  std::string text;  // Windows-1252
  UINT format = 0;   // DrawText
  COLORREF color = 0;
  DWORD rop = 0;
  int source = -1;  // transfers: the source DC's number, -1 for a DC outside the recording
  RECT srcRect{};   // transfers: the source rectangle in the source's logical units

  // The state the call drew with.
  HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr;
  LOGPEN logPen{};
  LOGBRUSH logBrush{};
  LOGFONT logFont{};
  COLORREF textColor = 0, bkColor = 0;
  int bkMode = 0, rop2 = 0, mapMode = 0;
  SIZE windowExt{}, viewportExt{};
  POINT windowOrg{}, viewportOrg{};
  bool clipped = false;
  RECT clipBox{};  // logical, when clipped
};

// One line describing the record, for failure messages.
std::string Describe(const DrawRecord& record);

struct RecordingSetup {
  int width = 0;  // bitmap size in pixels; 0: the screen's (a printer's: its page)
  int height = 0;
  bool printer = false;  // answers like a printer DC (m_bPrinting, DT_RASPRINTER)
  int dpi = 96;          // printers: LOGPIXELSX and LOGPIXELSY
  bool bitmap = true;    // false: records only, no pixels (huge printer pages)
};

struct Recorder;

}  // namespace vqgdi

class CRecordingDC : public CDC {
 public:
  explicit CRecordingDC(const vqgdi::RecordingSetup& setup = vqgdi::RecordingSetup());
  ~CRecordingDC() override;

  const std::vector<vqgdi::DrawRecord>& Records() const;
  // The records of one kind, in order.
  std::vector<vqgdi::DrawRecord> Records(vqgdi::DrawOp op) const;
  void ClearRecords();
  // The pixels (null without a bitmap).
  const QImage* Image() const;

 private:
  std::shared_ptr<vqgdi::Recorder> m_recorder;
  CBitmap m_bitmap;
};
