// The settings file "VantriqPC.ini": defaults without a file, the written keys and their
// formats, a round trip, what the file keeps of its own, and who writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/VQSystem.h"
#include "platform/win/module.h"
#include "platform/win/msgbox.h"
#include "tests/core/test_system_fakes.h"
#include "tests/platform_win/temp_dir.h"

namespace {

// Puts the program folder into a temporary one, so LoadSettings and SaveSettings work on the file
// that Path names. A data set that has loaded the settings saves them again in its destructor. The
// tests therefore keep their data sets local to the body or to an inner block, where they are gone
// before TearDown resets the folder.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { vqwin::SetProgramDirectoryForTesting(dir.path()); }
  void TearDown() override { vqwin::SetProgramDirectoryForTesting(""); }

  std::string Path() const { return dir.File("VantriqPC.ini"); }
  void WriteIni(const std::string& text) { TempDir::Write(Path(), text); }
  std::string ReadIni() const { return TempDir::Read(Path()); }
  // The file's key lines as "Section.Key=Value", in file order.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    std::istringstream in(ReadIni());
    std::string line, section;
    while (std::getline(in, line)) {
      // getline stops at the LF and leaves the CR of the Windows line end on the line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        // For "[Global]" the closing bracket is at 7, so six characters from position 1 give
        // "Global".
        section = line.substr(1, line.find(']') - 1);
        continue;
      }
      keys.push_back(section + "." + line);
    }
    return keys;
  }

  TempDir dir;
};

// Loading without a file must still set every default checked here, and saving must then produce
// exactly the listed keys. LiveDataAverage and AxisOffset are read from the file but missing from
// the list, because a save does not add them.
TEST_F(SettingsFile, NoFileGivesTheDefaultsAndTheSaveWritesTheWrittenKeysOnly) {
  VQSystem s;
  s.SetPropCursor(1, 1);  // construction values that the load replaces
  s.SetProp3DSelect(1);
  s.LoadSettings();
  EXPECT_EQ(1, s.HasLoadedSettings());
  int v = -1, w = -1;
  s.GetPropCursor(v, w);
  EXPECT_EQ(0, v + w);
  s.GetProp3DSelect(v);
  EXPECT_EQ(0, v);
  s.GetPinhole(v);
  EXPECT_EQ(2, v);  // reference plane of an unset detector
  // Gain, width and delay have no key in the file. They follow from the detector type, here the
  // unset -1; compare the other values for type 3 in the round trip.
  s.GetGain(v);
  EXPECT_EQ(12, v);
  s.GetWidth(v);
  EXPECT_EQ(95, v);
  s.GetDelay(v);
  EXPECT_EQ(609, v);
  std::string font;
  s.GetFontName(font);
  EXPECT_EQ("Tahoma", font);
  s.GetAxisOffsetEnabled(v);
  EXPECT_EQ(0, v);

  s.SaveSettings();
  // Fixes order and format as well as the values. Wavelengths, clip levels and factors have three
  // decimals, and colours are decimal COLORREF numbers with red in the lowest byte: 255 is red,
  // 65535 (0x00FFFF) is yellow and 16776960 (0xFFFF00) is cyan. A new, missing or moved key makes
  // the comparison fail, so a change to the written keys has to be repeated here.
  const std::vector<std::string> expected = {"Head.Serial=",
                                             "Head.Type=-1",
                                             "Head.Name=",
                                             "Lens.Serial=",
                                             "Lens.Type=-1",
                                             "Lens.Name=",
                                             "Lens.MinWavelength=-1.000",
                                             "Lens.MaxWavelength=-1.000",
                                             "Detector.Serial=",
                                             "Detector.Type=-1",
                                             "Detector.Name=",
                                             "Detector.MinWavelength=-1.000",
                                             "Detector.MaxWavelength=-1.000",
                                             "Global.Wavelength=-1.000",
                                             "Global.LoClip=0.160",
                                             "Global.HiClip=0.840",
                                             "Global.WidthAdjustFactor=1.000",
                                             "Global.KEType=0",
                                             "Global.KEConversionFactor=0.000",
                                             "Global.SpecialWeights=0",
                                             "Global.MSQRD=1",
                                             "Global.PlotColor=16777215",
                                             "Global.BkgndColor=0",
                                             "Global.XColor=255",
                                             "Global.YColor=65535",
                                             "Global.RColor=16776960",
                                             "Global.Font=Tahoma",
                                             "Global.SleepModeTimer=0",
                                             "AlignmentPlot.PropertyPaneWidth=300",
                                             "AlignmentPlot.PropertyPaneHeight=400",
                                             "ProfilePlot.PlaneSelected=0",
                                             "ProfilePlot.Show=0",
                                             "PowerDensityPlot.Show=0",
                                             "Options.RememberToDialog=1",
                                             "Options.AzimuthWarningDialog=1",
                                             "Options.SpWtsWarningDialog=1",
                                             "Options.BeepPowerDensityMax=1",
                                             "Options.ColorsWarning=1",
                                             "Options.FocusConfirm=1",
                                             "Options.Resolution=1",
                                             "Propagation.PropertyPaneWidth=300",
                                             "Propagation.PropertyPaneHeight=400",
                                             "Propagation.3DSelect=0",
                                             "Propagation.Cursor=0",
                                             "Pointing.Mode=2",
                                             "Pointing.Option=1",
                                             "Pointing.Filter=0",
                                             "Pointing.PropertyPaneWidth=300",
                                             "Pointing.PropertyPaneHeight=400",
                                             "SecMom.PropertyPaneWidth=300",
                                             "SecMom.PropertyPaneHeight=400",
                                             "SecMom.NoiseClip=0",
                                             "SecMom.TruncSize=0",
                                             "SecMom.BkgndSub=0",
                                             "SecMom.DiameterSelect=1",
                                             "SecMom.ProfileSelect=1"};
  EXPECT_EQ(expected, Keys());
}

