// The pointing mode's forms inside the resource library (res_pointing.cpp).
#pragma once

// The dialog template of that type and id, or null.
const void* FindPointingResource(unsigned type, unsigned id, unsigned* size);
