// Window state, geometry, painting, focus, capture, activation, menus and timers.
#include <QIcon>
#include <QMenuBar>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <string>

#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/private/uiqt.h"
#include "platform/ui/private/wnd_impl.h"
#include "platform/ui/uicore.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wnddc.h"

using vqui::WindowImpl;

// ---- state -------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->outer) return FALSE;
  // The previous state comes from the window's own style bit, not from Qt, so a shown child of a
  // hidden parent counts as visible here.
  const BOOL wasVisible = (impl->style & WS_VISIBLE) ? TRUE : FALSE;
  const bool show = nCmdShow != SW_HIDE;
  HWND self = m_hWnd;
  if (show != (wasVisible != 0)) {
    vqui::DispatchToWindow(this, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // A WM_SHOWWINDOW handler may destroy the window, and impl would then dangle. The saved handle
    // is looked up because handles are not reused.
    if (!FromHandle(self)) return wasVisible;
  }
  // Starts as a pure show or hide; the maximise branch takes the move and size bits out when the
  // rectangle really changes.
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
  if (nCmdShow == SW_SHOWMAXIMIZED && impl->IsTopLevel()) {
    impl->zoomed = true;
    impl->iconic = false;
    impl->style |= WS_MAXIMIZE;
    const QRect s = vqui::ScreenQRect();
    // The geometry is set directly rather than through SetWindowPos, so the WM_WINDOWPOSCHANGED at
    // the end of this function is what reports the new size.
    if (impl->windowRect != s) {
      impl->windowRect = s;
      impl->placing = true;
      impl->outer->setGeometry(s);
      vqui::OuterWidget::LayoutOuter(impl);
      impl->placing = false;
      flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
    }
    // A window manager sizes a maximised window to its work area itself.
    if (vqui::HasWindowManager())
      impl->outer->setWindowState(impl->outer->windowState() | Qt::WindowMaximized);
  } else if (nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL) {
    // Restoring a minimised window brings back its maximised state, as on Windows.
    const bool keepZoomed = nCmdShow == SW_RESTORE && impl->iconic && impl->zoomed;
    // Example: maximise, minimise, then SW_RESTORE finds iconic and zoomed both set and returns to
    // maximised. A second SW_RESTORE finds iconic cleared and goes back to normal. SW_SHOWNORMAL
    // drops the maximised state at once.
    impl->zoomed = keepZoomed;
    impl->iconic = false;
    impl->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    if (keepZoomed) impl->style |= WS_MAXIMIZE;
    if (impl->IsTopLevel() && vqui::HasWindowManager()) {
      Qt::WindowStates state = impl->outer->windowState() & ~Qt::WindowMinimized;
      if (!keepZoomed) state &= ~Qt::WindowMaximized;
      impl->outer->setWindowState(state);
    }
  } else if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED) {
    // zoomed is left alone here, which is how a later SW_RESTORE knows that the window was
    // maximised. A minimised window still counts as shown and takes the show branch below.
    impl->iconic = true;
    impl->style |= WS_MINIMIZE;
    if (impl->IsTopLevel() && vqui::HasWindowManager())
      impl->outer->setWindowState(impl->outer->windowState() | Qt::WindowMinimized);
  }
  if (show) {
    impl->style |= WS_VISIBLE;
    impl->outer->show();
    // A window that was hidden owes a full paint with erase; showing one that is already visible
    // invalidates nothing.
    if (!wasVisible) {
      impl->invalid += QRect(QPoint(0, 0), impl->client->size());
      impl->erasePending = true;
      impl->client->update();
    }
    flags |= SWP_SHOWWINDOW;
  } else {
    impl->style &= ~WS_VISIBLE;
    impl->outer->hide();
    flags |= SWP_HIDEWINDOW;
  }
  // Reports only a change of visibility or of size, so repeating SW_SHOW on a visible window sends
  // no message.
  if (show != (wasVisible != 0) || !(flags & SWP_NOSIZE)) {
    CRect wr;
    GetWindowRect(&wr);
    // WINDOWPOS holds parent client coordinates for a child and screen coordinates for a top-level
    // window, while GetWindowRect answers screen coordinates for both.
    if (!impl->IsTopLevel() && GetParent()) GetParent()->ScreenToClient(&wr);
    WINDOWPOS wp{m_hWnd, nullptr, wr.left, wr.top, wr.Width(), wr.Height(), flags};
    impl->lastClientRect = impl->client->geometry();
    vqui::DispatchToWindow(this, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  }
  return wasVisible;
}

