// Helpers of the propagation-mode tests: the offscreen application with fixed screen
// metrics and the drawing resources, a focus run's points and results whose values are
// exact in binary, a live data set that a scripted device fills through a focus run, and a
// file data set made as opening its file makes it (written, then read back).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/VQSystem.h"
#include "modes/propagation/VQPropPlot.h"
#include "platform/ui/recdc.h"
#include "tests/core/test_datafile_util.h"
#include "tests/core/test_system_fakes.h"

class QImage;

namespace proptest {

// Screen 1024 x 768 at 96 dpi unless a test installs others; the process-wide drawing
// resources with their defaults (black background, white plot, red X, yellow Y, cyan R).
class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void SetScreen(int width, int height);
};

// The ramp fixture: internal counts X 100 + 4i, Y 200 + 2i, R 150 + 3i (largest 1136 at
// X 259); external distances from -0.5 to 0.75 m, widths X (64 + i) / 256 mm, Y 0.75 x
// that and R (X + Y) / 2, so that the radius of point i is exactly 5 (64 + i) / 1024 mm;
// waists at 1600, 1700, 1650 counts; the lens at 1000 in segment 0.
VQFocusPoints RampPoints();
// Results of a run on those points: azimuth 12.0, external Zo -0.1, -0.125, -0.25 m (as
// the data set stores them).
VQFocusResults RampResults();
constexpr float kRampNear = -0.5f;
constexpr float kRampFar = 0.75f;

// What the live view hands the renderer for the ramp fixture with results.
VQPropPlotInput RampInput(const VQFocusPoints& points, int select2D);

// A data set with a scripted device (the live one while it lives) whose focus run hands
// out the points and results.
class LiveSet {
 public:
  LiveSet();
  ~LiveSet();
  VQSystem& System() { return *m_system; }
  FakeDevice& Device() { return *m_device; }
  // A focus run answered with status (0: one edge per channel), then the results fetched
  // and the distance range kept, as a run of the device does.
  void Run(const VQFocusPoints& points, const VQFocusResults& results, int status = 0);
  // Lets the data-grabber thread (started on first use) deliver the device's readings to
  // the live buffer.
  void Grab();

 private:
  QuickSleeps m_quick;
  std::unique_ptr<VQSystem> m_system;
  FakeDevice* m_device = nullptr;
  std::unique_ptr<vqtest::LiveSystemHook> m_hook;
};

// The data set of an opened file: the header and the focus-run sections of source written
// as the live view writes them, read back into a new data set.
std::unique_ptr<VQSystem> FileSetFrom(const VQSystem& source);

// Records of one kind drawn on the page (any DC but the recording DC itself).
std::vector<vqgdi::DrawRecord> PageRecords(const CRecordingDC& dc, vqgdi::DrawOp op);
// The texts drawn on the page, in order.
std::vector<std::string> PageTexts(const CRecordingDC& dc);
// The page record that drew the text (null when none did).
const vqgdi::DrawRecord* TextRecord(const CRecordingDC& dc, const std::string& text);
// The pen colour of a record.
inline COLORREF PenColor(const vqgdi::DrawRecord& r) { return r.logPen.lopnColor; }

// Saves the image as the test's artefact <test>-<caseName>.png.
void SaveArtefact(const QImage& image, const std::string& caseName);

}  // namespace proptest