// The first data set gets values that differ from the defaults and is saved by its destructor. The
// second one loads that file, so a key that is not written or not read shows up as its default.
TEST_F(SettingsFile, RoundTrip) {
  {
    VQSystem s;
    auto* dev = new FakeDevice(&s);
    // Attached before the load, because the load has to tell the device through OnLoadSettings,
    // and just once.
    s.AttachDevice(dev);
    s.LoadSettings();
    EXPECT_EQ(1, dev->CountOf("OnLoadSettings"));
    // The last argument here and in SetLensInfo has no key in the file, so it is not checked after
    // the reload.
    s.SetHeadInfo("Scan Head", 7, "H-0042", 0.0508);
    s.SetLensInfo("Singlet 100 mm", 3, "L-17", 400.25, 1100.0, 12.0);
    s.SetDetectorInfo("pyro detector", 3, "D-3", 1000.0, 12000.0);
    float step = 2.0f;
    ASSERT_EQ(0, s.SetWavelength(632.8, &step, 0));
    s.SetSavedClipLevels(0.1, 0.9);
    // One decimal more than the file keeps, to show the rounding: 1.0055 comes back as 1.006, and
    // 0.8082 below as 0.808.
    s.SetSavedWidthAdjustFactor(1.0055);
    s.SetSavedKEConversion(7, 0.8082);
    s.SetSpecialWeights(1);
    s.SetM2Display(0);
    s.SetPlotColors(0x00FF00, 0x202020);
    s.SetAxisColors(1, 2, 0xFFFFFF);
    s.SetFontName("DejaVu Sans");
    s.SetAlignPaneSize(310, 410);
    s.SelectProfilePlane(1);
    s.SetProfileShow(1);
    s.SetPowerDensityShow(1);
    s.SetRememberToDialog(0);
    s.SetAzimuthWarning(0);
    s.SetSpWtsWarning(0);
    s.SetBeepPowerDensityMax(0);
    s.SetColorsWarning(0);
    s.SetFocusConfirm(0);
    s.SetResolutionCheck(0);
    s.SetPropPaneSize(320, 420);
    s.SetProp3DSelect(2);
    s.SetPropCursor(0, 1);  // only the external flag is written
    s.SetPointingMode(1);
    s.SetPointingOption(2);
    s.SetPointingFilter(3);
    s.SetPointingPaneSize(330, 430);
    s.SetSecMomPaneSize(340, 440);
    s.SetNoiseClip(1);
    s.SetTruncSize(2);
    s.SetBackgroundSub(1);
    s.SetDiameterSelect(2);
  }  // the destructor saves: this data set loaded the file

  // Has no device: reading the settings back does not need one.
  VQSystem r;
  r.LoadSettings();
  std::string name, serial;
  int type = 0;
  double lo = 0, hi = 0;
  r.GetHeadInfo(name, type, serial);
  EXPECT_EQ("Scan Head", name);
  EXPECT_EQ(7, type);
  EXPECT_EQ("H-0042", serial);
  r.GetLensInfo(name, type, serial, lo, hi);
  EXPECT_EQ("Singlet 100 mm", name);
  EXPECT_EQ(3, type);
  EXPECT_EQ("L-17", serial);
  EXPECT_EQ(400.25, lo);
  EXPECT_EQ(1100.0, hi);
  r.GetDetectorInfo(name, type, serial, lo, hi);
  EXPECT_EQ("pyro detector", name);
  EXPECT_EQ(3, type);
  EXPECT_EQ(12000.0, hi);
  double nm = 0, factor = 0;
  r.GetWavelength(nm);
  EXPECT_EQ(632.8, nm);
  r.GetClipLevels(lo, hi);  // the saved copies become the working ones
  EXPECT_EQ(0.1, lo);
  EXPECT_EQ(0.9, hi);
  r.GetWidthAdjustFactor(factor);
  EXPECT_EQ(1.006, factor);  // three decimals in the file
  unsigned char keType = 0;
  r.GetKEConversion(keType, factor);
  EXPECT_EQ(7, keType);
  EXPECT_EQ(0.808, factor);
  // Starts at -1, so a getter that leaves its output alone cannot pass for one that returned 0 or
  // 1.
  auto get = [&](void (VQSystem::*getter)(int&) const) {
    int v = -1;
    (r.*getter)(v);
    return v;
  };
  EXPECT_EQ(1, get(&VQSystem::GetSpecialWeights));
  EXPECT_EQ(0, get(&VQSystem::GetM2Display));
  COLORREF plot = 0, background = 0, x = 0, y = 0, rr = 0;
  r.GetPlotColors(plot, background);
  r.GetAxisColors(x, y, rr);
  EXPECT_EQ(0x00FF00u, plot);
  EXPECT_EQ(0x202020u, background);
  EXPECT_EQ(0xFFFFFFu, rr);
  r.GetFontName(name);
  EXPECT_EQ("DejaVu Sans", name);
  int w = 0, h = 0;
  r.GetAlignPaneSize(w, h);
  // The sums of the four panes are 720, 740, 760 and 780, while the default is 700. Neither a
  // default nor the size of another pane can pass.
  EXPECT_EQ(310 + 410, w + h);
  EXPECT_EQ(1, get(&VQSystem::GetProfilePlane));
  EXPECT_EQ(3, get(&VQSystem::GetPinhole));  // focal plane of a pyroelectric detector
  // These three were never set above. They follow from detector type 3, where an unset detector
  // gives 12, 95 and 609.
  EXPECT_EQ(6, get(&VQSystem::GetGain));
  EXPECT_EQ(96, get(&VQSystem::GetWidth));
  EXPECT_EQ(1353, get(&VQSystem::GetDelay));
  EXPECT_EQ(1, get(&VQSystem::GetProfileShow));
  EXPECT_EQ(1, get(&VQSystem::GetPowerDensityShow));
  // All seven are 1 by default, so a 0 can come only from the file.
  for (auto option :
       {&VQSystem::GetRememberToDialog, &VQSystem::GetAzimuthWarning, &VQSystem::GetSpWtsWarning,
        &VQSystem::GetBeepPowerDensityMax, &VQSystem::GetColorsWarning, &VQSystem::GetFocusConfirm,
        &VQSystem::GetResolutionCheck}) {
    EXPECT_EQ(0, get(option));
  }
  r.GetPropPaneSize(w, h);
  EXPECT_EQ(320 + 420, w + h);
  EXPECT_EQ(2, get(&VQSystem::GetProp3DSelect));
  int ci = 0, ce = 0;
  r.GetPropCursor(ci, ce);
  EXPECT_EQ(1, ci);  // one key turns on both flags
  EXPECT_EQ(1, ce);
  EXPECT_EQ(1, get(&VQSystem::GetPointingMode));
  EXPECT_EQ(2, get(&VQSystem::GetPointingOption));
  EXPECT_EQ(3, get(&VQSystem::GetPointingFilter));
  r.GetPointingPaneSize(w, h);
  EXPECT_EQ(330 + 430, w + h);
  r.GetSecMomPaneSize(w, h);
  EXPECT_EQ(340 + 440, w + h);
  EXPECT_EQ(1, get(&VQSystem::GetNoiseClip));
  EXPECT_EQ(2, get(&VQSystem::GetTruncSize));
  EXPECT_EQ(1, get(&VQSystem::GetBackgroundSub));
  EXPECT_EQ(2, get(&VQSystem::GetDiameterSelect));
}

