// The names of rows and columns as the additions and deletions keep them: one text block with a
// NUL-terminated name per index at its offset. Rows or columns without a name of their own point
// at an empty name (several may share offset 0), so a block is never rewritten in place: a
// deletion packs the kept names into a new block made before anything else changes.
#ifndef MODEL_MODIFY_NAMES_H
#define MODEL_MODIFY_NAMES_H

#include <cstdint>

// One kind of names in a model.
struct NameStore {
  char **text;
  int32_t **offsets;
  int32_t *capacity;  // bytes of the text block
};

// 2010 when one of the `count` entries of `names` is NULL (a NULL array is no names at all), so
// that a call can refuse such names before its first change.
int names_check(char *const *names, int32_t count);

// Makes room for `count` names after the `old_count` ones (offsets for `offset_room` entries,
// at least old_count + count + 1) and writes them: `names` (NULL: empty names). Nothing is made
// for a store without text when no names are given; a store without text that receives names
// first gives the old entries the empty name. Returns 0 or 2001 (the names are unchanged).
int names_append(NameStore store, int32_t old_count, int32_t count, char *const *names,
                 int64_t offset_room);

// A packed copy of the names kept by `new_index` (old index -> new index, or -1 for a dropped
// one), made before the model changes; names_install_packed puts it in place.
struct PackedNames {
  char *text;
  int64_t size;
};
int names_pack(NameStore store, int32_t old_count, const int32_t *new_index, PackedNames *out);
// Installs the packed copy (nothing for a store without text) and frees the old block.
void names_install_packed(NameStore store, int32_t old_count, const int32_t *new_index,
                          PackedNames *packed);

#endif
