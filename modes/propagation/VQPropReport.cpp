/*
 * Pulls table rows through a callback and stacks them down a page on a device context.
 * PrintPropReport checks its inputs, swaps its own drawing state into the DC and measures one line
 * height, then gives Page a top coordinate that each section, rule and row lowers by one line. The
 * replaced state is put back at the end, so a new setting added at the start needs its counterpart
 * there.
 */
#include "modes/propagation/VQPropReport.h"

#include "modes/propagation/VQPropTables.h"
#include "shell/VQDrawResources.h"
#include "shell/VQReportHeader.h"

namespace {

constexpr char kReportTitle[] = "VantriqPC Propagation Report";

// Screen widths of the cells become page widths: 85 pixels of label are 1.4 inches.
int PageWidth(int screenWidth) { return screenWidth * 140 / 85; }

// One line of the page at a time, T its top, h the line height; y grows upwards.
struct Page {
  CDC& dc;
  const VQDrawResources& res;
  int h;
  int t;

  // Leaves t where it is; the caller moves on. The previous font is reselected after drawing, so
  // one call's font does not carry into the next.
  void Text(const std::string& text, int left, int right, UINT format, int fontId) {
    CFont* old = dc.SelectObject(res.GetFont(fontId));
    RECT r{left, t, right, t - h};
    dc.DrawText(text, &r, format);
    if (old) dc.SelectObject(old);
  }
  void Section(const char* name, int left, UINT align) {
    Text(name, left, 700, align | DT_VCENTER | DT_SINGLELINE, VQRES_FONT_10_BOLD);
    t -= h;
  }
  void Rule() {
    // A rule takes up a whole line and runs through its middle.
    dc.MoveTo(10, t - h / 2);
    dc.LineTo(710, t - h / 2);
    t -= h;
  }
  // A row from x = 20, cell by cell; valueOverLabel draws the last cell over the right end
  // of the cell before it (the asymmetry rows).
  void Row(std::vector<VQReportSegment> segments, int fontId, bool valueOverLabel = false) {
    CFont* old = dc.SelectObject(res.GetFont(fontId));
    int x = 20;
    for (size_t i = 0; i < segments.size(); ++i) {
      const VQReportSegment& s = segments[i];
      const int w = PageWidth(s.width);
      // With valueOverLabel the last cell ends where the label ends. A 231-pixel label prints 380
      // units wide, from 20 to 400, and a 73-pixel value 120 wide, so the value lands at 280 to
      // 400, below the Y column, instead of at 400 to 520.
      RECT r{x, t, x + w, t - h};
      if (valueOverLabel && i + 1 == segments.size()) r = RECT{x - w, t, x, t - h};
      else x += w;
      dc.DrawText(s.text, &r, s.format | DT_VCENTER | DT_SINGLELINE);
    }
    if (old) dc.SelectObject(old);
    t -= h;
  }
};

// The transform labels lose their column letter: "T     Zo*" prints as "Zo*".
std::string StripLetter(const std::string& label) {
  // A label of two characters or fewer, or with only spaces after the cut, becomes empty.
  std::string s = label.size() > 2 ? label.substr(2) : std::string();
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

void PrintPropReport(CDC* pDC, const VQReportRows& rows, float azimuth) {
  const VQDrawResources* res = GetDrawResources();
  // An empty callback is refused here because calling it would throw. The DC is still untouched at
  // this point.
  if (!pDC || !res || !rows) return;
  CDC& dc = *pDC;
  // Mapping mode and font must be in place before GetTextMetrics, which measures the selected font
  // in logical units.
  const int oldMode = dc.SetMapMode(MM_LOENGLISH);
  CFont* oldFont = dc.SelectObject(res->GetFont(VQRES_FONT_10B));
  const int oldBkMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
  CPen* oldPen = dc.SelectObject(res->GetPen(VQRES_PEN_PLOT2));
  const COLORREF oldBk = dc.SetBkColor(res->GetColor(VQRES_COLOR_BKGND));
  CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  const int h = tm.tmHeight + tm.tmExternalLeading;

  Page page{dc, *res, h, -10};
  page.Text(kReportTitle, 20, 720, DT_CENTER | DT_VCENTER | DT_SINGLELINE, VQRES_FONT_10_BOLD);
  int y = -10 - 2 * h;
  DrawReportHeader(&dc, 10, y, azimuth);

  using namespace vqprop;
  page.t = y - h;
  page.Section("DATA", 20, DT_CENTER);
  page.Rule();
  page.Row(rows(kExternal, kRowHeader), VQRES_FONT_10_BOLD);
  page.Row(rows(kExternal, kRowM2), VQRES_FONT_10B);
  page.Rule();
  const auto results = [&](const char* name, int table) {
    page.Section(name, 10, DT_LEFT);
    // Row 10 is the blank spacer. Rows 12 and 13 have no unit cell and overlay their value; row 11
    // has one and prints cell by cell.
    for (int row = 5; row <= 13; ++row)
      if (row != 10) page.Row(rows(table, row), VQRES_FONT_10B, row >= 12);
  };
  results("EXTERNAL", kExternal);
  page.Rule();
  page.Section("TRANSFORM", 10, DT_LEFT);
  for (int row : {6, 7, 10, 11}) {
    // These segments are a copy, so the screen table keeps its column letter.
    std::vector<VQReportSegment> segments = rows(kTransform, row);
    if (!segments.empty()) segments[0].text = StripLetter(segments[0].text);
    page.Row(segments, VQRES_FONT_10B);
  }
  page.Rule();
  results("INTERNAL", kInternal);

  dc.SetMapMode(oldMode);
  dc.SetBkMode(oldBkMode);
  dc.SetTextColor(oldText);
  dc.SetBkColor(oldBk);
  if (oldPen) dc.SelectObject(oldPen);
  if (oldBrush) dc.SelectObject(oldBrush->m_hObject);
  if (oldFont) dc.SelectObject(oldFont);
}