// A file that an earlier build wrote (every written key away from its default, the
// read-only keys and foreign sections in place) is read and written back unchanged.
TEST_F(SettingsFile, AFileOfAnEarlierBuildIsWrittenBackByteForByte) {
  // The folder macro is joined directly to the file name, so it has to end with a separator.
  const std::string before = TempDir::Read(std::string(VQ_CORE_FIXTURES) + "VantriqPC.ini");
  // An empty fixture would make the comparison at the end say nothing.
  ASSERT_FALSE(before.empty());
  WriteIni(before);
  {
    // The inner block ends with the destructor's save. The values read here are checked first, to
    // show that the file was taken in and not merely left as it was.
    VQSystem s;
    s.LoadSettings();
    int v = 0;
    s.GetLiveDataAverage(v);
    EXPECT_EQ(4, v);
    s.GetAxisOffsetEnabled(v);
    EXPECT_EQ(1, v);
    s.GetProfileSelect(v);
    EXPECT_EQ(3, v);
  }
  // Compares the text itself, so line ends, key order, number formats and foreign sections must
  // all survive a load and save.
  EXPECT_EQ(before, ReadIni());
}

TEST_F(SettingsFile, ForeignKeysCommentsAndReadOnlyKeysAreKept) {
  // Mixes a comment, a key the program does not know, foreign sections and two keys that are read
  // but not written. Wavelength lacks its decimals, so it is the one line here that the save has
  // to change: 1064 becomes 1064.000.
  WriteIni(
      "; settings of this installation\r\n"
      "[Global]\r\n"
      "LiveDataAverage=8\r\n"
      "Custom=kept as it is\r\n"
      "Wavelength=1064\r\n"
      "[WindowSettings]\r\n"
      "Left=12\r\n"
      "[Options]\r\n"
      "AxisOffset=1\r\n"
      "[Tip]\r\n"
      "StartUp=1\r\n"
      "FilePos=120\r\n");
  {
    VQSystem s;
    s.LoadSettings();
    int v = 0;
    s.GetLiveDataAverage(v);
    EXPECT_EQ(8, v);
    s.GetAxisOffsetEnabled(v);
    EXPECT_EQ(1, v);
  }
  const std::string text = ReadIni();
  // Fragments that span several lines also prove that no key was put between a section's header
  // and its own lines.
  for (const char* kept : {"; settings of this installation\r\n", "LiveDataAverage=8\r\n",
                           "Custom=kept as it is\r\n", "[WindowSettings]\r\nLeft=12\r\n", "AxisOffset=1\r\n",
                           "[Tip]\r\nStartUp=1\r\nFilePos=120\r\n", "Wavelength=1064.000\r\n"}) {
    EXPECT_NE(std::string::npos, text.find(kept)) << kept;
  }
}

