/*
 * Prints text rows and framed status panes onto a device context. The short DrawReportHeader finds
 * the data sets through the view manager and hands them to the long one, which queries head, lens,
 * detector and optics in turn and moves y past the rows. The footer pair works alike: the short
 * form finds the main frame's status bar, the long one selects its drawing objects, frames the
 * panes and puts the DC back.
 */
#include "shell/VQReportHeader.h"

#include <cstdio>
#include <string>

#include "core/VQDataFile.h"
#include "core/VQDeviceLock.h"
#include "core/VQSystem.h"
#include "platform/ui/app.h"
#include "platform/ui/bars.h"
#include "platform/ui/gdi.h"
#include "platform/win/timefmt.h"
#include "resources/ids_draw.h"
#include "shell/VQApp.h"
#include "shell/VQDrawResources.h"
#include "shell/VQMainFrame.h"
#include "shell/VQViewManager.h"

namespace {

template <class... Args>
std::string Format(const char* format, Args... args) {
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The row pitch of the font now selected in the DC, so a caller selects its font first; a height
// of 16 with external leading 2 gives 18.
int LineHeight(CDC* pDC) {
  TEXTMETRIC tm{};
  pDC->GetTextMetrics(&tm);
  return tm.tmHeight + tm.tmExternalLeading;
}

std::string LibraryVersion(const VQSystem* live) {
  std::string text;
  if (!live) return text;
  VQDeviceLock lock;  // the device may be dropped by the data grabber, under this lock
  VQDevice* device = live->GetDevice();
  if (!device || device->GetDllVersion(text) != 0) text.clear();
  return text;
}

}  // namespace

void DrawReportHeader(CDC* pDC, int x, int& y, float azimuth) {
  VQViewManager* manager = GetVQApp() ? GetVQApp()->GetViewManager() : nullptr;
  VQSystem* live = manager ? manager->GetSystem(0) : nullptr;
  VQSystem* current = manager ? manager->GetSystem(-2) : nullptr;
  // Without a data set for the current mode the live one supplies the identity, so only the lack
  // of both leaves the block blank.
  if (!current) current = live;
  if (!pDC) return;
  if (!current) {
    y -= 6 * LineHeight(pDC);  // nothing to say; the page's layout stays as it would be
    return;
  }
  DrawReportHeader(pDC, x, y, azimuth, *current, live);
}

void DrawReportHeader(CDC* pDC, int x, int& y, float azimuth, const VQSystem& current, const VQSystem* live) {
  if (!pDC) return;
  const int h = LineHeight(pDC);
  const int labels = x + 10, values = x + 200, right = x + 400;

  std::string name, serial;
  int type = 0;
  double minNm = 0, maxNm = 0;

  pDC->TextOut(labels, y, "TimeStamp");
  pDC->TextOut(values, y, CTime::GetCurrentTime().Format("%m/%d/%Y %H:%M:%S"));

  current.GetHeadInfo(name, type, serial);
  pDC->TextOut(labels, y - h, "Scan Head");
  pDC->TextOut(values, y - h, Format("S/N %s", serial.c_str()));

  current.GetLensInfo(name, type, serial, minNm, maxNm);
  // The part before the first colon, so "A:B" gives "A"; without a colon find answers npos and
  // substr keeps the whole name.
  const std::string lens = name.substr(0, name.find(':'));
  pDC->TextOut(labels, y - 2 * h, Format("Lens-%s:", lens.c_str()));
  pDC->TextOut(values, y - 2 * h, Format("S/N %s", serial.c_str()));

  double low = 0, high = 0;
  current.GetClipLevels(low, high);
  pDC->TextOut(labels, y - 3 * h, "Clip Levels");
  // The levels are fractions: 0.135 prints as 13.5%.
  pDC->TextOut(values, y - 3 * h, Format("%3.1f%% / %3.1f%%", low * 100.0, high * 100.0));

  pDC->TextOut(labels, y - 4 * h, "Azimuth");
  pDC->TextOut(values, y - 4 * h, Format("%3.0f", static_cast<double>(azimuth)));

  current.GetDetectorInfo(name, type, serial, minNm, maxNm);
  // The last word of the name is dropped: "AB 12" gives "AB", and a name without a blank stays
  // whole.
  const size_t blank = name.rfind(' ');
  const std::string detector = blank == std::string::npos ? name : name.substr(0, blank);
  pDC->TextOut(right, y - h, Format("Detr-%s S/N %s", detector.c_str(), serial.c_str()));

  double focal = 0, wavelength = 0, widthAdjust = 0;
  current.GetFocalLength(focal);
  current.GetWavelength(wavelength);
  pDC->TextOut(right, y - 2 * h, Format("f=%5.2fmm @ %5.1fnm", focal, wavelength));
  current.GetWidthAdjustFactor(widthAdjust);
  pDC->TextOut(right, y - 3 * h, Format("(%5.2f)", 2.0 * widthAdjust));

  pDC->TextOut(labels, y - 5 * h, Format("Software Revision %s", VQ_SOFTWARE_REVISION));
  pDC->TextOut(values, y - 5 * h, Format("hwlink Revision %s", LibraryVersion(live).c_str()));

  // The rows sit at offsets 0 to 5, so with y 1000 and h 20 the caller continues at 880; the step
  // for a blank block must stay equal to this one.
  y -= 6 * h;
}

void PrintStatusBarFooter(CDC* pDC, int bottom) {
  const CStatusBar* bar = nullptr;
  if (auto* frame = dynamic_cast<VQMainFrame*>(AfxGetMainWnd()))
    if (frame->m_wndStatusBar.m_hWnd) bar = &frame->m_wndStatusBar;
  PrintStatusBarFooter(pDC, bottom, bar);
}

void PrintStatusBarFooter(CDC* pDC, int bottom, const CStatusBar* pBar) {
  if (!pDC) return;
  VQDrawResources* res = GetDrawResources();
  CFont* font = res ? res->GetFont(VQRES_FONT_10) : nullptr;
  CPen* pen = res ? res->GetPen(VQRES_PEN_PLOT2) : nullptr;
  CFont* oldFont = font ? pDC->SelectObject(font) : nullptr;
  CPen* oldPen = pen ? pDC->SelectObject(pen) : nullptr;
  // The hollow brush keeps Rectangle from filling the inside of a frame.
  HGDIOBJ oldBrush = pDC->SelectObject(GetStockObject(HOLLOW_BRUSH));
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = pDC->SetTextColor(res ? res->GetColor(VQRES_COLOR_PLOT) : pDC->GetTextColor());

  const int top = bottom - LineHeight(pDC);
  // Every pane but the message pane and the three key indicators.
  const int last = pBar ? pBar->GetCount() - 4 : 0;
  // With eight panes last is 4, so panes 1 to 4 are framed; four panes or fewer, or no bar, give
  // no frame.
  int left = 6;
  for (int i = 1; i <= last; ++i) {
    const std::string text = pBar->GetPaneText(i);
    // A text 40 wide at left 6 gives right 52, so its frame runs from 3 to 52; the next left is 55
    // and its frame starts at 52, so the frames adjoin.
    const int right = left + pDC->GetTextExtent(text).cx + 6;
    pDC->Rectangle(left - 3, top, right, bottom);
    CRect cell(left, top, right, bottom);
    pDC->DrawText(text, &cell, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    left = right + 3;
  }

  pDC->SetTextColor(oldColor);
  pDC->SetBkMode(oldMode);
  if (oldBrush) pDC->SelectObject(oldBrush);
  if (oldPen) pDC->SelectObject(oldPen);
  if (oldFont) pDC->SelectObject(oldFont);
}
