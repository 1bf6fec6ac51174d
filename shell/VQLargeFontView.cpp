/*
 * Draws a list box whose rows are painted by separate row objects. A table owns the objects, and
 * the list box holds only raw pointers to them as item data, which DrawItem follows on each paint.
 * The table must therefore outlive its use by the list, and the list has to be emptied or given
 * other objects before the table is deleted. Fonts and colours are copied from the shared drawing
 * resources into the objects, so a change there shows only after the rows are styled again.
 */
#include "shell/VQLargeFontView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ui/dlgdata.h"
#include "platform/win/numeric.h"
#include "resources/ids_draw.h"
#include "resources/ids_views.h"
#include "shell/VQDrawResources.h"

// ---- VQLargeFontItem ---------------------------------------------------------------------------

VQLargeFontItem::VQLargeFontItem(UINT id) : VQPropertyItem(id), m_nSegments(0) {}

void VQLargeFontItem::AddSegment(UINT format, COLORREF color, int width, const std::string& text) {
  if (m_nSegments >= kMaxSegments) return;
  VQTextSegment& s = m_segments[m_nSegments++];
  s.format = format;
  s.color = color;
  s.width = width;
  s.text = text;
}

void VQLargeFontItem::SetSegmentText(int index, const std::string& text) {
  if (Valid(index)) m_segments[index].text = text;
}
void VQLargeFontItem::SetSegmentColor(int index, COLORREF color) {
  if (Valid(index)) m_segments[index].color = color;
}
void VQLargeFontItem::SetSegmentFormat(int index, UINT format) {
  if (Valid(index)) m_segments[index].format = format;
}
void VQLargeFontItem::SetSegmentWidth(int index, int width) {
  if (Valid(index)) m_segments[index].width = width;
}
void VQLargeFontItem::GetSegmentText(int index, std::string& text) const {
  if (Valid(index)) text = m_segments[index].text;
}
void VQLargeFontItem::GetSegmentFormat(int index, int& format) const {
  if (Valid(index)) format = static_cast<int>(m_segments[index].format);
}
void VQLargeFontItem::GetSegmentWidth(int index, int& width) const {
  if (Valid(index)) width = m_segments[index].width;
}
void VQLargeFontItem::GetSegmentColor(int index, COLORREF& color) const {
  if (Valid(index)) color = m_segments[index].color;
}

// Without cells the row shows its list box string in the row's own text colour; with cells that
// string is not drawn and each cell uses its own colour.
BOOL VQLargeFontItem::Draw(LPDRAWITEMSTRUCT di, int) {
  CDC* dc = CDC::FromHandle(di->hDC);
  if (!dc) return 1;
  std::string text;
  if (auto* list = dynamic_cast<CListBox*>(CWnd::FromHandle(di->hwndItem)))
    list->GetText(static_cast<int>(di->itemID), text);
  CFont font;
  font.CreateFontIndirect(&m_logFont);
  CFont* oldFont = dc->SelectObject(&font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CRect item(di->rcItem);
  if (m_nSegments == 0) {
    dc->SetTextColor(m_crText);
    dc->DrawText(text, &item, 0);
  } else {
    // Cells side by side from 2 pixels in; each text is clipped to its cell, the cells
    // only by the window.
    int left = item.left + 2;
    for (int i = 0; i < m_nSegments; ++i) {
      const VQTextSegment& s = m_segments[i];
      CRect cell(left, item.top, left + s.width, item.bottom);
      dc->SetTextColor(s.color);
      dc->DrawText(s.text, &cell, s.format);
      left = cell.right;
    }
  }
  // The old font goes back before the local font object is destroyed, since GDI does not properly
  // delete a font that is still selected into a device context.
  if (oldFont) dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
  return 1;
}

// ---- VQLargeFontListBox ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(VQLargeFontListBox, CListBox)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

VQLargeFontListBox::~VQLargeFontListBox() = default;  // the brush goes with its object

// Any handle returned by an earlier call is invalid after this one, because the brush object is
// reused. It may be called before the window exists; only the repaint needs one.
HBRUSH VQLargeFontListBox::SetBkColor(COLORREF color) {
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(color);
  if (m_hWnd) Invalidate();
  return GetBkBrush();
}

HBRUSH VQLargeFontListBox::CtlColor(CDC*, UINT) { return GetBkBrush(); }

void VQLargeFontListBox::DrawItem(LPDRAWITEMSTRUCT di) {
  if (di->itemID == static_cast<UINT>(-1)) return;  // an empty list
  const int row = static_cast<int>(di->itemID);
  // The stored pointer is a VQLargeFontItem's but is read back as its base class. This works while
  // VQPropertyItem is the first base, so that both addresses are the same.
  auto* item = reinterpret_cast<VQPropertyItem*>(GetItemData(row));
  if (item && item->Draw(di, -1)) return;
  std::string text;
  if (!item || !item->GetValueText(-1, text)) GetText(row, text);
  CDC* dc = CDC::FromHandle(di->hDC);
  if (!dc) return;
  CRect r(di->rcItem);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(text, &r, 0);
  dc->SetBkMode(oldMode);
}

// ---- VQLargeFontTable --------------------------------------------------------------------------

namespace {

// Tries the drawing resources first, then the stock GUI font; if neither gives a font, the caller
// gets an all-zero LOGFONT.
LOGFONT ResourceFont(int fontId) {
  LOGFONT lf;
  std::memset(&lf, 0, sizeof lf);
  VQDrawResources* res = GetDrawResources();
  CFont* font = res ? res->GetFont(fontId) : nullptr;
  if (!font) font = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  if (font) font->GetLogFont(&lf);
  return lf;
}

COLORREF ResourceColor(int colorId, COLORREF fallback) {
  VQDrawResources* res = GetDrawResources();
  return res ? res->GetColor(colorId) : fallback;
}

// Sets only the row's font, background and text colour. The colours of its cells are not touched,
// so a view that wants new ones must set them itself.
void Style(VQLargeFontItem* item, int fontId) {
  item->SetFont(ResourceFont(fontId));
  item->SetBackColor(ResourceColor(VQRES_COLOR_BKGND, RGB(0, 0, 0)));
  item->SetTextColor(ResourceColor(VQRES_COLOR_PLOT, RGB(255, 255, 255)));
}

}  // namespace

VQLargeFontItem* VQLargeFontTable::AddRow(int fontId) {
  auto* item = new VQLargeFontItem(0);
  Style(item, fontId);
  // The font id is kept beside the object so that ApplyResources can fetch the same font again
  // later.
  m_rows.push_back(Row{item, fontId});
  return item;
}

VQLargeFontItem* VQLargeFontTable::GetRow(int index) const {
  return index >= 0 && index < GetCount() ? m_rows[static_cast<size_t>(index)].item : nullptr;
}

int VQLargeFontTable::GetFontId(int index) const {
  return index >= 0 && index < GetCount() ? m_rows[static_cast<size_t>(index)].fontId : 0;
}

void VQLargeFontTable::ApplyResources() {
  for (const Row& r : m_rows) Style(r.item, r.fontId);
}

void VQLargeFontTable::DeleteAll() {
  for (const Row& r : m_rows) delete r.item;  // through the item base's virtual destructor
  // The list box is not told: until its rows are cleared or given other objects, their item data
  // would point at deleted memory.
  m_rows.clear();
}

int VQLargeFontTable::RowHeight(const LOGFONT& font) {
  // The sign is dropped because a negative lfHeight gives the character height and a positive one
  // the cell height. For -32 the result is 32 x 1.2 = 38.4, cut to 38.
  return vq::TruncToInt32(std::abs(static_cast<double>(font.lfHeight)) * 1.2);
}

// ---- VQLargeFontView ---------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(VQLargeFontView, CFormView)

BEGIN_MESSAGE_MAP(VQLargeFontView, CFormView)
ON_WM_MEASUREITEM()
ON_WM_SIZE()
END_MESSAGE_MAP()

VQLargeFontView::VQLargeFontView() : CFormView(IDD_LARGEFONT_VIEW) {}

void VQLargeFontView::DoDataExchange(CDataExchange* pDX) {
  CFormView::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LARGEFONT_LIST, m_list);
}

