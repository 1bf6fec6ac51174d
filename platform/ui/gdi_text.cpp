// Text on a device context: fonts at the DC's scale, TextOut, DrawText and text metrics.
// Layout happens in device pixels with the font sized to the mapped character height;
// the results are given back in logical units.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/ui/private/gdi_impl.h"

namespace vqgdi {

namespace {

// Measures and draws strings with a FontEntry chosen for the DC's LOGFONT and mapped height.
// DCImpl::Font looks first at the entry the DC already holds, then in this process-wide map, which
// it uses under a mutex and which is never destroyed. DrawText splits its text into lines through
// Layout, measures them, and then either reports the size or paints; TextOut places a single
// string by the DC's alignment flags. Both note the call for a recorder before they need a
// painter, so a DC without one can still be recorded.
std::map<std::string, std::shared_ptr<const FontEntry>>& FontCache() {
  static auto* cache = new std::map<std::string, std::shared_ptr<const FontEntry>>();
  return *cache;
}

constexpr size_t kFontCacheLimit = 256;
// Applies to each FontEntry's drawn texts and advances separately; a full map is emptied as a
// whole before the new entry goes in.
constexpr size_t kTextCacheLimit = 1024;

}  // namespace

// The returned reference is kept alive by the DC's fontCache, so it holds until a later call on
// the same DC selects another entry.
const FontEntry& DCImpl::Font() const {
  const LOGFONT& lf = s.font->font;
  int height;
  if (lf.lfHeight == 0) {
    // At 96 dpi this gives 12 * 96 / 72 = 16 pixels, at 600 dpi 100.
    height = static_cast<int>(RoundDiv(int64_t{12} * CurrentCaps().dpiY, 72));  // a 12-point default
  } else {
    // The sign is dropped for the height only; MakeQFont still gets it in lf. The lower bound of 1
    // keeps a strongly reducing mapping from giving a zero-sized font.
    height = std::max(1, LenToDevY(std::abs(lf.lfHeight)));
  }
  // This path takes no lock. The LOGFONT bytes are compared as well as the pointer, so a font
  // object whose contents changed, or a new one at the same address, is not mistaken for the old
  // one.
  if (fontCache && fontCacheData == s.font.get() && fontCacheHeight == height &&
      std::memcmp(&fontCacheLog, &lf, sizeof lf) == 0)
    return *fontCache;
  // The key is the raw LOGFONT followed by the pixel height, so one font under two mappings gets
  // two entries.
  std::string key(reinterpret_cast<const char*>(&lf), sizeof lf);
  key.append(reinterpret_cast<const char*>(&height), sizeof height);
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  auto& cache = FontCache();
  auto it = cache.find(key);
  if (it == cache.end()) {
    if (cache.size() >= kFontCacheLimit) cache.clear();  // entries in use stay alive in their DCs
    const QFont font = MakeQFont(lf, height);
    auto entry =
        std::make_shared<const FontEntry>(FontEntry{font, QFontMetrics(font), font.pixelSize(), {}, {}});
    it = cache.emplace(std::move(key), std::move(entry)).first;
  }
  fontCache = it->second;
  fontCacheData = s.font.get();
  fontCacheLog = lf;
  fontCacheHeight = height;
  return *fontCache;
}

void FontEntry::Draw(QPainter& p, int x, int top, const QString& text) const {
  if (text.isEmpty()) return;
  auto it = texts.find(text);
  if (it == texts.end()) {
    if (texts.size() >= kTextCacheLimit) texts.clear();
    QStaticText st(text);
    // Without this, QStaticText would guess the format and could take text containing tags for
    // rich text.
    st.setTextFormat(Qt::PlainText);
    st.setPerformanceHint(QStaticText::AggressiveCaching);
    st.prepare(QTransform(), font);
    it = texts.emplace(text, std::move(st)).first;
  }
  // Static text is positioned by its top left corner, not by the baseline, which is why callers
  // pass the top of the cell.
  p.drawStaticText(QPoint(x, top), it->second);
}

int FontEntry::Advance(const QString& text) const {
  auto it = advances.find(text);
  if (it == advances.end()) {
    if (advances.size() >= kTextCacheLimit) advances.clear();
    it = advances.emplace(text, metrics.horizontalAdvance(text)).first;
  }
  return it->second;
}

QString DCImpl::Text(const char* text, int count) const { return ToQString(text, count); }

namespace {

// One line of DrawText: its text and the positions of its prefix-underlined characters.
struct TextLine {
  QString text;
  // Indexes into text after the prefixes are gone, in ascending order.
  std::vector<int> underline;
};

// Removes the "&" prefixes: "&&" gives "&", "&x" gives an underlined x, a last "&" goes.
TextLine StripPrefixes(const QString& raw, bool hide) {
  TextLine out;
  out.text.reserve(raw.size());
  for (int i = 0; i < raw.size(); ++i) {
    const QChar c = raw[i];
    if (c != QLatin1Char('&')) {
      out.text.append(c);
      continue;
    }
    if (i + 1 >= raw.size()) break;
    ++i;
    // Taken before the character is appended, so the current size is its index: "Sa&ve" gives
    // "Save" with an underline at 2. With hide set the prefix still goes but no position is kept.
    if (raw[i] != QLatin1Char('&') && !hide) out.underline.push_back(static_cast<int>(out.text.size()));
    out.text.append(raw[i]);
  }
  return out;
}

// Measures and draws by the same tab rules, so alignment computed from Width matches what Draw
// paints. It refers to the FontEntry without owning it and must not outlive it.
class Layout {
 public:
  Layout(const FontEntry& fe, UINT format) : fe_(fe), fm_(fe.metrics), format_(format) {
    // With DT_TABSTOP, bits 8 to 15 of the format hold the tab size in characters, with 0 taken as
    // 1. An average width of 7 pixels gives stops every 56 pixels by default, or every 28 for a
    // size of 4.
    tabWidth_ = fm_.averageCharWidth() * ((format & DT_TABSTOP) ? std::max(1u, (format >> 8) & 0xFF) : 8u);
  }

