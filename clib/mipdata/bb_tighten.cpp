// Bound tightening: derivation from the maintained row sums, verification of doubtful sources by
// recomputing them without the column, and the continuous and integer passes.
#include "mipdata/bb_tighten.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata.h"
#include "mipdata/bblpdata_activity.h"
#include "model/modify.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Derives tighter column bounds from the row sums and the objective limits. For one column, derive
// takes the column's own share out of each source's maintained sums and keeps the best candidates,
// verify recomputes doubtful sources without the column, and the calling pass rounds, checks and
// imposes the outcome. Each imposed change is also reported to the record, so later columns of the
// same pass build on it; the bound arrays and the record must therefore agree on entry. Further
// passes lift lower bounds in integer equality rows and test whether the continuous part keeps
// integral data.
constexpr double kImposeLimit = 1e8;  // no derived bound beyond this is imposed
constexpr double kLimitInfinity = 1e30;
// Rows are numbered from 0, so these values cannot clash with one. Both can reach the caller in
// lower_row and upper_row, which must be tested before they serve as an index.
constexpr int kObjectiveSource = -1;
constexpr int kNoSource = -2;

bool masked(const int *mask, int j) {
  return mask && mask[j] < 0;
}

// The objective limits of the record's sense.
struct Limits {
  double lo, up;
  bool lo_finite, up_finite;
};
// A negative objective sign swaps the two limits. A lo at or below -1e30, or an up at or above
// 1e30, counts as absent, and the objective then yields no candidate that would rest on it.
Limits limits_of(const BbLpData *data, const BbObjectiveLimits &obj) {
  Limits l{obj.first_limit, obj.second_limit, false, false};
  if (data->obj_sign < 0) std::swap(l.lo, l.up);
  l.lo_finite = l.lo > -kLimitInfinity;
  l.up_finite = l.up < kLimitInfinity;
  return l;
}

// One source of a derivation: coefficient t of the column, n the terms besides the column, the
// counts and residuals with the column's own contributions still in.
struct Source {
  double t;
  int n, min_count, max_count;
  double min_res, max_res;
  int id;
};

struct Candidates {
  double upper, lower;
  bool upper_valid, lower_valid;
};

// Removes the column's contributions (bounds b) and forms both candidates; inline, as the
// bound-meeting test calls it for every entry of a model.
inline Candidates candidates_of(Source s, const BbColumnBounds &b) {
  // Take 2x + 3y + s = 12 with x in [0, 10], y in [1, 4] and s >= 0. All three minimal
  // contributions are finite and min_res is 12 - 3 = 9. Taking x out leaves a count of 2, equal to
  // n, so x <= 9 / 2 = 4.5. On the maximal side s is infinite, the count falls to 1, and no lower
  // bound follows.
  if (s.t > 0) {
    if (b.lo_finite) s.min_count -= 1, s.min_res += s.t * b.lo;
    if (b.up_finite) s.max_count -= 1, s.max_res += s.t * b.up;
  } else {
    if (b.up_finite) s.min_count -= 1, s.min_res += s.t * b.up;
    if (b.lo_finite) s.max_count -= 1, s.max_res += s.t * b.lo;
  }
  if (s.t > 0) return {s.min_res / s.t, s.max_res / s.t, s.min_count == s.n, s.max_count == s.n};
  // Division by a negative coefficient turns the inequality round, so the minimal sums now give
  // the lower bound: -2x + s = 4 with s >= 0 yields x >= 4 / -2 = -2.
  return {s.max_res / s.t, s.min_res / s.t, s.max_count == s.n, s.min_count == s.n};
}

// The state of one column's derivation.
struct Derivation {
  // L and U begin at the column's own bounds b and move as sources improve them; b stays fixed,
  // since the sums still contain the column's contributions at b.
  int column;
  BbColumnBounds b;
  double L, U;
  bool found_lo = false, found_up = false;
  int src_lo = kNoSource, src_up = kNoSource;
};

// The arguments every derivation reads.
struct Ctx {
  BbLpData *data;
  const double *lower, *upper, *rhs;
  const int *int_map, *int_lower, *int_upper;
  const int *mask_a;
  Limits lim;
  bool use_obj;
};

bool objective_takes_part(const Ctx &c, double coef, double threshold) {
  const BbLpData *d = c.data;
  return c.use_obj && std::fabs(coef) > threshold &&
         (d->obj_nonlinear_terms == 0 || (d->convex && d->quad_terms));
}

bool row_takes_part(const BbLpData *d, int i, double a) {
  return !(d->row_flags[i] & (kRowIgnored | kRowNonlinear)) && d->row_sense[i] != kSenseFree &&
         std::fabs(a) > 1e-8;
}

void refresh_row(const Ctx &c, int i) {
  if (c.data->row_flags[i] & kRowStale)
    bblpdata_recompute_row(c.data, c.rhs, c.lower, c.upper, c.int_map, c.int_lower, c.int_upper, i,
                           c.mask_a);
}

// The limit acts as one more term: n stays at the full term count and a present limit adds 1 to
// the count. With three terms, all finite, taking the column out gives 3 + 1 - 1 = 3 and the
// candidate is valid; without the limit the count is 2 and it is not. The constant is subtracted
// because the limits include it.
Source objective_source(const Ctx &c, double coef) {
  const BbLpData *d = c.data;
  return {coef,
          d->obj_term_count,
          d->obj_min_finite + (c.lim.up_finite ? 1 : 0),
          d->obj_max_finite + (c.lim.lo_finite ? 1 : 0),
          d->obj_min_residual + c.lim.up - d->obj_constant,
          d->obj_max_residual + c.lim.lo - d->obj_constant,
          kObjectiveSource};
}

