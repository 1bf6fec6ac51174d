// Pointing files through the views: a run on the simulated head saved and opened again as
// a file mode, saved once more; the hand-written file; the file panel's rows; malformed
// files, which open without overrun or NaN and are left as they were.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "headsim/presets.h"
#include "platform/ui/grab.h"
#include "platform/win/crt.h"
#include "platform/win/textfile.h"
#include "resources/ids_commands.h"
#include "resources/ids_pointing.h"
#include "shell/VQMessages.h"
#include "tests/core/test_datafile_util.h"
#include "tests/modes_pointing/support_view.h"
#include "tests/platform_win/temp_dir.h"
#include "tests/support/artefacts.h"

namespace {

using pttest::FileView;
using pttest::LiveView;
using vqtest::Lines;

constexpr LPARAM kPointing = 3;

// Saves as the save command does: the data set's header, then the plot view's sections.
std::string Save(VQSystem& header, CWnd* plot, const std::string& path) {
  CStdioFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
  header.WriteHeader(file);
  plot->SendMessage(VQM_WRITEDATAFILE, 0, reinterpret_cast<LPARAM>(&file));
  file.Close();
  return TempDir::Read(path);
}

// The lines of one section, from its section line to the empty line after it.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& name) {
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    if (l == name) in = true;
    else if (in && l.empty()) break;
    if (in) out.push_back(l);
  }
  return out;
}

// Opens a file as the view manager does: the data-file reader fills the file's data set,
// the plot view takes its settings, then reads its own lines.
class OpenedFile {
 public:
  OpenedFile(pttest::ViewTest& test, std::function<FileView*()> make, std::function<void(VQSystem*)> current,
             const std::string& path)
      : m_current(std::move(current)) {
    int type = 0;
    answer = LoadDataFile(path, system, type);
    EXPECT_EQ(VQFILE_PTD, type);
    m_current(&system);
    view = make();
    view->OnInitialUpdate();
    CStdioFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    view->SendMessage(VQM_READDATAFILE, 0, reinterpret_cast<LPARAM>(&file));
    (void)test;
  }
  ~OpenedFile() { m_current(nullptr); }
  VQSystem system;
  FileView* view = nullptr;
  int answer = -1;

 private:
  std::function<void(VQSystem*)> m_current;
};

class PointingFile : public pttest::SimViewTest {
 protected:
  std::unique_ptr<OpenedFile> Open(const std::string& path) {
    return std::make_unique<OpenedFile>(
        *this, [this] { return Make<FileView>(); }, [this](VQSystem* s) { SetCurrent(s); }, path);
  }
  pttest::VirtualClock monotonic;  // the grabber's pauses take no time
  vqtest::PinnedClock clock;
  TempDir dir;
};

