// The accessories dialog on its template, driven through the modal hook against a live data
// set on the simulated head: the lens and detector changes, and setup files loaded into
// the head (a full head, a refused file, a store that fails).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/VQSystem.h"
#include "hwlink/hwlink.h"
#include "platform/ui/app.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/dlgdriver.h"
#include "platform/ui/ui.h"
#include "platform/usb/recording.h"
#include "platform/win/module.h"
#include "platform/win/resource.h"
#include "resources/ids_accessories.h"
#include "resources/ids_small.h"
#include "resources/ids_strings.h"
#include "shell/VQAccessoriesDlg.h"
#include "tests/core/support_sim.h"
#include "tests/platform_ui/support_ui.h"
#include "tests/platform_win/temp_dir.h"

namespace {

using vqui::ModalKind;
using vqui::ModalRun;

// Runs the script on the modal once it is on the screen.
void WhenShown(vqtest::ScriptedModals& modals, ModalKind kind, std::function<void(CWnd&)> script) {
  // Queues a script for the next modal of this kind and holds it until the window is visible.
  // Scripts of one kind are used in the order they are queued, so the outer dialog's script must
  // be queued before those of the dialogs it opens. The script is copied into the lambdas because
  // they run later, inside DoModal.
  modals.Run(kind, [script](ModalRun& run) {
    CWnd* w = run.Request().window;
    run.When([w] { return w && w->IsWindowVisible() != 0; }, [w, script] { script(*w); });
  });
}

// The length is limited by the field's size, so a name that fills its field without a terminating
// zero does not read into the next field.
std::string Text(const uint8_t* p, size_t size) {
  return std::string(reinterpret_cast<const char*>(p), hwl::BoundedLength(p, size));
}

// The record in a lens slot of the head, as the library reads it.
std::string LensSlotName(int slot) {
  // The slot number travels in the first byte of the message; the initializer sets the other bytes
  // to zero.
  char message[256] = {static_cast<char>(slot)};
  hwl::VQLensRecord r;
  cnvHandler(vqxREAD_LENS_SLOT, message, &r, 0, 1);
  return Text(r.data() + hwl::VQLensRecord::kName, hwl::VQLensRecord::kNameSize);
}

// A lens setup file as an accessory comes with it.
std::string LensFile(const char* name) {
  // Builds the raw bytes of one record, which serve as the whole file. strcpy checks no length, so
  // the name must fit its field with the terminating zero.
  hwl::VQLensRecord r;
  r.Set<int16_t>(hwl::VQLensRecord::kRecordWord, 1);
  r.Set<int16_t>(hwl::VQLensRecord::kFlags, 1);
  std::strcpy(reinterpret_cast<char*>(r.data() + hwl::VQLensRecord::kName), name);
  std::strcpy(reinterpret_cast<char*>(r.data() + hwl::VQLensRecord::kSerial), "L1S-9001");
  r.Set<float>(hwl::VQLensRecord::kMinWavelength, 400.0f);
  r.Set<float>(hwl::VQLensRecord::kMaxWavelength, 1100.0f);
  return std::string(reinterpret_cast<const char*>(r.data()), sizeof r.bytes);
}

std::string DetectorFile(const char* name) {
  hwl::VQDetectorRecord r;
  r.Set<int16_t>(hwl::VQDetectorRecord::kRecordWord, 1);
  r.Set<int16_t>(hwl::VQDetectorRecord::kType, 1);
  std::strcpy(reinterpret_cast<char*>(r.data() + hwl::VQDetectorRecord::kName), name);
  std::strcpy(reinterpret_cast<char*>(r.data() + hwl::VQDetectorRecord::kSerial), "DSI-9002");
  r.Set<float>(hwl::VQDetectorRecord::kMinWavelength, 350.0f);
  r.Set<float>(hwl::VQDetectorRecord::kMaxWavelength, 1100.0f);
  return std::string(reinterpret_cast<const char*>(r.data()), sizeof r.bytes);
}

// Each test gets its own simulated head, temporary folder and resource library, so a lens stored
// by one test does not reach the next.
class AccessoriesDialogTest : public vqtest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Loaded before a dialog is made, since the templates and message texts are looked up as
    // resources.
    resources = LoadLibrary("VQRes.dll");
    ASSERT_NE(resources, nullptr);
    ASSERT_EQ(sim.BringUp(), 0);
  }
  void TearDown() override {
    // TearDown runs even when an assertion ends SetUp early, so the handle can be null here.
    if (resources) FreeLibrary(resources);
    UiTest::TearDown();
  }
  // The dialog filled as the accessories command fills it.
  void Fill(VQAccessoriesDlg& dlg) {
    int type = 0;
    sim.System().GetLensInfo(dlg.m_strLensName, type, dlg.m_strLensSerial, dlg.m_dLensMin, dlg.m_dLensMax);
    sim.System().GetDetectorInfo(dlg.m_strDetectorName, type, dlg.m_strDetectorSerial, dlg.m_dDetectorMin,
                                 dlg.m_dDetectorMax);
    sim.System().GetHeadInfo(dlg.m_strHeadName, type, dlg.m_strHeadSerial);
  }
  // Counts the outgoing vendor requests 0xB6 in the recorded USB calls, each match adding 1. The
  // same request is made to fail in the failing-store case.
  int MemoryWrites() {
    int n = 0;
    for (const vqusb::CallRecord& c : sim.Usb().Calls())
      n += c.vendor && c.request.request == 0xB6 && c.request.direction == vqusb::kDirectionOut;
    return n;
  }
  // The setup-file button up to the file dialog: the kind (1 lens, 2 detector), then the file.
  void ChooseFile(vqtest::ScriptedModals& modals, int kind, const std::string& path) {
    // The kinds lie on consecutive controls: kind 1 clicks IDC_SETUP_FILE_FIRST itself and kind 2
    // the one after it. Call this after queueing the script of the accessories dialog, which has
    // to come first.
    WhenShown(modals, ModalKind::Dialog, [kind](CWnd& type) {
      vqui::ClickItem(&type, IDC_SETUP_FILE_FIRST + kind - 1);
      vqui::ClickItem(&type, IDOK);
    });
    modals.Run(ModalKind::FileDialog, [path](ModalRun&) { vqui::ChooseInFileDialog({path}); });
  }

  HMODULE resources = nullptr;
  CWinApp app{"Vantriq PC"};
  TempDir dir;
  vqtest::SimLiveSystem sim;
};