  int Width(const QString& text) const {
    if (!(format_ & DT_EXPANDTABS) || !text.contains(QLatin1Char('\t'))) return fe_.Advance(text);
    int x = 0;
    int start = 0;
    // Running one step past the last character closes the final segment in the same branch as a
    // tab.
    for (int i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == QLatin1Char('\t')) {
        x += fm_.horizontalAdvance(text.mid(start, i - start));
        // A tab always moves forward to the next stop: with stops every 56 pixels, 30 becomes 56
        // and 56 becomes 112. The check on tabWidth_ prevents a division by zero.
        if (i < text.size() && tabWidth_ > 0) x = (x / tabWidth_ + 1) * tabWidth_;
        start = i + 1;
      }
    }
    return x;
  }

  // Draws text with its left edge at x and the top of its cell at top.
  void Draw(QPainter& p, int x, int top, const QString& text) const {
    if (!(format_ & DT_EXPANDTABS) || !text.contains(QLatin1Char('\t'))) {
      fe_.Draw(p, x, top, text);
      return;
    }
    // Tab stops count from the start of the line, not from the device origin, so a shifted line
    // keeps its columns.
    int cx = 0;
    int start = 0;
    for (int i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == QLatin1Char('\t')) {
        const QString part = text.mid(start, i - start);
        fe_.Draw(p, x + cx, top, part);
        cx += fm_.horizontalAdvance(part);
        if (i < text.size() && tabWidth_ > 0) cx = (cx / tabWidth_ + 1) * tabWidth_;
        start = i + 1;
      }
    }
  }

  // Breaks one paragraph into lines no wider than width, at blanks; a word wider than the
  // line stands alone on its line.
  std::vector<TextLine> Wrap(const TextLine& para, int width) const {
    // The loop body runs at least once, so an empty paragraph still yields one empty line and
    // keeps its height.
    std::vector<TextLine> lines;
    const QString& t = para.text;
    const int n = static_cast<int>(t.size());
    int pos = 0;
    do {
      const int start = pos;
      int end = pos;  // end of what fits so far
      int i = pos;
      while (true) {
        int wordEnd = i;
        while (wordEnd < n && t[wordEnd] != QLatin1Char(' ')) ++wordEnd;
        // While nothing has been accepted the word is taken whatever its width, which guarantees
        // progress. Later words are measured together with everything from start, including the
        // blanks between them.
        if (end == start || Width(t.mid(start, wordEnd - start)) <= width) {
          end = wordEnd;
        } else {
          break;
        }
        i = wordEnd;
        while (i < n && t[i] == QLatin1Char(' ')) ++i;
        if (i >= n) break;
      }
      TextLine line;
      line.text = t.mid(start, end - start);
      // Positions are relative to the paragraph and are rebased to the line. An underline at 6 in
      // "aa bb cc" becomes 0 when "cc" starts a new line.
      for (int u : para.underline)
        if (u >= start && u < end) line.underline.push_back(u - start);
      lines.push_back(std::move(line));
      // The blanks at a break belong to neither line, so the next line starts on a word.
      pos = end;
      while (pos < n && t[pos] == QLatin1Char(' ')) ++pos;
    } while (pos < n);
    return lines;
  }

