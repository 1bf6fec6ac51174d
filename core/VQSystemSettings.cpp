// The settings file "VantriqPC.ini": what the live data set loads at the hardware
// start-up and saves when it is destroyed at exit.
#include <string>

#include "core/VQMessage.h"
#include "core/VQSettingsHelpers.h"
#include "core/VQSystem.h"

namespace {

constexpr int kLens = VQINI_LENS;
constexpr int kHead = VQINI_HEAD;
constexpr int kDetector = VQINI_DETECTOR;
constexpr int kGlobal = VQINI_GLOBAL;
constexpr int kAlignmentPlot = VQINI_ALIGNMENTPLOT;
constexpr int kProfilePlot = VQINI_PROFILEPLOT;
constexpr int kPowerDensityPlot = VQINI_POWERDENSITYPLOT;
constexpr int kOptions = VQINI_OPTIONS;
constexpr int kPropagation = VQINI_PROPAGATION;
constexpr int kPointing = VQINI_POINTING;
constexpr int kSecMom = VQINI_SECMOM;

const char* const kOptionKeys[8] = {
    "RememberToDialog", "AzimuthWarningDialog", "SpWtsWarningDialog", "BeepPowerDensityMax",
    "ColorsWarning",    "FocusConfirm",         "Resolution",         "AxisOffset"};

int ReadInt(int section, const char* key, int defaultValue) {
  int v = defaultValue;
  IniReadInt(section, key, v);
  return v;
}

double ReadDouble(int section, const char* key, double defaultValue) {
  double v = defaultValue;
  IniReadDouble(section, key, v);
  return v;
}

std::string ReadString(int section, const char* key) {
  std::string v;
  IniReadString(section, key, v);
  return v;
}

// A line break or TAB in a value would start a new line (and so a new key) in the file.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return text;
}

// Counts the writes that failed, so that the save can say so once at its end.
class Writer {
 public:
  void String(int section, const char* key, const std::string& value) {
    Count(IniWriteString(section, key, OneLine(value)));
  }
  void Int(int section, const char* key, int value) { Count(IniWriteInt(section, key, value)); }
  void Double(int section, const char* key, double value) { Count(IniWriteDouble(section, key, value)); }
  int Failures() const { return m_failures; }

 private:
  void Count(int answer) {
    if (answer == 0) ++m_failures;
  }
  int m_failures = 0;
};

}  // namespace

