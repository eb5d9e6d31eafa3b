// Row activity bounds: recompute, the four incremental updates and the "without one column"
// queries. The numerical tests of the updates (ratio mark, large step, cancellation, update
// counts) decide when a row's incremental sums are no longer trusted; a stale row is skipped by
// later updates until a recompute.
#include "mipdata/bblpdata_activity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/sparse_matrix.h"
#include "model/solver_model.h"

namespace {

// A contribution step m is "not whole" when Delta > 1000 and m differs from its truncation, or
// when the coefficient itself is huge; such steps may carry rounding error. Truncation goes
// through a 32-bit int so that steps of 2^31 or more never count as whole.
bool is_inexact_step(double delta, double m, double a) {
  // A coefficient above 1e8 counts as inexact whatever the step, even when delta is 0.
  if (std::fabs(a) > 1e8) return true;
  if (delta <= 1000) return false;
  // m is an absolute value, so the small shift repairs a step just below a whole number:
  // 2499.9999999 truncates to 2500 and passes, while 2500.5 leaves 0.5 and is reported as inexact.
  double t = m + 1e-6;
  // The range check also keeps the cast defined; the substituted negative value is so far from m
  // that the comparison below must succeed.
  double whole = t >= 2147483648.0 ? -2147483648.0 : static_cast<double>(static_cast<int32_t>(t));
  return std::fabs(m - whole) > 1e-6;
}

// Ratio mark of a double bound change: bounds of very different magnitude make the residual
// lose the small one's digits.
bool is_ratio_change(double old_v, bool old_finite, double new_v, bool new_finite) {
  // An infinite old bound had no share in the residual, so there is nothing to cancel against.
  if (!old_finite) return false;
  if (!new_finite) return std::fabs(old_v) > 1e13;
  double a = std::fabs(old_v), b = std::fabs(new_v);
  // A bound near zero leaves next to nothing in the residual, and equal magnitudes lose no digits
  // against each other.
  if (a <= 1e-10 || b <= 1e-10 || a == b) return false;
  double big = std::max(a, b), small = std::min(a, b);
  // Example: 2e8 to 1000 is marked, since 2e8 exceeds both 1e8 and 1e5 * 1000; 2e8 to 10000 is
  // not, since 1e5 * 10000 is 1e9.
  return big > 1e13 * small || (big > 1e8 && big > 1e5 * small);
}

bool row_takes_updates(const BbLpData *data, int i, double a) {
  return a != 0 && !(data->row_flags[i] & (kRowStale | kRowIgnored)) &&
         data->row_sense[i] != kSenseFree;
}

// The residual and finite count of the side a bound change of a column with coefficient a moves:
// the minimal side for a lower bound with a > 0 or an upper bound with a < 0.
struct Side {
  double *residual;
  int *finite;
};
// Must pick the same side as bblpdata_add_term, or incremental and recomputed sums would diverge.
// A zero coefficient would fall to the maximal side, so callers filter it out first.
Side row_side(BbLpData *data, int i, double a, bool is_lower) {
  bool min_side = is_lower ? a > 0 : a < 0;
  return min_side ? Side{&data->min_residual[i], &data->min_finite[i]}
                  : Side{&data->max_residual[i], &data->max_finite[i]};
}
Side objective_side(BbLpData *data, double c, bool is_lower) {
  bool min_side = is_lower ? c > 0 : c < 0;
  return min_side ? Side{&data->obj_min_residual, &data->obj_min_finite}
                  : Side{&data->obj_max_residual, &data->obj_max_finite};
}

// The objective may take as many updates as a quarter of its entries, but at least 10000: 8000
// entries give 10000, 100000 entries give 25000.
int objective_update_limit(const BbLpData *data) {
  return std::max(data->obj_count / 4, 10000);
}

// The objective's stale bit stands apart from stale_count, which counts rows.
void mark_objective_stale(BbLpData *data) {
  data->obj_flags |= kRowStale;
}
bool is_objective_stale(const BbLpData *data) {
  return data->obj_flags & kRowStale;
}

// A change of a double bound (is_lower tells which) by delta with dn finite-count change.
void apply_double_change(BbLpData *data, int j, double old_v, double new_v, bool is_lower) {
  bool old_finite = is_lower ? old_v > -kActivityInfinity : old_v < kActivityInfinity;
  bool new_finite = is_lower ? new_v > -kActivityInfinity : new_v < kActivityInfinity;
  // A residual holds the right-hand side minus the contributions, so it moves by a * (old - new).
  // With right-hand side 10, a = 2 and a lower bound going from 1 to 3, it goes from 8 to 8 + 2 *
  // (1 - 3) = 4, which is 10 - 6. An infinite bound enters as 0 because it was never summed; the
  // finite count records it instead.
  double delta = (old_finite ? old_v : 0) - (new_finite ? new_v : 0);
  int dn = (new_finite ? 1 : 0) - (old_finite ? 1 : 0);
  bool ratio = is_ratio_change(old_v, old_finite, new_v, new_finite);
  bool at_infinity = is_lower ? new_v <= -kStoredInfinity : new_v >= kStoredInfinity;

  BbColumnEntries col = bblpdata_column_entries(data, j);
  for (int k = 0; k < col.count; ++k) {
    int i = lmatrix_plain_index(col.rows[k]);
    double a = col.values[k];
    // This comes before the filter, so ignored and free rows are marked too. A row marked here
    // then fails the filter and does not receive this step.
    if (ratio && a != 0) bblpdata_mark_stale(data, i);
    if (!row_takes_updates(data, i, a)) continue;
    double m = std::fabs(delta * a);
    if (!at_infinity && is_inexact_step(delta, m, a)) data->row_flags[i] |= kRowInexact;
    Side side = row_side(data, i, a, is_lower);
    // A finite bound moving by more than 1e8 makes the row stale unless its coefficient is tiny,
    // for example 0 to 2e8 with a = 1.
    bool large_step =
        old_finite && new_finite && std::fabs(old_v - new_v) > 1e8 && std::fabs(a) > 0.001;
    // Catches a small bound move magnified by a big coefficient, judged against the residual
    // before the step. With delta 1e4 and a = 2e4, m is 2e8, so a residual below 2e10 in magnitude
    // makes the row stale.
    bool cancels =
        new_finite && m > 1e8 && std::fabs(delta) <= 1e5 && std::fabs(*side.residual) < 100 * m;
    // The current step is still applied after the mark; it is the following updates that skip the
    // row.
    if (large_step || cancels) bblpdata_mark_stale(data, i);
    data->update_count[i] += 1;
    *side.residual += delta * a;
    *side.finite += dn;
    // Tests the residual after the step: if m is 1e12 and 3 remains, the remainder is mostly
    // rounding noise. The floor of 1 keeps a residual at or near zero from turning every small
    // step into a mark.
    if (!(data->row_flags[i] & kRowStale) && m > std::max(std::fabs(*side.residual), 1.0) * 1e11)
      bblpdata_mark_stale(data, i);
  }

  double c = bblpdata_objective_coef(data, j);
  if (std::fabs(c) <= data->coef_tol) return;
  data->obj_update_count += 1;
  // Unlike the rows, the objective also goes stale by the mere number of updates, which limits
  // accumulated drift.
  if (ratio || (!is_objective_stale(data) && data->obj_update_count > objective_update_limit(data)))
    mark_objective_stale(data);
  double mc = std::fabs(delta * c);
  if (is_inexact_step(delta, mc, c)) data->obj_flags |= kRowInexact;
  // A stale objective takes no step at all, so its residuals and finite counts stay as they were
  // until bblpdata_objective_bounds rebuilds them.
  if (is_objective_stale(data)) return;
  Side side = objective_side(data, c, is_lower);
  // Compares the step with the residual it would leave: a step of 1e7 that leaves 50 is marked,
  // since 1e-5 * 1e7 = 100 exceeds 50. The step is applied all the same.
  if (new_finite && mc > 1e6 && 1e-5 * mc > std::fabs(*side.residual + delta * c))
    mark_objective_stale(data);
  *side.residual += delta * c;
  *side.finite += dn;
}

// Same scheme as apply_double_change, but with int sentinels for infinity and fewer tests: no
// ratio mark, no cancellation test and no check of the residual left in a row.
void apply_int_change(BbLpData *data, int j, int old_v, int new_v, bool is_lower) {
  bool old_finite = is_lower ? old_v > kIntLowerInfinite : old_v < kIntUpperInfinite;
  bool new_finite = is_lower ? new_v > kIntLowerInfinite : new_v < kIntUpperInfinite;
  // Neither value is in the sums, so returning here also leaves the update counts alone.
  if (!old_finite && !new_finite) return;
  double delta;
  int dn;
  if (!old_finite) {
    dn = 1;
    delta = -static_cast<double>(new_v);
  } else {
    // Subtracts as doubles because the difference of two ints can overflow, for example 2000000000
    // - (-2000000000).
    delta = static_cast<double>(old_v) - (new_finite ? static_cast<double>(new_v) : 0.0);
    dn = new_finite ? 0 : -1;
  }

  BbColumnEntries col = bblpdata_column_entries(data, j);
  for (int k = 0; k < col.count; ++k) {
    int i = lmatrix_plain_index(col.rows[k]);
    double a = col.values[k];
    if (!row_takes_updates(data, i, a)) continue;
    double m = std::fabs(delta * a);
    if (new_finite && !bblpdata_is_integral_update_class(data->row_class[i]) &&
        is_inexact_step(delta, m, a))
      data->row_flags[i] |= kRowInexact;
    data->update_count[i] += 1;
    // The row's single staleness test here is the size of the step. Removing a bound never
    // triggers it, and the step below is still applied.
    if (new_finite && m > 1e8) bblpdata_mark_stale(data, i);
    Side side = row_side(data, i, a, is_lower);
    *side.residual += delta * a;
    *side.finite += dn;
  }

  double c = bblpdata_objective_coef(data, j);
  // A stale objective returns before its update is counted, whereas apply_double_change counts
  // first.
  if (std::fabs(c) <= data->coef_tol || is_objective_stale(data)) return;
  data->obj_update_count += 1;
  // With 10 or fewer objective entries, upper bound changes do not age the objective; lower bound
  // changes do.
  if (data->obj_update_count > objective_update_limit(data) && (is_lower || data->obj_count > 10))
    mark_objective_stale(data);
  double mc = std::fabs(delta * c);
  if (new_finite && is_inexact_step(delta, mc, c)) data->obj_flags |= kRowInexact;
  if (is_objective_stale(data)) return;
  Side side = objective_side(data, c, is_lower);
  if (new_finite && mc > 1e8 && 1e-5 * mc > std::fabs(*side.residual + delta * c))
    mark_objective_stale(data);
  *side.residual += delta * c;
  *side.finite += dn;
}

bool is_masked(const int *col_mask, int j) {
  return col_mask && col_mask[j] < 0;
}

// Starts a row's activity at its right-hand side with its slack counted.
BbActivity row_start(const BbLpData *data, int row, double b) {
  BbActivity act;
  // Both residuals start at the right-hand side, and bblpdata_add_term subtracts from them.
  act.min_residual = act.max_residual = b;
  int sense = data->row_sense[row];
  // The slack of an inequality has one finite bound, 0, so it adds to one finite count and nothing
  // to the residuals. For x + y <= 10 with x >= 1 unbounded above and y in [2, 5], the result is
  // terms 3, min_finite 3, max_finite 1, min_residual 7 and max_residual 5. A side is fully
  // bounded when its finite count equals terms.
  if (sense == kSenseLess || sense == kSenseGreater) {
    act.terms = 1;
    (sense == kSenseLess ? act.min_finite : act.max_finite) = 1;
  }
  return act;
}

// The counterpart of bblpdata_mark_stale: a row leaves the stale state here, and stale_count drops
// only if the bit was set, so a recompute of a fresh row does not disturb the count. Flags other
// than stale, inexact and nonlinear are kept.
void store_row(BbLpData *data, int row, const BbActivity &act) {
  data->term_count[row] = act.terms;
  data->min_finite[row] = act.min_finite;
  data->max_finite[row] = act.max_finite;
  data->min_residual[row] = act.min_residual;
  data->max_residual[row] = act.max_residual;
  data->update_count[row] = 0;
  if (data->row_flags[row] & kRowStale) {
    data->row_flags[row] &= ~kRowStale;
    data->stale_count -= 1;
  }
  data->row_flags[row] &= ~kRowInexact;
  if (!data->row_nonlinear.empty() && (data->row_nonlinear[row] & kRowNonlinear))
    data->row_flags[row] |= kRowNonlinear;
}

}  // namespace

