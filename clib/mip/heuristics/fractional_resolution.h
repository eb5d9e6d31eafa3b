// The resolution of the integer columns that the rounding passes leave fractional, on a working
// point w with its slacks s (right-hand side minus activity) and objective z (model sense), kept
// consistent through bnbround_shift_column (rounding_passes.h) and the row repair toolkit
// (row_repair_toolkit.h). Both routines borrow work.row_mark and work.col_mark and leave them zero.
#ifndef MIP_FRACTIONAL_RESOLUTION_H
#define MIP_FRACTIONAL_RESOLUTION_H

struct MipBnbContext;
struct RepairColumnMap;

// Resolves the count (in: *count) fractional columns listed at the start of `int_work`
// (`work_size` ints): first inside one inequality row holding them all (at least three of them,
// at most 20, or 100 before node cuts), then one by one in the direction their rows allow, with a
// one-partner repair when one row objects and the toolkit when both directions are blocked. The
// list is kept up to date in place and *count receives the number left. `repair_map` (may be
// null) marks rows that one column repairs. `changed` becomes 1 when a moved column has nonlinear
// terms. Returns -1 on failure (the caller discards the point), 1 when no listed column is left,
// 0 otherwise (also when the work is below num_rows + count).
int bnbround_fix_remaining_fractionals(MipBnbContext *ctx, double *w, double *s, double *z,
                                       int *int_work, int *count, int work_size,
                                       const RepairColumnMap *repair_map, int *changed);

// Rounds the *count listed columns (sorted by score, largest first; `marks` holds position + 1
// for each, 0 elsewhere) inside the inequality row r: each to the side on which r gains slack,
// then back across where r keeps its room, repairing their other rows (excluding marked columns)
// with at most `row_limit` row entries in all (-1: no limit) and pushing the columns of rows with
// room; `moves` (capacity `move_capacity`) records those columns. Returns -1 on failure, 2 when
// the listed columns were all resolved, 0 for an equality row (nothing done).
int bnbround_round_within_row(MipBnbContext *ctx, int r, int *count, int *listed, int *marks,
                              double *w, double *s, double *z, int *moves, int move_capacity,
                              int row_limit);

#endif
