// The settings file "VantriqPC.ini": what the live data set loads at the hardware
// start-up and saves when it is destroyed at exit. Every key is described once, in the
// table below; the construction values of those members, the load and the save all come
// from it.
#include <string>
#include <variant>
#include <vector>

#include "core/VQMessage.h"
#include "core/VQSettingsHelpers.h"
#include "core/VQSystem.h"

namespace {

enum Access : unsigned { kLoad = 1, kSave = 2, kLoadSave = kLoad | kSave };

// A key's member, its default and the member the load also fills (a working copy, a
// second flag), or null. The member's type sets the file's format: a text as it is, an
// int, a colour and a byte with "%d", a double with "%5.3f".
template <class T>
struct Field {
  using Member = T* (*)(VQSystem&);
  Member member;
  T defaultValue;
  Member alsoLoaded;
};

// A key that is missing or empty keeps the default.
void Read(int section, const char* key, std::string& v) {
  std::string text;
  if (IniReadString(section, key, text)) v = text;
}
void Read(int section, const char* key, int& v) { IniReadInt(section, key, v); }
void Read(int section, const char* key, double& v) { IniReadDouble(section, key, v); }
void Read(int section, const char* key, COLORREF& v) {
  int n = static_cast<int>(v);
  IniReadInt(section, key, n);
  v = static_cast<COLORREF>(n);
}
// Kept as its low byte: 300 becomes 44.
void Read(int section, const char* key, unsigned char& v) {
  int n = v;
  IniReadInt(section, key, n);
  v = static_cast<unsigned char>(n & 0xFF);
}

// A line break or TAB in a value would start a new line (and so a new key) in the file.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  }
  return text;
}

int Write(int section, const char* key, const std::string& v) {
  return IniWriteString(section, key, OneLine(v));
}
int Write(int section, const char* key, int v) { return IniWriteInt(section, key, v); }
int Write(int section, const char* key, double v) { return IniWriteDouble(section, key, v); }
int Write(int section, const char* key, COLORREF v) { return IniWriteInt(section, key, static_cast<int>(v)); }
int Write(int section, const char* key, unsigned char v) { return IniWriteInt(section, key, v); }

}  // namespace

struct VQSystem::SettingKey {
  int section;
  const char* key;
  unsigned access;
  std::variant<Field<std::string>, Field<int>, Field<unsigned char>, Field<COLORREF>, Field<double>> field;
};

namespace {

using Key = VQSystem::SettingKey;

template <class T>
Key Make(int section, const char* key, T defaultValue, typename Field<T>::Member member, unsigned access,
         typename Field<T>::Member alsoLoaded) {
  return Key{section, key, access, Field<T>{member, defaultValue, alsoLoaded}};
}

Key Text(int section, const char* key, const char* defaultValue, Field<std::string>::Member member) {
  return Make<std::string>(section, key, defaultValue, member, kLoadSave, nullptr);
}
Key Int(int section, const char* key, int defaultValue, Field<int>::Member member,
        unsigned access = kLoadSave, Field<int>::Member alsoLoaded = nullptr) {
  return Make<int>(section, key, defaultValue, member, access, alsoLoaded);
}
Key Double(int section, const char* key, double defaultValue, Field<double>::Member member,
           Field<double>::Member alsoLoaded = nullptr) {
  return Make<double>(section, key, defaultValue, member, kLoadSave, alsoLoaded);
}
Key Colour(int section, const char* key, COLORREF defaultValue, Field<COLORREF>::Member member) {
  return Make<COLORREF>(section, key, defaultValue, member, kLoadSave, nullptr);
}
Key Byte(int section, const char* key, unsigned char defaultValue, Field<unsigned char>::Member member,
         Field<unsigned char>::Member alsoLoaded) {
  return Make<unsigned char>(section, key, defaultValue, member, kLoadSave, alsoLoaded);
}

}  // namespace

