// The caustic fit and the result computation of one scan (target: well under 0.5 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "hwlink/FocusResults.h"
#include "hwlink/Library.h"
#include "hwlink/Measure.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"

namespace {

// A library that has run one focus scan of the astigmatic beam on the simulated head.
struct ScannedLibrary {
  std::unique_ptr<hwl::HwLink> lib;
  ScannedLibrary() {
    vqusb::SetDriver(std::make_shared<headsim::SimDriver>(headsim::PresetAstigmatic()));
    lib = std::make_unique<hwl::HwLink>();
    char msg[256];
    int32_t v = 0;
    lib->Dispatch(vqxINIT_HARDWARE, msg, &v, 0, 1);
    float step = 0.0f;
    lib->Dispatch(vqxSET_LAMBDA, msg, &step, 0, 1);
    lib->Dispatch(vqxFOCUS, msg, &v, 0, 1);
  }
};

ScannedLibrary& Scanned() {
  static ScannedLibrary s;
  return s;
}

// Both channels fitted, the edges and the results computed: the arithmetic of one scan,
// without and with the far-field refit.
void BM_FitAndResults(benchmark::State& state) {
  hwl::HwLink& lib = *Scanned().lib;
  lib.refitFlag = static_cast<int32_t>(state.range(0));
  auto results = std::make_unique<hwl::FocusResults>();
  for (auto _ : state) {
    hwl::FitAndCompute(lib, *results);
    benchmark::DoNotOptimize(results->m2[2]);
  }
}
BENCHMARK(BM_FitAndResults)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same through the library: fit of both channels with the lens move to the R edge on
// the simulated head.
void BM_FitBothChannels(benchmark::State& state) {
  hwl::HwLink& lib = *Scanned().lib;
  for (auto _ : state) benchmark::DoNotOptimize(hwl::FitBothChannels(lib));
}
BENCHMARK(BM_FitBothChannels)->Unit(benchmark::kMicrosecond);

}  // namespace
