// The resource library's one entry point: a resource by type and id.
#include <cstring>
#include <type_traits>

#include "platform/win/resource.h"
#include "resources/res_accessories.h"
#include "resources/res_dialogs.h"
#include "resources/res_frame.h"
#include "resources/res_pointing.h"
#include "resources/res_prop.h"
#include "resources/res_small.h"
#include "resources/res_views.h"
#include "resources/vqres_table.h"

namespace {

// Binary search for the first entry whose id is not below the wanted one, so the table must ascend
// by id. With ids 10, 20, 30 and a search for 20, the range 0..3 shrinks to 0..1 and then to 1..1,
// which is the hit.
const void* FindString(unsigned id, unsigned* size) {
  size_t lo = 0, hi = kVQResStringCount;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (kVQResStrings[mid].id < id) lo = mid + 1;
    else hi = mid;
  }
  // The position may lie past the end, so that is tested before the entry is read.
  if (lo == kVQResStringCount || kVQResStrings[lo].id != id) return nullptr;
  // The length leaves out the terminating zero.
  if (size) *size = static_cast<unsigned>(std::strlen(kVQResStrings[lo].text));
  return kVQResStrings[lo].text;
}

// The table comes first, then each finder in turn; if two hold the same type and id, the earlier
// one wins and hides the later.
const void* FindItem(unsigned type, unsigned id, unsigned* size) {
  for (size_t i = 0; i < kVQResItemCount; ++i) {
    if (kVQResItems[i].type == type && kVQResItems[i].id == id) {
      if (size) *size = kVQResItems[i].size;
      return kVQResItems[i].data;
    }
  }
  if (const void* d = FindDialogResource(type, id, size)) return d;
  if (const void* d = FindSmallDialogResource(type, id, size)) return d;
  if (const void* d = FindViewResource(type, id, size)) return d;
  if (const void* d = FindPointingResource(type, id, size)) return d;
  if (const void* d = FindPropResource(type, id, size)) return d;
  if (const void* d = FindAccessoryResource(type, id, size)) return d;
  return FindFrameResource(type, id, size);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* VQResFind(unsigned type, unsigned id,
                                                                        unsigned* size) {
  // Cleared up front because a failed search, as in FindString, returns without writing the size.
  if (size) *size = 0;
  return type == RT_STRING ? FindString(id, size) : FindItem(type, id, size);
}

// Keeps the declared type of the entry point and its exported name in step.
static_assert(std::is_same<decltype(&VQResFind), VQResFindProc>::value, "entry point");