// Wider than the exact list below by classes 2 and 23: their integer steps skip the inexact test,
// yet the class alone does not make their sums exact.
bool bblpdata_is_integral_update_class(int row_class) {
  switch (row_class) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 15:
    case 22:
    case 23:
    case 26:
    case 28:
      return true;
    default:
      return false;
  }
}

bool bblpdata_is_exact_class(int row_class) {
  switch (row_class) {
    case 1:
    case 3:
    case 4:
    case 6:
    case 15:
    case 22:
    case 26:
    case 28:
      return true;
    default:
      return false;
  }
}

bool bblpdata_row_sums_exact(const BbLpData &data, int r) {
  // The cast keeps the class code non-negative where plain char is signed.
  const int cls = static_cast<unsigned char>(data.row_class[r]);
  return bblpdata_is_exact_class(cls) ||
         ((cls == 2 || cls == 25) && (data.row_flags[r] & kRowIntegralCoefs));
}

// The early return keeps stale_count equal to the number of marked rows even when several tests of
// one update mark the same row.
void bblpdata_mark_stale(BbLpData *data, int row) {
  if (data->row_flags[row] & kRowStale) return;
  data->row_flags[row] |= kRowStale;
  data->stale_count += 1;
}

void bblpdata_recompute_row(BbLpData *data, const double *rhs, const double *lower,
                            const double *upper, const int *int_map, const int *int_lower,
                            const int *int_upper, int row, const int *col_mask) {
  BbActivity act = row_start(data, row, rhs[row]);
  const SparseMatrix *rm = data->row_matrix;
  for (int k = rm->start[row]; k < rm->start[row + 1]; ++k) {
    int j = lmatrix_plain_index(rm->index[k]);
    double a = rm->value[k];
    // Zero entries are left out of terms, matching the updates, which skip them too. The update
    // functions take no mask, so a later bound change of a column masked here would still move
    // this row's sums.
    if (a == 0 || is_masked(col_mask, j)) continue;
    bblpdata_add_term(a, bblpdata_column_bounds(j, lower, upper, int_map, int_lower, int_upper),
                      &act);
  }
  store_row(data, row, act);
}