// A run of 40 samples, Relative Translational at 0.5 m with the 90 % filter, saved, opened,
// and saved again from the file mode.
TEST_F(PointingFile, ARunSavedOpensWithItsSettingsSamplesAndStatistics) {
  ASSERT_NO_FATAL_FAILURE(StartSim(headsim::PresetPointing()));
  VQSystem& live = sim->System();
  live.SetPointingHours(0);
  live.SetPointingMinutes(2);
  live.SetPointingMode(2);
  live.SetPointingOption(2);
  live.SetPointingFilter(2);
  live.SetTransDistance(0.5f);
  sim->Sim()->Modify([](headsim::Scenario& s) { s.tilt_noise_mrad = 0.02; });
  LiveView* run = Make<LiveView>();
  run->OnUpdate(nullptr, 1, nullptr);
  const float distance = 0.5f;
  run->SendMessage(VQM_PARAMCHANGED, VQROW_PT_DISTANCE, reinterpret_cast<LPARAM>(&distance));
  {
    vqtest::ScriptedModals none;
    run->SendMessage(VQM_RUNSTATE, 1, kPointing);
  }
  for (int i = 0; i < 39; ++i) {
    FreshReading();
    run->SendMessage(WM_TIMER, VQPointingView::kTimerId, 0);
  }
  ASSERT_EQ(40, run->GetSampleCount());
  ASSERT_EQ(1, run->Calc().m_statsPresent);

  const std::string path = dir.File("run.ptd");
  const std::vector<std::string> saved = Lines(Save(live, run, path));
  const std::vector<std::string> settings = Section(saved, "[POINTING SETTINGS]");
  ASSERT_EQ(9u, settings.size());
  EXPECT_EQ("Mode\tTranslational", settings[1]);
  EXPECT_EQ("Option\tRelative", settings[2]);
  EXPECT_EQ("Filter\t90", settings[3]);
  EXPECT_EQ("TransDistance\t0.50", settings[4]);
  EXPECT_EQ("Duration\t0\t2", settings[5]);
  EXPECT_EQ("CurrentIndex\t40", settings[8]);
  // Every result row is the filtered value after its sample, stamped when it was taken.
  const std::vector<std::string> results = Section(saved, "[POINTING RESULT DATA]");
  ASSERT_EQ(4u + 40u, results.size());
  for (int i = 0; i < 40; ++i) {
    const VQPointingResult& r = run->Calc().m_results[i];
    EXPECT_EQ(vqwin::FormatC("%d\t03/14/2024 15:09:26\t%f\t\t%f", i, r.x, r.y), results[4 + i]);
  }
  EXPECT_NE(results[4 + 39], "39\t03/14/2024 15:09:26\t0.000000\t\t0.000000");

  std::unique_ptr<OpenedFile> opened = Open(path);
  ASSERT_EQ(0, opened->answer);
  FileView& f = *opened->view;
  EXPECT_EQ(2, f.Calc().m_mode);
  EXPECT_EQ(2, f.Calc().m_option);
  EXPECT_EQ(2, f.Calc().m_filter);
  EXPECT_EQ(0.5f, f.Calc().m_transDistance);
  EXPECT_EQ(2, f.GetMinutes());
  ASSERT_EQ(40, f.GetSampleCount());
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(run->Calc().m_samples[i].frontX, f.Calc().m_samples[i].frontX) << i;
    EXPECT_EQ(run->Calc().m_samples[i].rearY, f.Calc().m_samples[i].rearY) << i;
  }
  const VQPointingCalc& a = run->Calc();
  const VQPointingCalc& b = f.Calc();
  ASSERT_EQ(1, b.m_statsPresent);
  const double pairs[][2] = {{a.m_minX, b.m_minX},   {a.m_maxY, b.m_maxY},   {a.m_meanX, b.m_meanX},
                             {a.m_meanY, b.m_meanY}, {a.m_sdevX, b.m_sdevX}, {a.m_sdevY, b.m_sdevY}};
  for (const auto& p : pairs)
    EXPECT_EQ(VQPointingCalc::StatText(p[0], VQPointingCalc::kSDev, true),
              VQPointingCalc::StatText(p[1], VQPointingCalc::kSDev, true));
  // The statistics table hears of the file's numbers after the read too.
  EXPECT_EQ(2, main->Count(VQM_FILEITEMCHANGED, VQROW_PT_STATISTICS));

  // Saved again from the file mode: the same lines without the result records.
  const std::vector<std::string> again = Lines(Save(opened->system, &f, dir.File("again.ptd")));
  for (const char* s : {"[POINTING SETTINGS]", "[POINTING DATA]", "[POINTING STATISTICS]"})
    EXPECT_EQ(Section(saved, s), Section(again, s)) << s;
  EXPECT_TRUE(Section(again, "[POINTING RESULT DATA]").empty());
  EXPECT_EQ(0, opened->system.IsModified());

  QImage picture(1024, 768, QImage::Format_RGB32);
  {
    CDC dc(&picture);
    f.cursorOn() = 1;
    f.SetCursorIndex(25);
    f.RenderPlot(dc, FALSE);
  }
  pttest::SaveArtefact(picture, "PointingFile", "file-view");
}

