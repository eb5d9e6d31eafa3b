// NameHashTable: chained hashing with a fixed bucket count chosen at creation from a table of
// primes, chain nodes kept in one array in insertion order, and the names' text in one buffer
// that the owner keeps (see hashtabl.h).
//
// A search leaves the bucket it hashed to in the cursor bucket and the last node it compared
// (when it walked past the chain's first node) in the cursor node, so that an insert that
// follows its own search appends the new node to the chain without walking it again.
#include "core/hashtabl.h"

#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "zunka.h"

namespace {

// Bucket counts. The entry 1671 (3 x 557) is not a prime; it is kept so that tables are sized
// the same way everywhere names are hashed.
constexpr uint32_t kBucketCounts[] = {29,      229,     883,     1671,    2791,    4801,    8629,
                                      15289,   25303,   34843,   65269,   99709,   129403,  147673,
                                      166669,  201403,  222163,  242729,  261431,  303491,  320237,
                                      402761,  501131,  602309,  701507,  800999,  900551,  1000619,
                                      1100837, 1200359, 1500007, 2000003, 3000017, 4000037, 4500007,
                                      5000011, 6000011, 7000003, 8000009, 9000011, 9999991};

// Growth steps. The name array and the text buffer grow by at least the fixed step and by half
// their size: a table sized from a low estimate (or holding long names) then takes
// logarithmically many moves, each of which copies the text and rebases every name pointer.
constexpr int32_t kNameArrayStep = 100;
constexpr uint32_t kTextStep = 801;
constexpr int32_t kNodeStep = 100000;

uint32_t bucket_count_for(uint32_t expected) {
  for (uint32_t count : kBucketCounts)
    if (count >= expected) return count;
  return kBucketCounts[sizeof(kBucketCounts) / sizeof(kBucketCounts[0]) - 1];
}

// Initial node capacity: a tenth of the estimate plus 1000, but never more than the estimate,
// so that a reader sizing its tables from an overestimate does not pay for all of it at once.
int32_t initial_node_capacity(uint32_t expected) {
  uint64_t tenth = (static_cast<uint64_t>(expected) + 1) / 10 + 1000;
  return static_cast<int32_t>(expected < tenth ? expected : tenth);
}

// The bucket of hash `h`: h modulo the table's bucket count, by two multiplications with the
// magic number the table keeps (bucket_magic_for), since a division would stand on the path of
// every search, between the hash and the bucket's load. Exact for every 32-bit hash and count:
// the low 64 bits of magic x h are the fraction h / count scaled by 2^64, and that fraction
// times the count has the remainder in its high 64 bits.
uint32_t bucket_of(uint32_t h, const NameHashTable &table) {
  const uint64_t fraction = table.bucket_magic * h;
  return static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * table.num_buckets) >> 64);
}

uint64_t bucket_magic_for(uint32_t num_buckets) {
  return ~uint64_t{0} / num_buckets + 1;
}

// Finds `name` in its bucket's chain and leaves the cursor fields for a following insert.
// Returns the name's node, or -1. Node k holds name k, so a node's text is names[k]: reading it
// does not wait for the node itself, which a hit on the chain's first node never needs.
int32_t search(NameHashTable *table, const char *name) {
  table->cursor_bucket = bucket_of(hashtabl_hash(name), *table);
  int32_t node = table->buckets[table->cursor_bucket];
  if (node < 0) {
    table->cursor_node = -1;
    return -1;
  }
  while (!hashtabl_same_name(table->names[node], name)) {
    table->cursor_node = node;
    node = table->nodes[node].next;
    if (node < 0) return -1;
  }
  return node;
}

// Next capacity of an array of `capacity` entries that needs `step` more at least; false when
// it would not fit the field's type.
template <typename T>
bool grown_capacity(T capacity, uint64_t step, uint64_t limit, T *grown) {
  uint64_t half = static_cast<uint64_t>(capacity) / 2;
  uint64_t next = static_cast<uint64_t>(capacity) + (step > half ? step : half);
  if (next > limit) {
    // A table near its field's limit still takes what fits.
    if (static_cast<uint64_t>(capacity) + step > limit) return false;
    next = limit;
  }
  *grown = static_cast<T>(next);
  return true;
}

// Makes room for one more pointer in the name array.
bool grow_name_array(NameHashTable *table, char ***names) {
  int32_t capacity = 0;
  if (!grown_capacity(table->names_capacity, kNameArrayStep, INT32_MAX, &capacity)) return false;
  char **array = table->names;
  if (mem_rebase_ptrs(&array, table->text, table->num_names, capacity) != ZKERR_NO_ERROR)
    return false;
  table->names = array;
  table->names_capacity = capacity;
  *names = array;
  return true;
}

// Makes room for `length` more bytes and a NUL in the text buffer. The old buffer stays valid
// until the name pointers have been moved, so a refusal leaves everything as it was.
bool grow_text(NameHashTable *table, uint32_t length, char **text) {
  uint32_t capacity = 0;
  if (!grown_capacity(table->text_capacity, static_cast<uint64_t>(length) + kTextStep, UINT32_MAX,
                      &capacity))
    return false;
  char *moved = nullptr;
  if (mem_alloc_bytes(&moved, capacity, __FILE__, __LINE__) != ZKERR_NO_ERROR) return false;
  std::memcpy(moved, table->text, table->text_used);
  for (int32_t i = 0; i < table->num_names; ++i)
    table->names[i] = moved + (table->names[i] - table->text);
  std::free(table->text);
  table->text = moved;
  table->text_capacity = capacity;
  *text = moved;
  return true;
}

