// Bound tightening over the branch-and-bound LP data: bounds of a column derived from the activity
// data of its rows (and, on request, of the objective row under two limits), verified against a
// fresh recomputation where the maintained sums may have lost digits, and applied when tighter.
// Nothing above 1e8 in magnitude is ever imposed. The passes hold no state; callers repeat them
// while they report changes.
//
// Bound arguments follow mipdata/bblpdata_activity.h. mask_a and mask_b (each may be null): a
// column with a negative entry in either is not tightened; mask_a also keeps it out of the row
// sums when a row is recomputed. With use_obj, the objective row acts as the constraint
// lo_lim <= c.x + obj_constant <= up_lim, where lo_lim is first_limit and up_lim second_limit for a
// minimising record and the other way round for a maximising one (limits finite inside +-1e30).
#ifndef PRESOLVE_BB_TIGHTEN_H
#define PRESOLVE_BB_TIGHTEN_H

#include "mipdata/bb_records.h"

// The objective row as a constraint, as the passes take it.
struct BbObjectiveLimits {
  int use_obj;
  double first_limit;
  double second_limit;
};

// Pass over the continuous columns: applies every tighter derived bound, fixes columns whose
// derived bounds meet (or nearly meet, within fix_tol, when no entry objects) and reports each
// change to the record. max_len > 0 skips columns with more entries. Returns -1 when a column's
// derived bounds cross by more than feas_tol (changes so far stay), 1 when a bound changed, else
// 0; *count receives the columns whose upper bound changed or that were fixed.
int bblpdata_tighten_bounds(BbLpData *data, double *lower, double *upper, const double *rhs,
                            const BbObjectiveLimits &obj, const int *int_map, const int *int_lower,
                            const int *int_upper, double feas_tol, double fix_tol,
                            const int *mask_a, const int *mask_b, int max_len, int *count);

// The derived bounds of one continuous column, nothing changed. The implied bounds are the
// column's own where nothing better was found (-1e30 / 1e30 when the column is skipped); the
// source rows are -1 for the objective row and -2 when nothing gave the bound. Returns 1 when a
// found bound is tighter than the column's by more than tol, else 0 (at once for a fixed, masked
// or integer column).
struct BbImpliedBounds {
  int found_lower = 0, found_upper = 0;
  double lower = -1e30, upper = 1e30;
  int lower_row = -2, upper_row = -2;
};
// Whether the bounds bblpdata_column_implied_bounds derives for continuous column `column`
// without the objective (mask_a as there) may cross or lie within tol * (1 + |upper|) of each
// other. A screen over the column's rows that costs a fraction of the derivation: false only
// when no row's sums are doubtful enough for the verification to recompute them (which may move
// a bound by any amount) and even the tightest candidate of every row leaves the bounds that far
// apart. Stale rows are recomputed, as the derivation does.
bool bblpdata_implied_bounds_may_meet(int column, BbLpData *data, const double *lower,
                                      const double *upper, const double *rhs, const int *mask_a,
                                      double tol);
int bblpdata_column_implied_bounds(int column, BbLpData *data, const double *lower,
                                   const double *upper, const double *rhs,
                                   const BbObjectiveLimits &obj, const int *int_map,
                                   const int *int_lower, const int *int_upper, double tol,
                                   const int *mask_a, const int *mask_b, BbImpliedBounds *out);

// Where the integer passes write what they change besides the integer bounds: with write_doubles
// the double arrays follow, with a model (and modify_model for the pass) the model's bounds too.
struct BbIntTarget {
  SolverModel *model;
  int write_doubles;
  int modify_model;
};

// Pass over the integer columns int_cols[0..int_count-1]: derived bounds rounded to integers with
// the margin max(10 int_tol, 1e-4). rhs, lower and upper may be null: the missing ones are read
// from the model into work (row_count + 2 col_count doubles); a failed read returns 0 with
// nothing done. Returns -1 when a column's bounds cross, 1 when a bound changed, else 0;
// *fixed_count receives the columns fixed.
int bblpdata_tighten_int_bounds(BbLpData *data, const BbIntTarget &target, int int_count,
                                double int_tol, const BbObjectiveLimits &obj, const int *int_cols,
                                const int *int_map, int *int_lower, int *int_upper,
                                const double *rhs, double *lower, double *upper, double *work,
                                const int *mask_a, const int *mask_b, int *fixed_count);

// The same for one column (the model, when given, always follows): 0 when the column is not an
// integer column, is fixed or masked, or nothing changed; 1 when a bound was tightened, 2 when
// the column became fixed, -1 when its bounds cross.
int bblpdata_tighten_int_column(int column, BbLpData *data, const BbIntTarget &target,
                                double int_tol, const BbObjectiveLimits &obj, const int *int_map,
                                int *int_lower, int *int_upper, const double *rhs, double *lower,
                                double *upper, const int *mask_a);

// out[i] = the largest absolute coefficient of row i over the columns mask_a leaves in (0 when
// none). Returns 0.
int bblpdata_row_max_coefficients(const BbLpData *data, double *out, const int *mask_a);

// Lifting over the equality rows of class 25 whose columns are all integer with finite lower
// bounds: the integral values of the two sides of such a row must meet, so when what is left of
// the right-hand side cannot be reached by one side alone, lower bounds of that side rise.
// rhs, lower and upper may be null and are then read from the model into work as above (0 with
// nothing done when that fails). write_doubles and modify_model say whether the double arrays
// and the model follow. Returns 1 when a lower bound rose, -1 when a column's bounds cross, else
// 0; *fixed_count receives the columns fixed.
int bblpdata_lift_equality_rows(BbLpData *data, SolverModel *model, double tol, const int *int_map,
                                int *int_lower, int *int_upper, const double *rhs, double *lower,
                                double *upper, double *work, const int *mask_a, const int *mask_b,
                                int *fixed_count, int write_doubles, int modify_model);

// 1 when the continuous columns are bound to integral values once the integer columns are: every
// row outside the exact classes and without an integer slack has integral coefficients and each
// of its continuous columns is a singleton with coefficient +-1 and integral bounds; else 0.
// lower and upper may be null and are then read from the model (0 when that fails).
int bblpdata_continuous_part_integral(BbLpData *data, const BbIpData *ip, SolverModel *model,
                                      const double *lower, const double *upper);

#endif
