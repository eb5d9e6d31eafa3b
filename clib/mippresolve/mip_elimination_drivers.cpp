// The candidate tests of the elimination pass and its two drivers: the column test (implied
// bounds, pivot row, fixing when the implied bounds meet), the integrality conditions of a pivot
// for integral columns, a row with one entry turned into a bound, and the column and row
// drivers that hand accepted pivots to the substitution step.
#include <algorithm>
#include <cmath>

#include "mippresolve/mip_elimination_work.h"
#include "mippresolve/mip_records.h"
#include "presolve/presolve_matrix.h"

namespace {

// Rows with more entries left than this per fixing are not turned into bounds.
constexpr int kSingletonRowsPerFixing = 100;
// Beyond these the bounds and right-hand sides are too large to reason with.
constexpr double kLargeValue = 1e8;
// fix_column casts a value to int only strictly between these two limits, so that cast stays
// inside the 32-bit range.
constexpr double kIntUpperLimit = 2147483645.0;
constexpr double kIntLowerLimit = -2147483646.0;

// What the walk over a column's rows found.
struct ColumnSurvey {
  // Rows excluded from the presolve are counted under equations too, which keeps take_dual_row
  // away from any column that touches one.
  int equations = 0, up_rows = 0, down_rows = 0, set_rows = 0;
  int up_row = -1, down_row = -1;  // the last inequality blocking j's rise (fall)
  bool block12 = false;
  // Both run over the rows that are not excluded. amin starts at infinity, so the ratio tests pass
  // on that side until an entry above 1e-10 has been seen.
  double amax = 0, amin = HUGE_VAL;
  int pivot = -1, length = 0;
  double pivot_coef = 0;
  // They start as the column's own bounds and are replaced only by what a row implies, so the
  // taken flags below are needed to tell an implied bound from the column's own.
  double t = 0, w = 0;  // the implied upper and lower bounds
  bool upper_taken = false, lower_taken = false;
  bool upper_from_set = false, lower_from_set = false;
};

// With tol 1e-6, 2.9999995 gives 3 because 3 < 3.0000005, while 2.5 gives 2. A bound that is whole
// up to rounding noise thus does not lose a full unit.
double floor_with_tol(double v, double tol) {
  const double f = std::floor(v);
  return f + 1 < v + tol ? f + 1 : f;
}
// The mirror case: 3.0000005 stays 3 because 3 is not below 2.9999995, while 3.2 becomes 4.
double ceil_with_tol(double v, double tol) {
  const double f = std::floor(v);
  return f < v - tol ? f + 1 : f;
}

bool set_row_class(int c) {
  return c == kRowSetPacking || c == kRowSetPackingReversed;
}

// The pivot candidate rules of the column test for row r (coefficient a, entries L).
void consider_pivot(const EliminationWork &w, int j, int r, double a, int max_length,
                    int fill_threshold, ColumnSurvey *s) {
  // For an equation row_entries is the number of columns; an inequality counts one entry more for
  // its slack, which other tests here take off again with sense_magnitude.
  const int L = row_entries(w, r), nj = w.column.size();
  const double mag = std::fabs(a);
  const bool integral = column_integral(w, j);
  if (L > max_length || row_sense(w, r) != kSenseEqual) return;
  // A row with a nonzero row_mark is open only to a column whose col_status is 2.
  if (w.fill.row_mark[r] != 0 && w.ctx->col_status[j] != 2) return;
  if (!(std::fabs(w.ctx->rhs[r]) < kLargeValue)) return;
  // Estimated growth: the substitution adds up to (nj-1)(L-1) entries and removes L + nj - 1,
  // which comes to (nj-2)L - 2(nj-1). With nj = 4 and L = 5 that is 12 - 8 = 4. The 64-bit
  // products keep long rows from overflowing.
  if (int64_t{nj - 2} * L - 2 * int64_t{nj - 1} >= fill_threshold) return;
  // amin and amax cover only the rows walked so far, this one included, so mipeli_test_column
  // repeats the ratio test once the whole column is known.
  if (!(mag * 1e-8 < s->amin && s->amax < mag * 1e8)) return;
  // A shorter row wins. At equal length an integral column goes by the caller's row preference, a
  // continuous one by the larger coefficient.
  bool considered = s->pivot < 0 || L < s->length;
  if (!considered && L == s->length) {
    const int *pref = w.args.row_preference;
    considered = integral ? (pref && pref[r] != 0) : mag > std::fabs(s->pivot_coef);
  }
  if (!considered) return;
  const double rowmax = w.rowmax[r];
  // The pivot should not be tiny beside the row's largest coefficient, since the row is divided by
  // it: 0.001 of the maximum in general, 1e-5 in rows of up to four entries, no limit with two.
  const bool stable = mag >= 0.001 * rowmax || L == 2 || (mag >= 1e-5 * rowmax && L <= 4);
  bool take = stable && (!integral || (!column_integer(w, j) && L == 2));
  // An integral column may also take a coefficient of at least 0.5, but once a pivot is held only
  // a smaller one replaces it, even when the new row is shorter.
  if (!take && integral) take = mag >= 0.5 && (s->pivot < 0 || mag < std::fabs(s->pivot_coef));
  if (!take) return;
  s->pivot = r;
  s->length = L;
  s->pivot_coef = a;
}

// Row r's finite counts and residual sums without the term a x_j of bounds b, from its running
// sums.
struct SumsWithout {
  int kmin, kmax;
  double rmin, rmax;
};
// The residuals are the right-hand side less the activity sum, so taking out a term means adding
// it back. For 2x + 3y <= 12 with x >= 1 and y >= 1 the minimum side holds 12 - 2 - 3 = 7; without
// x it is 9, and 9 / 2 = 4.5 bounds x from above.
SumsWithout sums_without(const BbLpData &lp, int r, double a, const BbColumnBounds &b) {
  SumsWithout s{lp.min_finite[r], lp.max_finite[r], lp.min_residual[r], lp.max_residual[r]};
  if (a >= 0) {
    if (b.lo_finite) --s.kmin, s.rmin += a * b.lo;
    if (b.up_finite) --s.kmax, s.rmax += a * b.up;
  } else {
    if (b.lo_finite) --s.kmax, s.rmax += a * b.lo;
    if (b.up_finite) --s.kmin, s.rmin += a * b.up;
  }
  return s;
}

// The bounds of j that row r implies (its sums without j's own term).
void implied_from_row(const EliminationWork &w, int r, double a, const BbColumnBounds &b,
                      ColumnSurvey *s, double tau_lo) {
  if (row_stale(w, r) || std::fabs(a) <= 1e-4) return;
  const BbLpData &lp = lp_of(w);
  const int L = row_entries(w, r);
  const auto [kmin, kmax, rmin, rmax] = sums_without(lp, r, a, b);
  // A bound is valid only if all other terms are finite on that side. The slack settles the
  // direction: a <= row counts it in min_finite but not in max_finite, so there kmax without j
  // stops at L - 2 and only the minimum side can qualify.
  const bool up_valid = a > 0 ? kmin == L - 1 : kmax == L - 1;
  const bool lo_valid = a > 0 ? kmax == L - 1 : kmin == L - 1;
  const double up = (a > 0 ? rmin : rmax) / a, lo = (a > 0 ? rmax : rmin) / a;
  // Only set rows with more than two columns count here; the sense magnitude takes the slack out
  // of L.
  const bool set_row = set_row_class(row_class(w, r)) && L - sense_magnitude(row_sense(w, r)) > 2;
  if (up_valid && (s->upper_taken ? up <= s->t : up <= s->t + tau_lo) &&
      (s->t <= kLargeValue || s->t <= up / kLargeValue)) {
    s->t = up;
    s->upper_taken = true;
    if (set_row) s->upper_from_set = true;
  }
  if (lo_valid && (s->lower_taken ? lo >= s->w : lo >= s->w - tau_lo) &&
      (s->w >= -kLargeValue || s->w >= lo / kLargeValue)) {
    s->w = lo;
    s->lower_taken = true;
    if (set_row) s->lower_from_set = true;
  }
}

// Reads the column gathered in w.column, so mipeli_gather_column must have run for j. One walk
// collects the pivot candidate, the coefficient range, the blocking rows and the implied bounds;
// the tests that follow work from this result.
ColumnSurvey survey_column(const EliminationWork &w, int j, int max_length, int fill_threshold) {
  ColumnSurvey s;
  const MipPresolveContext *ctx = w.ctx;
  const BbColumnBounds b = mippresl_column_bounds(ctx, j);
  s.t = ctx->upper[j];
  s.w = ctx->lower[j];
  const double tau_lo = std::min(1e-7, w.ftol);
  const bool integral = column_integral(w, j);
  for (int e = 0; e < w.column.size(); ++e) {
    const int r = w.column.rows[e];
    const double a = w.column.values[e];
    // Such a row offers neither a pivot nor an implied bound, and its coefficient stays out of
    // amax and amin.
    if (mippresl_row_excluded(ctx->lp, r)) {
      ++s.equations;
      continue;
    }
    const int cls = row_class(w, r);
    if (set_row_class(cls)) ++s.set_rows;
    if (row_sense(w, r) == kSenseEqual) {
      ++s.equations;
    } else {
      if (cls == kRowVariableBound && w.args.class12_switch == 0 && !integral) s.block12 = true;
      // The sense carries the sign, so the product tells which way the row blocks: 2x + y <= 5
      // blocks the rise of x, and so does -x + y >= 1, where both factors are negative.
      if (row_sense(w, r) * a >= 0) {
        ++s.up_rows;
        s.up_row = r;
      } else {
        ++s.down_rows;
        s.down_row = r;
      }
    }
    s.amax = std::max(s.amax, std::fabs(a));
    // Near-zero entries are left out, as one of them would make each pivot fail the 1e8 ratio
    // test.
    if (std::fabs(a) > 1e-10) s.amin = std::min(s.amin, std::fabs(a));
    consider_pivot(w, j, r, a, max_length, fill_threshold, &s);
    implied_from_row(w, r, a, b, &s, tau_lo);
  }
  // Rounded only after the walk, so the rows are compared by their unrounded bounds. Implied
  // bounds [1.2, 2.7] end as [2, 2] and the column can be fixed.
  if (column_integer(w, j)) {
    s.t = floor_with_tol(s.t, w.itol);
    s.w = ceil_with_tol(s.w, w.itol);
  }
  return s;
}

// The implied bounds of j meet: j is fixed at w and removed; the rows it leaves with one entry
// become bounds. 2, -1 infeasible, -3 out of memory.
int fix_column(EliminationWork *w, int j, double value) {
  MipPresolveContext *ctx = w->ctx;
  const int k = mippresl_integer_index(ctx, j);
  if (k >= 0 && !(value > kIntLowerLimit && value < kIntUpperLimit)) return kTestNothing;
  // Taken before the bounds are overwritten: mipeli_move_contributions needs the old and the new
  // bounds to correct the row sums.
  const BbColumnBounds from = mippresl_column_bounds(ctx, j);
  if (k >= 0) {
    ctx->ip->int_lower[k] = ctx->ip->int_upper[k] = static_cast<int>(value);
    ctx->lower[j] = ctx->upper[j] = ctx->ip->int_lower[k];
  } else {
    ctx->lower[j] = ctx->upper[j] = value;
  }
  // Copies, because the record's view and the loop over the rows below still need the entries
  // after the column has been removed.
  const std::vector<int> rows = w->column.rows;
  const std::vector<double> values = w->column.values;
  mipeli_move_contributions(w, j, from, mippresl_column_bounds(ctx, j), -1);
  const SparseVectorView view{static_cast<int32_t>(rows.size()), rows.data(), values.data()};
  const int ok = k >= 0 ? mippresl_elim_remove_fixed_column(ctx, w->stack, j, w->counters, view)
                        : mippresl_elim_remove_column_at_value(ctx, w->stack, j, w->counters, view);
  if (!ok) return kTestNoMemory;
  int turned = 0;
  for (int i : rows) {
    // The cap bounds the work of one fixing; single-entry rows past it are left as they are.
    if (turned >= kSingletonRowsPerFixing) break;
    if (!row_live(*w, i) || mippresl_row_excluded(ctx->lp, i) ||
        row_entries(*w, i) - sense_magnitude(row_sense(*w, i)) != 1)
      continue;
    ++turned;
    const int r = mipeli_singleton_row_bound(w, i);
    // The row step answers 3 when a record push failed and a negative number when the row
    // contradicts the column's bounds.
    if (r > 2) return kTestNoMemory;
    if (r < 0) {
      w->infeasible = 1;
      return kTestInfeasible;
    }
  }
  return kTestFixed;
}

// Whether j's bounds are implied (code 1) or j is free.
int implied_free_code(const EliminationWork &w, int j, const ColumnSurvey &s) {
  const double l = w.ctx->lower[j], u = w.ctx->upper[j];
  const double tau_hi = std::max(1e-5, w.ftol);
  // An infinite bound needs no implying row. A finite one must have been taken from a row and be
  // at least as tight, up to ztol: bounds [0, 10] with rows implying [2, 8] give code 1.
  const bool lower_ok = l <= -kStoredInfinity || (s.lower_taken && s.w >= l - w.ztol);
  const bool upper_ok = u >= kStoredInfinity || (s.upper_taken && s.t <= u + w.ztol);
  // A column whose own range is within tau_hi is not treated as implied free, even if its rows
  // imply both bounds.
  const bool narrow = l > -kActivityInfinity && u < kActivityInfinity && u - l <= tau_hi;
  if (lower_ok && upper_ok && s.t > s.w + tau_hi && !narrow) return 1;
  return l <= -kActivityInfinity && u >= kActivityInfinity ? 1 : 0;
}

// The coefficient of a set row entry read as a literal (negated in a complemented set row).
double oriented(const EliminationWork &w, int i, double a) {
  return row_class(w, i) == kRowSetPackingReversed ? -a : a;
}

// Marks p's live columns by the sign of their literal (2 for j, 1 for the others); the count.
int mark_pair_row(EliminationWork *w, int p, int j, bool *has_j) {
  RowBuffer &row = w->scratch_row;
  mipeli_gather_row(w, p, &row);
  int count = 0;
  for (int e = 0; e < row.size(); ++e) {
    const int k = row.cols[e];
    const int sign = oriented(*w, p, row.values[e]) > 0 ? 1 : -1;
    // The marks outlive this function; mipeli_paired_row_test clears them through its copy of the
    // row's columns.
    w->col_mark[k] = sign * (k == j ? 2 : 1);
    *has_j = *has_j || k == j;
    ++count;
  }
  return count;
}

}  // namespace