// The term count includes the slack, and the 1 subtracted is the column itself. An inequality's
// slack is infinite on one side, which keeps the row from bounding in the wrong direction.
Source row_source(const BbLpData *d, int i, double a) {
  return {a,
          d->term_count[i] - 1,
          d->min_finite[i],
          d->max_finite[i],
          d->min_residual[i],
          d->max_residual[i],
          i};
}

// Algorithm of one source: accepts the candidates that improve on what was found. Continuous
// columns must also improve on their own bounds; every candidate stays inside +-1e8.
void accept(const Ctx &c, const Source &s, bool integer, Derivation *dv) {
  const Candidates k = candidates_of(s, dv->b);
  // A small candidate left over from a huge right-hand side has lost its digits: with |rhs| = 1e9
  // a candidate of 5 is refused (limit 5e8) and one of 20 accepted (limit 2e9).
  auto rhs_ok = [&](double v) {
    return s.id < 0 || std::fabs(c.rhs[s.id]) < std::max(std::fabs(v), 1.0) * kImposeLimit;
  };
  // A coefficient below 1e-6 counts only when its product with the bound reaches 1e-6: for 1e-7 a
  // bound of 5 is refused and one of 100 accepted. A bound of 0 passes for any coefficient.
  auto coef_ok = [&](double v) {
    return v == 0 || std::fabs(s.t) >= 1e-6 || std::fabs(s.t * v) >= 1e-6;
  };
  if (k.upper_valid) {
    const double D = k.upper;
    // An integer column may keep a candidate weaker than its own bound; derive_int later takes the
    // better of the two. Comparisons are strict, so on a tie the earlier source stays recorded.
    bool better = integer ? D < kImposeLimit && (!dv->found_up || D < dv->U)
                          : D < dv->b.up && (dv->found_up ? D < dv->U : D < kImposeLimit);
    if (better && rhs_ok(D) && coef_ok(D)) dv->U = D, dv->found_up = true, dv->src_up = s.id;
  }
  if (k.lower_valid) {
    const double F = k.lower;
    bool better = integer ? F > -kImposeLimit && (!dv->found_lo || F > dv->L)
                          : F > dv->b.lo && (dv->found_lo ? F > dv->L : F > -kImposeLimit);
    if (better && rhs_ok(F) && coef_ok(F)) dv->L = F, dv->found_lo = true, dv->src_lo = s.id;
  }
}

// Derives bounds of dv->column from the objective row (when it takes part) and its rows.
void derive(const Ctx &c, double obj_threshold, bool integer, Derivation *dv) {
  BbLpData *d = c.data;
  const int j = dv->column;
  const double cj = bblpdata_objective_coef(d, j);
  // The objective goes first and so wins ties against the rows. Every source is evaluated against
  // the fixed bounds b, never against the L or U found so far, so the order of the rows cannot
  // change the derived values.
  if (objective_takes_part(c, cj, obj_threshold)) {
    if (d->obj_flags & kRowStale)
      bblpdata_objective_bounds(d, c.lower, c.upper, c.int_map, c.int_lower, c.int_upper, c.mask_a);
    accept(c, objective_source(c, cj), integer, dv);
  }
  const BbColumnEntries col = bblpdata_column_entries(d, j);
  for (int k = 0; k < col.count; ++k) {
    const int i = lmatrix_plain_index(col.rows[k]);
    const double a = col.values[k];
    if (!row_takes_part(d, i, a)) continue;
    refresh_row(c, i);
    accept(c, row_source(d, i, a), integer, dv);
  }
}

// The column's coefficient in a source.
double coefficient_in(const BbLpData *d, int j, int source) {
  if (source == kObjectiveSource) return bblpdata_objective_coef(d, j);
  const BbColumnEntries col = bblpdata_column_entries(d, j);
  for (int k = 0; k < col.count; ++k)
    if (lmatrix_plain_index(col.rows[k]) == source) return col.values[k];
  return 0;
}

int row_length(const BbLpData *d, int i) {
  if (d->row_matrix) return d->row_matrix->start[i + 1] - d->row_matrix->start[i];
  return d->term_count[i];
}

// Whether the source's derived bounds are worth verifying at all.
bool source_checked(const Ctx &c, const Derivation &dv, int src) {
  const BbLpData *d = c.data;
  const bool crossed = dv.found_lo && dv.found_up && dv.L > dv.U;
  if (src == kObjectiveSource) return (d->obj_flags & kRowInexact) || crossed;
  if (bblpdata_row_sums_exact(*d, src)) return false;
  const double lo = dv.b.lo, up = dv.b.up;
  // A row of up to 49 entries always goes on to the tests of verify; a longer one needs a reason,
  // such as the inexact flag, crossed bounds or very large data.
  return (d->row_flags[src] & kRowInexact) || row_length(d, src) <= 49 || crossed ||
         (up > 1e8 && up < kLimitInfinity) || (lo < -1e8 && lo > -kLimitInfinity) ||
         std::fabs(c.rhs[src]) > 1e8;
}

// A residual that a large finite contribution may have cancelled.
bool cancels(double a, double bound, bool finite, double residual, double h) {
  if (!finite) return false;
  // Say the column contributed 1e12 and, once it is removed, 5 is left. With h = 1e-10 the
  // comparison is 100 > 5: the rounding of the large term can outweigh what remains, so the sum
  // cannot be relied on.
  const double big = std::fabs(a * bound);
  return big > 1e8 && big * h > std::fabs(residual + a * bound);
}

