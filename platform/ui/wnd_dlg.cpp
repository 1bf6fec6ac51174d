// Windows: subclassing by a C++ object, data exchange and the dialog-item calls that every
// window offers (dialogs, form views, property pages use them on their controls).
#include <climits>
#include <mutex>

#include "platform/ui/dlgdata.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/ui/private/wnd_impl.h"
#include "platform/ui/wndclass.h"
#include "platform/win/crt.h"

// ---- subclassing ---------------------------------------------------------------------------

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // An object holds one window at a time, so one that already has a handle is refused.
  if (m_hWnd || !hWnd) return FALSE;
  CWnd* old = FromHandle(hWnd);
  // Only a placeholder object may be replaced, because it is deleted below. Any other object
  // belongs to code that may still hold a pointer to it.
  if (!old || old == this || !vqui::IsPlaceholderObject(old)) return FALSE;
  vqui::WindowImpl* impl = old->m_pImpl;
  {
    // The lock covers the table change alone. It is released before PreSubclassWindow, whose
    // override may look handles up again.
    std::lock_guard<std::mutex> lock(vqui::g_handleMutex);
    vqui::Handles()[hWnd] = this;
  }
  m_hWnd = hWnd;
  m_pImpl = impl;
  m_pOwner = old->m_pOwner;
  // The WindowImpl itself survives the exchange and only its back pointer moves, so style, id,
  // text font and running timers stay as they were.
  if (impl) impl->wnd = this;
  // The old object must let go of the window before it is deleted, since handle and impl now
  // belong to this one.
  old->m_hWnd = nullptr;
  old->m_pImpl = nullptr;
  delete old;  // the framework's own object of the template control
  // Runs last, when handle, impl and owner are set, so an override can already use the window.
  PreSubclassWindow();
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  CWnd* c = pParent ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
  return c ? SubclassWindow(c->m_hWnd) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  HWND h = m_hWnd;
  if (!h) return nullptr;
  // The replacement is made for the window's class name, so the handle keeps an object behind it
  // and the window can be subclassed again.
  CWnd* placeholder = vqui::NewPlaceholderObject(vqui::WindowClassName(h));
  {
    std::lock_guard<std::mutex> lock(vqui::g_handleMutex);
    vqui::Handles()[h] = placeholder;
  }
  placeholder->m_hWnd = h;
  placeholder->m_pImpl = m_pImpl;
  placeholder->m_pOwner = m_pOwner;
  if (m_pImpl) m_pImpl->wnd = placeholder;
  m_hWnd = nullptr;
  m_pImpl = nullptr;
  return h;
}

// ---- data exchange -------------------------------------------------------------------------

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  if (!m_hWnd) return FALSE;
  // One DoDataExchange serves both directions; dx carries the direction to it.
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const vqui::DataExchangeFailure&) {
    // A failed check leaves DoDataExchange by exception, so the exchanges after it do not run,
    // while members stored before it keep their new values.
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::IsDialogMessage(MSG* pMsg) { return vqui::DialogMessage(this, pMsg); }

// ---- dialog items --------------------------------------------------------------------------

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* c = GetDlgItem(nID);
  return c ? c->SendMessage(message, wParam, lParam) : 0;
}

void CWnd::SetDlgItemText(int nID, LPCSTR text) {
  if (CWnd* c = GetDlgItem(nID)) c->SetWindowText(text);
}

int CWnd::GetDlgItemText(int nID, LPSTR buffer, int maxCount) const {
  CWnd* c = GetDlgItem(nID);
  if (!c) {
    // A missing item reads as empty text, so the caller never sees old buffer contents.
    if (buffer && maxCount > 0) buffer[0] = '\0';
    return 0;
  }
  return c->GetWindowText(buffer, maxCount);
}

std::string CWnd::GetDlgItemText(int nID) const {
  CWnd* c = GetDlgItem(nID);
  return c ? c->GetWindowText() : std::string();
}

void CWnd::SetDlgItemInt(int nID, UINT value, BOOL bSigned) {
  // The same bits print differently: 4294967295 gives "-1" when signed and "4294967295" when not.
  SetDlgItemText(nID, bSigned ? vqwin::FormatC("%d", static_cast<int>(value)).c_str()
                              : vqwin::FormatC("%u", value).c_str());
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* pTranslated, BOOL bSigned) const {
  long long v = 0;
  const bool ok =
      vqui::ParseWholeInt(GetDlgItemText(nID), bSigned ? INT_MIN : 0, bSigned ? INT_MAX : UINT_MAX, &v);
  if (pTranslated) *pTranslated = ok ? TRUE : FALSE;
  // A negative result is wrapped into UINT: "-5" answers 4294967291, which a cast to int turns
  // back into -5. A failure answers 0, so only *pTranslated tells it from a real 0.
  return ok ? static_cast<UINT>(v) : 0;
}

void CWnd::CheckDlgButton(int nID, UINT nCheck) {
  if (CWnd* c = GetDlgItem(nID)) c->SendMessage(BM_SETCHECK, nCheck);
}

UINT CWnd::IsDlgButtonChecked(int nID) const {
  CWnd* c = GetDlgItem(nID);
  return c ? static_cast<UINT>(c->SendMessage(BM_GETCHECK)) : 0;
}

void CWnd::CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck) {
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
    const int id = c->GetDlgCtrlID();
    // Membership goes by id, not by position. With 10..12 and nIDCheck 11, buttons 10 and 12 are
    // cleared; an nIDCheck outside the range clears the whole group.
    if (id < nIDFirst || id > nIDLast) continue;
    c->SendMessage(BM_SETCHECK, id == nIDCheck ? BST_CHECKED : BST_UNCHECKED);
  }
}

int CWnd::GetCheckedRadioButton(int nIDFirst, int nIDLast) const {
  for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
    const int id = c->GetDlgCtrlID();
    // The first checked button in child order wins; 0 means that none is checked.
    if (id >= nIDFirst && id <= nIDLast && c->SendMessage(BM_GETCHECK) == BST_CHECKED) return id;
  }
  return 0;
}
