// Verified implied bounds of a column for the MIP presolve: candidates from the incremental
// sums of the column's rows (and of the objective under a cutoff), then a check of the surviving
// bounds against exact sums where the incremental ones may have lost digits.
#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr int kNoRow = -2;
constexpr int kObjectiveRow = -1;

// A row's sums as the candidates read them.
struct Sums {
  int others;  // terms other than the column's own
  int min_n, max_n;
  double min_r, max_r;
};

struct Candidates {
  bool upper_ok, lower_ok;
  double upper, lower;
};

// Candidates from sums that no longer hold the column's term, for coefficient c.
Candidates divide(const Sums &s, double c) {
  const bool min_ok = s.min_n == s.others, max_ok = s.max_n == s.others;
  return c > 0 ? Candidates{min_ok, max_ok, s.min_r / c, s.max_r / c}
               : Candidates{max_ok, min_ok, s.max_r / c, s.min_r / c};
}

// The column whose bounds are implied, and the arrays its rows are read with.
struct Column {
  const MipPresolveContext *ctx;
  int j;
  double l, u;
  bool lf, uf;
  double cutoff;

  BbLpData *lp() const { return ctx->lp; }
  const int *int_map() const {
    return ctx->ip && !ctx->ip->int_map.empty() ? ctx->ip->int_map.data() : nullptr;
  }
  const int *int_lower() const { return int_map() ? ctx->ip->int_lower.data() : nullptr; }
  const int *int_upper() const { return int_map() ? ctx->ip->int_upper.data() : nullptr; }
  bool minimising() const { return lp()->obj_sense != -1; }

  // Takes the column's own contributions out of full sums.
  void remove_own(Sums *s, double c) const {
    if (c > 0) {
      if (uf) s->max_r += c * u, --s->max_n;
      if (lf) s->min_r += c * l, --s->min_n;
    } else {
      if (uf) s->min_r += c * u, --s->min_n;
      if (lf) s->max_r += c * l, --s->max_n;
    }
  }
  // The cutoff row c.x + constant <= cutoff (>= when maximising) over sums of c.x.
  void add_cutoff(Sums *s) const {
    const double shift = cutoff - lp()->obj_constant;
    if (minimising())
      s->min_r += shift, ++s->min_n;
    else
      s->max_r += shift, ++s->max_n;
  }
};

// The objective row's sums recomputed exactly over the context's costs.
void recompute_objective(const Column &col) {
  BbLpData *lp = col.lp();
  const MipPresolveContext *ctx = col.ctx;
  const BbActivity act =
      bblpdata_objective_bounds_without(lp, ctx->lower, ctx->upper, ctx->costs, col.int_map(),
                                        col.int_lower(), col.int_upper(), ctx->col_status, -1);
  bblpdata_store_objective(lp, act);
  lp->obj_flags &= ~(kRowStale | kRowInexact);
}

bool class_in(int cls, std::initializer_list<int> set) {
  return std::find(set.begin(), set.end(), cls) != set.end();
}

// The running search over the rows: what was found and from which row.
struct Found {
  bool lower = false, upper = false;
  double lower_v, upper_v;
  int lower_row = kNoRow, upper_row = kNoRow;
};

void offer(Found *f, const Candidates &k, int row, double c, double rhs, bool matrix_row) {
  auto refused = [&](double v) {
    if (matrix_row && !(std::fabs(rhs) < 1e8 * std::max(std::fabs(v), 1.0))) return true;
    return v != 0 && std::fabs(c) < 1e-6 && std::fabs(c * v) < 1e-6;
  };
  if (k.upper_ok && !refused(k.upper) && (f->upper ? k.upper < f->upper_v : k.upper < 1e8)) {
    f->upper = true;
    f->upper_v = k.upper;
    f->upper_row = row;
  }
  if (k.lower_ok && !refused(k.lower) && (f->lower ? k.lower > f->lower_v : k.lower > -1e8)) {
    f->lower = true;
    f->lower_v = k.lower;
    f->lower_row = row;
  }
}

// Rows whose sums stay exact (unit and set rows and the like) are not checked again.
bool is_rechecked(const BbLpData *lp, int row) {
  if (row == kObjectiveRow) return true;  // nothing marks the objective's sums as exact
  const int cls = static_cast<unsigned char>(lp->row_class[row]);
  if (class_in(cls, {1, 3, 4, 6, 15, 22, 26, 28})) return false;
  return !(class_in(cls, {2, 25}) && (lp->row_flags[row] & kRowIntegralCoefs));
}

