// The data-file reader: one table of keyed values and numeric rows serves every file type.
// The reader stores into the members directly (no device call, no view update), and what
// it stores stays finite and within its field whatever the file holds.
#include <bitset>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "core/VQDataFile.h"
#include "core/VQSystem.h"
#include "platform/win/crt.h"
#include "platform/win/textfile.h"

namespace {

// A set of sections is one unsigned with a bit for each id, so an id must be smaller than the bit
// width of unsigned. ParseDataLine checks the range before it shifts.
constexpr unsigned Bit(int section) { return 1u << section; }
// ParseDataLine ignores every line of a section whose id is above this one, so a section added
// after it stays unread until this bound moves.
constexpr int kLastSection = VQSECTION_TRANSFORM_RESULTS;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double Dbl(const VQDataFields& f, int n) { return vqwin::CrtAtof(f[n]); }  // finite, saturated

float Flt(const VQDataFields& f, int n) {
  // The clamp comes before the cast because converting a double outside the float range is
  // undefined: 1e300 becomes FLT_MAX.
  const double v = Dbl(f, n);
  return static_cast<float>(v > FLT_MAX ? FLT_MAX : (v < -FLT_MAX ? -FLT_MAX : v));
}

int Int(const VQDataFields& f, int n) { return vqwin::CrtAtoi(f[n]); }  // saturated

// An unsigned 32-bit width: the leading integer, saturated at the ends of its range.
uint32_t Whole(const VQDataFields& f, int n) {
  const std::string& s = f[n];
  std::string::size_type i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  // The sign is consumed here, and a minus only remembered, so that the digit loop starts at the
  // first digit.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t v = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    v = v * 10 + static_cast<uint64_t>(s[i] - '0');
    // Before each step v is at most 2^32, so ten times v plus a digit fits in 64 bits however long
    // the number is. For "5000000000" the last digit takes v from 500000000 to 5000000000, which
    // is pinned at 2^32 and returned as 4294967295.
    if (v > UINT32_MAX) v = UINT32_MAX + 1ull;  // saturate, never overflow
  }
  // The range ends at 0 below, so "-7" gives 0. Text without leading digits also gives 0, because
  // v was never raised.
  if (negative) return 0;
  return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

// Seventeen significant digits are enough to tell any two doubles apart, so a listed value that
// differs from another shows it in the text.
std::string Num(double v) { return vqwin::FormatC("%.17g", v); }
std::string Num(int v) { return std::to_string(v); }

// The element type picks the Num overload, so one call cannot mix int and double. Testing for an
// empty result to place the TAB works because Num returns at least one character.
template <class T>
std::string Join(std::initializer_list<T> values) {
  std::string out;
  for (const T& v : values) {
    if (!out.empty()) out += '\t';
    out += Num(v);
  }
  return out;
}

std::string Triple(const double v[3]) { return Join({v[0], v[1], v[2]}); }

// The second-moment source of a quantity section.
int SecMomSource(int section) {
  // The ids arrive from the keys built by SecMom, whose sections are the two radial and the two DS
  // ones, so the default stands for the relative DS section. A new quantity section needs its own
  // case here.
  switch (section) {
    case VQSECTION_SECMOM_RADIAL_EXTERNAL: return VQSecMomResult::kExternal;
    case VQSECTION_SECMOM_RADIAL_INTERNAL: return VQSecMomResult::kInternal;
    case VQSECTION_SECMOM_DS_ABSOLUTE: return VQSecMomResult::kDSAbsolute;
    default: return VQSecMomResult::kDSRelative;
  }
}

// Line by line over a text-mode file (which has turned CRLF into LF and ends at 0x1A).
class LineReader {
 public:
  // No writer writes a line of more than a few hundred bytes; a longer one is no data file.
  static constexpr size_t kMaxLine = 1 << 20;

  // Holds a reference only: the file must stay open for as long as the reader is used. The reader
  // also reads ahead by up to a buffer, so nobody else should read from the file meanwhile.
  explicit LineReader(CStdioFile& file) : m_file(file) {}