  // Drops characters from the end until the rest fits with the dots. If even the dots are too
  // wide, they are returned alone.
  QString Elide(const QString& text, int width) const {
    if (Width(text) <= width) return text;
    const QString dots = QStringLiteral("...");
    QString t = text;
    while (!t.isEmpty() && Width(t + dots) > width) t.chop(1);
    return t + dots;
  }

 private:
  const FontEntry& fe_;
  const QFontMetrics& fm_;
  UINT format_;
  int tabWidth_;
};

}  // namespace

}  // namespace vqgdi

using vqgdi::DCImpl;

int CDC::DrawText(const std::string& text, LPRECT rect, UINT format) {
  return DrawText(text.data(), static_cast<int>(text.size()), rect, format);
}

int CDC::DrawText(LPCSTR text, int count, LPRECT rect, UINT format) {
  DCImpl& d = *m_impl;
  if (!text || !rect) return 0;
  const vqgdi::FontEntry& fe = d.Font();
  const QFontMetrics& fm = fe.metrics;
  const vqgdi::Layout layout(fe, format);
  const QString all = d.Text(text, count);

  // Device rectangle: its first corner stays the text's top left also when y grows upwards.
  const int left = d.MapX(rect->left), top = d.MapY(rect->top);
  const QRect box = d.MapRect(rect->left, rect->top, rect->right, rect->bottom);
  const int width = box.width();

  // Paragraphs and lines.
  std::vector<vqgdi::TextLine> lines;
  // Prefixes go first, so wrapping and eliding measure the text as it will be drawn. Wrapping
  // takes precedence over DT_END_ELLIPSIS.
  auto addParagraph = [&](const QString& raw) {
    vqgdi::TextLine para;
    if (format & DT_NOPREFIX) para.text = raw;
    else para = vqgdi::StripPrefixes(raw, (format & DT_HIDEPREFIX) != 0);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      for (auto& l : layout.Wrap(para, width)) lines.push_back(std::move(l));
    } else {
      if (format & DT_END_ELLIPSIS) para.text = layout.Elide(para.text, width);
      lines.push_back(std::move(para));
    }
  };
  if (format & DT_SINGLELINE) {
    QString one = all;
    // Line breaks are removed, not turned into blanks: "a\r\nb" becomes "ab".
    one.remove(QLatin1Char('\r'));
    one.remove(QLatin1Char('\n'));
    addParagraph(one);
  } else {
    int start = 0;
    for (int i = 0; i <= all.size(); ++i) {
      if (i == all.size() || all[i] == QLatin1Char('\n') || all[i] == QLatin1Char('\r')) {
        // A break at the very end adds no further line, so "a\nb\n" has two lines and "a\n\nb" has
        // three. Empty text still gets one empty line through lines.empty().
        if (i < all.size() || start < all.size() || lines.empty()) addParagraph(all.mid(start, i - start));
        if (i < all.size() && all[i] == QLatin1Char('\r') && i + 1 < all.size() &&
            all[i + 1] == QLatin1Char('\n'))
          ++i;
        start = i + 1;
      }
    }
  }

  const int lineHeight = fm.height() + ((format & DT_EXTERNALLEADING) ? fm.leading() : 0);
  const int total = lineHeight * static_cast<int>(lines.size());
  int maxWidth = 0;
  std::vector<int> widths;
  widths.reserve(lines.size());
  for (const auto& l : lines) {
    widths.push_back(layout.Width(l.text));
    maxWidth = std::max(maxWidth, widths.back());
  }

  // Only right and bottom change, and nothing is recorded or drawn. The sums are made in device
  // pixels from the mapped first corner and then converted, so they also hold when y grows
  // upwards.
  if (format & DT_CALCRECT) {
    rect->right = d.UnmapX(left + maxWidth);
    rect->bottom = d.UnmapY(top + total);
    return d.LenToLogY(total);
  }

  int y0 = box.top();
  if (format & DT_SINGLELINE) {
    // Vertical placement applies to single lines only. A 16-pixel line in a 30-pixel box starts 7
    // pixels down; for DT_BOTTOM the + 1 is needed because QRect::bottom() is the last row inside
    // the box.
    if (format & DT_VCENTER) y0 = box.top() + (box.height() - lineHeight) / 2;
    else if (format & DT_BOTTOM) y0 = box.bottom() + 1 - lineHeight;
  }
  if (d.recorder)
    d.Note(vqgdi::DrawOp::DrawText, {}, *rect,
           std::string(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count)), format);
  // For a centred or bottom line the answer runs from the top of the box to the bottom of the
  // text: 7 + 16 = 23 pixels in the case above, before conversion to logical units.
  const int answer = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))
                         ? d.LenToLogY(y0 + total - box.top())
                         : d.LenToLogY(total);
  if (!d.painter) return answer;
  const bool clip = !(format & DT_NOCLIP);
  if (clip) {
    d.CanDraw(box);
  } else {
    // Glyphs may reach past their advance: a margin of a line's height around each line.
    for (size_t i = 0; i < lines.size(); ++i)
      d.CanDraw(QRect(box.left() - fm.height(), y0 + static_cast<int>(i) * lineHeight - fm.height(),
                      width + widths[i] + 2 * fm.height(), 3 * lineHeight));
  }

  QPainter& p = *d.painter;
  if (clip) {
    // setClipRegion replaces the painter's clip, so the DC's own clip and the base clip have to be
    // intersected with the box here.
    QRegion region(box);
    if (d.s.clip) region = region.intersected(*d.s.clip);
    if (d.baseClip) region = region.intersected(*d.baseClip);
    p.setClipRegion(region);
  }
  p.setFont(fe.font);
  p.setPen(vqgdi::ToQColor(d.s.textColor));
  const QColor bk = vqgdi::ToQColor(d.s.bkColor);
  const QColor fg = vqgdi::ToQColor(d.s.textColor);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int lw = widths[i];
    int x = box.left();
    // A line wider than the box gets a negative offset and sticks out equally on both sides.
    if (format & DT_CENTER) x = box.left() + (width - lw) / 2;
    else if (format & DT_RIGHT) x = box.left() + width - lw;
    const int lineTop = y0 + static_cast<int>(i) * lineHeight;
    // Opaque mode fills behind each line's own width, not the whole box.
    if (d.s.bkMode == OPAQUE && lw > 0) p.fillRect(QRect(x, lineTop, lw, lineHeight), bk);
    layout.Draw(p, x, lineTop, lines[i].text);
    for (int u : lines[i].underline) {
      // The text before the character is measured through Layout, so tabs in front of it are
      // counted.
      const int ux = x + layout.Width(lines[i].text.left(u));
      const int uw = fm.horizontalAdvance(lines[i].text.mid(u, 1));
      p.fillRect(QRect(ux, lineTop + fm.ascent() + fm.underlinePos(), uw, std::max(1, fm.lineWidth())), fg);
    }
  }
  // The painter's clip was narrowed to the box above; without this call later drawing would be cut
  // to it.
  if (clip) d.ApplyClip();
  return answer;
}

