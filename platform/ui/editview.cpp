/*
 * Puts a QPlainTextEdit inside a CView and makes it behave like a Win32 multi-line edit control
 * over Windows-1252 bytes. Text enters the widget through ToDisplay and leaves through
 * FromDisplay, so the widget holds display characters while callers see bytes. OnCreate makes the
 * widget, and OnDestroy cuts the pointers between widget and view in both directions. A user's
 * edit travels from textChanged through NotifyUserChange to the parent, unless m_bSettingText
 * marks the change as the program's own. For printing, OnBeginPrinting builds the lines, font and
 * page size that OnPrint reads until OnEndPrinting frees them.
 */
#include "platform/ui/editview.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/archive.h"
#include "platform/ui/gdi.h"
#include "platform/ui/private/uiqt.h"
#include "platform/win/cp1252.h"

namespace {

// ---- bytes and what the editor shows -------------------------------------------------------
// A CRLF is a line break. Other control bytes show as their control pictures (U+2400 + byte,
// U+2421 for DEL), the five undefined bytes as the C1 code points of the same number; every
// other byte as its Windows-1252 character. The mapping goes both ways without loss.

constexpr char16_t kPictures = 0x2400;
// DEL needs a constant of its own: adding 0x7F to kPictures would give U+247F, not its picture.
constexpr char16_t kDelPicture = 0x2421;

// These bytes have no character in Windows-1252, so both directions test for them before they ask
// the code page table.
bool Undefined(unsigned char b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

// Turns "A\r\n\x01" into 'A', a newline and U+2401. A CR that no LF follows, the last byte
// included, becomes U+240D, so it stays distinct from a line break. Tab passes through unchanged.
QString ToDisplay(const std::string& bytes) {
  QString out;
  out.reserve(static_cast<int>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out.append(QChar('\n'));
      ++i;
    } else if (b < 0x20 && b != '\t') {
      out.append(QChar(static_cast<char16_t>(kPictures + b)));
    } else if (b == 0x7F) {
      out.append(QChar(kDelPicture));
    } else if (Undefined(b)) {
      out.append(QChar(static_cast<char16_t>(b)));
    } else {
      out.append(QChar(static_cast<char16_t>(vqwin::Cp1252ToCodePoint(b))));
    }
  }
  return out;
}

// The inverse of ToDisplay. The order of the tests matters: pictures and undefined bytes are taken
// out first, because the code page lookup is only for ordinary characters.
std::string FromDisplay(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()) + 16);
  for (const char32_t cp : text.toUcs4()) {
    // The raw text of a Qt document separates its blocks with U+2029 and may hold U+2028 for a
    // break inside a block; each of them comes back as CRLF.
    if (cp == '\n' || cp == 0x2029 || cp == 0x2028) {
      out += "\r\n";
    } else if (cp >= kPictures && cp < kPictures + 0x20) {
      // A control picture that the user pastes is indistinguishable from a converted byte: a
      // pasted U+2401 is stored as the byte 0x01.
      out.push_back(static_cast<char>(cp - kPictures));
    } else if (cp == kDelPicture) {
      out.push_back('\x7F');
    } else if (cp < 0x100 && Undefined(static_cast<unsigned char>(cp))) {
      out.push_back(static_cast<char>(cp));
    } else if (cp == '\t') {
      out.push_back('\t');
    } else {
      // A pasted character outside the code page, such as a Greek alpha, is stored as '?'. Text
      // that came from ToDisplay does not reach this case.
      const int b = vqwin::CodePointToCp1252(cp);
      out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
  }
  return out;
}

// Byte offset of a position of the editor's text and back (a CRLF is two bytes, one char).
int ByteOffset(const QString& display, int position) {
  // For "a\nb", position 2 (before the 'b') gives 1 + 2 = 3 bytes. A position past the end gives
  // the length of the whole text.
  int bytes = 0;
  for (int i = 0; i < position && i < display.size(); ++i) {
    const char16_t c = display.at(i).unicode();
    bytes += (c == '\n' || c == 0x2029 || c == 0x2028) ? 2 : 1;
  }
  return bytes;
}

// Stops at the first position whose byte count reaches the offset. In "a\nb" offset 2 lies between
// CR and LF; the loop counts 1, then 3, and returns position 2, after the break. An offset past
// the end returns the text's size.
int CharPosition(const QString& display, int byteOffset) {
  int bytes = 0, i = 0;
  for (; i < display.size() && bytes < byteOffset; ++i) {
    const char16_t c = display.at(i).unicode();
    bytes += (c == '\n' || c == 0x2029 || c == 0x2028) ? 2 : 1;
  }
  return i;
}

}  // namespace

