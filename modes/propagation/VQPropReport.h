// The printed propagation report: one page with the title, the header block of printed
// result pages and the current focus run's results in four sections (DATA, EXTERNAL,
// TRANSFORM, INTERNAL), laid out in the low-English mapping from the texts, formats and
// widths that the result view's current-focus tables hold. It formats no number itself,
// so the page shows values, dashes or empty cells exactly as the screen tables do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/gdi.h"

struct VQReportSegment {
  std::string text;
  UINT format = 0;
  int width = 0;  // screen pixels
};

// The segments of row `row` of one of the current-focus tables (vqprop::kInternal,
// kExternal, kTransform).
using VQReportRows = std::function<std::vector<VQReportSegment>(int table, int row)>;

// Prints the page on the DC and leaves the DC as it found it.
void PrintPropReport(CDC* pDC, const VQReportRows& rows, float azimuth);