BOOL CDC::TextOut(int x, int y, const std::string& text) {
  return TextOut(x, y, text.data(), static_cast<int>(text.size()));
}

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) {
  DCImpl& d = *m_impl;
  if (!text) return FALSE;
  if (d.recorder)
    d.Note(vqgdi::DrawOp::TextOut, {POINT{x, y}}, RECT{},
           std::string(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count)));
  const vqgdi::FontEntry& fe = d.Font();
  const QFontMetrics& fm = fe.metrics;
  const QString s = d.Text(text, count);
  const UINT align = d.s.textAlign;
  // With TA_UPDATECP the x and y arguments do not place the text; the current position does.
  const POINT at = (align & TA_UPDATECP) ? d.s.current : POINT{x, y};
  int dx = d.MapX(at.x);
  const int dy = d.MapY(at.y);
  const int lw = fm.horizontalAdvance(s);
  // TA_CENTER contains the TA_RIGHT bit, so it needs a full comparison and must be ruled out
  // before testing for right. TA_BASELINE and TA_BOTTOM overlap in the same way below.
  const bool center = (align & TA_CENTER) == TA_CENTER;
  const bool right = !center && (align & TA_RIGHT);
  if (center) dx -= lw / 2;
  if (right) dx -= lw;
  int top = dy;
  if ((align & TA_BASELINE) == TA_BASELINE) top = dy - fm.ascent();
  else if (align & TA_BOTTOM) top = dy - fm.height();
  // Left-aligned text moves the position to its right end, right-aligned text to its left edge,
  // and centred text leaves it alone. This happens before the drawing check, so the position
  // advances even when FALSE is returned.
  if (align & TA_UPDATECP) {
    if (right) d.s.current.x = d.UnmapX(dx);
    else if (!center) d.s.current.x = d.UnmapX(dx + lw);
  }
  // Glyphs may reach outside their cell, so the area has a margin of one text height on every
  // side: 50 x 16 text claims 82 x 48 pixels.
  if (!d.CanDraw(QRect(dx - fm.height(), top - fm.height(), lw + 2 * fm.height(), 3 * fm.height())))
    return FALSE;
  QPainter& p = *d.painter;
  if (d.s.bkMode == OPAQUE && lw > 0)
    p.fillRect(QRect(dx, top, lw, fm.height()), vqgdi::ToQColor(d.s.bkColor));
  p.setFont(fe.font);
  p.setPen(vqgdi::ToQColor(d.s.textColor));
  fe.Draw(p, dx, top, s);
  return TRUE;
}

