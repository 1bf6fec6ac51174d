// Control bars and the toolbar. The toolbar draws its buttons itself: flat buttons that
// rise under the mouse and sink while pressed or checked, greyed images when disabled,
// etched separators and drop-down arrows.
#include <QImage>
#include <algorithm>

#include "platform/ui/app.h"
#include "platform/ui/frame.h"
#include "platform/ui/gdi.h"
#include "platform/ui/private/gdi_impl.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/resrec.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/wnddc.h"
#include "platform/win/resource.h"

// ---- CControlBar -------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar() {
  // OnDestroy does the same and clears the pointer, so the frame is told once, whether the window
  // or the object goes first.
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
}

BOOL CControlBar::CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, int height) {
  // Stored before the window is created, because CToolBar::OnCreate reads CBRS_TOOLTIPS from it
  // while Create is still running.
  m_dwStyle = dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_LEFT | CBRS_BORDER_TOP | CBRS_BORDER_RIGHT |
                         CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC | CBRS_GRIPPER);
  m_nHeight = height;
  const DWORD wndStyle = (dwStyle & (WS_VISIBLE | WS_DISABLED)) | WS_CHILD;
  if (!CWnd::Create(nullptr, nullptr, wndStyle, CRect(0, 0, 0, height), pParentWnd, nID)) return FALSE;
  // Bars write in the system's GUI font.
  SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))), FALSE);
  // Only a frame keeps a list of bars. Under another parent the bar is a plain child window and
  // m_pDockSite stays as it was.
  if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, pParentWnd)) {
    m_pDockSite = frame;
    frame->AddControlBar(this);
  }
  return TRUE;
}

void CControlBar::OnDestroy() {
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  m_pDockSite = nullptr;
  CWnd::OnDestroy();
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL bHorz) {
  // Only the thickness is real: m_nHeight is the height of a horizontal bar and the width of a
  // vertical one. The long side is a large fixed value, not a measured length.
  return bHorz ? CSize(32767, m_nHeight) : CSize(m_nHeight, 32767);
}

int CControlBar::GetCount() const { return m_nCount; }

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // Hidden bars skip the work; their buttons or panes catch up at the first update after they are
  // shown.
  if (!(GetStyle() & WS_VISIBLE)) return 0;
  CWnd* target = GetOwner();
  // Commands are resolved against a frame: the owner if it is one, otherwise the frame above the
  // bar. Without either, nothing is updated. The wParam says whether commands without a handler
  // are disabled.
  if (!target || !target->IsKindOf(RUNTIME_CLASS(CFrameWnd))) target = GetParentFrame();
  if (target) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
  return 0;
}

// ---- CToolBar ----------------------------------------------------------------------------

namespace {

constexpr int kSeparatorWidth = 8;
constexpr int kArrowWidth = 12;
constexpr int kGripperWidth = 8;
// The margin around the buttons. It sets where Layout starts and counts twice in the bar's height.
constexpr int kEdge = 2;

// Updates a toolbar button.
class CToolCmdUI : public CCmdUI {
 public:
  CToolCmdUI() : CCmdUI(Source::ToolBar) {}
  CToolBar* bar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    const int i = static_cast<int>(m_nIndex);
    UINT style = bar->GetButtonStyle(i) & ~TBBS_DISABLED;
    if (!bOn) style |= TBBS_DISABLED;
    bar->SetButtonStyle(i, style);
  }
  void SetCheck(int nCheck) override {
    const int i = static_cast<int>(m_nIndex);
    // Both check bits are cleared first, so that going from 2 to 1 does not leave the button
    // indeterminate as well. Any value other than 1 or 2 unchecks it.
    UINT style = bar->GetButtonStyle(i) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (nCheck == 1) style |= TBBS_CHECKED;
    if (nCheck == 2) style |= TBBS_INDETERMINATE;
    bar->SetButtonStyle(i, style | TBBS_CHECKBOX);
  }
  // Command handlers may set a text meant for menus; the button keeps its own label.
  void SetText(LPCSTR) override {}
};

