/*
 * Hosts pointing views in a test frame and swaps the services they depend on for ones the test
 * controls. Set-up creates the drawing resources, the string library and the frame, then installs
 * hooks that hand out the test's data sets; tear-down removes them again. Row changes and print
 * requests sent to the frame are noted and passed on to the adopted views, while timer requests
 * end in a map, so nothing ticks by itself. The remaining helpers record a view's drawing, fill in
 * samples and save pictures.
 */
#include "tests/modes_pointing/support_view.h"

#include <QImage>

#include "core/VQViewHooks.h"
#include "platform/ui/app.h"
#include "platform/ui/grab.h"
#include "platform/ui/uicore.h"
#include "platform/win/module.h"
#include "resources/ids_strings.h"
#include "shell/VQDrawResources.h"
#include "shell/VQMessages.h"
#include "tests/support/artefacts.h"

namespace pttest {

BEGIN_MESSAGE_MAP(MainWindow, CFrameWnd)
ON_MESSAGE(VQM_ITEMCHANGED, OnItemChanged)
ON_MESSAGE(VQM_FILEITEMCHANGED, OnFileItemChanged)
ON_MESSAGE(VQM_PRINTRESULTS, OnPrintResults)
END_MESSAGE_MAP()

int MainWindow::Count(UINT message, WPARAM wParam) const {
  int n = 0;
  for (const Received& r : received) n += r.message == message && r.wParam == wParam;
  return n;
}

LRESULT MainWindow::OnItemChanged(WPARAM w, LPARAM l) {
  // Noted before it is relayed, so the list keeps the order of arrival even when a view sends
  // another message while it handles this one.
  received.push_back({VQM_ITEMCHANGED, w, l});
  for (CWnd* v : views) v->SendMessage(VQM_PARAMCHANGED, w, l);
  return 0;
}

LRESULT MainWindow::OnFileItemChanged(WPARAM w, LPARAM l) {
  received.push_back({VQM_FILEITEMCHANGED, w, l});
  for (CWnd* v : views) v->SendMessage(VQM_FILEPARAMCHANGED, w, l);
  return 0;
}

LRESULT MainWindow::OnPrintResults(WPARAM w, LPARAM l) {
  received.push_back({VQM_PRINTRESULTS, w, l});
  LRESULT printed = 0;
  // The |= still asks the remaining views after one has printed; the fallback text is drawn only
  // when they all return 0. The WPARAM carries the CDC pointer.
  for (CWnd* v : views) printed |= v->SendMessage(VQM_PRINTRESULTS, w, l);
  if (!printed) reinterpret_cast<CDC*>(w)->TextOut(100, 100, "Report");
  return 1;
}

BOOL MainWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  received.push_back({WM_COMMAND, wParam, lParam});
  return TRUE;
}

FakeTimer::FakeTimer() {
  vqpointing::RunTimer t;
  t.set = [this](CWnd& view, UINT_PTR id, UINT ms) -> UINT_PTR {
    ++sets;
    // An interval of 0 is kept as 1, because Interval returns 0 for a view without a timer. The
    // map is keyed by view alone, so a second set replaces the first whatever its id.
    m_live[&view] = ms ? ms : 1;
    return id;
  };
  t.kill = [this](CWnd& view, UINT_PTR) -> BOOL {
    // Counts the call even when the view has no live timer; the result then is FALSE.
    ++kills;
    return m_live.erase(&view) ? TRUE : FALSE;
  };
  m_previous = vqpointing::SetRunTimer(t);
}

FakeTimer::~FakeTimer() { vqpointing::SetRunTimer(m_previous); }

UINT FakeTimer::Interval(CWnd* view) const {
  auto it = m_live.find(view);
  return it == m_live.end() ? 0 : it->second;
}

void ViewTest::SetUp() {
  UiTest::SetUp();
  CreateDrawResources();
  static HMODULE resources = LoadLibrary("VQRes.dll");  // kept for the whole run
  ASSERT_NE(resources, nullptr) << "libVQRes.so beside the test executable";
  main = new MainWindow;
  ASSERT_TRUE(main->Create(nullptr, "Pointing", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1100, 840)));
  app.m_pMainWnd = main;
  vqcore::ViewHooks hooks;
  // The hooks read the members at each call, so a test can change the data sets after set-up. They
  // capture the fixture and must be removed in TearDown.
  hooks.liveSystem = [this] { return m_live; };
  vqcore::SetViewHooks(hooks);
  vqpointing::SetCurrentSystemSource([this] { return m_current; });
}

