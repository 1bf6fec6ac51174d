/*
 * Moves values between controls and variables one control at a time, in the direction set by
 * m_bSaveAndValidate. A DDX_ function first prepares its control, which records it in the
 * CDataExchange; a DDV_ check relies on that record and so has to follow the DDX_ call of the same
 * control directly. A refused value leaves by exception: Refuse shows the message, then Fail sets
 * the focus and throws, so the rest of the exchange does not run. Values stored before the refusal
 * keep their new contents.
 */
#include "platform/ui/dlgdata.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/ui/app.h"
#include "platform/ui/controls.h"
#include "platform/ui/private/dlg_impl.h"
#include "platform/win/crt.h"

namespace vqui {

namespace {

const char* const kEnterInteger = "Enter a whole number.";
const char* const kEnterUnsigned = "Enter a whole number of 0 or more.";
const char* const kEnterNumber = "Enter a number.";

// Strips blanks and tabs only; a line break stays in the text and makes the number parsers refuse
// it.
std::string Trimmed(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return text.substr(a, b - a);
}

// Tells the user and ends the exchange; the focus goes to the control.
[[noreturn]] void Refuse(CDataExchange* pDX, const std::string& prompt) {
  // Fail throws, so the box has to come first. The focus is then set after the box has closed.
  AfxMessageBox(prompt.c_str(), MB_OK | MB_ICONEXCLAMATION);
  pDX->Fail();
}

std::string TextOf(HWND h) {
  CWnd* w = CWnd::FromHandle(h);
  return w ? w->GetWindowText() : std::string();
}

void SetTextOf(HWND h, const std::string& text) {
  if (CWnd* w = CWnd::FromHandle(h)) w->SetWindowText(text);
}

template <class T>
void IntegerText(CDataExchange* pDX, int nIDC, T& value, long long minVal, long long maxVal,
                 const char* format, const char* prompt) {
  // value changes only after the whole text has passed. The limits passed in are those of T, so
  // the cast from long long loses nothing, and the format has to match T as with printf.
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseWholeInt(TextOf(h), minVal, maxVal, &v)) Refuse(pDX, prompt);
    value = static_cast<T>(v);
  } else {
    SetTextOf(h, vqwin::FormatC(format, value));
  }
}

}  // namespace

// The digits are checked by hand because strtoll alone would take "12a" as 12. So " +7 " gives 7,
// while "-", "1 2" and "3.0" are refused. out is written only on success and may be null.
bool ParseWholeInt(const std::string& text, long long minVal, long long maxVal, long long* out) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
  if (i >= t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number. The test is needed because an overflowing text comes back as LLONG_MAX or LLONG_MIN,
  // which could lie within the limits.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(t.c_str(), &end, 10);
  if (errno == ERANGE || v < minVal || v > maxVal) return false;
  if (out) *out = v;
  return true;
}

bool ParseWholeDouble(const std::string& text, double* out) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  // The number has to take up the whole trimmed text; one followed by other characters is shorter
  // than the text and is refused.
  if (vqwin::CrtDoubleLength(t.c_str()) != t.size()) return false;
  const double v = vqwin::CrtAtof(t.c_str());
  // The run-time saturates at the largest double: such a text is out of range.
  if (!std::isfinite(v) || std::fabs(v) >= DBL_MAX) return false;
  if (out) *out = v;
  return true;
}

}  // namespace vqui

// ---- CDataExchange -------------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
  CWnd* c = m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
  if (!c) return nullptr;  // no such control in the template: nothing to exchange
  m_idLastControl = c->m_hWnd;
  m_bEditLastControl = FALSE;
  return c->m_hWnd;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  // Has to come after PrepareCtrl, which clears the flag.
  if (h) m_bEditLastControl = TRUE;
  return h;
}

// Throws in both directions, but moves the focus only while saving. DDX_ and DDV_ functions rely
// on it not returning: the lines after a refusal assume a valid value.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate) {
    if (CWnd* c = CWnd::FromHandle(m_idLastControl)) {
      c->SetFocus();
      // Looked up a second time because SetFocus can run handlers that destroy the control. The
      // range 0 to -1 selects the whole text, so the next typing replaces it.
      if (m_bEditLastControl && CWnd::FromHandle(m_idLastControl)) c->SendMessage(EM_SETSEL, 0, -1);
    }
  }
  throw vqui::DataExchangeFailure();
}