// Each row loads a small file, checks what a getter then returns and, where a line is given, what
// the next save writes for that key.
TEST_F(SettingsFile, ValuesAsRead) {
  struct Case {
    const char* ini;
    std::function<std::string(const VQSystem&)> get;
    const char* loaded;
    const char* written;  // the key line after a save; empty: not checked
  };
  auto ints = [](void (VQSystem::*g)(int&) const) {
    return [g](const VQSystem& s) {
      int v = -12345;  // stays when the getter has nothing to give
      (s.*g)(v);
      return std::to_string(v);
    };
  };
  auto cursors = [](const VQSystem& s) {
    int internalCursor = -1, externalCursor = -1;
    s.GetPropCursor(internalCursor, externalCursor);
    return std::to_string(internalCursor) + "/" + std::to_string(externalCursor);
  };
  auto font = [](const VQSystem& s) {
    std::string f;
    s.GetFontName(f);
    return f;
  };
  // Returns the working and the saved type together, because the load has to set both.
  auto keType = [](const VQSystem& s) {
    unsigned char t = 0, saved = 0;
    double f = 0;
    s.GetKEConversion(t, f);
    s.GetSavedKEConversion(saved, f);
    return std::to_string(t) + "/" + std::to_string(saved);
  };
  auto average = [](const VQSystem& s) {
    int v = 0;
    s.GetLiveDataAverage(v);
    return std::to_string(v);
  };
  // KEType is kept in one byte, so 300 becomes 300 - 256 = 44 and is written back as 44. Text that
  // is not a number reads as 0, while an empty value gives the default, hence 0 and 1 for MSQRD.
  // An average of 0 is raised to 1. TruncSize=7 is taken as it stands. Detector type 3 gives
  // pinhole 4 with plane 0, against 3 with plane 1 in the round trip. Plane 5 has no pinhole, so
  // the getter leaves -12345, yet the 5 itself is written back.
  const Case cases[] = {
      {"[Global]\r\nKEType=300\r\n", keType, "44/44", "Global.KEType=44"},
      {"[Global]\r\nFont=\r\n", font, "Tahoma", "Global.Font=Tahoma"},
      {"[Global]\r\nFont=Courier New\r\n", font, "Courier New", "Global.Font=Courier New"},
      {"[SecMom]\r\nTruncSize=7\r\n", ints(&VQSystem::GetTruncSize), "7", "SecMom.TruncSize=7"},
      {"[SecMom]\r\nProfileSelect=3\r\n", ints(&VQSystem::GetProfileSelect), "3", "SecMom.ProfileSelect=3"},
      {"[Global]\r\nMSQRD=abc\r\n", ints(&VQSystem::GetM2Display), "0", "Global.MSQRD=0"},
      {"[Global]\r\nMSQRD=\r\n", ints(&VQSystem::GetM2Display), "1", "Global.MSQRD=1"},
      {"[Propagation]\r\nCursor=1\r\n", cursors, "1/1", "Propagation.Cursor=1"},
      {"[Global]\r\nLiveDataAverage=0\r\n", average, "1", ""},
      {"[Detector]\r\nType=2\r\n", ints(&VQSystem::GetGain), "9", ""},
      {"[Detector]\r\nType=3\r\n[ProfilePlot]\r\nPlaneSelected=0\r\n", ints(&VQSystem::GetPinhole), "4", ""},
      {"[ProfilePlot]\r\nPlaneSelected=5\r\n", ints(&VQSystem::GetPinhole), "-12345",
       "ProfilePlot.PlaneSelected=5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    // Replaces what the previous row's data set wrote when it was destroyed.
    WriteIni(c.ini);
    VQSystem s;
    s.LoadSettings();
    EXPECT_EQ(c.loaded, c.get(s));
    if (*c.written) {
      // Saved explicitly, since the destructor's save would come only after the keys are read
      // below.
      s.SaveSettings();
      const auto keys = Keys();
      EXPECT_NE(keys.end(), std::find(keys.begin(), keys.end(), c.written));
    }
  }
}

// Working values can change during a session without becoming the stored settings. The clip levels
// applied here are 0.05 and 0.95, but the file keeps the loaded 0.2 and 0.8, now with three
// decimals. The saved width factor does reach the file, where 0.660445 becomes 0.660, and the
// loaded wavelength 632.8456 becomes 632.846.
TEST_F(SettingsFile, OnlyTheSavedCopiesReachTheFile) {
  WriteIni("[Global]\r\nLoClip=0.2\r\nHiClip=0.8\r\nWavelength=632.8456\r\n");
  {
    VQSystem s;
    s.AttachDevice(new FakeDevice(&s));
    s.LoadSettings();
    s.ApplyClipLevels(0.05, 0.95);  // the working copies
    s.SetSavedWidthAdjustFactor(0.660445);
  }
  const auto keys = Keys();
  for (const char* line : {"Global.LoClip=0.200", "Global.HiClip=0.800", "Global.WidthAdjustFactor=0.660",
                           "Global.Wavelength=632.846"}) {
    EXPECT_NE(keys.end(), std::find(keys.begin(), keys.end(), line)) << line;
  }
}

TEST_F(SettingsFile, NamesCannotAddKeys) {
  {
    VQSystem s;
    s.LoadSettings();
    // Each control character becomes one space, so CR LF leaves two. Written as they are, these
    // strings would add a second Type key to the section and open an [Options] section in the
    // middle of it.
    s.SetHeadInfo("Head\r\nType=99", 1, "S\t1\n[Options]", 0.05);
    s.SetLensInfo("Lens\rName", 2, "L", 1, 2, 0);
  }
  const auto keys = Keys();
  EXPECT_NE(keys.end(), std::find(keys.begin(), keys.end(), "Head.Name=Head  Type=99"));
  EXPECT_NE(keys.end(), std::find(keys.begin(), keys.end(), "Head.Serial=S 1 [Options]"));
  EXPECT_NE(keys.end(), std::find(keys.begin(), keys.end(), "Lens.Name=Lens Name"));
  VQSystem r;
  r.LoadSettings();
  std::string name, serial;
  int type = 0;
  r.GetHeadInfo(name, type, serial);
  // The type is still the 1 that was set, not the 99 carried inside the name.
  EXPECT_EQ(1, type);
}

// The load is what entitles a data set to write. One that holds the contents of an opened file can
// change its settings, here the font, and be destroyed without touching the user's file.
TEST_F(SettingsFile, OnlyADataSetThatLoadedTheFileWritesIt) {
  WriteIni("[Global]\r\nWavelength=1064\r\n; a comment\r\n");
  const std::string before = ReadIni();
  {
    VQSystem fileDataSet;  // the data set of an opened file
    fileDataSet.SetFontName("Other");
  }
  EXPECT_EQ(before, ReadIni());
  {
    VQSystem live;
    live.LoadSettings();
  }
  // Loading and saving alone change this file, because the missing keys are added and 1064 is
  // written as 1064.000.
  EXPECT_NE(before, ReadIni());
}

TEST_F(SettingsFile, AFailedSaveIsReportedOnce) {
  // A folder of that name cannot be opened for writing, so the save is certain to fail on any
  // account.
  std::filesystem::create_directory(Path());  // a folder where the file should be
  int boxes = 0;
  std::string text;
  // The handler refers to local variables, so the previous one has to be put back before the test
  // returns.
  auto previous = vqwin::SetMessageBoxHandler([&](HWND, const std::string& t, const std::string&, UINT) {
    ++boxes;
    text = t;
    return IDOK;
  });
  {
    VQSystem s;
    s.LoadSettings();
  }
  // Put back after the block, because the save and its message box come from the destructor at the
  // closing brace.
  vqwin::SetMessageBoxHandler(previous);
  // Counts the load as well: reading from the blocked path must stay silent, and the failed save
  // may report once, naming the file.
  EXPECT_EQ(1, boxes);
  EXPECT_NE(std::string::npos, text.find("VantriqPC.ini"));
}

}  // namespace
