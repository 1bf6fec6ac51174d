// The measurement commands of the program started in the test's process, on a scripted
// device attached to the live data set: the focus run by its statuses with its messages,
// mode switches, retry and refit; its refusals; the device reset and the lens moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VQSystem.h"
#include "platform/ui/dlgdriver.h"
#include "platform/win/resource.h"
#include "resources/ids.h"
#include "tests/core/test_system_fakes.h"
#include "tests/shell/support_app.h"

namespace vqtest {
namespace {

using vqui::ModalKind;

// The number of the resource string a message box showed (0 for another text).
unsigned MessageId(const std::string& text) {
  // Tries the ids 10000 to 10099 in rising order and stops at the first whose string equals the
  // text, so a message with an id outside that range also comes back as 0.
  for (unsigned id = 10000; id < 10100; ++id)
    if (vqwin::LoadResourceString(id) == text) return id;
  return 0;
}

// Dialog requests are left out, so a test that expects a list of message ids is not disturbed by a
// confirmation dialog shown in between.
std::vector<unsigned> MessageIds(const std::vector<vqui::ModalRequest>& seen) {
  std::vector<unsigned> ids;
  for (const auto& r : seen)
    if (r.kind == ModalKind::MessageBox) ids.push_back(MessageId(r.text));
  return ids;
}

// The program without an instrument, then a scripted device in the live data set with a
// confirmed wavelength and a focus scan whose waists lie on the lens travel.
class MeasureCommandTest : public ::testing::Test {
 protected:
  // Start comes first because the live data set and the frame used below belong to the running
  // program. If it fails, the assertion leaves SetUp with device still null and gtest skips the
  // test body.
  void SetUp() override {
    ASSERT_TRUE(run.Start());
    device = new FakeDevice(&run.Live());
    // The same waist on all three axes, at 900, so a test can put the lens at 100 and be sure that
    // it is away from every waist.
    for (int axis = 0; axis < 3; ++axis) device->points.waistLocation[axis] = 900;
    run.Live().AttachDevice(device);
    run.Live().SetWavelengthConfirmed();
  }
  // SendMessage returns when the handler has finished, message boxes included. Answers and modal
  // scripts must therefore be queued before Command is called.
  void Command(UINT id) { run.Frame().SendMessage(WM_COMMAND, id, 0); }
  // The statuses of the focus scans in turn (the last one stays).
  void Statuses(std::vector<int> statuses) {
    // The hook outlives this function, so the queue is held by a shared pointer that the hook's
    // copies have in common. Removing a status in one call is then seen by the next.
    auto queue = std::make_shared<std::vector<int>>(std::move(statuses));
    device->onCall = [this, queue](const std::string& op) {
      if (op != "RunFocus" || queue->empty()) return;
      device->answers["RunFocus"] = queue->front();
      // For 6 and 7, the two waist-count statuses, the scan data can still be read, so reading
      // answers 0. Any other status is repeated: {6} gives 6 and then 0, {26} gives 26 twice.
      device->answers["GetFocusData"] = queue->front() == 6 || queue->front() == 7 ? 0 : queue->front();
      // With {34, 0} the first scan answers 34 and the second 0, and 0 then stays for later scans.
      // A list of one status is never emptied.
      if (queue->size() > 1) queue->erase(queue->begin());
    };
  }