// In the order the file is written; a key that is only loaded stands where the load reads
// it. Where the load fills two members, the first one is saved. The sections are named in
// IniSectionName.
const std::vector<VQSystem::SettingKey>& VQSystem::SettingKeys() {
  using S = VQSystem;
  constexpr int kPaneWidth = 300, kPaneHeight = 400;  // every mode's property pane, pixels
  static const std::vector<SettingKey> keys = {
      Text(VQINI_HEAD, "Serial", "", [](S& s) { return &s.m_head.serial; }),
      Int(VQINI_HEAD, "Type", -1, [](S& s) { return &s.m_head.type; }),
      Text(VQINI_HEAD, "Name", "", [](S& s) { return &s.m_head.name; }),

      Text(VQINI_LENS, "Serial", "", [](S& s) { return &s.m_lens.serial; }),
      Int(VQINI_LENS, "Type", -1, [](S& s) { return &s.m_lens.type; }),
      Text(VQINI_LENS, "Name", "", [](S& s) { return &s.m_lens.name; }),
      Double(VQINI_LENS, "MinWavelength", -1.0, [](S& s) { return &s.m_lens.minWavelength; }),
      Double(VQINI_LENS, "MaxWavelength", -1.0, [](S& s) { return &s.m_lens.maxWavelength; }),

      Text(VQINI_DETECTOR, "Serial", "", [](S& s) { return &s.m_detector.serial; }),
      Int(VQINI_DETECTOR, "Type", -1, [](S& s) { return &s.m_detector.type; }),
      Text(VQINI_DETECTOR, "Name", "", [](S& s) { return &s.m_detector.name; }),
      Double(VQINI_DETECTOR, "MinWavelength", -1.0, [](S& s) { return &s.m_detector.minWavelength; }),
      Double(VQINI_DETECTOR, "MaxWavelength", -1.0, [](S& s) { return &s.m_detector.maxWavelength; }),

      Double(VQINI_GLOBAL, "Wavelength", -1.0, [](S& s) { return &s.m_wavelength; }),
      Double(
          VQINI_GLOBAL, "LoClip", 0.16, [](S& s) { return &s.m_savedClip[0]; },
          [](S& s) { return &s.m_clip[0]; }),
      Double(
          VQINI_GLOBAL, "HiClip", 0.84, [](S& s) { return &s.m_savedClip[1]; },
          [](S& s) { return &s.m_clip[1]; }),
      Double(
          VQINI_GLOBAL, "WidthAdjustFactor", 1.0, [](S& s) { return &s.m_savedWidthAdjust; },
          [](S& s) { return &s.m_widthAdjust; }),
      Byte(
          VQINI_GLOBAL, "KEType", 0, [](S& s) { return &s.m_savedKEType; }, [](S& s) { return &s.m_keType; }),
      Double(
          VQINI_GLOBAL, "KEConversionFactor", 0.0, [](S& s) { return &s.m_savedKEFactor; },
          [](S& s) { return &s.m_keFactor; }),
      Int(VQINI_GLOBAL, "SpecialWeights", 0, [](S& s) { return &s.m_specialWeights; }),
      Int(VQINI_GLOBAL, "MSQRD", 1, [](S& s) { return &s.m_msqrd; }),
      Colour(VQINI_GLOBAL, "PlotColor", 16777215, [](S& s) { return &s.m_colorPlot; }),  // white
      Colour(VQINI_GLOBAL, "BkgndColor", 0, [](S& s) { return &s.m_colorBkgnd; }),       // black
      Colour(VQINI_GLOBAL, "XColor", 255, [](S& s) { return &s.m_colorX; }),             // red
      Colour(VQINI_GLOBAL, "YColor", 65535, [](S& s) { return &s.m_colorY; }),           // yellow
      Colour(VQINI_GLOBAL, "RColor", 16776960, [](S& s) { return &s.m_colorR; }),        // cyan
      Text(VQINI_GLOBAL, "Font", "Tahoma", [](S& s) { return &s.m_fontName; }),
      Int(
          VQINI_GLOBAL, "LiveDataAverage", 1, [](S& s) { return &s.m_liveDataAverage; }, kLoad),
      Int(
          VQINI_GLOBAL, "SleepModeTimer", 0, [](S& s) { return &s.m_sleepModeTimer; }, kSave),

      Int(VQINI_ALIGNMENTPLOT, "PropertyPaneWidth", kPaneWidth, [](S& s) { return &s.m_alignPane[0]; }),
      Int(VQINI_ALIGNMENTPLOT, "PropertyPaneHeight", kPaneHeight, [](S& s) { return &s.m_alignPane[1]; }),
      Int(VQINI_PROFILEPLOT, "PlaneSelected", 0, [](S& s) { return &s.m_profilePlane; }),
      Int(VQINI_POWERDENSITYPLOT, "Show", 0, [](S& s) { return &s.m_powerDensityShow; }),
      Int(VQINI_PROFILEPLOT, "Show", 0, [](S& s) { return &s.m_profileShow; }),

      Int(VQINI_OPTIONS, "RememberToDialog", 1, [](S& s) { return &s.m_options[0]; }),
      Int(VQINI_OPTIONS, "AzimuthWarningDialog", 1, [](S& s) { return &s.m_options[1]; }),
      Int(VQINI_OPTIONS, "SpWtsWarningDialog", 1, [](S& s) { return &s.m_options[2]; }),
      Int(VQINI_OPTIONS, "BeepPowerDensityMax", 1, [](S& s) { return &s.m_options[3]; }),
      Int(VQINI_OPTIONS, "ColorsWarning", 1, [](S& s) { return &s.m_options[4]; }),
      Int(VQINI_OPTIONS, "FocusConfirm", 1, [](S& s) { return &s.m_options[5]; }),
      Int(VQINI_OPTIONS, "Resolution", 1, [](S& s) { return &s.m_options[6]; }),
      Int(
          VQINI_OPTIONS, "AxisOffset", 0, [](S& s) { return &s.m_options[7]; }, kLoad),

      Int(VQINI_PROPAGATION, "PropertyPaneWidth", kPaneWidth, [](S& s) { return &s.m_propPane[0]; }),
      Int(VQINI_PROPAGATION, "PropertyPaneHeight", kPaneHeight, [](S& s) { return &s.m_propPane[1]; }),
      Int(VQINI_PROPAGATION, "3DSelect", 0, [](S& s) { return &s.m_prop3DSelect; }),
      Int(
          VQINI_PROPAGATION, "Cursor", 0, [](S& s) { return &s.m_externalCursor; }, kLoadSave,
          [](S& s) { return &s.m_internalCursor; }),

      Int(VQINI_POINTING, "Mode", 2, [](S& s) { return &s.m_pointingMode; }),
      Int(VQINI_POINTING, "Option", 1, [](S& s) { return &s.m_pointingOption; }),
      Int(VQINI_POINTING, "Filter", 0, [](S& s) { return &s.m_pointingFilter; }),
      Int(VQINI_POINTING, "PropertyPaneWidth", kPaneWidth, [](S& s) { return &s.m_pointingPane[0]; }),
      Int(VQINI_POINTING, "PropertyPaneHeight", kPaneHeight, [](S& s) { return &s.m_pointingPane[1]; }),

      Int(VQINI_SECMOM, "PropertyPaneWidth", kPaneWidth, [](S& s) { return &s.m_secMomPane[0]; }),
      Int(VQINI_SECMOM, "PropertyPaneHeight", kPaneHeight, [](S& s) { return &s.m_secMomPane[1]; }),
      Int(VQINI_SECMOM, "NoiseClip", 0, [](S& s) { return &s.m_noiseClip; }),
      Int(VQINI_SECMOM, "TruncSize", 0, [](S& s) { return &s.m_truncSize; }),
      Int(VQINI_SECMOM, "BkgndSub", 0, [](S& s) { return &s.m_bkgndSub; }),
      Int(VQINI_SECMOM, "DiameterSelect", 1, [](S& s) { return &s.m_diameterSelect; }),
      Int(VQINI_SECMOM, "ProfileSelect", 1, [](S& s) { return &s.m_profileSelect; }),
  };
  return keys;
}