void bblpdata_recompute_row_model(SolverModel *model, BbLpData *data, const double *lower,
                                  const double *upper, const double *rhs, const int *int_map,
                                  const int *int_lower, const int *int_upper, int row) {
  bblpdata_recompute_row(data, rhs ? rhs : model->rhs, lower, upper, int_map, int_lower, int_upper,
                         row, nullptr);
}

// Leaves obj_flags alone: a caller that wants the objective to take updates again must clear the
// stale bit itself, as bblpdata_objective_bounds does.
void bblpdata_store_objective(BbLpData *data, const BbActivity &act) {
  data->obj_term_count = act.terms;
  data->obj_min_finite = act.min_finite;
  data->obj_max_finite = act.max_finite;
  data->obj_min_residual = act.min_residual;
  data->obj_max_residual = act.max_residual;
  data->obj_update_count = 0;
}

void bblpdata_objective_bounds(BbLpData *data, const double *lower, const double *upper,
                               const int *int_map, const int *int_lower, const int *int_upper,
                               const int *col_mask) {
  // The -1 matches no column, so the "without" queries serve as full computations here.
  const BbActivity act =
      col_mask && !data->obj_dense.empty()
          ? bblpdata_objective_bounds_without(data, lower, upper, data->obj_dense.data(), int_map,
                                              int_lower, int_upper, col_mask, -1)
          : bblpdata_sparse_objective_bounds_without(data, lower, upper, int_map, int_lower,
                                                     int_upper, col_mask, -1);
  bblpdata_store_objective(data, act);
  // Overwrites the whole flag word, which clears the stale and inexact bits together.
  data->obj_flags = data->obj_nonlinear_terms ? kRowNonlinear : 0;
}

