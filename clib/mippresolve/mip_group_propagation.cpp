// Bound propagation and packing group forcing on a row's clique cover.
#include "mippresolve/mip_group_propagation.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/lp_presolve.h"

namespace {

constexpr int kTag = 218;
constexpr double kIgnoredCoef = 1e-6;
constexpr double kDerivedLimit = 1e8;
// The column flag of a continuous column whose upper bound the search reads as a bound target.
constexpr int kColBoundTarget = 0x1000;

bool final_result(int r) {
  return r < 0 || r > 2;
}

double min_slack(const MipGroupWork &w) {
  return w.cover->min_slack + w.min_shift;
}
double max_slack(const MipGroupWork &w) {
  return w.cover->max_slack + w.max_shift;
}

void recompute(MipGroupWork *w) {
  mipgub_cover_extremes(w->ctx, w->cover);
}

// Removes column j of the row, fixed at its bounds: continuous at its value, integer with its
// record. 1, or 3 when the stack cannot grow.
int remove_fixed(MipGroupWork *w, int k) {
  MipRowCover &c = *w->cover;
  const int j = mipgub_entry_column(w->ctx, c, k);
  w->shared->position[j] = 0;
  mipgub_list_column(w, j);
  const int ok = mippresl_integer_index(w->ctx, j) < 0
                     ? mippresl_remove_column_at_value(w->ctx, w->stack, j, w->counters)
                     : mippresl_remove_fixed_column(w->ctx, w->stack, j, w->counters, 0, kTag);
  return ok ? 1 : kPassNoMemory;
}

// The singleton column of entry k gets the bound v on the upper side (`upper`) or the lower side,
// rounded for an integer column; returns 0 unchanged, 1 changed, 2 its bounds met (it was fixed
// and removed), -1 crossing bounds, 3 out of memory.
int move_bound(MipGroupWork *w, int k, bool upper, double v) {
  MipPresolveContext *ctx = w->ctx;
  const int j = mipgub_entry_column(ctx, *w->cover, k);
  const int q = mippresl_integer_index(ctx, j);
  if (q >= 0) {
    const int b = static_cast<int>(v);
    if (upper ? b >= ctx->ip->int_upper[q] : b <= ctx->ip->int_lower[q]) return 0;
    if (upper ? b < ctx->ip->int_lower[q] : b > ctx->ip->int_upper[q]) return kPassInfeasible;
    if (upper)
      mippresl_set_int_upper(ctx, j, q, b);
    else
      mippresl_set_int_lower(ctx, j, q, b);
  } else {
    if (upper ? v >= ctx->upper[j] : v <= ctx->lower[j]) return 0;
    if (upper)
      mippresl_set_upper(ctx, j, v);
    else
      mippresl_set_lower(ctx, j, v);
  }
  mipgub_list_column(w, j);
  if (ctx->lower[j] != ctx->upper[j]) return 1;
  const int r = remove_fixed(w, k);
  return r == 1 ? 2 : r;
}

// Rounds a derived bound of an integer column inward, allowing inttol.
double round_integer_bound(double t, bool upper, const MipGroupTolerances &tol) {
  const double j = t >= 0 ? std::trunc(t + tol.inttol) : std::trunc(t - tol.inttol);
  if (upper) return j > t + tol.tol ? j - 1 : j;
  return j < t - tol.tol ? j + 1 : j;
}

// The singleton of entry k on one side: `p` is what its term may take (the slack of that side
// without it), `upper_side` tells which. Returns as move_bound, or 0 when nothing applies.
int singleton_step(MipGroupWork *w, int k, double p, bool upper_side,
                   const MipGroupTolerances &tol) {
  MipPresolveContext *ctx = w->ctx;
  const int j = mipgub_entry_column(ctx, *w->cover, k);
  const double a = mipgub_entry_coef(ctx, *w->cover, k);
  const double l = ctx->lower[j], u = ctx->upper[j];
  // On the upper side a > 0 bounds from above; on the lower side a > 0 bounds from below.
  const bool upper = upper_side == (a > 0);
  const double t = p / a;
  if (upper ? !(u > t + tol.tol) : !(l < t - tol.tol)) return 0;
  if (mippresl_integer_index(ctx, j) < 0) {
    const double opposite = upper ? l : u;
    if (std::fabs(t - opposite) < tol.zero) return move_bound(w, k, upper, opposite);
    if (!upper_side || !upper) return 0;
    const bool worth =
        (ctx->lp->col_flags[j] & kColBoundTarget) != 0 || mipgub_column_in_bound_rows(j, ctx);
    if (!worth || !(u < kDerivedLimit) || !(t < u - kIgnoredCoef - tol.feas)) return 0;
    return move_bound(w, k, true, t);
  }
  const double widened = (p + (upper_side ? tol.tol : -tol.tol)) / a;
  if (!(widened > -kDerivedLimit && widened < kDerivedLimit)) return 0;
  return move_bound(w, k, upper, round_integer_bound(widened, upper, tol));
}

// What the term of singleton k leaves of a side's slack: the slack with its own contribution
// taken out (bound b), or the slack itself when b is the side's only infinite contribution.
bool slack_without(double slack, int finite, int singletons, double a, double b, double *p) {
  const bool b_finite = std::fabs(b) < kActivityInfinity;
  if (b_finite && finite == singletons) {
    *p = slack + a * b;
    return true;
  }
  if (!b_finite && finite == singletons - 1) {
    *p = slack;
    return true;
  }
  return false;
}

bool packing_group(const MipRowCover &c, int g, int rows) {
  const int v = c.group_list[g - 1];
  return v >= 0 && v < rows && !mipgub_partition_group(c, g);
}

// Whether a member of group g may be fixed in this sweep.
bool member_open(const MipGroupWork &w, int g, int restricted) {
  return !restricted || !packing_group(*w.cover, g, w.ctx->lp->row_count);
}

// One side's sweep over the entries. Returns 0, or a final result.
int sweep_side(MipGroupWork *w, bool upper_side, int restricted, int *changed, int *refixed,
               const MipGroupTolerances &tol) {
  MipPresolveContext *ctx = w->ctx;
  MipRowCover &c = *w->cover;
  const int singletons = mipgub_singleton_count(c);
  for (int k = 0; k < c.length; ++k) {
    if (c.group[k] == 0) continue;
    const int j = mipgub_entry_column(ctx, c, k);
    const double a = mipgub_entry_coef(ctx, c, k);
    if (ctx->col_status[j] < 0 || std::fabs(a) <= kIgnoredCoef) continue;
    const int finite = upper_side ? c.finite_min : c.finite_max;
    const double slack = upper_side ? min_slack(*w) : max_slack(*w);
    int r = 0;
    if (!mipgub_in_clique_group(c, k)) {
      const double b = upper_side == (a > 0) ? ctx->lower[j] : ctx->upper[j];
      double p = 0;
      if (!slack_without(slack, finite, singletons, a, b, &p)) continue;
      r = singleton_step(w, k, p, upper_side, tol);
    } else {
      const int g = c.group[k];
      if (finite != singletons || !member_open(*w, g, restricted)) continue;
      const double lambda = mipgub_literal_coef(ctx, c, k);
      // The literal at 1 puts lambda where the group's extreme was: beyond what the rest of the
      // row leaves, it must be 0, whatever its sign.
      const double margin = tol.tol * std::fabs(lambda) + tol.tol;
      if (upper_side) {
        const double rest = slack + mipgub_group_min_value(ctx, c, g);
        if (lambda - margin > rest)
          r = mipgub_fix_member(w, k, 0);
        else if (lambda < 0 && slack + tol.tol < tol.tol * lambda)
          r = mipgub_fix_member(w, k, 1);
      } else {
        const double rest = slack + mipgub_group_max_value(ctx, c, g);
        if (lambda + margin < rest)
          r = mipgub_fix_member(w, k, 0);
        else if (lambda > 0 && slack - tol.tol > tol.tol * lambda)
          r = mipgub_fix_member(w, k, 1);
      }
      if (r == 1) r = 2;
    }
    if (r < 0 || r == kPassNoMemory) return r;
    if (r == 0) continue;
    *changed = 1;
    if (r == 2) *refixed = 1;
    recompute(w);
  }
  return 0;
}

// The row tests: 1 deleted, -1 infeasible, 3 a deletion's own error, 0 otherwise (the row may have
// become an equation).
int row_tests(MipGroupWork *w, int *changed, const MipGroupTolerances &tol) {
  MipPresolveContext *ctx = w->ctx;
  MipRowCover &c = *w->cover;
  const int r = c.row, sense = ctx->lp->row_sense[r], singletons = mipgub_singleton_count(c);
  const bool max_finite = c.finite_max == singletons, min_finite = c.finite_min == singletons;
  const double lo = min_slack(*w), hi = max_slack(*w);
  if ((sense == kSenseLess && max_finite && hi >= 0.0) ||
      (sense == kSenseGreater && min_finite && lo <= 0.0)) {
    for (int k = 0; k < c.length; ++k) {
      const int j = mipgub_entry_column(ctx, c, k);
      if (c.group[k] != 0 && ctx->col_status[j] >= 0) w->shared->position[j] = 0;
    }
    const int d = mippresl_delete_row(r, ctx, w->counters, 0, 0, nullptr, nullptr, nullptr, 0);
    return final_result(d) ? d : kGroupRowDeleted;
  }
  if ((sense <= 0 && max_finite && hi > tol.tol) || (sense >= 0 && min_finite && lo < -tol.tol))
    return kPassInfeasible;
  if (!max_finite || !min_finite) return 0;
  const bool tight = sense == kSenseLess
                         ? std::fabs(lo - std::max(hi, 0.0)) < tol.eqtol
                         : sense == kSenseGreater && std::fabs(std::min(lo, 0.0) - hi) < tol.eqtol;
  if (!tight) return 0;
  mipgub_make_equation(ctx, r);
  *changed = 1;
  recompute(w);
  return 0;
}

bool final_or_deleted(int r) {
  return r != 0;
}

}  // namespace

