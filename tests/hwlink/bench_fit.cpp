// The caustic fit and the result computation of one scan (target: well under 0.5 ms).
#include <benchmark/benchmark.h>

#include <memory>

#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "hwlink/CausticFit.h"
#include "hwlink/FocusResults.h"
#include "hwlink/HwLink.h"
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

// Both channels fitted, the edges and the results computed: the arithmetic of one scan.
void BM_FitAndResults(benchmark::State& state) {
  hwl::HwLink& lib = *Scanned().lib;
  hwl::MeasureState& ms = lib.measure;
  const bool farField = state.range(0) != 0;
  auto results = std::make_unique<hwl::FocusResults>();
  for (auto _ : state) {
    float y[2][hwl::kScanSamples];
    hwl::BuildFitPoints(ms.samplesA, ms.sampleScale, y[0]);
    hwl::BuildFitPoints(ms.samplesB, ms.sampleScale, y[1]);
    hwl::ChannelFit fit[2];
    for (int a = 0; a < 2; ++a) fit[a] = hwl::FitCaustic(ms.z, y[a], hwl::kScanSamples, farField);
    hwl::FocusInputs in;
    in.edges = ms.edges;
    hwl::EdgesFromFit(fit[0].z0, fit[1].z0, lib.ScanStepFactor(), lib.ScanOffset(), in.edges);
    for (int a = 0; a < 2; ++a) {
      in.w0[a] = fit[a].A;
      in.zR[a] = fit[a].zR;
    }
    in.F = ms.scanFocalLength;
    in.P = ms.principalTerm;
    in.D = ms.principalOffset;
    in.L = lib.lensDistanceSum;
    in.K = lib.backDistance;
    in.f = lib.ScanStepFactor();
    in.o = lib.ScanOffset();
    in.wavelength = in.scanWavelength = lib.wavelength;
    in.sampleScale = ms.sampleScale;
    in.samplesA = ms.samplesA;
    in.samplesB = ms.samplesB;
    hwl::ComputeFocusResults(in, *results);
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
