// Groups of single-row columns of one row (see the header).
#include "mippresolve/mip_singleton_groups.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_duplicate_columns.h"
#include "mippresolve/mip_integer_dominance.h"
#include "mippresolve/mip_parallel_integers.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_singleton_columns.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

// Implied bounds of the row's other columns count only within this magnitude.
constexpr double kImpliedWindow = 1e6;
// ... and only when they beat the column's own bound by the larger of this and bound_tol.
constexpr double kImpliedGain = 1e-5;

const MipPresolveTolerances kDefaults{};

const MipPresolveTolerances &tolerances(const MipPresolveTolerances *settings) {
  return settings ? *settings : kDefaults;
}

bool live(const MipPresolveContext *ctx, int j) {
  return ctx->col_status[j] >= 0;
}

double objective(const MipPresolveContext *ctx, int j) {
  return ctx->costs[j] * ctx->lp->obj_sense;
}

// Column j's only live entry: its row and coefficient. False when it has none.
bool single_entry(const MipPresolveContext *ctx, int j, int *row, double *coef) {
  const SparseMatrix *cw = ctx->lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    if (cw->value[p] == 0.0 || mippresl_row_deleted(ctx->lp, cw->index[p])) continue;
    *row = cw->index[p];
    *coef = cw->value[p];
    return true;
  }
  return false;
}

double single_coef(const MipPresolveContext *ctx, int j) {
  int r;
  double a = 0;
  single_entry(ctx, j, &r, &a);
  return a;
}

// +1 for a less-or-equal row or an equation, -1 for a greater-or-equal row.
double row_orientation(const BbLpData *lp, int r) {
  return lp->row_sense[r] >= 0 ? 1.0 : -1.0;
}

// ---- Integer columns ---------------------------------------------------------------------------

// An integer bound beyond these counts as infinite in a singleton pair's range.
bool int_bounded(const MipPresolveContext *ctx, int j) {
  const int k = mippresl_integer_index(ctx, j);
  return ctx->ip->int_upper[k] <= kIntUpperInfinite - 1 &&
         ctx->ip->int_lower[k] >= kIntLowerInfinite + 1;
}

bool unit_range(const MipPresolveContext *ctx, int j) {
  const int k = mippresl_integer_index(ctx, j);
  return int_bounded(ctx, j) &&
         static_cast<double>(ctx->ip->int_upper[k]) - ctx->ip->int_lower[k] == 1;
}

// Which column of the pair (H, h) with a_H = g a_h (g = +-1) and cost difference E a partner
// can replace, and at which bound: `column` -1 when neither.
struct SingletonFix {
  int column = -1;
  bool at_lower = true;
};

SingletonFix dominated_singleton(int H, int h, double g, double e, double tol,
                                 const MipBoundRedundancy &rH, const MipBoundRedundancy &rh) {
  SingletonFix fix;
  const bool HL = !rH.lower_needed, HU = !rH.upper_needed;
  const bool hL = !rh.lower_needed, hU = !rh.upper_needed;
  if (e > tol) {
    // H is the dearer one per unit of the row: h takes up H's decrease if its row allows.
    if ((g > 0 && hU) || (g < 0 && hL))
      fix = {H, true};
    else if (HL)
      fix = {h, g < 0};
  } else if (e < -tol) {
    if ((g > 0 && hL) || (g < 0 && hU))
      fix = {H, false};
    else if (HU)
      fix = {h, g > 0};
  }
  return fix;
}

