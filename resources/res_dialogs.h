// The shell's dialogs and pictures inside the resource library (res_dialogs.cpp).
#pragma once

// The dialog template or bitmap of that type and id, or null.
const void* FindDialogResource(unsigned type, unsigned id, unsigned* size);