// The hand-written file: five samples with the 90 % filter, which needs ten, so the view
// computes nothing and shows its captions.
TEST_F(PointingFile, TheHandWrittenFileOpensWithItsSettings) {
  std::unique_ptr<OpenedFile> opened = Open(vqtest::FixturePath("pointing.ptd"));
  FileView& f = *opened->view;
  EXPECT_EQ(5, f.GetSampleCount());
  EXPECT_EQ(101.5f, f.Calc().m_samples[1].frontX);
  EXPECT_EQ(-396.0f, f.Calc().m_samples[4].rearY);
  EXPECT_EQ(0.0f, f.Calc().m_samples[5].frontX);
  EXPECT_EQ(1, f.Calc().m_mode);
  EXPECT_EQ(2, f.Calc().m_filter);
  EXPECT_EQ(1, f.GetHours());
  EXPECT_EQ(30, f.GetMinutes());
  EXPECT_EQ(1, f.IsCursorOn());  // a new data set has the cursor on
  EXPECT_EQ("Azimuth =  12\xB0", f.AzimuthCaption());
  EXPECT_EQ(0, f.Calc().m_statsPresent);
  EXPECT_EQ("Y = -", f.CursorValueCaption(1));
  // With the filter off the five samples are enough.
  f.SendMessage(VQM_FILEPARAMCHANGED, VQROW_PT_FILTER, 0);
  EXPECT_EQ(1, f.Calc().m_statsPresent);
  EXPECT_TRUE(std::isfinite(f.Calc().m_sdevX));
}