// Head H against the later columns of the list; *n shrinks when a compared column is fixed.
// Returns 0, or 3; *changed is set by a merge or a fixing.
int scan_head(MipPresolveContext *ctx, PresolveStack *stack, const MipPresolveTolerances &tol,
              PresolveCounters *counters, int i, int *n, int *list, bool *changed) {
  int H = list[i];
  MipBoundRedundancy rH = mipdup_bound_redundancy(ctx, H);
  for (int q = i + 1; q < *n && live(ctx, H);) {
    const int h = list[q];
    if (!live(ctx, h)) {
      ++q;
      continue;
    }
    double g = single_coef(ctx, H) / single_coef(ctx, h);
    if (std::fabs(g - 0.5) < tol.zero_tol) {
      // The larger coefficient leads; the old head, now at q, is neither merged nor fixed.
      std::swap(list[i], list[q]);
      H = h;
      rH = mipdup_bound_redundancy(ctx, H);
      ++q;
      continue;
    }
    if (std::fabs(g) != 1.0) {
      ++q;
      continue;
    }
    const double e = (ctx->costs[H] - g * ctx->costs[h]) * ctx->lp->obj_sense;
    if (std::fabs(e) < tol.zero_tol && !(unit_range(ctx, H) && unit_range(ctx, h))) {
      if (!mipdup_merge_integer_pair(ctx, stack, counters, H, h, g)) return kPassNoMemory;
      *changed = true;
      return kPassNoChange;
    }
    const MipBoundRedundancy rh = mipdup_bound_redundancy(ctx, h);
    const SingletonFix fix = dominated_singleton(H, h, g, e, tol.zero_tol, rH, rh);
    bool no_memory = false;
    if (fix.column < 0 ||
        !mipdup_fix_integer_column(ctx, stack, counters, fix.column, fix.at_lower, &no_memory)) {
      if (no_memory) return kPassNoMemory;
      ++q;
      continue;
    }
    *changed = true;
    if (fix.column == h) {
      std::swap(list[q], list[*n - 1]);
      --*n;
    }
  }
  return kPassNoChange;
}

// ---- Continuous columns ------------------------------------------------------------------------

// The records of the live columns among `count`, in order; returns their number.
int keep_live_records(const MipPresolveContext *ctx, int count, ColumnKey *records) {
  int kept = 0;
  for (int k = 0; k < count; ++k)
    if (live(ctx, records[k].column)) records[kept++] = records[k];
  return kept;
}

// Merges each record's column into the next live one of equal key; 2 when the merged column
// was eliminated through its equation r, else 0, or 3.
int merge_equal_keys(MipPresolveContext *ctx, PresolveStack *stack,
                     const MipPresolveTolerances &tol, PresolveCounters *counters, int r, int count,
                     const ColumnKey *records, bool *changed) {
  BbLpData *lp = ctx->lp;
  for (int i = 0; i < count; ++i) {
    const int g = records[i].column;
    if (!live(ctx, g)) continue;
    int next = i + 1;
    while (next < count && !live(ctx, records[next].column)) ++next;
    if (next == count) break;
    const int t = records[next].column;
    if (std::fabs(records[i].key - records[next].key) > tol.zero_tol) continue;
    const double at = single_coef(ctx, t);
    if (!mipdup_merge_continuous_pair(ctx, stack, counters, g, t, single_coef(ctx, g) / at))
      return kPassNoMemory;
    *changed = true;
    const MipBoundRedundancy red = mipdup_bound_redundancy(ctx, t);
    if (red.lower_needed || red.upper_needed || lp->row_sense[r] != kSenseEqual) continue;
    mippresl_drop_graph_node(ctx, t);
    const int e =
        mippresl_eliminate_free_singleton(ctx, stack, counters, r, t, at, nullptr, nullptr);
    return e == 2 ? 2 : kPassNoMemory;
  }
  return kPassNoChange;
}

// The members' share of one side of row r's sums, and the sums without it.
struct SideWithout {
  int finite = 0;        // finite terms left
  double residual = 0;   // the residual without the members
  double group = 0;      // the members' finite terms
  int group_finite = 0;  // how many of the members' terms are finite
};

// A member's term on the side of the least (least) or the greatest activity.
bool member_term(const MipPresolveContext *ctx, int j, double a, bool least, double *term) {
  const double bound = (a > 0) == least ? ctx->lower[j] : ctx->upper[j];
  if (std::fabs(bound) >= kActivityInfinity) return false;
  *term = a * bound;
  return true;
}

SideWithout side_without(const MipPresolveContext *ctx, int r, int n, const ColumnKey *records,
                         bool least, int *members) {
  const BbLpData *lp = ctx->lp;
  SideWithout s;
  s.finite = least ? lp->min_finite[r] : lp->max_finite[r];
  s.residual = least ? lp->min_residual[r] : lp->max_residual[r];
  *members = 0;
  for (int k = 0; k < n; ++k) {
    const int j = records[k].column;
    if (!live(ctx, j)) continue;
    ++*members;
    double term;
    if (!member_term(ctx, j, single_coef(ctx, j), least, &term)) continue;
    --s.finite;
    s.residual += term;
    s.group += term;
    ++s.group_finite;
  }
  return s;
}