bool at_risk(const BbLpData *d, const BbColumnBounds &b, int src, double a, double h) {
  if (src == kObjectiveSource) {
    if (d->obj_sign > 0)
      return (a < 0 && cancels(a, b.up, b.up_finite, d->obj_min_residual, h)) ||
             (a > 0 && cancels(a, b.lo, b.lo_finite, d->obj_min_residual, h));
    return (a > 0 && cancels(a, b.up, b.up_finite, d->obj_max_residual, h)) ||
           (a < 0 && cancels(a, b.lo, b.lo_finite, d->obj_max_residual, h));
  }
  // Only the sums that can yield a candidate matter: the maximal side for G and E rows, the
  // minimal side for L and E rows. On each, the bound tested is the one whose contribution sits in
  // that sum.
  const int sense = d->row_sense[src];
  bool risk = false;
  if (sense == kSenseEqual || sense == kSenseGreater)
    risk = (a > 0 && cancels(a, b.up, b.up_finite, d->max_residual[src], h)) ||
           (a < 0 && cancels(a, b.lo, b.lo_finite, d->max_residual[src], h));
  if (!risk && (sense == kSenseEqual || sense == kSenseLess))
    risk = (a < 0 && cancels(a, b.up, b.up_finite, d->min_residual[src], h)) ||
           (a > 0 && cancels(a, b.lo, b.lo_finite, d->min_residual[src], h));
  return risk;
}

int source_terms(const BbLpData *d, int src) {
  return src == kObjectiveSource ? d->col_count : d->term_count[src];
}

bool source_inexact(const BbLpData *d, int src) {
  return ((src == kObjectiveSource ? d->obj_flags : d->row_flags[src]) & kRowInexact) != 0;
}

// The source's candidates recomputed without the column.
Candidates recomputed(const Ctx &c, const Derivation &dv, int src, bool lower_side) {
  const BbLpData *d = c.data;
  const int j = dv.column;
  BbActivity act;
  double t;
  if (src == kObjectiveSource) {
    t = bblpdata_objective_coef(d, j);
    const bool dense = !d->obj_dense.empty() && (lower_side ? d->obj_index.empty() : true);
    act = dense
              ? bblpdata_objective_bounds_without(d, c.lower, c.upper, d->obj_dense.data(),
                                                  c.int_map, c.int_lower, c.int_upper, c.mask_a, j)
              : bblpdata_sparse_objective_bounds_without(d, c.lower, c.upper, c.int_map,
                                                         c.int_lower, c.int_upper, c.mask_a, j);
    // Subtracting 1 for an absent limit holds the count below act.terms, so candidates_of rejects
    // that side, just as objective_source achieves by not adding 1.
    act.min_finite -= c.lim.up_finite ? 0 : 1;
    act.max_finite -= c.lim.lo_finite ? 0 : 1;
    act.min_residual += c.lim.up - d->obj_constant;
    act.max_residual += c.lim.lo - d->obj_constant;
  } else {
    act = bblpdata_row_bounds_without(d, c.rhs, c.lower, c.upper, c.int_map, c.int_lower,
                                      c.int_upper, src, c.mask_a, j, &t);
  }
  // The column is already out: no bounds to remove.
  const Source s{t,  act.terms, act.min_finite, act.max_finite, act.min_residual, act.max_residual,
                 src};
  return candidates_of(s, BbColumnBounds{0, 0, false, false});
}

void mark_source(BbLpData *d, int src, bool agree, bool differ) {
  // A confirmed source loses its inexact flag; a refuted one is marked stale, so that its sums are
  // rebuilt before the next derivation reads them.
  int &flags = src == kObjectiveSource ? d->obj_flags : d->row_flags[src];
  if (agree) flags &= ~kRowInexact;
  if (differ) {
    if (src == kObjectiveSource)
      d->obj_flags |= kRowStale;
    else
      bblpdata_mark_stale(d, src);
  }
}

// Verifies the found bounds of dv whose sources are doubtful (see the header of this file).
void verify(const Ctx &c, Derivation *dv) {
  BbLpData *d = c.data;
  const double h = std::max(1e-10, d->coef_tol);
  // One recomputation yields both candidates, so when the lower side has already dealt with the
  // upper bound the second round is skipped.
  bool upper_settled = false;
  for (int side = 0; side < 2; ++side) {
    const bool lower_side = side == 0;
    if (lower_side ? !(dv->found_lo && dv->L > dv->b.lo)
                   : !(dv->found_up && dv->U < dv->b.up) || upper_settled)
      continue;
    const int src = lower_side ? dv->src_lo : dv->src_up;
    if (!source_checked(c, *dv, src)) continue;
    const double a = coefficient_in(d, dv->column, src);
    const int terms = source_terms(d, src);
    const bool both = dv->found_lo && dv->found_up;
    // Crossed bounds are rechecked at any length, because they could declare the problem
    // infeasible. Bounds that coincide within h, which could fix the column, are rechecked below
    // 1000 terms, and mere numerical doubt only below 100.
    const bool recompute =
        (both && dv->L - h > dv->U) || (both && std::fabs(dv->L - dv->U) <= h && terms < 1000) ||
        ((at_risk(d, dv->b, src, a, h) || source_inexact(d, src)) && terms < 100);
    const bool same = dv->src_lo == dv->src_up && dv->found_lo && dv->found_up;
    if (!recompute) {
      if (same) upper_settled = true;
      continue;
    }
    const Candidates k = recomputed(c, *dv, src, lower_side);
    auto compare = [&](bool valid, bool found, int found_src, double cand, double bound) {
      if (!valid || !found || found_src != src) return;
      // A difference up to 1e-14 confirms the sums, one above 1e-9 refutes them, and anything
      // between changes no flag. This has to run before the replacements below overwrite the
      // derived values.
      const double diff = std::fabs(cand - bound);
      mark_source(d, src, diff <= 1e-14, diff > 1e-9);
    };
    compare(k.upper_valid, dv->found_up, dv->src_up, k.upper, dv->U);
    compare(k.lower_valid, dv->found_lo, dv->src_lo, k.lower, dv->L);
    auto drop_upper = [&] { dv->found_up = false, dv->U = dv->b.up, dv->src_up = kNoSource; };
    auto drop_lower = [&] { dv->found_lo = false, dv->L = dv->b.lo, dv->src_lo = kNoSource; };
    if (lower_side) {
      if (same || (k.upper_valid && k.upper < dv->U)) {
        // With a column bound of 10 and a derived 4, a recomputed 6 replaces the 4, while a
        // recomputed 12 no longer improves on 10 and the derived bound is dropped.
        if (!k.upper_valid || (k.upper > dv->U && k.upper >= dv->b.up))
          drop_upper();
        else
          dv->U = k.upper, dv->src_up = src;
        upper_settled = true;
      }
      if (!k.lower_valid || (k.lower < dv->L && k.lower <= dv->b.lo))
        drop_lower();
      else
        dv->L = k.lower;
    } else {
      if (!k.upper_valid || (k.upper > dv->U && k.upper >= dv->b.up))
        drop_upper();
      else
        dv->U = k.upper;
      if (k.lower_valid && dv->found_lo) dv->L = std::max(dv->L, k.lower);
    }
  }
}

