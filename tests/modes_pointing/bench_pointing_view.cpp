// One full redraw of the live pointing plot with 600 samples, as every tick of a finished
// run and every repaint does it (cursor off and on): the computation with its result
// records and value tables, the page composed off screen and copied to a 1920 x 1080
// target. Target: under 3 ms median.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "core/VQViewHooks.h"
#include "modes/pointing/VQPointingView.h"
#include "shell/VQDrawResources.h"
#include "tests/modes_pointing/bench_run.h"

namespace {

void EnsureApp() {
  if (QCoreApplication::instance()) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "bench_pointing_view";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

class BenchView : public VQPointingView {
 public:
  void Fill(int cursor) {
    pttest::FillFinishedRun(m_calc, 3);
    m_cursorOn = cursor;
    m_hours = 0;
    m_minutes = 2;
  }
};

void BM_LiveRedraw600At1920x1080(benchmark::State& state) {
  EnsureApp();
  const vqgdi::ScreenMetrics old = vqgdi::SetScreenMetrics(vqgdi::ScreenMetrics{1920, 1080, 96, 96});
  CreateDrawResources();
  VQSystem live;
  int type = 0;
  LoadDataFile(std::string(VQ_CORE_FIXTURES) + "focusrun.frd", live, type);
  live.SetPointingDataPresent(1);
  vqcore::ViewHooks hooks;
  hooks.liveSystem = [&live] { return &live; };
  vqcore::SetViewHooks(hooks);

  BenchView view;
  view.Fill(static_cast<int>(state.range(0)));
  QImage targetImage(1920, 1080, QImage::Format_RGB32);
  CDC target(&targetImage);
  for (auto _ : state) benchmark::DoNotOptimize(view.RenderPlot(target, FALSE));

  vqcore::SetViewHooks(vqcore::ViewHooks());
  DestroyDrawResources();
  vqgdi::SetScreenMetrics(old);
}
BENCHMARK(BM_LiveRedraw600At1920x1080)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The floor of every plot view's redraw: a page filled and copied, nothing drawn on it.
void BM_EmptyPageAt1920x1080(benchmark::State& state) {
  EnsureApp();
  const vqgdi::ScreenMetrics old = vqgdi::SetScreenMetrics(vqgdi::ScreenMetrics{1920, 1080, 96, 96});
  QImage targetImage(1920, 1080, QImage::Format_RGB32);
  CDC target(&targetImage);
  for (auto _ : state) {
    CDC mem;
    mem.CreateCompatibleDC(&target);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&target, 1920, 1080);
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    mem.SetMapMode(MM_ANISOTROPIC);
    mem.SetWindowExt(1024, 768);
    mem.SetViewportExt(1920, 1080);
    mem.FillSolidRect(0, 0, 1024, 768, RGB(0, 0, 0));
    mem.SetMapMode(MM_TEXT);
    target.BitBlt(0, 0, 1920, 1080, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(oldBitmap);
  }
  vqgdi::SetScreenMetrics(old);
}
BENCHMARK(BM_EmptyPageAt1920x1080)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}  // namespace
