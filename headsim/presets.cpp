#include "headsim/presets.h"

#include <cstdio>

namespace headsim {
namespace {

Scenario Round(const char* name, double w0, double m2, double zo) {
  Scenario s;
  s.name = name;
  s.x = s.y = AxisBeam{w0, m2, zo};
  return s;
}

}  // namespace

// The waist locations below put each internal waist on a sweep sample: a noise-free waist
// half-way between two samples gives the edge finder an exact zero, which it counts twice.
Scenario PresetRoundBeam() { return Round("round", 0.5, 1.2, 260.0788); }

Scenario PresetAstigmatic() {
  Scenario s = Round("astigmatic", 0.5, 1.2, 260.0788);
  s.y = AxisBeam{0.55, 1.4, 526.0293};
  return s;
}

Scenario PresetFocusLimit(int status) {
  switch (status) {
    case 26:  // a multimode beam focused near the front focal point: internal Zr about 280 mm
      return Round("limit26", 0.428, 25.5, -37.1568);
    case 28:  // a wide, nearly ideal beam: internal Zr about 1.8 mm
      return Round("limit28", 1.057, 1.0, 300.0);
    case 30:  // internal waist about 0.023 mm with internal Zr about 2.6 mm
      return Round("limit30", 0.874, 1.0, 300.0);
    case 32:  // 4 mm across at the reference plane: too large for the lens
      return Round("limit32", 2.0, 5.0, 300.0);
    case 34:  // the waist 1.1 m before the front focal point
      return Round("limit34", 0.45, 1.2, 1083.2085);
    default: return PresetRoundBeam();
  }
}

// The round beam with one thing changed.
template <typename Change>
Scenario Variant(const char* name, Change change) {
  Scenario s = PresetRoundBeam();
  s.name = name;
  change(s);
  return s;
}

Scenario PresetNoDetector() {
  return Variant("no-detector", [](Scenario& s) { s.detector = DetectorKind::None; });
}

Scenario PresetDetectorNotReady() {
  return Variant("detector-not-ready", [](Scenario& s) { s.detector_ready = false; });
}

Scenario PresetBlankMemory() {
  return Variant("blank-memory", [](Scenario& s) { s.memory = MemoryKind::Blank; });
}

Scenario PresetWrongDescriptor() {
  return Variant("wrong-descriptor", [](Scenario& s) { s.product_id = 0x1003; });
}

Scenario PresetLineDrop(int afterRequests) {
  return Variant("line-drop", [afterRequests](Scenario& s) { s.drop_after_requests = afterRequests; });
}

Scenario PresetAccuracy(double m2, int segment) {
  char name[48];
  std::snprintf(name, sizeof name, "accuracy-m2-%.1f-segment%d", m2, segment ? 1 : 0);
  if (segment == 0) {
    if (m2 < 1.25) return Round(name, 0.5, 1.0, 407.7387);
    if (m2 < 2.25) return Round(name, 0.6, 1.5, 149.3474);
    return Round(name, 0.5, 3.0, 272.4924);
  }
  // A beam focused hard enough (external Zr 60 mm) that its internal waist lies about
  // 50 mm behind the back focal point, on plane 1.
  double w0 = m2 < 1.25 ? 0.1098 : m2 < 2.25 ? 0.1345 : 0.1902;
  double m = m2 < 1.25 ? 1.0 : m2 < 2.25 ? 1.5 : 3.0;
  double zo = m2 < 1.25 ? 110.5917 : m2 < 2.25 ? 110.5763 : 110.5819;
  return Round(name, w0, m, zo);
}

// The pointing formula takes the lens-to-rear-sensor distance from the internal waist
// location of axis R, so the waist must lie on plane 1: the accuracy table's ideal beam.
Scenario PresetPointing() { return Round("pointing", 0.1098, 1.0, 110.5917); }

std::vector<std::string> PresetNames() {
  std::vector<std::string> names = {"round", "astigmatic"};
  for (int s : {26, 28, 30, 32, 34}) names.push_back(PresetFocusLimit(s).name);
  for (const char* n : {"no-detector", "detector-not-ready", "blank-memory", "wrong-descriptor", "line-drop"})
    names.push_back(n);
  for (int seg = 0; seg < 2; ++seg)
    for (double m2 : {1.0, 1.5, 3.0}) names.push_back(PresetAccuracy(m2, seg).name);
  names.push_back("pointing");
  return names;
}

bool FindPreset(const std::string& name, Scenario* scenario) {
  Scenario s;
  if (name == "round" || name == "default") s = PresetRoundBeam();
  else if (name == "astigmatic") s = PresetAstigmatic();
  else if (name == "no-detector") s = PresetNoDetector();
  else if (name == "detector-not-ready") s = PresetDetectorNotReady();
  else if (name == "blank-memory") s = PresetBlankMemory();
  else if (name == "wrong-descriptor") s = PresetWrongDescriptor();
  else if (name == "line-drop") s = PresetLineDrop();
  else if (name == "pointing") s = PresetPointing();
  else {
    bool found = false;
    for (int st : {26, 28, 30, 32, 34})
      if (name == PresetFocusLimit(st).name) {
        s = PresetFocusLimit(st);
        found = true;
      }
    for (int seg = 0; seg < 2 && !found; ++seg)
      for (double m2 : {1.0, 1.5, 3.0})
        if (name == PresetAccuracy(m2, seg).name) {
          s = PresetAccuracy(m2, seg);
          found = true;
        }
    if (!found) return false;
  }
  *scenario = s;
  return true;
}

}  // namespace headsim
