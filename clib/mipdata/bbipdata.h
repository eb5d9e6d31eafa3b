// The integer side of a model for branch and bound (BbIpData, mipdata/bb_records.h): creation
// from a model, release, the integrality tests of a point, the lists of fractional columns that
// branching, cuts and heuristics start from, and the split values of branching.
//
// Distance of a value d to the nearest integer: |d - trunc(d)| folded into [0, 0.5] at any
// magnitude (0 for an infinite d). A distance e is fractional when e > abs_tol, or e / (|d| + 1) >
// rel_tol, or the column carries kColStrictIntTol in col_flags_ref and e > s with s =
// max(min(abs_tol^2, 1e-10), 1e-16). A fractional distance is weak when e <= min(1e-4, 100 abs_tol)
// or e / (|d| + 1) <= min(1e-4, 100 rel_tol) (and, for a strict column, e <= s). With int_min_level
// and a column without kColNoMinLevel, a value d below a level g > 1 has the distance (g - d) / g
// before the fold.
#ifndef PRESOLVE_BBIPDATA_H
#define PRESOLVE_BBIPDATA_H

#include "mipdata/bb_records.h"

// Builds `ip` from the model's types, costs and bounds (`lp` gives the column and row counts).
// Binaries (type B, or an integer column with bounds exactly 0 and 1) come first in
// int_col_list; integer bounds are rounded inward to ints unless within eps of an integer, and
// *bounds_not_integral is set when one moved by more than tol. Costs above tol in magnitude count
// in int_obj_count and, on a continuous column, clear obj_int_only. extra_rows and extra_ints
// leave room in int_map (and extra_ints in the per-integer arrays). Without integer columns and
// keep_empty 0 nothing is allocated. Returns 0, 2015 when a model query fails, 2001 when memory
// runs out; on failure the record is released.
int bbipdata_create(SolverModel *model, const BbLpData *lp, int with_statistics, int extra_rows,
                    int extra_ints, double tol, double eps, BbIpData *ip, int keep_empty,
                    int *bounds_not_integral);

// Releases everything the record owns and returns it to its default state.
void bbipdata_free(BbIpData *ip);

// Columns of the model whose type is not C; -1 when a query fails or memory runs out.
int bbipdata_count_integers(SolverModel *model);

// Makes int_map hold at least n entries, growing by 1000 beyond n; new entries are -1. Returns 1,
// or 0 when memory runs out (the map is unchanged).
int bbipdata_grow_map(BbIpData *ip, int n);

// The int bounds of the whole bounds v: infinite (kIntMinusInfinity, kIntPlusInfinity) at the
// sentinels and beyond the int range on either side.
int bbipdata_int_lower_of(double v);
int bbipdata_int_upper_of(double v);

// Whether the int bounds can take the whole bound v. Beyond the int range they cannot (a cast is
// undefined, and the int bounds count such a bound as infinite): a bound derived there is left
// to the double bounds, and compared with the int bounds it must not count as a crossing.
bool bbipdata_int_holds(double v);

// The distance of d to the nearest integer, without levels or bounds.
double bbipdata_integer_distance(double d);

// The precision of a double at d: four steps of the doubles there. A whole value that a
// relaxation computes lies within it, and no bound or rounding holds it closer, so a distance
// within it is no fraction. It passes an integrality tolerance of 1e-6 only from about 5e8 on:
// 20000000001.000004 is one step off a whole number.
double bbipdata_value_precision(double d);

// 1 when every integer column of x is integral and within its bounds (abs_tol outside a finite
// bound counts as out of bounds, distance 0.5). With sum given, every column is scanned and *sum
// receives the sum of the fractional distances; otherwise the scan stops at the first one.
int bbipdata_is_integral(const BbIpData *ip, const double *x, double abs_tol, double rel_tol,
                         double *sum);

// The same, scanning every column; *count receives the number of fractional ones.
int bbipdata_is_integral_count(const BbIpData *ip, const double *x, double abs_tol, double rel_tol,
                               int *count);

// The number of fractional integer columns of x, bounds not tested.
int bbipdata_count_fractional(const BbIpData *ip, const double *x, double abs_tol, double rel_tol);

// Lists the unfixed fractional integer columns of x: the strong ones in int_col_list order, then
// the weak ones in reverse order. Returns how many were listed; *weak_count (may be null) the weak
// ones; *fixed_fractional the fixed columns that are fractional.
int bbipdata_collect_fractional(const BbIpData *ip, const double *x, int *list, int *weak_count,
                                int *fixed_fractional, double abs_tol, double rel_tol);

// Lists the branching candidates of x among the integer columns whose mask entry (mask may be
// null) is not negative: strong, then weak in reverse order, then the integral unfixed ones. An
// unfixed value beyond a bound by more than (|bound| + 1) max(abs_tol, 1e-5, rel_tol) has the
// distance 0.5. Returns strong + weak; *weak_count, *integral_count and *fixed_fractional the
// counts of the groups.
int bbipdata_collect_branch_candidates(const BbIpData *ip, const int *mask, const double *x,
                                       int *list, int *weak_count, int *integral_count,
                                       int *fixed_fractional, double abs_tol, double rel_tol);

// Whether the int bounds hold the branches of a split at value v as finite bounds (whichever
// side of v the split falls on). Beyond, the branches are bounds of the relaxation alone.
bool bbipdata_split_fits(double v);

// For the *count columns in `columns`, the branching split value (the branches are x <= split
// and x >= split + 1) and the fraction of the value above it. A value whose split the int bounds
// cannot hold (bbipdata_split_fits) drops its column. A value at a bound keeps its column
// only with keep_bounded (split below the upper bound with fraction 0.001, at the lower bound
// with 0.999); a value beyond a bound splits at that bound with the fraction
// max(1e-5, |fractional part|). Kept columns are compacted in order; *count becomes their number.
void bbipdata_branch_split_values(const BbIpData *ip, const double *x, int *count, int *columns,
                                  int *split, double *fraction, int keep_bounded);

#endif