// Returns p when q holds all of p's other columns with the same literal sign, else -1. Take x1 +
// x2 + x3 = 1 as p, x1 + x2 + x4 <= 1 as q and x3 as j: q keeps x1 + x2 at most 1, so p gives x3
// >= 0, and x3 <= 1 follows from x1, x2 >= 0. Here marked is 3 and shared is 2.
int mipeli_paired_row_test(EliminationWork *w, int j) {
  const MipPresolveContext *ctx = w->ctx;
  const int k = mippresl_integer_index(ctx, j);
  if (k < 0 || !ctx->int_row_pairs) return -1;
  // The pairs are stored with row numbers starting at 1, so a stored 0 turns into -1 and means no
  // pair.
  const int p = ctx->int_row_pairs[2 * k] - 1, q = ctx->int_row_pairs[2 * k + 1] - 1;
  if (p < 0 || q < 0 || p >= w->m || q >= w->m) return -1;
  // Rows that already have entries waiting in the fill store are passed over, since the pairing
  // was set up before those entries existed.
  if (w->fill.row_head[p] >= 0 || w->fill.row_head[q] >= 0) return -1;
  if (!row_live(*w, p) || !row_live(*w, q) || row_sense(*w, p) != kSenseEqual) return -1;
  auto set_row = [&](int i) {
    const int c = row_class(*w, i);
    return c == kRowSetPacking || c == kRowSetPackingReversed;
  };
  if (!set_row(p) || !set_row(q)) return -1;
  bool has_j = false;
  const int marked = mark_pair_row(w, p, j, &has_j);
  // Gathering q overwrites scratch_row, so p's columns are kept here to clear their marks
  // afterwards.
  std::vector<int> cols = w->scratch_row.cols;
  int shared = 0;
  if (has_j && marked >= 2) {
    RowBuffer &row = w->scratch_row;
    mipeli_gather_row(w, q, &row);
    for (int e = 0; e < row.size(); ++e) {
      const int mark = w->col_mark[row.cols[e]];
      const double a = oriented(*w, q, row.values[e]);
      if (mark == 0 || a == 0.0) continue;
      if (mark == 2 || mark == -2 || (a > 0) != (mark > 0)) break;
      ++shared;
    }
  }
  // col_mark is shared between calls and must be all zero again, whichever way the comparison
  // ended.
  for (int c : cols) w->col_mark[c] = 0;
  return has_j && marked >= 2 && marked == shared + 1 ? p : -1;
}