// old_lower must be the value the sums currently contain, since the step is a pure difference; a
// skipped or repeated call shifts the row until its next recompute. The same holds for the three
// functions below.
void bblpdata_lower_bound_changed(BbLpData *data, int column, double old_lower, double new_lower) {
  apply_double_change(data, column, old_lower, new_lower, true);
}

void bblpdata_upper_bound_changed(BbLpData *data, int column, double old_upper, double new_upper) {
  apply_double_change(data, column, old_upper, new_upper, false);
}

void bblpdata_int_lower_changed(BbLpData *data, int column, int old_lower, int new_lower) {
  apply_int_change(data, column, old_lower, new_lower, true);
}

void bblpdata_int_upper_changed(BbLpData *data, int column, int old_upper, int new_upper) {
  apply_int_change(data, column, old_upper, new_upper, false);
}

BbActivity bblpdata_row_bounds_without(const BbLpData *data, const double *rhs, const double *lower,
                                       const double *upper, const int *int_map,
                                       const int *int_lower, const int *int_upper, int row,
                                       const int *col_mask, int column, double *coef) {
  // Starting from the right-hand side and slack makes the result usable for bounding the column:
  // for 2x + 3y <= 12 with y >= 1, leaving out x gives min_residual 9 and *coef 2, hence x <= 4.5.
  BbActivity act = row_start(data, row, rhs[row]);
  *coef = 0;
  const SparseMatrix *rm = data->row_matrix;
  for (int k = rm->start[row]; k < rm->start[row + 1]; ++k) {
    int j = lmatrix_plain_index(rm->index[k]);
    double a = rm->value[k];
    // Tested before the mask, so the coefficient is reported even when the column itself is
    // masked.
    if (j == column) {
      if (a != 0) *coef = a;
      continue;
    }
    if (a == 0 || is_masked(col_mask, j)) continue;
    bblpdata_add_term(a, bblpdata_column_bounds(j, lower, upper, int_map, int_lower, int_upper),
                      &act);
  }
  return act;
}