  // The next line without its line end (cut at a NUL, as the framework's line read does);
  // false at the end. A file that ends inside a line throws: it was cut short.
  bool Next(std::string& line) {
    line.clear();
    for (;;) {
      // Refilled only when it is used up. A line that crosses the end of the buffer is put
      // together by several passes of this loop, each appending its part.
      if (m_pos == m_len) {
        m_pos = 0;
        m_len = m_file.Read(m_buffer, sizeof m_buffer);
        if (m_len == 0) {
          // At the end of the file, blank leftovers such as trailing spaces count as a normal end.
          // A last line "12\t34" without its line feed throws instead, since its last number may
          // have lost digits.
          if (TrimDataText(line).empty()) return false;
          throw CFileException(CFileException::endOfFile, -1, m_file.GetFilePath());
        }
      }
      const char* start = m_buffer + m_pos;
      const void* lf = std::memchr(start, '\n', m_len - m_pos);
      const size_t n = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) : m_len - m_pos;
      // Tested before the append, so the line never grows beyond 1048576 characters, even for a
      // file without a single line feed.
      if (line.size() + n > kMaxLine)
        throw CFileException(CFileException::genericException, -1, m_file.GetFilePath());
      line.append(start, n);
      m_pos += static_cast<UINT>(n);
      if (lf) {
        // Steps over the line feed, which was not appended; otherwise the next call would find it
        // again and return an empty line.
        ++m_pos;
        break;
      }
    }
    // Cut only after the whole line has been consumed, so the text behind a NUL is dropped and the
    // next call still starts at the next line.
    const std::string::size_type nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    return true;
  }

 private:
  CStdioFile& m_file;
  char m_buffer[8192];
  // Equal positions mean an empty buffer, so the two zeros make the first call read from the file.
  UINT m_pos = 0, m_len = 0;
};

}  // namespace

// The keys and rows of every section, with what each stores and how it reads back.
struct VQDataFileTable {
  using Apply = std::function<void(VQSystem&, const VQDataFields&, int section)>;
  using List = std::function<std::string(const VQSystem&, int section)>;
  // One keyed value. apply stores the fields of a line, where field 0 is the key and the values
  // start at field 1; list gives the stored member back as text. Both receive the section, because
  // a key shared by several sections may store to a different place for each.
  struct Key {
    unsigned sections;  // Bit() of each section the key belongs to
    const char* key;
    Apply apply;
    List list;
  };
  // A section of numbered rows. apply is called with an index that ParseDataLine has already
  // checked against size, and does no check of its own.
  struct Rows {
    int section;
    int size;  // valid indexes 0..size-1
    std::function<void(VQSystem&, int index, const VQDataFields&)> apply;
    std::function<std::string(const VQSystem&, int index)> list;
  };

  static const std::vector<Key>& Keys();
  static const std::vector<Rows>& AllRows();
  // A null result means that the section holds keyed values. ParseDataLine tries this table first
  // and returns from it, so a key registered for a row section would not be reached.
  static const Rows* RowsOf(int section) {
    for (const Rows& r : AllRows())
      if (r.section == section) return &r;
    return nullptr;
  }
  static void ApplyType(VQSystem& s, int type);
  // The data grabber exchanges the buffer pointers under this lock, so m_front has to be followed
  // while holding it.
  static void SetFrontAzimuth(VQSystem& s, float azimuth) {
    std::lock_guard<std::mutex> lock(s.m_liveLock);
    s.m_front->azimuth = azimuth;
  }
  static float FrontAzimuth(const VQSystem& s) {
    std::lock_guard<std::mutex> lock(s.m_liveLock);
    return s.m_front->azimuth;
  }

  // X, Y, R of a focus result (negated both ways for the external waist location).
  static Key ResultTriple(unsigned sections, const char* key, double (VQFocusResults::*m)[3],
                          bool negated = false) {
    // The member pointer is captured by value, so one lambda body serves every triple. Listing
    // returns the member as it is stored: a negated field of 12.5 is listed as -12.5.
    return {sections, key,
            [m, negated](VQSystem& s, const VQDataFields& f, int) {
              for (int k = 0; k < 3; ++k) {
                // Field k + 1, because field 0 is the key. Subtracting from 0.0 rather than using
                // a unary minus keeps a zero positive, so it is listed as 0 and not as -0.
                const double v = Dbl(f, k + 1);
                (s.m_results.*m)[k] = negated ? 0.0 - v : v;
              }
            },
            [m](const VQSystem& s, int) { return Triple(s.m_results.*m); }};
  }
  static Key ResultValue(unsigned sections, const char* key, double VQFocusResults::*m) {
    return {sections, key, [m](VQSystem& s, const VQDataFields& f, int) { s.m_results.*m = Dbl(f, 1); },
            [m](const VQSystem& s, int) { return Num(s.m_results.*m); }};
  }
  // Second-moment quantities of the section's source, each from its field.
  static Key SecMom(unsigned sections, const char* key,
                    std::vector<std::pair<double (VQSecMomResult::*)[4], int>> fields) {
    // Each pair names a four-element member and the field it comes from. A "KE(16% / 84%)" line
    // with 1.2 and 0.5 in the internal radial section puts 1.2 in m2KE[kInternal] and 0.5 in
    // waistKE[kInternal].
    return {sections, key,
            [fields](VQSystem& s, const VQDataFields& f, int section) {
              const int source = SecMomSource(section);
              // Fields not named in the list are skipped: "Scan Limits" takes field 2 and ignores
              // field 1.
              for (const auto& q : fields) (s.m_secMom.*q.first)[source] = Dbl(f, q.second);
            },
            [fields](const VQSystem& s, int section) {
              std::string out;
              for (const auto& q : fields) {
                if (!out.empty()) out += '\t';
                out += Num((s.m_secMom.*q.first)[SecMomSource(section)]);
              }
              return out;
            }};
  }
  // A text of an identity entry: value 1 as it stands.
  template <class Entry>
  static Key Text(unsigned sections, const char* key, Entry VQSystem::*entry, std::string Entry::*field) {
    // Field 1 is the whole text, because WriteHeader replaces a TAB inside a name or serial number
    // with a space.
    return {sections, key,
            [entry, field](VQSystem& s, const VQDataFields& f, int) { (s.*entry).*field = f[1]; },
            [entry, field](const VQSystem& s, int) { return (s.*entry).*field; }};
  }
  static Key OnOff(unsigned sections, const char* key, int VQSystem::*m) {
    // Only "Off" gives 0; any other text counts as on.
    return {sections, key,
            [m](VQSystem& s, const VQDataFields& f, int) { s.*m = SameText(f[1], "Off") ? 0 : 1; },
            [m](const VQSystem& s, int) { return Num(s.*m); }};
  }
};