Ctx make_ctx(BbLpData *data, const double *lower, const double *upper, const double *rhs,
             const BbObjectiveLimits &obj, const int *int_map, const int *int_lower,
             const int *int_upper, const int *mask_a) {
  return {data,
          lower,
          upper,
          rhs,
          int_map,
          int_lower,
          int_upper,
          mask_a,
          limits_of(data, obj),
          obj.use_obj != 0};
}

Derivation start(int j, const BbColumnBounds &b) {
  Derivation dv;
  dv.column = j;
  dv.b = b;
  dv.L = b.lo;
  dv.U = b.up;
  return dv;
}

// Whether an entry of column j objects to fixing it across a range of width w.
bool fixing_blocked(const BbLpData *d, int j, double w, double feas_tol) {
  const BbColumnEntries col = bblpdata_column_entries(d, j);
  const bool nonlinear_col = !d->col_flags.empty() && (d->col_flags[j] & kColNonlinear);
  for (int k = 0; k < col.count; ++k) {
    const int i = lmatrix_plain_index(col.rows[k]);
    if (d->row_flags[i] & kRowIgnored) continue;
    // Moving the column by up to w changes row i by as much as |a| w. With feas_tol = 1e-6 the
    // limit is 1e-7, so a coefficient of 100 blocks even a width of 1e-8.
    if ((nonlinear_col && (d->row_flags[i] & kRowNonlinear)) ||
        std::fabs(col.values[k]) * w > std::min(feas_tol / 10, 1e-6))
      return true;
  }
  return false;
}

}  // namespace

// Returns -1 when a column's bounds cross, 1 when a bound was imposed, 0 otherwise. After -1 the
// changes to earlier columns stay in the arrays and have been reported to the record, so a caller
// that goes on must restore both.
int bblpdata_tighten_bounds(BbLpData *data, double *lower, double *upper, const double *rhs,
                            const BbObjectiveLimits &obj, const int *int_map, const int *int_lower,
                            const int *int_upper, double feas_tol, double fix_tol,
                            const int *mask_a, const int *mask_b, int max_len, int *count) {
  const Ctx c = make_ctx(data, lower, upper, rhs, obj, int_map, int_lower, int_upper, mask_a);
  int result = 0;
  *count = 0;
  for (int j = 0; j < data->col_count; ++j) {
    if (lower[j] == upper[j] || masked(mask_a, j) || masked(mask_b, j) ||
        (int_map && int_map[j] >= 0))
      continue;
    if (max_len > 0 && bblpdata_column_entries(data, j).count > max_len) continue;
    const double lo = lower[j], up = upper[j];
    Derivation dv = start(j, bblpdata_column_bounds(j, lower, upper, nullptr, nullptr, nullptr));
    derive(c, 1e-6, false, &dv);
    verify(c, &dv);
    double L = dv.L, U = dv.U;
    if (dv.found_up && dv.b.up_finite && U > up) U = up;
    if (dv.found_lo && dv.b.lo_finite && L < lo) L = lo;
    const bool both_finite = L > -kActivityInfinity && U < kActivityInfinity;
    // The tolerance is relative: with U = 100 and feas_tol = 1e-6, L must exceed U by more than
    // 1.01e-4 to prove infeasibility. A smaller crossing goes on to the fixing test.
    if (both_finite && L > U + (std::fabs(U) + 1) * feas_tol) return -1;
    if (both_finite && L != U && std::fabs(U - L) < (std::fabs(U) + 1) * fix_tol &&
        !fixing_blocked(data, j, std::fabs(U - L), feas_tol)) {
      double m = (U + L) / 2;
      // An L of exactly 0 fixes the column at 0 rather than at a tiny midpoint; otherwise the
      // clamp keeps the midpoint inside the bounds the column came with.
      m = (m == 0 || L == 0) ? 0 : std::clamp(m, lo, up);
      L = U = m;
    }
    if (L == U) {
      // The record is handed the old and the new value, as its sums depend on both; without these
      // calls they would fall out of step with the arrays.
      if (U != up) bblpdata_upper_bound_changed(data, j, up, U);
      if (L != lo) bblpdata_lower_bound_changed(data, j, lo, L);
      lower[j] = upper[j] = U;
      *count += 1;
      result = 1;
      continue;
    }
    // Slightly crossed bounds that neither prove infeasibility nor allow fixing are not imposed at
    // all.
    if (U < L) continue;
    // A finite bound moves only for a gain above the tolerance: from 1000 with feas_tol = 1e-6 the
    // new one must be below 999.999. This keeps repeated passes from creeping on in ever smaller
    // steps. An infinite bound takes any value below 1e8.
    if (dv.found_up && U < kImposeLimit &&
        (!dv.b.up_finite || U < up - std::max(1.0, std::fabs(up)) * feas_tol)) {
      bblpdata_upper_bound_changed(data, j, up, U);
      upper[j] = U;
      *count += 1;
      result = 1;
    }
    if (dv.found_lo && lo < kImposeLimit && L > -kImposeLimit &&
        (!dv.b.lo_finite || lo < L - std::max(1.0, std::fabs(lo)) * feas_tol)) {
      bblpdata_lower_bound_changed(data, j, lo, L);
      lower[j] = L;
      result = 1;
    }
  }
  return result;
}