CSize CDC::GetTextExtent(const std::string& text) const {
  return GetTextExtent(text.data(), static_cast<int>(text.size()));
}

// Null text has width 0 but still the font's height. Tabs are not expanded here.
CSize CDC::GetTextExtent(LPCSTR text, int count) const {
  const DCImpl& d = *m_impl;
  const vqgdi::FontEntry& fe = d.Font();
  const int w = text ? fe.metrics.horizontalAdvance(d.Text(text, count)) : 0;
  return CSize(d.LenToLogX(w), d.LenToLogY(fe.metrics.height()));
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const {
  if (!tm) return FALSE;
  const DCImpl& d = *m_impl;
  const vqgdi::FontEntry& fe = d.Font();
  const QFontMetrics& fm = fe.metrics;
  const LOGFONT& lf = d.s.font->font;
  const vqgdi::DeviceCaps caps = d.CurrentCaps();
  *tm = TEXTMETRIC{};
  tm->tmHeight = d.LenToLogY(fm.height());
  tm->tmAscent = d.LenToLogY(fm.ascent());
  // Taken as a difference, so ascent and descent add up to the height exactly despite rounding in
  // the conversions.
  tm->tmDescent = tm->tmHeight - tm->tmAscent;
  // The part of the cell beyond the font's pixel size: a 19-pixel cell for a 16-pixel font gives 3
  // before conversion.
  tm->tmInternalLeading = d.LenToLogY(std::max(0, fm.height() - fe.pixelSize));
  tm->tmExternalLeading = d.LenToLogY(std::max(0, fm.leading()));
  tm->tmAveCharWidth = d.LenToLogX(fm.averageCharWidth());
  tm->tmMaxCharWidth = d.LenToLogX(fm.maxWidth());
  tm->tmWeight = lf.lfWeight <= 0 ? FW_NORMAL : lf.lfWeight;
  tm->tmDigitizedAspectX = caps.dpiX;
  tm->tmDigitizedAspectY = caps.dpiY;
  // The character range, default and break characters are fixed values, not read from the font.
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = 0x1F;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  tm->tmPitchAndFamily = lf.lfPitchAndFamily;
  tm->tmCharSet = lf.lfCharSet;
  return TRUE;
}

// Gives the name from the LOGFONT, not that of the font Qt resolved it to. A null buffer asks for
// the size needed, terminator included; otherwise the result excludes the terminator. "Arial" with
// a count of 4 stores "Ari" and returns 3.
int CDC::GetTextFace(int count, LPSTR faceName) const {
  const LOGFONT& lf = m_impl->s.font->font;
  // The bounded length covers a name that fills the field without a terminator.
  const int len = static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE));
  if (!faceName) return len + 1;
  if (count <= 0) return 0;
  const int n = std::min(len, count - 1);
  std::memcpy(faceName, lf.lfFaceName, static_cast<size_t>(n));
  faceName[n] = '\0';
  return n;
}