// Unlike the WS_VISIBLE bit, Qt's answer takes the ancestors into account: a child of a hidden
// parent is not visible, even with the bit set.
BOOL CWnd::IsWindowVisible() const { return m_pImpl && m_pImpl->outer && m_pImpl->outer->isVisible(); }

BOOL CWnd::EnableWindow(BOOL bEnable) {
  if (!m_pImpl || !m_pImpl->outer) return FALSE;
  // The answer is whether the window was disabled before, so TRUE means that it was disabled, not
  // that the call succeeded.
  const BOOL wasDisabled = (m_pImpl->style & WS_DISABLED) ? TRUE : FALSE;
  if (bEnable) m_pImpl->style &= ~WS_DISABLED;
  else m_pImpl->style |= WS_DISABLED;
  m_pImpl->outer->setEnabled(bEnable != 0);
  // The two values are equal just when the state changes: disabled and now enabled, or enabled and
  // now disabled. Otherwise no WM_ENABLE is sent.
  if ((wasDisabled != 0) == (bEnable != 0)) SendMessage(WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// Tests this window's own bit only; a control inside a disabled parent still answers TRUE.
BOOL CWnd::IsWindowEnabled() const { return m_pImpl && !(m_pImpl->style & WS_DISABLED); }
BOOL CWnd::IsIconic() const { return m_pImpl && m_pImpl->iconic; }
BOOL CWnd::IsZoomed() const { return m_pImpl && m_pImpl->zoomed; }

void CWnd::SetWindowText(LPCSTR text) {
  if (!m_hWnd) return;
  // Text travels as a message, so a window that handles WM_SETTEXT sees each change. Null becomes
  // empty text before it is sent.
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int CWnd::GetWindowText(LPSTR buffer, int maxCount) const {
  if (!m_hWnd) return 0;
  return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                                               reinterpret_cast<LPARAM>(buffer)));
}

int CWnd::GetWindowTextLength() const {
  if (!m_hWnd) return 0;
  return static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH, 0, 0));
}

void CWnd::GetWindowText(std::string& text) const { text = GetWindowText(); }

std::string CWnd::GetWindowText() const {
  const int n = GetWindowTextLength();
  // One byte more than the length leaves room for the terminator. For "abc" the buffer has 4
  // bytes, WM_GETTEXT answers 3, and the resize drops the terminator. A negative answer is taken
  // as 0.
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  const int got = GetWindowText(&buffer[0], n + 1);
  buffer.resize(static_cast<size_t>(std::max(0, got)));
  return buffer;
}

DWORD CWnd::GetStyle() const { return m_pImpl ? m_pImpl->style : 0; }
DWORD CWnd::GetExStyle() const { return m_pImpl ? m_pImpl->exStyle : 0; }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  if (!m_pImpl) return FALSE;
  const DWORD before = m_pImpl->style;
  // Bits are removed before others are added, so a bit named in both ends up set. Only the stored
  // style changes; ShowWindow and EnableWindow are what move the widget along with WS_VISIBLE and
  // WS_DISABLED.
  m_pImpl->style = (before & ~remove) | add;
  return before != m_pImpl->style;
}

int CWnd::GetDlgCtrlID() const { return m_pImpl ? m_pImpl->id : 0; }

int CWnd::SetDlgCtrlID(int nID) {
  if (!m_pImpl) return 0;
  const int old = m_pImpl->id;
  m_pImpl->id = nID;
  return old;
}