// Runs as soon as the Type line is met, before the rest of the file is read. The pane size that
// belongs to the file type is given to all four panes, so they end up equal whichever view shows
// the data.
void VQDataFileTable::ApplyType(VQSystem& s, int type) {
  int w = 0, h = 0;
  switch (type) {
    case VQFILE_FRD: s.GetPropPaneSize(w, h); break;
    case VQFILE_PTD: s.GetPointingPaneSize(w, h); break;
    case VQFILE_SMD: s.GetSecMomPaneSize(w, h); break;
    // The type is a number from the file and may be anything; types without a case of their own
    // use the alignment pane.
    default: s.GetAlignPaneSize(w, h); break;
  }
  s.SetPropPaneSize(w, h);
  s.SetAlignPaneSize(w, h);
  s.SetPointingPaneSize(w, h);
  s.SetSecMomPaneSize(w, h);
  if (type == VQFILE_FRD) s.m_hasResults = 1;
  if (type == VQFILE_PTD) s.m_pointingAuxOption = 1;
  if (type == VQFILE_SMD) {
    // Live acquisition is switched off along with marking the data as present, so the view works
    // on the values from the file.
    s.m_secMomLive = 0;
    s.m_secMomData = 1;
  }
}

const std::vector<VQDataFileTable::Key>& VQDataFileTable::Keys() {
  // Built once, on the first call; the language makes this initialisation safe against concurrent
  // callers. Order matters only between keys of the same text and section, since the first match
  // wins. "2Wo" and "Zo" occur twice, but with different section bits.
  static const std::vector<Key> keys = [] {
    const unsigned header = Bit(VQSECTION_HEADER);
    const unsigned internal = Bit(VQSECTION_INTERNAL_FOCUS_RESULTS);
    const unsigned external = Bit(VQSECTION_EXTERNAL_FOCUS_RESULTS);
    const unsigned transform = Bit(VQSECTION_TRANSFORM_FOCUS_RESULTS);
    const unsigned profile = Bit(VQSECTION_PROFILE_SETTINGS);
    const unsigned secmom = Bit(VQSECTION_SECMOM_SETTINGS);
    const unsigned radial = Bit(VQSECTION_SECMOM_RADIAL_EXTERNAL) | Bit(VQSECTION_SECMOM_RADIAL_INTERNAL);
    const unsigned strehl = Bit(VQSECTION_SECMOM_DS_ABSOLUTE) | Bit(VQSECTION_SECMOM_DS_RELATIVE);
    const unsigned pointing = Bit(VQSECTION_POINTING_SETTINGS);
    using R = VQFocusResults;
    using M = VQSecMomResult;
    std::vector<Key> k = {
        // [HEADER]
        Text(header, "Head S/N", &VQSystem::m_head, &VQHeadInfo::serial),
        Text(header, "Lens Name", &VQSystem::m_lens, &VQLensInfo::name),
        {header, "Lens Type",
         [](VQSystem& s, const VQDataFields& f, int) {
           // A fresh data set's unset type (-1) becomes 1.
           s.m_lens.type = SameText(f[1], "Singlet") ? (s.m_lens.type & 1) : 0;
         },
         [](const VQSystem& s, int) { return Num(s.m_lens.type); }},
        Text(header, "Lens S/N", &VQSystem::m_lens, &VQLensInfo::serial),
        {header, "Det Lambda Limits",
         [](VQSystem& s, const VQDataFields& f, int) {
           s.m_detector.minWavelength = Dbl(f, 1);
           s.m_detector.maxWavelength = Dbl(f, 2);
         },
         [](const VQSystem& s, int) {
           return Join({s.m_detector.minWavelength, s.m_detector.maxWavelength});
         }},
        {header, "Det Type",
         [](VQSystem& s, const VQDataFields& f, int) {
           // A text that matches none of the three leaves the detector type as it was.
           if (SameText(f[1], "Silicon")) s.m_detector.type = 1;
           else if (SameText(f[1], "Germanium")) s.m_detector.type = 2;
           else if (SameText(f[1], "Pyroelectric")) s.m_detector.type = 3;
         },
         [](const VQSystem& s, int) { return Num(s.m_detector.type); }},
        Text(header, "Det S/N", &VQSystem::m_detector, &VQDetectorInfo::serial),
        {header, "Wavelength", [](VQSystem& s, const VQDataFields& f, int) { s.m_wavelength = Dbl(f, 1); },
         [](const VQSystem& s, int) { return Num(s.m_wavelength); }},
        ResultValue(header, "FocalLength", &R::focalLength),
        {header, "Clip Level Low",
         [](VQSystem& s, const VQDataFields& f, int) { s.m_clip[0] = Dbl(f, 1) / 100.0; },
         [](const VQSystem& s, int) { return Num(s.m_clip[0]); }},
        {header, "Clip Level High",
         [](VQSystem& s, const VQDataFields& f, int) { s.m_clip[1] = Dbl(f, 1) / 100.0; },
         [](const VQSystem& s, int) { return Num(s.m_clip[1]); }},
        OnOff(header, "Sp.Wts.", &VQSystem::m_specialWeights),
        {header, "Azimuth",
         [](VQSystem& s, const VQDataFields& f, int) {
           // Narrowed to float once, so the live buffer and the focus results hold the same value.
           // GetLiveAzimuth reads the first and GetAzimuth the second.
           const float azimuth = Flt(f, 1);
           SetFrontAzimuth(s, azimuth);
           s.m_results.azimuth = azimuth;
         },
         [](const VQSystem& s, int) { return Num(static_cast<double>(FrontAzimuth(s))); }},
        {header, "Error",
         [](VQSystem& s, const VQDataFields& f, int) {
           s.m_results.error = Int(f, 1);
           // The message is taken from the last field, wherever it stands. ParseDataLine has
           // rejected lines without fields, so count - 1 is a valid index; on a line with the key
           // alone it is the key itself.
           s.m_errorText = f[f.count - 1];
           // Mirrored into the points because ReadDataFile derives its return value from
           // m_points.error.
           s.m_points.error = s.m_results.error;
         },
         [](const VQSystem& s, int) { return Num(s.m_results.error) + "\t" + s.m_errorText; }},

        // [INTERNAL FOCUS RESULTS] and [EXTERNAL FOCUS RESULTS]
        ResultTriple(internal | external, "M\xB2", &R::m2),
        ResultTriple(internal, "2Wo", &R::int2Wo),
        ResultTriple(internal, "2Wd", &R::int2Wd),
        ResultTriple(internal, "Zo", &R::intZo),
        ResultTriple(internal, "Zr", &R::intZr),
        ResultTriple(internal, "Divergence", &R::intDivergence),
        ResultValue(internal, "Astigmatism(Zoy-Zox)/Zrr", &R::intAstigmatism),
        ResultValue(internal, "Waist Asymmetry(2Woy/2Wox)", &R::intWaistAsymmetry),
        ResultValue(internal, "Div. Asymmetry Thetay/Thetax", &R::intDivAsymmetry),
        ResultTriple(external, "2Wo", &R::ext2Wo),
        ResultTriple(external, "2We", &R::ext2We),
        ResultTriple(external, "Zo", &R::extZo, /*negated=*/true),
        ResultTriple(external, "Zr", &R::extZr),
        ResultTriple(external, "Divergence", &R::extDivergence),
        ResultValue(external, "Astigmatism(Zoy-Zox)/Zrr", &R::extAstigmatism),
        ResultValue(external, "Waist Asymmetry(2Woy/2Wox)", &R::extWaistAsymmetry),
        ResultValue(external, "Div. Asymmetry Thetay/Thetax", &R::extDivAsymmetry),

        // [TRANSFORM FOCUS RESULTS]
        ResultTriple(transform, "E M\xB2", &R::m2),
        ResultTriple(transform, "X 2Wo", &R::ext2Wo),
        ResultTriple(transform, "T Zo*", &R::zoStar),
        ResultTriple(transform, "Gamma", &R::gamma),
        ResultTriple(transform, "I M\xB2", &R::m2),
        ResultTriple(transform, "N 2Wo", &R::int2Wo),
        {transform, "T Zo",
         [](VQSystem& s, const VQDataFields& f, int) {
           for (int a = 0; a < 3; ++a) s.m_results.waistPosition[a] = Int(f, a + 1);
         },
         [](const VQSystem& s, int) {
           const int* p = s.m_results.waistPosition;
           return Join({p[0], p[1], p[2]});
         }},
        ResultTriple(transform, "h1", &R::h1),
        {transform, "WaistLocations",
         [](VQSystem& s, const VQDataFields& f, int) {
           // MoveLens takes its targets -1, -2 and -3 from these three, and the waist tests
           // compare them with the lens position, so they are whole motor counts.
           for (int a = 0; a < 3; ++a) s.m_points.waistLocation[a] = Int(f, a + 1);
         },
         [](const VQSystem& s, int) {
           const int* p = s.m_points.waistLocation;
           return Join({p[0], p[1], p[2]});
         }},

        // [PROFILE SETTINGS]
        {profile, "ProfilePlane",
         [](VQSystem& s, const VQDataFields& f, int) {
           // Every text other than "Focal Plane" selects 0.
           s.m_profilePlane = SameText(f[1], "Focal Plane") ? 1 : 0;
         },
         [](const VQSystem& s, int) { return Num(s.m_profilePlane); }},
        {profile, "Pinhole",
         [](VQSystem& s, const VQDataFields& f, int) {
           static const char* const kPinholes[] = {"10um", "50um", "100um", "500um"};
           // Codes start at 1 while the array starts at 0: "100um" is element 2 and gives code 3.
           // The file has one pinhole for both planes, and an unknown size changes neither.
           for (int code = 1; code <= 4; ++code)
             if (SameText(f[1], kPinholes[code - 1])) s.m_planes[0].pinhole = s.m_planes[1].pinhole = code;
         },
         [](const VQSystem& s, int) {
           return Join({s.m_planes[0].pinhole, s.m_planes[1].pinhole});
         }},

        // [SECMOM SETTINGS]
        {secmom, "TruncLimit",
         [](VQSystem& s, const VQDataFields& f, int) {
           // Three states, so OnOff does not fit here; an unknown word keeps the current setting.
           if (SameText(f[1], "Off")) s.m_truncSize = 0;
           else if (SameText(f[1], "Narrow")) s.m_truncSize = 1;
           else if (SameText(f[1], "Wide")) s.m_truncSize = 2;
         },
         [](const VQSystem& s, int) { return Num(s.m_truncSize); }},
        OnOff(secmom, "NoiseClip", &VQSystem::m_noiseClip),
        OnOff(secmom, "BackgroundSub", &VQSystem::m_bkgndSub),
        {secmom, "TruncStart",
         [](VQSystem& s, const VQDataFields& f, int) { s.m_secMom.truncStart = Int(f, 1); },
         [](const VQSystem& s, int) { return Num(s.m_secMom.truncStart); }},
        {secmom, "TruncStop",
         [](VQSystem& s, const VQDataFields& f, int) { s.m_secMom.truncStop = Int(f, 1); },
         [](const VQSystem& s, int) { return Num(s.m_secMom.truncStop); }},
        {secmom, "Width", [](VQSystem& s, const VQDataFields& f, int) { s.m_secMom.width = Int(f, 1); },
         [](const VQSystem& s, int) { return Num(s.m_secMom.width); }},
        {secmom, "RadialRMSDia",
         [](VQSystem& s, const VQDataFields& f, int) { s.m_secMom.radialRmsDia = Dbl(f, 1); },
         [](const VQSystem& s, int) { return Num(s.m_secMom.radialRmsDia); }},
        {secmom, "LinearRMSDia",
         [](VQSystem& s, const VQDataFields& f, int) { s.m_secMom.linearRmsDia = Dbl(f, 1); },
         [](const VQSystem& s, int) { return Num(s.m_secMom.linearRmsDia); }},

        // The second-moment quantity sections, each into its source's element.
        SecMom(radial, "KE(16% / 84%)", {{&M::m2KE, 1}, {&M::waistKE, 2}}),
        SecMom(radial, "Prof 4 sigma", {{&M::m2Sigma, 1}, {&M::waistSigma, 2}}),
        SecMom(radial | strehl, "Scan Limits", {{&M::scanLimit, 2}}),
        SecMom(radial | strehl, "Trunc Limits", {{&M::truncLimitL, 1}, {&M::truncLimitR, 2}}),
        SecMom(radial | strehl, "Background Sub", {{&M::backgroundL, 1}, {&M::backgroundR, 2}}),
        SecMom(radial, "Loc. of mean", {{&M::meanLocation, 1}}),
        SecMom(radial, "Radial Var", {{&M::radialVarL, 1}, {&M::radialVarR, 2}}),
        SecMom(radial, "L/R Var ratio", {{&M::varRatio, 1}}),
        SecMom(strehl, "Radial D-S Ratio", {{&M::dsRatio, 1}}),
        SecMom(strehl, "(LinearD4sigma/Rad4sigma)", {{&M::d4SigmaRatio, 1}}),
        SecMom(strehl, "User KE to 4sigma conv factor", {{&M::keConvFactor, 1}}),

        // [POINTING SETTINGS]
        {pointing, "Mode",
         [](VQSystem& s, const VQDataFields& f, int) {
           // There is no unset state after this line: whatever is not "Angular" becomes 2. Option
           // below works the same way with "Absolute".
           s.m_pointingMode = SameText(f[1], "Angular") ? 1 : 2;
         },
         [](const VQSystem& s, int) { return Num(s.m_pointingMode); }},
        {pointing, "Option",
         [](VQSystem& s, const VQDataFields& f, int) {
           s.m_pointingOption = SameText(f[1], "Absolute") ? 1 : 2;
         },
         [](const VQSystem& s, int) { return Num(s.m_pointingOption); }},
        {pointing, "Filter",
         [](VQSystem& s, const VQDataFields& f, int) {
           static const char* const kFilters[] = {"None", "95", "90", "80"};
           // Here the code is the array index itself, with 0 for "None": "90" gives 2. An unknown
           // text keeps the filter.
           for (int code = 0; code < 4; ++code)
             if (SameText(f[1], kFilters[code])) s.m_pointingFilter = code;
         },
         [](const VQSystem& s, int) { return Num(s.m_pointingFilter); }},
        {pointing, "Duration",
         [](VQSystem& s, const VQDataFields& f, int) {
           s.m_pointingHours = Int(f, 1);
           s.m_pointingMinutes = Int(f, 2);
         },
         [](const VQSystem& s, int) {
           return Join({s.m_pointingHours, s.m_pointingMinutes});
         }},
        {pointing, "Zo2",
         [](VQSystem& s, const VQDataFields& f, int) { s.m_results.intZo[VQAXIS_R] = Dbl(f, 1); },
         [](const VQSystem& s, int) { return Num(s.m_results.intZo[VQAXIS_R]); }},
        {pointing, "RH1b",
         [](VQSystem& s, const VQDataFields& f, int) { s.m_results.h1[VQAXIS_R] = Dbl(f, 1); },
         [](const VQSystem& s, int) { return Num(s.m_results.h1[VQAXIS_R]); }},
        {pointing, "TransDistance",
         [](VQSystem& s, const VQDataFields& f, int) { s.m_transDistance = Flt(f, 1); },
         [](const VQSystem& s, int) { return Num(static_cast<double>(s.m_transDistance)); }},
    };
    return k;
  }();
  return keys;
}