// ---- DDX -----------------------------------------------------------------------------------

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  vqui::IntegerText(pDX, nIDC, value, INT_MIN, INT_MAX, "%d", vqui::kEnterInteger);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  // With 0 as the lower limit "-1" is refused and does not wrap to 4294967295.
  vqui::IntegerText(pDX, nIDC, value, 0, UINT_MAX, "%u", vqui::kEnterUnsigned);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  // The limits follow the platform's long: 32 bits on Windows, 64 on most 64-bit Unix systems.
  vqui::IntegerText(pDX, nIDC, value, LONG_MIN, LONG_MAX, "%ld", vqui::kEnterInteger);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    if (!vqui::ParseWholeDouble(vqui::TextOf(h), &v)) vqui::Refuse(pDX, vqui::kEnterNumber);
    value = v;
  } else {
    // Fifteen digits show 0.1 as "0.1", where seventeen would show 0.10000000000000001. The price
    // is that a value with more digits comes back rounded when it is saved.
    vqui::SetTextOf(h, vqwin::FormatC("%.15g", value));
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, float& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    double v = 0;
    // The range is tested before the cast, since converting a double beyond the float range is
    // undefined. "1e39" is refused, as FLT_MAX is about 3.4e38.
    if (!vqui::ParseWholeDouble(vqui::TextOf(h), &v) || std::fabs(v) > FLT_MAX)
      vqui::Refuse(pDX, vqui::kEnterNumber);
    value = static_cast<float>(v);
  } else {
    // As a double, 0.1f is about 0.10000000149; six digits bring it back to "0.1".
    vqui::SetTextOf(h, vqwin::FormatC("%.6g", static_cast<double>(value)));
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) value = vqui::TextOf(h);
  else vqui::SetTextOf(h, value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  CWnd* c = CWnd::FromHandle(h);
  if (!c) return;
  if (pDX->m_bSaveAndValidate) {
    value = static_cast<int>(c->SendMessage(BM_GETCHECK));
  } else {
    // A value outside 0 to 2 is shown as unchecked, so -1 clears the box; the variable itself is
    // not changed.
    c->SendMessage(BM_SETCHECK, static_cast<WPARAM>(value < 0 || value > 2 ? 0 : value));
  }
}

// Walks the sibling windows from the first button up to the next one with WS_GROUP. Windows that
// are not radio buttons are passed over without being counted: in the order radio, label, radio,
// the last has index 1.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  CWnd* first = CWnd::FromHandle(h);
  if (!first) return;
  // Stays -1 when no button is checked. It also serves as the "nothing found yet" mark below, so
  // the first checked button wins.
  if (pDX->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (CWnd* c = first; c; c = c->GetWindow(GW_HWNDNEXT)) {
    if (c != first && (c->GetStyle() & WS_GROUP)) break;
    if (!(c->SendMessage(WM_GETDLGCODE) & DLGC_RADIOBUTTON)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (c->SendMessage(BM_GETCHECK) == BST_CHECKED && value < 0) value = index;
    } else {
      // Each button is set in turn, so a value that matches no index, such as -1, clears the whole
      // group.
      c->SendMessage(BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  CWnd* c = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
  if (!c) return;
  // No selection is read as CB_ERR (-1), and writing -1 back clears the selection, so the empty
  // state survives a round trip.
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(c->SendMessage(CB_GETCURSEL));
  else c->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(index)));
}

void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value) {
  CWnd* c = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
  if (!c) return;
  if (pDX->m_bSaveAndValidate) {
    value = c->GetWindowText();
  } else {
    // The search start of -1 covers the list from its first entry. Without an exact match the
    // answer is CB_ERR (-1), which clears the selection when passed on.
    const LRESULT i =
        c->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
    c->SendMessage(CB_SETCURSEL, static_cast<WPARAM>(i));
  }
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  CWnd* c = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
  if (!c) return;
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(c->SendMessage(LB_GETCURSEL));
  else c->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(index)));
}

void DDX_LBString(CDataExchange* pDX, int nIDC, std::string& value) {
  // The cast also fails for a missing control or one whose object is not a CListBox; value is then
  // left alone.
  auto* c = dynamic_cast<CListBox*>(CWnd::FromHandle(pDX->PrepareCtrl(nIDC)));
  if (!c) return;
  if (pDX->m_bSaveAndValidate) {
    const int i = c->GetCurSel();
    if (i < 0) value.clear();
    else c->GetText(i, value);
  } else {
    c->SetCurSel(c->FindStringExact(-1, value.c_str()));
  }
}

// The direction plays no part here. Exchanges run repeatedly on the same members, and the handle
// test keeps later ones from attaching an object that already has a window.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (h) rControl.SubclassWindow(h);
}

// ---- DDV -----------------------------------------------------------------------------------

void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars) {
  // While saving, a limit of 5 lets "abcde" pass and refuses "abcdef"; the length is counted in
  // bytes of the string. While loading, the limit is instead set on the control prepared last, so
  // typing stops there.
  if (pDX->m_bSaveAndValidate) {
    if (static_cast<int>(value.size()) > nChars)
      vqui::Refuse(pDX, vqwin::FormatC("Enter no more than %d characters.", nChars));
  } else if (CWnd* c = CWnd::FromHandle(pDX->m_idLastControl)) {
    c->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars));
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  // Both limits are allowed values. A refusal sends the focus to the control prepared last, not to
  // one found from the value.
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
    vqui::Refuse(pDX, vqwin::FormatC("Enter a whole number from %d to %d.", minVal, maxVal));
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
    vqui::Refuse(pDX, vqwin::FormatC("Enter a whole number from %u to %u.", minVal, maxVal));
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
    vqui::Refuse(pDX, vqwin::FormatC("Enter a whole number from %ld to %ld.", minVal, maxVal));
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
  // Written as a negated "inside" test because a NaN fails every comparison: this form refuses it,
  // while "below or above" would let it pass.
  if (pDX->m_bSaveAndValidate && !(value >= minVal && value <= maxVal))
    vqui::Refuse(pDX, vqwin::FormatC("Enter a number from %.15g to %.15g.", minVal, maxVal));
}

void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) {
  if (pDX->m_bSaveAndValidate && !(value >= minVal && value <= maxVal))
    vqui::Refuse(pDX, vqwin::FormatC("Enter a number from %.6g to %.6g.", static_cast<double>(minVal),
                                     static_cast<double>(maxVal)));
}
