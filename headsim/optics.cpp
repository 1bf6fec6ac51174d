/*
 * Each axis is a Gaussian beam carried through the thick lens by ray matrices, giving its radius
 * and centre on either plane for a lens position. SetupFromScenario gathers the scenario, catalog
 * lens and head distances into one OpticalSetup. The Optics constructor derives the lens matrix
 * from it and solves each axis for its internal waist, which Radius then relies on. ComputeTruth
 * pairs those waists with the external beam values, which need no lens.
 */
#include "headsim/optics.h"

#include <cmath>

namespace headsim {
namespace {

constexpr double kPi = 3.14159265358979323846;

double NormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The point below which a fraction p of a unit normal lies, by bisection on its CDF.
double NormalQuantile(double p) {
  // A fraction of 0 or 1 has no finite quantile. The clamped values lie near -7 and +7, well
  // inside the bracket of -10 to 10.
  if (p < 1e-12) p = 1e-12;
  if (p > 1 - 1e-12) p = 1 - 1e-12;
  double lo = -10, hi = 10;
  // Ninety halvings shrink the bracket of 20 below double resolution, so no tolerance test is
  // needed.
  for (int i = 0; i < 90; ++i) {
    double mid = 0.5 * (lo + hi);
    if (NormalCdf(mid) < p) lo = mid;
    else hi = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace

// The right-hand matrix acts first: m * n sends the ray through n, then through m.
Abcd operator*(const Abcd& m, const Abcd& n) {
  return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d, m.c * n.a + m.d * n.c, m.c * n.b + m.d * n.d};
}

Abcd FreeSpace(double mm) { return {1, mm, 0, 1}; }

Abcd Surface(double n1, double n2, double r) {
  // Radius 0 stands for a flat face. In reduced coordinates that is the identity, and returning it
  // here avoids the division.
  if (r == 0) return {};
  return {1, 0, -(n2 - n1) / r, 1};
}

Abcd Medium(double n, double t) { return {1, t / n, 0, 1}; }

namespace {
Abcd ElementMatrix(const Element& e, double n) {
  // Read from right to left: front face, glass, rear face.
  return Surface(n, 1.0, e.r2Mm) * Medium(n, e.tMm) * Surface(1.0, n, e.r1Mm);
}
}  // namespace

Abcd LensMatrix(const LensSpec& lens, double index, double gapMm) {
  Abcd m = ElementMatrix(lens.e1, index);
  if (!lens.singlet) m = ElementMatrix(lens.e2, index) * FreeSpace(gapMm) * m;
  return m;
}

double LensLength(const LensSpec& lens, double gapMm) {
  return lens.singlet ? lens.e1.tMm : lens.e1.tMm + gapMm + lens.e2.tMm;
}

double FocalLength(const Abcd& m) { return -1.0 / m.c; }
double BackFocalDistance(const Abcd& m) { return -m.a / m.c; }
// This is the back focal distance minus the focal length, so a negative result lies in front of
// the rear vertex.
double RearPrincipalPlane(const Abcd& m) { return (1.0 - m.a) / m.c; }

double KnifeEdgeFactor(double lowFraction, double highFraction) {
  // W is two standard deviations, hence the half. For 16 % and 84 % the quantiles are -0.9945 and
  // 0.9945, which gives 0.9945.
  return 0.5 * (NormalQuantile(highFraction) - NormalQuantile(lowFraction));
}

OpticalSetup SetupFromScenario(const Scenario& s) {
  OpticalSetup o;
  HeadSpec head = HeadFromScenario(s);
  o.lens = CatalogLens(s.lens);
  // A doublet gap of 0 or less in the scenario selects the catalog's target gap for this
  // wavelength.
  o.gapMm = o.lens.singlet
                ? 0.0
                : (s.doublet_gap_mm > 0 ? s.doublet_gap_mm : TargetDoubletGap(o.lens, s.wavelength_nm));
  o.indexError = s.index_error;
  o.wavelengthNm = s.wavelength_nm;
  o.stepMm = head.stepMm;
  o.planeGapMm = head.planeGapMm;
  o.planeOneZ = head.backPart + o.lens.back;
  o.lensSum = o.lens.mount[0] + o.lens.mount[1] + o.lens.mount[2] + head.lensPart;
  o.mountErrorMm = s.mount_error_mm;
  o.plane1 = s.plane1;
  o.caustic = s.caustic;
  o.beam[0] = s.x;
  o.beam[1] = s.y;
  o.centroidMm[0] = s.centroid_x_mm;
  o.centroidMm[1] = s.centroid_y_mm;
  o.tiltMrad[0] = s.tilt_x_mrad;
  o.tiltMrad[1] = s.tilt_y_mrad;
  return o;
}

// FindWaist goes through ToPlane and QAtPlane, so the wavelength, lens matrix and length must be
// set before it runs.
Optics::Optics(const OpticalSetup& setup) : setup_(setup) {
  index_ = setup_.lens.glass.Index(setup_.wavelengthNm) + setup_.indexError;
  lambdaMm_ = setup_.wavelengthNm * 1e-6;
  lens_ = LensMatrix(setup_.lens, index_, setup_.gapMm);
  length_ = LensLength(setup_.lens, setup_.gapMm);
  for (int axis = 0; axis < 2; ++axis) FindWaist(axis);
}

double Optics::PlaneZ(int plane) const {
  if (plane == 1) return setup_.planeOneZ;
  // Gap timing moves plane 0 towards the lens by half a sweep step, 6.25 x 0.0508 = 0.3175 mm with
  // the default travel.
  double extra = setup_.plane1 == Plane1Timing::Gap ? 6.25 * setup_.stepMm : 0.0;
  return setup_.planeOneZ - setup_.planeGapMm - extra;
}

double Optics::SweepLensCounts(int plane, int step) const {
  double late = (plane == 1 && setup_.plane1 == Plane1Timing::Late) ? 6.25 : 0.0;
  return 12.5 * step + late;
}

Abcd Optics::ToPlane(int plane, double lensCounts) const {
  // Higher counts move the lens towards the reference plane: with the defaults the rear vertex is
  // at 190 mm for 0 counts and at 139.2 mm for 1000.
  double rearVertex = setup_.planeOneZ - setup_.lensSum - lensCounts * setup_.stepMm - setup_.mountErrorMm;
  double frontVertex = rearVertex - length_;
  return FreeSpace(PlaneZ(plane) - rearVertex) * lens_ * FreeSpace(frontVertex);
}

std::complex<double> Optics::QAtPlane(int axis, int plane, double lensCounts) const {
  const AxisBeam& b = setup_.beam[axis];
  // M² acts as a factor on the wavelength, which lets a multimode beam follow the same q law as an
  // ideal one.
  double zr = kPi * b.w0_mm * b.w0_mm / (b.m2 * lambdaMm_);
  std::complex<double> q(b.zo_mm, zr);  // at Z = 0 the beam is zo past its waist
  Abcd m = ToPlane(plane, lensCounts);
  return (m.a * q + m.b) / (m.c * q + m.d);
}

double Optics::RadiusFromQ(int axis, std::complex<double> q) const {
  double m2 = setup_.beam[axis].m2;
  return std::sqrt(m2 * lambdaMm_ * std::norm(q) / (kPi * q.imag()));
}

double Optics::Radius(int axis, int plane, double lensCounts) const {
  const InternalWaist& w = waist_[axis];
  // A rigid caustic keeps the shape it has at the waist, so moving the lens or changing plane just
  // adds a distance to q: 100 counts past the waist add 5.08 mm at 0.0508 mm per count. Without a
  // waist the full propagation below is used.
  if (setup_.caustic == Caustic::Rigid && w.found) {
    double shift = PlaneZ(plane) - PlaneZ(w.plane) + (lensCounts - w.lensCounts) * setup_.stepMm;
    return RadiusFromQ(axis, rigidQ_[axis] + shift);
  }
  return RadiusFromQ(axis, QAtPlane(axis, plane, lensCounts));
}

double Optics::Centre(int axis, int plane, double lensCounts) const {
  return Centre(axis, plane, lensCounts, setup_.centroidMm[axis], setup_.tiltMrad[axis]);
}

// The axis is unused because the lens acts alike on both. The tilt goes from mrad to rad before it
// meets the matrix.
double Optics::Centre(int, int plane, double lensCounts, double centroidMm, double tiltMrad) const {
  Abcd m = ToPlane(plane, lensCounts);
  return m.a * centroidMm + m.b * tiltMrad * 1e-3;
}

// Solves for the lens position at which the internal waist lies on each plane (the
// waist's distance behind the plane, Re q, is 0) and keeps the one inside the sweep.
void Optics::FindWaist(int axis) {
  InternalWaist best;
  double bestMiss = 1e300;
  for (int plane = 0; plane < 2; ++plane) {
    // Plane 1 lies farther from the lens, so its search starts lower by the plane gap in counts,
    // 81.4832 / 0.0508 = 1604 with the defaults.
    double x = kDesignLensCounts - plane * setup_.planeGapMm / setup_.stepMm;
    bool converged = false;
    for (int i = 0; i < 40; ++i) {
      double g = QAtPlane(axis, plane, x).real();
      // Newton's method with the slope taken over one count. A zero or non-finite slope gives up
      // on this plane.
      double slope = QAtPlane(axis, plane, x + 1.0).real() - g;
      if (!std::isfinite(slope) || slope == 0) break;
      double step = g / slope;
      x -= step;
      if (std::fabs(step) < 1e-9) {
        converged = true;
        break;
      }
    }
    if (!converged || !std::isfinite(x)) continue;
    // The miss is the distance outside 0..1612.5 counts, so 1620 misses by 7.5. The smaller miss
    // wins, even if both solutions lie outside, and plane 0 wins a tie.
    double miss = x < 0 ? -x : (x > 1612.5 ? x - 1612.5 : 0.0);
    if (miss < bestMiss) {
      bestMiss = miss;
      std::complex<double> q = QAtPlane(axis, plane, x);
      best.found = true;
      best.plane = plane;
      best.lensCounts = x;
      best.w0Mm = RadiusFromQ(axis, q);
      best.zrMm = q.imag();
      double ext = setup_.beam[axis].w0_mm;
      best.gamma = (ext / best.w0Mm) * (ext / best.w0Mm);
      double rearVertex = setup_.planeOneZ - setup_.lensSum - x * setup_.stepMm - setup_.mountErrorMm;
      best.ziMm = (PlaneZ(plane) - rearVertex) - RearPrincipalPlane(lens_);
      // The real part is set to exactly 0 because the waist lies on this plane; Radius measures
      // its shift from here.
      rigidQ_[axis] = std::complex<double>(0.0, q.imag());
    }
  }
  waist_[axis] = best;
}

AxisTruth ExternalTruth(const AxisBeam& b, double nm) {
  double lambda = nm * 1e-6;
  AxisTruth t;
  t.m2 = b.m2;
  t.w0DiameterMm = 2 * b.w0_mm;
  t.zoM = b.zo_mm / 1000.0;
  t.zrM = kPi * b.w0_mm * b.w0_mm / (b.m2 * lambda) / 1000.0;
  t.divergenceMrad = 2000.0 * b.m2 * lambda / (kPi * b.w0_mm);
  return t;
}

// Averages the squared radii of the axes along z, which gives another parabola, and reads its
// waist, angle and location. Equal axes return their own values. Waists at different z raise the
// radial M², even for two ideal beams.
AxisTruth CombineRadial(const AxisTruth& x, const AxisTruth& y, double nm) {
  double lambda = nm * 1e-6;
  double wx = x.w0DiameterMm / 2, wy = y.w0DiameterMm / 2;
  double tx = x.m2 * lambda / (kPi * wx), ty = y.m2 * lambda / (kPi * wy);  // half angles
  double dz = (x.zoM - y.zoM) * 1000.0;
  double tsum = tx * tx + ty * ty;
  double w2 = (wx * wx + wy * wy) / 2 + tx * tx * ty * ty * dz * dz / (2 * tsum);
  double w = std::sqrt(w2);
  double theta = std::sqrt(tsum / 2);
  AxisTruth r;
  r.w0DiameterMm = 2 * w;
  r.m2 = kPi * w * theta / lambda;
  // The minimum lies nearer the waist of the faster diverging axis, since the weights are the
  // squared half angles.
  r.zoM = (tx * tx * x.zoM + ty * ty * y.zoM) / tsum;
  r.zrM = w / theta / 1000.0;
  r.divergenceMrad = 2000.0 * theta;
  return r;
}

Truth ComputeTruth(const Optics& optics) {
  const OpticalSetup& s = optics.Setup();
  Truth t;
  t.wavelengthNm = s.wavelengthNm;
  t.external[0] = ExternalTruth(s.beam[0], s.wavelengthNm);
  t.external[1] = ExternalTruth(s.beam[1], s.wavelengthNm);
  t.external[2] = CombineRadial(t.external[0], t.external[1], s.wavelengthNm);
  t.internal[0] = optics.Waist(0);
  t.internal[1] = optics.Waist(1);
  t.focalLengthMm = optics.FocalLengthMm();
  return t;
}

}  // namespace headsim
