// The propagation plot views in a window: the live view following its data set (points,
// settings, the internal cursor at the lens, full scales stored back), the file view
// drawing from copies of a file read back, and the cursor drag.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "core/VQViewHooks.h"
#include "modes/propagation/VQFPropView.h"
#include "modes/propagation/VQPropView.h"
#include "platform/ui/grab.h"
#include "platform/ui/recdc.h"
#include "platform/ui/ui.h"
#include "tests/modes_propagation/support_prop.h"

using proptest::TextRecord;
using vqgdi::DrawOp;

namespace {

class PlotViewTest : public proptest::PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Propagation", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1024, 768)));
    app.m_pMainWnd = frame;
  }
  void TearDown() override {
    app.m_pMainWnd = nullptr;
    frame->DestroyWindow();
    PlotTest::TearDown();
  }
  template <class V>
  V* Create(const CRuntimeClass* viewClass) {
    CCreateContext context;
    context.m_pNewViewClass = viewClass;
    context.m_pCurrentDoc = &doc;
    auto* v = static_cast<V*>(frame->CreateView(&context, AFX_IDW_PANE_FIRST));
    v->MoveWindow(0, 0, 800, 600);
    frame->ShowWindow(SW_SHOW);
    return v;
  }
  static std::unique_ptr<CRecordingDC> Draw(VQPropPlotView* view) {
    auto dc = std::make_unique<CRecordingDC>();
    view->DrawPlot(dc.get());
    return dc;
  }
  static void Mouse(CWnd* w, UINT message, int x, int y) {
    w->SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
  }

  CWinApp app{"PropagationTest"};
  CDocument doc;
  CFrameWnd* frame = nullptr;
  VQFocusPoints points = proptest::RampPoints();
};

TEST_F(PlotViewTest, LiveViewFollowsItsDataSetAtEveryRefresh) {
  proptest::LiveSet live;
  auto* view = Create<VQPropView>(RUNTIME_CLASS(VQPropView));
  {
    auto before = Draw(view);  // no data until the first refresh
    EXPECT_NE(TextRecord(*before, "Focus run data does not exist"), nullptr);
  }
  live.Run(points, proptest::RampResults());
  VQSystem& sys = live.System();
  sys.SetProp2DSelect(1);
  sys.SetPropCursor(1, 1);
  sys.SetPropFullScales(0.25, 9.0);
  view->OnUpdate(nullptr, vqcore::kHintRefresh, nullptr);
  EXPECT_EQ(view->GetSelect2D(), 1);
  EXPECT_EQ(view->GetInternalCursor(), 1000 * 520 / 3200);

  sys.SetProp2DSelect(2);  // the view keeps its selection until the next refresh
  auto external = Draw(view);
  EXPECT_NE(TextRecord(*external, "External Propagation Plot "), nullptr);
  EXPECT_NE(TextRecord(*external, "Azimuth =  12\xB0"), nullptr) << "read from the data set";
  EXPECT_NE(TextRecord(*external, "Z = -0.500 m"), nullptr);
  double internalScale = 0, externalScale = 0;
  sys.GetPropFullScales(internalScale, externalScale);
  EXPECT_DOUBLE_EQ(internalScale, 0.25) << "stored back as it was read";
  EXPECT_DOUBLE_EQ(externalScale, 323.0 / 256.0);

  // A stage move reloads the points only; the refresh then puts the cursor at the lens,
  // 3200 counts giving 518 rather than 520.
  sys.MoveLens(3200);
  view->OnUpdate(nullptr, vqcore::kHintStageMoved, nullptr);
  EXPECT_EQ(view->GetPoints().basePosition, 1600);
  EXPECT_EQ(view->GetInternalCursor(), 162);
  view->OnUpdate(nullptr, vqcore::kHintRefresh, nullptr);
  EXPECT_EQ(view->GetSelect2D(), 2);
  EXPECT_EQ(view->GetInternalCursor(), 518);
  auto internal = Draw(view);
  EXPECT_NE(TextRecord(*internal, "X = 0.804 mm"), nullptr) << "sample 259: 1136 counts";
  sys.GetPropFullScales(internalScale, externalScale);
  EXPECT_DOUBLE_EQ(internalScale, 0.000354 * 1136);

  // A manual scale is drawn as the data set holds it and not overwritten.
  sys.SetPropManualScale(1, 0);
  sys.SetPropFullScales(0.1, externalScale);
  view->OnUpdate(nullptr, vqcore::kHintRefresh, nullptr);
  auto manual = Draw(view);
  EXPECT_NE(TextRecord(*manual, "Vertical full scale 0.200 mm"), nullptr);
  sys.GetPropFullScales(internalScale, externalScale);
  EXPECT_DOUBLE_EQ(internalScale, 0.1);

  // The window shows the page.
  const vqui::ClientPixels pixels = vqui::GrabClientPixels(view);
  ASSERT_EQ(pixels.width, 800);
  EXPECT_EQ(pixels.At(10, 200), RGB(255, 255, 255)) << "the box";
  proptest::SaveArtefact(*Draw(view)->Image(), "live-internal");
}

