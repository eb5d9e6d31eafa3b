// The scratch of one separation round: one growable array of ints and one of doubles out of
// which every separator of the round carves its index lists, coefficient rows, marks and sort
// keys, so that a round allocates once. The round that creates the buffer sizes it, hands it to
// the separators and frees it when it ends. The same module holds the sort comparators the cover,
// clique, GUB and variable-bound code hands to qsort.
#ifndef MIP_CUT_WORK_BUFFER_H
#define MIP_CUT_WORK_BUFFER_H

#include <cstddef>
#include <cstdint>

struct MipBnbContext;

// A capacity is set only after its array was obtained, capacities only grow and a zeroed record
// is the empty buffer. Space obtained by growing is not zeroed. Capacities are counted in size_t;
// a count beyond kCutWorkBufferMaxCount is refused, so that every offset a separator forms in an
// int stays inside the array.
struct CutWorkBuffer {
  int32_t *ints = nullptr;
  double *doubles = nullptr;
  size_t int_capacity = 0;
  size_t double_capacity = 0;
};

constexpr size_t kCutWorkBufferMaxCount = 2147483647;

// Zeroes the record, then allocates `double_count` zeroed doubles and, only when that worked,
// `int_count` zeroed ints. A count of 0 gives no array and counts as a failure. Returns 1, or 0
// with whatever was obtained left in the record for cutgen_workbuf_free.
int cutgen_workbuf_init(CutWorkBuffer *buf, size_t int_count, size_t double_count);
// Reallocates the double array, then the int array, to exactly the given count where it exceeds
// the capacity; never shrinks. Returns 0 as soon as a reallocation fails (that array and its
// capacity stay as they were), else 1.
int cutgen_workbuf_grow(CutWorkBuffer *buf, size_t int_count, size_t double_count);
// Sizes the buffer for one separation round of up to `cut_count` new cuts, `candidate_count`
// candidates per pass, the longest of `longest` entries and `total_length` entries together:
// with m rows and n columns of the context's BbLpData and P pool cuts, R = 2 (P + cuts + m),
//   doubles m + 2 max(n + 1, 1000) + max((2 longest + 11) candidates + 2 longest + 4, R),
//   ints 16 candidates + 2 longest + total + m + 2 max(n, 1000) + max(2n, R) + 12.
// Builds an empty buffer as init does, or grows it. Returns 1, or 0 when an allocation failed, an
// argument is negative or a count exceeds kCutWorkBufferMaxCount (the caller then ends the round
// without cuts).
int cutgen_workbuf_reserve(MipBnbContext *ctx, CutWorkBuffer *buf, int cut_count,
                           int candidate_count, int longest, int total_length);
// Releases both arrays and zeroes the record; safe on a zeroed or partly built one.
void cutgen_workbuf_free(CutWorkBuffer *buf);

// qsort comparators (-1, 0, 1; ascending by key). Float and double keys use ordered comparisons:
// a key that is not a number compares equal and falls through to the tie-break.
// One int.
int cutgen_cmp_int(const void *a, const void *b);
// Pairs of ints by the first.
int cutgen_cmp_pair_first(const void *a, const void *b);
// Pairs (a, b) by b, then by a.
int cutgen_cmp_pair_second(const void *a, const void *b);
// CutRowScore records by key, the larger weight first.
int cutgen_cmp_row_score(const void *a, const void *b);
// CutFloatKey records by key.
int cutgen_cmp_float_key(const void *a, const void *b);
// CutFloatDoubleKey records by key, the larger value first.
int cutgen_cmp_float_then_double(const void *a, const void *b);
// Literal codes (v >= 0 variable v, ~v its complement) by variable: a variable and its complement
// compare equal.
int cutgen_cmp_literal(const void *a, const void *b);

struct CutIntPair {
  int32_t first;
  int32_t second;
};
struct CutRowScore {
  int32_t row;
  int32_t weight;
  float key;
};
struct CutFloatKey {
  int32_t item;
  float key;
};
struct CutFloatDoubleKey {
  int32_t item;
  float key;
  double value;
};

#endif