// The tip of a command: its string after "\n".
std::string TipOf(UINT id) {
  // "Open a file\nOpen" gives "Open". A string without a newline gives an empty tip.
  const std::string s = vqui::LoadResourceString(id);
  const size_t nl = s.find('\n');
  return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

}  // namespace

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_CAPTURECHANGED()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

struct CToolBar::Button {
  UINT id = 0;
  UINT style = 0;  // TBBS_ bits and TBSTYLE_DROPDOWN
  // -1 means no image; the button then shows its text, if it has one.
  int image = -1;  // index into the images
  int width = 0;   // separators: 0 is the default width
  std::string text;
  // Filled in by Layout, and used by drawing, hit testing and the tips. A change of width or order
  // needs a new Layout before it can be relied on.
  CRect rect;
};

struct CToolBar::Images {
  // All the images side by side in one row, each m_sizeImage.cx wide; greyed has the same
  // arrangement, so one index serves both.
  QImage strip;  // ARGB32, premultiplied
  QImage greyed;
  int count = 0;
};

CToolBar::CToolBar() : m_pButtons(new std::vector<Button>), m_pImages(new Images) {}

CToolBar::~CToolBar() {
  // Destroying the window runs OnDestroy, which still uses the tooltip, so the members are deleted
  // only afterwards.
  if (m_hWnd) DestroyWindow();
  delete m_pToolTip;
  delete m_pImages;
  delete m_pButtons;
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  return CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect, UINT nID) {
  m_dwCtrlStyle = dwCtrlStyle;
  // Room for the button, the margin above and below and 2 more pixels: a button 21 high gives a
  // bar of 27. SetSizes uses the same sum, and the two must stay equal.
  if (!CreateBar(pParentWnd, dwStyle, nID, m_sizeButton.cy + 2 * kEdge + 2)) return FALSE;
  SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
  return TRUE;
}

int CToolBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  if (m_dwStyle & CBRS_TOOLTIPS) {
    m_pToolTip = new CToolTipCtrl;
    // A tooltip that cannot be made does not stop the toolbar. The pointer goes back to null,
    // which SyncTips and Relay take as having no tips.
    if (!m_pToolTip->Create(this, TTS_ALWAYSTIP)) {
      delete m_pToolTip;
      m_pToolTip = nullptr;
    }
  }
  return 0;
}

void CToolBar::OnDestroy() {
  // Only the tooltip's window goes here; the object stays until the destructor, so later calls see
  // a null m_hWnd rather than a dead pointer.
  if (m_pToolTip && m_pToolTip->m_hWnd) m_pToolTip->DestroyWindow();
  CControlBar::OnDestroy();
}

BOOL CToolBar::LoadBitmap(UINT nIDResource) {
  size_t size = 0;
  const void* bytes = vqwin::FindResourceData(nullptr, RT_BITMAP, nIDResource, &size);
  // The upper bound is the largest int, since the size is narrowed for fromData below.
  if (!bytes || size == 0 || size > 0x7FFFFFFF) return FALSE;
  QImage image = QImage::fromData(static_cast<const uchar*>(bytes), static_cast<int>(size));
  if (image.isNull() || m_sizeImage.cx <= 0 || image.width() < m_sizeImage.cx) return FALSE;
  m_pImages->strip = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Counts whole images only: a strip 100 wide with images of 16 holds 6. It depends on
  // m_sizeImage, so the sizes have to be set before the bitmap is loaded.
  m_pImages->count = image.width() / m_sizeImage.cx;
  // The disabled look: the image in a light grey, half transparent.
  QImage grey = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < grey.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < grey.width(); ++x) {
      // Maps brightness 0 to 128 and 255 to 255, so dark lines become mid-grey and white stays
      // white. Halving the alpha turns an opaque 255 into 127.
      const int g = 128 + qGray(line[x]) / 2;
      line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
    }
  }
  m_pImages->greyed = grey.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Invalidate();
  return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  // The lower bounds keep the layout usable and, for the image width, keep LoadBitmap from
  // dividing by zero.
  m_sizeButton = CSize(std::max<LONG>(sizeButton.cx, 8), std::max<LONG>(sizeButton.cy, 8));
  m_sizeImage = CSize(std::max<LONG>(sizeImage.cx, 1), std::max<LONG>(sizeImage.cy, 1));
  m_nHeight = m_sizeButton.cy + 2 * kEdge + 2;
  Layout();
}