// The walk of the one-row dual fixing: 1 a member moved, 0 none (*first_stop when it stopped at
// the first live record), or 3.
int dual_walk(MipPresolveContext *ctx, PresolveStack *stack, PresolveCounters *counters, int n,
              const ColumnKey *records, int members, SideWithout *group, double room, bool less,
              bool *first_stop) {
  bool moved = false, first = true;
  *first_stop = false;
  for (int k = 0; k + 1 < n; ++k) {
    const int j = records[k].column;
    if (!live(ctx, j)) continue;
    const bool was_first = first;
    first = false;
    if (records[k].key > 0) return moved ? 1 : 0;
    const double a = single_coef(ctx, j);
    // The member's term on the row's binding side (least for <=, greatest for >=), without it.
    double old_term = 0, new_term;
    const bool old_finite = member_term(ctx, j, a, less, &old_term);
    const double rest = group->group - (old_finite ? old_term : 0);
    const bool others_finite = group->group_finite - (old_finite ? 1 : 0) == members - 1;
    if (!member_term(ctx, j, a, !less, &new_term) ||
        (others_finite && (less ? room < new_term + rest : room > new_term + rest))) {
      *first_stop = was_first;
      return moved ? 1 : 0;
    }
    const double gamma = objective(ctx, j);
    const bool to_upper = (a > 0) == less;
    if (to_upper ? gamma > 0 : gamma < 0) continue;
    if (to_upper)
      mippresl_set_lower(ctx, j, ctx->upper[j]);
    else
      mippresl_set_upper(ctx, j, ctx->lower[j]);
    group->group = rest + new_term;
    if (!old_finite) ++group->group_finite;
    if (!mippresl_remove_column_at_value(ctx, stack, j, counters)) return kPassNoMemory;
    moved = true;
  }
  return moved ? 1 : 0;
}

bool listed(int j, int n, const ColumnKey *records) {
  for (int k = 0; k < n; ++k)
    if (records[k].column == j) return true;
  return false;
}

// The other live continuous columns of row r take the bounds their rows imply; true when one
// moved.
bool tighten_other_columns(MipPresolveContext *ctx, const MipPresolveTolerances &tol, int r, int n,
                           const ColumnKey *records) {
  BbLpData *lp = ctx->lp;
  const double gain = std::max(kImpliedGain, tol.feas_tol);
  const SparseMatrix *rw = lp->row_matrix;
  bool moved = false;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const int c = rw->index[p];
    if (rw->value[p] == 0.0 || !live(ctx, c) || mippresl_integer_index(ctx, c) >= 0 ||
        listed(c, n, records))
      continue;
    double lo = ctx->lower[c], up = ctx->upper[c];
    mippresl_implied_column_bounds(lp, ctx->ip, ctx->lower, ctx->upper, ctx->rhs, c, nullptr, &lo,
                                   &up);
    if (up < ctx->upper[c] - gain && up < kImpliedWindow) {
      mippresl_set_upper(ctx, c, up);
      moved = true;
    }
    if (lo > ctx->lower[c] + gain && lo > -kImpliedWindow) {
      mippresl_set_lower(ctx, c, lo);
      moved = true;
    }
  }
  return moved;
}

int dual_fix_run(MipPresolveContext *ctx, PresolveStack *stack, const MipPresolveTolerances &tol,
                 PresolveCounters *counters, int n, const ColumnKey *records, int r,
                 bool first_run) {
  BbLpData *lp = ctx->lp;
  const bool less = lp->row_sense[r] == kSenseLess;
  mippresl_refresh_row(ctx, r);
  int members = 0;
  // Less-or-equal rows are read with the other terms at their greatest and the members at their
  // least; greater-or-equal rows the other way.
  SideWithout others = side_without(ctx, r, n, records, !less, &members);
  SideWithout group = side_without(ctx, r, n, records, less, &members);
  if (members == 0 || others.finite != lp->term_count[r] - members - 1) return 0;
  const double room = others.residual;
  bool first_stop = false;
  const int moved =
      dual_walk(ctx, stack, counters, n, records, members, &group, room, less, &first_stop);
  if (moved != 0 || !first_stop || !first_run || group.group_finite != members) return moved;
  if (less ? group.group <= room : group.group >= room) return 0;
  if (!tighten_other_columns(ctx, tol, r, n, records)) return 0;
  return dual_fix_run(ctx, stack, tol, counters, n, records, r, false);
}

}  // namespace

