// Row activity bounds of a BbLpData kept current while column bounds change. A bound change is
// applied to every row of the column in time proportional to the column's length; incremental
// sums drift, so each update runs numerical tests and marks a row stale (kRowStale) when its sums
// can no longer be trusted. Whoever reads a row's activity data tests the stale bit first and
// recomputes the row when it is set. The thresholds below are part of the contract: the
// tightening passes and node preprocessing rely on exactly when rows turn stale.
//
// Bound arguments: lower/upper per column (a lower bound is finite above -1e28, an upper below
// 1e28); int_map (may be null) maps a column to its integer index, whose bounds int_lower and
// int_upper then replace the doubles (finite from -2147483645 up / below 2147483645); col_mask
// (may be null): a column with a negative entry takes no part; rhs per row.
#ifndef PRESOLVE_BBLPDATA_ACTIVITY_H
#define PRESOLVE_BBLPDATA_ACTIVITY_H

#include "core/sparse_matrix.h"
#include "mipdata/bb_records.h"
#include "model/solver_model.h"

// Activity data of one row or of the objective, as the "without one column" queries return them.
struct BbActivity {
  int terms = 0;
  int max_finite = 0;
  int min_finite = 0;
  double max_residual = 0;
  double min_residual = 0;
};

// Row classes whose integer updates are known to stay integral (set rows, knapsacks and the
// like): the integer updates skip the non-integral test on them, and a reclassification trusts
// their sums.
bool bblpdata_is_integral_update_class(int row_class);

// Row classes whose rows are exact by construction (set rows, knapsacks and the like), and
// whether row r's sums are exact: its class is, or it is a class-2 or class-25 row with integral
// coefficients over integer columns. Bounds derived from an exact row need no verification.
bool bblpdata_is_exact_class(int row_class);
bool bblpdata_row_sums_exact(const BbLpData &data, int r);

// A column's bounds as the activity code reads them.
struct BbColumnBounds {
  double lo, up;
  bool lo_finite, up_finite;
};
//
// This accessor and the ones below are inline: every pass of the presolves reads them once per
// column or entry, and on LPs of a million columns their calls were a large part of the passes
// that find nothing.
inline BbColumnBounds bblpdata_column_bounds(int j, const double *lower, const double *upper,
                                             const int *int_map, const int *int_lower,
                                             const int *int_upper) {
  if (int_map && int_map[j] >= 0) {
    int lo = int_lower[int_map[j]], up = int_upper[int_map[j]];
    return {static_cast<double>(lo), static_cast<double>(up), lo > kIntLowerInfinite,
            up < kIntUpperInfinite};
  }
  return {lower[j], upper[j], lower[j] > -kActivityInfinity, upper[j] < kActivityInfinity};
}

// Adds the term a*x (x with bounds b) to one side's counts and residuals, given in place: only
// the side a bound acts on is read and written.
inline void bblpdata_add_term(double a, const BbColumnBounds &b, int &terms, int &min_finite,
                              double &min_residual, int &max_finite, double &max_residual) {
  terms += 1;
  if (b.lo_finite) {
    if (a > 0) {
      min_finite += 1;
      min_residual -= a * b.lo;
    } else {
      max_finite += 1;
      max_residual -= a * b.lo;
    }
  }
  if (b.up_finite) {
    if (a < 0) {
      min_finite += 1;
      min_residual -= a * b.up;
    } else {
      max_finite += 1;
      max_residual -= a * b.up;
    }
  }
}
inline void bblpdata_add_term(double a, const BbColumnBounds &b, BbActivity *act) {
  bblpdata_add_term(a, b, act->terms, act->min_finite, act->min_residual, act->max_finite,
                    act->max_residual);
}

// The entries of column j: from col_matrix, else from the model's column arrays (rows may be
// stored complemented; take lmatrix_plain_index of them).
struct BbColumnEntries {
  const int *rows = nullptr;
  const double *values = nullptr;
  int count = 0;
};
inline BbColumnEntries bblpdata_column_entries(const BbLpData *data, int j) {
  if (data->col_matrix) {
    const SparseMatrix *cm = data->col_matrix;
    int s = cm->start[j];
    return {cm->index + s, cm->value + s, cm->start[j + 1] - s};
  }
  const SolverModel *model = data->model;
  if (!model || !model->col_begin) return {};
  int s = model->col_begin[j];
  return {model->a_rows + s, model->a_values + s, model->col_len[j]};
}

// The objective coefficient of column j: obj_dense, else the model's cost (0 for a column
// appended beyond the model's), else 0.
inline double bblpdata_objective_coef(const BbLpData *data, int j) {
  if (!data->obj_dense.empty()) return data->obj_dense[j];
  // A column appended to the copy (a presolve's slack) has no cost in the model.
  const SolverModel *m = data->obj_model;
  if (m && m->obj_coef && j < m->num_cols) return m->obj_coef[j];
  return 0;
}

// Marks a row stale (once) and keeps stale_count.
void bblpdata_mark_stale(BbLpData *data, int row);

// Recomputes `row` from scratch over row_matrix (needed).
void bblpdata_recompute_row(BbLpData *data, const double *rhs, const double *lower,
                            const double *upper, const int *int_map, const int *int_lower,
                            const int *int_upper, int row, const int *col_mask);

// The same without a mask; a null rhs is read from the model.
void bblpdata_recompute_row_model(SolverModel *model, BbLpData *data, const double *lower,
                                  const double *upper, const double *rhs, const int *int_map,
                                  const int *int_lower, const int *int_upper, int row);

// Stores `act` as the objective row's activity data, with no update since.
void bblpdata_store_objective(BbLpData *data, const BbActivity &act);

// Recomputes the objective row (over obj_dense when a mask is given and it exists, otherwise
// over the objective list).
void bblpdata_objective_bounds(BbLpData *data, const double *lower, const double *upper,
                               const int *int_map, const int *int_lower, const int *int_upper,
                               const int *col_mask);

// A bound of a column with double bounds changed from old to new: every row of the column and
// the objective row follow. The caller changes its own bound array.
void bblpdata_lower_bound_changed(BbLpData *data, int column, double old_lower, double new_lower);
void bblpdata_upper_bound_changed(BbLpData *data, int column, double old_upper, double new_upper);

// The same for an integer column whose bounds are kept as ints.
void bblpdata_int_lower_changed(BbLpData *data, int column, int old_lower, int new_lower);
void bblpdata_int_upper_changed(BbLpData *data, int column, int old_upper, int new_upper);

// The activity data of `row` computed afresh as if `column` were not in it; *coef receives the
// column's coefficient in the row (0 when none). The record is not changed.
BbActivity bblpdata_row_bounds_without(const BbLpData *data, const double *rhs, const double *lower,
                                       const double *upper, const int *int_map,
                                       const int *int_lower, const int *int_upper, int row,
                                       const int *col_mask, int column, double *coef);

// The same for the objective row over a dense objective (every column) or over the list.
BbActivity bblpdata_objective_bounds_without(const BbLpData *data, const double *lower,
                                             const double *upper, const double *dense_obj,
                                             const int *int_map, const int *int_lower,
                                             const int *int_upper, const int *col_mask, int column);
BbActivity bblpdata_sparse_objective_bounds_without(const BbLpData *data, const double *lower,
                                                    const double *upper, const int *int_map,
                                                    const int *int_lower, const int *int_upper,
                                                    const int *col_mask, int column);

#endif