namespace {

// Step 7 of the column test: a set partitioning row p paired with a set row that holds all of
// its other columns implies j's bounds; p becomes the pivot unless it is long and a shorter one
// was found.
void take_paired_row(EliminationWork *w, int j, int max_length, ColumnSurvey *s, int *code) {
  const int p = mipeli_paired_row_test(w, j);
  if (p < 0) return;
  const int L2 = row_entries(*w, p);
  // The column keeps the shorter pivot found earlier, if there is one, and the pairing only
  // contributes that the bounds are implied. With no earlier pivot the column test ends without
  // one.
  if (L2 > std::min(max_length, 5) && L2 > s->length && w->ctx->col_status[j] > 2) {
    *code = 1;
    return;
  }
  const int e = w->column.where[p];
  if (e < 0) return;
  *code = 2;
  s->pivot = p;
  s->length = L2;
  s->pivot_coef = w->column.values[e];
}

// Step 8 of the column test: a column in inequalities only whose cost pushes it against a
// single blocking row. At an optimum that row can be taken tight (the column moves until it is,
// loosening its other rows and not worsening the objective), so the row may be the pivot once
// the column driver makes it an equation; it stands only when the tight row implies both of
// the column's bounds (answer 2) or they were implied already.
void take_dual_row(EliminationWork *w, int j, int max_length, int fill_threshold, ColumnSurvey *s,
                   int *code) {
  if (!w->args.dual_route || (s->pivot >= 0 && *code != 0) || s->equations != 0 ||
      w->ctx->col_status[j] > 4)
    return;
  // Cost in the minimizing sense. At sc <= 0 a rise does not worsen the objective, at sc >= 0 a
  // fall does not; a zero cost allows both.
  const double sc = lp_of(*w).obj_sign * w->ctx->costs[j];
  const bool rise = s->up_rows == 1 && sc <= 0, fall = s->down_rows == 1 && sc >= 0;
  if (!rise && !fall) return;
  s->pivot = -1;
  int answer = 0, row = -1;
  double coef = 0;
  if (rise) {
    row = s->up_row;
    answer = mipeli_dual_row_test(w, j, row, &coef);
  }
  if (answer <= 0 && fall) {
    row = s->down_row;
    answer = mipeli_dual_row_test(w, j, row, &coef);
  }
  // Answer 1 covers only one bound, so it is enough only if the implied bounds were already
  // established.
  if (answer <= 0 || (answer < 2 && *code == 0)) return;
  // The slack is taken off because the row will be an equation when it serves as the pivot.
  const int L = row_entries(*w, row) - 1, nj = w->column.size();
  const double mag = std::fabs(coef);
  if (L > max_length || (w->fill.row_mark[row] != 0 && w->ctx->col_status[j] != 2) ||
      !(std::fabs(w->ctx->rhs[row]) < kLargeValue) ||
      int64_t{nj - 2} * L - 2 * int64_t{nj - 1} >= std::min(fill_threshold, 10) ||
      !(mag * 1e-8 < s->amin && s->amax < mag * 1e8))
    return;
  *code = 1;
  s->pivot = row;
  s->length = L;
  s->pivot_coef = coef;
}

}  // namespace

