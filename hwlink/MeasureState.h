// State of the measuring commands kept between calls, beside the library's record images
// (scan samples, fit results, the valid-focus flag, lens data, ...).
#pragma once

namespace hwl {

struct MeasureState {
};

}  // namespace hwl
