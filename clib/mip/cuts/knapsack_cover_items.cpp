// The knapsack items of a row and the separator's scratch (see knapsack_cover_items.h).
#include "mip/cuts/knapsack_cover_items.h"

#include <algorithm>
#include <memory>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/direct_cut_adders.h"

namespace {

// Records of type T constructed in the storage of `count` * sizeof(T) / 8 doubles taken from the
// front of *p: the storage is reused for them, not read as doubles.
template <typename T>
T *carve_records(double **p, int count) {
  // The carve pointer moves in whole doubles, so a record size that is not a multiple of 8 would
  // make the next array overlap this one.
  static_assert(sizeof(T) % sizeof(double) == 0 && alignof(T) <= alignof(double));
  // The construct call returns the end of the range, so subtracting count gives the first record.
  T *out = std::uninitialized_value_construct_n(reinterpret_cast<T *>(*p), count) - count;
  *p += static_cast<size_t>(count) * (sizeof(T) / sizeof(double));
  return out;
}

constexpr int kKnapsackWorkReserve = 100;  // the least work the knapsack routine takes

}  // namespace

// Hands out consecutive slices of the two buffers and allocates nothing, so the slices live only
// as long as buf keeps its storage. Only the sort records are initialised; the item arrays keep
// whatever the buffer held, and the item counts, solve and direct are left alone.
int knapsack_scratch_carve(KnapsackScratch *s, CutWorkBuffer *buf, int n) {
  const long long cut = static_cast<long long>(n) + 100;
  // Items 4n ints, 3n doubles; knapsack items 3n doubles; sort records 3n doubles; the cuts.
  const long long ints = 4LL * n + 2 * cut, doubles = 9LL * n + 3 * cut;
  const long long knap = 2LL * n + kKnapsackWorkReserve;
  // For n = 10, cut is 110 and knap is 120, so the buffer needs 260 + 120 = 380 ints and 420 + 120
  // = 540 doubles.
  if (!buf->ints || !buf->doubles || static_cast<long long>(buf->int_capacity) < ints + knap ||
      static_cast<long long>(buf->double_capacity) < doubles + knap)
    return 0;
  KnapsackItems &it = s->items;
  int32_t *ip = buf->ints;
  it.code = ip, it.row_pos = ip + n, it.in_cover = ip + 2 * n, it.marks = ip + 3 * n;
  ip += 4 * n;
  s->cut_idx = ip, s->saved_idx = ip + cut;
  ip += 2 * cut;
  double *dp = buf->doubles;
  it.weight = dp, it.cost = dp + n, it.saved_weight = dp + 2 * n;
  s->knap_weight = dp + 3 * n, s->knap_cost = dp + 4 * n, s->knap_x = dp + 5 * n;
  dp += 6 * n;
  s->cut_coef = dp, s->saved_coef = dp + cut, s->cut_work = dp + 2 * cut;
  dp += 3 * cut;
  s->cut_capacity = static_cast<int>(cut);
  s->keys = carve_records<CutFloatKey>(&dp, n);
  s->records = carve_records<CutFloatDoubleKey>(&dp, n);
  // What is left is measured from the pointers themselves, so it reflects the space the sort
  // records really took.
  const long long ints_left = static_cast<long long>(buf->int_capacity) - (ip - buf->ints);
  const long long doubles_left = static_cast<long long>(buf->double_capacity) - (dp - buf->doubles);
  if (ints_left < knap || doubles_left < knap) return 0;
  s->iwork = ip;
  s->dwork = dp;
  s->iwork_len = static_cast<int>(std::min<long long>(ints_left, kCutWorkBufferMaxCount));
  s->dwork_len = static_cast<int>(std::min<long long>(doubles_left, kCutWorkBufferMaxCount));
  return 1;
}

KnapsackTolerances knapsack_tolerances(const MipBnbContext *ctx, double delta,
                                       double min_violation) {
  KnapsackTolerances t;
  t.rhs_tol = ctx->cuts.bound_round_tol;
  // With a rhs_tol of 1e-7, y is 1e-5 and eps is 1e-8; a rhs_tol of 1e-4 raises y to 1e-4 and
  // leaves eps at 1e-8.
  t.y = std::max(1e-5, t.rhs_tol);
  t.eps = std::min(1e-8, t.rhs_tol);
  t.zero_tol = ctx->settings.zero_tol;
  t.int_tol = ctx->settings.inttol;
  t.delta = delta;
  t.min_violation = min_violation;
  return t;
}

double knapsack_item_value(int code, const double *x, const double *lower) {
  // The complement is coded as ~j, not -j, so that column 0 can have one too (code -1).
  const int j = code < 0 ? ~code : code;
  const double shifted = x[j] - lower[j];
  // With x = 5.3 and a lower bound of 5, code j gives 0.3 and code ~j gives 0.7. The clamp absorbs
  // points slightly outside the bounds.
  return std::clamp(code < 0 ? 1 - shifted : shifted, 0.0, 1.0);
}

void knapsack_restore_weights(KnapsackItems *it, const double *x, const double *lower) {
  for (int i = 0; i < it->front; ++i) {
    // A nonzero saved weight is what marks an item as set aside; an item whose own weight is 0 has
    // none and is skipped.
    if (it->weight[i] != 0 || it->saved_weight[i] == 0) continue;
    it->weight[i] = it->saved_weight[i];
    it->saved_weight[i] = 0;
    it->cost[i] = 1 - knapsack_item_value(it->code[i], x, lower);
  }
}

void knapsack_set_aside(KnapsackItems *it, int i) {
  // Setting an item aside twice keeps the first saved weight, since the second call finds the
  // weight already 0.
  if (it->weight[i] != 0) it->saved_weight[i] = it->weight[i];
  it->weight[i] = 0;
  // At cost 1 the item adds 1 - 1 = 0 to a cover's estimated violation.
  it->cost[i] = 1;
}

int knapsack_offer_cut(MipBnbContext *ctx, const SeparationWorkspace *ws, CutCandidate *rec,
                       const CoverDirectAdd *direct, const double *x, const KnapsackTolerances &tol,
                       int nnz, const int *idx, double *coef, double rhs, double violation) {
  // Written as a negation so that a NaN violation is rejected as well.
  if (!(violation > tol.min_violation)) return 0;
  if (direct)
    return divbandb_add_column_cut(ctx, direct->limit, 1, rhs, nnz, idx, coef, direct->added, "COV",
                                   direct->stats, nullptr) == 1
               ? 1
               : 0;
  return cutgen_check_cut(rec, 1, nnz, idx, coef, rhs, "COV", violation, tol.min_violation,
                          tol.zero_tol, tol.int_tol, ws->lower, ws->upper, x, nullptr,
                          ctx->lpdata.col_count, 1, ctx);
}
