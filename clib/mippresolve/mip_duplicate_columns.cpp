// The duplicate-column pass and the parallel continuous columns.
#include "mippresolve/mip_duplicate_columns.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_integer_dominance.h"
#include "mippresolve/mip_merged_columns.h"
#include "mippresolve/mip_parallel_integers.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "model/duplicate_columns.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

// Coefficients of parallel columns agree within this many coef_tol of the multiple.
constexpr double kParallelTolFactor = 10;
// A merge over bounds this large leaves its rows' sums to be recomputed.
constexpr double kLargeBound = 1e11;

const MipPresolveTolerances kDefaults{};

double coef_tol(const MipPresolveTolerances *settings) {
  return (settings ? *settings : kDefaults).zero_tol;
}

bool live(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0;
}

double first_coef(const BbLpData *lp, int j) {
  return lp->col_matrix->value[lp->col_matrix->start[j]];
}

int column_length(const BbLpData *lp, int j) {
  return lp->col_matrix->start[j + 1] - lp->col_matrix->start[j];
}

double largest_coef(const BbLpData *lp, int j) {
  const SparseMatrix *cw = lp->col_matrix;
  double big = 0;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    big = std::max(big, std::fabs(cw->value[p]));
  return big;
}

bool finite_lower(double v) {
  return v > -kActivityInfinity;
}
bool finite_upper(double v) {
  return v < kActivityInfinity;
}

// ---- Merge of g into t -------------------------------------------------------------------------

// Column t's coefficient in row r, looked for at stored position p first: columns of one
// pattern hold their entries alike, columns that share only their single live row may not.
double partner_coef(const BbLpData *lp, int t, int p, int r) {
  const SparseMatrix *cw = lp->col_matrix;
  if (p < cw->start[t + 1] && cw->index[p] == r) return cw->value[p];
  for (int q = cw->start[t]; q < cw->start[t + 1]; ++q)
    if (cw->index[q] == r) return cw->value[q];
  return 0.0;
}

bool any_large_bound(const MipPresolveContext *ctx, int g, int t) {
  for (double v : {ctx->lower[g], ctx->upper[g], ctx->lower[t], ctx->upper[t]})
    if (std::fabs(v) < kActivityInfinity && std::fabs(v) > kLargeBound) return true;
  return false;
}

}  // namespace

void mipdup_merged_bounds(const MipPresolveContext *ctx, int g, int t, double f, double *lo,
                          double *up) {
  const double lg = ctx->lower[g], ug = ctx->upper[g], lt = ctx->lower[t], ut = ctx->upper[t];
  const double g_for_lo = f >= 0 ? lg : ug, g_for_up = f >= 0 ? ug : lg;
  const bool lo_finite =
      finite_lower(lt) && (f >= 0 ? finite_lower(g_for_lo) : finite_upper(g_for_lo));
  const bool up_finite =
      finite_upper(ut) && (f >= 0 ? finite_upper(g_for_up) : finite_lower(g_for_up));
  *lo = lo_finite ? lt + f * g_for_lo : -kStoredInfinity;
  *up = up_finite ? ut + f * g_for_up : kStoredInfinity;
}

int mipdup_merge_continuous_pair(MipPresolveContext *ctx, PresolveStack *stack,
                                 PresolveCounters *counters, int g, int t, double f) {
  BbLpData *lp = ctx->lp;
  double lo, up;
  mipdup_merged_bounds(ctx, g, t, f, &lo, &up);
  if (!mipdup_record_merged_columns(g, t, t, 0, f, ctx->lower, ctx->upper, stack)) return 0;
  const bool stale = any_large_bound(ctx, g, t);
  const double lg = ctx->lower[g], ug = ctx->upper[g], lt = ctx->lower[t], ut = ctx->upper[t];
  ctx->lower[t] = lo;
  ctx->upper[t] = up;
  if (counters) {
    --counters->cols;
    counters->nnz -= ctx->col_status[g];
  }
  const SparseMatrix *cw = lp->col_matrix;
  const int offset = cw->start[t] - cw->start[g];
  for (int p = cw->start[g]; p < cw->start[g + 1]; ++p) {
    const int r = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, r)) continue;
    const double at = partner_coef(lp, t, p + offset, r);
    mippresl_activity_add_bounds(lp, r, cw->value[p], lg, ug, finite_lower(lg), finite_upper(ug));
    mippresl_activity_add_bounds(lp, r, at, lt, ut, finite_lower(lt), finite_upper(ut));
    mippresl_activity_remove_bounds(lp, r, at, lo, up, finite_lower(lo), finite_upper(up));
    if (stale) bblpdata_mark_stale(lp, r);
  }
  if (ctx->costs[g] != 0.0 || ctx->costs[t] != 0.0) lp->obj_flags |= kRowStale;
  // y is whole only when both parts are and f is +-1.
  if (ctx->implied_int)
    ctx->implied_int[t] = ctx->implied_int[t] && ctx->implied_int[g] && std::fabs(f) == 1.0 ? 1 : 0;
  mippresl_drop_graph_node(ctx, g);
  ctx->col_status[g] = -1;
  return 1;
}

