// The heads, lenses and detectors the simulator knows: the physical data behind the
// records it writes into its memory (our own designs and values).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "headsim/scenario.h"

namespace headsim {

// n² = 1 + Σ B / (1 - C² / λ²), λ in µm: C is the square root of the usual Sellmeier C.
struct Sellmeier {
  double b[3] = {0, 0, 0};
  double c[3] = {0, 0, 0};
  double Index(double nm) const;
};

struct Element {
  double r1Mm = 0;  // 0: flat
  double r2Mm = 0;
  double tMm = 0;
};

struct LensSpec {
  std::string name;  // its first characters carry the lens type ("1S", "2D", ...)
  std::string serial;
  std::string text;
  int16_t type = 1;  // bit 0 set: singlet
  bool singlet = true;
  Sellmeier glass;
  Element e1, e2;                       // e2 only for a doublet
  double sepA = 0, sepB = 0, sepC = 0;  // doublet: index = a s² + b s + c at element gap s
  double potSlope = 0, potOffset = 0;   // doublet gap = counts × slope + offset
  double potTerm = 0;
  double mount[3] = {0, 0, 0};  // lens distance parts (record 204, 212, 228)
  double back = 0;              // back distance part (record 236)
  float lambdaMin = 400, lambdaMax = 1100;
};

struct DetectorSpec {
  std::string name;  // the program looks for "silicon", "germanium", "pyro"
  std::string serial;
  std::string text;
  int16_t type = 1;
  std::vector<float> gains;  // relative gain per program gain step
  float lambdaMin = 350, lambdaMax = 1100;
  double peakNm = 900;               // response rises linearly to the peak, then falls to lambdaMax
  double sensitivity = 1.0;          // relative to silicon at its peak
  double Response(double nm) const;  // 0 outside the range
};

struct HeadSpec {
  std::string name = "VQ-2 beam propagation head";
  std::string serial = "SH-20417";
  std::string text = "factory calibrated";
  int16_t type = 2;
  double azimuth[7] = {0.0, 360.0 / 4096.0, 0, 0, 0, 0, 0};
  int32_t sensorZero[4] = {15012, 14991, 15004, 14994};  // stored offsets for floats 5, 4, 6, 7
  double stepMm = 0.0508;
  double planeGapMm = 81.4832;
  double lensPart = 60.0;   // record 184
  double backPart = 300.0;  // record 192
};

constexpr int kLensSlots = 3;
constexpr int kDetectorSlots = 3;
// The lens motor position at which a collimated beam puts its internal waist on plane 0
// (the catalogue's mount distances are chosen for it).
constexpr double kDesignLensCounts = 900.0;

const LensSpec& CatalogLens(int slot);          // 0 BK7 singlet, 1 doublet, 2 fused-silica singlet
const DetectorSpec& CatalogDetector(int slot);  // 0 silicon, 1 germanium, 2 pyroelectric
HeadSpec HeadFromScenario(const Scenario& scenario);
// The doublet gap (mm) its separation coefficients ask for at a wavelength.
double TargetDoubletGap(const LensSpec& lens, double nm);
// The gain factor of a gain code (0 the highest gain, each code halves the power).
double GainOfCode(int code);

}  // namespace headsim