// True means only that the full derivation is worth running, false that the rows cannot bring the
// two bounds together. A fixed or masked column answers true, the cautious side. The objective is
// not consulted, so the answer covers the rows alone.
bool bblpdata_implied_bounds_may_meet(int column, BbLpData *data, const double *lower,
                                      const double *upper, const double *rhs, const int *mask_a,
                                      double tol) {
  if (lower[column] == upper[column] || masked(mask_a, column)) return true;
  // The pass over every column of a model calls this once per column: it reads the row sums
  // directly, with no derivation state, as most calls end in "no".
  const BbColumnBounds b = bblpdata_column_bounds(column, lower, upper, nullptr, nullptr, nullptr);
  const double h = std::max(1e-10, data->coef_tol);
  // The derivation keeps a candidate only when it improves on the column's bound and on what it
  // found, so its interval holds [lo, up], the tightest of all candidates.
  double lo = b.lo, up = b.up;
  const BbColumnEntries col = bblpdata_column_entries(data, column);
  for (int k = 0; k < col.count; ++k) {
    const int i = lmatrix_plain_index(col.rows[k]);
    const double a = col.values[k];
    if (!row_takes_part(data, i, a)) continue;
    if (data->row_flags[i] & kRowStale)
      bblpdata_recompute_row(data, rhs, lower, upper, nullptr, nullptr, nullptr, i, mask_a);
    // The verification's test of a source, cheapest part first.
    if (source_terms(data, i) < 100 && (source_inexact(data, i) || at_risk(data, b, i, a, h)) &&
        !bblpdata_row_sums_exact(*data, i))
      return true;
    const Candidates cand = candidates_of(row_source(data, i, a), b);
    if (cand.upper_valid) up = std::min(up, cand.upper);
    if (cand.lower_valid) lo = std::max(lo, cand.lower);
  }
  // A derived upper bound lies below kImposeLimit or at the tightest candidate's magnitude, else
  // the column's own finite bound is the upper end.
  const double magnitude =
      std::max({std::fabs(up), kImposeLimit, b.up_finite ? std::fabs(b.up) : 0.0});
  // The magnitude is at least 1e8, so with tol = 1e-9 a gap below about 0.1 answers true. Writing
  // the test as a negated comparison makes a NaN difference answer true as well.
  return !(up - lo >= (magnitude + 1) * tol);
}

// Imposes nothing, though stale sums in the record may be rebuilt on the way. The result is 1 only
// for a gain of more than tol, but *out is filled for a smaller one too; a column skipped at the
// start leaves the defaults there.
int bblpdata_column_implied_bounds(int column, BbLpData *data, const double *lower,
                                   const double *upper, const double *rhs,
                                   const BbObjectiveLimits &obj, const int *int_map,
                                   const int *int_lower, const int *int_upper, double tol,
                                   const int *mask_a, const int *mask_b, BbImpliedBounds *out) {
  *out = BbImpliedBounds{};
  if (lower[column] == upper[column] || masked(mask_a, column) || masked(mask_b, column) ||
      (int_map && int_map[column] >= 0))
    return 0;
  const Ctx c = make_ctx(data, lower, upper, rhs, obj, int_map, int_lower, int_upper, mask_a);
  Derivation dv =
      start(column, bblpdata_column_bounds(column, lower, upper, nullptr, nullptr, nullptr));
  derive(c, 1e-6, false, &dv);
  verify(c, &dv);
  out->found_lower = dv.found_lo;
  out->found_upper = dv.found_up;
  out->lower = dv.L;
  out->upper = dv.U;
  out->lower_row = dv.src_lo;
  out->upper_row = dv.src_up;
  return (dv.found_up && upper[column] - tol > dv.U) || (dv.found_lo && dv.L > lower[column] + tol)
             ? 1
             : 0;
}

