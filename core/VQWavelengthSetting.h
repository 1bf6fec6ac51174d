// The final step of setting the wavelength, shared by the start-up and the wavelength
// command: the data set applies the wavelength (step 2); a wavelength the device refuses
// leaves the library with the one the data set keeps, so that the two never disagree.
#pragma once

class VQSystem;

// Answers the device's answer (0 when the wavelength was taken).
int ApplyWavelength(VQSystem& system, double nm, int live);