// The editor widget: follows the view's focus and activation.
struct CEditView::Editor : QPlainTextEdit {
  // The parent widget owns the editor and deletes it, so the view must never delete it.
  Editor(CEditView* v, QWidget* parent) : QPlainTextEdit(parent), view(v) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] {
      if (view) view->NotifyUserChange();
    });
  }
  // Null once the view has let go of the widget. The widget can outlive that moment, so each
  // handler tests it first.
  CEditView* view;

 protected:
  // Makes the view the focus window when Qt moves the focus here by itself. The GetFocus test,
  // with the hasFocus test in CEditView::OnSetFocus, keeps the two from calling each other without
  // end.
  void focusInEvent(QFocusEvent* e) override {
    QPlainTextEdit::focusInEvent(e);
    if (view && view->m_hWnd && CWnd::GetFocus() != view) view->SetFocus();
  }
  void keyPressEvent(QKeyEvent* e) override {
    // The window's accelerators come before the editor, as for any window's keys.
    if (view && vqui::PreTranslateKey(view, e)) {
      e->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (view && view->m_hWnd) {
      // The activation message runs handlers that may destroy the view, and this widget with it.
      // The handle is therefore saved beforehand and looked up afterwards, before any member is
      // used again.
      HWND self = view->m_hWnd;
      CWnd* top = view->GetTopLevelParent();
      vqui::DispatchToWindow(view, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top ? top->m_hWnd : nullptr),
                             MAKELPARAM(1, static_cast<WORD>(WM_LBUTTONDOWN)));
      if (!CWnd::FromHandle(self)) return;
    }
    QPlainTextEdit::mousePressEvent(e);
  }
};

struct CEditView::PrintState {
  std::vector<std::string> lines;
  int linesPerPage = 1;
  CFont font;
};

IMPLEMENT_DYNCREATE(CEditView, CView)

BEGIN_MESSAGE_MAP(CEditView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_SETTEXT, OnSetText)
ON_MESSAGE(WM_GETTEXT, OnGetText)
ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_CONTROL_REFLECT_EX(EN_CHANGE, OnEditChange)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreview)
END_MESSAGE_MAP()

CEditView::CEditView() = default;

// After OnDestroy the editor pointer is already null, and only a print state left from an
// unfinished print job remains to be freed.
CEditView::~CEditView() {
  if (m_pEditor) m_pEditor->view = nullptr;  // the widget goes with the window
  delete m_pPrint;
}

// Returning -1 makes the creation of the window fail. The base class goes first because the client
// widget belongs to the window it sets up.
int CEditView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  QWidget* client = vqui::ClientWidgetOf(this);
  if (!client) return -1;
  m_pEditor = new Editor(this, client);
  m_pEditor->setGeometry(0, 0, client->width(), client->height());
  m_pEditor->setFont(vqgdi::WidgetFont(nullptr));
  m_pEditor->show();
  return 0;
}

// The pointers are cut before the base class runs, so a message that arrives during the rest of
// the destruction finds no editor, and a late textChanged finds no view.
void CEditView::OnDestroy() {
  if (m_pEditor) {
    m_pEditor->view = nullptr;  // the widget goes with the window
    m_pEditor = nullptr;
  }
  CView::OnDestroy();
}

void CEditView::OnSize(UINT, int cx, int cy) {
  if (m_pEditor) m_pEditor->setGeometry(0, 0, std::max(cx, 0), std::max(cy, 0));
}

void CEditView::OnSetFocus(CWnd*) {
  if (m_pEditor && !m_pEditor->hasFocus()) m_pEditor->setFocus(Qt::OtherFocusReason);
}

void CEditView::OnDraw(CDC*) {}  // the editor draws itself

std::string CEditView::Text() const {
  if (!m_pEditor) return std::string();
  // toRawText keeps the document's characters as they are. toPlainText would turn a no-break space
  // into a plain one, and byte 0xA0 would come back as 0x20.
  return FromDisplay(m_pEditor->document()->toRawText());
}

