// Row and column names kept across additions and deletions (see modify_names.h).
#include "model/modify_names.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "zunka.h"

namespace {

// The pointer leads into the text block, so it holds only until that block is reallocated or
// replaced.
const char *name_at(const NameStore &store, int32_t i) {
  return *store.text + (*store.offsets)[i];
}

// Bytes in use: up to the end of the last name.
int64_t used_bytes(const NameStore &store, int32_t count) {
  if (count <= 0) return 0;
  // The last index must also be the last name in the text, which holds as long as names are
  // appended in index order and deletions keep the relative order. With "ab" at 0 and "c" at 3 the
  // result is 3 + 1 + 1 = 5.
  return (*store.offsets)[count - 1] +
         static_cast<int64_t>(std::strlen(name_at(store, count - 1))) + 1;
}

int64_t bytes_of(char *const *names, int32_t count) {
  int64_t total = 0;
  for (int32_t k = 0; k < count; ++k) total += static_cast<int64_t>(std::strlen(names[k])) + 1;
  return total;
}

}  // namespace

int names_check(char *const *names, int32_t count) {
  if (!names) return 0;
  for (int32_t k = 0; k < count; ++k)
    if (!names[k]) return ZKERR_NULL_POINTER;
  return 0;
}

int names_append(NameStore store, int32_t old_count, int32_t count, char *const *names,
                 int64_t offset_room) {
  if (!names && !*store.text) return 0;
  offset_room = std::max<int64_t>(offset_room, static_cast<int64_t>(old_count) + count + 1);
  const int64_t added = names ? bytes_of(names, count) : count + 1;
  const bool fresh = !*store.text;
  // A fresh block gives every old entry the empty name at offset 0.
  const int64_t used = fresh ? 1 : used_bytes(store, old_count);
  // The extra byte holds the closing NUL. Two unnamed old entries that gain "ab" and "c" give used
  // 1, added 5 and size 7, with offsets 0, 0, 1, 4 and the closing NUL at 6.
  const int64_t size = used + added + 1;
  char *text = fresh ? nullptr : *store.text;
  int32_t *offsets = fresh ? nullptr : *store.offsets;
  if (fresh) {
    if (mem_calloc_bytes(&text, static_cast<uint64_t>(size), __FILE__, __LINE__) != 0)
      return ZKERR_OUT_OF_MEMORY;
    // Zeroed offsets are what point the old entries at the empty name in byte 0.
    if (mem_calloc_ints(&offsets, static_cast<uint64_t>(offset_room), __FILE__, __LINE__) != 0) {
      // The store does not hold the new text yet, so it has to be released here.
      std::free(text);
      return ZKERR_OUT_OF_MEMORY;
    }
  } else {
    if (mem_realloc_bytes(&text, static_cast<uint64_t>(size), __FILE__, __LINE__) != 0)
      return ZKERR_OUT_OF_MEMORY;
    *store.text = text;  // a grown block reads the same names
    if (mem_realloc_ints(&offsets, static_cast<uint64_t>(offset_room), __FILE__, __LINE__) != 0)
      return ZKERR_OUT_OF_MEMORY;
  }
  *store.text = text;
  *store.offsets = offsets;
  int64_t at = used;
  for (int32_t k = 0; k < count; ++k) {
    const char *name = names ? names[k] : "";
    const size_t length = std::strlen(name) + 1;
    std::memcpy(text + at, name, length);
    offsets[old_count + k] = static_cast<int32_t>(at);
    at += static_cast<int64_t>(length);
  }
  text[at] = '\0';
  if (store.capacity) *store.capacity = static_cast<int32_t>(size);
  return 0;
}

int names_pack(NameStore store, int32_t old_count, const int32_t *new_index, PackedNames *out) {
  out->text = nullptr;
  out->size = 0;
  if (!*store.text || !*store.offsets) return 0;
  // Starts at 1 for the closing NUL, so a block is made even when every name is dropped.
  int64_t size = 1;
  for (int32_t i = 0; i < old_count; ++i)
    if (new_index[i] >= 0) size += static_cast<int64_t>(std::strlen(name_at(store, i))) + 1;
  if (mem_alloc_bytes(&out->text, static_cast<uint64_t>(size), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int64_t at = 0;
  for (int32_t i = 0; i < old_count; ++i) {
    if (new_index[i] < 0) continue;
    const size_t length = std::strlen(name_at(store, i)) + 1;
    // Entries that shared one empty name get a byte each: three at offset 0 with the middle one
    // dropped pack into 3 bytes.
    std::memcpy(out->text + at, name_at(store, i), length);
    at += static_cast<int64_t>(length);
  }
  out->text[at] = '\0';
  out->size = size;
  return 0;
}

// Allocates nothing and so cannot fail. It needs the same old_count and new_index as names_pack,
// because it finds the offsets by walking the packed names in that order.
void names_install_packed(NameStore store, int32_t old_count, const int32_t *new_index,
                          PackedNames *packed) {
  if (!packed->text) return;
  int64_t at = 0;
  for (int32_t i = 0; i < old_count; ++i) {
    if (new_index[i] < 0) continue;
    (*store.offsets)[new_index[i]] = static_cast<int32_t>(at);
    at += static_cast<int64_t>(std::strlen(packed->text + at)) + 1;
  }
  std::free(*store.text);
  *store.text = packed->text;
  if (store.capacity) *store.capacity = static_cast<int32_t>(packed->size);
  // The store owns the block now; a second call with the same copy does nothing.
  packed->text = nullptr;
}
