// The z table, the edge finder and its segment rule on plain arrays, and the edge search
// of a scan with its retry on a head that answers scripted sweep samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "hwlink/FocusScan.h"
#include "hwlink/Library.h"
#include "hwlink/Measure.h"
#include "hwlink/hwlink.h"
#include "platform/usb/ezusb.h"
#include "platform/usb/recording.h"

namespace {

using Samples = std::vector<uint16_t>;

Samples Shape(const std::function<double(int)>& f) {
  Samples s(hwl::kScanSamples);
  for (int j = 0; j < hwl::kScanSamples; ++j) s[j] = static_cast<uint16_t>(std::lround(f(j)));
  return s;
}

// A valley flat over samples 88..113, falling by 20 per sample before and rising by 30 after.
Samples FlatValley() {
  return Shape([](int j) { return 500.0 + (j < 88 ? 20.0 * (88 - j) : j > 113 ? 30.0 * (j - 113) : 0.0); });
}

TEST(FocusScan, ZTable) {
  float z[hwl::kScanSamples];
  hwl::BuildZTable(0.0508, 81.48, z);
  EXPECT_EQ(z[0], 1.0f);
  const float step = static_cast<float>(12.5 * 0.0508);
  EXPECT_EQ(z[1], 1.0f + step);
  EXPECT_NEAR(z[129], 1.0 + 129 * 12.5 * 0.0508, 1e-3);                      // accumulated in single floats
  EXPECT_EQ(z[130], static_cast<float>(81.48 + 1.0 + 12.5 * 0.0508 / 2.0));  // the half step
  EXPECT_EQ(z[131], z[130] + step);
  EXPECT_NEAR(z[259], 81.48 + 1.0 + 12.5 * 0.0508 / 2.0 + 129 * 12.5 * 0.0508, 1e-3);
}

TEST(FocusScan, EdgeFinder) {
  struct Case {
    const char* name;
    Samples samples;
    int window;
    int count;
    int32_t edge;  // -1: left as it was
    int32_t tolerance;
  } cases[] = {
      {"rising: no crossing", Shape([](int j) { return 100.0 + 3.0 * j; }), 24, 0, -1, 0},
      {"symmetric about 60", Shape([](int j) { return 300.0 + 7.0 * std::fabs(j - 60.0); }), 24, 1, 750, 0},
      {"symmetric about 200", Shape([](int j) { return 300.0 + 7.0 * std::fabs(j - 200.0); }), 24, 1, 2500,
       0},
      {"caustic about 95",
       Shape([](int j) { return std::sqrt(400.0 * 400.0 + 60.0 * 60.0 * (j - 95.0) * (j - 95.0)); }), 24, 1,
       1188, 0},
      {"symmetric about 60, window 48", Shape([](int j) { return 300.0 + 7.0 * std::fabs(j - 60.0); }), 48, 1,
       750, 0},
      // An exact zero between a positive and a negative difference counts twice.
      {"symmetric about 60.5", Shape([](int j) { return 300.0 + 8.0 * std::fabs(j - 60.5); }), 24, 2, 756, 0},
      // Three zero differences (windows 88..111 to 90..113) between a positive and a
      // negative one: four crossings; the first sets the edge, 12.5 × (88 + 12) - 5.75.
      // A window of 48 no longer fits the flat bottom.
      {"flat bottom, window 24", FlatValley(), 24, 4, 1244, 0},
      {"flat bottom, window 48", FlatValley(), 48, 1, 1250, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t edge = -1;
    EXPECT_EQ(hwl::FindChannelEdge(c.samples.data(), c.window, &edge), c.count);
    EXPECT_NEAR(edge, c.edge, c.tolerance);
  }
}

TEST(FocusScan, SegmentRuleAndRadialEdge) {
  // X edge 1700 and Y edge 900 give R 1300: X 100 in segment 1, Y 900 and R 1300 in segment 0.
  const Samples x = Shape([](int j) { return 300.0 + 7.0 * std::fabs(j - 136.0); });  // 12.5 × 136 = 1700
  const Samples y = Shape([](int j) { return 300.0 + 7.0 * std::fabs(j - 72.0); });   // 900
  hwl::Edges e;
  int counts[2] = {-1, -1};
  EXPECT_EQ(hwl::FindEdges(x.data(), y.data(), 24, e, counts), 0x0101);
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(e.edge[hwl::kEdgeX], 100);
  EXPECT_EQ(e.flag[hwl::kEdgeX], 1);
  EXPECT_EQ(e.edge[hwl::kEdgeY], 900);
  EXPECT_EQ(e.flag[hwl::kEdgeY], 0);
  EXPECT_EQ(e.edge[hwl::kEdgeR], 1300);
  EXPECT_EQ(e.flag[hwl::kEdgeR], 0);
  EXPECT_EQ(e.Absolute(hwl::kEdgeX), 1700);

  // An odd sum rounds the R edge toward zero: 763 + 750 gives 756.
  const Samples at61 = Shape([](int j) { return 300.0 + 7.0 * std::fabs(j - 61.0); });  // 762.5 + 0.5
  const Samples at60 = Shape([](int j) { return 300.0 + 7.0 * std::fabs(j - 60.0); });
  hwl::Edges f;
  hwl::FindEdges(at61.data(), at60.data(), 24, f);
  EXPECT_EQ(f.edge[hwl::kEdgeX], 763);
  EXPECT_EQ(f.edge[hwl::kEdgeR], 756);

  // A channel without a crossing keeps its previous edge, which then takes the rule.
  hwl::Edges g;
  g.edge[hwl::kEdgeX] = 1601;
  const Samples rising = Shape([](int j) { return 100.0 + j; });
  EXPECT_EQ(hwl::FindEdges(rising.data(), at60.data(), 24, g), 0x0001);
  EXPECT_EQ(g.edge[hwl::kEdgeR], (1601 + 750) / 2);
  EXPECT_EQ(g.flag[hwl::kEdgeR], 0);
  EXPECT_EQ(g.edge[hwl::kEdgeX], 1);
  EXPECT_EQ(g.flag[hwl::kEdgeX], 1);

  hwl::Edges d;
  hwl::SetDefaultEdges(d);
  EXPECT_EQ(d.edge[0], 750);
  EXPECT_EQ(d.edge[1], 850);
  EXPECT_EQ(d.edge[2], 800);
  EXPECT_EQ(d.flag[0] + d.flag[1] + d.flag[2], 3);
}

// A head that answers the sweep's sample reads from two tables (after the one discarded
// read) and every other request of the scan with a position.
class SweepHead : public vqusb::Driver {
 public:
  SweepHead(Samples a, Samples b) : a_(std::move(a)), b_(std::move(b)) {}
  bool Open() override { return true; }
  void Close() override {}
  bool Ioctl(DWORD code, const void* in, DWORD, void* out, DWORD outLen, DWORD* returned) override {
    if (code != vqusb::kIoctlVendorRequest) return false;
    const uint8_t* block = static_cast<const uint8_t*>(in);
    uint16_t value = 0;
    std::memcpy(&value, block + 6, 2);
    uint8_t* data = static_cast<uint8_t*>(out);
    std::memset(data, 0, outLen);
    switch (block[4]) {
      case 0xB7: {
        if (reads_ > 0 && reads_ <= hwl::kScanSteps) {
          const int k = reads_ - 1;
          const uint16_t words[4] = {b_[k], a_[k], a_[130 + k], b_[130 + k]};
          std::memcpy(data, words, 8);
        }
        ++reads_;
        break;
      }
      case 0xB2:
        motor_ = value;
        std::memcpy(data, &motor_, 2);
        break;
      case 0xB9: std::memcpy(data, &motor_, 2); break;
      case 0xBA:
        reads_ = 1;  // the next read is sweep step 0
        break;
      default: break;
    }
    *returned = outLen;
    return true;
  }

 private:
  Samples a_, b_;
  int reads_ = 0;
  uint16_t motor_ = 0;
};

struct SweepScope {
  std::shared_ptr<vqusb::RecordingDriver> usb;
  hwl::HwLink lib;
  SweepScope(const Samples& a, const Samples& b)
      : usb(std::make_shared<vqusb::RecordingDriver>(std::make_shared<SweepHead>(a, b))) {
    vqusb::SetDriver(usb);
    lib.head.Set<double>(hwl::VQHeadRecord::kScanStep, 0.0508);
    lib.head.Set<double>(hwl::VQHeadRecord::kScanOffset, 81.48);
    lib.positionScale = 0.000354;
    lib.wavelength = 632.8;
    lib.measure.focalLength = 100.0;
    lib.lensDistanceSum = 40.0;
  }
  ~SweepScope() { vqusb::SetDriver(nullptr); }
  int Count(const char* request) const {
    int n = 0;
    for (const std::string& line : usb->Lines(false)) n += line.find(request) != std::string::npos;
    return n;
  }
};

TEST(FocusScan, SeveralEdgesTwiceEndsWithTheDefaults) {
  // Ripples give several crossings with either window.
  const Samples ripple = Shape([](int j) { return 1000.0 + 300.0 * std::sin(j / 6.0); });
  SweepScope s(ripple, ripple);
  s.lib.measure.edges.flag[0] = 0;
  EXPECT_EQ(hwl::RunFocusScan(s.lib), 0);
  const hwl::MeasureState& ms = s.lib.measure;
  EXPECT_GT(CnvEdgeCountA(ms.edgeCountWord), 1);
  EXPECT_EQ(ms.edgeWindow, 24);
  EXPECT_EQ(ms.edges.edge[0], 750);
  EXPECT_EQ(ms.edges.flag[0], 1);
  EXPECT_EQ(s.Count("B2 "), 0);  // the lens never went to an edge
  EXPECT_EQ(s.usb->Lines(false).end()[-2], "vendor IN B8 v=0000 i=0000 len=1");
  EXPECT_EQ(s.lib.state.Get<int32_t>(hwl::VQStateRecord::kFocusStatus), 0);
}

TEST(FocusScan, SeveralEdgesThenOneWithTheWiderWindow) {
  // Flat-bottomed caustics: four crossings with 24, one with 48; the fit then runs.
  const Samples a = Shape([](int j) {
    const double d = std::fabs(j - 100.0) > 13.0 ? std::fabs(j - 100.0) - 13.0 : 0.0;
    return std::sqrt(130.0 * 130.0 + 25.0 * 25.0 * d * d);
  });
  SweepScope s(a, a);
  EXPECT_EQ(hwl::RunFocusScan(s.lib), 1);
  EXPECT_EQ(s.lib.measure.edgeCountWord, 0x0101);
  EXPECT_EQ(s.lib.measure.edgeWindow, 48);
  EXPECT_EQ(s.Count("B2 "), 4);  // X, Y, then R twice
}

TEST(FocusScan, NoEdgeEndsWithTheDefaults) {
  const Samples rising = Shape([](int j) { return 100.0 + 3.0 * j; });
  const Samples valley = Shape([](int j) { return 300.0 + 7.0 * std::fabs(j - 60.0); });
  SweepScope s(valley, rising);
  EXPECT_EQ(hwl::RunFocusScan(s.lib), 0);
  EXPECT_EQ(s.lib.measure.edgeCountWord, 0x0100);
  EXPECT_EQ(s.lib.measure.edges.edge[hwl::kEdgeR], 800);
  EXPECT_EQ(s.Count("B2 "), 0);
  char msg[64];
  int32_t word = -1;
  s.lib.focusValid = 1;
  EXPECT_EQ(hwl::CmdFocus(s.lib, msg, &word), 0);
  EXPECT_EQ(word, 0x0100);
  EXPECT_STREQ(msg, "FOCUS unsuccessful.");
  EXPECT_EQ(s.lib.focusValid, 0);
}

TEST(FocusScan, RefitKeepsItsEdgesWithinTheTravel) {
  struct Case {
    float z0;
    int32_t valid;
  } cases[] = {{60.0f, 1}, {120.0f, 1}, {166.0f, 0}};  // 166 mm: edge 3238 counts, beyond 3200
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z0);
    const Samples flat(hwl::kScanSamples, 0);
    SweepScope s(flat, flat);
    hwl::MeasureState& ms = s.lib.measure;
    hwl::BuildZTable(0.0508, 81.48, ms.z);
    hwl::CausticParams p;
    p.A = 0.045f;
    p.B = 0.045f / 9.0f;
    p.z0 = c.z0;
    for (int j = 0; j < hwl::kScanSamples; ++j)
      ms.samplesA[j] = ms.samplesB[j] =
          static_cast<uint16_t>(std::lround(hwl::CausticWidth(p, ms.z[j]) / 0.000354));
    ms.haveScan = true;
    ms.sampleScale = 0.000354;
    ms.scanWavelength = 632.8;
    ms.scanFocalLength = 100.0;
    char msg[64];
    int32_t valid = -1;
    EXPECT_EQ(hwl::CmdCurveFit(s.lib, msg, &valid), c.valid);
    EXPECT_EQ(valid, c.valid);
    EXPECT_STREQ(msg, c.valid ? "Curvefit sucessful." : "Curvefit unsucessful.");
    EXPECT_EQ(s.lib.focusValid, c.valid);
    const std::vector<std::string> lines = s.usb->Lines(false);
    if (c.valid) {
      EXPECT_NEAR(ms.edges.Absolute(hwl::kEdgeX), (c.z0 - 1.0) / 0.0508 - (c.z0 > 82.0f ? 10 : 0), 2.0);
    } else {
      EXPECT_EQ(ms.edges.edge[hwl::kEdgeR], 800);
      EXPECT_EQ(ms.edges.flag[hwl::kEdgeR], 1);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "vendor IN B2 v=0320 i=0001 len=2"),
                1);  // to the default R edge
    }
  }
}

}  // namespace
