/*
 * Computes the overlap and the bounding box of two rectangles; a null pointer gives FALSE and
 * leaves out untouched.
 */
#include "platform/ui/wintypes.h"

#include <algorithm>

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  // Built in a local first, so out may also be a or b.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  // Touching edges do not overlap: 0..10 and 10..20 give left 10, right 10.
  if (r.left >= r.right || r.top >= r.bottom) {
    SetRectEmpty(out);
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  bool ea = IsRectEmpty(a) != 0, eb = IsRectEmpty(b) != 0;
  if (ea && eb) {
    SetRectEmpty(out);
    return FALSE;
  }
  if (ea) {
    *out = *b;
    return TRUE;
  }
  if (eb) {
    *out = *a;
    return TRUE;
  }
  *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}