LONG_PTR CWnd::GetWindowLong(int index) const {
  if (!m_pImpl) return 0;
  switch (index) {
    case GWL_ID: return m_pImpl->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(m_pImpl->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(m_pImpl->exStyle);
    default: return 0;
  }
}

LONG_PTR CWnd::SetWindowLong(int index, LONG_PTR value) {
  if (!m_pImpl) return 0;
  // Read before the switch overwrites it, because the previous value is the answer. An unknown
  // index stores nothing and answers 0.
  const LONG_PTR old = GetWindowLong(index);
  switch (index) {
    case GWL_ID: m_pImpl->id = static_cast<int>(value); break;
    case GWL_STYLE: m_pImpl->style = static_cast<DWORD>(value); break;
    case GWL_EXSTYLE: m_pImpl->exStyle = static_cast<DWORD>(value); break;
    default: return 0;
  }
  return old;
}

CWnd* CWnd::GetDlgItem(int nID) const {
  // Looks at direct children only, not at their descendants. When two share an id, the first in
  // child order is found.
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
    if (c->GetDlgCtrlID() == nID) return c;
  return nullptr;
}

CWnd* CWnd::GetParent() const {
  if (!m_pImpl || !m_pImpl->client) return nullptr;
  // A top-level window answers its owner as parent. Loops that climb with GetParent therefore pass
  // from a dialog to the window that owns it unless they test WS_CHILD or IsTopLevel.
  if (m_pImpl->IsTopLevel()) return m_pOwner;
  return vqui::WindowFromWidget(m_pImpl->client->parentWidget());
}

CWnd* CWnd::SetParent(CWnd* pNewParent) {
  if (!m_pImpl || !m_pImpl->client) return nullptr;
  CWnd* old = GetParent();
  if (m_pImpl->IsTopLevel()) {
    // For a top-level window only the owner changes; the Qt widget is not moved into another one.
    m_pOwner = pNewParent;
    return old;
  }
  QWidget* to = vqui::ClientWidgetOf(pNewParent);
  if (!to) return nullptr;
  // Qt hides a widget when its parent changes, so the visibility is taken from the style and
  // applied again afterwards.
  const bool visible = (m_pImpl->style & WS_VISIBLE) != 0;
  m_pImpl->client->setParent(to);
  m_pImpl->client->setVisible(visible);
  return old;
}

// An explicit owner wins; without one the parent stands in, which for a top-level window is null
// as well.
CWnd* CWnd::GetOwner() const { return m_pOwner ? m_pOwner : GetParent(); }
void CWnd::SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }

CWnd* CWnd::GetTopLevelParent() const {
  if (!m_hWnd) return nullptr;
  const CWnd* w = this;
  // Tests IsTopLevel before climbing, so the walk stops at the first top-level window and does not
  // go on to its owner.
  while (w->m_pImpl && !w->m_pImpl->IsTopLevel()) {
    CWnd* p = w->GetParent();
    if (!p) break;
    w = p;
  }
  return const_cast<CWnd*>(w);
}

CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  // The search begins at the parent, so a frame does not answer itself. It can cross from an owned
  // top-level window to the frame that owns it.
  for (CWnd* p = GetParent(); p; p = p->GetParent())
    if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
  return nullptr;
}

BOOL CWnd::WalkPreTranslateTree(CWnd* pStop, MSG* pMsg) {
  // The message's own window is asked first, then each parent. The first that answers TRUE ends
  // the walk, and the message should then not be dispatched.
  for (CWnd* p = FromHandle(pMsg->hwnd); p; p = p->GetParent()) {
    if (p->PreTranslateMessage(pMsg)) return TRUE;
    // Tested after the call, so pStop and the top-level window get their turn too. The WS_CHILD
    // test keeps the message from reaching the owner of a dialog.
    if (p == pStop || !(p->GetStyle() & WS_CHILD)) break;
  }
  return FALSE;
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
  if (!m_pImpl || !m_pImpl->client) return nullptr;
  // Qt's child list also holds timers, layouts and widgets that are not windows of this framework,
  // so only widgets with a CWnd are kept. The order is Qt's: a widget that is raised moves to the
  // end of the list, which also changes the order GetDlgItem searches in.
  auto windowsOf = [](QWidget* parent) {
    std::vector<CWnd*> list;
    if (!parent) return list;
    for (QObject* o : parent->children())
      if (o->isWidgetType())
        if (CWnd* c = vqui::WindowFromWidget(static_cast<QWidget*>(o))) list.push_back(c);
    return list;
  };
  if (nCmd == GW_CHILD) {
    auto list = windowsOf(m_pImpl->client.data());
    return list.empty() ? nullptr : list.front();
  }
  // Answered before the top-level test, because top-level windows have owners too; the sibling
  // commands below serve child windows only.
  if (nCmd == GW_OWNER) return m_pOwner;
  if (m_pImpl->IsTopLevel()) return nullptr;
  auto siblings = windowsOf(m_pImpl->client->parentWidget());
  auto it = std::find(siblings.begin(), siblings.end(), this);
  if (it == siblings.end()) return nullptr;
  switch (nCmd) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (it + 1) == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
  if (!pWnd || !m_hWnd) return FALSE;
  // Climbs only through WS_CHILD windows, so a dialog owned by this window is not its child, and a
  // window is not a child of itself.
  for (const CWnd* c = pWnd; c && (c->GetStyle() & WS_CHILD); c = c->GetParent())
    if (c->GetParent() == this) return TRUE;
  return FALSE;
}