BbActivity bblpdata_objective_bounds_without(const BbLpData *data, const double *lower,
                                             const double *upper, const double *dense_obj,
                                             const int *int_map, const int *int_lower,
                                             const int *int_upper, const int *col_mask,
                                             int column) {
  // The objective has no right-hand side or slack, so residuals start at 0 and come out as negated
  // activities: cost 2 on [1, 4] gives min_residual -2 and max_residual -8.
  BbActivity act;
  for (int j = 0; j < data->col_count; ++j) {
    double c = dense_obj[j];
    // The same coef_tol cut as in the incremental updates; a different one here would make them
    // adjust terms that were never summed.
    if (j == column || is_masked(col_mask, j) || std::fabs(c) <= data->coef_tol) continue;
    bblpdata_add_term(c, bblpdata_column_bounds(j, lower, upper, int_map, int_lower, int_upper),
                      &act);
  }
  return act;
}

BbActivity bblpdata_sparse_objective_bounds_without(const BbLpData *data, const double *lower,
                                                    const double *upper, const int *int_map,
                                                    const int *int_lower, const int *int_upper,
                                                    const int *col_mask, int column) {
  BbActivity act;
  // Costs time in the length of the objective list rather than the column count, and gives the
  // dense result as long as list and dense array hold the same coefficients.
  for (int k = 0; k < data->obj_count; ++k) {
    int j = lmatrix_plain_index(data->obj_index[k]);
    double c = data->obj_value[k];
    if (j == column || is_masked(col_mask, j) || std::fabs(c) <= data->coef_tol) continue;
    bblpdata_add_term(c, bblpdata_column_bounds(j, lower, upper, int_map, int_lower, int_upper),
                      &act);
  }
  return act;
}