MipGroupTolerances mipgub_group_tolerances(const MipPresolveContext *ctx) {
  const MipPresolveTolerances defaults;
  const MipPresolveTolerances &t = ctx->tolerances ? *ctx->tolerances : defaults;
  return {std::max(1e-6, t.feas_tol), std::min(1e-9, t.feas_tol / 10),
          std::max(1e-6, t.rounding_slack), t.zero_tol, t.feas_tol};
}

void mipgub_list_column(MipGroupWork *w, int j) {
  if (!w->changed_cols || (*w->col_marks)[j]) return;
  (*w->col_marks)[j] = 1;
  w->changed_cols->push_back(j);
}

void mipgub_group_refresh(MipGroupWork *w, int g) {
  MipRowCover &c = *w->cover;
  c.min_entry[g - 1] = c.max_entry[g - 1] = -1;
  recompute(w);
}

int mipgub_fix_member(MipGroupWork *w, int k, int value) {
  MipPresolveContext *ctx = w->ctx;
  MipRowCover &c = *w->cover;
  const int j = mipgub_entry_column(ctx, c, k), g = c.group[k];
  const bool partition = mipgub_partition_group(c, g);
  w->shared->position[j] = 0;
  mipgub_list_column(w, j);
  const int r =
      mipgub_fix_literal(ctx, w->stack, w->counters, {j, c.type[k] > 0 ? 1 : -1}, value, 0, kTag);
  if (r < 0 || r == kPassNoMemory) return r;
  if (partition && value == 1) {
    for (int e = 0; e < c.length; ++e) {
      const int col = mipgub_entry_column(ctx, c, e);
      if (e == k || c.group[e] != g || ctx->col_status[col] < 0) continue;
      w->shared->position[col] = 0;
      mipgub_list_column(w, col);
      const int f =
          mipgub_fix_literal(ctx, w->stack, w->counters, {col, c.type[e] > 0 ? 1 : -1}, 0, 0, kTag);
      if (f < 0 || f == kPassNoMemory) return f;
    }
  }
  mipgub_group_refresh(w, g);
  return 1;
}