// The file panel's rows: the modified mark only for a changed setting that a save writes.
TEST_F(PointingFile, FileRowsMarkTheDataSetModified) {
  const std::string path = dir.File("copy.ptd");
  TempDir::Write(path, vqtest::Fixture("pointing.ptd"));
  std::unique_ptr<OpenedFile> opened = Open(path);
  FileView& f = *opened->view;
  VQSystem& s = opened->system;
  const std::vector<std::string> before =
      Section(Lines(Save(s, &f, dir.File("a.ptd"))), "[POINTING SETTINGS]");
  const float same = 1.23f, other = 0.5f;
  struct Case {
    UINT row;
    LPARAM value;
    int modified;
  };
  const Case cases[] = {
      {VQROW_PT_MODE, 1, 0},
      {VQROW_PT_AUX, 0, 0},
      {VQROW_PT_FULL_SCALE, 16, 0},
      {VQROW_PT_CURSOR, 0, 0},
      {VQROW_PT_DISTANCE, reinterpret_cast<LPARAM>(&same), 0},
      {VQROW_PT_OPTION, 2, 0},
      {VQROW_PT_FILTER, 2, 0},
      {VQROW_PT_MODE, 2, 1},
      {VQROW_PT_OPTION, 1, 1},
      {VQROW_PT_FILTER, 3, 1},
      {VQROW_PT_DISTANCE, reinterpret_cast<LPARAM>(&other), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    s.SetModified(0);
    EXPECT_EQ(0, f.SendMessage(VQM_FILEPARAMCHANGED, c.row, c.value));
    EXPECT_EQ(c.modified, s.IsModified());
    if (c.row == VQROW_PT_FULL_SCALE) {
      // The full scale is the view's alone, and no setting line changes with it.
      int a = -1, t = -1;
      s.GetPointingFullScale(a, t);
      EXPECT_EQ(0, a);
      EXPECT_EQ(16, f.Calc().m_fullScaleAngular);
      EXPECT_EQ(16, f.Calc().m_fullScaleTranslational);
      EXPECT_EQ(before, Section(Lines(Save(s, &f, dir.File("b.ptd"))), "[POINTING SETTINGS]"));
    }
  }
  const std::vector<std::string> after =
      Section(Lines(Save(s, &f, dir.File("c.ptd"))), "[POINTING SETTINGS]");
  EXPECT_EQ("Mode\tTranslational", after[1]);
  EXPECT_EQ("Option\tAbsolute", after[2]);
  EXPECT_EQ("Filter\t80", after[3]);
  EXPECT_EQ("TransDistance\t0.50", after[4]);

  main->received.clear();
  f.SendMessage(VQM_FILEPARAMCHANGED, VQROW_PT_CLOSE, 0);
  vqui::ProcessPendingEvents();
  EXPECT_EQ(1, main->Count(WM_COMMAND, ID_DATA_CLOSE));

  // The first size is the layout's, not the user's; later sizes are the file's pane width.
  s.SetAlignPaneSize(300, 400);
  f.MoveWindow(0, 0, 640, 480);
  int w = 0, h = 0;
  s.GetAlignPaneSize(w, h);
  EXPECT_EQ(640, w);
  EXPECT_EQ(400, h);
}

// Files that no writer makes: each opens, holds its numbers in range, computes nothing it
// cannot, writes no NaN when saved again, and is not touched by opening it.
TEST_F(PointingFile, MalformedFilesOpenWithoutOverrunOrNaN) {
  const std::string good = vqtest::LfOnly(vqtest::Fixture("pointing.ptd"));
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case {
    const char* name;
    std::string text;
    int count;
    bool computes;  // with the filter off
  };
  const std::string more =
      "5\t1\t2\t3\t4\n6\t1e300\t-1e300\tabc\t\n7\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\n";
  const Case cases[] = {
      {"index 650", replaced("4\t104.500", "650\t104.500"), 5, true},
      {"CurrentIndex 900", replaced("CurrentIndex\t5", "CurrentIndex\t900"), 600, true},
      {"CurrentIndex -5", replaced("CurrentIndex\t5", "CurrentIndex\t-5"), 0, false},
      {"CurrentIndex abc", replaced("CurrentIndex\t5", "CurrentIndex\tabc"), 0, false},
      {"no CurrentIndex", replaced("CurrentIndex\t5\n", ""), 0, false},
      {"FocalLength 0", replaced("FocalLength\t50.80", "FocalLength\t0"), 5, false},
      {"no FocalLength", replaced("FocalLength\t50.80\n", ""), 5, false},
      {"FocalLength -1e400", replaced("FocalLength\t50.80", "FocalLength\t-1e400"), 5, false},
      {"huge and broken samples",
       replaced("CurrentIndex\t5", "CurrentIndex\t8")
           .replace(good.find("\n\n[POINTING RESULT"), 1, "\n" + more),
       8, true},
      {"index -1 and text", replaced("0\t100.500", "-1\t1\nx\t2\n0\t100.500"), 5, true},
      {"cut short", good.substr(0, good.find("2\t102.500")), 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("bad.ptd");
    TempDir::Write(path, c.text);
    std::unique_ptr<OpenedFile> opened = Open(path);
    FileView& f = *opened->view;
    EXPECT_EQ(c.count, f.GetSampleCount());
    f.SendMessage(VQM_FILEPARAMCHANGED, VQROW_PT_FILTER, 0);
    const VQPointingCalc& k = f.Calc();
    EXPECT_EQ(c.computes, k.m_statsPresent == 1);
    for (const VQPointingSample& s : k.m_samples)
      ASSERT_TRUE(std::isfinite(s.frontX) && std::isfinite(s.frontY) && std::isfinite(s.rearX) &&
                  std::isfinite(s.rearY));
    for (double v : {k.m_minX, k.m_maxY, k.m_meanX, k.m_sdevY, k.m_fullScale}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(c.text, TempDir::Read(path));
    const std::string resaved = Save(opened->system, &f, dir.File("resaved.ptd"));
    EXPECT_EQ(std::string::npos, resaved.find("nan"));
    EXPECT_EQ(std::string::npos, resaved.find("inf"));
    const std::vector<std::string> stats = Section(Lines(resaved), "[POINTING STATISTICS]");
    ASSERT_EQ(7u, stats.size());
    if (!c.computes) {
      EXPECT_EQ("Min\t-\t-", stats[3]);
    }
    // Nothing drawn beyond the picture, whatever the numbers.
    QImage picture(1024, 768, QImage::Format_RGB32);
    CDC dc(&picture);
    EXPECT_TRUE(f.RenderPlot(dc, FALSE));
  }
}

// A file whose count is below its data lines uses only the counted samples.
TEST_F(PointingFile, CurrentIndexLimitsTheSamplesUsed) {
  std::string text = vqtest::LfOnly(vqtest::Fixture("pointing.ptd"));
  text.replace(text.find("CurrentIndex\t5"), 14, "CurrentIndex\t100");
  std::string lines;
  for (int i = 5; i < 600; ++i)
    lines += vqwin::FormatC("%d\t%d\t-200.250\t300.125\t-400.000\n", i, i < 100 ? 100 : 9000);
  text.insert(text.find("\n\n[POINTING RESULT") + 1, lines);
  const std::string path = dir.File("long.ptd");
  TempDir::Write(path, text);
  std::unique_ptr<OpenedFile> opened = Open(path);
  FileView& f = *opened->view;
  EXPECT_EQ(100, f.GetSampleCount());
  EXPECT_EQ(9000.0f, f.Calc().m_samples[599].frontX);
  f.SendMessage(VQM_FILEPARAMCHANGED, VQROW_PT_FILTER, 0);
  // Samples 100 and later would move X by thousands of counts.
  EXPECT_LT(std::fabs(f.Calc().m_maxX), 1e-3);
}

}  // namespace
