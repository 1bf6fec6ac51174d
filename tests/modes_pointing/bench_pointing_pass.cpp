// One full pass over 600 samples, as every redraw of a finished run computes it: the file
// view's pass, and the live view's with its result records and value tables.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "modes/pointing/VQPointingCalc.h"

namespace {

VQPointingCalc FullRun(int filter) {
  VQPointingCalc c;
  c.m_filter = filter;
  c.m_mode = VQPointingCalc::kTranslational;
  c.m_option = VQPointingCalc::kRelative;
  c.m_zo2 = 0.013125f;
  c.m_focalLength = 0.0254;
  c.m_rh1b = 12.38;
  c.m_transDistance = 0.5f;
  c.m_cursorIndex = 300;
  for (int i = 0; i < VQPointingCalc::kSamples; ++i) {
    const float w = 0.01f * i;
    c.m_samples[i] = {150 + 40 * std::sin(w), -80 + 25 * std::cos(w), 60 - 30 * std::sin(w),
                      90 + 10 * std::cos(w)};
    c.m_results[i].timeStamp = "03/14/2024 15:09:26";
  }
  c.m_count = VQPointingCalc::kSamples;
  return c;
}

void BM_FilePass600(benchmark::State& state) {
  VQPointingCalc c = FullRun(3);
  for (auto _ : state) benchmark::DoNotOptimize(c.ComputeFilePass());
}
BENCHMARK(BM_FilePass600)->Unit(benchmark::kMicrosecond);

void BM_LivePass600(benchmark::State& state) {
  VQSystem live;
  int type = 0;
  if (LoadDataFile(std::string(VQ_CORE_FIXTURES) + "focusrun.frd", live, type) != 0 || !live.HasResults()) {
    state.SkipWithError("no focus results");
    return;
  }
  live.SetPointingDataPresent(1);
  VQPointingCalc c = FullRun(1);
  for (auto _ : state) benchmark::DoNotOptimize(c.ComputeLivePass(live));
}
BENCHMARK(BM_LivePass600)->Unit(benchmark::kMicrosecond);

}  // namespace
