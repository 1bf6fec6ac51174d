// A focus run measured on the simulated head, in the running program's propagation mode:
// the result tables hold the data set's results in their formats, the plots show them with
// the cursor, and the print-pane command prints the plot and the report on two pages.
#include <gtest/gtest.h>

#include <string>

#include "core/VQSystem.h"
#include "modes/propagation/VQExtPropLFView.h"
#include "modes/propagation/VQPropView.h"
#include "platform/ui/grab.h"
#include "platform/ui/recdc.h"
#include "platform/win/crt.h"
#include "resources/ids_commands.h"
#include "resources/ids_prop.h"
#include "tests/core/support_sim.h"
#include "tests/modes_propagation/support_prop.h"
#include "tests/platform_ui/test_gdi_util.h"
#include "tests/shell/support_app.h"
#include "tests/support/artefacts.h"

using vqui::ModalKind;
using vqwin::FormatC;
using namespace vqprop;

namespace {

// What the simulated head measured: the points and results of one focus run.
struct Measured {
  VQFocusPoints points;
  VQFocusResults results;
  float far = 0.0f, nearEnd = 0.0f;
  double focalLength = 0.0;
};

Measured MeasureOnTheSimulatedHead() {
  Measured m;
  vqtest::SimLiveSystem sim;
  EXPECT_EQ(sim.BringUp(), 0);
  VQSystem& live = sim.System();
  EXPECT_EQ(live.RunFocus(), 0);
  EXPECT_EQ(live.RefreshFocusResults(), 0);
  live.GetFocusPoints(m.points);
  live.GetFocusResults(m.results);
  live.GetFocusScanRange(m.far, m.nearEnd);
  live.GetFocalLength(m.focalLength);
  return m;
}

TEST(PropEndToEnd, SimulatedRunInTablesPlotsAndPrint) {
  const Measured m = MeasureOnTheSimulatedHead();
  ASSERT_GT(m.results.ext2Wo[0], 0.0);

  vqtest::AppRun run;
  ASSERT_TRUE(run.Start());
  VQSystem& live = run.Live();
  auto* device = new FakeDevice(&live);  // hands out what the head measured
  device->points = m.points;
  device->results = m.results;
  device->focalLength = static_cast<float>(m.focalLength);
  live.AttachDevice(device);
  live.RunFocus();
  live.SetFocusScanRange(m.far, m.nearEnd);
  live.RefreshFocusResults();
  live.SetFocalLength(m.focalLength);
  run.Manager().UpdateAllViews(VQHINT_REFRESH);
  run.Frame().SendMessage(WM_COMMAND, ID_MODE_PROP, 0);
  ASSERT_EQ(run.Manager().GetMode(), VQMODE_PROP);

  // The tables in the formats of their cells.
  auto* tables = dynamic_cast<VQExtPropLFView*>(run.Manager().FindView(VQMODE_PROP, VQPANE_LARGEFONT));
  ASSERT_NE(tables, nullptr);
  const auto cell = [&](int table, int row, int seg) {
    std::string text;
    tables->GetTable(table).GetRow(row)->GetSegmentText(seg, text);
    return text;
  };
  const VQFocusResults& r = m.results;
  for (int a = 0; a < 3; ++a) {
    EXPECT_EQ(cell(kExternal, 4, 1 + a), FormatC("%3.2f", r.m2[a]));
    EXPECT_EQ(cell(kExternal, 5, 1 + a), FormatC("%3.3f", r.ext2Wo[a]));
    EXPECT_EQ(cell(kExternal, 7, 1 + a), FormatC("%3.3f", -r.extZo[a]));
    EXPECT_EQ(cell(kExternal, 9, 1 + a), FormatC("%3.2f", r.extDivergence[a]));
    EXPECT_EQ(cell(kInternal, 5, 1 + a), FormatC("%3.3f", r.int2Wo[a]));
    EXPECT_EQ(cell(kInternal, 8, 1 + a), FormatC("%3.3f", r.intZr[a]));
    EXPECT_EQ(cell(kTransform, 10, 1 + a), FormatC("%d", r.waistPosition[a]));
  }
  EXPECT_EQ(cell(kExternal, 11, 1), FormatC("%3.1f", r.extAstigmatism));
  EXPECT_EQ(cell(kExternal, 1, 0), FormatC("Focal length = %5.2f mm", m.focalLength));

  // The plots with the cursor: the context command, then the panel's 2D row.
  run.Frame().SendMessage(WM_COMMAND, ID_CTX_PROP_CURSOR_ON, 0);
  auto* plot = dynamic_cast<VQPropView*>(run.Manager().FindView(VQMODE_PROP, VQPANE_PLOT));
  ASSERT_NE(plot, nullptr);
  for (int select : {2, 1}) {
    run.Frame().SendMessage(VQM_ITEMCHANGED, VQROW_PROP_2D_SELECT, select);
    run.Idle();
    CRecordingDC dc;
    plot->DrawPlot(&dc);
    EXPECT_EQ(dc.Records(vqgdi::DrawOp::Polygon).size(), 1u) << "the cursor marker";
    EXPECT_EQ(proptest::PageRecords(dc, vqgdi::DrawOp::Polyline).size(), 3u);
    proptest::SaveArtefact(*dc.Image(), select == 2 ? "internal" : "external");
    EXPECT_TRUE(vqui::SaveWindowPng(
        &run.Frame(),
        vqtest::ArtefactPath("PropEndToEnd", select == 2 ? "main-internal" : "main-external", "png")));
  }

  // Printing from the print-pane dialog: the current mode's plot, two pages.
  gditest::PdfFile pdf;
  run.Modals().Answer(ModalKind::Dialog, IDOK);  // the plot view, the first choice
  run.Modals().Answer(ModalKind::PrintDialog, IDOK);
  run.Frame().SendMessage(WM_COMMAND, ID_DATA_PRINT, 0);
  run.Idle();
  EXPECT_EQ(pdf.PageCount(), 2);
  vqtest::WriteWholeFile(vqtest::ArtefactPath("PropEndToEnd", "plot-and-report", "pdf"),
                         pdf.Contents().toStdString());
}

}  // namespace