bool grow_nodes(NameHashTable *table) {
  int64_t step = static_cast<int64_t>(table->node_capacity) / 10 + kNodeStep;
  int64_t capacity = table->node_capacity + step;
  if (capacity > INT32_MAX) {
    if (table->node_capacity == INT32_MAX) return false;
    capacity = INT32_MAX;
  }
  void *nodes = table->nodes;
  if (mem_resize_mapped(&nodes, static_cast<uint64_t>(capacity) * sizeof(HashNode)) !=
      ZKERR_NO_ERROR)
    return false;
  table->nodes = static_cast<HashNode *>(nodes);
  table->node_capacity = static_cast<int32_t>(capacity);
  return true;
}

// Links node `node` at the end of the chain the preceding search walked.
void link_node(NameHashTable *table, int32_t node) {
  if (table->cursor_node < 0)
    table->buckets[table->cursor_bucket] = node;
  else
    table->nodes[table->cursor_node].next = node;
}

}  // namespace

uint32_t hashtabl_hash(const char *name) {
  uint32_t h = 0;
  for (const char *p = name; *p; ++p) {
    // Bytes count as signed chars, so bytes of 0x80 and above add a negative amount.
    h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    uint32_t g = h & 0xF0000000u;
    if (g) h = (h ^ (g >> 24)) & ~g;
  }
  return h;
}

void hashtabl_init(NameHashTable *table) {
  std::memset(table, 0, sizeof(*table));
  table->cursor_node = -1;
}

int hashtabl_create(NameHashTable *table, char ***names, char **text, uint32_t expected) {
  table->names = *names;
  table->text = *text;
  table->num_buckets = bucket_count_for(expected);
  table->bucket_magic = bucket_magic_for(table->num_buckets);
  int rc = mem_alloc_ints(&table->buckets, table->num_buckets, __FILE__, __LINE__);
  if (rc != ZKERR_NO_ERROR) return rc;
  for (uint32_t b = 0; b < table->num_buckets; ++b) table->buckets[b] = -1;
  table->cursor_node = -1;

  table->node_capacity = initial_node_capacity(expected);
  void *nodes = nullptr;
  rc = mem_new_mapped(&nodes, static_cast<uint64_t>(table->node_capacity) * sizeof(HashNode));
  if (rc != ZKERR_NO_ERROR) return rc;
  table->nodes = static_cast<HashNode *>(nodes);
  table->num_nodes = 0;

  if (table->names) return ZKERR_INTERNAL_ERROR;
  rc = mem_calloc_ptrs(&table->names, table->num_buckets, __FILE__, __LINE__);
  if (rc != ZKERR_NO_ERROR) return rc;
  *names = table->names;
  table->names_capacity = static_cast<int32_t>(table->num_buckets);

  if (table->text) return ZKERR_INTERNAL_ERROR;
  uint32_t text_bytes = 8 * table->num_buckets;
  rc = mem_calloc_bytes(&table->text, text_bytes, __FILE__, __LINE__);
  if (rc != ZKERR_NO_ERROR) return rc;
  *text = table->text;
  table->text_capacity = text_bytes;

  table->num_names = 0;
  table->text_used = 0;
  table->cursor_bucket = 0;
  table->cursor_node = -1;
  return ZKERR_NO_ERROR;
}

int hashtabl_insert(NameHashTable *table, const char *name, int32_t value, char ***names,
                    char **text) {
  if (!table->buckets) return kHashNoMemory;  // never created, or destroyed
  if (search(table, name) >= 0) return kHashNameExists;
  size_t length = std::strlen(name);
  if (length >= UINT32_MAX) return kHashNoMemory;
  uint32_t name_length = static_cast<uint32_t>(length);

  // Every array is grown before anything is written, so that a refusal changes nothing.
  if (table->num_names == table->names_capacity && !grow_name_array(table, names))
    return kHashNoMemory;
  if (static_cast<uint64_t>(table->text_used) + name_length >= table->text_capacity &&
      !grow_text(table, name_length, text))
    return kHashNoMemory;
  if (table->num_nodes == table->node_capacity && !grow_nodes(table)) return kHashNoMemory;

  int32_t index = table->num_names;
  char *slot = table->text + table->text_used;
  std::memcpy(slot, name, name_length + 1);
  table->names[index] = slot;
  table->text_used += name_length + 1;

  int32_t node = table->num_nodes++;
  link_node(table, node);
  table->nodes[node] = HashNode{index, value, -1};
  table->num_names = index + 1;
  return index;
}

int hashtabl_find(NameHashTable *table, const char *name, int32_t *value) {
  if (!name || !table->buckets) return -1;
  int32_t node = search(table, name);
  if (node < 0) return -1;
  if (value) *value = table->nodes[node].value;
  return node;
}

int hashtabl_destroy(NameHashTable *table) {
  if (!table) return ZKERR_INTERNAL_ERROR;
  std::free(table->buckets);
  mem_release_mapped(table->nodes);
  table->buckets = nullptr;
  table->nodes = nullptr;
  return ZKERR_NO_ERROR;
}