void VQSystem::LoadSettings() {
  m_settingsLoaded = 1;
  WithDevice(0, [](VQDevice& d) { return d.OnLoadSettings(); });

  m_head.serial = ReadString(kHead, "Serial");
  m_head.type = ReadInt(kHead, "Type", -1);
  m_head.name = ReadString(kHead, "Name");
  m_lens.serial = ReadString(kLens, "Serial");
  m_lens.type = ReadInt(kLens, "Type", -1);
  m_lens.name = ReadString(kLens, "Name");
  m_lens.minWavelength = ReadDouble(kLens, "MinWavelength", -1.0);
  m_lens.maxWavelength = ReadDouble(kLens, "MaxWavelength", -1.0);
  m_detector.serial = ReadString(kDetector, "Serial");
  m_detector.type = ReadInt(kDetector, "Type", -1);
  m_detector.name = ReadString(kDetector, "Name");
  m_detector.minWavelength = ReadDouble(kDetector, "MinWavelength", -1.0);
  m_detector.maxWavelength = ReadDouble(kDetector, "MaxWavelength", -1.0);

  m_wavelength = ReadDouble(kGlobal, "Wavelength", -1.0);
  m_clip[0] = ReadDouble(kGlobal, "LoClip", 0.16);
  m_clip[1] = ReadDouble(kGlobal, "HiClip", 0.84);
  m_savedClip[0] = m_clip[0];
  m_savedClip[1] = m_clip[1];
  m_widthAdjust = m_savedWidthAdjust = ReadDouble(kGlobal, "WidthAdjustFactor", 1.0);
  // The type is kept as its low byte: 300 becomes 44.
  m_keType = m_savedKEType = static_cast<unsigned char>(ReadInt(kGlobal, "KEType", 0) & 0xFF);
  m_keFactor = m_savedKEFactor = ReadDouble(kGlobal, "KEConversionFactor", 0.0);
  m_specialWeights = ReadInt(kGlobal, "SpecialWeights", 0);
  m_msqrd = ReadInt(kGlobal, "MSQRD", 1);
  const COLORREF plot = static_cast<COLORREF>(ReadInt(kGlobal, "PlotColor", 16777215));
  const COLORREF background = static_cast<COLORREF>(ReadInt(kGlobal, "BkgndColor", 0));
  const COLORREF x = static_cast<COLORREF>(ReadInt(kGlobal, "XColor", 255));
  const COLORREF y = static_cast<COLORREF>(ReadInt(kGlobal, "YColor", 65535));
  const COLORREF r = static_cast<COLORREF>(ReadInt(kGlobal, "RColor", 16776960));
  std::string font = ReadString(kGlobal, "Font");
  if (font.empty()) font = "Tahoma";
  m_liveDataAverage = ReadInt(kGlobal, "LiveDataAverage", 1);

  SetPlotColors(plot, background);
  SetAxisColors(x, y, r);
  SetFontName(font);

  m_alignPane[0] = ReadInt(kAlignmentPlot, "PropertyPaneWidth", 300);
  m_alignPane[1] = ReadInt(kAlignmentPlot, "PropertyPaneHeight", 400);
  m_profilePlane = ReadInt(kProfilePlot, "PlaneSelected", 0);

  // The plane settings are derived from the detector, never stored.
  int maxGain = 12;
  GetMaxGain(maxGain);
  const bool pyro = IsPyroelectric() != 0;
  m_planes[0] = VQPlaneSettings{pyro ? 4 : 2, 95, maxGain, 609};
  m_planes[1] = VQPlaneSettings{pyro ? 3 : 1, 96, maxGain, 1353};

  m_powerDensityShow = ReadInt(kPowerDensityPlot, "Show", 0);
  m_profileShow = ReadInt(kProfilePlot, "Show", 0);
  for (int i = 0; i < 8; ++i) m_options[i] = ReadInt(kOptions, kOptionKeys[i], i < 7 ? 1 : 0);
  m_propPane[0] = ReadInt(kPropagation, "PropertyPaneWidth", 300);
  m_propPane[1] = ReadInt(kPropagation, "PropertyPaneHeight", 400);
  m_prop3DSelect = ReadInt(kPropagation, "3DSelect", 0);
  m_externalCursor = m_internalCursor = ReadInt(kPropagation, "Cursor", 0);
  m_pointingMode = ReadInt(kPointing, "Mode", 2);
  m_pointingOption = ReadInt(kPointing, "Option", 1);
  m_pointingFilter = ReadInt(kPointing, "Filter", 0);
  m_pointingPane[0] = ReadInt(kPointing, "PropertyPaneWidth", 300);
  m_pointingPane[1] = ReadInt(kPointing, "PropertyPaneHeight", 400);
  m_secMomPane[0] = ReadInt(kSecMom, "PropertyPaneWidth", 300);
  m_secMomPane[1] = ReadInt(kSecMom, "PropertyPaneHeight", 400);
  m_noiseClip = ReadInt(kSecMom, "NoiseClip", 0);
  m_truncSize = ReadInt(kSecMom, "TruncSize", 0);
  m_bkgndSub = ReadInt(kSecMom, "BkgndSub", 0);
  m_diameterSelect = ReadInt(kSecMom, "DiameterSelect", 1);
  m_profileSelect = ReadInt(kSecMom, "ProfileSelect", 1);
}

