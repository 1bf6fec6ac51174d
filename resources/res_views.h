// The shared view forms inside the resource library (res_views.cpp).
#pragma once

// The form template of that type and id, or null.
const void* FindViewResource(unsigned type, unsigned id, unsigned* size);
