/*
 * One table of keys drives both the reading and the writing of scenario text. Each entry ties a
 * section and name to a setter and a getter for a Scenario member, built by small factories for
 * reals, integers, flags and enums. ParseScenario looks each line up in the table, applies it to a
 * copy, and hands the copy over once Plausible accepts the whole. LoadScenarioFile feeds it a
 * file's text, and FormatScenario walks the same table in order to write one.
 */
#include "headsim/scenario.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

namespace headsim {
namespace {

// Text of nothing but white space ends with a equal to b and gives an empty string. The casts
// matter because isspace is undefined for negative char values.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Section names, keys, flags and enum values pass through here before they are compared, so their
// case does not matter in a file.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Numbers in the C locale whatever the process locale says.
bool ParseDouble(const std::string& text, double* out) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  // Empty text and text that starts with no number fail here, and so do values that are not
  // finite. The output stays untouched on failure.
  if (in.fail() || !std::isfinite(v)) return false;
  in >> std::ws;
  // The whole text must be used up, so "1.5mm" is refused. The end is tested rather than the fail
  // bit, which skipping white space at the end of the text may set.
  if (!in.eof()) return false;
  *out = v;
  return true;
}

bool ParseInt(const std::string& text, long lo, long hi, long* out) {
  // strtol reads empty text as 0 and leaves end on the terminator, which would pass the checks
  // below.
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it, so an old error would otherwise be taken
  // for a new one.
  errno = 0;
  char* end = nullptr;
  // Base 0 also reads a leading 0 without x as octal: "0x1003" gives 4099 and "010" gives 8.
  long v = std::strtol(text.c_str(), &end, 0);  // decimal or 0x hex
  if (errno || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// The shortest text that reads back to the same double.
std::string FormatDouble(double v) {
  // 260.0788 prints as 260.079 with 6 digits, which reads back differently, and as 260.0788 with
  // 7, which is returned. Seventeen digits are enough for a double, so the loop ends there at the
  // latest; infinities and NaN, which ParseDouble refuses, also leave that way.
  for (int precision = 6;; ++precision) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(precision);
    out << v;
    double back = 0;
    if (precision >= 17 || (ParseDouble(out.str(), &back) && back == v)) return out.str();
  }
}

// Links the text of an enum value in a file to the value itself. The name must be lower case,
// since Enum compares it with lowered input.
template <typename E>
struct Choice {
  const char* name;
  E value;
};

// Section and name must be lower case, because ParseScenario lowers the file's text before
// comparing. The setter returns false to refuse a value and leaves the scenario as it was in that
// case.
struct Key {
  const char* section;
  const char* name;
  std::function<bool(Scenario&, const std::string&)> set;
  std::function<std::string(const Scenario&)> get;  // "": not written
};

// Takes a finite number of whatever size. Limits on a real value, where there are some, are set in
// Plausible.
Key Real(const char* section, const char* name, double Scenario::*member) {
  return {section, name, [member](Scenario& s, const std::string& v) { return ParseDouble(v, &(s.*member)); },
          [member](const Scenario& s) { return FormatDouble(s.*member); }};
}

// axes 1 X, 2 Y, 3 both. A round value (X equal to Y) is written with the key for both
// axes, a different one with the two keys of its axes; the getter answers "" to skip.
Key AxisReal(const char* section, const char* name, int axes, double AxisBeam::*member) {
  return {section, name,
          [axes, member](Scenario& s, const std::string& v) {
            double d = 0;
            // Parsing into a local first keeps both axes unchanged when the text is bad.
            if (!ParseDouble(v, &d)) return false;
            if (axes & 1) s.x.*member = d;
            if (axes & 2) s.y.*member = d;
            return true;
          },
          [axes, member](const Scenario& s) {
            bool round = s.x.*member == s.y.*member;
            // With w0 0.5 on both axes, w0_mm answers "0.5" while w0_x_mm and w0_y_mm answer "".
            // With 0.5 and 0.55 it is the other way round. Each quantity is judged alone, so a
            // beam may share its w0 and still differ in zo.
            if ((axes == 3) != round) return std::string();
            return FormatDouble(axes == 2 ? s.y.*member : s.x.*member);
          }};
}

// The limits are inclusive and are checked on the long value before the cast, so they must fit the
// member's type or the cast could change the number.
template <typename T>
Key Integer(const char* section, const char* name, T Scenario::*member, long lo, long hi) {
  return {section, name,
          [member, lo, hi](Scenario& s, const std::string& v) {
            long n = 0;
            if (!ParseInt(v, lo, hi, &n)) return false;
            s.*member = static_cast<T>(n);
            return true;
          },
          [member](const Scenario& s) { return std::to_string(static_cast<long>(s.*member)); }};
}

// Reads several spellings but writes 1 or 0, so a file's "yes" comes back as "1".
Key Flag(const char* section, const char* name, bool Scenario::*member) {
  return {section, name,
          [member](Scenario& s, const std::string& v) {
            std::string l = Lower(v);
            if (l == "1" || l == "yes" || l == "true" || l == "on") {
              s.*member = true;
              return true;
            }
            if (l == "0" || l == "no" || l == "false" || l == "off") {
              s.*member = false;
              return true;
            }
            return false;
          },
          [member](const Scenario& s) { return std::string(s.*member ? "1" : "0"); }};
}

template <typename E, size_t N>
Key Enum(const char* section, const char* name, E Scenario::*member, const Choice<E> (&choices)[N]) {
  // The closures keep their own copy of the choices, so they do not depend on the array passed in.
  std::vector<Choice<E>> list(choices, choices + N);
  return {section, name,
          [member, list](Scenario& s, const std::string& v) {
            std::string l = Lower(v);
            for (const auto& c : list)
              if (l == c.name) {
                s.*member = c.value;
                return true;
              }
            return false;
          },
          [member, list](const Scenario& s) {
            for (const auto& c : list)
              if (c.value == s.*member) return std::string(c.name);
            // A value with no name in the table is left out by FormatScenario, as an empty answer
            // means skip.
            return std::string();
          }};
}

const Choice<DetectorKind> kDetectors[] = {{"silicon", DetectorKind::Silicon},
                                           {"germanium", DetectorKind::Germanium},
                                           {"pyro", DetectorKind::Pyro},
                                           {"none", DetectorKind::None}};
const Choice<Caustic> kCaustics[] = {{"rigid", Caustic::Rigid}, {"physical", Caustic::Physical}};
const Choice<Plane1Timing> kTimings[] = {{"late", Plane1Timing::Late}, {"gap", Plane1Timing::Gap}};
const Choice<MemoryKind> kMemories[] = {{"standard", MemoryKind::Standard}, {"blank", MemoryKind::Blank}};
const Choice<AccessoryKind> kAccessories[] = {
    {"none", AccessoryKind::None}, {"lens", AccessoryKind::Lens}, {"detector", AccessoryKind::Detector}};

// The table is built on the first call and then shared, so pointers to its entries stay valid. Its
// order is the order of the written file. Keys of one section must stay together, or
// FormatScenario would write that section's heading twice.
const std::vector<Key>& Keys() {
  static const std::vector<Key> keys = [] {
    std::vector<Key> k;
    // The name is free text: it keeps its case and may be empty.
    k.push_back({"scenario", "name",
                 [](Scenario& s, const std::string& v) {
                   s.name = v;
                   return true;
                 },
                 [](const Scenario& s) { return s.name; }});
    k.push_back(Real("beam", "wavelength_nm", &Scenario::wavelength_nm));
    k.push_back(Real("beam", "power_mw", &Scenario::power_mw));
    // Lines are applied in file order, so a shared key belongs before the single-axis ones. w0_mm
    // = 0.5 followed by w0_y_mm = 0.55 gives 0.5 and 0.55; in the reverse order both axes end at
    // 0.5.
    k.push_back(AxisReal("beam", "w0_mm", 3, &AxisBeam::w0_mm));
    k.push_back(AxisReal("beam", "m2", 3, &AxisBeam::m2));
    k.push_back(AxisReal("beam", "zo_mm", 3, &AxisBeam::zo_mm));
    k.push_back(AxisReal("beam", "w0_x_mm", 1, &AxisBeam::w0_mm));
    k.push_back(AxisReal("beam", "m2_x", 1, &AxisBeam::m2));
    k.push_back(AxisReal("beam", "zo_x_mm", 1, &AxisBeam::zo_mm));
    k.push_back(AxisReal("beam", "w0_y_mm", 2, &AxisBeam::w0_mm));
    k.push_back(AxisReal("beam", "m2_y", 2, &AxisBeam::m2));
    k.push_back(AxisReal("beam", "zo_y_mm", 2, &AxisBeam::zo_mm));
    k.push_back(Real("beam", "centroid_x_mm", &Scenario::centroid_x_mm));
    k.push_back(Real("beam", "centroid_y_mm", &Scenario::centroid_y_mm));
    k.push_back(Real("beam", "tilt_x_mrad", &Scenario::tilt_x_mrad));
    k.push_back(Real("beam", "tilt_y_mrad", &Scenario::tilt_y_mrad));
    k.push_back(Real("beam", "centroid_drift_x_mm_per_min", &Scenario::centroid_drift_x_mm_per_min));
    k.push_back(Real("beam", "centroid_drift_y_mm_per_min", &Scenario::centroid_drift_y_mm_per_min));
    k.push_back(Real("beam", "tilt_drift_x_mrad_per_min", &Scenario::tilt_drift_x_mrad_per_min));
    k.push_back(Real("beam", "tilt_drift_y_mrad_per_min", &Scenario::tilt_drift_y_mrad_per_min));
    k.push_back(Real("beam", "azimuth_deg", &Scenario::azimuth_deg));

    k.push_back(Integer("head", "vendor_id", &Scenario::vendor_id, 0, 0xFFFF));
    k.push_back(Integer("head", "product_id", &Scenario::product_id, 0, 0xFFFF));
    k.push_back(Enum("head", "memory", &Scenario::memory, kMemories));
    k.push_back(Integer("head", "lens", &Scenario::lens, 0, 2));
    k.push_back(Enum("head", "detector", &Scenario::detector, kDetectors));
    k.push_back(Flag("head", "detector_ready", &Scenario::detector_ready));
    k.push_back(Real("head", "step_mm", &Scenario::step_mm));
    k.push_back(Real("head", "plane_gap_mm", &Scenario::plane_gap_mm));
    k.push_back(Enum("head", "caustic", &Scenario::caustic, kCaustics));
    k.push_back(Enum("head", "plane1", &Scenario::plane1, kTimings));
    // SetupFromScenario takes 0 or less as a request for the lens's target gap, so such values are
    // let through.
    k.push_back(Real("head", "doublet_gap_mm", &Scenario::doublet_gap_mm));
    k.push_back(Real("head", "mount_error_mm", &Scenario::mount_error_mm));
    k.push_back(Real("head", "index_error", &Scenario::index_error));
    // The lower limit stays above 1612.5 counts, the end of the range in which the optics looks
    // for a waist.
    k.push_back(Integer("head", "motor_max", &Scenario::motor_max, 1700, 65535));

    // This range is a coarse first check; Plausible then narrows it to four sizes.
    k.push_back(Integer("profile", "pinhole_um", &Scenario::pinhole_um, 1, 1000));
    k.push_back(Real("profile", "counts_per_uw", &Scenario::profile_counts_per_uw));
    k.push_back(Real("profile", "background", &Scenario::profile_background));
    k.push_back(Real("profile", "delay_offset", &Scenario::delay_offset));
    k.push_back(Real("profile", "power_counts_per_mw", &Scenario::power_counts_per_mw));
    k.push_back(Real("profile", "power_dark_counts", &Scenario::power_dark_counts));

    k.push_back(Integer("noise", "seed", &Scenario::seed, 0, 0x7FFFFFFF));
    k.push_back(Real("noise", "width", &Scenario::width_noise));
    k.push_back(Real("noise", "profile", &Scenario::profile_noise));
    k.push_back(Real("noise", "position_um", &Scenario::position_noise_um));
    k.push_back(Real("noise", "tilt_mrad", &Scenario::tilt_noise_mrad));
    k.push_back(Real("noise", "power", &Scenario::power_noise));

    k.push_back(Integer("faults", "drop_after_requests", &Scenario::drop_after_requests, 0, 0x7FFFFFFF));
    k.push_back(Integer("faults", "busy_polls", &Scenario::busy_polls, -1, 0x7FFFFFFF));
    k.push_back(Integer("faults", "iso_offset", &Scenario::iso_offset, 0, 11));
    k.push_back(Integer("faults", "iso_drop_block", &Scenario::iso_drop_block, -1, 255));
    k.push_back(Integer("faults", "iso_dup_block", &Scenario::iso_dup_block, -1, 255));
    k.push_back(Integer("faults", "iso_short_block", &Scenario::iso_short_block, -1, 255));
    k.push_back(Integer("faults", "iso_short_bytes", &Scenario::iso_short_bytes, 0, 0x7FFFFFFF));
    k.push_back(Integer("faults", "adc_tag", &Scenario::adc_tag, 0, 15));

    k.push_back(Enum("accessory", "kind", &Scenario::accessory, kAccessories));
    k.push_back(Integer("accessory", "slot", &Scenario::accessory_slot, 0, 2));
    k.push_back(Flag("accessory", "plugged", &Scenario::accessory_plugged));

    k.push_back(Flag("timing", "realtime", &Scenario::realtime));
    k.push_back(Real("timing", "motor_counts_per_s", &Scenario::motor_counts_per_s));
    k.push_back(Real("timing", "sweep_ms", &Scenario::sweep_ms));
    k.push_back(Real("timing", "packet_ms", &Scenario::packet_ms));
    return k;
  }();
  return keys;
}

// What no key can check alone.
bool Plausible(const Scenario& s, std::string* error) {
  // Needs a non-null error, which ParseScenario provides even if its own caller passed null.
  auto fail = [error](const char* what) {
    *error = what;
    return false;
  };
  for (const AxisBeam* a : {&s.x, &s.y}) {
    // The negated comparisons also refuse NaN. ParseDouble lets none in, but the scenario the
    // caller started from could hold one.
    if (!(a->w0_mm > 0) || !(a->m2 >= 1.0)) return fail("a waist must be above 0 mm and M\xB2 at least 1");
  }
  if (!(s.wavelength_nm >= 100 && s.wavelength_nm <= 20000))
    return fail("wavelength_nm must lie in 100..20000");
  if (!(s.power_mw >= 0)) return fail("power_mw must not be negative");
  if (!(s.step_mm > 0) || !(s.plane_gap_mm > 0)) return fail("step_mm and plane_gap_mm must be above 0");
  // The motor speed must be above 0, while 0 is accepted for the sweep and packet times.
  if (!(s.motor_counts_per_s > 0) || !(s.sweep_ms >= 0) || !(s.packet_ms >= 0))
    return fail("timing values must be positive");
  if (s.pinhole_um != 10 && s.pinhole_um != 50 && s.pinhole_um != 100 && s.pinhole_um != 500)
    return fail("pinhole_um must be 10, 50, 100 or 500");
  if (s.width_noise < 0 || s.profile_noise < 0 || s.position_noise_um < 0 || s.power_noise < 0 ||
      s.tilt_noise_mrad < 0)
    return fail("noise values must not be negative");
  return true;
}

}  // namespace

// Keys that the text leaves out keep the values the caller's scenario came with, so one text can
// be laid over another. On failure that scenario is unchanged, because the work is done on a copy.
bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error) {
  Scenario s = *scenario;
  std::string section;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  std::string dummy;
  if (!error) error = &dummy;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // Trimming also removes the carriage return of files with Windows line ends.
    std::string line = Trim(raw);
    // A comment must have its own line. In "m2 = 1.2 # note" the note becomes part of the value,
    // which is then refused.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // A lone "[" fails here, so the line has at least two characters when the brackets are cut
      // off. "[]" leaves an empty name, which matches no section.
      if (line.back() != ']') return fail("a section name must end with ']'");
      section = Lower(Trim(line.substr(1, line.size() - 2)));
      bool known = false;
      for (const Key& k : Keys()) known = known || section == k.section;
      if (!known) return fail("unknown section [" + section + "]");
      continue;
    }
    // The first equals sign splits the line, so a scenario name may contain more of them.
    size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    if (section.empty()) return fail("a key before the first section");
    std::string key = Lower(Trim(line.substr(0, eq)));
    std::string value = Trim(line.substr(eq + 1));
    const Key* found = nullptr;
    for (const Key& k : Keys())
      if (section == k.section && key == k.name) found = &k;
    if (!found) return fail("unknown key '" + key + "' in [" + section + "]");
    // The value is applied at once, so a key given twice keeps its last value. Its case is
    // preserved here; setters that ignore case lower it themselves.
    if (!found->set(s, value)) return fail("bad value '" + value + "' for " + key);
  }
  // This runs after the last line because a valid scenario may pass through invalid states on the
  // way. Its message carries no line number, as it concerns the result as a whole.
  if (!Plausible(s, error)) return false;
  *scenario = s;
  return true;
}