// Tells what row r would imply for j if it held with equality: 2 for both bounds, 1 for the one
// the inequality gives by itself, 0 for neither. For x + y <= 4 with y in [0, 3] the tight row
// gives x in [1, 4]: bounds [0, 5] answer 2, bounds [2, 5] answer 1. coef receives the coefficient
// of j when r is in the gathered column.
int mipeli_dual_row_test(EliminationWork *w, int j, int r, double *coef) {
  *coef = 0;
  if (!row_live(*w, r) || mippresl_row_excluded(w->ctx->lp, r) || row_sense(*w, r) == kSenseEqual ||
      row_stale(*w, r))
    return 0;
  const int e = w->column.where[r];
  if (e < 0) return 0;
  const double a = w->column.values[e];
  *coef = a;
  if (std::fabs(a) < 1e-4) return 0;
  const BbLpData &lp = lp_of(*w);
  const BbColumnBounds b = mippresl_column_bounds(w->ctx, j);
  const auto [kmin, kmax, rmin, rmax] = sums_without(lp, r, a, b);
  const double tol = std::max(w->ztol, std::min(1e-8, w->ftol));
  const double l = b.lo_finite ? b.lo : -kStoredInfinity, u = b.up_finite ? b.up : kStoredInfinity;
  const int E = row_entries(*w, r);
  // x1 is the implied lower bound and x2 the implied upper bound of the tight row, each relaxed by
  // tol in favour of passing.
  const double x1 = (a > 0 ? rmax : rmin) / a + tol, x2 = (a > 0 ? rmin : rmax) / a - tol;
  if (row_sense(*w, r) == kSenseGreater) {
    // E includes the slack, which a >= row counts only on the maximum side. E - 2 and E - 1
    // therefore mean that the other columns are finite on both sides.
    if (kmin == E - 2 && kmax == E - 1) {
      if (x1 >= l && x2 <= u) return 2;
      if (a < 0 && x2 <= u) return 1;
      if (a > 0 && l <= x1) return 1;
      return 0;
    }
    // The minimum side has an infinite term, so only the bound from the maximum side can be
    // tested: the lower one for a positive coefficient, the upper one for a negative.
    if (kmax == E - 1) return a >= 0 ? l <= tol + rmax / a : rmax / a - tol <= u;
    return 0;
  }
  // The <= case mirrors the one above with the two sides exchanged.
  if (kmax == E - 2) {
    if (kmin != E - 1) return 0;
    if (x1 >= l && x2 <= u) return 2;
    if (a > 0 && x2 <= u) return 1;
    if (a < 0 && l <= x1) return 1;
    return 0;
  }
  if (kmin == E - 1) return a <= 0 ? l <= tol + rmin / a : rmin / a - tol <= u;
  return 0;
}

