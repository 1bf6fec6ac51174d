// A plot page frame: a 1024 x 768 logical page with three 260-point polylines and 50
// texts composed on a memory DC of the screen's size and copied to a 1920 x 1080 target
// in one transfer, as the plot views draw each redraw. Target: under 5 ms a frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/ui/gdi.h"

namespace {

// Returns at once when an application exists, since Qt allows one per process. It is never
// deleted, and argc, name and argv are static because QApplication keeps referring to them after
// this function returns. The last argument 0 of setenv leaves a platform already set in the
// environment as it is.
void EnsureApp() {
  if (QCoreApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // no display needed
  static int argc = 1;
  static char name[] = "bench_gdi";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

void BM_PlotPageFrame(benchmark::State& state) {
  EnsureApp();
  // The loop reads its size back through GetSystemMetrics, so this must come first; the old
  // metrics return after the loop for whatever runs next in the process.
  const vqgdi::ScreenMetrics old = vqgdi::SetScreenMetrics(vqgdi::ScreenMetrics{1920, 1080, 96, 96});
  QImage targetImage(1920, 1080, QImage::Format_RGB32);
  CDC target(&targetImage);

  CFont font, bold;
  font.CreatePointFont(120, "Tahoma");
  LOGFONT lf{};
  font.GetLogFont(&lf);
  lf.lfWeight = FW_BOLD;
  bold.CreateFontIndirect(&lf);
  CPen penX(PS_SOLID, 1, RGB(255, 0, 0)), penY(PS_SOLID, 1, RGB(255, 255, 0)),
      penR(PS_SOLID, 1, RGB(0, 255, 255));
  CPen frame(PS_SOLID, 2, RGB(255, 255, 255));
  CBrush background(RGB(0, 0, 0));
  CPen* axisPens[] = {&penX, &penY, &penR};

  std::vector<POINT> curves[3];
  // x runs from 10 to 528 and y stays between 90 and 290, inside the frame drawn below. For a = 0
  // and i = 0 the point is (10, 190).
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 260; ++i)
      curves[a].push_back(POINT{10 + 2 * i, 310 - static_cast<int>(120 + 100 * std::sin(i / 20.0 + a))});
  char texts[50][32];
  for (int i = 0; i < 50; ++i) std::snprintf(texts[i], sizeof texts[i], "X = %3.3f mm", 0.125 * i);

  for (auto _ : state) {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    CDC mem;
    mem.CreateCompatibleDC(&target);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&target, cx, cy);
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    // Both extents follow the mode, as they count only in a scalable one. Logical 1024 x 768 then
    // fills 1920 x 1080, a factor of 1.875 across and 1.40625 down.
    const int oldMode = mem.SetMapMode(MM_ANISOTROPIC);
    mem.SetWindowExt(1024, 768);
    mem.SetViewportExt(cx, cy);
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(RGB(255, 255, 255));
    mem.FillSolidRect(0, 0, 1024, 768, RGB(0, 0, 0));
    CPen* oldPen = mem.SelectObject(&frame);
    CBrush* oldBrush = mem.SelectObject(&background);
    mem.Rectangle(10, 60, 528, 310);
    for (int a = 0; a < 3; ++a) {
      mem.SelectObject(axisPens[a]);
      mem.Polyline(curves[a].data(), 260);
    }
    CFont* oldFont = mem.SelectObject(&font);
    for (int i = 0; i < 50; ++i) {
      mem.SelectObject(i % 10 == 0 ? &bold : &font);
      // Four cells a row, each 130 x 30. Text 5 is in column 1 of row 1, so its cell is (140,
      // 350)-(270, 380); text 49 ends at y = 710, still on the page.
      RECT r{10 + (i % 4) * 130, 320 + (i / 4) * 30, 140 + (i % 4) * 130, 350 + (i / 4) * 30};
      mem.DrawText(texts[i], -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    // The copy takes its source position and size in the logical units of mem, so the page mapping
    // must be gone before cx and cy can mean pixels.
    mem.SetMapMode(oldMode);
    target.BitBlt(0, 0, cx, cy, &mem, 0, 0, SRCCOPY);
    // The old objects go back before bitmap and mem end with this pass, so neither is destroyed
    // while the other still uses it.
    mem.SelectObject(oldFont);
    mem.SelectObject(oldPen);
    mem.SelectObject(oldBrush);
    mem.SelectObject(oldBitmap);
    benchmark::DoNotOptimize(targetImage.constBits());
  }
  vqgdi::SetScreenMetrics(old);
}
BENCHMARK(BM_PlotPageFrame)->Unit(benchmark::kMillisecond);

}  // namespace