// The text is a C string, so it ends at the first NUL; bytes that contain NUL come in through
// ReadFromArchive. A null pointer empties the editor.
LRESULT CEditView::OnSetText(WPARAM, LPARAM lParam) {
  if (!m_pEditor) return FALSE;
  const char* text = reinterpret_cast<const char*>(lParam);
  // setPlainText emits textChanged before it returns, so the flag must be set around the call to
  // keep NotifyUserChange silent.
  m_bSettingText = true;
  m_pEditor->setPlainText(ToDisplay(text ? text : ""));
  m_bSettingText = false;
  return TRUE;
}

// Copies at most wParam - 1 bytes and always terminates them: "Hello" into a buffer of 5 stores
// "Hell" and a NUL and returns 4. The count returned leaves out the NUL.
LRESULT CEditView::OnGetText(WPARAM wParam, LPARAM lParam) {
  const int max = static_cast<int>(wParam);
  char* buffer = reinterpret_cast<char*>(lParam);
  if (!buffer || max <= 0) return 0;
  const std::string text = Text();
  const int n = std::min(max - 1, static_cast<int>(text.size()));
  std::memcpy(buffer, text.data(), static_cast<size_t>(n));
  buffer[n] = '\0';
  return n;
}

LRESULT CEditView::OnGetTextLength(WPARAM, LPARAM) { return static_cast<LRESULT>(Text().size()); }

LRESULT CEditView::OnSetFont(WPARAM wParam, LPARAM lParam) {
  Default();  // the window keeps the font (WM_GETFONT)
  if (m_pEditor) m_pEditor->setFont(vqgdi::WidgetFont(reinterpret_cast<CFont*>(wParam)));
  if (lParam && m_pEditor) m_pEditor->viewport()->update();
  return 0;
}

// Sends the notification just as an edit control would, with the id in the low word and EN_CHANGE
// in the high word. The call is synchronous, so the handlers have finished before the editor goes
// on.
void CEditView::NotifyUserChange() {
  if (m_bSettingText || !m_hWnd) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), EN_CHANGE),
                      reinterpret_cast<LPARAM>(m_hWnd));
}

BOOL CEditView::OnEditChange() {
  if (m_pDocument) m_pDocument->SetModifiedFlag(TRUE);
  return FALSE;  // the parent sees it as well
}

BOOL CEditView::SetReadOnly(BOOL bReadOnly) {
  if (!m_pEditor) return FALSE;
  m_pEditor->setReadOnly(bReadOnly != FALSE);
  return TRUE;
}

BOOL CEditView::IsReadOnly() const { return m_pEditor && m_pEditor->isReadOnly(); }

// Start is never greater than end, whichever way the user dragged the selection. Without an editor
// both are 0.
void CEditView::GetSel(int& nStartChar, int& nEndChar) const {
  nStartChar = nEndChar = 0;
  if (!m_pEditor) return;
  const QString display = m_pEditor->document()->toRawText();
  const QTextCursor c = m_pEditor->textCursor();
  nStartChar = ByteOffset(display, c.selectionStart());
  nEndChar = ByteOffset(display, c.selectionEnd());
}

// A negative offset stands for the end of the text, so (0, -1) selects everything and (-1, -1)
// puts the caret at the end. The first setPosition places the anchor and the second moves only the
// caret, which ends at nEndChar even when that lies before nStartChar.
void CEditView::SetSel(int nStartChar, int nEndChar, BOOL) {
  if (!m_pEditor) return;
  const QString display = m_pEditor->document()->toRawText();
  const int end = static_cast<int>(display.size());
  auto toChar = [&](int bytes) { return bytes < 0 ? end : std::min(CharPosition(display, bytes), end); };
  QTextCursor c = m_pEditor->textCursor();
  c.setPosition(toChar(nStartChar));
  c.setPosition(toChar(nEndChar), QTextCursor::KeepAnchor);
  m_pEditor->setTextCursor(c);
}

void CEditView::ReplaceSel(LPCSTR lpszNewText, BOOL) {
  if (!m_pEditor) return;
  // m_bSettingText stays clear here, which is why this change is reported as the user's while
  // OnSetText's is not.
  m_pEditor->textCursor().insertText(ToDisplay(lpszNewText ? lpszNewText : ""));
}

UINT CEditView::GetBufferLength() const { return static_cast<UINT>(Text().size()); }

// Each CRLF starts a new block, so an empty text has one line, the same answer as without an
// editor.
int CEditView::GetLineCount() const { return m_pEditor ? m_pEditor->document()->blockCount() : 1; }

