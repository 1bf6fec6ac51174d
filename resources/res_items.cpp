// Resources other than strings (templates, menus, toolbar, bitmaps, icons), by type and id.
#include "resources/vqres_table.h"

namespace {
// Placeholder so the table is never empty; type 0 is no resource type.
const VQResItem kItems[] = {{0, 0, nullptr, 0}};
}  // namespace

const VQResItem* const kVQResItems = kItems;
const size_t kVQResItemCount = sizeof kItems / sizeof kItems[0];
