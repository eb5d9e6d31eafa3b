// The separation round's scratch buffer, its sizing rule and the sort comparators.
#include "mip/context/cut_work_buffer.h"

#include <algorithm>

#include "core/alloc.h"
#include "mip/context/bnb_context.h"
#include "model/cut_pool.h"

namespace {

// The sizing rule in 64-bit unsigned arithmetic: with int inputs no term can wrap, and the
// caller refuses a total beyond kCutWorkBufferMaxCount.
struct RoundSizes {
  uint64_t ints;
  uint64_t doubles;
};

// With m = 10, n = 20, 5 pool cuts, 5 new cuts, 4 candidates, longest 6 and total 15, r is 40,
// doubles come to 10 + 2000 + max(108, 40) = 2118 and ints to 64 + 12 + 15 + 10 + 2000 + 40 + 12 =
// 2153.
RoundSizes round_sizes(uint64_t m, uint64_t n, uint64_t pool, uint64_t cuts, uint64_t candidates,
                       uint64_t longest, uint64_t total) {
  const uint64_t r = 2 * (pool + cuts + m);
  const uint64_t doubles = m + 2 * std::max<uint64_t>(n + 1, 1000) +
                           std::max((2 * longest + 11) * candidates + 2 * longest + 4, r);
  const uint64_t ints = 16 * candidates + 2 * longest + total + m +
                        2 * std::max<uint64_t>(n, 1000) + std::max(2 * n, r) + 12;
  return {ints, doubles};
}

// A count within the capacity leaves the array where it is; a larger one may replace the pointer,
// so pointers carved from the array must be formed again after growing.
int grow_doubles(CutWorkBuffer *buf, size_t count) {
  if (count <= buf->double_capacity) return 1;
  if (mem_realloc_doubles(&buf->doubles, count, __FILE__, __LINE__)) return 0;
  buf->double_capacity = count;
  return 1;
}

int grow_ints(CutWorkBuffer *buf, size_t count) {
  if (count <= buf->int_capacity) return 1;
  if (mem_realloc_ints(&buf->ints, count, __FILE__, __LINE__)) return 0;
  buf->int_capacity = count;
  return 1;
}

// Comparing instead of subtracting keeps extreme ints from overflowing: -2147483648 against 1
// gives -1.
template <typename T>
int compare_keys(T a, T b) {
  if (a < b) return -1;
  if (a > b) return 1;
  return 0;
}

// The complement of variable 0 is -1 and that of variable 3 is -4, so the sign alone tells the two
// forms apart.
int32_t literal_variable(int32_t code) {
  return code >= 0 ? code : ~code;
}

}  // namespace

// The record is overwritten without releasing anything, so a buffer that still owns arrays must go
// through cutgen_workbuf_free first.
int cutgen_workbuf_init(CutWorkBuffer *buf, size_t int_count, size_t double_count) {
  *buf = CutWorkBuffer{};
  if (double_count == 0 || double_count > kCutWorkBufferMaxCount) return 0;
  if (mem_calloc_doubles(&buf->doubles, double_count, __FILE__, __LINE__) || !buf->doubles)
    return 0;
  buf->double_capacity = double_count;
  if (int_count == 0 || int_count > kCutWorkBufferMaxCount) return 0;
  if (mem_calloc_ints(&buf->ints, int_count, __FILE__, __LINE__) || !buf->ints) return 0;
  buf->int_capacity = int_count;
  return 1;
}

int cutgen_workbuf_grow(CutWorkBuffer *buf, size_t int_count, size_t double_count) {
  // Both counts are tested before either array is touched, so an oversized int count does not
  // leave the doubles grown.
  if (int_count > kCutWorkBufferMaxCount || double_count > kCutWorkBufferMaxCount) return 0;
  return grow_doubles(buf, double_count) && grow_ints(buf, int_count);
}

int cutgen_workbuf_reserve(MipBnbContext *ctx, CutWorkBuffer *buf, int cut_count,
                           int candidate_count, int longest, int total_length) {
  // A negative int cast to uint64_t would become a huge value and could wrap the sums below to a
  // plausible size.
  if (cut_count < 0 || candidate_count < 0 || longest < 0 || total_length < 0) return 0;
  int pool = 0;
  if (ctx->model) cutpool_get_status(ctx->model, &pool, nullptr);
  const RoundSizes need =
      round_sizes(static_cast<uint64_t>(ctx->lpdata.row_count),
                  static_cast<uint64_t>(ctx->lpdata.col_count), static_cast<uint64_t>(pool),
                  static_cast<uint64_t>(cut_count), static_cast<uint64_t>(candidate_count),
                  static_cast<uint64_t>(longest), static_cast<uint64_t>(total_length));
  // This test has to precede the calls below, which narrow the 64-bit counts to size_t.
  if (need.ints > kCutWorkBufferMaxCount || need.doubles > kCutWorkBufferMaxCount) return 0;
  // Init obtains the doubles first, so a null pointer there marks an empty buffer. Even with all
  // inputs 0 the rule asks for 2004 doubles and 2012 ints, so init's refusal of a zero count is
  // not met from here.
  if (!buf->doubles) return cutgen_workbuf_init(buf, need.ints, need.doubles);
  return cutgen_workbuf_grow(buf, need.ints, need.doubles);
}

void cutgen_workbuf_free(CutWorkBuffer *buf) {
  if (buf->doubles) mem_free_and_null(&buf->doubles);
  if (buf->ints) mem_free_and_null(&buf->ints);
  *buf = CutWorkBuffer{};
}

int cutgen_cmp_int(const void *a, const void *b) {
  return compare_keys(*static_cast<const int32_t *>(a), *static_cast<const int32_t *>(b));
}

int cutgen_cmp_pair_first(const void *a, const void *b) {
  return compare_keys(static_cast<const CutIntPair *>(a)->first,
                      static_cast<const CutIntPair *>(b)->first);
}

// The tie-break matters because qsort is not stable: (5,2), (1,3), (4,2) sort to (4,2), (5,2),
// (1,3).
int cutgen_cmp_pair_second(const void *a, const void *b) {
  const auto *p = static_cast<const CutIntPair *>(a), *q = static_cast<const CutIntPair *>(b);
  const int c = compare_keys(p->second, q->second);
  return c ? c : compare_keys(p->first, q->first);
}

int cutgen_cmp_row_score(const void *a, const void *b) {
  const auto *p = static_cast<const CutRowScore *>(a), *q = static_cast<const CutRowScore *>(b);
  const int c = compare_keys(p->key, q->key);
  // The swapped arguments reverse the order of the weights: at equal keys, weight 7 comes before
  // weight 3.
  return c ? c : compare_keys(q->weight, p->weight);
}

int cutgen_cmp_float_key(const void *a, const void *b) {
  return compare_keys(static_cast<const CutFloatKey *>(a)->key,
                      static_cast<const CutFloatKey *>(b)->key);
}

int cutgen_cmp_float_then_double(const void *a, const void *b) {
  const auto *p = static_cast<const CutFloatDoubleKey *>(a);
  const auto *q = static_cast<const CutFloatDoubleKey *>(b);
  const int c = compare_keys(p->key, q->key);
  return c ? c : compare_keys(q->value, p->value);
}

// Sorting puts both literals of a variable side by side, but which of the two comes first is left
// open by qsort.
int cutgen_cmp_literal(const void *a, const void *b) {
  return compare_keys(literal_variable(*static_cast<const int32_t *>(a)),
                      literal_variable(*static_cast<const int32_t *>(b)));
}
