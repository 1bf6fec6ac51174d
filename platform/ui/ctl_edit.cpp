// The edit control, single-line and multi-line. The text is Windows-1252; lines of a
// multi-line edit end with "\r\n". Every change of the text sends EN_UPDATE and EN_CHANGE,
// whoever made it. The keys and clipboard commands of the user are handled here:
// characters and Backspace with WM_CHAR, movement, Delete and the Ctrl shortcuts with
// WM_KEYDOWN, so a subclass that handles WM_CHAR sees every typed character first.
#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/ui/menu.h"
#include "platform/ui/private/ctl_impl.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/gdi_qt.h"
#include "platform/ui/wnddc.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

namespace vqui {
namespace {

constexpr int kSingleLineLimit = 30000;
constexpr int kNoLimit = 0x7FFFFFFE;

bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalnum(u) || c == '_';
}

// Text widths in the control's font, measured on the screen.
class Measure {
 public:
  explicit Measure(CFont* font) { old_ = dc_.SelectObject(font); }
  ~Measure() {
    if (old_) dc_.SelectObject(old_);
  }
  int Width(const std::string& s, int from, int to) {
    if (to <= from) return 0;
    return dc_.GetTextExtent(s.data() + from, to - from).cx;
  }
  int LineHeight() {
    TEXTMETRIC tm{};
    dc_.GetTextMetrics(&tm);
    return std::max<int>(1, tm.tmHeight);
  }

 private:
  CDC dc_;
  CFont* old_ = nullptr;
};

class EditClass : public WindowClass {
 public:
  std::string text;
  int anchor = 0;
  int caret = 0;
  int limit = kSingleLineLimit;
  bool modified = false;
  bool focus = false;
  bool tracking = false;
  // One step of undo: the text and selection before the last change.
  bool canUndo = false;
  std::string undoText;
  int undoAnchor = 0;
  int undoCaret = 0;
  int scrollX = 0;    // single-line: pixels scrolled off to the left
  int firstLine = 0;  // multi-line: first visible line
  int desiredX = -1;  // multi-line: the column kept while moving up and down
  int thumbGrab = -1;
  ctl::VScroll vs;

  struct Line {
    int start;
    int end;  // the line's characters are [start, end); its break follows
  };
  std::vector<Line> lines;