// The column must have been gathered first. The order matters: meeting bounds fix the column at
// once, the paired row is tried only if the bounds are not yet implied, and the dual row may build
// on that answer. The outputs are filled only with kTestPivot; implied_free is then 0, 1, or 2 for
// a pivot from the paired row.
int mipeli_test_column(EliminationWork *w, int j, int max_length, int fill_threshold,
                       int *implied_free, int *pivot, int *length) {
  *pivot = -1;
  *length = 0;
  *implied_free = 0;
  ColumnSurvey s = survey_column(*w, j, max_length, fill_threshold);
  if (std::fabs(s.w - s.t) < w->ztol) {
    const int r = fix_column(w, j, s.w);
    // kTestNothing means an integer value out of range; the column then goes on as an ordinary
    // candidate.
    if (r != kTestNothing) return r;
  }
  int code = implied_free_code(*w, j, s);
  // Leaves before any candidate flag is set, so the column is not marked as tested. A pivot of two
  // entries is not held back.
  if (s.block12 && s.length > 2) return kTestNothing;
  if (code == 0) take_paired_row(w, j, max_length, &s, &code);
  take_dual_row(w, j, max_length, fill_threshold, &s, &code);
  uint8_t &flags = w->fill.cand[j];
  if (code == 0) {
    flags |= kCandTested;
  } else if (s.upper_from_set && s.lower_from_set && s.set_rows == 3 && w->column.size() == 3) {
    flags |= kCandTested;
    // A column in exactly three rows, all set rows that supply both its bounds, loses its implied
    // status; it can then pass only with a pivot of two entries.
    code = 0;
  } else if ((s.pivot >= 0 && s.length < 3) || (lp_of(*w).col_flags[j] & kColNoMinLevel) == 0) {
    flags |= kCandTested | kCandEligible;
  } else {
    flags |= kCandTested;
    code = 0;
  }
  const double mag = std::fabs(s.pivot_coef);
  // Without implied bounds only a two-entry equation will do, because the column's bounds can then
  // be expressed as bounds on the single other column.
  if (s.pivot < 0 || (code == 0 && s.length != 2) || !(mag * 1e-8 < s.amin && s.amax < mag * 1e8))
    return kTestNothing;
  *pivot = s.pivot;
  *length = s.length;
  *implied_free = code;
  return kTestPivot;
}

// Fixes j at its lower bound and removes it. It collects the entries itself instead of using
// w->column, so it also serves columns other than the one being tested. Returns true for a column
// already gone and false only when the removal fails.
bool mipeli_remove_met_column(EliminationWork *w, int j) {
  MipPresolveContext *ctx = w->ctx;
  if (ctx->col_status[j] < 0) return true;
  const BbColumnBounds from = mippresl_column_bounds(ctx, j);
  const int k = mippresl_integer_index(ctx, j);
  if (k >= 0) {
    ctx->ip->int_upper[k] = ctx->ip->int_lower[k];
    ctx->lower[j] = ctx->upper[j] = ctx->ip->int_lower[k];
  } else {
    ctx->upper[j] = ctx->lower[j];
  }
  mipeli_move_contributions(w, j, from, mippresl_column_bounds(ctx, j), -1);
  std::vector<int> rows;
  std::vector<double> values;
  const SparseMatrix *cw = ctx->lp->col_matrix;
  // A negative index ends the column's entries before its allotted space does.
  for (int p = cw->start[j]; p < cw->start[j + 1] && cw->index[p] >= 0; ++p) {
    if (!row_live(*w, cw->index[p]) || cw->value[p] == 0.0) continue;
    rows.push_back(cw->index[p]);
    values.push_back(cw->value[p]);
  }
  const FillStore &f = w->fill;
  // Entries created during this pass are not in the matrix until the final merge, so they have to
  // be collected from the fill store as well.
  for (int e = f.col_head[j]; e >= 0; e = f.next_in_col[e]) {
    if (!row_live(*w, f.row[e]) || f.value[e] == 0.0) continue;
    rows.push_back(f.row[e]);
    values.push_back(f.value[e]);
  }
  const SparseVectorView view{static_cast<int32_t>(rows.size()), rows.data(), values.data()};
  return k >= 0 ? mippresl_elim_remove_fixed_column(ctx, w->stack, j, w->counters, view) != 0
                : mippresl_elim_remove_column_at_value(ctx, w->stack, j, w->counters, view) != 0;
}

namespace {

// The bound a row of one entry a x (sense, rhs) gives column c: false when infeasible.
bool bound_from_row(EliminationWork *w, int i, int c, double a) {
  MipPresolveContext *ctx = w->ctx;
  const int k = mippresl_integer_index(ctx, c);
  double d = ctx->rhs[i] / a;
  double &l = ctx->lower[c], &u = ctx->upper[c];
  const int sense = row_sense(*w, i);
  if (sense == kSenseEqual) {
    if (d < l - w->ftol || d > u + w->ftol) return false;
    // A value outside the bounds by no more than ftol counts as feasible and is pulled onto the
    // bound.
    d = std::min(std::max(d, l), u);
    if (k >= 0 && std::fabs(d) < kIntUpperLimit) {
      // Rounds towards zero after a nudge of itol outwards: 2.9999999 becomes 3 and -2.9999999
      // becomes -3, while 2.5 becomes 2, misses by 0.5 and makes the row infeasible.
      const double v = std::trunc(d < -w->itol ? d - w->itol : d + w->itol);
      if (std::fabs(v - d) > w->itol) return false;
      ctx->ip->int_lower[k] = ctx->ip->int_upper[k] = static_cast<int>(v);
      d = v;
    }
    l = u = d;
  } else if (a * sense > 0) {
    // The row gives an upper bound, as 2x <= 7 or -2x >= -6 do. One that does not tighten leaves
    // the column alone; otherwise an integer column rounds down, so 3.5 becomes 3.
    if (d >= u) return true;
    if (d < l - (std::fabs(l) + 1) * w->ftol) return false;
    d = std::max(d, l);
    if (k >= 0 && d < kIntUpperLimit) {
      d = floor_with_tol(d, w->itol);
      ctx->ip->int_upper[k] = static_cast<int>(d);
    }
    u = d;
  } else {
    // The lower bound case: it rounds up for an integer column, and -2x <= -5 gives 2.5, then 3.
    if (d <= l) return true;
    if (d > u + w->ftol) return false;
    d = std::min(d, u);
    if (k >= 0 && d > kIntLowerLimit) {
      d = ceil_with_tol(d, w->itol);
      ctx->ip->int_lower[k] = static_cast<int>(d);
    }
    l = d;
  }
  return true;
}

// Only flags the row and lowers the row counter. No matrix entry is touched, and the caller has to
// lower the column's row count itself.
void delete_row(EliminationWork *w, int i) {
  BbLpData &lp = lp_of(*w);
  lp.row_flags[i] |= kRowIgnored;
  lp.row_class[i] = kRowSkipped;
  if (w->counters) --w->counters->rows;
}

}  // namespace

