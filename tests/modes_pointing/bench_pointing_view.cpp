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
    VQPointingCalc& c = m_calc;
    c.m_filter = 3;
    c.m_mode = VQPointingCalc::kTranslational;
    c.m_option = VQPointingCalc::kRelative;
    c.m_zo2 = 0.013125f;
    c.m_focalLength = 0.0254;
    c.m_rh1b = 12.38;
    c.m_transDistance = 0.5f;
    for (int i = 0; i < VQPointingCalc::kSamples; ++i) {
      const float w = 0.01f * i;
      c.m_samples[i] = {150 + 40 * std::sin(w), -80 + 25 * std::cos(w), 60 - 30 * std::sin(w),
                        90 + 10 * std::cos(w)};
    }
    c.m_count = VQPointingCalc::kSamples;
    c.m_cursorIndex = 300;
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
