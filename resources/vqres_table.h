// The data of the resource library: plain tables sorted by id (strings) or by type and
// id (every other resource). Texts are Windows-1252.
#pragma once

#include <cstddef>

struct VQResString {
  unsigned id;
  const char* text;
};

struct VQResItem {
  unsigned type;  // RT_DIALOG, RT_MENU, RT_TOOLBAR, RT_BITMAP, RT_GROUP_ICON, ...
  unsigned id;
  const void* data;
  unsigned size;
};

extern const VQResString* const kVQResStrings;
extern const size_t kVQResStringCount;
extern const VQResItem* const kVQResItems;
extern const size_t kVQResItemCount;

template <class T, size_t N>
constexpr bool VQResSortedById(const T (&table)[N]) {
  for (size_t i = 1; i < N; ++i)
    if (!(table[i - 1].id < table[i].id)) return false;
  return true;
}
