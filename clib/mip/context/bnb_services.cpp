// Sort comparators and work-array growth.
#include "mip/context/bnb_services.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "mip/context/bnb_context.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr float kFractionalityLimit = 0.01f;

template <typename T>
int ascending(T x, T y) {
  // Comparing instead of subtracting cannot overflow for far-apart int keys.
  return x < y ? -1 : (y < x ? 1 : 0);
}

// Copying the bytes out lets a comparator read a key at a byte offset without knowing the record's
// type or relying on its alignment.
template <typename T>
T load(const void *record, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char *>(record) + offset, sizeof v);
  return v;
}

struct WorkSizes {
  long long ints;
  long long doubles;
};

WorkSizes needed_sizes(const MipBnbContext *ctx, long long rows) {
  const long long n = ctx->lpdata.col_count;
  const long long ni = ctx->ipdata.int_col_count;
  const long long big = std::max(n, rows);
  // With n = 10, rows = 6 and ni = 4, big is 10, giving 10 + 12 + 8 + 32 = 62 ints and 30 + 8 + 10
  // + 10 = 58 doubles.
  return {big + 3 * ni + 8 + 2 * (rows + n), 3 * big + 2 * ni + n + 10};
}

int pool_cuts(const MipBnbContext *ctx) {
  const CutPool *pool = ctx->model ? ctx->model->cut_pool : nullptr;
  return pool ? pool->count : 0;
}

template <typename T>
int grow(std::vector<T> *array, int *length, long long size) {
  // Arrays only ever grow, so calling again with a size already reached costs nothing.
  if (*length >= size) return 0;
  try {
    // The vector gets one element more than the recorded length; a throw here leaves both as they
    // were.
    array->resize(static_cast<size_t>(size + 1));
  } catch (const std::bad_alloc &) {
    return 2001;
  }
  *length = static_cast<int>(size);
  return 0;
}

}  // namespace

int bandb_cmp_count_desc_value_asc(const void *a, const void *b) {
  const auto *x = static_cast<const CountValueRecord *>(a);
  const auto *y = static_cast<const CountValueRecord *>(b);
  if (x->count != y->count) return x->count > y->count ? -1 : 1;
  return ascending(x->value, y->value);
}

int bandb_cmp_probe_candidates(const void *a, const void *b) {
  const auto *x = static_cast<const ProbeCandidate *>(a);
  const auto *y = static_cast<const ProbeCandidate *>(b);
  const bool x_fractional = x->fractionality > kFractionalityLimit;
  const bool y_fractional = y->fractionality > kFractionalityLimit;
  // Fractionalities 0.3 and 0.005 put the first record ahead whatever the scores; with 0.3 and 0.2
  // the larger score wins.
  if (x_fractional == y_fractional && x->score != y->score) return x->score > y->score ? -1 : 1;
  return -ascending(x->fractionality, y->fractionality);
}

int bandb_cmp_key_asc(const void *a, const void *b) {
  return ascending(load<int32_t>(a, 4), load<int32_t>(b, 4));
}

int bandb_cmp_score_desc(const void *a, const void *b) {
  return -ascending(load<float>(a, 4), load<float>(b, 4));
}

int bandb_cmp_double_key_asc(const void *a, const void *b) {
  return ascending(load<double>(a, 24), load<double>(b, 24));
}

int bandb_grow_work_arrays(MipBnbContext *ctx) {
  const int cuts = pool_cuts(ctx);
  if (cuts == 0) return 0;
  const WorkSizes size = needed_sizes(ctx, static_cast<long long>(ctx->lpdata.row_count) + cuts);
  // If the doubles then fail to grow, the ints keep their new size, which a later call accepts as
  // it is.
  if (grow(&ctx->work.work_i, &ctx->work.work_i_len, size.ints)) return 2001;
  return grow(&ctx->work.work_d, &ctx->work.work_d_len, size.doubles);
}

int bandb_work_arrays_fit(MipBnbContext *ctx) {
  // Unlike the growth, this also tests when the pool is empty. The extra row needs 2 more ints, or
  // 3 ints and 3 doubles once rows reach the column count.
  const WorkSizes size =
      needed_sizes(ctx, static_cast<long long>(ctx->lpdata.row_count) + pool_cuts(ctx) + 1);
  return ctx->work.work_i_len >= size.ints && ctx->work.work_d_len >= size.doubles ? 1 : 0;
}