BOOL CToolBar::LoadToolBar(UINT nIDResource) {
  size_t size = 0;
  const void* data = vqwin::FindResourceData(nullptr, RT_TOOLBAR, nIDResource, &size);
  if (!data || size < sizeof(VQToolBarTemplate)) return FALSE;
  const auto& t = *static_cast<const VQToolBarTemplate*>(data);
  if (!t.items || t.itemCount == 0 || t.width == 0 || t.height == 0) return FALSE;
  std::vector<UINT> ids(t.items, t.items + t.itemCount);
  // Zero ids are separators and take no picture, so the strip needs only as many images as there
  // are other ids.
  const int images = static_cast<int>(std::count_if(ids.begin(), ids.end(), [](UINT id) { return id != 0; }));
  // Must come before LoadBitmap, which cuts the strip by the image width. Images of 16 by 15 give
  // buttons of 23 by 21.
  SetSizes(CSize(t.width + 7, t.height + 6), CSize(t.width, t.height));
  if (!LoadBitmap(nIDResource) || m_pImages->count < images) return FALSE;
  return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  m_pButtons->clear();
  int image = 0;
  for (int i = 0; i < std::max(nIDCount, 0); ++i) {
    Button b;
    b.id = lpIDArray ? lpIDArray[i] : 0;
    // Without an array the call makes blank buttons with id 0, to be filled in by SetButtonInfo;
    // only ids that were passed in can mean a separator.
    if (lpIDArray && b.id == ID_SEPARATOR) {
      b.style = TBBS_SEPARATOR;
    } else {
      b.style = TBBS_BUTTON;
      // Separators do not use up an image: the ids 10, 0, 20 get image 0, none and image 1.
      b.image = image++;
    }
    m_pButtons->push_back(b);
  }
  m_nCount = static_cast<int>(m_pButtons->size());
  // Both are indexes into the old list and could point at a different button, or past the end, in
  // the new one.
  m_hot = m_pressed = -1;
  Layout();
  return TRUE;
}

// Places the buttons from left to right without gaps. With a button width of 23 and no gripper, a
// button, a separator and a button span 2 to 25, 25 to 33 and 33 to 56. A gripper moves the start
// from 2 to 10, and a drawn arrow widens its button to 35.
void CToolBar::Layout() {
  int x = kEdge + ((m_dwStyle & CBRS_GRIPPER) ? kGripperWidth : 0);
  const int y = kEdge;
  for (Button& b : *m_pButtons) {
    int w = m_sizeButton.cx;
    if (b.style & TBBS_SEPARATOR) w = b.width > 0 ? b.width : kSeparatorWidth;
    else if ((b.style & TBSTYLE_DROPDOWN) && (m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS)) w += kArrowWidth;
    b.rect.SetRect(x, y, x + w, y + m_sizeButton.cy);
    x += w;
  }
  // Comes after the loop, since the tips are registered with the new rectangles.
  SyncTips();
  Invalidate();
}

void CToolBar::SyncTips() {
  if (!m_pToolTip || !m_pToolTip->m_hWnd) return;
  // Starts over instead of adjusting, because buttons may have been moved, added or given another
  // id. Separators and blank buttons get no tip.
  m_pToolTip->DelAllTools(this);
  for (const Button& b : *m_pButtons) {
    if ((b.style & TBBS_SEPARATOR) || b.id == 0) continue;
    m_pToolTip->AddTool(this, TipOf(b.id).c_str(), &b.rect, b.id);
  }
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  return CControlBar::CalcFixedLayout(bStretch, bHorz);
}

UINT CToolBar::GetItemID(int nIndex) const {
  // An index out of range looks like a separator to the caller, not like an error.
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) return ID_SEPARATOR;
  return (*m_pButtons)[static_cast<size_t>(nIndex)].id;
}

