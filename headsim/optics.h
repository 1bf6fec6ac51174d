// Optics of the simulated head: a Gaussian beam per axis (with its M²) imaged by the
// head's real thick singlet or doublet onto two fixed detection planes, propagated with
// complex-q ABCD matrices through every lens surface at the true wavelength.
//
// Coordinates: Z in mm along the beam into the head; the reference plane is Z = 0;
// plane 1 at Z = K (head record 192 + lens record 236); plane 0 at K - o (o the plane gap,
// head record 176). The rear vertex of the last lens element lies at K - L - x f with x
// the motor position in counts, f the travel per count (head 168) and L the lens
// distance sum (lens 204 + 212 + 228 + head 184). The lens moves, the planes stay.
//
// During a focus sweep plane 0 is sampled with the lens at 12.5 k counts and plane 1 half
// a step later (Plane1Timing::Late), or both at 12.5 k with plane 1 a half step further
// away (Plane1Timing::Gap); either way the samples lie where the library's z table puts them.
#pragma once

#include <complex>

#include "headsim/catalog.h"
#include "headsim/scenario.h"

namespace headsim {

struct Abcd {
  double a = 1, b = 0, c = 0, d = 1;
};
Abcd operator*(const Abcd& m, const Abcd& n);
Abcd FreeSpace(double mm);
// Refraction at a spherical surface of radius r (mm, 0 = flat) from index n1 to n2, in
// reduced (n·angle) ray coordinates, so that every matrix has determinant 1.
Abcd Surface(double n1, double n2, double r);
// Propagation inside glass of index n over t mm, reduced coordinates.
Abcd Medium(double n, double t);

// The lens from the front vertex of its first element to the rear vertex of its last.
Abcd LensMatrix(const LensSpec& lens, double index, double gapMm);
double LensLength(const LensSpec& lens, double gapMm);  // front vertex to rear vertex
// Paraxial data of a vertex-to-vertex matrix in air.
double FocalLength(const Abcd& lens);         // effective focal length
double BackFocalDistance(const Abcd& lens);   // rear vertex to back focal point
double RearPrincipalPlane(const Abcd& lens);  // rear principal plane relative to the rear vertex

// The factor from the 1/e² radius W of a Gaussian to the distance between the knife-edge
// positions at which low and high fractions of its power pass (16 % / 84 %: 0.9945).
double KnifeEdgeFactor(double lowFraction, double highFraction);

// Everything the optics needs, independent of the head's records.
struct OpticalSetup {
  LensSpec lens;
  double gapMm = 0;  // doublet element gap
  double indexError = 0;
  double wavelengthNm = 632.8;
  double stepMm = 0.0508;       // f
  double planeGapMm = 81.4832;  // o
  double planeOneZ = 320;       // K
  double lensSum = 130;         // L
  double mountErrorMm = 0;
  Plane1Timing plane1 = Plane1Timing::Late;
  Caustic caustic = Caustic::Rigid;
  AxisBeam beam[2];  // X, Y
  double centroidMm[2] = {0, 0};
  double tiltMrad[2] = {0, 0};
};

// The setup a scenario describes (its installed lens with its record's mount distances).
OpticalSetup SetupFromScenario(const Scenario& scenario);

// The internal beam of one axis at the lens position where its waist lies on a plane.
struct InternalWaist {
  bool found = false;
  int plane = 0;          // the plane that holds the waist
  double lensCounts = 0;  // motor position with the waist on that plane
  double w0Mm = 0;        // internal waist radius
  double zrMm = 0;        // internal Rayleigh range
  double gamma = 0;       // (external waist / internal waist)²
  double ziMm = 0;        // rear principal plane to internal waist
};

class Optics {
 public:
  explicit Optics(const OpticalSetup& setup);

  const OpticalSetup& Setup() const { return setup_; }
  double Index() const { return index_; }
  double FocalLengthMm() const { return FocalLength(lens_); }
  double PlaneZ(int plane) const;

  // 1/e² radius (mm) of axis 0 (X) or 1 (Y) on a plane with the lens at lensCounts.
  double Radius(int axis, int plane, double lensCounts) const;
  // Beam centre (mm) of an axis on a plane (ray transfer of the centroid and tilt).
  double Centre(int axis, int plane, double lensCounts) const;
  // The same for a beam with another centre (mm) and tilt (mrad) at the reference plane.
  double Centre(int axis, int plane, double lensCounts, double centroidMm, double tiltMrad) const;
  // The lens positions of a sweep step's plane-0 and plane-1 samples.
  double SweepLensCounts(int plane, int step) const;

  const InternalWaist& Waist(int axis) const { return waist_[axis]; }

 private:
  Abcd ToPlane(int plane, double lensCounts) const;  // reference plane to a plane
  std::complex<double> QAtPlane(int axis, int plane, double lensCounts) const;
  double RadiusFromQ(int axis, std::complex<double> q) const;
  void FindWaist(int axis);

  OpticalSetup setup_;
  double index_ = 1.5;
  double lambdaMm_ = 6.328e-4;
  double length_ = 0;
  Abcd lens_;
  InternalWaist waist_[2];
  std::complex<double> rigidQ_[2];  // internal q on the waist's plane (rigid caustic)
};

// The beam as the library reports it. Zo in metres from the waist to the reference plane,
// positive in front of the head; Zr in metres; divergence the full angle in mrad.
struct AxisTruth {
  double m2 = 0;
  double w0DiameterMm = 0;
  double zoM = 0;
  double zrM = 0;
  double divergenceMrad = 0;
};

struct Truth {
  AxisTruth external[3];      // X, Y, R
  InternalWaist internal[2];  // X, Y
  double focalLengthMm = 0;
  double wavelengthNm = 0;
};

// The radial (R) values of two axes: second moments of the two summed, as the library
// combines them. z in mm along any axis (only differences matter).
AxisTruth CombineRadial(const AxisTruth& x, const AxisTruth& y, double wavelengthNm);
AxisTruth ExternalTruth(const AxisBeam& beam, double wavelengthNm);
Truth ComputeTruth(const Optics& optics);

}  // namespace headsim