  bool Proc(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    switch (message) {
      case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        text = cs && cs->lpszName ? cs->lpszName : "";
        limit = Multi(w) ? kNoLimit : kSingleLineLimit;
        Layout(w);
        return false;
      }
      case WM_SETTEXT:
        text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        anchor = caret = 0;
        scrollX = 0;
        firstLine = 0;
        modified = false;
        canUndo = false;
        Changed(w);
        *result = TRUE;
        return true;
      case WM_GETTEXT:
        *result = ctl::CopyText(text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
        return true;
      case WM_GETTEXTLENGTH: *result = static_cast<LRESULT>(text.size()); return true;
      case WM_SETFONT:
        *result = BaseWindowProc(w, message, wParam, lParam);
        Layout(w);
        w->Invalidate();
        return true;
      case WM_SIZE: Layout(w); return false;
      case WM_ENABLE: w->Invalidate(); return false;
      case WM_ERASEBKGND: *result = 1; return true;
      case WM_PAINT: Paint(w); return true;
      case WM_GETDLGCODE: {
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (Multi(w) && (w->GetStyle() & ES_WANTRETURN) && wParam == VK_RETURN) code |= DLGC_WANTMESSAGE;
        *result = code;
        return true;
      }
      case WM_SETFOCUS:
        focus = true;
        w->Invalidate();
        NoteDialogFocus(w);
        NotifyParent(w, EN_SETFOCUS);
        return true;
      case WM_KILLFOCUS:
        focus = false;
        EndTracking();
        w->Invalidate();
        NotifyParent(w, EN_KILLFOCUS);
        return true;
      case WM_CHAR: OnChar(w, static_cast<unsigned char>(wParam & 0xFF)); return true;
      case WM_KEYDOWN: *result = 0; return OnKeyDown(w, static_cast<UINT>(wParam));
      case WM_LBUTTONDOWN: OnButtonDown(w, lParam, false); return true;
      case WM_LBUTTONDBLCLK: OnButtonDown(w, lParam, true); return true;
      case WM_MOUSEMOVE: OnMouseMove(w, lParam); return true;
      case WM_LBUTTONUP:
        if (tracking || thumbGrab >= 0) ReleaseCapture();
        EndTracking();
        return true;
      case WM_CAPTURECHANGED: EndTracking(); return true;
      case WM_MOUSEWHEEL:
        if (!Multi(w)) return false;
        ScrollLines(w, -3 * ctl::WheelSteps(wParam));
        return true;
      case WM_CONTEXTMENU: ContextMenu(w, lParam); return true;
      case WM_CUT:
        Copy();
        Erase(w);
        return true;
      case WM_COPY: Copy(); return true;
      case WM_PASTE: Paste(w); return true;
      case WM_CLEAR: Erase(w); return true;
      case WM_UNDO:
      case EM_UNDO: *result = Undo(w) ? TRUE : FALSE; return true;
      case EM_CANUNDO: *result = canUndo ? TRUE : FALSE; return true;
      case EM_EMPTYUNDOBUFFER: canUndo = false; return true;
      case EM_GETSEL: {
        const int lo = std::min(anchor, caret), hi = std::max(anchor, caret);
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(lo);
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(hi);
        *result = static_cast<LRESULT>(
            MAKELONG(static_cast<WORD>(std::min(lo, 0xFFFF)), static_cast<WORD>(std::min(hi, 0xFFFF))));
        return true;
      }
      case EM_SETSEL: {
        const int n = static_cast<int>(text.size());
        const int start = static_cast<int>(static_cast<intptr_t>(wParam));
        const int end = static_cast<int>(lParam);
        if (start < 0) {
          anchor = caret;
        } else {
          anchor = std::min(start, n);
          caret = end < 0 ? n : std::min(end, n);
        }
        ScrollToCaret(w);
        w->Invalidate();
        return true;
      }
      case EM_REPLACESEL: {
        const std::string ins = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        Replace(w, ins, wParam != 0);
        return true;
      }
      case EM_LIMITTEXT:
        limit = wParam == 0 ? kNoLimit : static_cast<int>(std::min<WPARAM>(wParam, kNoLimit));
        return true;
      case EM_GETLIMITTEXT: *result = limit; return true;
      case EM_SETREADONLY:
        w->ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0);
        w->Invalidate();
        *result = TRUE;
        return true;
      case EM_GETMODIFY: *result = modified ? TRUE : FALSE; return true;
      case EM_SETMODIFY: modified = wParam != 0; return true;
      case EM_GETLINECOUNT: *result = Multi(w) ? static_cast<LRESULT>(lines.size()) : 1; return true;
      case EM_LINEINDEX: {
        const int line =
            static_cast<int>(static_cast<intptr_t>(wParam)) < 0 ? LineOf(caret) : static_cast<int>(wParam);
        *result = line < static_cast<int>(lines.size()) ? lines[line].start : -1;
        return true;
      }
      case EM_LINEFROMCHAR: {
        const int index = static_cast<int>(static_cast<intptr_t>(wParam));
        *result =
            LineOf(index < 0 ? std::min(anchor, caret) : std::min(index, static_cast<int>(text.size())));
        return true;
      }
      case EM_LINELENGTH: {
        const int index = static_cast<int>(static_cast<intptr_t>(wParam));
        const Line& l = lines[LineOf(index < 0 ? caret : std::min(index, static_cast<int>(text.size())))];
        *result = l.end - l.start;
        return true;
      }
      case EM_GETLINE: {
        const int line = static_cast<int>(wParam);
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || line < 0 || line >= static_cast<int>(lines.size())) {
          *result = 0;
          return true;
        }
        WORD max = 0;
        std::memcpy(&max, buffer, sizeof max);
        const int n = std::min<int>(max, lines[line].end - lines[line].start);
        std::memcpy(buffer, text.data() + lines[line].start, static_cast<size_t>(n));
        *result = n;
        return true;
      }
      case EM_GETFIRSTVISIBLELINE: *result = Multi(w) ? firstLine : 0; return true;
      case EM_SCROLLCARET: ScrollToCaret(w); return true;
      default: return false;
    }
  }

 private:
  static bool Multi(const CWnd* w) { return (w->GetStyle() & ES_MULTILINE) != 0; }
  static bool ReadOnly(const CWnd* w) { return (w->GetStyle() & ES_READONLY) != 0; }
  static bool HasBorder(const CWnd* w) {
    return (w->GetStyle() & WS_BORDER) || (w->GetExStyle() & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  }
  bool WantsBar(const CWnd* w) const { return Multi(w) && (w->GetStyle() & WS_VSCROLL); }

  std::string Shown(const CWnd* w) const {
    return (w->GetStyle() & ES_PASSWORD) && !Multi(w) ? std::string(text.size(), '*') : text;
  }

  CRect Inner(const CWnd* w) const {
    CRect rc;
    w->GetClientRect(&rc);
    if (HasBorder(w)) rc.DeflateRect(2, 2);
    return rc;
  }

  CRect Area(const CWnd* w) const {
    CRect rc = Inner(w);
    if (WantsBar(w)) rc.right -= ctl::kScrollBarWidth;
    rc.DeflateRect(2, Multi(w) ? 1 : 0);
    return rc;
  }

  int VisibleLines(CWnd* w) {
    Measure m(ctl::ControlFont(w));
    return std::max(1, Area(w).Height() / m.LineHeight());
  }

  // ---- layout --------------------------------------------------------------------------

  void Layout(CWnd* w) {
    lines.clear();
    if (!Multi(w)) {
      lines.push_back(Line{0, static_cast<int>(text.size())});
      return;
    }
    const bool wrap = !(w->GetStyle() & (ES_AUTOHSCROLL | WS_HSCROLL));
    const int width = std::max(1, Area(w).Width());
    Measure m(ctl::ControlFont(w));
    const int n = static_cast<int>(text.size());
    int i = 0;
    for (;;) {
      int end = i;
      while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
      int start = i;
      if (wrap) {
        while (start < end && m.Width(text, start, end) > width) {
          // The most characters that fit (at least one), found by halving.
          int lo = start + 1, hi = end;
          while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (m.Width(text, start, mid) <= width) lo = mid;
            else hi = mid - 1;
          }
          const int fit = lo;
          int cut = fit;
          for (int k = fit; k > start; --k)
            if (text[k - 1] == ' ' || text[k - 1] == '\t') {
              cut = k;
              break;
            }
          lines.push_back(Line{start, cut});
          start = cut;
        }
      }
      lines.push_back(Line{start, end});
      if (end >= n) break;
      i = end + ((text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1);
    }
  }

  int LineOf(int index) const {
    for (size_t k = 0; k < lines.size(); ++k) {
      if (index < lines[k].end) return static_cast<int>(k);
      if (index == lines[k].end) {
        if (k + 1 < lines.size() && lines[k + 1].start == index) continue;  // a wrap: the next line
        return static_cast<int>(k);
      }
      if (k + 1 < lines.size() && index < lines[k + 1].start) return static_cast<int>(k);  // inside a break
    }
    return lines.empty() ? 0 : static_cast<int>(lines.size()) - 1;
  }

  int AlignOffset(CWnd* w, Measure& m, const Line& l) const {
    const DWORD align = w->GetStyle() & 0x3;
    if (align == ES_LEFT) return 0;
    const int room = Area(w).Width() - m.Width(Shown(w), l.start, l.end);
    if (room <= 0) return 0;
    return align == ES_CENTER ? room / 2 : room;
  }

  // The x of the index on its line, in client coordinates.
  int XOf(CWnd* w, Measure& m, int index) {
    const Line& l = lines[LineOf(index)];
    const int x = Area(w).left + AlignOffset(w, m, l) + m.Width(Shown(w), l.start, std::min(index, l.end));
    return Multi(w) ? x : x - scrollX;
  }

  int IndexAt(CWnd* w, CPoint p) {
    Measure m(ctl::ControlFont(w));
    const CRect area = Area(w);
    int k = 0;
    if (Multi(w)) {
      k = firstLine + (p.y < area.top ? -1 : (p.y - area.top) / m.LineHeight());
      k = std::max(0, std::min(k, static_cast<int>(lines.size()) - 1));
    }
    const Line& l = lines[k];
    const std::string shown = Shown(w);
    const int base = area.left + AlignOffset(w, m, l) - (Multi(w) ? 0 : scrollX);
    // The last boundary left of the point (widths grow along the line), or the next one
    // when that is nearer.
    int lo = l.start, hi = l.end;
    while (lo < hi) {
      const int mid = lo + (hi - lo + 1) / 2;
      if (base + m.Width(shown, l.start, mid) <= p.x) lo = mid;
      else hi = mid - 1;
    }
    if (lo < l.end) {
      const int left = base + m.Width(shown, l.start, lo), right = base + m.Width(shown, l.start, lo + 1);
      if (std::abs(right - p.x) < std::abs(p.x - left)) ++lo;
    }
    return lo;
  }

  void ScrollToCaret(CWnd* w) {
    Measure m(ctl::ControlFont(w));
    const CRect area = Area(w);
    if (Multi(w)) {
      const int k = LineOf(caret);
      const int visible = std::max(1, area.Height() / m.LineHeight());
      if (k < firstLine) firstLine = k;
      if (k >= firstLine + visible) firstLine = k - visible + 1;
      firstLine = std::max(0, std::min(firstLine, std::max(0, static_cast<int>(lines.size()) - 1)));
      return;
    }
    const std::string shown = Shown(w);
    const int total = m.Width(shown, 0, static_cast<int>(shown.size()));
    const int width = std::max(1, area.Width());
    if (total <= width) {
      scrollX = 0;
      return;
    }
    const int cx = m.Width(shown, 0, caret);
    if (cx < scrollX) scrollX = std::max(0, cx - width / 4);
    if (cx > scrollX + width - 1) scrollX = cx - width + 1;
    scrollX = std::max(0, std::min(scrollX, total - width + 1));
  }

  void ScrollLines(CWnd* w, int delta) {
    const int maxFirst = std::max(0, static_cast<int>(lines.size()) - VisibleLines(w));
    const int next = std::max(0, std::min(firstLine + delta, maxFirst));
    if (next == firstLine) return;
    firstLine = next;
    w->Invalidate();
  }

  // ---- changes -------------------------------------------------------------------------

  void Changed(CWnd* w) {
    Layout(w);
    ScrollToCaret(w);
    w->Invalidate();
    HWND self = w->m_hWnd;
    NotifyParent(w, EN_UPDATE);
    if (CWnd::FromHandle(self)) NotifyParent(w, EN_CHANGE);
  }

  void SaveUndo() {
    canUndo = true;
    undoText = text;
    undoAnchor = anchor;
    undoCaret = caret;
  }

  // Replaces the selection; the limit cuts what does not fit (EN_MAXTEXT when nothing does).
  void Replace(CWnd* w, std::string ins, bool undoable) {
    const int lo = std::min(anchor, caret), hi = std::max(anchor, caret);
    const long long room = static_cast<long long>(limit) - (static_cast<long long>(text.size()) - (hi - lo));
    if (static_cast<long long>(ins.size()) > room) {
      ins.resize(static_cast<size_t>(std::max(0LL, room)));
      if (ins.empty() && lo == hi) {
        NotifyParent(w, EN_MAXTEXT);
        return;
      }
    }
    if (undoable) SaveUndo();
    text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), ins);
    anchor = caret = lo + static_cast<int>(ins.size());
    modified = true;
    desiredX = -1;
    Changed(w);
  }

  void Erase(CWnd* w) {
    if (ReadOnly(w) || anchor == caret) return;
    Replace(w, std::string(), true);
  }

  // Index of the character boundary before / after i (a line break counts as one).
  int Prev(int i) const {
    if (i <= 0) return 0;
    if (i >= 2 && text[i - 1] == '\n' && text[i - 2] == '\r') return i - 2;
    return i - 1;
  }
  int Next(int i) const {
    const int n = static_cast<int>(text.size());
    if (i >= n) return n;
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') return i + 2;
    return i + 1;
  }
  int PrevWord(int i) const {
    while (i > 0 && !IsWordChar(text[i - 1])) --i;
    while (i > 0 && IsWordChar(text[i - 1])) --i;
    return i;
  }
  int NextWord(int i) const {
    const int n = static_cast<int>(text.size());
    while (i < n && IsWordChar(text[i])) ++i;
    while (i < n && !IsWordChar(text[i])) ++i;
    return i;
  }

  void MoveCaret(CWnd* w, int to, bool extend) {
    caret = std::max(0, std::min(to, static_cast<int>(text.size())));
    if (!extend) anchor = caret;
    ScrollToCaret(w);
    w->Invalidate();
  }

  void Copy() {
    if (anchor == caret || !QGuiApplication::clipboard()) return;
    const int lo = std::min(anchor, caret), hi = std::max(anchor, caret);
    QGuiApplication::clipboard()->setText(vqgdi::ToQString(text.substr(lo, hi - lo)));
  }

  void Paste(CWnd* w) {
    if (ReadOnly(w) || !QGuiApplication::clipboard()) return;
    std::string ins = vqgdi::FromQString(QGuiApplication::clipboard()->text());
    if (!Multi(w)) {
      const size_t stop = ins.find_first_of("\r\n");
      if (stop != std::string::npos) ins.resize(stop);
    } else {
      std::string crlf;  // lines end with CR LF inside the control
      for (size_t i = 0; i < ins.size(); ++i) {
        if (ins[i] == '\n' && (i == 0 || ins[i - 1] != '\r')) crlf += '\r';
        crlf += ins[i];
      }
      ins.swap(crlf);
    }
    if (ins.empty() && anchor == caret) return;
    Replace(w, ins, true);
  }

  bool Undo(CWnd* w) {
    if (!canUndo || ReadOnly(w)) return false;
    std::swap(text, undoText);
    std::swap(anchor, undoAnchor);
    std::swap(caret, undoCaret);
    modified = true;
    Changed(w);
    return true;
  }

  // ---- keys ----------------------------------------------------------------------------

  void OnChar(CWnd* w, unsigned char ch) {
    if (ch == VK_BACK) {
      if (ReadOnly(w)) return;
      if (anchor == caret) {
        if (caret == 0) return;
        anchor = Prev(caret);
      }
      Replace(w, std::string(), true);
      return;
    }
    if (ch == '\r' || ch == '\n') {
      if (Multi(w) && !ReadOnly(w)) Replace(w, "\r\n", true);
      return;
    }
    if (ch == '\t') {
      if (Multi(w) && !ReadOnly(w)) Replace(w, "\t", true);
      return;
    }
    if (ch < 0x20 || ch == 0x7F) return;  // Ctrl shortcuts come with WM_KEYDOWN
    if (ReadOnly(w)) {
      MessageBeep(0);
      return;
    }
    const DWORD style = w->GetStyle();
    if ((style & ES_NUMBER) && !std::isdigit(ch)) {
      MessageBeep(0);
      return;
    }
    char c = static_cast<char>(ch);
    if (style & ES_UPPERCASE) c = static_cast<char>(std::toupper(ch));
    if (style & ES_LOWERCASE) c = static_cast<char>(std::tolower(ch));
    Replace(w, std::string(1, c), true);
  }

  bool OnKeyDown(CWnd* w, UINT vk) {
    if (UpDownArrowKey(w->m_hWnd, vk)) return true;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const int lo = std::min(anchor, caret), hi = std::max(anchor, caret);
    const bool multi = Multi(w);
    switch (vk) {
      case VK_LEFT:
        MoveCaret(w, ctrl ? PrevWord(caret) : (!shift && lo != hi ? lo : Prev(caret)), shift);
        desiredX = -1;
        return true;
      case VK_RIGHT:
        MoveCaret(w, ctrl ? NextWord(caret) : (!shift && lo != hi ? hi : Next(caret)), shift);
        desiredX = -1;
        return true;
      case VK_HOME:
        MoveCaret(w, ctrl ? 0 : lines[LineOf(caret)].start, shift);
        desiredX = -1;
        return true;
      case VK_END:
        MoveCaret(w, ctrl ? static_cast<int>(text.size()) : lines[LineOf(caret)].end, shift);
        desiredX = -1;
        return true;
      case VK_UP:
      case VK_DOWN:
      case VK_PRIOR:
      case VK_NEXT: {
        if (!multi) {
          if (vk == VK_UP) MoveCaret(w, Prev(caret), shift);
          else if (vk == VK_DOWN) MoveCaret(w, Next(caret), shift);
          return true;
        }
        Measure m(ctl::ControlFont(w));
        if (desiredX < 0) desiredX = XOf(w, m, caret);
        const int step = (vk == VK_UP || vk == VK_DOWN) ? 1 : VisibleLines(w);
        const int k = LineOf(caret) + ((vk == VK_UP || vk == VK_PRIOR) ? -step : step);
        const int target = std::max(0, std::min(k, static_cast<int>(lines.size()) - 1));
        if (vk == VK_PRIOR || vk == VK_NEXT) ScrollLines(w, target - LineOf(caret));
        const int y = Area(w).top + (target - firstLine) * m.LineHeight() + m.LineHeight() / 2;
        const int keep = desiredX;
        MoveCaret(w, IndexAt(w, CPoint(keep, y)), shift);
        desiredX = keep;
        return true;
      }
      case VK_DELETE:
        if (ReadOnly(w)) return true;
        if (shift) {
          w->SendMessage(WM_CUT);
          return true;
        }
        if (lo == hi) {
          if (caret >= static_cast<int>(text.size())) return true;
          anchor = Next(caret);
        }
        Replace(w, std::string(), true);
        return true;
      case VK_INSERT:
        if (shift) w->SendMessage(WM_PASTE);
        else if (ctrl) w->SendMessage(WM_COPY);
        return true;
      default: break;
    }
    if (!ctrl) return false;
    switch (vk) {
      case 'A':
        anchor = 0;
        caret = static_cast<int>(text.size());
        ScrollToCaret(w);
        w->Invalidate();
        return true;
      case 'C': w->SendMessage(WM_COPY); return true;
      case 'X':
        if (!ReadOnly(w)) w->SendMessage(WM_CUT);
        return true;
      case 'V': w->SendMessage(WM_PASTE); return true;
      case 'Z': w->SendMessage(WM_UNDO); return true;
      default: return false;
    }
  }

  // ---- mouse ---------------------------------------------------------------------------

  void EndTracking() {
    tracking = false;
    thumbGrab = -1;
  }

  void OnButtonDown(CWnd* w, LPARAM lParam, bool dbl) {
    const CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    HWND self = w->m_hWnd;
    if (!focus) {
      w->SetFocus();
      if (!CWnd::FromHandle(self)) return;
    }
    if (WantsBar(w)) {
      UpdateBar(w);
      int next = firstLine;
      if (vs.Press(w, p, &thumbGrab, &next)) {
        ScrollLines(w, next - firstLine);
        return;
      }
    }
    const int index = IndexAt(w, p);
    if (dbl) {
      int a = index, b = index;
      while (a > 0 && IsWordChar(text[a - 1])) --a;
      while (b < static_cast<int>(text.size()) && IsWordChar(text[b])) ++b;
      anchor = a;
      caret = b;
      w->Invalidate();
      return;
    }
    caret = index;
    if (GetKeyState(VK_SHIFT) >= 0) anchor = index;
    desiredX = -1;
    tracking = true;
    w->SetCapture();
    ScrollToCaret(w);
    w->Invalidate();
  }

  void OnMouseMove(CWnd* w, LPARAM lParam) {
    const CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (thumbGrab >= 0) {
      UpdateBar(w);
      const int pos = vs.PosForThumb(p.y, thumbGrab);
      if (pos != firstLine) {
        firstLine = pos;
        w->Invalidate();
      }
      return;
    }
    if (!tracking) return;
    const int index = IndexAt(w, p);
    if (index == caret) return;
    caret = index;
    ScrollToCaret(w);
    w->Invalidate();
  }

  void ContextMenu(CWnd* w, LPARAM lParam) {
    CPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (p.x == -1 && p.y == -1) {
      Measure m(ctl::ControlFont(w));
      p = CPoint(XOf(w, m, caret), Area(w).top + (LineOf(caret) - firstLine) * m.LineHeight());
      w->ClientToScreen(&p);
    }
    if (!focus) w->SetFocus();
    const bool ro = ReadOnly(w), sel = anchor != caret;
    const bool clip = QGuiApplication::clipboard() && !QGuiApplication::clipboard()->text().isEmpty();
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING | ((canUndo && !ro) ? 0 : MF_GRAYED), WM_UNDO, "&Undo");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | ((sel && !ro) ? 0 : MF_GRAYED), WM_CUT, "Cu&t");
    menu.AppendMenu(MF_STRING | (sel ? 0 : MF_GRAYED), WM_COPY, "&Copy");
    menu.AppendMenu(MF_STRING | ((clip && !ro) ? 0 : MF_GRAYED), WM_PASTE, "&Paste");
    menu.AppendMenu(MF_STRING | ((sel && !ro) ? 0 : MF_GRAYED), WM_CLEAR, "&Delete");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | (text.empty() ? MF_GRAYED : 0), EM_SETSEL, "Select &All");
    HWND self = w->m_hWnd;
    const UINT cmd = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, w));
    CWnd* still = CWnd::FromHandle(self);
    if (!still || cmd == 0) return;
    if (cmd == EM_SETSEL) still->SendMessage(EM_SETSEL, 0, -1);
    else still->SendMessage(cmd);
  }

  // ---- painting ------------------------------------------------------------------------

  void UpdateBar(CWnd* w) {
    if (!WantsBar(w)) {
      vs.bar.SetRectEmpty();
      return;
    }
    const CRect inner = Inner(w);
    vs.bar = CRect(inner.right - ctl::kScrollBarWidth, inner.top, inner.right, inner.bottom);
    vs.range = static_cast<int>(lines.size());
    vs.page = VisibleLines(w);
    vs.pos = firstLine;
  }

  void Paint(CWnd* w) {
    CPaintDC dc(w);
    CRect rc;
    w->GetClientRect(&rc);
    const bool enabled = w->IsWindowEnabled() != 0;
    const bool plain = ReadOnly(w) || !enabled;
    if (HasBorder(w)) ctl::DrawSunkenEdge(dc, rc);
    CFont* font = ctl::ControlFont(w);
    CFont* oldFont = dc.SelectObject(font);
    dc.SetTextColor(GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc.SetBkColor(GetSysColor(plain ? COLOR_BTNFACE : COLOR_WINDOW));
    HBRUSH brush = ControlColor(w, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, &dc);
    if (!CWnd::FromHandle(w->m_hWnd)) return;
    const CRect inner = Inner(w);
    if (brush) dc.FillRect(&inner, CBrush::FromHandle(brush));
    else dc.FillSolidRect(&inner, dc.GetBkColor());
    const COLORREF textColor = dc.GetTextColor();
    UpdateBar(w);
    vs.Draw(dc);

    const CRect area = Area(w);
    const int save = dc.SaveDC();
    dc.IntersectClipRect(&area);
    dc.SetBkMode(TRANSPARENT);
    Measure m(font);
    const int lh = m.LineHeight();
    const std::string shown = Shown(w);
    const int lo = std::min(anchor, caret), hi = std::max(anchor, caret);
    const bool showSel = lo != hi && (focus || (w->GetStyle() & ES_NOHIDESEL));
    const int first = Multi(w) ? firstLine : 0;
    const int count = Multi(w) ? std::min(static_cast<int>(lines.size()), first + area.Height() / lh + 2) : 1;
    for (int k = first; k < count; ++k) {
      const Line& l = lines[k];
      const int y = Multi(w) ? area.top + (k - first) * lh : area.top + std::max(0, (area.Height() - lh) / 2);
      const int x0 = area.left + AlignOffset(w, m, l) - (Multi(w) ? 0 : scrollX);
      dc.SetTextColor(textColor);
      dc.TextOut(x0, y, shown.data() + l.start, l.end - l.start);
      if (showSel) {
        const int a = std::max(lo, l.start), b = std::min(hi, l.end);
        const bool breakSelected =
            hi > l.end && lo <= l.end && k + 1 < static_cast<int>(lines.size()) && lines[k + 1].start > l.end;
        if (a < b || breakSelected) {
          const int xa = x0 + m.Width(shown, l.start, std::max(a, l.start));
          const int xb =
              x0 + m.Width(shown, l.start, std::max(b, a)) + (breakSelected ? m.Width(" ", 0, 1) : 0);
          dc.FillSolidRect(xa, y, xb - xa, lh, GetSysColor(COLOR_HIGHLIGHT));
          dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
          if (a < b) dc.TextOut(xa, y, shown.data() + a, b - a);
        }
      }
    }
    if (focus) {
      const int k = LineOf(caret);
      if (k >= first && k < count) {
        const int y =
            Multi(w) ? area.top + (k - first) * lh : area.top + std::max(0, (area.Height() - lh) / 2);
        const int x = XOf(w, m, caret);
        dc.FillSolidRect(x, y, 1, lh, textColor);
      }
    }
    dc.RestoreDC(save);
    dc.SelectObject(oldFont);
  }
};

}  // namespace

