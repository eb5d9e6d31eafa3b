// The branch-and-bound working copy of a model's linear data (BbLpData, mipdata/bb_records.h):
// creation from a model, release, the objective levels and the from-scratch computation of the
// row activity data. The incremental updates live in mipdata/bblpdata_activity.h.
#ifndef PRESOLVE_BBLPDATA_H
#define PRESOLVE_BBLPDATA_H

#include "mipdata/bb_records.h"

// Fills `data` from `model`. with_bounds keeps copies of bounds, right-hand sides and row types;
// with_activity makes the per-row activity arrays (zeroed: a reset below fills them); extra_rows,
// extra_cols and extra_nonzeros leave room for what presolves add; coef_tol: coefficients whose
// magnitude does not exceed it count as zero in the matrix copies; nonlinear_unit stores 1.0 for
// an entry that exists only through a nonlinear term; with_levels groups the objective
// coefficients into levels. Returns 0, 2001, 2015 or the code of a failed model query; on
// failure the record is released (bblpdata_free on it stays safe).
int bblpdata_create(SolverModel *model, int with_bounds, int with_activity, BbLpData *data,
                    int extra_rows, int extra_cols, int extra_nonzeros, double coef_tol,
                    int nonlinear_unit, int with_levels);

// Releases everything the record owns and returns it to its default state. Safe on a freed one.
void bblpdata_free(BbLpData *data);

// Releases both sparse copies; readers then fall back to the model's column arrays.
void bblpdata_free_matrices(BbLpData *data);
void bblpdata_free_rowwise(BbLpData *data);

// 1 when the row-wise copy exists or could be built from the model, 0 otherwise.
int bblpdata_ensure_rowwise(BbLpData *data);

// Recomputes the activity data of rows first..row_count-1 and of the objective row from the
// model's current bounds (integer columns, when int_map is given and int_map[j] >= 0, from
// int_lower/int_upper). `work` holds 2 * col_count + row_count doubles; on return its last part
// holds, per row from `first` on, the row's largest absolute coefficient. Clears the rows' whole
// flag word. Returns 1, or 0 when the model query failed.
int bblpdata_reset_rows_model(BbLpData *data, SolverModel *model, double *work, int first,
                              const int *int_map, const int *int_lower, const int *int_upper);

// The same from bounds the caller passes; only the right-hand sides come from the model, into
// rhs_work (row_count doubles, holding the largest coefficients on return). Clears only the
// flag bits that the activity code owns; recomputes the objective row only when first is 0.
int bblpdata_reset_rows(BbLpData *data, SolverModel *model, double *rhs_work, int first,
                        const double *lower, const double *upper, const int *int_map,
                        const int *int_lower, const int *int_upper);

#endif