  AppRun run;
  FakeDevice* device = nullptr;  // owned by the live data set
};

// Runs each status through the same program and compares the messages, the final mode, the plot
// selection and the device calls. The cases share one data set, so the top of the loop has to undo
// what the case before it left.
TEST_F(MeasureCommandTest, TheFocusRunByStatus) {
  struct Case {
    const char* what;
    std::vector<int> statuses;
    std::vector<int> answers;  // of the message boxes
    std::vector<unsigned> messages;
    int mode;
    // Expected calls of RunFocus, RunCurveFit and MoveLens during the one command.
    int scans, refits, moves;
    int results;
  };
  // Status 34 makes the run scan a second time. 34 followed by 34 ends with the message in the
  // propagation mode, while 34 followed by 0 shows nothing and stays in the alignment mode; both
  // count two scans and two lens moves.
  const Case cases[] = {
      {"success", {0}, {}, {}, VQMODE_ALIGN, 1, 0, 1, 1},
      {"multiple waists, refit", {6}, {IDYES}, {IDS_MULTIPLE_WAISTS}, VQMODE_PROP, 1, 1, 1, 1},
      {"multiple waists, no refit", {6}, {IDNO}, {IDS_MULTIPLE_WAISTS}, VQMODE_PROP, 1, 0, 0, 0},
      {"no waists, no refit", {7}, {IDNO}, {IDS_NO_WAISTS}, VQMODE_PROP, 1, 0, 0, 0},
      {"focusing limit", {26}, {IDOK}, {IDS_FOCUSING_LIMIT}, VQMODE_PROP, 1, 0, 1, 1},
      {"sample size limit", {28}, {IDOK}, {IDS_SAMPLE_SIZE_LIMIT}, VQMODE_PROP, 1, 0, 1, 1},
      {"resolution limit", {30}, {IDOK}, {IDS_RESOLUTION_LIMIT}, VQMODE_PROP, 1, 0, 1, 1},
      {"aberration limit", {32}, {IDOK}, {IDS_ABERRATION_LIMIT}, VQMODE_PROP, 1, 0, 1, 1},
      {"gamma limit twice", {34, 34}, {IDOK}, {IDS_GAMMA_LIMIT}, VQMODE_PROP, 2, 0, 2, 1},
      {"gamma limit once", {34, 0}, {}, {}, VQMODE_ALIGN, 2, 0, 2, 1},
      {"a device failure", {2}, {IDOK}, {IDS_FOCUS_FAILED}, VQMODE_ALIGN, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The mode, the plot selection and both live flags start at values that differ from those a
    // run may leave. The checks after the command then show what the run did, not what was there
    // before.
    run.Manager().SwitchMode(VQMODE_ALIGN);
    run.Live().SetProp2DSelect(1);
    run.Live().SetAlignLive(0);
    run.Live().SetProfileLive(0);
    run.Live().ResetResults();  // no earlier results: no confirmation asked
    // Cleared after the mode switch and the resets, so that the counts below hold the calls of the
    // command alone.
    device->ClearCalls();
    Statuses(c.statuses);
    for (int a : c.answers) run.Modals().Answer(ModalKind::MessageBox, a);
    // Seen() keeps growing over the cases. This index marks where the requests of the current case
    // begin.
    const size_t before = run.Modals().Seen().size();

    Command(ID_FOCUS_RUN);

    // A copy, so that begin and end in the next line come from the same container.
    const auto all = run.Modals().Seen();
    EXPECT_EQ(MessageIds({all.begin() + static_cast<long>(before), all.end()}), c.messages);
    EXPECT_EQ(run.Manager().GetMode(), c.mode);
    int select = 0;
    run.Live().GetProp2DSelect(select);
    EXPECT_EQ(select, c.mode == VQMODE_PROP ? 2 : 1) << "the internal plot shows the scan";
    EXPECT_EQ(device->CountOf("RunFocus"), c.scans);
    EXPECT_EQ(device->CountOf("RunCurveFit"), c.refits);
    EXPECT_EQ(device->CountOf("MoveLens"), c.moves);
    EXPECT_EQ(device->CountOf("GetFocusResults") > 0, c.moves > 0)
        << "results read only for a scan that has them";
    EXPECT_EQ(run.Live().HasResults(), c.results);
    EXPECT_EQ(run.Live().IsAlignLive(), 1);
    EXPECT_EQ(run.Live().IsProfileLive(), 1);
    // An answer left over would mean that an expected box did not open, and it would be used up by
    // the next case.
    EXPECT_EQ(run.Modals().Pending(), 0u);
  }
}

// Each case sets up one obstacle and expects its message and no scan. No case touches the results,
// so the question about existing results does not come up.
TEST_F(MeasureCommandTest,
       TheFocusRunIsRefusedWithoutAConfirmedWavelengthWithTheBeamOutOrDuringAPointingRun) {
  struct Case {
    const char* what;
    std::function<void(VQSystem&, FakeDevice&)> set;
    unsigned message;
  };
  // The loop restores the wavelength flag and the pointing flag but not the device positions. The
  // beam case stands last, since a row after it would start with the beam still out.
  const Case cases[] = {
      {"wavelength not confirmed", [](VQSystem& s, FakeDevice&) { s.ClearWavelengthConfirmed(); },
       IDS_WAVELENGTH_NOT_CONFIRMED},
      {"pointing run", [](VQSystem& s, FakeDevice&) { s.SetPointingRunning(1); }, IDS_POINTING_RUNNING},
      {"beam out of range",
       [](VQSystem& s, FakeDevice& d) {
         {
           // The inner block releases the lock before the data grabber starts and the wait begins,
           // so that the positions can be read meanwhile.
           auto lock = d.Lock();
           for (float& p : d.positions) p = 20000.0f;
         }
         s.StartDataGrabber();
         // The command must not be sent before the grabber has delivered the new position, or the
         // run would be judged by the old one.
         ASSERT_TRUE(WaitUntil([&] {
           float p[4] = {};
           s.GetLivePositions(&p[0], &p[1], &p[2], &p[3]);
           return p[0] == 20000.0f;
         }));
       },
       IDS_BEAM_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run.Live().SetWavelengthConfirmed();
    run.Live().SetPointingRunning(0);
    c.set(run.Live(), *device);
    device->ClearCalls();
    run.Modals().Answer(ModalKind::MessageBox, IDOK);
    const size_t before = run.Modals().Seen().size();
    Command(ID_FOCUS_RUN);
    const auto all = run.Modals().Seen();
    EXPECT_EQ(MessageIds({all.begin() + static_cast<long>(before), all.end()}),
              std::vector<unsigned>{c.message});
    EXPECT_EQ(device->CountOf("RunFocus"), 0);
  }
}

TEST_F(MeasureCommandTest, WithResultsTheFocusRunAsksFirstAndKeepsTheCheckBox) {
  struct Case {
    int answer;
    int scans;
  };
  for (const Case& c : {Case{IDCANCEL, 0}, Case{IDOK, 1}}) {
    Statuses({0});
    run.Live().SetFocusConfirm(0);
    // With the confirmation switched off this run opens no dialog, so it needs no script.
    Command(ID_FOCUS_RUN);  // results now exist
    ASSERT_EQ(run.Live().HasResults(), 1);
    run.Live().SetFocusConfirm(1);
    device->ClearCalls();
    run.Modals().Run(ModalKind::Dialog, [&](vqui::ModalRun& modal) {
      CWnd* dlg = modal.Request().window;
      // The clicks are held back until the dialog is visible. Capturing c by reference is enough
      // because the dialog closes inside the Command call below, within the same pass of the loop.
      modal.When([dlg] { return dlg->IsWindowVisible() != 0; },
                 [dlg, &c] {
                   vqui::ClickItem(dlg, IDC_CONFIRM_CHECK);  // clears it
                   vqui::ClickItem(dlg, c.answer);
                 });
    });
    Command(ID_FOCUS_RUN);
    // Starts at 1, so the 0 checked below can only come from the data set.
    int confirm = 1;
    run.Live().GetFocusConfirm(confirm);
    EXPECT_EQ(confirm, 0) << "stored back after OK and after Cancel";
    EXPECT_EQ(device->CountOf("RunFocus"), c.scans);
    run.Live().SetFocusConfirm(1);
  }
}

TEST_F(MeasureCommandTest, AResetThatFailsIsReportedAndClearsTheResults) {
  Statuses({0});
  Command(ID_FOCUS_RUN);
  // A non-zero answer stands for a failed reset; the focus run before it provides the results that
  // must disappear.
  device->answers["Reset"] = 1;
  run.Modals().Answer(ModalKind::MessageBox, IDOK);
  Command(ID_DEVICE_RESET);
  EXPECT_EQ(device->CountOf("Reset"), 1);
  EXPECT_EQ(run.Live().HasResults(), 0);
  EXPECT_EQ(
      run.Modals().Seen().back().text,
      "Failed to reset Vantriq hardware; please close application software then cycle controller power.");
}

TEST_F(MeasureCommandTest, LensMovesAreRefusedDuringAPointingRunAndTheXWaistNotInSecondMoments) {
  Statuses({0});
  Command(ID_FOCUS_RUN);
  run.Live().MoveLens(100);  // away from the waists
  device->ClearCalls();
  run.Manager().SwitchMode(VQMODE_SECMOM);
  Command(ID_MOVE_TO_WAIST_X);
  EXPECT_EQ(device->CountOf("MoveLens"), 0) << "no X waist in the second-moments mode";
  Command(ID_MOVE_TO_WAIST_R);
  EXPECT_EQ(device->CountOf("MoveLens"), 1) << "the R waist in every live mode";
  // The R waist command has just put the lens at the waist. It is moved away again so that the
  // zero count below comes from the refusal and not from a lens already in place.
  run.Live().MoveLens(100);
  device->ClearCalls();
  run.Live().SetPointingRunning(1);
  run.Modals().Answer(ModalKind::MessageBox, IDOK);
  Command(ID_MOVE_TO_WAIST_R);
  EXPECT_EQ(device->CountOf("MoveLens"), 0);
  ASSERT_FALSE(run.Modals().Seen().empty());
  EXPECT_EQ(MessageId(run.Modals().Seen().back().text), IDS_LENS_MOVE_REFUSED);
  run.Live().SetPointingRunning(0);
}

}  // namespace
}  // namespace vqtest