namespace {

// ---- Proportional subgroups --------------------------------------------------------------------

// Moves the members of `list` (from `from` on, `n` in all) parallel to list[from] right behind
// it, those of ratio +-1 first; returns the subgroup's end and its unit part's size in *units.
int split_subgroup(const MipPresolveContext *ctx, double tol, int from, int n, int *list,
                   int *units) {
  const BbLpData *lp = ctx->lp;
  const int h = list[from];
  int end = from + 1;
  *units = 1;
  for (int q = from + 1; q < n; ++q) {
    double r;
    if (!mipdup_parallel_columns(lp, h, list[q], tol, &r)) continue;
    std::swap(list[end], list[q]);
    if (std::fabs(std::fabs(r) - 1) < tol) std::swap(list[end], list[from + (*units)++]);
    ++end;
  }
  return end;
}

// Drops the removed members from the subgroup.
void drop_removed(const MipPresolveContext *ctx, int *count, int *group) {
  int kept = 0;
  for (int k = 0; k < *count; ++k)
    if (live(ctx, group[k])) group[kept++] = group[k];
  *count = kept;
}

// The subgroup's sort records by cost per unit of the first coefficient, ascending.
void sort_members(const MipPresolveContext *ctx, int count, const int *group,
                  const MipDuplicateWork &work) {
  for (int k = 0; k < count; ++k) {
    const int j = group[k];
    work.keys[k] = {j, k, ctx->costs[j] * ctx->lp->obj_sense / first_coef(ctx->lp, j)};
  }
  mipdup_sort_keys(work.keys, count);
}

// Each member merged into the next live one in key order when their costs per unit agree.
int merge_equal_costs(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                      double tol, int count, const MipDuplicateWork &work, bool *changed) {
  for (int l = 0; l < count; ++l) {
    const int g = work.keys[l].column;
    if (!live(ctx, g)) continue;
    int next = l + 1;
    while (next < count && !live(ctx, work.keys[next].column)) ++next;
    if (next == count) break;
    const int t = work.keys[next].column;
    const double f = first_coef(ctx->lp, g) / first_coef(ctx->lp, t);
    if (std::fabs((ctx->costs[g] - ctx->costs[t] * f) * ctx->lp->obj_sense) > tol) continue;
    if (!mipdup_merge_continuous_pair(ctx, stack, counters, g, t, f)) return kPassNoMemory;
    *changed = true;
  }
  return kPassNoChange;
}

// The bound column o takes when g dominates it, or none (false): g's coefficients are w times
// o's and E the cost of moving one unit of g with o compensating.
bool dominated_target(const MipPresolveContext *ctx, int o, double w, double e, double tol,
                      const MipBoundRedundancy &g_free, double *target, bool *at_lower) {
  const bool upper_free = !g_free.upper_needed, lower_free = !g_free.lower_needed;
  if (e < -tol && upper_free)
    *at_lower = w > 0;
  else if (e > tol && lower_free)
    *at_lower = w < 0;
  else
    return false;
  *target = *at_lower ? ctx->lower[o] : ctx->upper[o];
  return *at_lower ? finite_lower(*target) : finite_upper(*target);
}

// Fixes o at its lower (upper) bound, a move its dominating partner argues for (declared as a dual
// move), and removes it. 1, or 0 when the stack cannot grow (an integer column with an infinite
// bound there is left: 1 then too).
int fix_at_bound(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int o,
                 bool at_lower, bool integer) {
  if (integer) {
    bool no_memory = false;
    mipdup_fix_integer_column(ctx, stack, counters, o, at_lower, &no_memory);
    return no_memory ? 0 : 1;
  }
  mippresl_declare_dual_move(ctx, o);
  if (at_lower)
    mippresl_set_upper(ctx, o, ctx->lower[o]);
  else
    mippresl_set_lower(ctx, o, ctx->upper[o]);
  return mippresl_remove_column_at_value(ctx, stack, o, counters);
}

// The records of a dominance scan: columns in key order with their coefficients.
struct DominanceScan {
  const ColumnKey *keys;
  const double *coefs;
  bool integer;  // only partners of ratio +-1 trade whole units
};

// Fixes the members at position range [from, to) that the member at position p dominates.
int fix_dominated_range(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters,
                        double tol, int p, const MipBoundRedundancy &g_free, int from, int to,
                        const DominanceScan &scan, bool *changed) {
  const int g = scan.keys[p].column;
  const double d = scan.coefs[p];
  for (int q = from; q < to; ++q) {
    const int o = scan.keys[q].column;
    if (!live(ctx, o)) continue;
    const double w = d / scan.coefs[q];
    if (scan.integer && std::fabs(std::fabs(w) - 1) > kParallelTolFactor * tol) continue;
    const double e = (ctx->costs[g] - w * ctx->costs[o]) * ctx->lp->obj_sense;
    double target;
    bool at_lower;
    // A target at an infinite bound would prove only "unbounded if feasible": o is left alone.
    if (!dominated_target(ctx, o, w, e, tol, g_free, &target, &at_lower)) continue;
    if (!fix_at_bound(ctx, stack, counters, o, at_lower, scan.integer)) return kPassNoMemory;
    *changed = true;
  }
  return kPassNoChange;
}

// Each proportional member's coefficient as the dominance scan reads it: its first one.
void first_coefs(const MipPresolveContext *ctx, int count, const MipDuplicateWork &work) {
  for (int k = 0; k < count; ++k) work.factors[k] = first_coef(ctx->lp, work.keys[k].column);
}

// One proportional subgroup of `count` members (`group`, its first `units` of ratio +-1).
int treat_subgroup(MipPresolveContext *ctx, PresolveStack *stack,
                   const MipPresolveTolerances *settings, PresolveCounters *counters, int count,
                   int units, int *group, const MipDuplicateWork &work, bool *changed) {
  const double tol = coef_tol(settings);
  if (column_length(ctx->lp, group[0]) >= 2) {
    int r = mipdup_group_dual_bounds(ctx, stack, settings, counters, count, group, work);
    if (r == kPassNoMemory) return r;
    if (r == kPassChanged) {
      *changed = true;
      drop_removed(ctx, &count, group);
    } else if (!*changed && units >= 2) {
      r = mipdup_unit_group_shift(ctx, stack, settings, counters, units, &count, group);
      if (r == kPassNoMemory) return r;
      if (r == kPassChanged) *changed = true;
    }
  }
  if (count < 2 || count > work.capacity) return kPassNoChange;
  sort_members(ctx, count, group, work);
  const int r = merge_equal_costs(ctx, stack, counters, tol, count, work, changed);
  if (r != kPassNoChange) return r;
  first_coefs(ctx, count, work);
  return mipdup_fix_dominated_members(ctx, stack, settings, counters, count, work.keys,
                                      work.factors, false, changed);
}

// ---- The pass ----------------------------------------------------------------------------------

// Scratch of one pass call.
struct PassWork {
  std::vector<int> links, finder, list, room, marks;
  std::vector<ColumnKey> keys;
  std::vector<double> factors;
  MipDuplicateWork view() {
    return {keys.data(), factors.data(), static_cast<int>(keys.size()), marks.data()};
  }
};

// The members of the group headed by column `head` into list: live, linear columns, the
// continuous ones first. Returns their number and the continuous count in *continuous.
int collect_group(const MipPresolveContext *ctx, const std::vector<int> &links, int head, int *list,
                  int *continuous) {
  int n = 0;
  for (int c = head;;) {
    if (live(ctx, c) && !mippresl_column_nonlinear(ctx->lp, c)) list[n++] = c;
    const int link = links[c];
    if (link == 0) break;
    c = c == head ? -link - 1 : link - 1;
  }
  *continuous = 0;
  for (int k = 0; k < n; ++k)
    if (mippresl_integer_index(ctx, list[k]) < 0) std::swap(list[(*continuous)++], list[k]);
  return n;
}

bool group_head(const std::vector<int> &links, int i) {
  return links[i] < 0 && links[i] != -(i + 1);
}

int integer_members(MipPresolveContext *ctx, PresolveStack *stack,
                    const MipPresolveTolerances *settings, PresolveCounters *counters, int count,
                    int *list, int *room, int prior_calls, const MipDuplicateWork &work,
                    bool *changed) {
  int r = mipdup_setpack_dominated_columns(ctx, stack, settings, counters, &count, list);
  if (r < 0) return kPassInfeasible;
  if (r == kPassNoMemory) return r;
  if (r != kPassNoChange) *changed = true;
  if (count < 2) return kPassNoChange;
  r = mipdup_merge_integer_columns(ctx, stack, settings, counters, count, list, room, prior_calls,
                                   work);
  if (r < 0 || r == kPassNoMemory) return r;
  if (r != kPassNoChange) *changed = true;
  return kPassNoChange;
}

int duplicate_columns(MipPresolveContext *ctx, PresolveStack *stack,
                      const MipPresolveTolerances *settings, PresolveCounters *counters,
                      int prior_calls) {
  BbLpData *lp = ctx->lp;
  // The finder compares stored patterns: entries of deleted rows and free slots go first.
  mippresl_compact_columns(lp, ctx->col_status, 0);
  const int n = lp->col_count, vectors = std::max(n, lp->col_matrix->num_vectors);
  PassWork w;
  w.links.assign(vectors, 0);
  w.finder.assign(lmatrix_duplicate_work_size(lp->row_count, vectors), 0);
  if (lmatrix_find_duplicate_columns(lp->col_matrix, lp->row_count, w.finder.data(), w.links.data(),
                                     nullptr, 0, coef_tol(settings)) <= 0)
    return kPassNoChange;
  w.list.assign(n, 0);
  w.room.assign(n, 0);
  w.marks.assign(n, 0);
  w.keys.assign(n, ColumnKey{});
  w.factors.assign(n, 0.0);
  const MipDuplicateWork work = w.view();
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    if (!group_head(w.links, i) || column_length(lp, i) == 0) continue;
    int continuous = 0;
    const int count = collect_group(ctx, w.links, i, w.list.data(), &continuous);
    int r = kPassNoChange;
    if (continuous >= 2)
      r = mipdup_merge_continuous_columns(ctx, stack, settings, counters, continuous, w.list.data(),
                                          w.room.data(), work);
    if (r == kPassNoMemory) return r;
    if (r != kPassNoChange) changed = true;
    if (count - continuous >= 2)
      r = integer_members(ctx, stack, settings, counters, count - continuous,
                          w.list.data() + continuous, w.room.data(), prior_calls, work, &changed);
    if (r != kPassNoChange) return r;
  }
  return changed ? kPassChanged : kPassNoChange;
}

}  // namespace