BOOL CWnd::SetRedraw(BOOL bRedraw) {
  SendMessage(WM_SETREDRAW, bRedraw ? TRUE : FALSE, 0);
  return TRUE;
}

// ---- geometry ----------------------------------------------------------------------------

void CWnd::GetClientRect(LPRECT rect) const {
  if (!rect) return;
  if (!m_pImpl || !m_pImpl->client) {
    SetRectEmpty(rect);
    return;
  }
  SetRect(rect, 0, 0, m_pImpl->client->width(), m_pImpl->client->height());
}

void CWnd::GetWindowRect(LPRECT rect) const {
  if (!rect) return;
  if (!m_pImpl || !m_pImpl->client) {
    SetRectEmpty(rect);
    return;
  }
  // A top-level window answers the rectangle kept in windowRect, which SetWindowPos and maximising
  // update. A child is computed: a screen origin of (100, 50) and a size of 200 by 30 give (100,
  // 50, 300, 80).
  if (m_pImpl->IsTopLevel()) {
    *rect = vqui::ToRECT(m_pImpl->windowRect);
    return;
  }
  const QPoint o = vqui::ClientOrigin(m_pImpl);
  SetRect(rect, o.x(), o.y(), o.x() + m_pImpl->client->width(), o.y() + m_pImpl->client->height());
}

void CWnd::ClientToScreen(LPPOINT point) const {
  if (!point || !m_pImpl) return;
  const QPoint o = vqui::ClientOrigin(m_pImpl);
  point->x += o.x();
  point->y += o.y();
}

void CWnd::ClientToScreen(LPRECT rect) const {
  if (!rect || !m_pImpl) return;
  const QPoint o = vqui::ClientOrigin(m_pImpl);
  // Both corners move by the client area's screen origin, so the size stays the same.
  OffsetRect(rect, o.x(), o.y());
}

void CWnd::ScreenToClient(LPPOINT point) const {
  if (!point || !m_pImpl) return;
  const QPoint o = vqui::ClientOrigin(m_pImpl);
  point->x -= o.x();
  point->y -= o.y();
}