namespace {

// Whether the int bounds can take the rounded bound f (bbipdata_int_holds): cast beyond the int
// range, f gave the least int, which written back loosened the column's lower bound or crossed
// its upper one. `clip` drops bounds beyond the integer sentinels as well.
bool int_bound_holds(double f, bool clip) {
  if (clip) return f >= kIntLowerInfinite && f <= kIntUpperInfinite;
  return bbipdata_int_holds(f);
}

// The integer bounds derived for integer column j, rounded; a rounded bound the int bounds cannot
// take is dropped (int_bound_holds). Returns false when the column is skipped.
struct IntResult {
  bool found_lo, found_up;
  double new_lo, new_up;
};
IntResult derive_int(const Ctx &c, int j, double int_tol, bool clip) {
  BbColumnBounds b =
      bblpdata_column_bounds(j, c.lower, c.upper, c.int_map, c.int_lower, c.int_upper);
  if (!b.lo_finite) b.lo = -kLimitInfinity;
  if (!b.up_finite) b.up = kLimitInfinity;
  Derivation dv = start(j, b);
  derive(c, int_tol, true, &dv);
  verify(c, &dv);
  const double r = std::max(10 * int_tol, 1e-4);
  IntResult out{dv.found_lo, dv.found_up, b.lo, b.up};
  if (dv.found_lo) {
    const double v = b.lo_finite ? std::max(b.lo, dv.L) : dv.L;
    // The lower bound rounds up only when it exceeds an integer by more than r. With r = 1e-4,
    // 2.00005 stays at 2 and 2.3 becomes 3; without this slack a rounding error could cut off a
    // feasible integer.
    double f = std::floor(v);
    if (v - f > r) f += 1;
    out.new_lo = f;
    if (!int_bound_holds(f, clip)) out.found_lo = false, out.new_lo = b.lo;
  }
  if (dv.found_up) {
    const double v = b.up_finite ? std::min(b.up, dv.U) : dv.U;
    double f = std::floor(v);
    // The mirror case: 4.99995 counts as 5, and 4.5 becomes 4.
    if (f + 1 - v < r) f += 1;
    out.new_up = f;
    if (!int_bound_holds(f, clip)) out.found_up = false, out.new_up = b.up;
  }
  return out;
}

// Applies one integer bound change to the record, the integer bounds and the targets.
void apply_int(BbLpData *d, const BbIntTarget &t, bool model_follows, int j, int k, bool is_lower,
               int value, int *int_lower, int *int_upper, double *lower, double *upper) {
  if (is_lower) {
    // The old value is read from the int array for this call, so the call has to precede the
    // overwrite.
    bblpdata_int_lower_changed(d, j, int_lower[k], value);
    int_lower[k] = value;
  } else {
    bblpdata_int_upper_changed(d, j, int_upper[k], value);
    int_upper[k] = value;
  }
  const double v = value;
  if (t.write_doubles) (is_lower ? lower : upper)[j] = v;
  if (model_follows && t.model) {
    if (is_lower)
      modify_lower_bounds(t.model, 1, &j, &v);
    else
      modify_upper_bounds(t.model, 1, &j, &v);
  }
}

// Tightens integer column j (index k). Returns -1 when its bounds cross, else whether a bound
// changed (bit 1) and whether the column is now fixed (bit 2).
int tighten_int(const Ctx &c, const BbIntTarget &t, bool model_follows, bool clip, int j, int k,
                double int_tol, int *int_lower, int *int_upper, double *lower, double *upper) {
  // Both bounds are derived before either is applied, and the crossing test comes next, so a
  // column that returns -1 keeps its bounds.
  const IntResult r = derive_int(c, j, int_tol, clip);
  const bool lo_inf = int_lower[k] <= kIntLowerInfinite, up_inf = int_upper[k] >= kIntUpperInfinite;
  if ((!lo_inf || r.found_lo) && r.new_up < r.new_lo) return -1;
  int changed = 0;
  if (r.found_lo && (lo_inf || r.new_lo > int_lower[k])) {
    apply_int(c.data, t, model_follows, j, k, true, static_cast<int>(r.new_lo), int_lower,
              int_upper, lower, upper);
    changed = 1;
    if (int_lower[k] == int_upper[k]) changed |= 2;
  }
  if (r.found_up && (up_inf || r.new_up < int_upper[k])) {
    apply_int(c.data, t, model_follows, j, k, false, static_cast<int>(r.new_up), int_lower,
              int_upper, lower, upper);
    changed |= 1;
    if (int_lower[k] == int_upper[k]) changed |= 2;
  }
  return changed;
}

// Reads what the integer passes need from the model when the caller did not pass it.
bool fill_from_model(const BbLpData *d, SolverModel *model, const double **rhs, double **lower,
                     double **upper, double *work) {
  // When something is missing, work receives the right-hand sides at 0, the lower bounds at m and
  // the upper bounds at m + n, so it needs m + 2n doubles: 13 for 3 rows and 5 columns. If either
  // bound array is missing, both are taken from the model.
  if (*lower && *upper && *rhs) return true;
  if (!model || !work) return false;
  const int m = d->row_count, n = d->col_count;
  const bool bounds = !*lower || !*upper;
  if (query_lp_data(model, nullptr, nullptr, nullptr, work, nullptr, nullptr, nullptr, nullptr,
                    nullptr, bounds ? work + m : nullptr, bounds ? work + m + n : nullptr) != 0)
    return false;
  *rhs = work;
  if (bounds) *lower = work + m, *upper = work + m + n;
  return true;
}

}  // namespace

int bblpdata_tighten_int_bounds(BbLpData *data, const BbIntTarget &target, int int_count,
                                double int_tol, const BbObjectiveLimits &obj, const int *int_cols,
                                const int *int_map, int *int_lower, int *int_upper,
                                const double *rhs, double *lower, double *upper, double *work,
                                const int *mask_a, const int *mask_b, int *fixed_count) {
  *fixed_count = 0;
  if (!fill_from_model(data, target.model, &rhs, &lower, &upper, work)) return 0;
  const Ctx c = make_ctx(data, lower, upper, rhs, obj, int_map, int_lower, int_upper, mask_a);
  int result = 0;
  for (int k = 0; k < int_count; ++k) {
    const int j = int_cols[k];
    if (int_lower[k] == int_upper[k] || masked(mask_a, j) || masked(mask_b, j)) continue;
    const int r = tighten_int(c, target, target.modify_model != 0, true, j, k, int_tol, int_lower,
                              int_upper, lower, upper);
    if (r < 0) return -1;
    if (r & 1) result = 1;
    if (r & 2) *fixed_count += 1;
  }
  return result;
}