// Returns the first match. A separator may carry an id as well, when it keeps room for a control,
// but it is not found by it.
int CToolBar::CommandToIndex(UINT nIDFind) const {
  for (size_t i = 0; i < m_pButtons->size(); ++i)
    if ((*m_pButtons)[i].id == nIDFind && !((*m_pButtons)[i].style & TBBS_SEPARATOR))
      return static_cast<int>(i);
  return -1;
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) return 0;
  return (*m_pButtons)[static_cast<size_t>(nIndex)].style;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) return;
  Button& b = (*m_pButtons)[static_cast<size_t>(nIndex)];
  // Updates set the style of each button over and over; stopping here keeps unchanged ones from
  // being redrawn.
  if (b.style == nStyle) return;
  // XOR leaves the bits that differ. Checking or disabling a button changes none of these two and
  // redraws that button alone, while turning on the drop-down can change its width and so moves
  // everything to its right.
  const bool shape = ((b.style ^ nStyle) & (TBBS_SEPARATOR | TBSTYLE_DROPDOWN)) != 0;
  b.style = nStyle;
  if (shape) Layout();
  else RedrawButton(nIndex);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (!lpRect) return;
  SetRectEmpty(lpRect);
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) return;
  *lpRect = (*m_pButtons)[static_cast<size_t>(nIndex)].rect;
}

BOOL CToolBar::SetButtonText(int nIndex, LPCSTR lpszText) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) return FALSE;
  (*m_pButtons)[static_cast<size_t>(nIndex)].text = lpszText ? lpszText : "";
  RedrawButton(nIndex);
  return TRUE;
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) {
    nID = nStyle = 0;
    iImage = 0;
    return;
  }
  const Button& b = (*m_pButtons)[static_cast<size_t>(nIndex)];
  nID = b.id;
  nStyle = b.style;
  // The last value has two meanings: the width for a separator, with the default filled in for 0,
  // and the image index for a button. SetButtonInfo reads it the same way.
  iImage = (b.style & TBBS_SEPARATOR) ? (b.width > 0 ? b.width : kSeparatorWidth) : b.image;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_pButtons->size()) return;
  Button& b = (*m_pButtons)[static_cast<size_t>(nIndex)];
  b.id = nID;
  b.style = nStyle;
  if (nStyle & TBBS_SEPARATOR) {
    // Passing a separator with 120 leaves 120 pixels free for a control, whose place GetItemRect
    // then gives. A value of 0 or below means the default width.
    b.width = std::max(iImage, 0);
    b.image = -1;
  } else {
    b.image = iImage;
  }
  Layout();
}

// ---- the toolbar control -----------------------------------------------------------------

DWORD CToolBarCtrl::SetExtendedStyle(DWORD dwExStyle) {
  const DWORD old = m_pBar->m_dwExStyle;
  m_pBar->m_dwExStyle = dwExStyle;
  // The arrows take space of their own, so switching them on or off shifts the buttons.
  if (old != dwExStyle) m_pBar->Layout();
  return old;
}

DWORD CToolBarCtrl::GetExtendedStyle() const { return m_pBar->m_dwExStyle; }

// Appends to the buttons already there. Unlike SetButtons, it takes each image index from the
// caller instead of counting.
BOOL CToolBarCtrl::AddButtons(int nNumButtons, const TBBUTTON* lpButtons) {
  if (!lpButtons || nNumButtons <= 0) return FALSE;
  for (int i = 0; i < nNumButtons; ++i) {
    const TBBUTTON& t = lpButtons[i];
    CToolBar::Button b;
    b.id = static_cast<UINT>(t.idCommand);
    if (t.fsStyle & TBSTYLE_SEP) {
      b.style = TBBS_SEPARATOR;
      // For a separator the bitmap field carries the width.
      b.width = std::max(t.iBitmap, 0);
    } else {
      b.style = TBBS_BUTTON;
      if (t.fsStyle & TBSTYLE_CHECK) b.style |= TBBS_CHECKBOX;
      if (t.fsStyle & TBSTYLE_DROPDOWN) b.style |= TBSTYLE_DROPDOWN;
      // A button is enabled only if its state says so; a zeroed state gives a disabled one.
      if (!(t.fsState & TBSTATE_ENABLED)) b.style |= TBBS_DISABLED;
      if (t.fsState & TBSTATE_CHECKED) b.style |= TBBS_CHECKED;
      b.image = t.iBitmap;
    }
    m_pBar->m_pButtons->push_back(b);
  }
  m_pBar->m_nCount = static_cast<int>(m_pBar->m_pButtons->size());
  m_pBar->Layout();
  return TRUE;
}