void CWnd::ScreenToClient(LPRECT rect) const {
  if (!rect || !m_pImpl) return;
  const QPoint o = vqui::ClientOrigin(m_pImpl);
  OffsetRect(rect, -o.x(), -o.y());
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, BOOL bRepaint) {
  SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT rect, BOOL bRepaint) {
  // A RECT holds edges while the other overload takes a size: (10, 20, 110, 50) becomes x 10, y
  // 20, cx 100, cy 30.
  if (rect) MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->outer) return FALSE;
  HWND self = m_hWnd;
  QWidget* outer = impl->outer.data();
  // Both rectangles are in the coordinates the caller passes: the screen for a top-level window,
  // the parent's client area for a child.
  const QRect before = impl->IsTopLevel() ? impl->windowRect : outer->geometry();
  WINDOWPOS wp{m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags};
  // Ignored arguments are replaced by the current values, so a WM_WINDOWPOSCHANGING handler sees a
  // complete rectangle. It may edit wp, and the steps below read wp rather than the arguments.
  if (nFlags & SWP_NOMOVE) {
    wp.x = before.x();
    wp.y = before.y();
  }
  if (nFlags & SWP_NOSIZE) {
    wp.cx = before.width();
    wp.cy = before.height();
  }
  vqui::DispatchToWindow(this, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  // The handler may have destroyed the window; outer and impl must not be touched after that.
  if (!FromHandle(self)) return FALSE;
  const QRect after(wp.x, wp.y, std::max(0, wp.cx), std::max(0, wp.cy));
  // Values that did not change gain their flag even if the caller did not pass it. Moving a 100 by
  // 50 window from x 0 to x 10 adds SWP_NOSIZE, so the full repaint below is skipped but the move
  // is still reported.
  if (after.size() == before.size()) wp.flags |= SWP_NOSIZE;
  if (after.topLeft() == before.topLeft()) wp.flags |= SWP_NOMOVE;
  if (after != before) {
    if (impl->IsTopLevel()) impl->windowRect = after;
    impl->placing = true;
    outer->setGeometry(after);
    vqui::OuterWidget::LayoutOuter(impl);
    impl->placing = false;
  }
  if (!(wp.flags & SWP_NOZORDER) && !impl->IsTopLevel()) {
    // A null pWndInsertAfter means the top of the order, so the child goes above its siblings.
    if (!pWndInsertAfter) impl->client->raise();
  }
  // A new size makes the whole client area invalid, not just the uncovered strip.
  if (!(wp.flags & SWP_NOSIZE) && !(wp.flags & SWP_NOREDRAW)) {
    impl->invalid += QRect(QPoint(0, 0), impl->client->size());
    impl->erasePending = true;
    impl->client->update();
  }
  impl->lastClientRect = impl->client->geometry();
  if (wp.flags & SWP_SHOWWINDOW) {
    ShowWindow(SW_SHOWNA);
    // ShowWindow dispatches messages of its own, so the window has to be looked up again before it
    // is used.
    if (!FromHandle(self)) return TRUE;
  } else if (wp.flags & SWP_HIDEWINDOW) {
    ShowWindow(SW_HIDE);
    if (!FromHandle(self)) return TRUE;
  }
  // A pure show or hide is left to ShowWindow, which reports it itself, so it is not announced
  // twice. A call that moves or sizes the window, or one without a show or hide flag, is reported
  // here.
  if ((wp.flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE) ||
      !(wp.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
    vqui::DispatchToWindow(this, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
  return TRUE;
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  if (!m_pImpl) return;
  CRect area;
  // The order of choice is the given window, then the owner or parent, then the screen.
  CWnd* center = pAlternateOwner ? pAlternateOwner : GetOwner();
  if (center && center->m_hWnd) {
    center->GetWindowRect(&area);
  } else {
    area = vqui::ToRECT(vqui::ScreenQRect());
  }
  CRect mine;
  GetWindowRect(&mine);
  // An 800 wide area starting at 0 and a 200 wide window give x 300. A window wider than the area
  // gets a position left of it: 200 and 400 give -100.
  int x = area.left + (area.Width() - mine.Width()) / 2;
  int y = area.top + (area.Height() - mine.Height()) / 2;
  // The position was computed on the screen, but SetWindowPos expects a child's position in its
  // parent's client area.
  if (!m_pImpl->IsTopLevel() && GetParent()) {
    CPoint p(x, y);
    GetParent()->ScreenToClient(&p);
    x = p.x;
    y = p.y;
  }
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- painting ----------------------------------------------------------------------------

void CWnd::Invalidate(BOOL bErase) { InvalidateRect(nullptr, bErase); }

void CWnd::InvalidateRect(LPCRECT rect, BOOL bErase) {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->client) return;
  // At least one pixel, so a client area that has no size yet can still be marked invalid instead
  // of falling to the empty test below.
  const QRect all(QPoint(0, 0), impl->client->size().expandedTo(QSize(1, 1)));
  const QRect r =
      rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) & all : all;
  // A rectangle wholly outside the client area changes nothing, not even the pending erase.
  if (r.isEmpty()) return;
  impl->invalid += r;
  // The erase request sticks: a later call with bErase FALSE adds its region but does not withdraw
  // it.
  if (bErase) impl->erasePending = true;
  // With redraw switched off the region is still collected, only Qt is not asked to paint.
  if (impl->redraw) impl->client->update(r);
}

void CWnd::ValidateRect(LPCRECT rect) {
  WindowImpl* impl = m_pImpl;
  if (!impl) return;
  if (!rect) impl->invalid = QRegion();
  else impl->invalid -= QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  // The erase is dropped only once nothing is left to paint; a partial validation keeps it for the
  // rest.
  if (impl->invalid.isEmpty()) impl->erasePending = false;
}

void CWnd::UpdateWindow() {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->client || !impl->client->isVisible()) return;
  // An empty region is not enough to skip: a backing image that no longer matches the client size
  // has to be painted again.
  if (impl->invalid.isEmpty() && impl->backing.size() == impl->client->size()) return;
  HWND self = m_hWnd;
  impl->PaintIfInvalid();  // WM_PAINT now, whatever the window system has exposed
  // A WM_PAINT handler may destroy the window, so handle and members are checked afresh instead of
  // using impl. repaint then acts at once, where update would wait for the event loop.
  if (FromHandle(self) && m_pImpl && m_pImpl->client) m_pImpl->client->repaint();
}

BOOL CWnd::RedrawWindow(LPCRECT rect, UINT) {
  InvalidateRect(rect, TRUE);
  UpdateWindow();
  return TRUE;
}

BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL) const {
  if (!m_pImpl || m_pImpl->invalid.isEmpty()) {
    if (rect) SetRectEmpty(rect);
    return FALSE;
  }
  // One rectangle around the whole region: pieces at (0, 0, 10, 10) and (90, 90, 100, 100) answer
  // (0, 0, 100, 100), including the valid part between them.
  if (rect) *rect = vqui::ToRECT(m_pImpl->invalid.boundingRect());
  return TRUE;
}

