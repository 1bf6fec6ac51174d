// One full pass over 600 samples, as every redraw of a finished run computes it: the file
// view's pass, and the live view's with its result records and value tables.
#include <benchmark/benchmark.h>

#include <string>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "modes/pointing/VQPointingCalc.h"
#include "tests/modes_pointing/bench_run.h"

namespace {

VQPointingCalc FullRun(int filter) {
  VQPointingCalc c;
  pttest::FillFinishedRun(c, filter);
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