int &flags_of(BbLpData *lp, int row) {
  return row == kObjectiveRow ? lp->obj_flags : lp->row_flags[row];
}

// A candidate recomputed exactly compared with the bound the sums gave: agreement clears the
// inexact mark, a real difference marks the sums for recomputation on their next use.
void compare(BbLpData *lp, int row, double exact, double found) {
  const double diff = std::fabs(exact - found);
  if (diff < 1e-14) flags_of(lp, row) &= ~kRowInexact;
  if (diff > 1e-9) flags_of(lp, row) |= kRowStale;
}

// The coefficient of the column in `row` (its cost for the objective).
double coefficient(const Column &col, int row) {
  if (row == kObjectiveRow) return col.ctx->costs[col.j];
  const SparseMatrix *cw = col.lp()->col_matrix;
  for (int p = cw->start[col.j]; p < cw->start[col.j + 1]; ++p)
    if (cw->index[p] == row && cw->value[p] != 0.0) return cw->value[p];
  return 0.0;
}

// Whether the incremental sums of `row` are worth recomputing for bounds L and U.
bool worth_recomputing(const Column &col, int row, double c, double lo, double up, double tol) {
  const BbLpData *lp = col.lp();
  const bool objective = row == kObjectiveRow;
  const int n = objective ? lp->col_count : lp->term_count[row];
  bool check_min, check_max;
  if (objective) {
    check_min = col.minimising();
    check_max = !check_min;
  } else {
    const int sense = lp->row_sense[row];
    check_min = sense == kSenseLess || sense == kSenseEqual;
    check_max = sense != kSenseLess;
  }
  const double min_r = objective ? lp->obj_min_residual : lp->min_residual[row];
  const double max_r = objective ? lp->obj_max_residual : lp->max_residual[row];
  auto at_risk = [&](double k, double r) {
    return std::fabs(k) > 1e8 && k * tol > std::fabs(r + k);
  };
  bool risk = false;
  if (check_min) {
    const double k = c > 0 ? (col.lf ? c * col.l : 0.0) : (col.uf ? c * col.u : 0.0);
    risk = risk || at_risk(k, min_r);
  }
  if (check_max) {
    const double k = c > 0 ? (col.uf ? c * col.u : 0.0) : (col.lf ? c * col.l : 0.0);
    risk = risk || at_risk(k, max_r);
  }
  const bool inexact = (objective ? lp->obj_flags : lp->row_flags[row]) & kRowInexact;
  return lo - tol > up || (std::fabs(lo - up) <= tol && n < 1000) || ((risk || inexact) && n < 100);
}

// Exact candidates of `row` without the column.
Candidates exact_candidates(const Column &col, int row, double c) {
  const MipPresolveContext *ctx = col.ctx;
  Sums s;
  if (row == kObjectiveRow) {
    const BbActivity a = bblpdata_objective_bounds_without(
        col.lp(), ctx->lower, ctx->upper, ctx->costs, col.int_map(), col.int_lower(),
        col.int_upper(), ctx->col_status, col.j);
    // The cutoff slack stands in the column's place.
    s = {a.terms + 1, a.min_finite, a.max_finite, a.min_residual, a.max_residual};
    col.add_cutoff(&s);
  } else {
    double own = 0;
    const BbActivity a = bblpdata_row_bounds_without(
        col.lp(), ctx->rhs, ctx->lower, ctx->upper, col.int_map(), col.int_lower(), col.int_upper(),
        row, ctx->col_status, col.j, &own);
    s = {a.terms, a.min_finite, a.max_finite, a.min_residual, a.max_residual};
  }
  return divide(s, c);
}