void VQLargeFontView::OnInitialUpdate() { CFormView::OnInitialUpdate(); }

void VQLargeFontView::OnMeasureItem(int, LPMEASUREITEMSTRUCT) {}

void VQLargeFontView::OnSize(UINT nType, int cx, int cy) {
  CFormView::OnSize(nType, cx, cy);
  // The list fills the pane.
  if (CWnd* list = GetDlgItem(static_cast<int>(IDC_LARGEFONT_LIST)))
    list->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void VQLargeFontView::BeginTable() {
  m_list.SetBkColor(ResourceColor(VQRES_COLOR_BKGND, RGB(0, 0, 0)));
  m_list.SetRedraw(FALSE);
}

int VQLargeFontView::AddRowString(const std::string& text) { return m_list.AddString(text.c_str()); }

void VQLargeFontView::AttachTable(const VQLargeFontTable& table) {
  // The smaller count is used, so a row without an object or an object without a row is left
  // alone.
  const int rows = std::min(table.GetCount(), m_list.GetCount());
  for (int i = 0; i < rows; ++i) {
    VQLargeFontItem* item = table.GetRow(i);
    m_list.SetItemHeight(i, static_cast<UINT>(VQLargeFontTable::RowHeight(item->GetFont())));
    m_list.SetItemData(i, reinterpret_cast<DWORD_PTR>(item));
  }
}

void VQLargeFontView::BeginTableUpdate() { m_list.SetRedraw(FALSE); }

void VQLargeFontView::EndTableUpdate() {
  m_list.SetRedraw(TRUE);
  // Turning redraw on does not paint what changed meanwhile, so the whole list is invalidated
  // after it; UpdateWindow then paints at once instead of waiting for the message loop.
  m_list.Invalidate(TRUE);
  m_list.UpdateWindow();
}

void VQLargeFontView::ShowTable(const VQLargeFontTable& table) {
  BeginTableUpdate();
  const int rows = std::min(table.GetCount(), m_list.GetCount());
  // Only the item data changes. Row heights stay as AttachTable last set them, so the tables being
  // swapped should use the same font in the same row.
  for (int i = 0; i < rows; ++i) m_list.SetItemData(i, reinterpret_cast<DWORD_PTR>(table.GetRow(i)));
  EndTableUpdate();
}

void VQLargeFontView::RestyleTable(VQLargeFontTable& shown) {
  BeginTableUpdate();
  m_list.SetBkColor(ResourceColor(VQRES_COLOR_BKGND, RGB(0, 0, 0)));
  // The fonts must be renewed before AttachTable, which works out the row heights from them.
  shown.ApplyResources();
  AttachTable(shown);
}

void VQLargeFontView::ClearList() {
  // The list may have no window, before creation or after destruction; there is nothing to empty
  // then.
  if (m_list.m_hWnd) m_list.ResetContent();
}