TEST_F(AccessoriesDialogTest, ADetectorChangeStaysOpenUntilOkAndALensChangeEndsItAtOnce) {
  vqtest::Watchdog dog(60, "accessories changes");
  {
    VQAccessoriesDlg dlg(&sim.System());
    Fill(dlg);
    vqtest::ScriptedModals modals;
    std::string shownLens, shownAfter;
    bool stillOpen = false;
    WhenShown(modals, ModalKind::Dialog, [&](CWnd& w) {
      shownLens = w.GetDlgItemText(IDC_ACC_LENS);
      // This click returns only after the detector list and the prompt have closed, both answered
      // by the scripts queued below. The visibility read next therefore tells whether the dialog
      // outlived the change.
      vqui::ClickItem(&w, IDC_ACC_CHANGE_DETECTOR);
      stillOpen = w.IsWindowVisible() != 0;
      shownAfter = w.GetDlgItemText(IDC_ACC_DETECTOR);
      vqui::ClickItem(&w, IDOK);
    });
    WhenShown(modals, ModalKind::Dialog, [](CWnd& list) {
      vqui::ChooseItemEntry(&list, IDC_DETECTOR_LIST, 1);
      vqui::ClickItem(&list, IDOK);
    });
    modals.Answer(ModalKind::Dialog, IDOK);  // the detector-change prompt
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shownLens, "1S-100 BK7 singlet SN:L1S-0314");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(shownAfter, "germanium photodiode");
    EXPECT_EQ(dlg.m_bChanged, TRUE);
    // The entry chosen in the list, 1, is also the slot number in the head.
    EXPECT_EQ(dlg.m_newDetector.slot, 1);
    EXPECT_EQ(dlg.m_newDetector.serial, "DGE-0402");
  }
  VQAccessoriesDlg dlg(&sim.System());
  Fill(dlg);
  vqtest::ScriptedModals modals;
  // The script never presses OK: the IDOK that DoModal answers comes from the dialog ending itself
  // once the wizard is finished.
  WhenShown(modals, ModalKind::Dialog, [](CWnd& w) { vqui::ClickItem(&w, IDC_ACC_CHANGE_LENS); });
  WhenShown(modals, ModalKind::Dialog, [](CWnd& list) {
    vqui::ChooseItemEntry(&list, IDC_LENS_LIST, 2);
    vqui::ClickItem(&list, IDOK);
  });
  modals.Answer(ModalKind::PropertySheet, ID_WIZFINISH);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_bChanged, TRUE);
  EXPECT_EQ(dlg.m_newLens.slot, 2);
  EXPECT_EQ(dlg.m_newLens.name, "1S-100 UV fused silica");
  // The new lens and detector are only left in the dialog's members; applying them is up to its
  // caller.
  EXPECT_EQ(MemoryWrites(), 0) << "the dialog itself writes nothing into the head";
}

