// The recording DC: the shared list of records, the snapshot of a DC's state with each
// record, and the DC itself.
#include "platform/ui/recdc.h"

#include <cstdio>

#include "platform/ui/private/gdi_impl.h"

namespace vqgdi {

// Keeps one list of drawing calls for a recording DC and the DCs joined to it. Each joined DC
// shares the same Recorder and gets its own number, and Note appends a copy of the call and the
// DC's state at that moment. CRecordingDC sets up the screen or printer surface, attaches the
// recorder last and hands out the list.
struct Recorder {
  std::vector<DrawRecord> records;
  int dcCount = 0;  // DCs joined so far; the recording DC itself is 0
};

const char* DrawOpName(DrawOp op) {
  switch (op) {
    case DrawOp::LineTo: return "LineTo";
    case DrawOp::Polyline: return "Polyline";
    case DrawOp::Polygon: return "Polygon";
    case DrawOp::Rectangle: return "Rectangle";
    case DrawOp::Ellipse: return "Ellipse";
    case DrawOp::FillRect: return "FillRect";
    case DrawOp::FillSolidRect: return "FillSolidRect";
    case DrawOp::FrameRect: return "FrameRect";
    case DrawOp::SetPixel: return "SetPixel";
    case DrawOp::TextOut: return "TextOut";
    case DrawOp::DrawText: return "DrawText";
    case DrawOp::BitBlt: return "BitBlt";
    case DrawOp::StretchBlt: return "StretchBlt";
    case DrawOp::PatBlt: return "PatBlt";
  }
  return "?";
}

// The text is appended as a string, so its length is not bound by the 256-byte buffer. Colours
// print as COLORREF, blue first: pure red reads 0x0000ff.
std::string Describe(const DrawRecord& r) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "dc %d %s rect (%ld,%ld)-(%ld,%ld) pts %zu", r.dc, DrawOpName(r.op),
                static_cast<long>(r.rect.left), static_cast<long>(r.rect.top),
                static_cast<long>(r.rect.right), static_cast<long>(r.rect.bottom), r.points.size());
  std::string s = buf;
  if (!r.points.empty()) {
    std::snprintf(buf, sizeof buf, " first (%ld,%ld) last (%ld,%ld)", static_cast<long>(r.points.front().x),
                  static_cast<long>(r.points.front().y), static_cast<long>(r.points.back().x),
                  static_cast<long>(r.points.back().y));
    s += buf;
  }
  if (!r.text.empty()) s += " \"" + r.text + "\"";
  std::snprintf(buf, sizeof buf, " fmt 0x%x text 0x%06lx rop2 %d map %d%s", r.format,
                static_cast<unsigned long>(r.textColor), r.rop2, r.mapMode, r.clipped ? " clipped" : "");
  return s + buf;
}

// Does nothing if the source is not recording. Numbers count up from 1 and are not reused, even
// after ClearRecords.
void JoinRecording(DCImpl& d, const DCImpl& from) {
  if (!from.recorder) return;
  d.recorder = from.recorder;
  d.recordId = ++d.recorder->dcCount;
}

// Needs a recorder. The fields color, rop, source and srcRect keep their defaults here; LastRecord
// gives access to fill them in.
void DCImpl::Note(DrawOp op, std::vector<POINT> points, RECT rect, std::string text, UINT format) const {
  DrawRecord r;
  r.op = op;
  r.dc = recordId;
  r.points = std::move(points);
  r.rect = rect;
  r.text = std::move(text);
  r.format = format;
  if (s.pen) {
    r.pen = s.pen->Handle();
    // The description is copied beside the handle, so the record stays readable after the pen is
    // gone.
    r.logPen = s.pen->pen;
  }
  if (s.brush) {
    r.brush = s.brush->Handle();
    r.logBrush = s.brush->brush;
  }
  if (s.font) {
    r.font = s.font->Handle();
    r.logFont = s.font->font;
  }
  r.textColor = s.textColor;
  r.bkColor = s.bkColor;
  r.bkMode = s.bkMode;
  r.rop2 = s.rop2;
  r.mapMode = s.mapMode;
  r.windowExt = s.winExt;
  r.viewportExt = s.vpExt;
  r.windowOrg = s.winOrg;
  r.viewportOrg = s.vpOrg;
  if (s.clip) {
    r.clipped = true;
    owner->GetClipBox(&r.clipBox);
  }
  recorder->records.push_back(std::move(r));
}

// Needs a non-empty list. The reference holds only until the next Note or clear, since the vector
// may move.
DrawRecord& DCImpl::LastRecord() const { return recorder->records.back(); }

// Compares recorders, so a DC of a different recording also gives -1.
int DCImpl::RecordNumberOf(const DCImpl& other) const {
  return other.recorder && other.recorder == recorder ? other.recordId : -1;
}

}  // namespace vqgdi

CRecordingDC::CRecordingDC(const vqgdi::RecordingSetup& setup)
    : m_recorder(std::make_shared<vqgdi::Recorder>()) {
  CreateCompatibleDC(nullptr);
  vqgdi::DCImpl& d = *m_impl;
  int width = setup.width, height = setup.height;
  if (setup.printer) {
    // A landscape letter page unless told otherwise.
    if (width <= 0) width = setup.dpi * 11;
    // Multiplying first keeps the half inch: at 96 dpi the page is 1056 by 816.
    if (height <= 0) height = setup.dpi * 17 / 2;
    d.screenCaps = false;
    d.caps = vqgdi::DeviceCaps{};
    d.caps.technology = DT_RASPRINTER;
    d.caps.dpiX = d.caps.dpiY = setup.dpi;
    // The caps report the page size even when no bitmap is requested.
    d.caps.horzRes = d.caps.physWidth = width;
    d.caps.vertRes = d.caps.physHeight = height;
    m_bPrinting = TRUE;
  } else {
    const vqgdi::ScreenMetrics m = vqgdi::GetScreenMetrics();
    if (width <= 0) width = m.width;
    if (height <= 0) height = m.height;
  }
  if (setup.bitmap && m_bitmap.CreateCompatibleBitmap(this, width, height)) SelectObject(&m_bitmap);
  d.recorder = m_recorder;
  d.recordId = 0;
}

// Runs before m_bitmap is destroyed, as members go after this body.
CRecordingDC::~CRecordingDC() { Detach(); }

// A live reference: later drawing and ClearRecords change it, while the filtered overload returns
// copies.
const std::vector<vqgdi::DrawRecord>& CRecordingDC::Records() const { return m_recorder->records; }

std::vector<vqgdi::DrawRecord> CRecordingDC::Records(vqgdi::DrawOp op) const {
  std::vector<vqgdi::DrawRecord> out;
  for (const vqgdi::DrawRecord& r : m_recorder->records)
    if (r.op == op) out.push_back(r);
  return out;
}

void CRecordingDC::ClearRecords() { m_recorder->records.clear(); }

const QImage* CRecordingDC::Image() const { return m_bitmap.m_hObject ? m_impl->Image() : nullptr; }
