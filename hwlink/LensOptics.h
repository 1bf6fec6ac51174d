// Lens optics: the glass's refractive index, the thick-element data, the singlet and
// doublet lens data used by the focus results, the wavelength setting in three steps and
// the azimuth from its converter counts.
#pragma once

#include <cstdint>

namespace hwl {

class HwLink;

// Sellmeier coefficients B1, C1, B2, C2, B3, C3 as the lens record holds them (C in µm,
// used squared).
struct Sellmeier {
  double B[3] = {0.0, 0.0, 0.0};
  double C[3] = {0.0, 0.0, 0.0};
};

// n(λ), λ in nm.
double RefractiveIndex(const Sellmeier& glass, double wavelengthNm);

// One thick element (index n, radii R1 and R2, thickness t).
struct ThickElement {
  double F = 0.0;   // focal length
  double Ft = 0.0;  // thin-lens focal length
  double H1 = 0.0;  // first principal plane from the first vertex
  double H2 = 0.0;  // second principal plane from the second vertex
  double E = 0.0;   // principal-plane term
  double G = 0.0;   // back focal distance F + H2
};
ThickElement ThickElementData(double n, double R1, double R2, double t);

// What the focus results take from the lens: focal length F, principal-plane term P and
// principal-plane offset D.
struct LensData {
  double F = 0.0;
  double P = 0.0;
  double D = 0.0;
};
struct ElementShape {
  double R1 = 0.0, R2 = 0.0, t = 0.0;
};
LensData SingletData(double n, const ElementShape& e1);
// The doublet with the element separation as kept (the pot value of the last accepted
// adjustment).
LensData DoubletData(double n, const ElementShape& e1, const ElementShape& e2, double keptSeparation);

// The wavelength range of lens and detector: the narrower of the two.
void WavelengthRange(double lensMin, double lensMax, double detectorMin, double detectorMax, double* lower,
                     double* upper);
// λ brought into [lower, upper]: λ itself only when strictly above lower, then upper when
// it is at least upper.
double ClampWavelength(double wavelength, double lower, double upper);
// True when λ lies more than 1 % from the requested wavelength (the focus is then no
// longer valid).
bool WavelengthMovedFocus(double wavelength, double requested);
// Target separation of the doublet for index n: (-b - sqrt(b² - 4a(c - n))) / 2a.
double DoubletTargetSeparation(double a, double b, double c, double n);
// Pot error in percent of a pot value against the target separation.
double PotErrorPercent(double potValue, double target);
// The doublet adjustment is accepted within 0.1 %.
bool PotErrorAccepted(double errorPercent);

// Azimuth from converter counts x through the calibration c0..c6.
double AzimuthCalibrated(const double c[7], double x);

// Answers of a wavelength step (command 4 turns them into its results).
constexpr int kLambdaFailed = 0;
constexpr int kLambdaSinglet = 1;   // out: the wavelength set
constexpr int kLambdaDoublet = 2;   // out: the wavelength set
constexpr int kLambdaPotError = 3;  // out: the doublet pot error in percent

// Wavelength step 0, 1 or 2 on the library's wavelength; out receives the step's float.
int WavelengthStep(HwLink& lib, int step, float* out);

// Motor position of the doublet adjustment.
constexpr uint16_t kDoubletAdjustPosition = 2090;

}  // namespace hwl
