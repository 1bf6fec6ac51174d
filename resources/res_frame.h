// The main frame's resources inside the resource library (res_frame.cpp).
#pragma once

// The menu, accelerator, toolbar, bitmap or icon record of that type and id, or null.
const void* FindFrameResource(unsigned type, unsigned id, unsigned* size);