// Returns 1 when the row became a bound, 0 when it does not hold exactly one column, -1 - i when
// it is infeasible and 3 when memory ran out. The offset keeps the infeasible answer negative for
// row 0 as well.
int mipeli_singleton_row_bound(EliminationWork *w, int i) {
  RowBuffer &row = w->scratch_row;
  mipeli_gather_row(w, i, &row);
  if (row.size() != 1) return 0;
  MipPresolveContext *ctx = w->ctx;
  const int c = row.cols[0];
  const BbColumnBounds from = mippresl_column_bounds(ctx, c);
  // Kept to see whether the row tightened anything; if not, the activity sums of the other rows
  // need no update.
  const double l0 = ctx->lower[c], u0 = ctx->upper[c];
  if (!bound_from_row(w, i, c, row.values[0])) return -1 - i;
  --ctx->col_status[c];
  delete_row(w, i);
  mipeli_reset_candidate(w, c);
  if (ctx->lower[c] != l0 || ctx->upper[c] != u0)
    mipeli_move_contributions(w, c, from, mippresl_column_bounds(ctx, c), i);
  // The new bound may have closed the column's range, in which case the column is removed right
  // away.
  if (ctx->upper[c] - ctx->lower[c] < w->ztol && !mipeli_remove_met_column(w, c))
    return kEliminateNoMemory;
  return 1;
}

namespace {

// ---- Integrality conditions of a pivot ----------------------------------------------------

struct PivotRowCounts {
  int all = 0, ij = 0, fl = 0;
  // Starting at 1 caps the minimum: coefficients 2 and 4 leave mn at 1, while 0.5 and 1.5 give
  // 0.5.
  double mn = 1;
  bool huge = false;
};

PivotRowCounts count_pivot_row(const EliminationWork &w, int j) {
  PivotRowCounts c;
  const RowBuffer &b = w.pivot_row;
  for (int e = 0; e < b.size(); ++e) {
    const int k = b.cols[e];
    const double mag = std::fabs(b.values[e]);
    ++c.all;
    // The column j itself counts as integer here, whatever its type, because the question is
    // whether the others keep it integral.
    if (column_integer(w, k) || k == j) ++c.ij;
    if (column_implied_only(w, k)) ++c.fl;
    c.mn = std::min(c.mn, mag);
    if (mag > kLargeValue) c.huge = true;
  }
  return c;
}

// Every |a| / mn a whole number within its tolerance.
bool whole_multiples(const EliminationWork &w, double mn) {
  for (double v : w.pivot_row.values) {
    const double q = std::fabs(v) / mn;
    // The tolerance grows with the quotient. Values 0.5 and 1.5 over mn 0.5 give 1 and 3 and pass;
    // 0.5 and 0.75 give 1.5 and fail.
    if (q > kLargeValue || std::fabs(q - std::round(q)) > (std::fabs(std::round(q)) + 1) * w.ztol)
      return false;
  }
  return true;
}

bool all_equal_to(const EliminationWork &w, double mn) {
  for (double v : w.pivot_row.values)
    if (std::fabs(std::fabs(v) - mn) > w.ztol) return false;
  return true;
}

}  // namespace

// Whether writing integral column j through pivot row r (coefficient d) keeps it integral for
// every integral value of the row's other columns. `row_form`: the row driver's stricter form.
bool mipeli_pivot_keeps_integrality(const EliminationWork &w, int j, int r, double d,
                                    bool row_form) {
  // The constant term of the substitution must be whole: 0.5x + 0.5y = 1 gives 1 / 0.5 = 2,
  // whereas 2x + 2y = 3 gives 1.5 and is refused.
  const double q = std::fabs(w.ctx->rhs[r] / d);
  const double tol = std::min({1e-7, w.ftol, w.itol});
  if (!(q < kLargeValue) || std::fabs(std::floor(q + 0.5) - q) >= tol ||
      mippresl_row_excluded(w.ctx->lp, r))
    return false;
  const PivotRowCounts c = count_pivot_row(w, j);
  if (c.huge) return false;
  const bool unit = std::fabs(std::fabs(d) - 1) < w.ztol;
  const bool same = all_equal_to(w, c.mn) && std::fabs(c.mn - std::fabs(d)) < w.ztol;
  if (row_form)
    return c.all > 0 && c.ij == c.all && (c.fl == 1 || (whole_multiples(w, c.mn) && same));
  // Some column is not integer, so a unit pivot is required. When j is implied-only it is counted
  // in both ij and fl, hence the -1.
  if (c.all == 0 || c.ij != c.all)
    return unit && ((column_implied_only(w, j) && c.ij - 1 + c.fl == c.all) || c.fl == c.all);
  if (c.fl == 1) return true;
  // x - 3y = 5 passes for x: mn is 1, the multiples are 1 and 3, and the pivot is a unit. The row
  // form refuses it unless fl is 1, because the magnitudes differ.
  return whole_multiples(w, c.mn) && (same || (unit && std::fabs(c.mn - 1) < w.ztol));
}

