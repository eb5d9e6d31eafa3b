// Bit-packed and index-list slots of the per-node bases.
#include "mip/context/packed_basis.h"

#include <algorithm>
#include <new>

#include "model/solver_model.h"

namespace {

// Stores simplex bases compactly, in one of two layouts that node_basis_store_init picks by
// estimated size: fixed-size bit slots, or integer lists in a shared pool. A caller asks
// node_basis_pack_size for the length and kind, allocates a slot with that length, packs into it,
// and later unpacks it into status arrays. Packing resets the slot's reference count, so
// references are added afterwards. Releasing a reference does not free the slot;
// node_basis_store_free_slot does that separately.
constexpr int kRefSaturated = 255;

// Two bits per column. At lower is 0, so a zeroed slot needs no write for such columns.
enum BitCode : uint8_t { kBitLower = 0, kBitBasic = 1, kBitUpper = 2, kBitFree = 3 };

// Statuses -3 and -4 share one code; unpacking tells them apart again from the model's bounds.
uint8_t bit_code(int status) {
  if (status >= 0) return kBitBasic;
  if (status == -1) return kBitLower;
  if (status == -2) return kBitUpper;
  return kBitFree;
}

// -4 (between bounds) for a column with a finite bound in the model, else -3 (free).
int free_status(const SolverModel *model, int j) {
  // Without a model the answer is -3.
  if (model && (model->lower[j] > -1e30 || model->upper[j] < 1e30)) return -4;
  return -3;
}

// Four columns fit in a byte, rounded up: 5 columns take 2 bytes.
int column_bytes(int columns) {
  return (columns + 3) / 4;
}

template <class T>
bool resize(std::vector<T> &v, size_t n) {
  try {
    v.resize(n);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// Takes a released slot first, then an unused one, then grows. A grow of 0 forbids growth, 1
// doubles the capacity, and other values add that many slots.
int alloc_bit_slot(BasisPackStore *s, int grow) {
  if (s->free_top > 0) return s->free_stack[--s->free_top];
  if (s->slots_used < s->slot_capacity) return s->slots_used++;
  if (grow == 0) return -1;
  const int next = grow == 1 ? 2 * std::max(s->slot_capacity, 1) : s->slot_capacity + grow;
  // Catches a negative grow, which would not enlarge the store.
  if (next <= s->slot_capacity) return -1;
  // The capacity is raised only after all three arrays have grown, so a partial failure leaves the
  // store usable at its old size. free_stack has room for every slot, which is why freeing one
  // needs no check.
  if (!resize(s->slot_data, static_cast<size_t>(next) * s->slot_bytes) ||
      !resize(s->free_stack, next) || !resize(s->slot_rows, next))
    return -1;
  s->slot_capacity = next;
  return s->slots_used++;
}

int &span_start(BasisPackStore *s, int slot) {
  return s->slot_spans[2 * slot];
}

int &span_length(BasisPackStore *s, int slot) {
  return s->slot_spans[2 * slot + 1];
}

// The list is unordered, so the last entry fills the hole. Callers read the entry before this call
// overwrites it.
void take_free_entry(BasisPackStore *s, int pos) {
  s->free_slots[pos] = s->free_slots[s->free_count - 1];
  --s->free_count;
}

// Released slots give up their storage and the live slots move down to close the gaps.
void compact(BasisPackStore *s) {
  std::vector<char> released(static_cast<size_t>(s->list_used), 0);
  for (int k = 0; k < s->free_count; ++k) {
    // An entry e >= 0 is a released slot that still owns storage, and ~slot is a number without
    // storage. Here all of them become the second form with length 0.
    int &e = s->free_slots[k];
    const int slot = e < 0 ? ~e : e;
    released[slot] = 1;
    span_length(s, slot) = 0;
    e = ~slot;
  }
  std::vector<int> live;
  for (int slot = 0; slot < s->list_used; ++slot)
    if (!released[slot]) live.push_back(slot);
  // Ordered by start, a list's new place is at or before its old one, so moving it down does not
  // overwrite a list still to be moved. Slot numbers stay the same, so nodes holding them are
  // unaffected; pointers into the pool are not.
  std::sort(live.begin(), live.end(),
            [s](int a, int b) { return s->slot_spans[2 * a] < s->slot_spans[2 * b]; });
  int used = 0;
  for (int slot : live) {
    const int start = span_start(s, slot), length = span_length(s, slot);
    std::copy(s->pool.begin() + start, s->pool.begin() + start + length, s->pool.begin() + used);
    span_start(s, slot) = used;
    used += length;
  }
  s->garbage = 0;
  s->pool_used = used;
}

int alloc_list_slot(BasisPackStore *s, int num_ints, int grow) {
  // Best fit among released slots that still own storage: with lengths 8, 12 and 20 a request for
  // 10 takes the 12. The slot keeps its full length of 12.
  int best = -1;
  for (int k = 0; k < s->free_count; ++k) {
    const int e = s->free_slots[k];
    if (e < 0) continue;
    const int length = span_length(s, e);
    if (length >= num_ints && (best < 0 || length < span_length(s, s->free_slots[best]))) best = k;
  }
  if (best >= 0) {
    const int slot = s->free_slots[best];
    take_free_entry(s, best);
    s->garbage -= num_ints;
    return slot;
  }
  auto storage_less = [s]() {
    for (int k = 0; k < s->free_count; ++k)
      if (s->free_slots[k] < 0) return k;
    return -1;
  };
  // The test is >=, so the used part always stays below the capacity: 90 used of 100 cannot take
  // 10 more.
  const bool pool_full = num_ints + s->pool_used >= s->pool_capacity;
  const bool table_full = s->list_used == s->list_capacity && storage_less() < 0;
  // Compaction moves the live lists, so it runs only when space is short and there are more than
  // 10 released entries or over 1000 garbage ints.
  if ((pool_full || table_full) && (s->free_count > 10 || s->garbage > 1000)) compact(s);
  // Tested again because compaction may have made enough room.
  if (num_ints + s->pool_used >= s->pool_capacity) {
    if (grow == 0) return -1;
    int next = std::max(s->pool_capacity, 1);
    while (num_ints + s->pool_used >= next) next *= 2;
    if (!resize(s->pool, static_cast<size_t>(next) + 1)) return -1;
    s->pool_capacity = next;
  }
  int slot;
  // A slot number without storage is reused before the table grows; it gets a new span at the end
  // of the pool.
  const int reuse = storage_less();
  if (reuse >= 0) {
    slot = ~s->free_slots[reuse];
    take_free_entry(s, reuse);
  } else {
    if (s->list_used == s->list_capacity) {
      const int next = 2 * std::max(s->list_capacity, 1);
      if (!resize(s->slot_spans, 2 * static_cast<size_t>(next)) ||
          !resize(s->free_slots, 2 * static_cast<size_t>(next)) || !resize(s->refs, next))
        return -1;
      s->list_capacity = next;
    }
    slot = s->list_used++;
  }
  span_start(s, slot) = s->pool_used;
  span_length(s, slot) = num_ints;
  s->pool_used += num_ints;
  return slot;
}

int pack_bits(BasisPackStore *s, int slot, const int *col, const int *row, int m, int n) {
  if (m > s->row_bits) return 2015;
  s->slot_rows[slot] = m;
  uint8_t *base = s->slot_data.data() + static_cast<size_t>(slot) * s->slot_bytes;
  // Also zeroes byte 0, the reference count, and the codes are then merged in with OR.
  std::fill(base, base + s->slot_bytes, 0);
  int basic = 0;
  for (int j = 0; j < n; ++j) {
    const uint8_t code = bit_code(col[j]);
    // Byte 0 is the count, so columns start at byte 1. Column 5 goes to byte 2, shifted by 2 bits.
    base[1 + j / 4] |= static_cast<uint8_t>(code << (2 * (j % 4)));
    basic += code == kBitBasic;
  }
  uint8_t *rows = base + 1 + column_bytes(n);
  for (int i = 0; i < s->row_bits; ++i) {
    // Reserved rows from m on are stored as basic, so rows added after packing unpack as basic.
    if (i < m && row[i] < 0) continue;
    rows[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    ++basic;
  }
  // A full basis has m basics, and the reserved rows bring the total to row_bits. A result of 1
  // reports another total, though the slot has been written.
  return basic != s->row_bits ? 1 : 0;
}

// Appends one entry; false once the slot's num_ints - 2 entries are used up.
struct EntryWriter {
  int *out;
  int room;
  int written = 0;
  bool put(int e) {
    if (written >= room) return false;
    out[written++] = e;
    return true;
  }
};

bool write_list(const BasisPackStore *s, EntryWriter &w, const int *col, const int *row, int m,
                int n, int kind) {
  // This variant lists the nonbasic members, n of them in a full basis. With n = 5, column 2 is
  // stored as 2 at its lower bound, as ~7 at its upper bound and as ~2 otherwise; nonbasic row 1
  // is stored as 6.
  if (s->list_variant == 2) {
    for (int j = 0; j < n; ++j) {
      if (col[j] >= 0) continue;
      const int e = col[j] == -1 ? j : col[j] == -2 ? ~(n + j) : ~j;
      if (!w.put(e)) return false;
    }
    for (int i = 0; i < m; ++i)
      if (row[i] < 0 && !w.put(n + i)) return false;
    return true;
  }
  // The other variant lists the basic members first, and there must be exactly m. Nonbasic rows
  // get no entry, since unpacking assumes them.
  for (int j = 0; j < n; ++j)
    if (col[j] >= 0 && !w.put(j)) return false;
  for (int i = 0; i < m; ++i)
    if (row[i] >= 0 && !w.put(n + i)) return false;
  if (w.written != m) return false;
  // kind names the bound left out of the list: 1 omits columns at lower, 0 omits columns at upper.
  // Columns at the other bound are stored as j, free ones as ~j.
  const int other_bound = kind == 1 ? -2 : -1;
  for (int j = 0; j < n; ++j) {
    if (col[j] >= 0 || col[j] == (kind == 1 ? -1 : -2)) continue;
    if (!w.put(col[j] == other_bound ? j : ~j)) return false;
  }
  return true;
}

int unpack_bits(const BasisPackStore *s, int slot, int *col, int *row, int m, int n,
                int *rows_packed, SolverModel *model) {
  const uint8_t *base = s->slot_data.data() + static_cast<size_t>(slot) * s->slot_bytes;
  int basic = 0;
  for (int j = 0; j < n; ++j) {
    const int code = (base[1 + j / 4] >> (2 * (j % 4))) & 3;
    col[j] = code == kBitBasic   ? 0
             : code == kBitLower ? -1
             : code == kBitUpper ? -2
                                 : free_status(model, j);
    basic += code == kBitBasic;
  }
  const uint8_t *rows = base + 1 + column_bytes(n);
  for (int i = 0; i < m; ++i) {
    // Rows past the stored bits were added later and count as basic.
    const bool is_basic = i >= s->row_bits || ((rows[i / 8] >> (i % 8)) & 1);
    row[i] = is_basic ? 0 : -1;
    basic += is_basic;
  }
  if (rows_packed) *rows_packed = s->slot_rows[slot];
  // 0 means too few basics for the current rows. Basic members get status 0 here, not a position.
  return basic < m ? 0 : 1;
}

int unpack_list(const BasisPackStore *s, int slot, int *col, int *row, int m, int n,
                int *rows_packed, SolverModel *model) {
  const int start = s->slot_spans[2 * slot], span = s->slot_spans[2 * slot + 1];
  // Compaction sets a released slot's length to 0, so a stale slot number fails here.
  if (span < 2) return 0;
  const int *w = s->pool.data() + start;
  // The sign of word 0 carries the kind and its magnitude the length. A failed pack leaves 0
  // there, which the length test below rejects.
  const int length = w[0] < 0 ? -w[0] : w[0];
  const int kind = w[0] < 0 ? 1 : 0;
  const int packed = w[1];
  if (length < 2 || length > span || packed < 0) return 0;
  if (rows_packed) *rows_packed = packed;
  const int shared = std::min(packed, m);
  // Rows added since packing start out basic.
  for (int i = shared; i < m; ++i) row[i] = 0;
  const int *e = w + 2;
  const int count = length - 2;
  if (s->list_variant == 2) {
    std::fill(col, col + n, 0);
    std::fill(row, row + shared, 0);
    for (int k = 0; k < count; ++k) {
      const int v = e[k];
      if (v >= 0 && v < n) {
        col[v] = -1;
      } else if (v >= n) {
        // A row beyond the packed count means a bad entry, but one packed and since dropped from
        // the model is skipped.
        if (v - n >= packed) return 0;
        if (v - n < m) row[v - n] = -1;
      } else {
        const int c = ~v;
        if (c >= 2 * n) return 0;
        if (c >= n)
          col[c - n] = -2;
        else
          col[c] = free_status(model, c);
      }
    }
    return 1;
  }
  // Starts from the bound that kind left out; the entries then overwrite the exceptions. On a
  // result of 0 the output arrays may be partly filled.
  std::fill(col, col + n, kind == 1 ? -1 : -2);
  std::fill(row, row + shared, -1);
  if (count < packed) return 0;
  for (int k = 0; k < packed; ++k) {
    const int v = e[k];
    if (v < 0 || v >= n + packed) return 0;
    if (v < n)
      col[v] = k;
    else if (v - n < m)
      row[v - n] = k;
  }
  for (int k = packed; k < count; ++k) {
    const int v = e[k];
    const int c = v < 0 ? ~v : v;
    if (c >= n) return 0;
    col[c] = v < 0 ? free_status(model, c) : (kind == 1 ? -2 : -1);
  }
  return 1;
}

}  // namespace

int node_basis_store_init(BasisPackStore *store, int capacity, int columns, int rows, int reserve) {
  *store = BasisPackStore{};
  const int n = columns, m = rows;
  // Sizes are compared in ints: e for the nonbasic list, g for bits, c for the basic list, which
  // allows 1 in 100 of the n - m columns as exceptions. For 1000 columns, 500 rows and reserve
  // 100, g is 82 and c is 507, so bits win. For 10 columns and 1000 rows without reserve, e is 12
  // against 32 and 993, so the nonbasic list wins.
  const int e = n + 2, r = m + reserve, f = n / 4 + r / 8, g = (f + 3) / 4;
  int c = m + (n - m) / 100 + 2;
  if (e < g && e < c) {
    store->list_variant = 2;
    c = e;
  }
  const size_t cap = capacity > 0 ? static_cast<size_t>(capacity) : 0;
  if (g < c) {
    store->bit_mode = 1;
    // One count byte plus both bit fields rounded up to whole bytes: 10 columns and 20 row bits
    // take 1 + 3 + 3 = 7.
    store->slot_bytes = n / 4 + r / 8 + 1 + (n % 4 ? 1 : 0) + (r % 8 ? 1 : 0);
    store->row_bits = r;
    if (cap == 0) return 0;
    if (!resize(store->slot_data, cap * store->slot_bytes) || !resize(store->free_stack, cap) ||
        !resize(store->slot_rows, cap)) {
      node_basis_store_free(store);
      return 2001;
    }
    store->slot_capacity = capacity;
    return 0;
  }
  store->bit_mode = 0;
  if (cap == 0) return 0;
  if (!resize(store->pool, cap * g + 1) || !resize(store->slot_spans, 2 * cap) ||
      !resize(store->free_slots, 2 * cap) || !resize(store->refs, cap)) {
    node_basis_store_free(store);
    return 2001;
  }
  store->list_capacity = capacity;
  store->pool_capacity = capacity * g;
  return 0;
}

void node_basis_store_free(BasisPackStore *store) {
  // The layout outlives the reset, so the store keeps the format chosen at set-up.
  const int bit_mode = store->bit_mode, variant = store->list_variant;
  const int slot_bytes = store->slot_bytes, row_bits = store->row_bits;
  *store = BasisPackStore{};
  store->bit_mode = bit_mode;
  store->list_variant = variant;
  store->slot_bytes = slot_bytes;
  store->row_bits = row_bits;
}

int node_basis_store_alloc_slot(BasisPackStore *store, int num_ints, int grow) {
  if (store->bit_mode == 1) return alloc_bit_slot(store, grow);
  // A list needs at least its two header words, the signed length and the row count.
  if (store->bit_mode != 0 || num_ints < 2) return -1;
  return alloc_list_slot(store, num_ints, grow);
}

// Does not look at the reference count, so the caller must know that no node still uses the slot.
void node_basis_store_free_slot(BasisPackStore *store, int slot) {
  if (slot < 0) return;
  if (store->bit_mode == 1) {
    store->free_stack[store->free_top++] = slot;
    return;
  }
  if (store->free_count >= static_cast<int>(store->free_slots.size()) &&
      !resize(store->free_slots, store->free_slots.size() * 2 + 2))
    return;  // the slot stays allocated: a leak of one slot, never a slot handed out twice
  store->free_slots[store->free_count++] = slot;
  const int word0 = store->pool[span_start(store, slot)];
  store->garbage += word0 < 0 ? -word0 : word0;
}

int node_basis_pack_size(const BasisPackStore *store, const int *col_status, int rows, int columns,
                         int *kind) {
  *kind = 0;
  if (store->bit_mode == 1) return 2;
  if (store->list_variant == 2) return columns + 2;
  int at_lower = 0, at_upper = 0, free = 0;
  for (int j = 0; j < columns; ++j) {
    at_lower += col_status[j] == -1;
    at_upper += col_status[j] == -2;
    free += col_status[j] <= -3;
  }
  *kind = at_upper + free < at_lower + free ? 1 : 0;
  return rows + 2 + free + (*kind == 1 ? at_upper : at_lower);
}

int node_basis_pack(BasisPackStore *store, int slot, const int *col_status, const int *row_status,
                    int rows, int columns, int num_ints, int kind) {
  if (store->bit_mode == 1) return pack_bits(store, slot, col_status, row_status, rows, columns);
  if (num_ints < 2 || span_length(store, slot) < num_ints) return 2015;
  store->refs[slot] = 0;
  int *w = store->pool.data() + span_start(store, slot);
  // Stores the requested length, since a reused slot's span may be longer.
  w[0] = kind == 1 ? -num_ints : num_ints;
  w[1] = rows;
  EntryWriter writer{w + 2, num_ints - 2};
  if (!write_list(store, writer, col_status, row_status, rows, columns, kind) ||
      writer.written != num_ints - 2) {
    w[0] = 0;  // an unusable slot: unpacking it fails instead of reading a half-written list
    return 2015;
  }
  return 0;
}

int node_basis_unpack(const BasisPackStore *store, int slot, int *col_status, int *row_status,
                      int rows, int columns, int *rows_packed, SolverModel *model) {
  if (store->bit_mode == 1)
    return unpack_bits(store, slot, col_status, row_status, rows, columns, rows_packed, model);
  return unpack_list(store, slot, col_status, row_status, rows, columns, rows_packed, model);
}

void node_basis_store_addref(BasisPackStore *store, int slot) {
  if (slot < 0) return;
  uint8_t &ref = store->bit_mode == 1
                     ? store->slot_data[static_cast<size_t>(slot) * store->slot_bytes]
                     : store->refs[slot];
  // The count is one byte and sticks at 255. From there the true number is unknown, so release
  // leaves it alone and the count no longer drops to 0.
  if (ref < kRefSaturated) ++ref;
}

void node_basis_store_release(BasisPackStore *store, int slot) {
  if (slot < 0) return;
  uint8_t &ref = store->bit_mode == 1
                     ? store->slot_data[static_cast<size_t>(slot) * store->slot_bytes]
                     : store->refs[slot];
  if (ref > 0 && ref < kRefSaturated) --ref;
}

// Gives -1 for a negative slot, which keeps "no basis" apart from a slot with no references.
int node_basis_store_refcount(const BasisPackStore *store, int slot) {
  if (slot < 0) return -1;
  return store->bit_mode == 1 ? store->slot_data[static_cast<size_t>(slot) * store->slot_bytes]
                              : store->refs[slot];
}
