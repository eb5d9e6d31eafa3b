// The lifted cover cut of a row in shifted variables: the row is relaxed to a 0/1 knapsack over
// its 0/1 entries, a cover is found among the fractional ones and made minimal, and every other
// 0/1 entry is lifted into the cover inequality in turn with a table of least weights (up-lifting
// of the fractional entries, down-lifting of the entries at 1, up-lifting of the rest). Nothing
// here keeps state or allocates.
#ifndef MIP_LIFTED_COVER_CUT_H
#define MIP_LIFTED_COVER_CUT_H

struct MipBnbContext;

// The cut of sum coefs_k y_k <= rhs (direction > 0) or >= rhs (direction < 0) over `count`
// entries cols (columns below n, row slacks above; n -1: every entry a column) in the shifted
// variables y_k = x - lower in [0, ranges_k], row slacks |slacks| (slacks may be null: 0). The
// 0/1 entries are those of range exactly 1 on an integer entry of the context's index map or a
// column with flag 0x8 whose lower bound is whole. The cut comes back over the same entries with
// *sense +1 (<= *cut_rhs, for a <= row), -1 (>=, for a >= row) or 0 (none), and its violation in
// *score (0 without a cut); it is offered only when that is at least max(0.05, min_violation).
//  - list: int scratch of `room` entries. A row longer than room, or whose room beyond its 0/1
//    entries' list holds no more than their number plus 11 entries, gives no cut; the least-weight
//    table has min(2c + 20, room - count) entries for c 0/1 entries.
//  - work: double scratch of `work_room` entries, at least 2 count plus the table's size.
//  - eps: the tolerance of the values at 0 and 1 and of the weights.
// coefs is changed during the call and holds its input on return. Returns 1 when it ran to the
// end (with or without a cut), 0 when it refused the row.
int divbandb_lifted_cover_cut(MipBnbContext *ctx, double rhs, int count, const int *cols,
                              double *coefs, double *cut, double *cut_rhs, int *sense,
                              const double *x, const double *slacks, const double *lower,
                              const double *ranges, double *score, int *list, double *work,
                              int room, int work_room, int direction, int n, double eps,
                              double min_violation);

#endif