void VQSystem::ApplySettingDefaults() {
  for (const SettingKey& k : SettingKeys()) {
    std::visit(
        [this](const auto& f) {
          *f.member(*this) = f.defaultValue;
          if (f.alsoLoaded) *f.alsoLoaded(*this) = f.defaultValue;
        },
        k.field);
  }
}

void VQSystem::LoadSettings() {
  m_settingsLoaded = 1;
  WithDevice(0, [](VQDevice& d) { return d.OnLoadSettings(); });

  for (const SettingKey& k : SettingKeys()) {
    if (!(k.access & kLoad)) continue;
    std::visit(
        [&](const auto& f) {
          auto value = f.defaultValue;
          Read(k.section, k.key, value);
          *f.member(*this) = value;
          if (f.alsoLoaded) *f.alsoLoaded(*this) = value;
        },
        k.field);
  }

  // The drawing resources take the colours and the font as they are loaded.
  SetPlotColors(m_colorPlot, m_colorBkgnd);
  SetAxisColors(m_colorX, m_colorY, m_colorR);
  SetFontName(m_fontName);

  // The plane settings are derived from the detector just loaded, never stored.
  int maxGain = 12;
  GetMaxGain(maxGain);
  const bool pyro = IsPyroelectric() != 0;
  m_planes[0] = VQPlaneSettings{pyro ? 4 : 2, 95, maxGain, 609};
  m_planes[1] = VQPlaneSettings{pyro ? 3 : 1, 96, maxGain, 1353};
}

void VQSystem::SaveSettings() {
  // A failed key does not stop the save; the failures are reported once at its end.
  int failures = 0;
  for (const SettingKey& k : SettingKeys()) {
    if (!(k.access & kSave)) continue;
    std::visit([&](const auto& f) { failures += Write(k.section, k.key, *f.member(*this)) == 0 ? 1 : 0; },
               k.field);
  }
  if (failures > 0) {
    ShowMessageText("The settings could not be saved to VantriqPC.ini.", MB_OK | MB_ICONEXCLAMATION,
                    VQMSG_NOHELP, VQMSG_SHOW | VQMSG_LOG);
  }
}
