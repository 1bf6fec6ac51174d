// hwlink-scan: one focus run on the simulated scan head through the device-access
// library, as the program drives it.
//
//   hwlink-scan <scenario file or preset name>
//
// Loads libhwlink.so (from $VQ_HWLINK_SO, else the tool's own folder) with dlopen, selects
// the simulated head with the scenario (VQ_USB=sim, VQ_SIM_SCENARIO) and sends
// vqxINIT_HARDWARE, the state with the scenario's wavelength, the wavelength steps,
// vqxFOCUS, vqxGET_STATE and vqxGET_RESULTS_DATA. Prints one "name value" pair per line:
// M², 2Wo (mm), Zo (m), Zr (m) and divergence (mrad) per axis X, Y and R, the focus
// classification status and the valid flag, then the simulated truth of the scenario under
// the same names with the prefix "truth.".
//
// Exit status: 0 when the run went through (whatever it measured), 1 on a usage or load
// error, 2 when the hardware initialisation failed.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "headsim/sim_driver.h"
#include "hwlink/FocusResults.h"
#include "hwlink/Records.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"
#include "platform/win/module.h"

namespace {

using Handler = uint16_t (*)(uint16_t, char*, void*, int32_t, int32_t);
using S = hwl::VQStateRecord;
using rd = hwl::VQResultsData;

const char* const kAxes[3] = {"X", "Y", "R"};

std::string LibraryPath() {
  if (const char* env = std::getenv("VQ_HWLINK_SO"); env && *env) return env;
  return vqwin::ProgramFolder() + "libhwlink.so";
}

void PrintValue(const std::string& name, double v) { std::printf("%s %.6g\n", name.c_str(), v); }

struct Values {
  double m2, w0Diameter, zo, zr, divergence;
};

void PrintAxis(const std::string& prefix, int axis, const Values& v) {
  const std::string a = std::string(".") + kAxes[axis];
  PrintValue(prefix + "M2" + a, v.m2);
  PrintValue(prefix + "2Wo" + a, v.w0Diameter);
  PrintValue(prefix + "Zo" + a, v.zo);
  PrintValue(prefix + "Zr" + a, v.zr);
  PrintValue(prefix + "Divergence" + a, v.divergence);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <scenario file or preset name>\n", argv[0]);
    return 1;
  }
  const std::string scenarioArg = argv[1];

  // The truth of the scenario, from a head of our own (the library runs another one).
  std::string error;
  std::shared_ptr<headsim::SimDriver> truthHead = headsim::SimDriver::FromFile(scenarioArg, &error);
  if (!truthHead) {
    std::fprintf(stderr, "%s: %s\n", scenarioArg.c_str(), error.c_str());
    return 1;
  }
  const headsim::Scenario scenario = truthHead->GetScenario();
  const headsim::Truth truth = truthHead->GetTruth();

  // The library selects its driver at the first command, among the backends registered.
  vqusb::RegisterBackend("sim", &headsim::MakeSimDriverFromEnvironment);
  setenv("VQ_USB", "sim", 1);
  setenv("VQ_SIM_SCENARIO", scenarioArg.c_str(), 1);
  const std::string libPath = LibraryPath();
  void* module = dlopen(libPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "cannot load %s: %s\n", libPath.c_str(), dlerror());
    return 1;
  }
  const Handler cnv = reinterpret_cast<Handler>(dlsym(module, "cnvHandler"));
  if (!cnv) {
    std::fprintf(stderr, "%s has no cnvHandler\n", libPath.c_str());
    return 1;
  }

  char msg[256] = {};
  int32_t status = 0;
  cnv(vqxINIT_HARDWARE, msg, &status, 0, 1);
  if (status != 1) {
    std::fprintf(stderr, "vqxINIT_HARDWARE: status %d (%s)\n", status, msg);
    return 2;
  }

  // The measuring conditions: the scenario's wavelength, clip levels 16 % and 84 %.
  S state;
  cnv(vqxGET_STATE, msg, state.data(), 0, 1);
  state.Set<double>(S::kWavelength, scenario.wavelength_nm);
  state.Set<float>(S::kClipLow, 0.16f);
  state.Set<float>(S::kClipHigh, 0.84f);
  state.Set<double>(S::kWidthAdjust, 1.0);
  cnv(vqxSET_STATE, msg, state.data(), 0, 1);

  // Wavelength step 0; a doublet then reads its pot once more and takes the separation.
  float value = 0.0f;
  cnv(vqxSET_LAMBDA, msg, &value, 0, 1);
  if (std::strcmp(msg, "Doublet pot error value returned.") == 0) {
    value = 1.0f;
    cnv(vqxSET_LAMBDA, msg, &value, 0, 1);
    value = 2.0f;
    if (cnv(vqxSET_LAMBDA, msg, &value, 0, 1) != 1)
      std::fprintf(stderr, "doublet adjustment not accepted: pot error %.3f %%\n", value);
  } else if (std::strcmp(msg, "Lambda set finished(singlet).") != 0) {
    std::fprintf(stderr, "vqxSET_LAMBDA: %s\n", msg);
  }

  int32_t edges = 0;
  cnv(vqxFOCUS, msg, &edges, 0, 1);
  cnv(vqxGET_STATE, msg, state.data(), 0, 1);
  hwl::VQResultsData results;
  cnv(vqxGET_RESULTS_DATA, msg, results.data(), 0, 1);

  for (int a = 0; a < 3; ++a) {
    auto at = [&](size_t off) { return results.Get<double>(off + 8 * a); };
    PrintAxis(
        "", a,
        {at(rd::kM2), at(rd::kExtWaistDiameter), at(rd::kExtZo), at(rd::kExtZr), at(rd::kExtDivergence)});
  }
  std::printf("status %d\n", state.Get<int32_t>(S::kFocusStatus));
  std::printf("valid %d\n", state.Get<int32_t>(S::kFocusValid));
  std::printf("edges 0x%04X\n", static_cast<unsigned>(edges));
  for (int a = 0; a < 3; ++a) {
    const headsim::AxisTruth& t = truth.external[a];
    PrintAxis("truth.", a, {t.m2, t.w0DiameterMm, t.zoM, t.zrM, t.divergenceMrad});
  }
  return 0;
}