bool mipdup_parallel_columns(const BbLpData *lp, int h, int j, double coef_tol, double *ratio) {
  const SparseMatrix *cw = lp->col_matrix;
  const int m = column_length(lp, h);
  if (column_length(lp, j) != m || m == 0) return false;
  const double *ah = cw->value + cw->start[h], *aj = cw->value + cw->start[j];
  if (ah[0] == 0.0 || aj[0] == 0.0) return false;
  const double r = ah[0] / aj[0], inverse = aj[0] / ah[0];
  const double tol_h = kParallelTolFactor * coef_tol * largest_coef(lp, h);
  const double tol_j = kParallelTolFactor * coef_tol * largest_coef(lp, j);
  for (int k = 1; k < m; ++k)
    if (std::fabs(ah[k] - r * aj[k]) > tol_h || std::fabs(ah[k] * inverse - aj[k]) > tol_j)
      return false;
  *ratio = r;
  return true;
}

int mipdup_merge_continuous_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                    const MipPresolveTolerances *settings,
                                    PresolveCounters *counters, int n, int *list, int *room,
                                    const MipDuplicateWork &work) {
  if (n > kMaxSingleEntryGroup && column_length(ctx->lp, list[0]) == 1) return kPassNoChange;
  const double tol = coef_tol(settings);
  bool changed = false;
  for (int from = 0; from < n;) {
    int units = 0;
    const int end = split_subgroup(ctx, tol, from, n, list, &units);
    const int count = end - from;
    if (count >= 2) {
      std::copy(list + from, list + end, room);
      const int r =
          treat_subgroup(ctx, stack, settings, counters, count, units, room, work, &changed);
      if (r != kPassNoChange) return r;
    }
    from = end;
  }
  return changed ? kPassChanged : kPassNoChange;
}