int mipgub_column_in_bound_rows(int j, const MipPresolveContext *ctx) {
  const BbLpData *lp = ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || mippresl_row_deleted(lp, i)) continue;
    switch (lp->row_class[i]) {
      case kRowBinarySwitch:
      case kRowOneBinaryMixed:
      case kRowVariableBound:
      case kRowIntegerContinuous:
      case kRowBinarySwitchTight:
      case kRowOneBinaryTight:
      case 21:
      case kRowBinarySwitchWeak:
        return 1;
      default:
        break;
    }
  }
  return 0;
}

int mipgub_group_propagate(MipGroupWork *w, int restricted, int *changed, int *refixed) {
  *refixed = 0;
  const MipGroupTolerances tol = mipgub_group_tolerances(w->ctx);
  if (!restricted) {
    const int r = row_tests(w, changed, tol);
    if (final_or_deleted(r)) return r;
  }
  const int sense = w->ctx->lp->row_sense[w->cover->row];
  for (bool upper_side : {true, false}) {
    if (upper_side ? sense == kSenseGreater : sense == kSenseLess) continue;
    const int r = sweep_side(w, upper_side, restricted, changed, refixed, tol);
    if (r != 0) return r;
  }
  return 0;
}

// ---- Packing group forcing ----------------------------------------------------------------

