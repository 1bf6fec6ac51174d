// The shell's small dialogs and their pictures inside the resource library (res_small.cpp).
#pragma once

// The dialog template or bitmap of that type and id, or null.
const void* FindSmallDialogResource(unsigned type, unsigned id, unsigned* size);