const std::vector<VQDataFileTable::Rows>& VQDataFileTable::AllRows() {
  // The sizes are the lengths of the target arrays. They are the only bound on an index from a
  // file, so a size must change together with its array.
  static const std::vector<Rows> rows = {
      {VQSECTION_PROFILE_DATA, VQSystem::kProfileSize,
       [](VQSystem& s, int i, const VQDataFields& f) {
         std::lock_guard<std::mutex> lock(s.m_liveLock);
         // Kept modulo 256, like a plain byte store: 300 becomes 44 and -1 becomes 255.
         s.m_front->profile[i] = static_cast<unsigned char>(Int(f, 1) & 0xFF);
       },
       [](const VQSystem& s, int i) {
         std::lock_guard<std::mutex> lock(s.m_liveLock);
         return Num(static_cast<int>(s.m_front->profile[i]));
       }},
      {VQSECTION_INTERNAL_FOCUS_POINTS, VQFOCUS_POINTS,
       [](VQSystem& s, int i, const VQDataFields& f) {
         // Set by the first accepted row; whether all rows arrived is checked in ReadDataFile once
         // the file has ended.
         s.m_hasFocusPoints = 1;
         // X and Y are 16-bit arrays: their values are kept modulo 65536.
         s.m_points.widthX[i] = static_cast<uint16_t>(static_cast<unsigned>(Int(f, 1)) & 0xFFFFu);
         // Going through unsigned gives negative numbers a defined result: -1 becomes 65535, and
         // 70000 becomes 4464.
         s.m_points.widthY[i] = static_cast<uint16_t>(static_cast<unsigned>(Int(f, 2)) & 0xFFFFu);
         // R is 32 bits wide and can exceed the range of int, so it goes through Whole, which
         // saturates instead of wrapping.
         s.m_points.widthR[i] = Whole(f, 3);
       },
       [](const VQSystem& s, int i) {
         const VQFocusPoints& p = s.m_points;
         // The 16-bit widths promote to int and select that Num. An unsigned 32-bit value would be
         // ambiguous between the int and double overloads, hence std::to_string.
         return Num(p.widthX[i]) + "\t" + Num(p.widthY[i]) + "\t" + std::to_string(p.widthR[i]);
       }},
      {VQSECTION_EXTERNAL_FOCUS_POINTS, VQFOCUS_POINTS,
       [](VQSystem& s, int i, const VQDataFields& f) {
         for (int a = 0; a < 3; ++a) {
           // The array interleaves two values per point, the second being the width that RunFocus
           // scans for its maximum. Row 10 of axis 1 puts fields 3 and 4 into elements 20 and 21.
           s.m_points.external[a][2 * i] = Flt(f, 1 + 2 * a);
           s.m_points.external[a][2 * i + 1] = Flt(f, 2 + 2 * a);
         }
       },
       [](const VQSystem& s, int i) {
         std::string out;
         for (int a = 0; a < 3; ++a) {
           if (a) out += '\t';
           out += Num(static_cast<double>(s.m_points.external[a][2 * i])) + "\t" +
                  Num(static_cast<double>(s.m_points.external[a][2 * i + 1]));
         }
         return out;
       }},
      {VQSECTION_SECMOM_RAW_DATA, VQSecMomResult::kRawSize,
       [](VQSystem& s, int i, const VQDataFields& f) { s.m_secMom.raw[i] = Int(f, 1); },
       [](const VQSystem& s, int i) { return Num(s.m_secMom.raw[i]); }},
      {VQSECTION_SECMOM_ADJUSTED_DATA, VQSecMomResult::kAdjustedSize,
       [](VQSystem& s, int i, const VQDataFields& f) { s.m_secMom.adjusted[i] = Int(f, 1); },
       [](const VQSystem& s, int i) { return Num(s.m_secMom.adjusted[i]); }},
      {VQSECTION_SECMOM_OVERLAY_DATA, VQSecMomResult::kOverlaySize,
       [](VQSystem& s, int i, const VQDataFields& f) { s.m_secMom.overlay[i] = Int(f, 1); },
       [](const VQSystem& s, int i) { return Num(s.m_secMom.overlay[i]); }},
  };
  return rows;
}

