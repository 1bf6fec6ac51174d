/*
 * Builds the inputs of the propagation-plot tests and reads back what a recording DC kept of a
 * drawn page. The ramp functions give matching points, results and plot input, so a test can work
 * out a coordinate from a sample index. A live set passes such points through a scripted device
 * and a focus run, and its state can then be written and parsed again as a file's data set. The
 * record helpers sort a page's drawing calls by kind or text, and images are stored under the
 * running test's name.
 */
#include "tests/modes_propagation/support_prop.h"

#include <QImage>
#include <algorithm>

#include "modes/propagation/VQFocusRunFile.h"
#include "platform/ui/uicore.h"
#include "shell/VQDrawResources.h"
#include "tests/support/artefacts.h"

namespace proptest {

void PlotTest::SetUp() {
  vqui::EnsureApplication();
  SetScreen(1024, 768);
  CreateDrawResources();
}

// Puts the 1024 x 768 metrics back because they are set process-wide: a test that installed
// another screen would otherwise pass it on to the next one.
void PlotTest::TearDown() {
  DestroyDrawResources();
  SetScreen(1024, 768);
}

void PlotTest::SetScreen(int width, int height) {
  vqgdi::ScreenMetrics m;
  m.width = width;
  m.height = height;
  vqgdi::SetScreenMetrics(m);
}

VQFocusPoints RampPoints() {
  VQFocusPoints p;
  p.basePosition = 1000;
  for (int axis = 0; axis < 3; ++axis) p.segment[axis] = 0;
  p.waistLocation[0] = 1600;
  p.waistLocation[1] = 1700;
  p.waistLocation[2] = 1650;
  // Dividing by 259, the last index, puts the final point exactly on kRampFar: -0.5 + 1.25 x 259 /
  // 259 = 0.75. Point 100 gets the X width 164 / 256 = 0.640625 mm.
  for (int i = 0; i < VQFOCUS_POINTS; ++i) {
    p.widthX[i] = static_cast<uint16_t>(100 + 4 * i);
    p.widthY[i] = static_cast<uint16_t>(200 + 2 * i);
    p.widthR[i] = static_cast<uint32_t>(150 + 3 * i);
    const float d = kRampNear + (kRampFar - kRampNear) * static_cast<float>(i) / 259.0f;
    const float wx = static_cast<float>(64 + i) / 256.0f;
    const float widths[3] = {wx, 0.75f * wx, 0.875f * wx};
    for (int axis = 0; axis < 3; ++axis) {
      // Each axis array interleaves its values: the distance at 2i, the width at 2i + 1.
      p.external[axis][2 * i] = d;
      p.external[axis][2 * i + 1] = widths[axis];
    }
  }
  // Far comes first, the order in which Run hands the pair to SetFocusScanRange.
  p.scanRange[0] = kRampFar;
  p.scanRange[1] = kRampNear;
  return p;
}

VQFocusResults RampResults() {
  VQFocusResults r;
  r.azimuth = 12.0;
  r.extZo[0] = -0.1;
  r.extZo[1] = -0.125;
  r.extZo[2] = -0.25;
  return r;
}

VQPropPlotInput RampInput(const VQFocusPoints& points, int select2D) {
  VQPropPlotInput in;
  // The input keeps only the address, so the points must outlive it; later changes to them show in
  // the next drawing.
  in.points = &points;
  in.hasFocusPoints = 1;
  in.hasResults = 1;
  in.select2D = select2D;
  in.scanFar = kRampFar;
  in.scanNear = kRampNear;
  in.zo[0] = -0.1f;
  in.zo[1] = -0.125f;
  in.zo[2] = -0.25f;
  in.azimuth = 12.0f;
  return in;
}

LiveSet::LiveSet() : m_system(std::make_unique<VQSystem>()) {
  m_device = new FakeDevice(m_system.get());
  m_system->AttachDevice(m_device);
  m_hook = std::make_unique<vqtest::LiveSystemHook>(m_system.get());
}

LiveSet::~LiveSet() {
  // The hook was built on the system's pointer, so it goes first.
  m_hook.reset();
  m_system.reset();
}

void LiveSet::Run(const VQFocusPoints& points, const VQFocusResults& results, int status) {
  // The device must hold its data and its answer before RunFocus asks for them.
  m_device->points = points;
  m_device->results = results;
  m_device->answers["RunFocus"] = status;
  m_system->RunFocus();
  // The library keeps the lens where the scan left it; here it goes to the points' position.
  if (points.basePosition >= 0) m_system->MoveLens(points.basePosition + VQLENS_SEGMENT * points.segment[0]);
  m_system->SetFocusScanRange(points.scanRange[0], points.scanRange[1]);
  m_system->RefreshFocusResults();
}

void LiveSet::Grab() {
  float positions[4], scaled[4];
  {
    // The expected readings are copied under the device's lock, which is released before the wait
    // begins.
    auto lock = m_device->Lock();
    std::copy(m_device->positions, m_device->positions + 4, positions);
    std::copy(m_device->scaled, m_device->scaled + 4, scaled);
  }
  if (!m_system->IsDataGrabberStarted()) m_system->StartDataGrabber();
  EXPECT_TRUE(WaitUntil([&] {
    float p[4], s[4];
    m_system->GetLivePositions(&p[0], &p[1], &p[2], &p[3]);
    m_system->GetLiveScaledPositions(&s[0], &s[1], &s[2], &s[3]);
    return std::equal(p, p + 4, positions) && std::equal(s, s + 4, scaled);
  }));
}

std::unique_ptr<VQSystem> FileSetFrom(const VQSystem& source) {
  const std::string bytes = vqtest::Written([&](CStdioFile& file) {
    source.WriteHeader(file);
    WriteFocusRunSections(source, file, VQPointWidths::kDecimal);
  });
  auto file = std::make_unique<VQSystem>();
  const vqtest::ReadResult r = vqtest::ReadBytes(*file, bytes);
  EXPECT_FALSE(r.readError);
  EXPECT_EQ(r.type, 1);
  return file;
}

std::vector<vqgdi::DrawRecord> PageRecords(const CRecordingDC& dc, vqgdi::DrawOp op) {
  std::vector<vqgdi::DrawRecord> out;
  for (const vqgdi::DrawRecord& r : dc.Records())
    if (r.op == op && r.dc != 0) out.push_back(r);
  // Records with dc 0 belong to the recording DC itself, such as the final copy of a composed
  // page.
  return out;
}

std::vector<std::string> PageTexts(const CRecordingDC& dc) {
  std::vector<std::string> out;
  for (const vqgdi::DrawRecord& r : PageRecords(dc, vqgdi::DrawOp::DrawText)) out.push_back(r.text);
  return out;
}

const vqgdi::DrawRecord* TextRecord(const CRecordingDC& dc, const std::string& text) {
  // The first match in drawing order wins. Keep dc alive while using the returned pointer.
  for (const vqgdi::DrawRecord& r : dc.Records())
    if (r.op == vqgdi::DrawOp::DrawText && r.text == text) return &r;
  return nullptr;
}

void SaveArtefact(const QImage& image, const std::string& caseName) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test there is no test info, and the name falls back to "prop".
  const std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "prop";
  EXPECT_TRUE(image.save(QString::fromStdString(vqtest::ArtefactPath(test, caseName, "png")))) << caseName;
}

}  // namespace proptest