namespace {

// ---- The drivers ----------------------------------------------------------------------------

// The counters of one substitution of j.
void count_substitution(EliminationWork *w, int j) {
  ++w->substitutions;
  PresolveCounters *c = w->counters;
  MipPresolveContext *ctx = w->ctx;
  // Read before the mark is cleared, as the binary counter below still depends on it.
  const bool binary = ctx->binary_marks && ctx->binary_marks[j];
  if (ctx->binary_marks) ctx->binary_marks[j] = 0;
  if (!c) return;
  --c->rows;
  --c->cols;
  if (column_integer(*w, j)) --c->int_cols;
  if (binary) --c->bin_cols;
}

// Substitutes j through r after the acceptance: room check, record, step, fixed columns.
// kDriverChanged, kDriverFull(AfterChanges), kDriverNoMemory(AfterChanges); sets the
// infeasibility flag (then kDriverChanged).
int carry_out(EliminationWork *w, int r, int j, double d, const PivotVerdict &v, bool changed) {
  // More room than new_entries is required, since the fill store does not grow during the pass.
  // The result tells the caller whether anything was changed before the stop.
  if (w->fill.room() <= v.new_entries) return changed ? kDriverFullAfterChanges : kDriverFull;
  MipPresolveContext *ctx = w->ctx;
  const RowBuffer &b = w->pivot_row;
  const SparseVectorView equation{b.size(), b.cols.data(), b.values.data()};
  // Pushed before the substitution, while the pivot row, its right-hand side and the bounds of j
  // are still those from which the column's value is recovered.
  if (!mippresl_record_substitution(ctx, w->stack, ctx->lower[j], ctx->upper[j], ctx->rhs[r],
                                    equation, j, d))
    return changed ? kDriverNoMemoryAfterChanges : kDriverNoMemory;
  count_substitution(w, j);
  const int r2 = v.other_row;
  const int result = mipeli_substitute_column(w, r, j, d, r2);
  // The substitution had already begun, so this counts as a failure after changes even if it was
  // the first one.
  if (result > 2) return kDriverNoMemoryAfterChanges;
  if (result < 0) {
    w->infeasible = 1;
    return kDriverChanged;
  }
  for (int k : w->bounds_met)
    if (!mipeli_remove_met_column(w, k)) return kDriverNoMemoryAfterChanges;
  w->bounds_met.clear();
  return kDriverChanged;
}

// Gathers the pivot row and finds j's coefficient there (0 when absent).
double gather_pivot(EliminationWork *w, int r, int j) {
  // The row stays in w->pivot_row, where the integrality test and carry_out read it; gathering
  // another row there in between would give them the wrong equation.
  mipeli_gather_row(w, r, &w->pivot_row);
  const int e = w->pivot_row.find(j);
  return e < 0 ? 0.0 : w->pivot_row.values[e];
}

}  // namespace

// Does nothing for a pivot that is already an equation, so it matters for rows chosen by the dual
// route. The slack leaves the term count and the one finite count that held it: x + y <= 4 goes
// from 3 terms to 2. The residual sums stay, since the slack added zero to them.
void mipeli_make_equation(EliminationWork *w, int r) {
  BbLpData &lp = lp_of(*w);
  const int sense = lp.row_sense[r];
  if (sense == kSenseEqual) return;
  --lp.term_count[r];
  if (sense == kSenseLess)
    --lp.min_finite[r];
  else
    --lp.max_finite[r];
  lp.row_sense[r] = kSenseEqual;
  lp.row_class[r] = kRowMixed;
  RowBuffer &row = w->scratch_row;
  mipeli_gather_row(w, r, &row);
  for (int k : row.cols) {
    if (k >= static_cast<int>(lp.col_class.size())) continue;
    short &cls = lp.col_class[k];
    // The sign of the class is kept; only its magnitude changes.
    cls = cls < 0 ? -kColClassLockedByEquation : kColClassLockedByEquation;
  }
}

bool mipeli_fill_allowed(const EliminationWork &w, int j, int fill, int limit) {
  if (fill <= limit) return true;
  const int k = mippresl_integer_index(w.ctx, j);
  // An integer column with a range of at least 2 may exceed a limit of 51 or more by a third: at
  // limit 60 a fill of 80 passes (240 <= 240) and 81 does not.
  if (k < 0 || limit < 51 || 3 * int64_t{fill} > 4 * int64_t{limit}) return false;
  return int64_t{w.ctx->ip->int_upper[k]} - w.ctx->ip->int_lower[k] >= 2;
}

namespace {

// The result of a negative test: the change note when infeasible, else out of memory.
int failed_test(const EliminationWork &w, bool changed) {
  if (w.infeasible) return changed ? kDriverChanged : kDriverNothing;
  return changed ? kDriverNoMemoryAfterChanges : kDriverNoMemory;
}

}  // namespace

int mipeli_column_driver(EliminationWork *w, const std::vector<int> &candidates, int limit_fill,
                         int limit_rows, int limit_continuous) {
  bool changed = false;
  for (int j : candidates) {
    const int c = w->ctx->col_status[j];
    // This ends the whole walk, not just this column, so the order of the candidates decides what
    // is still tried.
    if (c > limit_rows && (column_integer(*w, j) || c > limit_continuous)) break;
    if (c < 1 || mippresl_column_nonlinear(w->ctx->lp, j)) continue;
    mipeli_gather_column(w, j);
    int code = 0, r = -1, length = 0;
    // The pivot row's length is left practically unlimited and the fill estimate gets twice the
    // limit; the computed fill is held to the limit itself further down.
    const int t = mipeli_test_column(w, j, w->n, 2 * limit_fill, &code, &r, &length);
    if (t == kTestFixed) {
      changed = true;
      continue;
    }
    if (t < 0) return failed_test(*w, changed);
    if (t == kTestNothing) continue;
    const double d = gather_pivot(w, r, j);
    if (d == 0.0) continue;
    if (column_integral(*w, j) && !mipeli_pivot_keeps_integrality(*w, j, r, d, false)) continue;
    const PivotVerdict v = mipeli_accept_pivot(w, r, j, d, code == 2);
    if (!v.accepted) {
      w->fill.cand[j] |= kCandFillBlocked | kCandRejected;
      continue;
    }
    if (!mipeli_fill_allowed(*w, j, v.fill, limit_fill)) {
      w->fill.cand[j] |= kCandFillBlocked;
      // The computed fill is kept with the column so that it is known after this refusal.
      w->fill.saved_fill[j] = v.fill;
      continue;
    }
    // Done only after the integrality, acceptance and fill tests, so a pivot they refuse leaves
    // its row an inequality.
    mipeli_make_equation(w, r);
    const int result = carry_out(w, r, j, d, v, changed);
    if (result != kDriverChanged || w->infeasible) return result;
    changed = true;
  }
  mipeli_release_column(w);
  return changed ? kDriverChanged : kDriverNothing;
}

