// Dialog data exchange: DoDataExchange moves values between a window's controls and its
// members, in both directions (CWnd::UpdateData). Writing, numbers are formatted in the C
// locale: "%d", doubles "%.15g", floats "%.6g". Reading, a number must be the whole text
// (blanks around it allowed); an empty text, a text with anything else, and a value out of
// its type's range fail, as do the range checks (DDV_): a message tells the user what is
// expected, the focus goes to the control and UpdateData answers FALSE. No Qt here.
#pragma once

#include <string>

#include "platform/ui/wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;
  HWND m_idLastControl = nullptr;  // the control Fail puts the focus on
  BOOL m_bEditLastControl = FALSE;

  // The control with the id (null when there is none: the exchange fails).
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Ends the exchange as failed: the focus goes to the last control prepared (an edit gets
  // its text selected). UpdateData answers FALSE. Never returns.
  [[noreturn]] void Fail();
};

void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void DDX_Text(CDataExchange* pDX, int nIDC, std::string& value);
// A check box: 0, 1 or 2 (indeterminate).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first radio button of a group: value is the index of the checked one, -1 none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, std::string& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBString(CDataExchange* pDX, int nIDC, std::string& value);
// Attaches the object to the control of the template once (SubclassWindow, which runs the
// object's PreSubclassWindow).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// The checks take the value just exchanged and act only while saving.
void DDV_MaxChars(CDataExchange* pDX, const std::string& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal);

namespace vqui {
// The texts the data exchange parses and writes (also for other code that must agree).
bool ParseWholeInt(const std::string& text, long long minVal, long long maxVal, long long* out);
bool ParseWholeDouble(const std::string& text, double* out);
}  // namespace vqui
