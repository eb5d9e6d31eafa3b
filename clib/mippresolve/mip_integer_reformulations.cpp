// The implied-integer pass: the marked continuous columns' bounds rounded, and the columns an
// equation forces whole turned into integer columns.
#include "mippresolve/mip_integer_reformulations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"

namespace {

// Bounds beyond these are not rounded.
constexpr double kRoundedLowerLimit = -2147483646.0;
constexpr double kRoundedUpperLimit = 2147483645.0;
// Only columns of a range below this are converted.
constexpr double kConvertedRange = 1.5;
// Coefficient ratios beyond this are not tested for wholeness.
constexpr double kFarRatio = 1e8;

struct PassTolerances {
  double int_tol, feas_tol, zero_tol;
};

PassTolerances pass_tolerances(const MipPresolveTolerances *settings) {
  const MipPresolveTolerances s = settings ? *settings : MipPresolveTolerances{};
  return {std::max(1e-6, s.rounding_slack), std::max(1e-5, s.feas_tol), s.zero_tol};
}

// floor(v), with a negative v moved up by the integer tolerance first.
double floor_toward_whole(double v, double int_tol) {
  return v >= 0 ? std::floor(v) : std::floor(v + int_tol);
}

bool marked_continuous(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0 && ctx->implied_int[j] != 0 && mippresl_integer_index(ctx, j) < 0;
}

// The outcome of one column's rounding: 0 no bound moved, 1 a bound moved, -1 the bounds cross,
// 3 the column could not be removed.
int settle_rounded_column(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                          int j, const PassTolerances &tol) {
  // Bounds that cross by less than a half are left to the other bound's rounding.
  if (std::fabs(ctx->upper[j] - ctx->lower[j]) >= tol.zero_tol) return 1;
  return mippresl_remove_column_at_value(ctx, stack, j, counters) ? 1 : 3;
}

int round_lower(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int j,
                const PassTolerances &tol) {
  const double l = ctx->lower[j];
  if (l <= kRoundedLowerLimit) return 0;
  const double r = floor_toward_whole(l, tol.int_tol);
  const double v = l < r + tol.feas_tol ? r : r + 1;
  if (v <= l) return 0;
  mippresl_set_lower(ctx, j, v);
  if (ctx->upper[j] + 0.5 < v) return -1;
  return settle_rounded_column(ctx, stack, counters, j, tol);
}

int round_upper(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int j,
                const PassTolerances &tol) {
  const double u = ctx->upper[j];
  if (u >= kRoundedUpperLimit) return 0;
  const double r = floor_toward_whole(u, tol.int_tol);
  const double v = u < r + 1 - tol.feas_tol ? r : r + 1;
  if (v >= u) return 0;
  mippresl_set_upper(ctx, j, v);
  if (v + 0.5 < ctx->lower[j]) return -1;
  return settle_rounded_column(ctx, stack, counters, j, tol);
}

// Step 1 over every marked continuous column: 0, 1 (a bound moved), -1 or 3.
int round_marked_bounds(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                        const PassTolerances &tol) {
  int changed = 0;
  for (int j = 0; j < ctx->lp->col_count; ++j) {
    if (!marked_continuous(ctx, j)) continue;
    for (auto round : {round_lower, round_upper}) {
      if (ctx->col_status[j] < 0) break;
      const int r = round(ctx, stack, counters, j, tol);
      if (r < 0 || r > 1) return r;
      changed |= r;
    }
  }
  return changed;
}

bool whole_ratio(double a, double b, double zero_tol) {
  const double r = a / b;
  return std::fabs(r) <= kFarRatio && std::fabs(r - std::round(r)) <= (std::fabs(r) + 1) * zero_tol;
}

// Whether equation i holds column j at whole values at every point: j is its only live term
// that is neither integer nor fixed, and the integer terms' coefficients and the right-hand side
// less the fixed continuous terms are whole multiples of j's coefficient.
bool equation_forces_whole(const MipPresolveContext *ctx, int i, int j, double zero_tol) {
  const BbLpData *lp = ctx->lp;
  if (mippresl_row_deleted(lp, i) || mippresl_row_excluded(lp, i) ||
      lp->row_sense[i] != kSenseEqual)
    return false;
  const SparseMatrix *rw = lp->row_matrix;
  double a_j = 0, rhs = ctx->rhs[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    if (k == j) {
      a_j += rw->value[p];
    } else if (mippresl_integer_index(ctx, k) < 0) {
      if (ctx->lower[k] != ctx->upper[k]) return false;
      rhs -= rw->value[p] * ctx->lower[k];
    }
  }
  if (a_j == 0.0 || !whole_ratio(rhs, a_j, zero_tol)) return false;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (k == j || rw->value[p] == 0.0 || ctx->col_status[k] < 0) continue;
    if (mippresl_integer_index(ctx, k) >= 0 && !whole_ratio(rw->value[p], a_j, zero_tol))
      return false;
  }
  return true;
}

bool forced_whole(const MipPresolveContext *ctx, int j, double zero_tol) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->value[p] != 0.0 && equation_forces_whole(ctx, cw->index[p], j, zero_tol)) return true;
  return false;
}

bool convertible(const MipPresolveContext *ctx, int j, const PassTolerances &tol) {
  return marked_continuous(ctx, j) && !mippresl_column_nonlinear(ctx->lp, j) &&
         ctx->lower[j] >= 0 && ctx->upper[j] - ctx->lower[j] < kConvertedRange &&
         forced_whole(ctx, j, tol.zero_tol);
}

bool free_integer_slot(const BbIpData &ip, int j) {
  const size_t next = static_cast<size_t>(ip.int_col_count) + 1;
  return ip.int_col_list.size() >= next && ip.int_lower.size() >= next &&
         ip.int_upper.size() >= next && static_cast<size_t>(j) < ip.int_map.size();
}