void ViewTest::TearDown() {
  vqpointing::SetCurrentSystemSource(nullptr);
  vqpointing::SetPrintFooter(nullptr);
  app.m_pMainWnd = nullptr;
  // The test stays null here when set-up stopped before the frame was made.
  if (main) main->DestroyWindow();  // deletes the frame and the views in it
  main = nullptr;
  vqcore::SetViewHooks(vqcore::ViewHooks());
  DestroyDrawResources();
  UiTest::TearDown();
}

void ViewTest::Adopt(CView* view, const CRect& rect) {
  // The id is static and goes up before each use, so no two views share one, even across tests.
  static UINT id = AFX_IDW_PANE_FIRST;
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, main, ++id));
  main->views.push_back(view);
}

void ViewTest::SetLive(VQSystem* live) { m_live = live; }
void ViewTest::SetCurrent(VQSystem* current) { m_current = current; }

std::vector<vqgdi::DrawRecord> ViewTest::Record(VQPointingPlotView& view, bool printing) {
  vqgdi::RecordingSetup setup;
  setup.printer = printing;
  setup.bitmap = !printing;
  CRecordingDC dc(setup);
  view.RenderPlot(dc, printing ? TRUE : FALSE);
  return dc.Records();
}

std::vector<std::string> ViewTest::Texts(const std::vector<vqgdi::DrawRecord>& records) {
  std::vector<std::string> texts;
  for (const vqgdi::DrawRecord& r : records)
    if (r.op == vqgdi::DrawOp::DrawText) texts.push_back(r.text);
  return texts;
}

void SimViewTest::StartSim(const headsim::Scenario& scenario) {
  ASSERT_NO_FATAL_FAILURE(StartAtTheRWaist(scenario, sim));
  SetLive(&sim->System());
}

void SimViewTest::TearDown() {
  // The views go first, while the data set they point to still exists; only then is the simulation
  // released.
  ViewTest::TearDown();
  SetLive(nullptr);
  sim.reset();
}

void SimViewTest::FreshReading() { WaitForFreshReading(*sim); }

void FillRamp(VQPointingCalc& calc, int count, float dx, float dy) {
  // Fills the whole array whatever the count, so a test can raise m_count later and find the ramp
  // continued: with dx = 2, sample 10 has front X 120.
  for (int i = 0; i < VQPointingCalc::kSamples; ++i)
    calc.m_samples[i] = VQPointingSample{100.0f + dx * i, -50.0f + dy * i, 20.0f, 35.0f};
  calc.m_count = count;
  calc.m_zo2 = 0.012345f;
  calc.m_focalLength = 0.0508;
  calc.m_rh1b = 6.789;
}

std::vector<unsigned> MessageIds(const vqtest::ScriptedModals& modals) {
  const unsigned known[] = {IDS_POINTING_NEEDS_FOCUS, IDS_POINTING_TOO_SHORT, IDS_BEAM_OUT_OF_RANGE,
                            IDS_POINTING_RESUME, IDS_LENS_NOT_AT_WAIST};
  std::vector<unsigned> ids;
  for (const vqui::ModalRequest& r : modals.Seen()) {
    // Stays 0 for an unknown text or another kind of modal, so the result keeps one entry per
    // request, in order.
    unsigned id = 0;
    for (unsigned k : known)
      if (r.kind == vqui::ModalKind::MessageBox && r.text == vqui::LoadResourceString(k)) id = k;
    ids.push_back(id);
  }
  return ids;
}

void SaveWindowShot(CWnd* window, const std::string& test, const std::string& caseName) {
  // Lets outstanding events, repaints among them, run before the picture is taken.
  vqui::ProcessPendingEvents();
  EXPECT_TRUE(vqui::SaveWindowPng(window, vqtest::ArtefactPath(test, caseName, "png")));
}

void SaveArtefact(const QImage& image, const std::string& test, const std::string& caseName) {
  const std::string path = vqtest::ArtefactPath(test, caseName, "png");
  EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
}

}  // namespace pttest