// Checks the surviving bounds of `f` against exact sums: the lower bound's row first, then the
// upper bound's when phase one did not settle it.
void mippresl_verify_implied_bounds(const Column &col, Found *f) {
  BbLpData *lp = col.lp();
  const double tol = std::max(1e-10, lp->coef_tol);
  bool upper_settled = false;
  if (f->lower && f->lower_v > col.l && is_rechecked(lp, f->lower_row)) {
    const int row = f->lower_row;
    const bool same = f->upper && f->upper_row == row;
    const double c = coefficient(col, row);
    if (!worth_recomputing(col, row, c, f->lower_v, f->upper_v, tol)) {
      upper_settled = same;
    } else {
      const Candidates k = exact_candidates(col, row, c);
      if (same || (k.upper_ok && k.upper < f->upper_v - 1e-6)) {
        upper_settled = true;
        if (k.upper_ok && f->upper) {
          compare(lp, row, k.upper, f->upper_v);
          if (k.upper > f->upper_v && k.upper >= col.u)
            f->upper = false, f->upper_v = col.u;
          else
            f->upper_v = k.upper, f->upper_row = row;
        } else if (k.upper_ok) {
          if (k.upper < col.u) f->upper = true, f->upper_v = k.upper, f->upper_row = row;
        } else {
          f->upper = false, f->upper_v = col.u;
        }
      }
      if (k.lower_ok) {
        compare(lp, row, k.lower, f->lower_v);
        if (f->lower_v <= k.lower || k.lower > col.l)
          f->lower_v = k.lower;
        else
          f->lower = false, f->lower_v = col.l;
      } else {
        f->lower = false, f->lower_v = col.l;
      }
    }
  }
  if (upper_settled || !f->upper || !(f->upper_v < col.u) || !is_rechecked(lp, f->upper_row))
    return;
  const int row = f->upper_row;
  const double c = coefficient(col, row);
  if (!worth_recomputing(col, row, c, f->lower_v, f->upper_v, tol)) return;
  const Candidates k = exact_candidates(col, row, c);
  if (k.upper_ok) {
    compare(lp, row, k.upper, f->upper_v);
    if (k.upper > f->upper_v && k.upper >= col.u)
      f->upper = false, f->upper_v = col.u;
    else
      f->upper_v = k.upper;
  } else {
    f->upper = false;
  }
  if (k.lower_ok && f->lower) f->lower_v = std::max(k.lower, f->lower_v);
}

}  // namespace

void mippresl_implied_free_bounds(const MipPresolveContext *ctx, int j, int use_objective,
                                  double cutoff, int *lower_found, int *upper_found,
                                  double *implied_lower, double *implied_upper, int *special_class,
                                  int *only_continuous_classes) {
  BbLpData *lp = ctx->lp;
  const double l = ctx->lower[j], u = ctx->upper[j];
  const Column col{ctx, j, l, u, l > -kActivityInfinity, u < kActivityInfinity, cutoff};
  *special_class = 0;
  *only_continuous_classes = 1;
  Found f;
  f.lower_v = l;
  f.upper_v = u;
  const double cost = ctx->costs[j];
  if (use_objective && std::fabs(cost) > 1e-6 &&
      (lp->obj_nonlinear_terms == 0 || (lp->convex && lp->quad_terms != 0))) {
    if (lp->obj_flags & kRowStale) recompute_objective(col);
    Sums s{lp->obj_term_count, lp->obj_min_finite, lp->obj_max_finite, lp->obj_min_residual,
           lp->obj_max_residual};
    col.add_cutoff(&s);
    col.remove_own(&s, cost);
    offer(&f, divide(s, cost), kObjectiveRow, cost, 0.0, false);
  }
  const SparseMatrix *cw = lp->col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
    const int r = cw->index[p];
    const double c = cw->value[p];
    if ((lp->row_flags[r] & (kRowIgnored | kRowNonlinear)) || !(std::fabs(c) > 1e-8)) continue;
    const int cls = static_cast<unsigned char>(lp->row_class[r]);
    if (class_in(cls, {7, 8, 12, 17, 19, 20, 21, 27})) {
      *special_class = 1;
      *only_continuous_classes = 0;
    } else if (cls != 16 && cls != 24) {
      *only_continuous_classes = 0;
    }
    if (lp->row_flags[r] & kRowStale)
      bblpdata_recompute_row(lp, ctx->rhs, ctx->lower, ctx->upper, col.int_map(), col.int_lower(),
                             col.int_upper(), r, ctx->col_status);
    Sums s{lp->term_count[r] - 1, lp->min_finite[r], lp->max_finite[r], lp->min_residual[r],
           lp->max_residual[r]};
    col.remove_own(&s, c);
    offer(&f, divide(s, c), r, c, ctx->rhs[r], true);
  }
  // A bound that is no tighter than the column's own is dropped, unless it is tiny.
  if (f.upper && std::fabs(f.upper_v) > 1e-4 && f.upper_v > u - 1e-6)
    f.upper = false, f.upper_v = u, f.upper_row = kNoRow;
  if (f.lower && std::fabs(f.lower_v) > 1e-4 && f.lower_v < l + 1e-6)
    f.lower = false, f.lower_v = l, f.lower_row = kNoRow;
  mippresl_verify_implied_bounds(col, &f);
  *lower_found = f.lower;
  *upper_found = f.upper;
  *implied_lower = f.lower_v;
  *implied_upper = f.upper_v;
}