bool LoadScenarioFile(const std::string& path, Scenario* scenario, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (error) *error = "cannot read scenario file " + path;
    return false;
  }
  std::ostringstream text;
  // An empty file yields empty text, which ParseScenario treats as no changes.
  text << file.rdbuf();
  // The message is collected locally so that the path can be put in front of it.
  std::string e;
  if (!ParseScenario(text.str(), scenario, &e)) {
    if (error) *error = path + ": " + e;
    return false;
  }
  return true;
}

std::string FormatScenario(const Scenario& s, bool onlyChanged) {
  const Scenario defaults;
  std::string out;
  std::string section;
  for (const Key& k : Keys()) {
    std::string value = k.get(s);
    // An empty answer means the key does not apply, as with the axis keys that do not match the
    // beam's shape. The name is exempt and is written even when empty, so the output opens with
    // its section.
    if (value.empty() && std::string(k.name) != "name") continue;
    // Answers are compared as text. If the default beam is round and Y alone changes, both
    // single-axis keys are written, because for the default they answer "".
    if (onlyChanged && std::string(k.name) != "name" && value == k.get(defaults)) continue;
    // A heading is written when the first key that survives the tests above needs it, so a section
    // with nothing to say leaves no trace.
    if (section != k.section) {
      section = k.section;
      if (!out.empty()) out += "\n";
      out += "[" + section + "]\n";
    }
    out += std::string(k.name) + " = " + value + "\n";
  }
  return out;
}

}  // namespace headsim