CDC* CWnd::GetDC() {
  if (!m_hWnd) return nullptr;
  // Made on the heap and owned by the caller until ReleaseDC deletes it, so ReleaseDC must not be
  // given a DC that lives on the stack.
  return new CClientDC(this);
}

int CWnd::ReleaseDC(CDC* pDC) {
  if (!pDC) return 0;
  delete pDC;
  return 1;
}

void CWnd::SetBackgroundColor(COLORREF color) {
  // Only recorded for later erases; the caller has to invalidate the window to see the colour.
  if (m_pImpl) m_pImpl->background = color;
}

COLORREF CWnd::GetBackgroundColor() const { return m_pImpl ? m_pImpl->background : 0xFFFFFF; }

// ---- focus, capture, activation ------------------------------------------------------------

CWnd* CWnd::SetFocus() {
  CWnd* old = FromHandle(vqui::g_focus);
  if (!m_pImpl || !m_pImpl->client) return old;
  m_pImpl->client->setFocus(Qt::OtherFocusReason);
  vqui::ChangeFocus(m_hWnd);  // also when the window system has no active window (offscreen)
  return old;
}

CWnd* CWnd::GetFocus() { return FromHandle(vqui::g_focus); }

CWnd* CWnd::SetCapture() {
  CWnd* old = FromHandle(vqui::g_capture);
  if (!m_hWnd) return old;
  // Taking the capture again must neither grab twice nor tell this window that it lost it.
  if (vqui::g_capture == m_hWnd) return old;
  vqui::g_capture = m_hWnd;
  if (m_pImpl->client && m_pImpl->client->isVisible()) m_pImpl->client->grabMouse();
  // Sent after g_capture has changed, so a handler that calls GetCapture already sees the new
  // holder.
  if (old) old->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
  return old;
}

CWnd* CWnd::GetCapture() { return FromHandle(vqui::g_capture); }

CWnd* CWnd::GetActiveWindow() { return FromHandle(vqui::g_active); }

CWnd* CWnd::SetActiveWindow() {
  CWnd* old = FromHandle(vqui::g_active);
  // Activation belongs to top-level windows, so a call on a control activates the window around
  // it.
  CWnd* top = GetTopLevelParent();
  if (!top || !top->m_pImpl) return old;
  vqui::g_active = top->m_hWnd;
  // A hidden window is recorded as active above, but is neither raised nor shown by this.
  if (top->m_pImpl->outer && top->m_pImpl->outer->isVisible()) {
    top->m_pImpl->outer->raise();
    top->m_pImpl->outer->activateWindow();
  }
  return old;
}

// ---- fonts and menus -----------------------------------------------------------------------

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  if (m_hWnd) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont), bRedraw ? TRUE : FALSE);
}

CFont* CWnd::GetFont() const {
  if (!m_hWnd) return nullptr;
  return reinterpret_cast<CFont*>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT, 0, 0));
}

CMenu* CWnd::GetMenu() const { return m_pImpl ? m_pImpl->menu : nullptr; }

