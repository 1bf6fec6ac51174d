// Opening a focus-run file and reading it into a fresh data set, as the open command does
// (target: under 1 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"

namespace {

std::string FocusRunFixture() {
  const std::string here = __FILE__;
  return here.substr(0, here.rfind('/') + 1) + "fixtures/focusrun.frd";
}

void BM_OpenFocusRunFile(benchmark::State& state) {
  const std::string path = FocusRunFixture();
  for (auto _ : state) {
    VQSystem system;
    int type = 0;
    const int answer = LoadDataFile(path, system, type);
    if (answer != 0 || type != VQFILE_FRD) state.SkipWithError("the fixture did not load");
    benchmark::DoNotOptimize(system);
  }
}
BENCHMARK(BM_OpenFocusRunFile)->Unit(benchmark::kMicrosecond);

}  // namespace
