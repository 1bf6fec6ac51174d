/*
 * Turns dialog templates into windows. A template is looked up by number, from an installed source
 * or else from the module's resources, and its dialog units are scaled to pixels by measuring its
 * font. CreateDialog makes the hidden window first, then the controls in item order, and only then
 * attaches the dialog procedure, calls it with WM_INITDIALOG and shows the window if the template
 * asks for it. The installed source and the cache of font measurements are shared between callers,
 * each under its own mutex.
 */
#include "platform/ui/dlgtemplate.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/ui/gdi.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/wndclass.h"
#include "platform/ui/wnddc.h"
#include "platform/win/resource.h"

namespace vqui {
namespace {

std::mutex g_mutex;
// Allocated once and never freed, so it stays usable while other statics are destroyed. Callers
// hold g_mutex.
DialogTemplateSource& Source() {
  static auto* s = new DialogTemplateSource;
  return *s;
}

const VQDialogTemplate* FromResources(HINSTANCE module, UINT id) {
  size_t size = 0;
  const void* data = vqwin::FindResourceData(static_cast<HMODULE>(module), RT_DIALOG, id, &size);
  // The record is used in place, so its size must be exactly that of the struct. The pointer goes
  // into the module's data and is not the caller's to free.
  if (!data || size != sizeof(VQDialogTemplate)) return nullptr;
  return static_cast<const VQDialogTemplate*>(data);
}

const char* const kDefaultFace = "MS Sans Serif";
constexpr int kDefaultPoints = 8;

// The dialog base units of a font, measured once per face and size.
CSize BaseUnits(const VQDialogTemplate& t) {
  static std::mutex m;
  static auto* cache = new std::map<std::pair<std::string, int>, CSize>;
  const std::string face = t.fontFace && *t.fontFace ? t.fontFace : kDefaultFace;
  const int points = t.pointSize ? t.pointSize : kDefaultPoints;
  {
    std::lock_guard<std::mutex> lock(m);
    auto it = cache->find({face, points});
    if (it != cache->end()) return it->second;
  }
  // Measured outside the lock: two threads may both do the work, but they store the same value.
  CFont font;
  MakeTemplateFont(t, font);
  CDC dc;  // the screen
  CFont* old = dc.SelectObject(&font);
  TEXTMETRIC tm{};
  dc.GetTextMetrics(&tm);
  const CSize letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The font must be out of the DC before it is destroyed at the end of the function.
  if (old) dc.SelectObject(old);
  // Average letter width, rounded: 338 pixels for the 52 letters give 13, then 14 / 2 = 7. The
  // minimum of 1 keeps a failed measurement from shrinking everything to nothing.
  const CSize units(std::max(1, (static_cast<int>(letters.cx) / 26 + 1) / 2),
                    std::max(1, static_cast<int>(tm.tmHeight)));
  std::lock_guard<std::mutex> lock(m);
  (*cache)[{face, points}] = units;
  return units;
}

// A modeless dialog driven by a dialog procedure.
class ProcDialog : public CWnd {
 public:
  // Null until all controls exist, so the messages of creation go to the default handling.
  DLGPROC proc = nullptr;
  CFont font;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (proc) {
      HWND self = m_hWnd;
      const INT_PTR r = proc(self, message, wParam, lParam);
      if (r) return r;
      // The procedure may have destroyed the window and with it this object, so no member may be
      // touched after that.
      if (!FromHandle(self)) return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // A dialog's close is a Cancel; a modeless dialog stays until it is destroyed.
    if (message == WM_CLOSE) return SendMessage(WM_COMMAND, IDCANCEL, 0), 0;
    if (message == WM_ERASEBKGND) {
      // In this window system wParam carries a CDC pointer, not a device context handle.
      CDC* dc = reinterpret_cast<CDC*>(wParam);
      CRect rc;
      GetClientRect(&rc);
      if (dc) dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
      return 1;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
  }
  void PostNcDestroy() override { delete this; }
};

}  // namespace

// An empty source brings back the lookup in the module's resources.
DialogTemplateSource SetDialogTemplateSource(DialogTemplateSource source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  DialogTemplateSource old = std::move(Source());
  Source() = std::move(source);
  return old;
}

const VQDialogTemplate* FindDialogTemplate(HINSTANCE module, UINT id) {
  // The source is copied under the lock and called outside it, so it may itself install another
  // source without a deadlock.
  DialogTemplateSource s;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    s = Source();
  }
  return s ? s(module, id) : FromResources(module, id);
}

void MakeTemplateFont(const VQDialogTemplate& t, CFont& font) {
  font.DeleteObject();
  const char* face = t.fontFace && *t.fontFace ? t.fontFace : kDefaultFace;
  const int points = t.pointSize ? t.pointSize : kDefaultPoints;
  // CreatePointFont takes tenths of a point: 8 points are passed as 80.
  font.CreatePointFont(points * 10, face, nullptr);
}

CSize DialogUnitsToPixels(const VQDialogTemplate& t, int cx, int cy) {
  const CSize base = BaseUnits(t);
  // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height,
  // rounded to nearest. With a base of 7 by 13, 50 by 14 units become 88 by 23 pixels.
  return CSize(MulDiv(cx, base.cx, 4), MulDiv(cy, base.cy, 8));
}

CRect DialogUnitsRect(const VQDialogTemplate& t, int x, int y, int cx, int cy) {
  // Position and size are scaled separately, so controls of equal size in units stay equal in
  // pixels wherever they stand.
  const CSize pos = DialogUnitsToPixels(t, x, y);
  const CSize size = DialogUnitsToPixels(t, cx, cy);
  return CRect(pos.cx, pos.cy, pos.cx + size.cx, pos.cy + size.cy);
}

// Stops at the first failure and leaves the controls made so far to the parent; CreateDialog then
// destroys the whole window.
bool CreateTemplateControls(CWnd* parent, const VQDialogTemplate& t, CFont* font) {
  if (!parent || !parent->m_hWnd) return false;
  for (UINT i = 0; i < t.itemCount; ++i) {
    const VQDialogItem& item = t.items[i];
    const CRect r = DialogUnitsRect(t, item.x, item.y, item.cx, item.cy);
    CWnd* control = NewPlaceholderObject(item.windowClass);
    HWND parentHandle = parent->m_hWnd;
    if (!control->CreateEx(item.exStyle, item.windowClass, item.text, item.style | WS_CHILD, r.left, r.top,
                           r.Width(), r.Height(), parentHandle,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)))) {
      if (!control->m_hWnd && IsPlaceholderObject(control)) delete control;
      return false;
    }
    if (font) control->SetFont(font, FALSE);
    // Messages sent during creation may have destroyed the parent.
    if (!CWnd::FromHandle(parentHandle)) return false;
  }
  return true;
}

}  // namespace vqui

