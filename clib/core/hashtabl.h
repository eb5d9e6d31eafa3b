// NameHashTable: maps names (NUL-terminated byte strings) to dense indices 0, 1, 2, ... in the
// order they were added, with one caller-chosen 32-bit value kept beside each name.
//
// The table also stores the names' text: all names lie one after the other, each with its NUL,
// in one text buffer, and a name array holds a pointer per name into it. The table allocates
// both arrays but hands them to its owner through two in/out pointers (typically the model's own
// name storage); the owner frees them with free(). Whenever an insert moves either array, the
// new address is stored through the owner's pointers. The table itself owns only its buckets and
// chain nodes, which hashtabl_destroy releases.
//
// Calling order: hashtabl_init, hashtabl_create, any sequence of inserts and finds, then the
// owner frees the two arrays (before or after hashtabl_destroy, which never touches them).
// A table serves one thread at a time: every search moves the cursor fields, so even concurrent
// finds are not allowed.
#ifndef CORE_HASHTABL_H
#define CORE_HASHTABL_H

#include <cstdint>

// One entry of a bucket chain. Nodes are added in the same order as names, so node k holds
// name k; a chain is linked in insertion order.
struct HashNode {
  int32_t name_index;
  int32_t value;
  int32_t next;  // next node of the chain, -1 at its end
};

struct NameHashTable {
  int32_t num_names;       // names stored; also the index the next name receives
  uint32_t num_buckets;    // from the prime table at creation, never changed
  uint64_t bucket_magic;   // 2^64 / num_buckets rounded up: the bucket without a division
  uint32_t cursor_bucket;  // bucket of the name most recently searched
  char **names;            // entry i points at name i in the text buffer (owner's array)
  char *text;              // all names with their NULs, in index order (owner's buffer)
  int32_t names_capacity;  // entries allocated in the name array
  uint32_t text_capacity;  // bytes allocated in the text buffer
  uint32_t text_used;      // bytes of the text buffer in use
  int32_t *buckets;        // first node of each bucket's chain, -1 for an empty bucket
  int32_t cursor_node;     // last node walked by the latest search (see hashtabl.cpp)
  HashNode *nodes;         // one per stored name; a mapped block (core/alloc.h): it grows by
                           // large steps and lives only as long as the table
  int32_t node_capacity;   // nodes allocated
  int32_t num_nodes;       // nodes in use
};

// Results of hashtabl_insert besides the new index.
constexpr int kHashNameExists = -1;  // the name is already stored; nothing changed
constexpr int kHashNoMemory = -2;    // an array could not grow; nothing changed

// Sets every count, capacity and pointer of `table` to zero or null and the cursor node to -1.
// Allocates nothing; an initialised table that was never created may be destroyed.
void hashtabl_init(NameHashTable *table);

// Sizes `table` for about `expected` names: allocates buckets and nodes, and a name array and a
// text buffer whose addresses are stored through `names` and `text` (both must hold null on
// entry). Returns 0, 2001 when memory runs out, or 2015 when an owner pointer is not null (the
// buckets and nodes already allocated are then released by hashtabl_destroy).
int hashtabl_create(NameHashTable *table, char ***names, char **text, uint32_t expected);

// Adds `name` (not null) with `value` unless it is already present. Returns the new name's
// index (the name count before the call), kHashNameExists when the name is present (its first
// value stays), or kHashNoMemory when the name array, the text buffer or the nodes could not
// grow (or the table was never created). `names` and `text` receive the new addresses of the
// owner's arrays when either moves.
int hashtabl_insert(NameHashTable *table, const char *name, int32_t value, char ***names,
                    char **text);

// Returns the index of `name`, or -1 when it is absent or `name` is null. Stores the name's
// value through `value` (which may be null) only when the name is found.
int hashtabl_find(NameHashTable *table, const char *name, int32_t *value);

// Frees the buckets and nodes and clears those two pointers; leaves the owner's arrays and the
// counts as they are. Returns 0, or 2015 for a null table.
int hashtabl_destroy(NameHashTable *table);

// The bucket-independent hash of a name (ELF hash over its bytes taken as signed chars).
uint32_t hashtabl_hash(const char *name);

// Whether two NUL-terminated names are the same text: a loop in place, since names are short and
// their readers test one pair on nearly every search or line, where a library call costs more
// than the loop.
inline bool hashtabl_same_name(const char *a, const char *b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (*a == '\0') return true;
  }
}

#endif