int mipdup_merge_singleton_integers(MipPresolveContext *ctx, PresolveStack *stack,
                                    const MipPresolveTolerances *settings,
                                    PresolveCounters *counters, int n, int *list) {
  const MipPresolveTolerances &tol = tolerances(settings);
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    if (!live(ctx, list[i])) continue;
    if (scan_head(ctx, stack, tol, counters, i, &n, list, &changed) == kPassNoMemory)
      return kPassNoMemory;
  }
  return changed ? kPassChanged : kPassNoChange;
}

int mipdup_singleton_dual_fix(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              int n, const ColumnKey *records) {
  if (n < 2) return 0;
  int r = -1;
  double a;
  for (int k = 0; k < n && r < 0; ++k)
    if (live(ctx, records[k].column)) single_entry(ctx, records[k].column, &r, &a);
  if (r < 0 || ctx->lp->row_sense[r] == kSenseEqual || ctx->lp->row_sense[r] == kSenseFree)
    return 0;
  return dual_fix_run(ctx, stack, tolerances(settings), counters, n, records, r, true);
}

int mipdup_merge_singleton_continuous(MipPresolveContext *ctx, PresolveStack *stack,
                                      const MipPresolveTolerances *settings,
                                      PresolveCounters *counters, int n, const int *list,
                                      ColumnKey *records, int capacity) {
  if (capacity < n || n < 2) return kPassNoChange;
  const MipPresolveTolerances &tol = tolerances(settings);
  int r = -1;
  double a = 0;
  if (!single_entry(ctx, list[0], &r, &a)) return kPassNoChange;
  const double s = row_orientation(ctx->lp, r);
  for (int k = 0; k < n; ++k)
    records[k] = {list[k], k, objective(ctx, list[k]) / (single_coef(ctx, list[k]) * s)};
  mipdup_sort_keys(records, n);
  bool changed = false;
  const int merged = merge_equal_keys(ctx, stack, tol, counters, r, n, records, &changed);
  if (merged != kPassNoChange) return merged;
  int count = keep_live_records(ctx, n, records);
  const int fixed = mipdup_singleton_dual_fix(ctx, stack, settings, counters, count, records);
  if (fixed == kPassNoMemory) return fixed;
  if (fixed != 0) {
    changed = true;
    count = keep_live_records(ctx, count, records);
  }
  std::vector<double> coefs(count);
  for (int k = 0; k < count; ++k) coefs[k] = single_coef(ctx, records[k].column) * s;
  const int dominated = mipdup_fix_dominated_members(ctx, stack, settings, counters, count, records,
                                                     coefs.data(), false, &changed);
  if (dominated != kPassNoChange) return dominated;
  return changed ? kPassChanged : kPassNoChange;
}

int mipdup_singleton_column_groups(MipPresolveContext *ctx, PresolveStack *stack,
                                   const MipPresolveTolerances *settings,
                                   PresolveCounters *counters, int n, int *list, ColumnKey *records,
                                   int capacity) {
  const int kept =
      static_cast<int>(std::stable_partition(list, list + n,
                                             [&](int j) {
                                               return ctx->col_status[j] == 1 &&
                                                      !mippresl_column_nonlinear(ctx->lp, j);
                                             }) -
                       list);
  int integers = 0;
  for (int k = 0; k < kept; ++k)
    if (mippresl_integer_index(ctx, list[k]) >= 0) std::swap(list[k], list[integers++]);
  int result = kPassNoChange;
  if (integers >= 2) {
    result = mipdup_merge_singleton_integers(ctx, stack, settings, counters, integers, list);
    if (result < 0 || result > 2) return result;
  }
  if (kept - integers < 2 || result == 2) return result;
  const int r = mipdup_merge_singleton_continuous(ctx, stack, settings, counters, kept - integers,
                                                  list + integers, records, capacity);
  if (r < 0 || r > 2) return r;
  return std::max(result, r);
}

int mipdup_merge_singleton_groups(MipPresolveContext *ctx, PresolveStack *stack,
                                  const MipPresolveTolerances *settings, PresolveCounters *counters,
                                  int count, int *list) {
  try {
    std::vector<ColumnKey> records(count);
    return mipdup_singleton_column_groups(ctx, stack, settings, counters, count, list,
                                          records.data(), count);
  } catch (const std::bad_alloc &) {
    return kPassNoMemory;
  }
}