// Returns -1 on a crossing, 2 when the column is now fixed, 1 for another change and 0 for none.
// Unlike the pass over all columns, it updates the target's model whatever modify_model says and
// fetches nothing from it, so rhs and the bound arrays must be given.
int bblpdata_tighten_int_column(int column, BbLpData *data, const BbIntTarget &target,
                                double int_tol, const BbObjectiveLimits &obj, const int *int_map,
                                int *int_lower, int *int_upper, const double *rhs, double *lower,
                                double *upper, const int *mask_a) {
  if (!int_map || int_map[column] < 0 || masked(mask_a, column)) return 0;
  const int k = int_map[column];
  if (int_lower[k] == int_upper[k]) return 0;
  const Ctx c = make_ctx(data, lower, upper, rhs, obj, int_map, int_lower, int_upper, mask_a);
  const int r =
      tighten_int(c, target, true, false, column, k, int_tol, int_lower, int_upper, lower, upper);
  if (r < 0) return -1;
  return (r & 2) ? 2 : (r & 1);
}

int bblpdata_row_max_coefficients(const BbLpData *data, double *out, const int *mask_a) {
  // out must have room for row_count values; a row without an unmasked entry keeps 0.
  std::fill(out, out + data->row_count, 0.0);
  for (int j = 0; j < data->col_count; ++j) {
    if (masked(mask_a, j)) continue;
    const BbColumnEntries col = bblpdata_column_entries(data, j);
    for (int k = 0; k < col.count; ++k) {
      const int i = lmatrix_plain_index(col.rows[k]);
      out[i] = std::max(out[i], std::fabs(col.values[k]));
    }
  }
  return 0;
}

namespace {

constexpr int kLiftMaxSide = 10;             // the largest side whose range is summed exactly
constexpr int kColExemptFromIntegral = 0x8;  // classification: integrality decided elsewhere

struct LiftTerm {
  int j, k;
  double a;  // |coefficient|
};

// One side of a lifted row: its unfixed columns, smallest |coefficient| and range.
struct LiftSide {
  std::vector<LiftTerm> terms;
  double min_coef = 1e300;
  // The most the side can add when its columns go from their lower to their upper bounds; it has a
  // meaning only while bounded is true.
  double range = 0;
  bool bounded = true;
};

// Raises the lower bounds of `side` so that it supplies at least `need` of the row. Returns -1
// when a column's bounds cross, else the number of columns fixed; *raised tells whether any rose.
int lift_side(BbLpData *d, const BbIntTarget &t, LiftSide *side, double need, double tol,
              double big_t, int *int_lower, int *int_upper, double *lower, double *upper,
              const int *mask_a, const int *mask_b, double *r, double r_sign, bool *raised) {
  int fixed = 0;
  for (const LiftTerm &term : side->terms) {
    if (need < big_t) break;
    if (masked(mask_a, term.j) || masked(mask_b, term.j)) continue;
    const int lo = int_lower[term.k], up = int_upper[term.k];
    // The other columns can supply at most range - a (up - lo), and this one must cover the rest.
    // Let 3x + 2y have to reach 7 with x in [0, 2] and y in [0, 1], so range is 8: x needs (7 - 8
    // + 6) / 3 = 1.67, hence 2. Then need is 1 and range 2, so y needs 0.5, hence 1.
    const double j_need = std::max(0.0, (need - side->range + term.a * (up - lo)) / term.a);
    double k_step = std::floor(j_need + 0.5);
    // Nearest rounding alone would take 1.3 down to 1 and lose a needed unit, so whatever exceeds
    // the rounded step by more than tol costs one more.
    if (j_need - tol > k_step) k_step += 1;
    const double new_lo = lo + k_step;
    // Even with the others at their upper bounds the side falls short, so the row cannot hold.
    if (new_lo > up) return -1;
    if (k_step <= 0) continue;
    apply_int(d, t, t.modify_model != 0, term.j, term.k, true, static_cast<int>(new_lo), int_lower,
              int_upper, lower, upper);
    *raised = true;
    // Range and need fall by the same amount, and r stays the right-hand side minus the activity
    // at the lower bounds.
    side->range -= term.a * k_step;
    need -= term.a * k_step;
    *r -= r_sign * term.a * k_step;
    if (int_lower[term.k] == int_upper[term.k]) ++fixed;
  }
  return fixed;
}

}  // namespace