void RegisterEditClass() {
  RegisterWindowClass(kEditClass,
                      WindowClassInfo{[] { return std::make_unique<EditClass>(); }, &MakePlaceholderEdit});
}

}  // namespace vqui

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(kEditClass, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) {
  SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<intptr_t>(nStartChar)), nEndChar);
}

void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll) {
  SetSel(static_cast<int>(static_cast<SHORT>(LOWORD(dwSelection))),
         static_cast<int>(static_cast<SHORT>(HIWORD(dwSelection))), bNoScroll);
}

DWORD CEdit::GetSel() const { return static_cast<DWORD>(const_cast<CEdit*>(this)->SendMessage(EM_GETSEL)); }

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD start = 0, end = 0;
  const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                        reinterpret_cast<LPARAM>(&end));
  nStartChar = static_cast<int>(start);
  nEndChar = static_cast<int>(end);
}

void CEdit::ReplaceSel(LPCSTR lpszNewText, BOOL bCanUndo) {
  SendMessage(EM_REPLACESEL, bCanUndo ? TRUE : FALSE,
              reinterpret_cast<LPARAM>(lpszNewText ? lpszNewText : ""));
}

void CEdit::SetLimitText(UINT nMax) { SendMessage(EM_LIMITTEXT, nMax); }
UINT CEdit::GetLimitText() const {
  return static_cast<UINT>(const_cast<CEdit*>(this)->SendMessage(EM_GETLIMITTEXT));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
BOOL CEdit::GetModify() const {
  return static_cast<BOOL>(const_cast<CEdit*>(this)->SendMessage(EM_GETMODIFY));
}
void CEdit::SetModify(BOOL bModified) { SendMessage(EM_SETMODIFY, bModified); }
int CEdit::GetLineCount() const {
  return static_cast<int>(const_cast<CEdit*>(this)->SendMessage(EM_GETLINECOUNT));
}

int CEdit::LineIndex(int nLine) const {
  return static_cast<int>(
      const_cast<CEdit*>(this)->SendMessage(EM_LINEINDEX, static_cast<WPARAM>(static_cast<intptr_t>(nLine))));
}

int CEdit::LineLength(int nLine) const {
  return static_cast<int>(const_cast<CEdit*>(this)->SendMessage(
      EM_LINELENGTH, static_cast<WPARAM>(static_cast<intptr_t>(nLine))));
}

int CEdit::LineFromChar(int nIndex) const {
  return static_cast<int>(const_cast<CEdit*>(this)->SendMessage(
      EM_LINEFROMCHAR, static_cast<WPARAM>(static_cast<intptr_t>(nIndex))));
}

int CEdit::GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const {
  if (!lpszBuffer || nMaxLength < 2) return 0;
  const WORD max = static_cast<WORD>(std::min(nMaxLength, 0xFFFF));
  std::memcpy(lpszBuffer, &max, sizeof max);
  return static_cast<int>(const_cast<CEdit*>(this)->SendMessage(EM_GETLINE, static_cast<WPARAM>(nIndex),
                                                                reinterpret_cast<LPARAM>(lpszBuffer)));
}

int CEdit::GetFirstVisibleLine() const {
  return static_cast<int>(const_cast<CEdit*>(this)->SendMessage(EM_GETFIRSTVISIBLELINE));
}

BOOL CEdit::CanUndo() const { return static_cast<BOOL>(const_cast<CEdit*>(this)->SendMessage(EM_CANUNDO)); }
BOOL CEdit::Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
void CEdit::EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
void CEdit::Clear() { SendMessage(WM_CLEAR); }
void CEdit::Copy() { SendMessage(WM_COPY); }
void CEdit::Cut() { SendMessage(WM_CUT); }
void CEdit::Paste() { SendMessage(WM_PASTE); }