namespace {

// The running statistics over the packing groups not completed.
struct PackingStats {
  int count = 0;
  double hmin = 1e30, gmax = -1e30, fmin = 1e30, omax = -1e30;
  double zero_min = 0, zero_max = 0;  // Czero, Ezero less the slacks
  double all_min = 0, all_max = 0;    // Wall, Dall less the slacks
};

// Completes forced group g: every literal of its clique row outside the group is fixed to 0, the
// row becomes an equation and the group a partition group. 1, 0 when the row no longer reads as
// a clique row, or a final result.
int complete_group(MipGroupWork *w, int g) {
  MipPresolveContext *ctx = w->ctx;
  MipRowCover &c = *w->cover;
  const int p = c.group_list[g - 1];
  std::vector<GubLiteral> lits;
  if (!mipgub_row_literals(ctx, p, false, &lits)) return 0;
  for (const GubLiteral &l : lits) {
    if (w->shared->position[l.col] == g) continue;
    const int pos = w->shared->position[l.col];
    if (pos != 0) w->shared->position[l.col] = 0;
    mipgub_list_column(w, l.col);
    const int r = mipgub_fix_literal(ctx, w->stack, w->counters, l, 0, 0, kTag);
    if (r < 0 || r == kPassNoMemory) return r;
  }
  if (!mipgub_row_is_equation(ctx->lp, p)) mipgub_make_equation(ctx, p);
  for (int k = 0; k < c.length; ++k)
    if (c.group[k] == g) c.type[k] = c.type[k] > 0 ? 2 : -2;
  recompute(w);
  return 1;
}

// Fixes every member of packing group g to its 0 literal. 1 or a final result.
int empty_group(MipGroupWork *w, int g) {
  MipRowCover &c = *w->cover;
  for (int k = 0; k < c.length; ++k) {
    const int j = mipgub_entry_column(w->ctx, c, k);
    if (c.group[k] != g || w->ctx->col_status[j] < 0) continue;
    w->shared->position[j] = 0;
    mipgub_list_column(w, j);
    const int r =
        mipgub_fix_literal(w->ctx, w->stack, w->counters, {j, c.type[k] > 0 ? 1 : -1}, 0, 0, kTag);
    if (r < 0 || r == kPassNoMemory) return r;
  }
  recompute(w);
  return 1;
}

void add_stats(PackingStats *s, double lmin, double lmax) {
  ++s->count;
  s->hmin = std::min(s->hmin, lmin);
  s->gmax = std::max(s->gmax, lmin);
  s->fmin = std::min(s->fmin, lmax);
  s->omax = std::max(s->omax, lmax);
  s->zero_min += std::min(0.0, lmin);
  s->all_min += std::min(0.0, lmin) - lmin;
  s->zero_max += std::max(0.0, lmax);
  s->all_max += std::max(0.0, lmax) - lmax;
}

}  // namespace