void VQSystem::SaveSettings() {
  Writer w;
  w.String(kHead, "Serial", m_head.serial);
  w.Int(kHead, "Type", m_head.type);
  w.String(kHead, "Name", m_head.name);
  w.String(kLens, "Serial", m_lens.serial);
  w.Int(kLens, "Type", m_lens.type);
  w.String(kLens, "Name", m_lens.name);
  w.Double(kLens, "MinWavelength", m_lens.minWavelength);
  w.Double(kLens, "MaxWavelength", m_lens.maxWavelength);
  w.String(kDetector, "Serial", m_detector.serial);
  w.Int(kDetector, "Type", m_detector.type);
  w.String(kDetector, "Name", m_detector.name);
  w.Double(kDetector, "MinWavelength", m_detector.minWavelength);
  w.Double(kDetector, "MaxWavelength", m_detector.maxWavelength);

  w.Double(kGlobal, "Wavelength", m_wavelength);
  w.Double(kGlobal, "LoClip", m_savedClip[0]);
  w.Double(kGlobal, "HiClip", m_savedClip[1]);
  w.Double(kGlobal, "WidthAdjustFactor", m_savedWidthAdjust);
  w.Int(kGlobal, "KEType", m_savedKEType);
  w.Double(kGlobal, "KEConversionFactor", m_savedKEFactor);
  w.Int(kGlobal, "SpecialWeights", m_specialWeights);
  w.Int(kGlobal, "MSQRD", m_msqrd);
  w.Int(kGlobal, "PlotColor", static_cast<int>(m_colorPlot));
  w.Int(kGlobal, "BkgndColor", static_cast<int>(m_colorBkgnd));
  w.Int(kGlobal, "XColor", static_cast<int>(m_colorX));
  w.Int(kGlobal, "YColor", static_cast<int>(m_colorY));
  w.Int(kGlobal, "RColor", static_cast<int>(m_colorR));
  w.String(kGlobal, "Font", m_fontName);
  w.Int(kGlobal, "SleepModeTimer", m_sleepModeTimer);

  w.Int(kAlignmentPlot, "PropertyPaneWidth", m_alignPane[0]);
  w.Int(kAlignmentPlot, "PropertyPaneHeight", m_alignPane[1]);
  w.Int(kProfilePlot, "PlaneSelected", m_profilePlane);
  w.Int(kPowerDensityPlot, "Show", m_powerDensityShow);
  w.Int(kProfilePlot, "Show", m_profileShow);
  for (int i = 0; i < 7; ++i) w.Int(kOptions, kOptionKeys[i], m_options[i]);  // AxisOffset is never written
  w.Int(kPropagation, "PropertyPaneWidth", m_propPane[0]);
  w.Int(kPropagation, "PropertyPaneHeight", m_propPane[1]);
  w.Int(kPropagation, "3DSelect", m_prop3DSelect);
  w.Int(kPropagation, "Cursor", m_externalCursor);
  w.Int(kPointing, "Mode", m_pointingMode);
  w.Int(kPointing, "Option", m_pointingOption);
  w.Int(kPointing, "Filter", m_pointingFilter);
  w.Int(kPointing, "PropertyPaneWidth", m_pointingPane[0]);
  w.Int(kPointing, "PropertyPaneHeight", m_pointingPane[1]);
  w.Int(kSecMom, "PropertyPaneWidth", m_secMomPane[0]);
  w.Int(kSecMom, "PropertyPaneHeight", m_secMomPane[1]);
  w.Int(kSecMom, "NoiseClip", m_noiseClip);
  w.Int(kSecMom, "TruncSize", m_truncSize);
  w.Int(kSecMom, "BkgndSub", m_bkgndSub);
  w.Int(kSecMom, "DiameterSelect", m_diameterSelect);
  w.Int(kSecMom, "ProfileSelect", m_profileSelect);

  if (w.Failures() > 0) {
    // One report for the whole save, however many keys failed.
    ShowMessageText("The settings could not be saved to VantriqPC.ini.", MB_OK | MB_ICONEXCLAMATION,
                    VQMSG_NOHELP, VQMSG_SHOW | VQMSG_LOG);
  }
}
