// One redraw of the live propagation plot view after a focus run on the simulated head,
// with the screen at 1920 x 1080: the page composed in a screen-sized bitmap and copied
// to the window. Target: median under 2 ms a frame for the internal and the external plot
// with the cursor shown; the external plot with its 3D view is measured alongside.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/VQViewHooks.h"
#include "modes/propagation/VQPropView.h"
#include "platform/ui/ui.h"
#include "platform/ui/uicore.h"
#include "shell/VQDrawResources.h"
#include "tests/core/support_sim.h"

namespace {

struct Setup {
  Setup() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    vqui::EnsureApplication();
    vqgdi::SetScreenMetrics(vqgdi::ScreenMetrics{1920, 1080, 96, 96});
    CreateDrawResources();
    if (sim.BringUp() != 0) std::abort();
    VQSystem& live = sim.System();
    vqcore::ViewHooks hooks;
    hooks.liveSystem = [&live] { return &live; };
    vqcore::SetViewHooks(hooks);
    if (live.RunFocus() != 0 || live.RefreshFocusResults() != 0) std::abort();
    frame = new CFrameWnd;
    frame->Create(nullptr, "Propagation", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1920, 1080));
    app.m_pMainWnd = frame;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(VQPropView);
    context.m_pCurrentDoc = &doc;
    view = static_cast<VQPropView*>(frame->CreateView(&context, AFX_IDW_PANE_FIRST));
    view->MoveWindow(0, 0, 1920, 1080);
    frame->ShowWindow(SW_SHOW);
  }
  // Shows the plot: 2 internal, 1 external; the cursor shown; 3D on or off.
  void Show(int select, int show3D) {
    VQSystem& live = sim.System();
    live.SetProp2DSelect(select);
    live.SetProp3DSelect(show3D);
    live.SetPropCursor(1, 1);
    view->OnUpdate(nullptr, vqcore::kHintRefresh, nullptr);
    vqui::ProcessPendingEvents();
  }

  vqtest::SimLiveSystem sim;
  CWinApp app{"PropagationBench"};
  CDocument doc;
  CFrameWnd* frame = nullptr;
  VQPropView* view = nullptr;
};

Setup& TheSetup() {
  static Setup* setup = new Setup;  // lives to the end of the process
  return *setup;
}

void Frame(benchmark::State& state, int select, int show3D) {
  Setup& s = TheSetup();
  s.Show(select, show3D);
  for (auto _ : state) s.view->DrawPlot();
}

void BM_InternalPlotWithCursor(benchmark::State& state) { Frame(state, 2, 0); }
void BM_ExternalPlotWithCursor(benchmark::State& state) { Frame(state, 1, 0); }
void BM_ExternalPlotWith3D(benchmark::State& state) { Frame(state, 1, 1); }

BENCHMARK(BM_InternalPlotWithCursor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ExternalPlotWithCursor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ExternalPlotWith3D)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
