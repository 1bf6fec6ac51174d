// One second-moment analysis (four passes) of a 500-sample profile.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "hwlink/SecondMoment.h"

namespace {

void BM_SecondMomentAnalysis(benchmark::State& state) {
  std::vector<int32_t> raw(hwl::kProfileSamples);
  // A Gaussian centred on sample 250 with a 1/e² radius of 40 samples, 200 counts high on a
  // background of 4.
  for (int i = 0; i < hwl::kProfileSamples; ++i)
    raw[i] = static_cast<int32_t>(
        std::lround(4.0 + 200.0 * std::exp(-2.0 * (i - 250.0) * (i - 250.0) / (40.0 * 40.0))));
  std::vector<uint8_t> image(hwl::VQSecondMomentData::kSize);
  hwl::SecondMomentBeam beam;
  beam.m2R = 1.2;
  beam.w0R = 0.4;
  beam.WeR = 4.0;
  beam.magnification = 10.0;
  for (auto _ : state) {
    // The options are built anew in each iteration, so every run starts from the same settings,
    // while the image buffer carries over.
    hwl::SecondMomentOptions options;
    options.truncOn = state.range(0);
    options.truncWide = 1;
    options.backgroundOn = 1;
    hwl::RunSecondMomentPasses(image.data(), raw.data(), 20, options, beam);
    benchmark::DoNotOptimize(image.data());
  }
}
// The argument sets truncOn, so the analysis is timed without and with truncation.
BENCHMARK(BM_SecondMomentAnalysis)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
