// The bound passes ("spb": columns forced by their rows' activity bounds, forcing rows) and the
// dual pass ("sdb": dual bounds from column singletons, columns with a fixed-sign reduced cost)
// of the LP presolve.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mipdata/bb_tighten.h"
#include "presolve/lp_pass_support.h"
#include "presolve/lp_passes.h"

using namespace lp_pass;

namespace {

// The bounds the rows of column j imply (verified where the sums may have lost digits); false
// when they tighten nothing.
bool implied_bounds(LpPresolveContext *ctx, int j, double tol, BbImpliedBounds *out) {
  return bblpdata_column_implied_bounds(j, &ctx->lp, ctx->lower, ctx->upper, ctx->rhs,
                                        BbObjectiveLimits{0, 0, 0}, nullptr, nullptr, nullptr, tol,
                                        ctx->col_status, nullptr, out) != 0;
}

// Any negative row index is folded into -1, the value these passes hand on when no row stands
// behind a bound.
int source_row(int row) {
  return row >= 0 ? row : -1;
}

// Goes once over the columns and removes those whose bounds, tightened by their rows, meet in one
// value. Columns already fixed within ztol are passed over.
int fix_forced_columns(LpPresolveContext *ctx, PresolveCounters *counters) {
  const Tolerances t = tolerances(ctx);
  int result = kPassNoChange;
  for (int j = 0; j < ctx->lp.col_count; ++j) {
    if (!live_column(ctx, j) || is_quadratic(ctx, j) ||
        std::fabs(ctx->lower[j] - ctx->upper[j]) <= t.ztol)
      continue;
    BbImpliedBounds ib;
    if (!implied_bounds(ctx, j, t.feastol, &ib)) continue;
    const double l = ctx->lower[j], u = ctx->upper[j];
    // Without a lower bound of its own or from a row the column cannot be pinned. The upper side
    // gets the same test after the infeasibility check.
    if (l <= -kSoftInf && !ib.found_lower) continue;
    const double lam = ib.lower, mu = ib.upper;
    // Both tolerances scale with the upper bound: at mu = 99 the margin is 100, so with a feastol
    // of 1e-6 the bounds must cross by more than 1e-4 to prove infeasibility.
    const double margin = std::fabs(mu) + 1;
    if ((u < kSoftInf || ib.found_upper) && lam > mu + margin * t.feastol) return kPassInfeasible;
    if (!(u < kSoftInf || ib.found_upper)) continue;
    if (std::fabs(mu - lam) >= margin * t.ztol) continue;
    const double v = (lam + mu) / 2;
    if (l < v) set_lower(ctx, j, v);
    if (u > v) set_upper(ctx, j, v);
    // l and u were read before set_lower and set_upper moved the bounds, so the record receives
    // the column's former range along with the rows that implied each side.
    if (!geneli_remove_column_at_value(ctx, ctx->stack, j, counters, source_row(ib.lower_row),
                                       source_row(ib.upper_row), l, u, 0, -1))
      return kPassNoMemory;
    result = kPassChanged;
  }
  return result;
}

// The value row p forces on its column k (coefficient C): false when p does not force it.
// *infeasible is set when the bounds p implies cross k's own.
bool forced_value(LpPresolveContext *ctx, int p, int k, double C, double *value, bool *infeasible) {
  const Tolerances t = tolerances(ctx);
  if (std::fabs(C) < 1e-8) return false;
  const RowImplied im = row_implied(ctx, p, k, C);
  const double lk = ctx->lower[k], uk = ctx->upper[k];
  double lo = lk, up = uk;
  // A finite own bound gives way only to a tighter one, while an infinite one takes an implied
  // bound only below 1e8. With uk = 10 and im.upper = 4, up becomes 4; with uk infinite and
  // im.upper = 5e8, up stays infinite.
  if (im.has_upper && (uk < kSoftInf ? im.upper < uk : im.upper < 1e8)) {
    // When k's own lower bound is finite but at or below -1e8 and C is not tiny, the implied upper
    // bound is ignored. The column then keeps its own upper bound, or counts as not forced if it
    // has none.
    if (std::fabs(C) >= 0.001 && lk > -kSoftInf && lk <= -1e8) {
      if (uk >= kSoftInf) return false;
    } else {
      up = im.upper;
    }
  }
  if (im.has_lower && (lk > -kSoftInf ? im.lower > lk : im.lower > -1e8)) lo = im.lower;
  if (lo > up + (std::fabs(up) + 1) * t.feastol) {
    *infeasible = true;
    return false;
  }
  // An open or wider range is no contradiction: false is returned with *infeasible left alone.
  if (!(lo > -kSoftInf && up < kSoftInf && std::fabs(up - lo) < (std::fabs(up) + 1) * t.ztol))
    return false;
  *value = (lo + up) / 2;
  return true;
}

// Snaps a forced value onto the column's bound it lies within tolerance of; false when none.
bool snap(const LpPresolveContext *ctx, int k, double *v) {
  const double ztol = tolerances(ctx).ztol;
  const double l = ctx->lower[k], u = ctx->upper[k];
  if (l > -kSoftInf && std::fabs(*v - l) < (std::fabs(l) + 1) * ztol) {
    *v = l;
    return true;
  }
  if (u < kSoftInf && std::fabs(*v - u) < (std::fabs(u) + 1) * ztol) {
    *v = u;
    return true;
  }
  return false;
}

// A column and the value row p forces on it, already snapped, so that the value equals one of the
// column's current bounds exactly.
struct Forced {
  int column;
  double value;
};

// Whether row p forces every one of its columns, given column c's forced value; fills `forced`.
// Returns 1 when it does, 0 when not, -1 when the row proves infeasibility.
int row_forces_all(LpPresolveContext *ctx, int p, int c, double value_c,
                   std::vector<Forced> *forced) {
  forced->clear();
  // A basis has one basic variable per row. Dropping this row together with two or more basic
  // columns would upset that count, so such a row is left.
  if (ctx->col_basis) {
    int basic = 0;
    for_row(ctx, p, [&](int k, double) { basic += is_basic(ctx, k) ? 1 : 0; });
    if (basic > 1) return 0;
  }
  refresh_row(ctx, p);
  bool ok = true, infeasible = false;
  for_row(ctx, p, [&](int k, double C) {
    // The walk over the row is not broken off here, so after the first failure the remaining
    // entries are skipped through this flag.
    if (!ok) return;
    double v = value_c;
    if (k != c && !forced_value(ctx, p, k, C, &v, &infeasible)) {
      ok = false;
      return;
    }
    if (!snap(ctx, k, &v)) {
      ok = false;
      return;
    }
    forced->push_back({k, v});
  });
  // Tested ahead of ok, because a proof of infeasibility clears ok as well and would otherwise be
  // reported as a plain "not forced".
  if (infeasible) return -1;
  if (!ok) return 0;
  // A row whose range still holds a free slot is left.
  const SparseMatrix *rw = ctx->lp.row_matrix;
  return static_cast<int>(forced->size()) == rw->start[p + 1] - rw->start[p] ? 1 : 0;
}

// Works through a stack of unfixed columns. A column whose bounds meet because of a single row
// points to that row; if the row forces its other columns too, they are removed with it and the
// rows they touched are settled.
int forcing_rows(LpPresolveContext *ctx, PresolveCounters *counters) {
  const Tolerances t = tolerances(ctx);
  const int n = ctx->lp.col_count;
  std::vector<int32_t> worklist(n), fixed(n);
  std::vector<uint8_t> listed(n, 0);
  int work_count = 0;
  for (int j = 0; j < n; ++j)
    if (live_column(ctx, j) && std::fabs(ctx->lower[j] - ctx->upper[j]) > t.ztol) {
      worklist[work_count++] = j;
      listed[j] = 1;
    }
  std::vector<Forced> forced;
  std::vector<int32_t> rows;
  int result = kPassNoChange;
  while (work_count > 0) {
    const int c = worklist[--work_count];
    // Cleared on popping, so that the settling of touched rows, which receives these flags, can
    // list the column again.
    listed[c] = 0;
    // The column may have been fixed or removed since it was listed.
    if (!live_column(ctx, c) || std::fabs(ctx->lower[c] - ctx->upper[c]) <= t.ztol) continue;
    // Only bounds that cross or nearly meet lead anywhere below: a column whose rows keep them
    // apart is passed over without the verified derivation.
    if (!bblpdata_implied_bounds_may_meet(c, &ctx->lp, ctx->lower, ctx->upper, ctx->rhs,
                                          ctx->col_status, t.ztol))
      continue;
    BbImpliedBounds ib;
    if (!implied_bounds(ctx, c, t.feastol, &ib)) continue;
    const double l = ctx->lower[c], u = ctx->upper[c];
    if (l <= -kSoftInf && !ib.found_lower) continue;
    const double lam = ib.lower, mu = ib.upper, margin = std::fabs(mu) + 1;
    const bool bounded = (l > -kSoftInf || ib.found_lower) && (u < kSoftInf || ib.found_upper);
    if ((u < kSoftInf || ib.found_upper) && lam > mu + margin * t.feastol) {
      // Bounds that cross by less than ten margins are taken for rounding: the pass stops with
      // what it did so far.
      if (bounded && lam < mu + 10 * margin * t.feastol) return result;
      return kPassInfeasible;
    }
    if (!bounded || std::fabs(mu - lam) >= margin * t.ztol) continue;
    // Two different rows closing the range do not make either one a forcing row.
    if (ib.found_lower && ib.found_upper && ib.lower_row != ib.upper_row) continue;
    const int p = ib.found_lower ? ib.lower_row : ib.upper_row;
    if (p < 0) continue;
    const int rc = row_forces_all(ctx, p, c, (lam + mu) / 2, &forced);
    if (rc < 0) return kPassInfeasible;
    if (rc == 0) continue;
    // The row's record goes onto the stack ahead of those of its columns, and the row's removal
    // follows them.
    if (!geneli_record_forcing_row(ctx, ctx->stack, p, -1)) return kPassNoMemory;
    int fixed_count = 0;
    for (const Forced &fc : forced) {
      const int k = fc.column;
      const double old_l = ctx->lower[k], old_u = ctx->upper[k];
      // A snapped value sits on an old bound, so at most one side moves, and only that side is
      // credited to row p. A column in [0, 5] forced to 0 gives raise false and lower_it true,
      // hence -1 and p below.
      const bool raise = old_l<fc.value, lower_it = old_u> fc.value;
      if (raise) set_lower(ctx, k, fc.value);
      if (lower_it) set_upper(ctx, k, fc.value);
      if (!geneli_remove_column_at_value(ctx, ctx->stack, k, counters, raise ? p : -1,
                                         lower_it ? p : -1, old_l, old_u, 0, p))
        return kPassNoMemory;
      fixed[fixed_count++] = k;
    }
    if (!geneli_record_row_removal(p, ctx, ctx->stack, counters, 1)) return kPassNoMemory;
    result = kPassChanged;
    // The rows of every fixed column, including columns the settling fixes in turn.
    for (int q = 0; q < fixed_count; ++q) {
      rows.clear();
      // The row indices are copied out before the call, which may itself remove more columns and
      // extend `fixed` and fixed_count; the loop then reaches those too.
      for_column(ctx, fixed[q], [&](int i, double) { rows.push_back(i); });
      const int r2 = geneli_process_touched_rows(
          ctx, ctx->stack, counters, static_cast<int>(rows.size()), rows.data(), &fixed_count,
          fixed.data(), listed.data(), &work_count, worklist.data());
      if (fatal(r2)) return r2;
    }
  }
  return result;
}

// Works in two sweeps. Singleton columns first bound the dual value y of their row; these ranges
// then bound the reduced cost d = c - sum(a * y) of each linear column, and a settled sign of d
// fixes the column at one of its bounds.
int dual_bounds_pass(LpPresolveContext *ctx, PresolveCounters *counters) {
  const Tolerances t = tolerances(ctx);
  const double tol2 = std::max(t.opttol, t.feastol);
  BbLpData &lp = ctx->lp;
  const int n = lp.col_count, m = lp.row_count;
  const double sense = lp.obj_sense;
  std::vector<double> y_lo(m, -kInf), y_up(m, kInf);
  // -1 marks a quadratic column, which takes no part; 1 a linear singleton, which may have shaped
  // y itself; 0 the rest.
  std::vector<int8_t> mark(n, 0);
  bool changed = false;
  for (int j = 0; j < n; ++j) {
    if (is_quadratic(ctx, j)) {
      mark[j] = -1;
      continue;
    }
    if (ctx->col_status[j] != 1) continue;
    mark[j] = 1;
    int r = -1;
    double a = 0.0;
    for_column(ctx, j, [&](int i, double v) {
      if (r < 0) r = i, a = v;
    });
    if (r < 0) continue;
    // The y at which the singleton's reduced cost is zero. With cost 6, a = 2 and no upper bound,
    // 6 - 2y must not be negative, so y is at most 3; a negative a or a missing lower bound
    // instead turns the inequality round.
    const double u = sense * ctx->costs[j] / a;
    const bool lo_inf = ctx->lower[j] <= -kInf, up_inf = ctx->upper[j] >= kInf;
    auto lower_up = [&](double v) {
      if (v < y_up[r]) y_up[r] = v, changed = true;
    };
    auto raise_lo = [&](double v) {
      if (v > y_lo[r]) y_lo[r] = v, changed = true;
    };
    // A free column needs a reduced cost of exactly zero, which pins y to u. A value outside the
    // range gathered so far leaves no dual solution.
    if (lo_inf && up_inf) {
      const double slack = (std::fabs(u) + 1) * tol2;
      if (u < y_lo[r] - slack || u > y_up[r] + slack) return kPassUnbounded;
      y_lo[r] = y_up[r] = u;
      changed = true;
    } else if (lo_inf) {
      a < 0 ? lower_up(u) : raise_lo(u);
    } else if (up_inf) {
      a > 0 ? lower_up(u) : raise_lo(u);
    }
  }
  if (!changed) return kPassNoChange;
  for (int i = 0; i < m; ++i)
    if (y_lo[i] > -kInf && y_up[i] < kInf && y_up[i] < y_lo[i] - (std::fabs(y_lo[i]) + 1) * tol2)
      return kPassUnbounded;

  int result = kPassNoChange;
  std::vector<int32_t> rows;
  for (int j = 0; j < n; ++j) {
    if (ctx->col_status[j] <= 0 || mark[j] == -1) continue;
    double d_min = sense * ctx->costs[j], d_max = d_min;
    bool min_bounded = true, max_bounded = true;
    for_column(ctx, j, [&](int i, double a) {
      // The smallest d takes the largest a * y, so the end of y's range depends on the sign of a.
      // With cost 4, a = 2 and y in [0, 1], d lies in [2, 4] and the column belongs at its lower
      // bound.
      const double y_min_side = a > 0 ? y_up[i] : y_lo[i];
      const double y_max_side = a > 0 ? y_lo[i] : y_up[i];
      // One infinite end is enough to leave this side of d without a bound, and d_min is then not
      // used.
      if (std::fabs(y_min_side) >= kInf)
        min_bounded = false;
      else
        d_min -= a * y_min_side;
      if (std::fabs(y_max_side) >= kInf)
        max_bounded = false;
      else
        d_max -= a * y_max_side;
    });
    const double l = ctx->lower[j], u = ctx->upper[j];
    const bool finite = l > -kInf && u < kInf;
    bool fixed = false;
    // A slightly negative d_min passes if the objective can lose less than opttol over the
    // column's whole range: at opttol 1e-6, d_min = -1e-7 passes for a range of 5 but not for 100.
    // A singleton must clear opttol outright, since the y range it helped to set can make d_min
    // zero by itself.
    if (min_bounded &&
        (d_min >= 0 || (d_min > -t.opttol && finite && (u - l) * d_min > -t.opttol)) &&
        (mark[j] == 0 || d_min > t.opttol)) {
      // With d positive and no lower bound the objective has no end in that direction. A d_min
      // between zero and tol2 proves too little, and the column stays.
      if (l <= -kInf) {
        if (d_min > tol2) return kPassUnbounded;
      } else if (!is_basic(ctx, j)) {
        set_upper(ctx, j, l);
        fixed = true;
      }
    }
    // The mirror case: d is never positive, so the column goes to its upper bound.
    if (!fixed && max_bounded &&
        (d_max <= 0 || (d_max < t.opttol && finite && (u - l) * d_max < t.opttol)) &&
        (mark[j] == 0 || d_max < -t.opttol)) {
      if (u >= kInf) {
        if (d_max < -tol2) return kPassUnbounded;
      } else if (!is_basic(ctx, j)) {
        set_lower(ctx, j, u);
        fixed = true;
      }
    }
    if (!fixed) continue;
    int single = -1;
    rows.clear();
    for_column(ctx, j, [&](int i, double) {
      rows.push_back(i);
      // Looked up before the removal, while the column still counts in its rows: a row with one
      // term left holds this column alone.
      if (single < 0 && column_terms(ctx, i) == 1) single = i;
    });
    if (!geneli_remove_column_at_value(ctx, ctx->stack, j, counters, single, single, l, u, 0, -1))
      return kPassNoMemory;
    result = kPassChanged;
    for (const int i : rows) {
      // Counted after the removal: a row now down to one column acts as a bound on it, so that
      // column is tried for further reductions at once.
      if (row_dead(ctx, i) || row_excluded(ctx, i) || column_terms(ctx, i) != 1) continue;
      int k = -1;
      for_row(ctx, i, [&](int col, double) { k = col; });
      if (k < 0) continue;
      const int rc = geneli_column_reductions(k, ctx, ctx->stack, counters);
      if (fatal(rc)) return rc;
    }
  }
  return result;
}

}  // namespace

int genpre_fix_forced_columns(LpPresolveContext *ctx, PresolveCounters *counters) {
  return guarded([&] { return fix_forced_columns(ctx, counters); });
}

int genpre_forcing_rows(LpPresolveContext *ctx, PresolveCounters *counters) {
  return guarded([&] { return forcing_rows(ctx, counters); });
}

// Nothing is kept between calls. The dual ranges come from the singletons present at the start, so
// those that arise from this call's removals count only when the pass runs again.
int geneli_dual_bounds_pass(LpPresolveContext *ctx, PresolveCounters *counters) {
  return guarded([&] { return dual_bounds_pass(ctx, counters); });
}