int mipdup_fix_dominated_members(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int count, const ColumnKey *keys, const double *coefs,
                                 bool integer, bool *changed) {
  const double tol = coef_tol(settings);
  const DominanceScan scan{keys, coefs, integer};
  for (int p = 0; p < count; ++p) {
    const int g = keys[p].column;
    if (!live(ctx, g)) continue;
    const MipBoundRedundancy red = mipdup_bound_redundancy(ctx, g);
    const bool upper_free = !red.upper_needed, lower_free = !red.lower_needed;
    const double d = coefs[p];
    int r = kPassNoChange;
    // Those before g in key order (but the one just before) when E < 0 is possible there,
    // those after it likewise.
    if (((upper_free && d < 0) || (lower_free && d > 0)) && p > 1)
      r = fix_dominated_range(ctx, stack, counters, tol, p, red, 0, p - 1, scan, changed);
    if (r != kPassNoChange) return r;
    if ((upper_free && d > 0) || (lower_free && d < 0))
      r = fix_dominated_range(ctx, stack, counters, tol, p, red, p + 1, count, scan, changed);
    if (r != kPassNoChange) return r;
  }
  return kPassNoChange;
}

int mipdup_pass_duplicate_columns(MipPresolveContext *ctx, PresolveStack *stack,
                                  const MipPresolveTolerances *settings, PresolveCounters *counters,
                                  int prior_calls) {
  try {
    return duplicate_columns(ctx, stack, settings, counters, prior_calls);
  } catch (const std::bad_alloc &) {
    return kPassNoMemory;
  }
}