int CToolBarCtrl::GetButtonCount() const { return static_cast<int>(m_pBar->m_pButtons->size()); }

// Looks up by command id, whereas GetItemRect below takes a position. Both leave the rectangle
// untouched when they return FALSE.
BOOL CToolBarCtrl::GetRect(int nID, LPRECT lpRect) const {
  const int index = m_pBar->CommandToIndex(static_cast<UINT>(nID));
  if (index < 0 || !lpRect) return FALSE;
  m_pBar->GetItemRect(index, lpRect);
  return TRUE;
}

BOOL CToolBarCtrl::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (nIndex < 0 || nIndex >= GetButtonCount() || !lpRect) return FALSE;
  m_pBar->GetItemRect(nIndex, lpRect);
  return TRUE;
}

// ---- updates -----------------------------------------------------------------------------

void CToolBar::OnUpdateCmdUI(CWnd* pTarget, BOOL bDisableIfNoHandler) {
  CToolCmdUI state;
  state.bar = this;
  state.m_pOther = this;
  state.m_nIndexMax = static_cast<UINT>(m_pButtons->size());
  for (UINT i = 0; i < state.m_nIndexMax; ++i) {
    const Button& b = (*m_pButtons)[i];
    // Separators have no command to ask about, so they are passed over before the state takes
    // their index and id.
    if (b.style & TBBS_SEPARATOR) continue;
    state.m_nIndex = i;
    state.m_nID = b.id;
    state.DoUpdate(pTarget, bDisableIfNoHandler);
  }
}

// ---- drawing -----------------------------------------------------------------------------

void CToolBar::RedrawButton(int index) {
  // Accepts -1 quietly, which SetHot relies on when no button was or becomes hot.
  if (index < 0 || static_cast<size_t>(index) >= m_pButtons->size()) return;
  CRect r = (*m_pButtons)[static_cast<size_t>(index)].rect;
  InvalidateRect(&r, TRUE);
}

