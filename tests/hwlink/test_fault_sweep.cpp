// A complete focus run through cnvHandler on the simulated head, repeated with driver call
// n failed for every n: each run ends with exactly the results of the run without a fault,
// or the program sees it fail; never valid with other numbers. A clean run works after
// each.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "headsim/presets.h"
#include "headsim/sim_driver.h"
#include "hwlink/Library.h"
#include "hwlink/hwlink.h"
#include "platform/usb/recording.h"
#include "tests/hwlink/support_simhead.h"

namespace {

using hwl::VQFocusData;
using hwl::VQResultsData;
using hwl::VQStateRecord;

// What one run leaves for the program.
struct Outcome {
  std::string failedAt;  // empty: the program takes the run as measured
  int32_t edgeWord = 0;
  int32_t status = 0;
  std::vector<uint8_t> results;  // what the device unpacks: the record from the azimuth on
  std::vector<uint8_t> focusData;

  bool Succeeded() const { return failedAt.empty() && status == 0 && edgeWord == 0x0101; }
};

// The run as the program makes it: initialisation, head records, the wavelength through
// the state record and the wavelength steps (0, then 2 for a doublet), the scan with the
// state read of its classification, the focus data and the results.
Outcome FocusRun(bool doublet) {
  char msg[256] = {};
  auto cnv = [&msg](uint16_t command, void* record, int32_t arg4 = 0) {
    return cnvHandler(command, msg, record, arg4, 1);
  };
  Outcome out;
  int32_t init = 0;
  cnv(vqxINIT_HARDWARE, &init);
  if (init != CNV_INIT_READY) return out.failedAt = "initialisation", out;
  hwl::VQDetectorImage image;
  if (cnv(vqxREAD_DETECTOR, image.data()) == 0) return out.failedAt = "head records", out;

  VQStateRecord state;
  cnv(vqxGET_STATE, state.data());
  state.Set<double>(VQStateRecord::kWavelength, 632.8);
  state.Set<float>(VQStateRecord::kClipLow, 0.16f);  // the program's clip levels are fractions
  state.Set<float>(VQStateRecord::kClipHigh, 0.84f);
  cnv(vqxSET_STATE, state.data());
  // The start-up does not look at the answers of the wavelength steps.
  float step = 0.0f;
  cnv(vqxSET_LAMBDA, &step);
  if (doublet) {
    step = 2.0f;
    cnv(vqxSET_LAMBDA, &step);
  }

  int32_t edges = -1;
  cnv(vqxFOCUS, &edges);
  cnv(vqxGET_STATE, state.data());
  out.edgeWord = edges;
  out.status = state.Get<int32_t>(VQStateRecord::kFocusStatus);
  auto data = std::make_unique<VQFocusData>();
  cnv(vqxGET_FOCUS_DATA, data->data());
  VQResultsData results;
  cnv(vqxGET_RESULTS_DATA, results.data());
  out.focusData.assign(data->data(), data->data() + VQFocusData::kSize);
  out.results.assign(results.data() + hwl::VQResultsData::kAzimuth, results.data() + VQResultsData::kSize);
  // The program's classification of the scan: a limit status, else the edge counts.
  if (out.status == 0 && (CnvEdgeCountA(edges) != 1 || CnvEdgeCountB(edges) != 1)) out.failedAt = "scan";
  return out;
}

class FaultSweep : public ::testing::TestWithParam<int> {
 protected:
  headsim::Scenario Scenario() const {
    headsim::Scenario s = headsim::PresetRoundBeam();
    s.lens = GetParam();
    return s;
  }
  bool Doublet() const { return GetParam() == 1; }
  ~FaultSweep() override {
    vqusb::SetDriver(nullptr);
    hwl::HwLink::ResetInstance();
  }
  hwltest::VirtualClock clock;  // the settling second of the doublet passes at once
};

TEST_P(FaultSweep, AFailedRequestNeverYieldsAValidScanWithOtherNumbers) {
  // The run without a fault, and how many driver calls it makes.
  auto sim = std::make_shared<headsim::SimDriver>(Scenario());
  auto usb = std::make_shared<vqusb::RecordingDriver>(sim);
  vqusb::SetDriver(usb);
  hwl::HwLink::ResetInstance();
  const Outcome reference = FocusRun(Doublet());
  ASSERT_TRUE(reference.Succeeded()) << reference.failedAt;
  int calls = 0;
  for (const vqusb::CallRecord& c : usb->Calls())
    if (c.kind != vqusb::CallRecord::Kind::Close) ++calls;
  ASSERT_GT(calls, 300);

  for (int n = 1; n <= calls; ++n) {
    sim = std::make_shared<headsim::SimDriver>(Scenario());
    usb = std::make_shared<vqusb::RecordingDriver>(sim);
    vqusb::SetDriver(usb);
    hwl::HwLink::ResetInstance();
    usb->FailNth(vqusb::CallMatch::AnyCall(), n);
    const Outcome faulted = FocusRun(Doublet());
    std::string failedCall;
    for (const vqusb::CallRecord& c : usb->Calls())
      if (c.injected) failedCall = vqusb::FormatCall(c, false);
    SCOPED_TRACE("call " + std::to_string(n) + ": " + failedCall);
    if (faulted.failedAt.empty()) {
      EXPECT_EQ(faulted.status, reference.status);
      EXPECT_EQ(faulted.edgeWord, reference.edgeWord);
      EXPECT_TRUE(faulted.results == reference.results) << "results differ";
      EXPECT_TRUE(faulted.focusData == reference.focusData) << "focus data differ";
    }
    EXPECT_EQ(usb->Opens(), usb->Closes());
    usb->ClearFaults();
    const Outcome clean = FocusRun(Doublet());
    EXPECT_TRUE(clean.Succeeded()) << "the clean run after it";
    EXPECT_TRUE(clean.results == reference.results) << "the clean run after it";
  }
}

INSTANTIATE_TEST_SUITE_P(Lenses, FaultSweep, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return std::string(p.param == 0 ? "Singlet" : "Doublet");
                         });

}  // namespace
