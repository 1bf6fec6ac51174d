#include "platform/ui/dlgtemplate.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ui/gdi.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/wnddc.h"
#include "platform/win/resource.h"

namespace vqui {
namespace {

std::mutex g_mutex;
DialogTemplateSource& Source() {
  static auto* s = new DialogTemplateSource;
  return *s;
}

const VQDialogTemplate* FromResources(HINSTANCE module, UINT id) {
  size_t size = 0;
  const void* data = vqwin::FindResourceData(static_cast<HMODULE>(module), RT_DIALOG, id, &size);
  if (!data || size != sizeof(VQDialogTemplate)) return nullptr;
  return static_cast<const VQDialogTemplate*>(data);
}

const char* const kDefaultFace = "MS Sans Serif";
constexpr int kDefaultPoints = 8;

void MakeTemplateFont(const VQDialogTemplate& t, CFont& font) {
  const char* face = t.fontFace && *t.fontFace ? t.fontFace : kDefaultFace;
  const int points = t.pointSize ? t.pointSize : kDefaultPoints;
  font.CreatePointFont(points * 10, face, nullptr);
}

// A text control of a template.
class StaticText : public CWnd {
 public:
  void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    CFont* font = GetFont();
    CFont* old = font ? dc.SelectObject(font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    UINT format = DT_WORDBREAK;
    const DWORD align = GetStyle() & 0x3;
    if (align == SS_CENTER) format |= DT_CENTER;
    if (align == SS_RIGHT) format |= DT_RIGHT;
    dc.DrawText(GetWindowText(), &r, format);
    if (old) dc.SelectObject(old);
  }
  BOOL OnEraseBkgnd(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    return TRUE;
  }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(StaticText, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class PlainChild : public CWnd {
 public:
  void PostNcDestroy() override { delete this; }
};

// A modeless dialog driven by a dialog procedure.
class ProcDialog : public CWnd {
 public:
  DLGPROC proc = nullptr;
  CFont font;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (proc) {
      HWND self = m_hWnd;
      const INT_PTR r = proc(self, message, wParam, lParam);
      if (r) return r;
      if (!FromHandle(self)) return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A dialog's close is a Cancel; a modeless dialog stays until it is destroyed.
    if (message == WM_CLOSE) return SendMessage(WM_COMMAND, IDCANCEL, 0), 0;
    return CWnd::DefWindowProc(message, wParam, lParam);
  }
  void PostNcDestroy() override { delete this; }
};

}  // namespace

DialogTemplateSource SetDialogTemplateSource(DialogTemplateSource source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  DialogTemplateSource old = std::move(Source());
  Source() = std::move(source);
  return old;
}

const VQDialogTemplate* FindDialogTemplate(HINSTANCE module, UINT id) {
  DialogTemplateSource s;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    s = Source();
  }
  return s ? s(module, id) : FromResources(module, id);
}

CSize DialogUnitsToPixels(const VQDialogTemplate& t, int cx, int cy) {
  CFont font;
  MakeTemplateFont(t, font);
  CDC dc;  // the screen
  CFont* old = dc.SelectObject(&font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  const CSize letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  if (old) dc.SelectObject(old);
  const int baseX = std::max(1, (static_cast<int>(letters.cx) / 26 + 1) / 2);
  const int baseY = std::max(1, static_cast<int>(tm.tmHeight));
  return CSize(MulDiv(cx, baseX, 4), MulDiv(cy, baseY, 8));
}

}  // namespace vqui

HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc) {
  if (!IS_INTRESOURCE(lpTemplateName)) return nullptr;  // templates are found by number
  const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpTemplateName));
  const VQDialogTemplate* t = vqui::FindDialogTemplate(hInstance, id);
  if (!t) return nullptr;

  auto* dialog = new vqui::ProcDialog;
  dialog->proc = lpDialogFunc;
  vqui::MakeTemplateFont(*t, dialog->font);
  const CSize pos = vqui::DialogUnitsToPixels(*t, t->x, t->y);
  const CSize size = vqui::DialogUnitsToPixels(*t, t->cx, t->cy);
  const DWORD style = (t->style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  // The procedure sees WM_INITDIALOG only: creation runs with the default handling.
  dialog->proc = nullptr;
  if (!dialog->CreateEx(t->exStyle, nullptr, t->caption, style, pos.cx, pos.cy, size.cx, size.cy, hWndParent,
                        nullptr)) {
    return nullptr;  // the object deleted itself
  }
  HWND h = dialog->m_hWnd;
  dialog->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
  dialog->SetFont(&dialog->font, FALSE);
  for (UINT i = 0; i < t->itemCount; ++i) {
    const VQDialogItem& item = t->items[i];
    const CSize ip = vqui::DialogUnitsToPixels(*t, item.x, item.y);
    const CSize is = vqui::DialogUnitsToPixels(*t, item.cx, item.cy);
    const bool isStatic = item.windowClass && std::strcmp(item.windowClass, "STATIC") == 0;
    CWnd* child =
        isStatic ? static_cast<CWnd*>(new vqui::StaticText) : static_cast<CWnd*>(new vqui::PlainChild);
    const DWORD childStyle = item.style | WS_CHILD;
    if (!child->Create(item.windowClass, item.text, childStyle,
                       CRect(ip.cx, ip.cy, ip.cx + is.cx, ip.cy + is.cy), dialog, item.id)) {
      DestroyWindow(h);
      return nullptr;
    }
    child->SetFont(&dialog->font, FALSE);
  }
  dialog->proc = lpDialogFunc;
  if (lpDialogFunc) lpDialogFunc(h, WM_INITDIALOG, 0, 0);
  if (CWnd* w = CWnd::FromHandle(h)) {
    if (t->style & WS_VISIBLE) w->ShowWindow(SW_SHOW);
    return h;
  }
  return nullptr;
}
