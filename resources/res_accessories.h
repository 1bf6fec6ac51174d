// The wavelength dialog and lens and detector management inside the resource library
// (res_accessories.cpp).
#pragma once

// The dialog template of that type and id, or null.
const void* FindAccessoryResource(unsigned type, unsigned id, unsigned* size);
