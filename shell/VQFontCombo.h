// A flat owner-drawn drop-down list of the installed font faces, each drawn in its own
// face. It looks flat until it has the focus or the mouse is over it, then sunken. The
// owner sets the face before filling the list; a confirmed choice becomes the face.
// Its template or Create gives CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS.
#pragma once

#include <string>

#include "platform/ui/controls.h"

class VQFontCombo : public CComboBox {
 public:
  VQFontCombo();

  std::string m_strFace;

  // Lists the installed faces and selects the entry that is the face (without regard to
  // case); none when the face is not installed.
  void FillFonts();
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

  BOOL OnSelEndOk();
  BOOL OnSetFocusNotify();
  BOOL OnKillFocusNotify();
  void OnSetFocus(CWnd* pOldWnd);
  void OnKillFocus(CWnd* pNewWnd);
  void OnPaint();
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnNcMouseMove(UINT nHitTest, CPoint point);
  void OnTimer(UINT_PTR nIDEvent);
  void OnSysColorChange();
  void OnFontChange();
  DECLARE_MESSAGE_MAP()

 private:
  void ReadColors();
  void DrawFrame(bool sunken);
  void StartHotTracking();

  COLORREF m_clrHilite = 0;
  COLORREF m_clrLight = 0;
  COLORREF m_clrDkShadow = 0;
  COLORREF m_clrShadow = 0;
  COLORREF m_clrFace = 0;
  BYTE m_bHasFocus = 0;
  BYTE m_bMouseOver = 0;
};