// ---- raw serialisation -------------------------------------------------------------------

void CEditView::ReadFromArchive(CArchive& ar, UINT nLen) {
  std::string bytes;
  bytes.resize(nLen);
  UINT got = 0;
  // A read may deliver less than asked, so it repeats until all bytes are there or a read returns
  // 0. The resize after the loop then cuts the unread tail, which would otherwise show up as NUL
  // pictures.
  while (got < nLen) {
    const UINT n = ar.Read(&bytes[got], nLen - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  m_bSettingText = true;
  if (m_pEditor) m_pEditor->setPlainText(ToDisplay(bytes));
  m_bSettingText = false;
}

void CEditView::WriteToArchive(CArchive& ar) {
  const std::string text = Text();
  if (!text.empty()) ar.Write(text.data(), static_cast<UINT>(text.size()));
}

void CEditView::SerializeRaw(CArchive& ar) {
  if (ar.IsStoring()) {
    WriteToArchive(ar);
    return;
  }
  CFile* file = ar.GetFile();
  // Loading starts at the file's current position and takes the rest. The limit is tested on the
  // 64-bit value, before the cast to UINT could wrap it: 4 GiB + 10 bytes would otherwise pass as
  // 10.
  const ULONGLONG length = file ? file->GetLength() - file->GetPosition() : 0;
  // The text lives in memory: a file beyond what an edit holds is refused whole.
  if (length > 0x7FFFFFFF) throw CFileException(CFileException::genericException, -1, file->GetFilePath());
  ReadFromArchive(ar, static_cast<UINT>(length));
}

// ---- printing ----------------------------------------------------------------------------

BOOL CEditView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

// Lays out the whole text once, before the first page, because the number of pages must be known
// by then. Long lines are not wrapped; each line of the text takes one printed line.
void CEditView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) {
  delete m_pPrint;
  m_pPrint = new PrintState;
  const std::string text = Text();
  size_t start = 0;
  for (;;) {
    // A text that ends in CRLF yields a last empty line: "a\r\n" gives "a" and "". An empty text
    // gives one empty line.
    const size_t nl = text.find("\r\n", start);
    m_pPrint->lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 2;
  }
  // The screen font at the same point size on the printer.
  LOGFONT lf{};
  if (CFont* font = GetFont()) font->GetLogFont(&lf);
  else lf.lfHeight = -13;
  const int screenDpi = std::max(1, vqgdi::GetScreenMetrics().dpiY);
  // A height of -13 on a 96 dpi screen becomes -13 * 600 / 96, rounded to -81, on a 600 dpi
  // printer.
  lf.lfHeight = MulDiv(lf.lfHeight, pDC->GetDeviceCaps(LOGPIXELSY), screenDpi);
  m_pPrint->font.CreateFontIndirect(&lf);
  CFont* old = pDC->SelectObject(&m_pPrint->font);
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  pDC->SelectObject(old);
  const int lineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
  // One line less than fits is used. With 6000 units of height and lines of 100 that is 59 lines;
  // the outer max keeps at least one, so the division below cannot be by zero.
  m_pPrint->linesPerPage = std::max(1, pDC->GetDeviceCaps(VERTRES) / lineHeight - 1);
  // Rounds up: 120 lines at 59 a page give (120 + 58) / 59 = 3 pages.
  const size_t pages = (m_pPrint->lines.size() + static_cast<size_t>(m_pPrint->linesPerPage) - 1) /
                       static_cast<size_t>(m_pPrint->linesPerPage);
  pInfo->SetMaxPage(static_cast<UINT>(std::max<size_t>(pages, 1)));
}

void CEditView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  if (!m_pPrint) return;
  CFont* old = pDC->SelectObject(&m_pPrint->font);
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  const int lineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
  const size_t first =
      static_cast<size_t>(pInfo->m_nCurPage - 1) * static_cast<size_t>(m_pPrint->linesPerPage);
  int y = pInfo->m_rectDraw.top;
  for (size_t i = first;
       i < m_pPrint->lines.size() && i < first + static_cast<size_t>(m_pPrint->linesPerPage); ++i) {
    pDC->TextOut(pInfo->m_rectDraw.left, y, m_pPrint->lines[i]);
    y += lineHeight;
  }
  pDC->SelectObject(old);
}

void CEditView::OnEndPrinting(CDC*, CPrintInfo*) {
  delete m_pPrint;
  m_pPrint = nullptr;
}