HWND CreateDialog(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc) {
  if (!IS_INTRESOURCE(lpTemplateName)) return nullptr;  // templates are found by number
  const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(lpTemplateName));
  const VQDialogTemplate* t = vqui::FindDialogTemplate(hInstance, id);
  if (!t) return nullptr;

  auto* dialog = new vqui::ProcDialog;
  vqui::MakeTemplateFont(*t, dialog->font);
  const CRect r = vqui::DialogUnitsRect(*t, t->x, t->y, t->cx, t->cy);
  // Visibility is held back until the controls exist and WM_INITDIALOG has run.
  const DWORD style = (t->style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
  // The procedure sees WM_INITDIALOG only: creation runs with the default handling.
  if (!dialog->CreateEx(t->exStyle, nullptr, t->caption, style, r.left, r.top, r.Width(), r.Height(),
                        hWndParent, nullptr)) {
    return nullptr;  // the object deleted itself
  }
  HWND h = dialog->m_hWnd;
  dialog->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
  dialog->SetFont(&dialog->font, FALSE);
  if (!vqui::CreateTemplateControls(dialog, *t, &dialog->font)) {
    // This deletes the dialog object too, through PostNcDestroy.
    DestroyWindow(h);
    return nullptr;
  }
  dialog->proc = lpDialogFunc;
  if (lpDialogFunc) lpDialogFunc(h, WM_INITDIALOG, 0, 0);
  // The procedure may destroy the dialog during WM_INITDIALOG; the caller then gets null and not a
  // dead handle.
  if (CWnd* w = CWnd::FromHandle(h)) {
    if (t->style & WS_VISIBLE) w->ShowWindow(SW_SHOW);
    return h;
  }
  return nullptr;
}