void CToolBar::DrawButton(CDC& dc, int index) {
  const Button& b = (*m_pButtons)[static_cast<size_t>(index)];
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  CRect r = b.rect;
  if (b.style & TBBS_SEPARATOR) {
    // Only separators of the default width get the etched line; any other width stays empty.
    if (b.width > 0 && b.width != kSeparatorWidth) return;  // room for a control
    // The groove is a shadow line with a light one to its right. In a separator 8 wide they are at
    // offsets 3 and 4.
    const int x = r.left + r.Width() / 2 - 1;
    dc.FillSolidRect(x, r.top + 1, 1, r.Height() - 2, shadow);
    dc.FillSolidRect(x + 1, r.top + 1, 1, r.Height() - 2, light);
    return;
  }
  const bool disabled = (b.style & TBBS_DISABLED) != 0;
  const bool checked = (b.style & (TBBS_CHECKED | TBBS_INDETERMINATE)) != 0;
  // Dragging off the button with the mouse held clears m_pressedInside, so it rises again to show
  // that a release there does nothing.
  const bool pressed = !disabled && index == m_pressed && m_pressedInside;
  const bool hot = !disabled && index == m_hot;
  const bool arrow = (b.style & TBSTYLE_DROPDOWN) && (m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS);
  CRect face = r;
  // Edge, image and text are confined to the part left of the arrow.
  if (arrow) face.right -= kArrowWidth;
  if (checked) {
    // A checked button: a lighter face inside a sunken edge.
    const COLORREF f = GetSysColor(COLOR_BTNFACE);
    // Halfway between the face colour and white: a channel of 192 becomes 223.
    dc.FillSolidRect(&face,
                     RGB((GetRValue(f) + 255) / 2, (GetGValue(f) + 255) / 2, (GetBValue(f) + 255) / 2));
  }
  if (pressed || checked) dc.Draw3dRect(&face, shadow, light);
  else if (hot || !(m_dwCtrlStyle & TBSTYLE_FLAT)) dc.Draw3dRect(&face, light, shadow);
  if (arrow) {
    CRect a(face.right, r.top, r.right, r.bottom);
    if (hot || pressed) dc.Draw3dRect(&a, light, shadow);
    const int cx = a.left + a.Width() / 2, cy = a.top + a.Height() / 2;
    const COLORREF ink = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT);
    // Three lines of 5, 3 and 1 pixels, each starting one further right, make a triangle that
    // points down.
    for (int row = 0; row < 3; ++row) dc.FillSolidRect(cx - 2 + row, cy - 1 + row, 5 - 2 * row, 1, ink);
  }
  // Moving the content by one pixel makes the button look pushed in.
  const int shift = (pressed || checked) ? 1 : 0;
  const QImage& strip = disabled ? m_pImages->greyed : m_pImages->strip;
  // The image comes first. The text is drawn only when the index is outside the strip or no strip
  // is loaded.
  if (b.image >= 0 && b.image < m_pImages->count && !strip.isNull()) {
    const QImage image = strip.copy(b.image * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy);
    const int x = face.left + (face.Width() - m_sizeImage.cx) / 2 + shift;
    const int y = face.top + (face.Height() - m_sizeImage.cy) / 2 + shift;
    vqgdi::DCImpl::Of(dc).DrawImage(x, y, image);
  } else if (!b.text.empty()) {
    CRect t = face;
    t.OffsetRect(shift, shift);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(b.text, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void CToolBar::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
  if (m_dwStyle & CBRS_BORDER_TOP) dc.FillSolidRect(0, 0, client.Width(), 1, light);
  if (m_dwStyle & CBRS_BORDER_BOTTOM) dc.FillSolidRect(0, client.bottom - 1, client.Width(), 1, shadow);
  if (m_dwStyle & CBRS_GRIPPER) {
    // Three pixels wide inside the 8 that Layout keeps free, so the buttons do not touch it.
    CRect grip(kEdge + 1, kEdge, kEdge + 4, client.bottom - kEdge);
    dc.Draw3dRect(&grip, light, shadow);
  }
  CFont* font = GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  for (size_t i = 0; i < m_pButtons->size(); ++i) DrawButton(dc, static_cast<int>(i));
  if (old) dc.SelectObject(old);
}

// ---- mouse -------------------------------------------------------------------------------

int CToolBar::HitTest(CPoint point, bool* onArrow) const {
  if (onArrow) *onArrow = false;
  for (size_t i = 0; i < m_pButtons->size(); ++i) {
    const Button& b = (*m_pButtons)[i];
    if (!PtInRect(&b.rect, point)) continue;
    if (b.style & TBBS_SEPARATOR) return -1;
    if (onArrow && (b.style & TBSTYLE_DROPDOWN))
      *onArrow = !(m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS) || point.x >= b.rect.right - kArrowWidth;
    return static_cast<int>(i);
  }
  return -1;
}

void CToolBar::SetHot(int index) {
  if (index == m_hot) return;
  const int old = m_hot;
  m_hot = index;
  // Both buttons change their look: the old one loses its edge and the new one gets it.
  RedrawButton(old);
  RedrawButton(index);
  if (m_dwStyle & CBRS_FLYBY) {
    // The frame's message pane shows what the button does, the idle prompt otherwise.
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, GetTopLevelParent())) {
      const UINT id = index >= 0 ? GetItemID(index) : 0;
      // Leaving the buttons gives -1 and so id 0, which brings the idle message back.
      frame->SetMessageText(id ? id : AFX_IDS_IDLEMESSAGE);
    }
  }
}

namespace {
void Relay(CToolTipCtrl* tip, CWnd* from, UINT message, UINT flags, CPoint point) {
  if (!tip || !tip->m_hWnd) return;
  // Rebuilds the message from the handler's arguments, since the tooltip expects a whole MSG in
  // order to follow the mouse.
  MSG msg{from->m_hWnd, message, flags, MAKEPOINTLPARAM(point.x, point.y), 0, POINT{point.x, point.y}};
  tip->RelayEvent(&msg);
}
}  // namespace

