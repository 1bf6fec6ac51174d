// The numbers of a finished run for the benchmarks: 600 samples that wander over a few tens
// of counts, Relative Translational at 0.5 m behind a 25.4 mm lens, the cursor halfway.
#pragma once

#include <cmath>

#include "modes/pointing/VQPointingCalc.h"

namespace pttest {

inline void FillFinishedRun(VQPointingCalc& c, int filter) {
  c.m_filter = filter;
  c.m_mode = VQPointingCalc::kTranslational;
  c.m_option = VQPointingCalc::kRelative;
  c.m_zo2 = 0.013125f;
  c.m_focalLength = 0.0254;
  c.m_rh1b = 12.38;
  c.m_transDistance = 0.5f;
  c.m_cursorIndex = 300;
  for (int i = 0; i < VQPointingCalc::kSamples; ++i) {
    const float w = 0.01f * i;
    c.m_samples[i] = {150 + 40 * std::sin(w), -80 + 25 * std::cos(w), 60 - 30 * std::sin(w),
                      90 + 10 * std::cos(w)};
    c.m_results[i].timeStamp = "03/14/2024 15:09:26";
  }
  c.m_count = VQPointingCalc::kSamples;
}

}  // namespace pttest
