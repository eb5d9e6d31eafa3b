// The working copy of a model's LP data that the presolves edit: both sparse copies of the
// matrix, row senses, and per row the activity sums and counts that let a pass derive bounds
// without rescanning the row (see presolve_matrix.h for the convention). The branch-and-bound
// layer will own this record; until it is built, the presolve keeps the part it needs here.
#ifndef PRESOLVE_BBLPDATA_H
#define PRESOLVE_BBLPDATA_H

#include <cstdint>

#include "core/sparse_matrix.h"

struct SolverModel;

// Row flags.
constexpr int kRowQualified = 0x1;
constexpr int kRowStale = 0x2;
constexpr int kRowDeleted = 0x4;
constexpr int kRowExcluded = 0x10;
constexpr int kRowInexact = 0x40;
constexpr int kRowTouched = 0x200;
// Column flag: a quadratic, cone or nonlinear column.
constexpr int kColNonlinear = 0x10;
// Row class of a deleted row.
constexpr char kRowClassDeleted = 10;
// A bound at or beyond this magnitude is infinite.
constexpr double kPresolveInfinity = 1e28;

struct BbLpData {
  SparseMatrix *colwise;
  SparseMatrix *rowwise;
  int32_t ncols;
  int32_t nrows;
  int32_t slack_capacity;  // columns the copies can take beyond the model's
  int32_t slack_count;
  int32_t quad_rows;
  int32_t cone_entries;
  int32_t *row_sense;  // 1 <=, -1 >=, 0 =, -2 free
  char *row_class;
  int32_t *row_flags;
  int32_t *row_nterms;
  int32_t *row_min_nfinite;
  int32_t *row_max_nfinite;
  double *row_min_resid;
  double *row_max_resid;
  int32_t *row_nupdates;
  double *row_bnb_values;  // absent here
  char *row_model_flags;   // absent here
  int32_t stale_count;
  int32_t obj_flags;
  int32_t obj_nterms;
  int32_t obj_min_nfinite;
  int32_t obj_max_nfinite;
  int32_t obj_nupdates;
  double obj_min_resid;
  double obj_max_resid;
  double obj_sense;  // 1 minimise, -1 maximise
  double obj_constant;
  int32_t obj_quad_terms;
  double obj_extra;
  double coef_tol;
  int32_t has_quadratic;
  int32_t quad_entries;
  int32_t convex_declared;
  int32_t *col_flags;
  int16_t *col_class;
};

// The integer data the bound routines read: per column its integer index (-1 continuous) and
// per integer column its bounds as ints (at or beyond -2147483646 / 2147483645: infinite).
struct BbIpData {
  int32_t nint;
  int32_t *int_index;
  int32_t *int_lower;
  int32_t *int_upper;
};

// Builds the working copy of `model` into the zeroed *lp: room for `extra_rows` rows and
// `extra_cols` columns more, `spare_nz` spare entries in each copy, zero coefficients kept,
// coef_tol = max(coef_tol, 1e-10). Returns 0, 2001, or 2015 when the model has no readable
// data; what was built is freed on failure.
int bblpdata_create(const SolverModel *model, BbLpData *lp, int extra_rows, int extra_cols,
                    int spare_nz, double coef_tol);
// Frees every array and both copies and zeroes the record.
void bblpdata_free(BbLpData *lp);
// Recomputes row i's counts and residuals exactly: entries of negative column status (when
// the status array is given) and zero coefficients skipped, bounds at or beyond 1e28 infinite.
// Clears the stale and inexact flags and the update count.
void bblpdata_recompute_row(BbLpData *lp, const double *rhs, const double *lower,
                            const double *upper, int row, const int32_t *col_status);
// Recomputes every row. Returns 1, or 0 when a residual is not a number.
int bblpdata_reset_rows(BbLpData *lp, const double *rhs, const double *lower, const double *upper,
                        const int32_t *col_status);

#endif