void CToolBar::OnMouseMove(UINT nFlags, CPoint point) {
  Relay(m_pToolTip, this, WM_MOUSEMOVE, nFlags, point);
  if (m_pressed >= 0) {
    // While a button is held the others do not light up; only the held one changes, and it is
    // redrawn only when the mouse crosses its border.
    const bool inside = HitTest(point) == m_pressed;
    if (inside != m_pressedInside) {
      m_pressedInside = inside;
      RedrawButton(m_pressed);
    }
    return;
  }
  SetHot(HitTest(point));
}

LRESULT CToolBar::OnMouseLeave(WPARAM, LPARAM) {
  if (m_pToolTip && m_pToolTip->m_hWnd) m_pToolTip->SendMessage(WM_MOUSELEAVE, 0, 0);
  // A held button stays hot, because the mouse may come back before it is released.
  if (m_pressed < 0) SetHot(-1);
  return 0;
}

void CToolBar::OnLButtonDown(UINT nFlags, CPoint point) {
  Relay(m_pToolTip, this, WM_LBUTTONDOWN, nFlags, point);
  bool onArrow = false;
  const int index = HitTest(point, &onArrow);
  if (index < 0) return;
  Button& b = (*m_pButtons)[static_cast<size_t>(index)];
  if (b.style & TBBS_DISABLED) return;
  if (onArrow) {
    // The arrow asks the parent at once (it shows its drop-down while the button is held).
    CWnd* parent = GetParent();
    if (!parent) return;
    NMTOOLBAR nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = TBN_DROPDOWN;
    nm.iItem = static_cast<int>(b.id);
    nm.rcButton = b.rect;
    nm.tbButton.idCommand = static_cast<int>(b.id);
    nm.tbButton.iBitmap = b.image;
    // Kept in a local because the parent's handler may destroy the toolbar, and then no member can
    // be read any more.
    HWND self = m_hWnd;
    // The button looks pressed only while the parent handles the notification. No capture is
    // taken, as no release is awaited.
    m_pressed = index;
    m_pressedInside = true;
    RedrawButton(index);
    parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    // If the handle no longer leads to a window, the toolbar is gone and its members must not be
    // touched.
    if (!CWnd::FromHandle(self)) return;
    m_pressed = -1;
    RedrawButton(index);
    return;
  }
  // Only records the press; the command is sent by OnLButtonUp. The capture makes sure the release
  // arrives here even when it happens outside the bar.
  m_pressed = index;
  m_pressedInside = true;
  SetCapture();
  RedrawButton(index);
}

// The second of two quick presses arrives as a double click. Treated as a normal press, it lets
// rapid clicking send a command for each click.
void CToolBar::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void CToolBar::OnLButtonUp(UINT nFlags, CPoint point) {
  Relay(m_pToolTip, this, WM_LBUTTONUP, nFlags, point);
  if (m_pressed < 0) return;
  const int index = m_pressed;
  const bool inside = HitTest(point) == index;
  // Cleared before the capture is released, so that OnCaptureChanged does not take the release for
  // an interrupted press.
  m_pressed = -1;
  if (CWnd::GetCapture() == this) ReleaseCapture();
  RedrawButton(index);
  if (!inside) return;
  // The id is read before sending, and nothing of the toolbar is used afterwards, since the
  // command may destroy it. Commands go to the owner, whereas the drop-down notification goes to
  // the parent.
  const UINT id = GetItemID(index);
  HWND self = m_hWnd;
  if (CWnd* owner = GetOwner())
    owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                       reinterpret_cast<LPARAM>(self));
}

void CToolBar::OnCaptureChanged(CWnd* pWnd) {
  // Another window took the capture: the press is dropped without a command, and a later release
  // finds m_pressed at -1 and does nothing.
  if (pWnd != this && m_pressed >= 0) {
    const int index = m_pressed;
    m_pressed = -1;
    RedrawButton(index);
  }
}