TEST_F(PlotViewTest, FileViewDrawsFromCopiesOfItsFile) {
  std::unique_ptr<VQSystem> file;
  {
    proptest::LiveSet live;
    live.Run(points, proptest::RampResults());
    live.System().SetProp2DSelect(1);
    live.System().SetPropCursor(0, 1);
    file = proptest::FileSetFrom(live.System());
  }
  auto* view = Create<VQFPropView>(RUNTIME_CLASS(VQFPropView));
  view->LoadFrom(*file);
  file->SetProp2DSelect(2);  // copies: later changes of the data set do not reach the view
  auto dc = Draw(view);
  EXPECT_EQ(view->GetSelect2D(), 1);
  EXPECT_NE(TextRecord(*dc, "External Propagation Plot "), nullptr);
  // The distance axis comes from the points themselves.
  EXPECT_NE(TextRecord(*dc, "-0.500 m"), nullptr);
  EXPECT_NE(TextRecord(*dc, "0.750 m"), nullptr);
  EXPECT_NE(TextRecord(*dc, "Azimuth =  12\xB0"), nullptr);
  EXPECT_NE(TextRecord(*dc, "Z = -0.500 m"), nullptr);
  // Waist lines at -Zo as the file's data set stores Zo.
  int waists = 0;
  for (const auto& r : proptest::PageRecords(*dc, DrawOp::LineTo))
    if (r.points[0].x == 270 && r.points[1].y == 60 && r.clipped) ++waists;
  EXPECT_EQ(waists, 1) << "Y waist at 0.125 m";
  double internalScale = -1, externalScale = -1;
  file->GetPropFullScales(internalScale, externalScale);
  EXPECT_EQ(externalScale, 0.0) << "the file view stores no full scale";
}

TEST_F(PlotViewTest, CursorDragFollowsTheMouseFromTheHitRectangle) {
  proptest::LiveSet live;
  live.Run(points, proptest::RampResults());
  live.System().SetProp2DSelect(2);
  live.System().SetPropCursor(1, 1);
  auto* view = Create<VQPropView>(RUNTIME_CLASS(VQPropView));
  view->OnUpdate(nullptr, vqcore::kHintRefresh, nullptr);
  const int c = view->GetInternalCursor();  // 162
  EXPECT_EQ(view->GetCursorHit().left, c + 3) << "the refresh drew the marker";

  Mouse(view, WM_LBUTTONDOWN, c + 2, 312);  // left of the hit rectangle
  EXPECT_FALSE(view->IsDragging());
  Mouse(view, WM_LBUTTONDOWN, c + 17, 312);  // its right edge is outside
  EXPECT_FALSE(view->IsDragging());
  Mouse(view, WM_LBUTTONDOWN, c + 3, 310);
  EXPECT_TRUE(view->IsDragging());
  EXPECT_EQ(CWnd::GetCapture(), view);
  const struct { int x, cursor; } moves[] = {{311, 300}, {100, 90}, {5, 0}, {700, 518}, {265, 254}};
  for (const auto& m : moves) {
    Mouse(view, WM_MOUSEMOVE, m.x, 300);
    EXPECT_EQ(view->GetInternalCursor(), m.cursor) << m.x;
  }
  EXPECT_EQ(view->GetCursorHit().left, 254 + 3);
  Mouse(view, WM_LBUTTONUP, 265, 300);
  EXPECT_FALSE(view->IsDragging());
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  Mouse(view, WM_MOUSEMOVE, 400, 300);
  EXPECT_EQ(view->GetInternalCursor(), 254) << "no drag without the button";

  // The external cursor takes every value; losing the capture ends the drag.
  live.System().SetProp2DSelect(1);
  view->OnUpdate(nullptr, vqcore::kHintRefresh, nullptr);
  Mouse(view, WM_LBUTTONDOWN, 3, 312);
  ASSERT_TRUE(view->IsDragging());
  Mouse(view, WM_MOUSEMOVE, 311, 300);
  EXPECT_EQ(view->GetExternalCursor(), 301);
  frame->SetCapture();
  EXPECT_FALSE(view->IsDragging());
  ReleaseCapture();

  // Hidden cursors are not dragged.
  live.System().SetPropCursor(0, 0);
  view->OnUpdate(nullptr, vqcore::kHintRefresh, nullptr);
  Mouse(view, WM_LBUTTONDOWN, 304, 312);
  EXPECT_FALSE(view->IsDragging());
}

}  // namespace