namespace {

// Takes row t at position h out of the doubleton list.
void drop_from_list(EliminationWork *w, size_t h) {
  const int t = w->doubletons[h];
  // The last row moves into position h, so a caller that drops a row must look at h again instead
  // of advancing.
  w->doubletons[h] = w->doubletons.back();
  w->doubletons.pop_back();
  w->fill.row_state[t] &= static_cast<uint8_t>(~kRowInDoubletonList);
}

// kAgain goes on to the row's other column, kNext leaves the row and advances in the list, and
// kReturn ends the work on this row: the driver stops, or after a change looks at the same
// position again.
enum class PairStep { kNext, kAgain, kReturn };

// One column of the two-entry equation t: tested with pivot rows of at most two entries.
PairStep try_pair_column(EliminationWork *w, size_t h, int t, int pos, int limit_fill,
                         bool *changed, int *result) {
  mipeli_gather_column(w, pos);
  int code = 0, off = -1, length = 0;
  // A length limit of 2 confines this driver to short pivot rows, in exchange for a looser fill
  // estimate than in the column driver.
  const int test = mipeli_test_column(w, pos, 2, 4 * limit_fill, &code, &off, &length);
  if (test == kTestFixed) {
    *changed = true;
    // Fixing the column may have left t with one entry. fix_column turns such rows into bounds
    // itself up to its cap, so t is handled here only if it is still live.
    if (row_live(*w, t) && row_entries(*w, t) - sense_magnitude(row_sense(*w, t)) == 1) {
      const int r = mipeli_singleton_row_bound(w, t);
      if (r < 0) {
        w->infeasible = 1;
        *result = kDriverChanged;
        return PairStep::kReturn;
      }
      if (r > 2) {
        *result = kDriverNoMemoryAfterChanges;
        return PairStep::kReturn;
      }
    }
    return PairStep::kNext;
  }
  if (test < 0) {
    *result = failed_test(*w, *changed);
    return PairStep::kReturn;
  }
  if (test == kTestNothing) return PairStep::kAgain;
  const double d = gather_pivot(w, off, pos);
  if (d == 0.0) return PairStep::kAgain;
  const bool integral = column_integral(*w, pos);
  if (integral && !mipeli_pivot_keeps_integrality(*w, pos, off, d, true)) return PairStep::kAgain;
  const int mode = w->args.mode;
  // A gathered pivot row of more than two entries passes only in mode 0, or in mode 2 and above
  // for a column that is not integral.
  if (!(w->pivot_row.size() <= 2 || mode == 0 || (mode >= 2 && !integral))) return PairStep::kAgain;
  const PivotVerdict v = mipeli_accept_pivot(w, off, pos, d, code == 2);
  if (!v.accepted) {
    w->fill.cand[pos] |= kCandRejected;
    return PairStep::kAgain;
  }
  // The limit is strict here; the leeway of mipeli_fill_allowed for integer columns does not
  // apply.
  if (v.fill > limit_fill) {
    w->fill.cand[pos] |= kCandFillBlocked;
    w->fill.saved_fill[pos] = v.fill;
    return PairStep::kAgain;
  }
  mipeli_make_equation(w, off);
  *result = carry_out(w, off, pos, d, v, *changed);
  if (*result != kDriverChanged || w->infeasible) return PairStep::kReturn;
  *changed = true;
  // The equation t was used up as the pivot. The position is checked first because the list may
  // have changed during the substitution. If another row was the pivot, t stays and is tested
  // anew.
  if (off == t && h < w->doubletons.size() && w->doubletons[h] == t) drop_from_list(w, h);
  return PairStep::kReturn;
}

}  // namespace

// Works through the doubleton list until the position reaches its end. The size is read anew on
// each turn, so rows added or dropped on the way are taken into account.
int mipeli_row_driver(EliminationWork *w, int limit_fill) {
  bool changed = false;
  size_t h = 0;
  while (h < w->doubletons.size()) {
    const int t = w->doubletons[h];
    mipeli_gather_row(w, t, &w->pair_row);
    // Earlier steps may have removed the row or changed its length since it was listed, so it is
    // checked again when its turn comes.
    if (!row_live(*w, t) || row_sense(*w, t) != kSenseEqual || w->pair_row.size() != 2) {
      drop_from_list(w, h);
      continue;
    }
    const int cols[2] = {w->pair_row.cols[0], w->pair_row.cols[1]};
    bool again = false, next = false;
    for (int pos : cols) {
      if (mippresl_column_nonlinear(w->ctx->lp, pos) || w->ctx->col_status[pos] < 1) continue;
      int result = kDriverNothing;
      const PairStep step = try_pair_column(w, h, t, pos, limit_fill, &changed, &result);
      if (step == PairStep::kNext) {
        next = true;
        break;
      }
      if (step == PairStep::kReturn) {
        // A failure, a full store or proven infeasibility ends the driver at once; a plain change
        // goes on.
        if (result != kDriverChanged || w->infeasible) return result;
        again = true;  // the position holds the next row, or t to be tested anew
        break;
      }
    }
    mipeli_release_column(w);
    // After a substitution the position is not advanced, so the row now standing there gets its
    // turn.
    if (!again || next) ++h;
  }
  return changed ? kDriverChanged : kDriverNothing;
}