BOOL CWnd::SetMenu(CMenu* pMenu) {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->IsTopLevel() || !impl->outer) return FALSE;
  // The pointer is kept and read again by GetMenu and DrawMenuBar, so the CMenu must live as long
  // as it is set. Only the Qt bar is deleted here, not the menu.
  impl->menu = pMenu;
  // An existing bar is emptied and filled again. A first menu creates the bar, and a null menu
  // removes it further down; null without a bar creates nothing.
  if (impl->menuBar) {
    impl->menuBar->clear();
  } else if (pMenu) {
    impl->menuBar = new QMenuBar(impl->outer.data());
    impl->menuBar->show();
  }
  if (pMenu) vqui::FillMenuBar(pMenu, impl->menuBar, this);
  if (!pMenu && impl->menuBar) {
    delete impl->menuBar;
    impl->menuBar = nullptr;
  }
  // The bar may have come or gone, so the space inside the outer widget is divided again.
  vqui::OuterWidget::LayoutOuter(impl);
  return TRUE;
}

void CWnd::DrawMenuBar() {
  if (m_pImpl && m_pImpl->menu && m_pImpl->menuBar) {
    // The Qt entries are built from the CMenu, so after a change to the menu they are thrown away
    // and made anew.
    m_pImpl->menuBar->clear();
    vqui::FillMenuBar(m_pImpl->menu, m_pImpl->menuBar, this);
    vqui::OuterWidget::LayoutOuter(m_pImpl);
  }
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  WindowImpl* impl = m_pImpl;
  if (!impl) return nullptr;
  HICON& slot = impl->icons[bBigIcon ? 1 : 0];
  HICON old = slot;
  slot = hIcon;
  if (impl->IsTopLevel() && impl->outer) {
    // The big icon is preferred whichever slot was just set; clearing it falls back to the small
    // one, and with neither the window gets an empty icon.
    HICON shown = impl->icons[1] ? impl->icons[1] : impl->icons[0];
    const QImage image = vqui::IconImage(shown);
    impl->outer->setWindowIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
  }
  return old;
}

HICON CWnd::GetIcon(BOOL bBigIcon) const { return m_pImpl ? m_pImpl->icons[bBigIcon ? 1 : 0] : nullptr; }

// ---- timers ------------------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*) {
  WindowImpl* impl = m_pImpl;
  if (!impl || !impl->client) return 0;
  // Finds the entry of this id or makes an empty one. An existing id keeps its QTimer and is only
  // started again with the new interval.
  auto& t = impl->timers[nIDEvent];
  if (!t.timer) {
    t.timer = new QTimer(impl->client.data());
    // The callback keeps the handle, not this object, because SubclassWindow may put another
    // object in its place while the timer runs. Each tick looks up the current one.
    HWND self = m_hWnd;
    QObject::connect(t.timer, &QTimer::timeout, [self, nIDEvent] {
      CWnd* w = FromHandle(self);
      if (!w || !w->m_pImpl) return;
      auto it = w->m_pImpl->timers.find(nIDEvent);
      if (it == w->m_pImpl->timers.end()) return;
      if (it->second.postedPending) return;  // one tick waiting already: ticks coalesce
      if (vqui::DeliveryHeld()) {
        // While delivery is held the tick is posted instead of dispatched, and the flag turns away
        // further ticks, so a long hold does not fill the queue with WM_TIMER.
        it->second.postedPending = true;
        w->PostMessage(WM_TIMER, nIDEvent, 0);
        return;
      }
      vqui::DispatchInput(w, WM_TIMER, nIDEvent, 0);
    });
  }
  // Intervals below 10 ms are raised to 10: an nElapse of 0 or 1 runs at 10, while 500 stays 500.
  // Starting a running timer begins its interval again.
  t.timer->start(static_cast<int>(std::max<UINT>(nElapse, 10)));
  // 0 means failure to the caller, so a timer set with id 0 answers 1.
  return nIDEvent ? nIDEvent : 1;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
  WindowImpl* impl = m_pImpl;
  if (!impl) return FALSE;
  auto it = impl->timers.find(nIDEvent);
  if (it == impl->timers.end()) return FALSE;
  delete it->second.timer;
  // The entry goes together with its timer, so a later SetTimer of the same id begins with a fresh
  // QTimer.
  impl->timers.erase(it);
  return TRUE;
}