// Works with r, the amount by which a row misses its right-hand side when its columns sit at their
// lower bounds. In 3x - 5y = -2 with x, y >= 0, r is -2, so y must rise by at least one unit,
// worth 5; then 3x must reach 5 - 2 = 3 and x >= 1. Returns -1 on a crossing, 1 when a bound rose,
// else 0.
int bblpdata_lift_equality_rows(BbLpData *data, SolverModel *model, double tol, const int *int_map,
                                int *int_lower, int *int_upper, const double *rhs, double *lower,
                                double *upper, double *work, const int *mask_a, const int *mask_b,
                                int *fixed_count, int write_doubles, int modify_model) {
  *fixed_count = 0;
  if (!int_map || !fill_from_model(data, model, &rhs, &lower, &upper, work)) return 0;
  if (!bblpdata_ensure_rowwise(data)) return 0;
  const BbIntTarget target{model, write_doubles, modify_model};
  const SparseMatrix *rows = data->row_matrix;
  const double big_t = std::max(1e-5, tol);
  bool raised = false;
  for (int i = 0; i < data->row_count; ++i) {
    if (data->row_sense[i] != kSenseEqual ||
        static_cast<unsigned char>(data->row_class[i]) != kRowInteger ||
        (data->row_flags[i] & (kRowNonlinear | kRowIgnored)))
      continue;
    if (data->row_flags[i] & kRowStale)
      bblpdata_recompute_row(data, rhs, lower, upper, int_map, int_lower, int_upper, i, mask_a);
    LiftSide pos, neg;
    double r = rhs[i];
    bool usable = true;
    for (int e = rows->start[i]; e < rows->start[i + 1] && usable; ++e) {
      const int j = lmatrix_plain_index(rows->index[e]);
      const double a = rows->value[e];
      if (a == 0 || masked(mask_a, j)) continue;
      const int k = int_map[j];
      // A column that is not integer or has no finite lower bound leaves no base to measure r
      // from, so the whole row is passed over.
      if (k < 0 || int_lower[k] <= kIntLowerInfinite) {
        usable = false;
        break;
      }
      // Fixed columns shift r but join neither side, as they cannot move.
      r -= a * int_lower[k];
      if (int_lower[k] == int_upper[k]) continue;
      LiftSide &side = a > 0 ? pos : neg;
      side.terms.push_back({j, k, std::fabs(a)});
      side.min_coef = std::min(side.min_coef, std::fabs(a));
      if (int_upper[k] >= kIntUpperInfinite) side.bounded = false;
    }
    if (!usable || pos.terms.empty() || neg.terms.empty()) continue;
    const auto qualifies = [](const LiftSide &s) {
      return s.bounded && s.terms.size() <= static_cast<size_t>(kLiftMaxSide);
    };
    // A bounded side of at most 10 columns, the shorter if both qualify, is summed exactly. The
    // other's range is the rest of min_residual - max_residual, which is maximal minus minimal
    // activity because the right-hand side cancels. For an unbounded other side this figure means
    // nothing, and the bounded tests below keep it from being used.
    LiftSide *exact = nullptr, *other = nullptr;
    if (qualifies(pos) && (!qualifies(neg) || pos.terms.size() <= neg.terms.size()))
      exact = &pos, other = &neg;
    else if (qualifies(neg))
      exact = &neg, other = &pos;
    else
      continue;
    // The subtraction is done in double, as the difference of two ints may overflow an int.
    for (const LiftTerm &t : exact->terms)
      exact->range += t.a * (static_cast<double>(int_upper[t.k]) - int_lower[t.k]);
    other->range = data->min_residual[i] - data->max_residual[i] - exact->range;
    bool skip_surplus = false;
    // Deficit: the negative side must reach at least its smallest coefficient.
    double need = neg.min_coef + r;
    if (-r > (std::fabs(r) + 1) * big_t && pos.bounded && need > big_t) {
      const int fixed = lift_side(data, target, &pos, need, tol, big_t, int_lower, int_upper, lower,
                                  upper, mask_a, mask_b, &r, 1.0, &raised);
      if (fixed < 0) return -1;
      *fixed_count += fixed;
      // A column fixed just now is still listed in pos and may have set its min_coef, so the
      // surplus step does not run on these figures.
      skip_surplus = fixed > 0;
    }
    // Surplus: the positive side must supply at least its smallest coefficient.
    need = pos.min_coef - r;
    // In 5x - 3y = 2 with both columns at 0, r is 2: x must rise and supply at least 5, so 3y must
    // reach 5 - 2 = 3 and y >= 1.
    if (!skip_surplus && r > (std::fabs(r) + 1) * big_t && neg.bounded && need > big_t) {
      const int fixed = lift_side(data, target, &neg, need, tol, big_t, int_lower, int_upper, lower,
                                  upper, mask_a, mask_b, &r, -1.0, &raised);
      if (fixed < 0) return -1;
      *fixed_count += fixed;
    }
  }
  return raised ? 1 : 0;
}

int bblpdata_continuous_part_integral(BbLpData *data, const BbIpData *ip, SolverModel *model,
                                      const double *lower, const double *upper) {
  // A 1 has to be proved; nonlinear terms, unreadable bounds or a failed row copy give 0, which
  // therefore does not say that a fractional value must occur.
  if (data->has_nonlinear) return 0;
  const int n = data->col_count;
  std::vector<double> bounds;
  if (!lower || !upper) {
    bounds.resize(2 * static_cast<size_t>(n) + 1);
    if (!model || query_lp_data(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, bounds.data(), bounds.data() + n) != 0)
      return 0;
    lower = bounds.data(), upper = bounds.data() + n;
  }
  if (!bblpdata_ensure_rowwise(data)) return 0;
  // Slots past the end of the map count as non-integer. Slot n + i belongs to row i, and a row
  // with an integer index there is skipped below.
  const auto int_index = [ip](int slot) {
    return slot < static_cast<int>(ip->int_map.size()) ? ip->int_map[slot] : -1;
  };
  const double near = std::max(data->coef_tol, 1e-10);
  const auto integral = [near](double v) { return std::fabs(v - std::round(v)) <= near; };
  const SparseMatrix *rows = data->row_matrix;
  for (int i = 0; i < data->row_count; ++i) {
    if (data->row_sense[i] == kSenseFree ||
        bblpdata_is_exact_class(static_cast<unsigned char>(data->row_class[i])) ||
        int_index(n + i) >= 0)
      continue;
    if (!(data->row_flags[i] & kRowIntegralCoefs)) return 0;
    for (int e = rows->start[i]; e < rows->start[i + 1]; ++e) {
      const int j = lmatrix_plain_index(rows->index[e]);
      if (int_index(j) >= 0 || (data->col_flags[j] & kColExemptFromIntegral)) continue;
      // In x + 2z = 7 with z integer, x comes out integral. With a coefficient of 2 on x that
      // fails, and a second row holding x could tie it to other continuous columns, so both cases
      // give 0.
      if (bblpdata_column_entries(data, j).count != 1 || std::fabs(rows->value[e]) != 1.0) return 0;
      // Finite bounds have to be integral too: an upper bound of 2.5 gives 0. A bound at or beyond
      // the int sentinels counts as infinite and is not tested.
      if (lower[j] > -2147483646.0 && !integral(lower[j])) return 0;
      if (upper[j] < 2147483645.0 && !integral(upper[j])) return 0;
    }
  }
  return 1;
}