int mipgub_group_forcing(MipGroupWork *w, int *changed) {
  MipPresolveContext *ctx = w->ctx;
  MipRowCover &c = *w->cover;
  const double tol = mipgub_group_tolerances(ctx).feas;
  const int sense = ctx->lp->row_sense[c.row], rows = ctx->lp->row_count;
  const int singletons = mipgub_singleton_count(c);
  PackingStats stats;
  int single = -1;
  bool completed = false;
  w->min_shift = w->max_shift = 0;
  for (int g = 1; g <= c.clique_groups; ++g) {
    if (!packing_group(c, g, rows) || c.max_entry[g - 1] < 0) continue;
    const bool min_finite = c.finite_min == singletons, max_finite = c.finite_max == singletons;
    const double lmin = mipgub_literal_coef(ctx, c, c.min_entry[g - 1]);
    const double lmax = mipgub_literal_coef(ctx, c, c.max_entry[g - 1]);
    const bool forced = (sense >= 0 && min_finite && c.min_slack + std::min(0.0, lmin) < -tol) ||
                        (sense <= 0 && max_finite && c.max_slack + std::max(0.0, lmax) > tol);
    if (forced) {
      const int r = complete_group(w, g);
      if (r < 0 || r == kPassNoMemory) return r;
      if (r == 1) {
        completed = true;
        *changed = 1;
        continue;
      }
    }
    add_stats(&stats, lmin, lmax);
    single = g;
  }
  if (stats.count == 0) return completed ? 1 : 0;
  const bool min_finite = c.finite_min == singletons, max_finite = c.finite_max == singletons;
  const double wall = c.min_slack + stats.all_min, czero = c.min_slack + stats.zero_min;
  const double dall = c.max_slack + stats.all_max, ezero = c.max_slack + stats.zero_max;
  const bool some_zero =
      (sense <= 0 && max_finite && dall > tol) || (sense >= 0 && min_finite && wall < -tol);
  const bool some_one =
      (sense >= 0 && min_finite && czero < -tol) || (sense <= 0 && max_finite && ezero > tol);
  if (completed || !(some_zero || some_one)) return completed ? 1 : 0;
  if (stats.count == 1) {
    if (!some_zero) return 0;
    const int r = empty_group(w, single);
    if (r < 0 || r == kPassNoMemory) return r;
    *changed = 1;
    return 1;
  }
  double lo = c.min_slack, hi = c.max_slack;
  if (stats.count == 2 && some_zero && some_one) {
    lo = czero - stats.hmin;
    hi = ezero - stats.omax;
  } else {
    if (some_zero && stats.gmax < 0) lo += stats.gmax;
    if (some_one && stats.hmin > 0) lo -= stats.hmin;
    if (some_zero && stats.fmin > 0) hi += stats.fmin;
    if (some_one && stats.omax < 0) hi -= stats.omax;
  }
  if (lo == c.min_slack && hi == c.max_slack) return 0;
  w->min_shift = lo - c.min_slack;
  w->max_shift = hi - c.max_slack;
  int moved = 0, refixed = 0;
  const int r = mipgub_group_propagate(w, 1, &moved, &refixed);
  w->min_shift = w->max_shift = 0;
  if (r < 0 || r == kPassNoMemory) return r;
  if (r == 1 || r == 2) return 2;
  if (moved) *changed = 1;
  return moved ? 1 : 0;
}