// Returns the index of a stored row and -1 for everything else, including a key that was applied,
// so -1 is not an error. type is written only by a Type line in the header.
int VQSystem::ParseDataLine(int section, const std::string& line, int& type) {
  // Comes first because Bit() below must not shift by an id outside the known sections. Lines
  // outside any known section end here and are ignored.
  if (section < VQSECTION_HEADER || section > kLastSection) return -1;
  const VQDataFields f = SplitDataLine(line);
  if (f.count == 0) return -1;
  if (const VQDataFileTable::Rows* rows = VQDataFileTable::RowsOf(section)) {
    // Column headings and rules are no rows; no index from a file is used unchecked.
    if (!IsDigit(f[0][0])) return -1;
    const int index = Int(f, 0);
    // Int saturates, so an index with too many digits stays large and is rejected here instead of
    // wrapping into the table.
    if (index < 0 || index >= rows->size) return -1;
    rows->apply(*this, index, f);
    return index;
  }
  // Handled outside the key table because the type must also go back to the caller, which decides
  // by it what a complete file is. For the same reason it does not appear in ListStoredValues.
  if (section == VQSECTION_HEADER && SameText(f[0], "Type")) {
    type = Int(f, 1);
    VQDataFileTable::ApplyType(*this, type);
    return -1;
  }
  for (const VQDataFileTable::Key& k : VQDataFileTable::Keys()) {
    // Both tests are needed: the same text can mean a different member in another section, as "Zr"
    // does for the internal and external results.
    if ((k.sections & Bit(section)) && SameText(f[0], k.key)) {
      k.apply(*this, f, section);
      break;
    }
  }
  return -1;
}

