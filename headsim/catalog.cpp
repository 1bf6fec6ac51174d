/*
 * Holds a fixed catalogue of three lenses and three detectors, built on first request and handed
 * out as const references, with the formulas for their behaviour at a wavelength. The refractive
 * index feeds the doublet gap, and both feed the back focal distance from which each lens's last
 * mount part is worked out. Detector response and gain are separate formulas outside that lens
 * path.
 */
#include "headsim/catalog.h"

#include <cmath>

#include "headsim/optics.h"

namespace headsim {
namespace {

// Borosilicate crown and fused silica (published dispersion constants; C in µm as the
// records hold it).
Sellmeier Crown() {
  Sellmeier g;
  g.b[0] = 1.03961212;
  g.b[1] = 0.231792344;
  g.b[2] = 1.01046945;
  // Index squares c, so the squared constants go in as roots; those in Silica are plain lengths
  // already.
  g.c[0] = std::sqrt(0.00600069867);
  g.c[1] = std::sqrt(0.0200179144);
  g.c[2] = std::sqrt(103.560653);
  return g;
}

Sellmeier Silica() {
  Sellmeier g;
  g.b[0] = 0.6961663;
  g.b[1] = 0.4079426;
  g.b[2] = 0.8974794;
  g.c[0] = 0.0684043;
  g.c[1] = 0.1162414;
  g.c[2] = 9.896161;
  return g;
}

constexpr double kDesignNm = 632.8;

// Chooses the last mount part so that a collimated beam at the design wavelength has its
// internal waist on plane 0 with the lens at kDesignLensCounts.
void Mount(LensSpec& lens) {
  // Default step and plane gap, not a scenario's: the mounts do not follow a head made by
  // HeadFromScenario.
  HeadSpec head;
  double gap = lens.singlet ? 0.0 : TargetDoubletGap(lens, kDesignNm);
  double bfd = BackFocalDistance(LensMatrix(lens, lens.glass.Index(kDesignNm), gap));
  double lensSum = bfd + head.planeGapMm - kDesignLensCounts * head.stepMm;
  // The head's part and three mount parts must add up to lensSum, so the third takes the
  // remainder.
  lens.mount[2] = lensSum - head.lensPart - lens.mount[0] - lens.mount[1];
}

std::vector<LensSpec> BuildLenses() {
  std::vector<LensSpec> lenses(3);

  LensSpec& s = lenses[0];
  s.name = "1S-100 BK7 singlet";
  s.serial = "L1S-0314";
  s.text = "f 100 mm biconvex";
  s.type = 1;
  s.singlet = true;
  s.glass = Crown();
  s.e1 = {102.0, -102.0, 5.0};
  s.mount[0] = 40.0;
  s.mount[1] = 20.0;
  s.back = 20.0;
  s.lambdaMin = 400;
  s.lambdaMax = 1100;

  LensSpec& d = lenses[1];
  d.name = "2D-100 telephoto doublet";
  d.serial = "L2D-0271";
  d.text = "f 100 mm air spaced";
  d.type = 2;
  d.singlet = false;
  d.glass = Crown();
  d.e1 = {50.0, -50.0, 4.0};
  d.e2 = {-60.0, 60.0, 2.0};
  // index = a s² + b s + c over the gaps that hold f = 100 mm from 400 to 1100 nm
  d.sepA = 3.909267432953761e-4;
  d.sepB = -2.4930324904729885e-2;
  d.sepC = 1.83489703418839;
  d.potSlope = 0.002;
  d.potOffset = 14.0;
  d.potTerm = 0.0;
  d.mount[0] = 20.0;
  d.mount[1] = 10.0;
  d.back = 20.0;
  d.lambdaMin = 400;
  d.lambdaMax = 1100;

  LensSpec& u = lenses[2];
  u.name = "1S-100 UV fused silica";
  u.serial = "L1S-0522";
  u.text = "f 100 mm biconvex";
  u.type = 3;
  u.singlet = true;
  u.glass = Silica();
  u.e1 = {91.0, -91.0, 4.0};
  u.mount[0] = 40.0;
  u.mount[1] = 20.0;
  u.back = 20.0;
  u.lambdaMin = 250;
  u.lambdaMax = 1100;

  // Must come last, because Mount works from the glass, gap coefficients and first two mount parts
  // set above.
  for (LensSpec& lens : lenses) Mount(lens);
  return lenses;
}

std::vector<DetectorSpec> BuildDetectors() {
  std::vector<DetectorSpec> detectors(3);
  auto gains = [](int count) {
    std::vector<float> g;
    // Factors start at 1 and double every two entries; a list of 12 ends at about 45.3.
    for (int i = 0; i < count; ++i) g.push_back(static_cast<float>(std::pow(2.0, i / 2.0)));
    return g;
  };
  DetectorSpec& si = detectors[0];
  si.name = "silicon photodiode";
  si.serial = "DSI-1187";
  si.text = "350-1100 nm";
  si.type = 1;
  si.gains = gains(12);
  si.lambdaMin = 350;
  si.lambdaMax = 1100;
  si.peakNm = 900;
  si.sensitivity = 1.0;

  DetectorSpec& ge = detectors[1];
  ge.name = "germanium photodiode";
  ge.serial = "DGE-0402";
  ge.text = "800-1800 nm";
  ge.type = 2;
  ge.gains = gains(10);
  ge.lambdaMin = 800;
  ge.lambdaMax = 1800;
  ge.peakNm = 1550;
  ge.sensitivity = 1.0;

  DetectorSpec& py = detectors[2];
  py.name = "pyroelectric detector";
  py.serial = "DPY-0093";
  py.text = "0.25-12 um thermal";
  py.type = 3;
  py.gains = gains(7);
  py.lambdaMin = 250;
  py.lambdaMax = 12000;
  py.peakNm = 0;  // flat
  py.sensitivity = 0.02;
  return detectors;
}

}  // namespace

double Sellmeier::Index(double nm) const {
  double um2 = (nm / 1000.0) * (nm / 1000.0);
  double n2 = 1.0;
  for (int i = 0; i < 3; ++i) n2 += b[i] * um2 / (um2 - c[i] * c[i]);
  return std::sqrt(n2);
}

double DetectorSpec::Response(double nm) const {
  // The negated test also answers 0 for a NaN wavelength; both limits count as inside.
  if (!(nm >= lambdaMin && nm <= lambdaMax)) return 0.0;
  if (peakNm <= 0) return sensitivity;
  // Rises in proportion to the wavelength up to the peak, then falls linearly to 0 at lambdaMax.
  // Silicon gives 0.5 at both 450 and 1000 nm.
  double r = nm <= peakNm ? nm / peakNm : (lambdaMax - nm) / (lambdaMax - peakNm);
  return sensitivity * (r < 0 ? 0 : r);
}

const LensSpec& CatalogLens(int slot) {
  static const std::vector<LensSpec> lenses = BuildLenses();
  // A slot outside 0..2 takes the nearest entry: -1 gives lens 0, 7 gives lens 2.
  return lenses[static_cast<size_t>(slot < 0 ? 0 : slot > 2 ? 2 : slot)];
}

const DetectorSpec& CatalogDetector(int slot) {
  static const std::vector<DetectorSpec> detectors = BuildDetectors();
  return detectors[static_cast<size_t>(slot < 0 ? 0 : slot > 2 ? 2 : slot)];
}

HeadSpec HeadFromScenario(const Scenario& scenario) {
  HeadSpec head;
  head.stepMm = scenario.step_mm;
  head.planeGapMm = scenario.plane_gap_mm;
  return head;
}

double TargetDoubletGap(const LensSpec& lens, double nm) {
  double n = lens.glass.Index(nm);
  // Moves the index to the left side, so the gap is a root of a s² + b s + (c - n) = 0.
  double a = lens.sepA, b = lens.sepB, c = lens.sepC - n;
  if (a == 0) return b != 0 ? -c / b : 0.0;
  double disc = b * b - 4 * a * c;
  // Takes the smaller root when a is positive: for the catalogue doublet at 632.8 nm, n is about
  // 1.515 and the gap about 17.8, not 46. Without a real root the gap is 0.
  return disc < 0 ? 0.0 : (-b - std::sqrt(disc)) / (2 * a);
}

double GainOfCode(int code) {
  if (code < 0) code = 0;
  if (code > 12) code = 12;
  // Two codes halve the gain: 0 gives 1, 2 gives 0.5, and 12 or above gives 1/64.
  return std::pow(2.0, -code / 2.0);
}

}  // namespace headsim