// Moves entries q .. count - 1 of a per-integer array of `stride` values per integer up by one
// integer; an array without room for one more (an absent one) is left alone.
template <typename T>
void open_slot(T *values, size_t size, int q, int count, int stride) {
  const size_t end = static_cast<size_t>(count + 1) * stride;
  if (!values || size < end) return;
  std::move_backward(values + static_cast<size_t>(q) * stride,
                     values + static_cast<size_t>(count) * stride, values + end);
}

// Where column j goes in the integer list: by column among the binaries (the first bin_count
// entries) or among the general integers after them.
int integer_slot(const BbIpData &ip, int j, bool binary) {
  const int first = binary ? 0 : ip.bin_count, last = binary ? ip.bin_count : ip.int_col_count;
  const auto begin = ip.int_col_list.begin();
  return static_cast<int>(std::upper_bound(begin + first, begin + last, j) - begin);
}

// Column j enters the integer list with integer bounds [lo, up].
void insert_integer(MipPresolveContext *ctx, int j, int lo, int up) {
  BbIpData &ip = *ctx->ip;
  const bool binary = up - lo == 1;
  const int q = integer_slot(ip, j, binary), count = ip.int_col_count;
  mippresl_for_each_integer_array(ctx, [&](auto *values, size_t size, int stride) {
    open_slot(values, size, q, count, stride);
  });
  if (ctx->int_row_pairs) ctx->int_row_pairs[2 * q] = ctx->int_row_pairs[2 * q + 1] = 0;
  ip.int_col_list[q] = j;
  ip.int_lower[q] = lo;
  ip.int_upper[q] = up;
  ++ip.int_col_count;
  if (binary) ++ip.bin_count;
  for (int r = q; r < ip.int_col_count; ++r) ip.int_map[ip.int_col_list[r]] = r;
}

// Column j becomes an integer column: 0 not converted, 1 converted, 3 the shift could not be
// recorded.
int convert_column(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int j,
                   const PassTolerances &tol) {
  if (!free_integer_slot(*ctx->ip, j)) return 0;
  const double l = std::trunc(tol.int_tol + ctx->lower[j]);
  const double u = std::trunc(tol.int_tol + ctx->upper[j]);
  if (u <= l) return 0;
  if (l != ctx->lower[j]) mippresl_set_lower(ctx, j, l);
  if (u != ctx->upper[j]) mippresl_set_upper(ctx, j, u);
  insert_integer(ctx, j, static_cast<int>(l), static_cast<int>(u));
  // The reduced model must be built to carry the column's new type.
  ctx->changed = 1;
  ++counters->int_cols;
  if (l != 0 && mippresl_transform_column(ctx, stack, j, l, 1.0) != 0) return 3;
  if (u - l == 1 && !ctx->binary_marks[j]) {
    ctx->binary_marks[j] = 1;
    ++counters->bin_cols;
  }
  return 1;
}

// Integer column j (list position q) of bounds [k, k + 1] becomes the binary x' = x - k: a shift
// record, the rows' right-hand sides and the objective constant take k's share, and its graph
// edges go. The rows' activity residuals stay valid: the right-hand side and the column's
// contribution move by the same amount. 0 shifted, 3 the record could not be pushed.
int shift_to_binary(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                    int q) {
  BbLpData *lp = ctx->lp;
  BbIpData &ip = *ctx->ip;
  const int j = ip.int_col_list[q];
  const int k = ip.int_lower[q];
  if (!mippresl_record_shift(ctx, stack, j, k)) return 3;
  if (!ctx->binary_marks[j]) {
    ctx->binary_marks[j] = 1;
    ++counters->bin_cols;
  }
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int r = cw->index[p];
    if (r >= 0 && cw->value[p] != 0.0 && !mippresl_row_deleted(lp, r))
      ctx->rhs[r] -= cw->value[p] * k;
  }
  mippresl_drop_graph_node(ctx, j);
  lp->obj_constant += ctx->costs[j] * k;
  lp->obj_flags |= kRowStale;
  ctx->lower[j] = ip.int_lower[q] = 0;
  ctx->upper[j] = ip.int_upper[q] = 1;
  return 0;
}

}  // namespace

int mippre_shift_unit_range_integers(MipPresolveContext *ctx, PresolveStack *stack,
                                     PresolveCounters *counters) {
  if (!ctx->ip) return 0;
  const BbIpData &ip = *ctx->ip;
  int shifted = 0;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int j = ip.int_col_list[q];
    const int64_t lo = ip.int_lower[q], up = ip.int_upper[q];
    if (ctx->col_status[j] < 0 || lo == 0 || up - lo != 1 || lo <= kIntLowerInfinite ||
        (ctx->lp->col_flags[j] & kColNonlinear) != 0)
      continue;
    if (shift_to_binary(ctx, stack, counters, q) != 0) return 3;
    shifted = 1;
  }
  return shifted;
}

int mippre_implied_integer_pass(MipPresolveContext *ctx, PresolveStack *stack,
                                const MipPresolveTolerances *settings, PresolveCounters *counters) {
  if (!ctx->implied_int || !ctx->ip) return 0;
  const PassTolerances tol = pass_tolerances(settings);
  int changed = round_marked_bounds(ctx, stack, counters, tol);
  if (changed < 0 || changed > 1) return changed;
  for (int j = 0; j < ctx->lp->col_count; ++j) {
    if (!convertible(ctx, j, tol)) continue;
    const int r = convert_column(ctx, stack, counters, j, tol);
    if (r == 3) return r;
    changed |= r;
  }
  return changed;
}
