// The editing layer the LP and MIP presolves share over their working copy (BbLpData).
//
// Entries are deleted in O(1): a deleted row is only a flag (kRowIgnored) and a removed column
// only a negative column status, so their entries in the other copy are dead and skipped; an
// entry whose value is exactly 0.0 is a free slot (a NaN counts as nonzero). Compaction
// squeezes both out in one linear pass, and a pass calls it when its own policy says so.
//
// Activity convention (mipdata/bb_records.h): every row is read as a.x + s = rhs, where a <= row
// has a slack s in [0, inf) and a >= row one in (-inf, 0]. min_residual (max_residual) is rhs
// minus the sum of the finite minimum-side (maximum-side) contributions and min_finite
// (max_finite) counts them; the minimum activity is finite exactly when min_finite == term_count.
// The three activity operations keep these current in O(1) and flag a row stale when an update
// may have cancelled digits; a stale row is recomputed exactly before use.
//
// No operation allocates.
#ifndef PRESOLVE_PRESOLVE_MATRIX_H
#define PRESOLVE_PRESOLVE_MATRIX_H

#include <cstdint>

#include "mipdata/bblpdata.h"
#include "mipdata/mip_presolve_context.h"

// Compacts the column-wise copy: removed columns (negative status) get empty ranges, entries
// of deleted rows and free slots go. With `rebuild` the row-wise copy is rebuilt as its
// transpose. Returns 1, or 0 when the rebuild found no room (the copies are then out of step).
int mippresl_compact_columns(BbLpData *lp, const int32_t *col_status, int rebuild);
// The twin on the row-wise copy: deleted rows get empty ranges, entries of removed columns and
// free slots go; `rebuild` rebuilds the column-wise copy.
int mippresl_compact_rows(BbLpData *lp, const int32_t *col_status, int rebuild);
// Rebuilds one copy as the transpose of the other. Returns 1, or 0 when it has no room.
int presolve_rebuild_rowwise(BbLpData *lp);
int presolve_rebuild_colwise(BbLpData *lp);

// Leaves column j with its live entries first and at least `needed` free slots at its end,
// reusing dead slots, borrowing from a removed neighbour, or moving the later columns by
// max(wanted, needed) less the reused slots when the free space allows it. Returns 1, or 0
// (nothing changed) when the free space cannot cover what reuse does not supply.
int mippresl_column_reserve(BbLpData *lp, const int32_t *col_status, int j, int needed, int wanted);
// The twin for row i, moving later rows by exactly the shortfall.
int mippresl_row_reserve(BbLpData *lp, const int32_t *col_status, int i, int needed);
// Appends k free slots to column j, compacting the column-wise copy first when its free space
// is short. Returns 1, or 0 (nothing appended) when even after compaction k slots are not free.
int mippresl_ensure_column_space(BbLpData *lp, const int32_t *col_status, int j, int k);

// The term a.x_j with x_j in [l, u] leaves row i (counts fall, contributions go back into the
// residuals). Finiteness of the bounds comes from the flags.
void mippresl_activity_add_bounds(BbLpData *lp, int i, double a, double l, double u,
                                  int lower_finite, int upper_finite);
// The term joins row i: the exact mirror.
void mippresl_activity_remove_bounds(BbLpData *lp, int i, double a, double l, double u,
                                     int lower_finite, int upper_finite);
// The coefficient of a column in row i changes from a to b.
void mippresl_activity_change_coef(BbLpData *lp, int i, double a, double b, double l, double u,
                                   int lower_finite, int upper_finite);

constexpr int kImpliedLower = 2;
constexpr int kImpliedUpper = 4;
// Implied bounds of column j from its rows' sums (deleted, excluded and stale rows, rows with
// |rhs| >= 1e8 and rows marked nonzero in `skip_rows` are not used). `ip` may be null (every
// column continuous). Returns kImpliedLower | kImpliedUpper for the bounds tightened by more
// than 1e-6, with the new bounds (or the column's own) in *new_lower and *new_upper.
int mippresl_implied_column_bounds(const BbLpData *lp, const BbIpData *ip, const double *lower,
                                   const double *upper, const double *rhs, int j,
                                   const int32_t *skip_rows, double *new_lower, double *new_upper);

// Verified implied bounds of column j for the MIP presolve, from its live rows and, with
// use_objective, from the objective row read as c.x + constant <= cutoff (>= when maximising).
// Candidates come from the rows' incremental sums; a bound no tighter than the column's own is
// dropped unless its magnitude is at most 1e-4; the survivors are checked against exact sums
// where the incremental ones may have lost digits (rows with their inexact mark, cancellation,
// crossing or nearly equal bounds). Outputs: whether a lower (upper) bound was found and its
// value (the column's own bound when none); *special_class when a row of a class that ties the
// column to a binary or an integer (7, 8, 12, 17, 19, 20, 21, 27) holds it;
// *only_continuous_classes when every row holding it is of class 16 or 24. Rows may be
// recomputed and their stale and inexact marks change.
void mippresl_implied_free_bounds(const MipPresolveContext *ctx, int j, int use_objective,
                                  double cutoff, int *lower_found, int *upper_found,
                                  double *implied_lower, double *implied_upper, int *special_class,
                                  int *only_continuous_classes);

// Flags every row holding a nonzero entry of column j as touched (kRowTouched).
void mippresl_touch_row_columns(MipPresolveContext *ctx, int j);

// Removes the deleted rows for good (the MIP presolve only; nothing happens to a model with
// quadratic or nonlinear data): the row-wise copy is compacted when a deleted row still holds
// entries or `force` is set, the live rows are renumbered in order with all their data, the
// context's integer-column row pairs follow (a pair naming a removed or absent row becomes 0, 0),
// and entries of removed rows in the column-wise copy become free slots. `work` holds the old
// row count of ints, zero on entry and on return.
void mippresl_purge_deleted_rows(MipPresolveContext *ctx, int32_t *work, int force);

#endif