// Reads line by line: a section heading selects where the lines after it go, and ParseDataLine
// stores them. Values are stored as they are read, so when a CFileException leaves this method the
// data set already holds the part before it.
int VQSystem::ReadDataFile(CStdioFile& file, int& type) {
  type = VQFILE_UNKNOWN;
  LineReader lines(file);
  std::string line;
  int section = VQSECTION_NONE;
  unsigned sections = 0;
  // A bit for each row rather than a count, so that a row written twice cannot hide one that is
  // absent.
  std::bitset<VQFOCUS_POINTS> internalRows, externalRows;
  while (lines.Next(line)) {
    const std::string trimmed = TrimDataText(line);
    if (trimmed.empty()) continue;
    if (IsSectionLine(trimmed)) {
      // The section changes even when the id is not positive, so that the lines under an
      // unrecognised heading do not land in the section before it.
      section = SectionIdFromHeader(trimmed);
      if (section > 0) sections |= Bit(section);
      continue;
    }
    const int row = ParseDataLine(section, trimmed, type);
    if (row < 0) continue;
    // The index was checked against VQFOCUS_POINTS, the size of the bitset, so set() cannot throw.
    if (section == VQSECTION_INTERNAL_FOCUS_POINTS) internalRows.set(static_cast<size_t>(row));
    if (section == VQSECTION_EXTERNAL_FOCUS_POINTS) externalRows.set(static_cast<size_t>(row));
  }
  // Every writer writes a focus run whole: a missing section or point row means the file
  // was cut short, and zeros in its place would pass for measured values.
  if (type == VQFILE_FRD) {
    const unsigned needed = Bit(VQSECTION_INTERNAL_FOCUS_RESULTS) | Bit(VQSECTION_EXTERNAL_FOCUS_RESULTS) |
                            Bit(VQSECTION_TRANSFORM_FOCUS_RESULTS) | Bit(VQSECTION_INTERNAL_FOCUS_POINTS) |
                            Bit(VQSECTION_EXTERNAL_FOCUS_POINTS);
    // The section bits cover the keyed results and the bitsets cover the point rows. A result
    // section counts as present by its heading alone; its keys are not checked one by one. Other
    // file types are accepted without this test.
    if ((sections & needed) != needed || !internalRows.all() || !externalRows.all())
      throw CFileException(CFileException::endOfFile, -1, file.GetFilePath());
  }
  // A result of 5 reports a nonzero error number on the points; the values of the file are stored
  // all the same. Without an Error line, the number the data set held before the call decides.
  return m_points.error != 0 ? 5 : 0;
}