TEST_F(AccessoriesDialogTest, ALensFileIntoAFullHeadOverwritesTheSlotTheOperatorChooses) {
  vqtest::Watchdog dog(60, "lens file");
  const std::string path = dir.File("new.lns");
  TempDir::Write(path, LensFile("1S-150 BK7 singlet"));
  VQAccessoriesDlg dlg(&sim.System());
  Fill(dlg);
  vqtest::ScriptedModals modals;
  // Only the load button is clicked, so the IDOK below shows that a successful load closes the
  // dialog by itself.
  WhenShown(modals, ModalKind::Dialog, [](CWnd& w) { vqui::ClickItem(&w, IDC_ACC_LOAD_FILE); });
  ChooseFile(modals, 1, path);
  modals.Answer(ModalKind::MessageBox, IDOK);  // 10071, no free lens slot
  WhenShown(modals, ModalKind::Dialog, [](CWnd& list) {
    vqui::ChooseItemEntry(&list, IDC_LENS_LIST, 1);
    vqui::ClickItem(&list, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_bChanged, TRUE);
  EXPECT_TRUE(dlg.m_newLens.name.empty()) << "no switch follows a loaded file";
  // The modals are counted from 0 in the order they appeared: accessories dialog, choice of kind,
  // file dialog, then this message.
  EXPECT_EQ(modals.Seen()[3].text, vqwin::LoadResourceString(IDS_NO_LENS_SLOT));
  // Entry 1 of the list was chosen, so slot 1 holds the file's lens; slot 0 is read as well to
  // show that the neighbour kept its own.
  EXPECT_EQ(LensSlotName(1), "1S-150 BK7 singlet");
  EXPECT_EQ(LensSlotName(0), "1S-100 BK7 singlet");
}

TEST_F(AccessoriesDialogTest, ASetupFileIsRefusedOrFailsWithAMessageAndTheDialogStaysOpen) {
  struct Case {
    const char* what;
    int kind;
    std::string bytes;
    bool failWrites;
    unsigned message;
  };
  const std::string lens = LensFile("1S-150 BK7 singlet");
  // The first file is the first 200 bytes of a lens record. The second keeps its full length but
  // has the 31 bytes from offset 4 replaced by 'A', so its content must cause the refusal. The
  // third is well formed and gets as far as the store.
  const Case cases[] = {
      {"a lens file cut short", 1, lens.substr(0, 200), false, IDS_SETUP_FILE_BAD},
      {"a detector file whose name runs on", 2, DetectorFile("silicon").replace(4, 31, 31, 'A'), false,
       IDS_SETUP_FILE_BAD},
      {"a detector store the head fails", 2, DetectorFile("silicon photodiode 2"), true,
       IDS_ACCESSORY_SELECT_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vqtest::Watchdog dog(60, "refused setup file");
    const std::string path = dir.File(c.kind == 1 ? "file.lns" : "file.det");
    TempDir::Write(path, c.bytes);
    // A detector slot free in the data set's lists, so that the store picks it.
    sim.System().SetDetectorSlot(VQDetectorInfo(), 2);
    // The fault covers the memory writes alone, leaving other requests to the head unaffected.
    if (c.failWrites) sim.Usb().FailAll(vqusb::CallMatch::Request(0xB6, vqusb::kDirectionOut));
    // Cleared for each case, so the count of writes below covers just this dialog.
    sim.Usb().ClearLog();
    VQAccessoriesDlg dlg(&sim.System());
    Fill(dlg);
    vqtest::ScriptedModals modals;
    bool stayed = false;
    WhenShown(modals, ModalKind::Dialog, [&](CWnd& w) {
      vqui::ClickItem(&w, IDC_ACC_LOAD_FILE);
      // Read after the nested dialogs and the message have closed, and before Cancel, which would
      // hide the window in any case.
      stayed = w.IsWindowVisible() != 0;
      vqui::ClickItem(&w, IDCANCEL);
    });
    ChooseFile(modals, c.kind, path);
    modals.Answer(ModalKind::MessageBox, IDOK);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(dlg.m_bChanged, FALSE);
    const auto seen = modals.Seen();
    // Four modals mean that one message appeared and no slot list was opened. The assertion also
    // guards the index 3 used below.
    ASSERT_EQ(seen.size(), 4u);
    const std::string text = vqwin::LoadResourceString(c.message);
    // Only the first 20 characters are compared, so the shown message may differ from the resource
    // text further on.
    EXPECT_EQ(seen[3].text.substr(0, 20), text.substr(0, 20)) << seen[3].text;
    // The failing store has to attempt a write to meet the fault, so a count of zero is required
    // only of the refused files.
    if (!c.failWrites) {
      EXPECT_EQ(MemoryWrites(), 0) << "nothing of a refused file reaches the head";
    }
    // The fault stays in force until it is cleared, and the simulated head is shared by all the
    // cases of this loop.
    sim.Usb().ClearFaults();
  }
}

}  // namespace
