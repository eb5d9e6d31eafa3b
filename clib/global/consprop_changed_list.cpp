/*
 * Appends to the work list of bound propagation; a failed realloc leaves the old block, the
 * capacity and *last as they were, so the list stays usable.
 */
#include "global/consprop_changed_list.h"

#include <algorithm>
#include <cstdlib>

#include "zunka.h"

int consprop_push_changed(ChangedVarList *list, int *last, int value) {
  if (!list) return 0;
  // Growth comes one slot early: with capacity 4 and *last at 2, slot 3 is still free but the list
  // grows to 8.
  if (*last + 2 >= list->capacity) {
    const int grown = 2 * std::max(list->capacity, 1);
    void *items = std::realloc(list->items, sizeof(int) * static_cast<size_t>(grown));
    if (!items) return ZKERR_OUT_OF_MEMORY;
    list->items = static_cast<int *>(items);
    list->capacity = grown;
  }
  list->items[++*last] = value;
  return 0;
}