// Walks the same tables as the parser, so a key or row section added there is listed without a
// change here, provided its section is selected below for the file type.
std::vector<VQStoredValue> ListStoredValues(const VQSystem& system, int type) {
  if (type == VQFILE_TEXT) return {};  // a settings text is not parsed
  std::vector<int> sections = {VQSECTION_HEADER};
  switch (type) {
    case VQFILE_FRD:
      sections.insert(sections.end(), {VQSECTION_INTERNAL_FOCUS_RESULTS, VQSECTION_EXTERNAL_FOCUS_RESULTS,
                                       VQSECTION_TRANSFORM_FOCUS_RESULTS, VQSECTION_INTERNAL_FOCUS_POINTS,
                                       VQSECTION_EXTERNAL_FOCUS_POINTS});
      break;
    case VQFILE_PRD:
      sections.insert(sections.end(), {VQSECTION_PROFILE_SETTINGS, VQSECTION_PROFILE_DATA});
      break;
    case VQFILE_PTD: sections.push_back(VQSECTION_POINTING_SETTINGS); break;
    case VQFILE_SMD:
      // Relies on the second-moment section ids being consecutive, from the settings to the
      // overlay data.
      for (int s = VQSECTION_SECMOM_SETTINGS; s <= VQSECTION_SECMOM_OVERLAY_DATA; ++s) sections.push_back(s);
      break;
    // Types without a case list the header alone.
    default: break;
  }
  std::vector<VQStoredValue> out;
  for (int section : sections) {
    const std::string name = SectionLine(section);
    if (const VQDataFileTable::Rows* rows = VQDataFileTable::RowsOf(section)) {
      // For rows the index, written in decimal, takes the place of the key.
      for (int i = 0; i < rows->size; ++i) out.push_back({name, std::to_string(i), rows->list(system, i)});
      continue;
    }
    // A key shared by several sections is listed once under each selected one. list gets the
    // section, so a second-moment quantity is read from that section's source.
    for (const VQDataFileTable::Key& k : VQDataFileTable::Keys())
      if (k.sections & Bit(section)) out.push_back({name, k.key, k.list(system, section)});
  }
  return out;
}
