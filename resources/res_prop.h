// The propagation mode's resources inside the resource library (res_prop.cpp).
#pragma once

// The dialog template of that type and id, or null.
const void* FindPropResource(unsigned type, unsigned id, unsigned* size);
