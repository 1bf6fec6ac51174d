// Helpers of the pointing views' tests: the framework offscreen with the drawing resources
// and the resource library, a main window that stands where the main frame does (it notes
// what the views send it and relays row changes to the views as the main frame does), a
// run timer that the test ticks itself, and views that show their numbers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modes/pointing/VQFPointingView.h"
#include "modes/pointing/VQPointingHooks.h"
#include "modes/pointing/VQPointingView.h"
#include "platform/ui/recdc.h"
#include "tests/core/support_sim.h"
#include "tests/modes_pointing/support_drift.h"
#include "tests/platform_ui/support_ui.h"

class VQSystem;

namespace pttest {

// One message the main window received.
struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// The main window: relays VQM_ITEMCHANGED to every view as VQM_PARAMCHANGED,
// VQM_FILEITEMCHANGED as VQM_FILEPARAMCHANGED and VQM_PRINTRESULTS as it is (the views of
// the one mode here; a report page that no view prints reads "Report"); notes commands.
class MainWindow : public CFrameWnd {
 public:
  std::vector<Received> received;
  std::vector<CWnd*> views;  // the relay's receivers
  int Count(UINT message, WPARAM wParam) const;
  LRESULT OnItemChanged(WPARAM w, LPARAM l);
  LRESULT OnFileItemChanged(WPARAM w, LPARAM l);
  LRESULT OnPrintResults(WPARAM w, LPARAM l);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  DECLARE_MESSAGE_MAP()
};

// The run timer of the views: notes every set and kill; the test sends the ticks.
class FakeTimer {
 public:
  FakeTimer();
  ~FakeTimer();
  FakeTimer(const FakeTimer&) = delete;
  FakeTimer& operator=(const FakeTimer&) = delete;
  // The interval of the view's live timer, 0 when it has none.
  UINT Interval(CWnd* view) const;
  bool Alive(CWnd* view) const { return Interval(view) != 0; }
  int sets = 0, kills = 0;

 private:
  std::map<CWnd*, UINT> m_live;
  vqpointing::RunTimer m_previous;
};

// The views with their numbers open to the tests.
template <class View>
class Open : public View {
 public:
  VQPointingCalc& calc() { return this->m_calc; }
  int& hours() { return this->m_hours; }
  int& minutes() { return this->m_minutes; }
  float& azimuth() { return this->m_azimuth; }
  int& cursorOn() { return this->m_cursorOn; }
};
using LiveView = Open<VQPointingView>;
using FileView = Open<VQFPointingView>;

// Samples whose front X and Y grow by dx and dy counts a sample (rear fixed), and the run
// constants of a lens of 50.8 mm with the rear plane 12.345 mm from it.
void FillRamp(VQPointingCalc& calc, int count, float dx, float dy);

// UiTest with the drawing resources, the resource library, the main window (the
// application's main window) and the data sets the views ask for.
class ViewTest : public vqtest::UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A view of the class in a child window of the main window (1024 x 768 unless told), in
  // the relay.
  template <class View>
  View* Make(const CRect& rect = CRect(0, 0, 1024, 768)) {
    View* v = new View;
    Adopt(v, rect);
    return v;
  }
  void Adopt(CView* view, const CRect& rect);
  // The data sets the views take: the live one, and the one of the current (file) mode.
  void SetLive(VQSystem* live);
  void SetCurrent(VQSystem* current);
  // The picture of a view as the window shows it, recorded.
  static std::vector<vqgdi::DrawRecord> Record(VQPointingPlotView& view, bool printing = false);
  static std::vector<std::string> Texts(const std::vector<vqgdi::DrawRecord>& records);

  CWinApp app{"PointingTest"};
  MainWindow* main = nullptr;
  FakeTimer timer;

 private:
  VQSystem* m_live = nullptr;
  VQSystem* m_current = nullptr;
};

// ViewTest with a live data set on the simulated head: started, focused, the lens at the R
// waist, and the live data set's.
class SimViewTest : public ViewTest {
 protected:
  void StartSim(const headsim::Scenario& scenario);
  void TearDown() override;
  // Waits until the live reading was taken at the clock's present time.
  void FreshReading();
  std::unique_ptr<vqtest::SimLiveSystem> sim;
};

// The message-box texts the modal hook saw, as string numbers where the text is a string
// of the resource library (0 otherwise).
std::vector<unsigned> MessageIds(const vqtest::ScriptedModals& modals);

// Saves the window as the screen shows it in the artefacts folder.
void SaveWindowShot(CWnd* window, const std::string& test, const std::string& caseName);
// Saves an image as a PNG in the artefacts folder.
void SaveArtefact(const QImage& image, const std::string& test, const std::string& caseName);

}  // namespace pttest
